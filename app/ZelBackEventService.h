#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"

class IBackEventLister;

// Offers every back-key press to a stack of listeners, newest first, until one of them
// reports it handled. One live instance, reached through Instance; it lives on the
// persistent service object.
class ZelBackEventService : public engine::Component {
public:
    // One registration. A listener that is a scene object or component is also held weakly,
    // so one destroyed without leaving is skipped and dropped instead of being called.
    struct Entry {
        IBackEventLister* Listener = nullptr;
        std::weak_ptr<engine::Object> Owner;
        bool HasOwner = false;
    };

    // The live service; null until one wakes, cleared when it is destroyed.
    static inline ZelBackEventService* Instance = nullptr;

    // Registered listeners, oldest first; the same listener may appear more than once.
    std::vector<Entry> allBackEventListeners;

    // Appends pListener; null is ignored.
    void AddListener(IBackEventLister* pListener);
    // Removes the first occurrence of pListener; nothing when it is not registered.
    void RemoveListener(IBackEventLister* pListener);
    // Offers the key to the listeners from the newest to the oldest, stopping after the first
    // that answers true.
    void ProcessBackEvent();
    // The live listeners, oldest first.
    std::vector<IBackEventLister*> Listeners() const;

private:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // False once the scene object behind pEntry has been destroyed.
    static bool IsAlive(const Entry& pEntry);
};
