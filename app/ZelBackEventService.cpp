/*
 * Turns an Escape press into a walk over the registered listeners. Update polls the key and calls
 * ProcessBackEvent, which drops entries whose owner is gone, copies the list and calls the copy's
 * entries from last to first until one returns true. AddListener and RemoveListener edit the same
 * list, even during that walk, and IsAlive decides which entries count.
 */
#include "app/ZelBackEventService.h"

#include <algorithm>

#include "app/IBackEventLister.h"
#include "engine/platform/Input.h"

void ZelBackEventService::Awake() {
    if (Instance && Instance != this) {
        engine::Object::Destroy(this);
        return;
    }
    Instance = this;
}

void ZelBackEventService::Update() {
    if (engine::Input::GetKeyDown("Escape")) ProcessBackEvent();
}

void ZelBackEventService::OnDestroy() {
    // A duplicate rejected in Awake ends up here too and must not clear the pointer to the live
    // service.
    if (Instance == this) Instance = nullptr;
}

void ZelBackEventService::AddListener(IBackEventLister* pListener) {
    if (!pListener) return;
    Entry entry;
    entry.Listener = pListener;
    // Only objects owned by the scene can be watched; anything else is trusted to leave in time.
    if (auto* object = dynamic_cast<engine::Object*>(pListener)) {
        entry.Owner = object->weak_from_this();
        // An object that no shared_ptr owns gives an expired weak pointer; HasOwner then stays
        // false, so the entry is not mistaken for a dead one.
        entry.HasOwner = !entry.Owner.expired();
    }
    allBackEventListeners.push_back(std::move(entry));
}

void ZelBackEventService::RemoveListener(IBackEventLister* pListener) {
    auto it = std::find_if(allBackEventListeners.begin(), allBackEventListeners.end(),
                           [pListener](const Entry& pEntry) { return pEntry.Listener == pListener; });
    if (it != allBackEventListeners.end()) allBackEventListeners.erase(it);
}

bool ZelBackEventService::IsAlive(const Entry& pEntry) {
    if (!pEntry.HasOwner) return true;
    auto owner = pEntry.Owner.lock();
    return owner && !owner->IsDestroyed();
}

void ZelBackEventService::ProcessBackEvent() {
    std::erase_if(allBackEventListeners, [](const Entry& pEntry) { return !IsAlive(pEntry); });
    // A listener may add or remove listeners while it handles the key, so walk a copy and
    // skip those that left meanwhile.
    const auto snapshot = allBackEventListeners;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        IBackEventLister* listener = it->Listener;
        bool stillListed = std::any_of(allBackEventListeners.begin(), allBackEventListeners.end(),
                                       [listener](const Entry& pEntry) { return pEntry.Listener == listener; });
        // With A, B and C registered, C is asked first; if it removes B and returns false, B is
        // skipped here and A is asked next.
        if (!stillListed || !IsAlive(*it)) continue;
        if (listener->ProcessBackKeyEvent()) return;
    }
}

std::vector<IBackEventLister*> ZelBackEventService::Listeners() const {
    std::vector<IBackEventLister*> out;
    for (const auto& entry : allBackEventListeners)
        if (IsAlive(entry)) out.push_back(entry.Listener);
    return out;
}
