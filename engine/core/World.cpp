/*
 * Keeps the tree of game objects alive and drives each frame through a fixed order: starts,
 * updates, routines, delayed calls, late updates, then destruction and a pending scene load. m_All
 * owns the objects, while m_Roots and the transforms' child lists hold plain pointers, so removing
 * an object means unlinking it from both. Component callbacks may change almost any list here, so
 * loops mostly walk a copy or a fixed count. Stopping, cancelling and requesting destruction
 * mostly just set flags; RunRoutines, RunInvokes and RunDestructions do the freeing later in the
 * frame. Reset tears everything down for a fresh start.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

// One started routine. It owns the whole chain of coroutine frames reachable from top, which
// DestroyChain releases.
struct World::RoutineEntry {
    std::uint64_t id;
    Weak<Component> owner;
    // Used for comparison alone, so the stop calls still match while the owner is being destroyed
    // and the weak reference may no longer give it.
    Component* ownerRaw;
    Routine::Handle top;
    // True while the coroutine body is on the call stack; its frame must not be destroyed then,
    // even if the body stops itself.
    bool running = false;
    // Set on finishing as well as on being stopped. The entry stays in m_Routines until the sweep
    // in RunRoutines.
    bool stopped = false;
};

struct World::InvokeEntry {
    Weak<Component> owner;
    const Component* ownerRaw;
    std::string name;
    double fireAt;
    // Value of m_Tick when the call was made; RunInvokes uses it to hold back calls made during
    // its own phase.
    long long tick;
    bool cancelled = false;
};

namespace {
// Frees a routine's frames from the innermost outwards, since a child may refer to data living in
// its parent's frame. The chain is collected first because a child link can't be read once its
// frame is gone.
void DestroyChain(Routine::Handle pTop) {
    std::vector<Routine::Handle> chain;
    for (auto h = pTop; h; h = h.promise().child) chain.push_back(h);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
}

// The innermost coroutine is the one to resume; those above it are waiting for their child to
// finish.
Routine::Handle Innermost(Routine::Handle pTop) {
    auto h = pTop;
    while (h.promise().child) h = h.promise().child;
    return h;
}
}  // namespace

World& World::Get() {
    static World world;
    return world;
}

// Releases the raw-owned routine and call entries. No component callbacks are sent from here;
// Reset does that.
World::~World() {
    for (auto* r : m_Routines) {
        if (r->top) DestroyChain(r->top);
        delete r;
    }
    for (auto* i : m_Invokes) delete i;
}

int World::AddPhaseHook(FramePhase pPhase, std::function<void()> pStep) {
    int id = m_NextHook++;
    m_Hooks.push_back({id, pPhase, std::move(pStep)});
    return id;
}

// An unknown id does nothing. Ids are not reused, even after Reset, so a stale one can't remove a
// newer hook.
void World::RemovePhaseHook(int pId) {
    std::erase_if(m_Hooks, [pId](const Hook& h) { return h.id == pId; });
}

// Steps are copied first so that a hook may add or remove hooks. One added during the phase waits
// for the next run, and one removed during it still runs this time.
void World::RunPhase(FramePhase pPhase) {
    std::vector<std::function<void()>> steps;
    for (auto& h : m_Hooks)
        if (h.phase == pPhase) steps.push_back(h.step);
    for (auto& s : steps) s();
}

// The order matters to callers: Start comes before a component's first Update, LateUpdate sees
// what the Animate hooks wrote, and destruction waits until drawing and the end-of-frame routines
// are over.
void World::Frame(float pUnscaledDelta) {
    Time::BeginFrame(pUnscaledDelta);
    MainThreadQueue::Drain();
    RunPhase(FramePhase::Input);
    RunStarts();
    RunUpdates(false);
    RunPhase(FramePhase::AfterUpdate);
    // Marks off calls made before this point from those made in the routine and invoke steps. With
    // m_Tick at 10 during Update, this sets both to 11: a call made in Update carries 10 and may
    // fire this frame, one made by a routine below carries 11 and waits.
    m_PhaseStartTick = ++m_Tick;
    RunRoutines(RoutinePass::Frame);
    RunInvokes();
    RunPhase(FramePhase::Animate);
    RunUpdates(true);
    RunPhase(FramePhase::Layout);
    RunPhase(FramePhase::Draw);
    m_PhaseStartTick = ++m_Tick;
    RunRoutines(RoutinePass::EndOfFrame);
    RunPhase(FramePhase::EndOfFrame);
    RunDestructions();
    if (m_PendingScene >= 0) {
        int scene = m_PendingScene;
        // Cleared before loading, so a scene builder that calls LoadScene itself has its request
        // kept for the next frame.
        m_PendingScene = -1;
        LoadSceneNow(scene);
    }
    ++m_Tick;
}

// Makes an object with its transform as the first component; DestroyTree relies on that position.
// A destroyed parent counts as none, so the object becomes a root. Under a live parent it takes
// the parent's scene rather than the active one.
GameObject* World::NewObject(const std::string& pName, Transform* pParent, bool pUI) {
    auto go = std::shared_ptr<GameObject>(new GameObject(pName));
    go->m_Scene = m_ActiveScene;
    m_All.push_back(go);
    GameObject* raw = go.get();
    std::shared_ptr<Transform> t = pUI ? std::make_shared<RectTransform>() : std::make_shared<Transform>();
    raw->m_Transform = t.get();
    t->m_GameObject = raw;
    raw->m_Components.push_back(t);
    if (pParent && !pParent->gameObject()->IsDestroyed()) {
        t->m_Parent = pParent;
        pParent->m_Children.push_back(t.get());
        raw->m_Scene = pParent->gameObject()->m_Scene;
    } else {
        m_Roots.push_back(raw);
    }
    // The transform skips OnComponentAttached, so it is marked as already awoken and started and
    // gets no Awake or Start.
    t->m_Awoken = true;
    t->m_Started = true;
    return raw;
}

// Registers the component even on an inactive object; ActivateTree then sends Awake and OnEnable
// when the object first becomes active.
void World::OnComponentAttached(Component* pComponent) {
    m_Behaviours.emplace_back(pComponent);
    GameObject* go = pComponent->gameObject();
    if (!go->activeInHierarchy()) return;
    // Set before the call so that enabling or activating from within Awake can't run Awake twice.
    pComponent->m_Awoken = true;
    pComponent->Awake();
    // Awake may have disabled or destroyed the component, deactivated its object, or already
    // triggered OnEnable through OnEnabledChanged, so all of it is checked again.
    if (pComponent->m_Enabled && !pComponent->m_DestroyRequested && go->activeInHierarchy() &&
        !pComponent->m_EnableCalled) {
        pComponent->m_EnableCalled = true;
        pComponent->OnEnable();
    }
}

// Sends the missing Awake and OnEnable calls down the tree. A child whose own active flag is off
// ends the walk for its branch.
void World::ActivateTree(GameObject* pObject) {
    if (!pObject->m_Active) return;
    // Components first, then the children; a step may change activity again, so check.
    auto comps = pObject->m_Components;
    // Walks a copy because Awake may add components; those are handled by OnComponentAttached.
    for (auto& c : comps) {
        if (!pObject->activeInHierarchy()) return;
        if (c->m_DestroyRequested) continue;
        if (!c->m_Awoken) {
            c->m_Awoken = true;
            c->Awake();
        }
        if (c->m_Enabled && !c->m_EnableCalled && pObject->activeInHierarchy()) {
            c->m_EnableCalled = true;
            c->OnEnable();
        }
    }
    auto children = pObject->m_Transform->m_Children;
    for (Transform* child : children) ActivateTree(child->gameObject());
}

// Sends OnDisable where OnEnable was sent. Delayed calls are left alone, and RunInvokes doesn't
// test activity, so they still come due.
void World::DeactivateTree(GameObject* pObject) {
    auto comps = pObject->m_Components;
    for (auto& c : comps) {
        if (c->m_EnableCalled) {
            c->m_EnableCalled = false;
            c->OnDisable();
        }
        // Routines stop when their object goes inactive.
        StopAllRoutines(c.get());
    }
    auto children = pObject->m_Transform->m_Children;
    // A child with its own flag off was inactive already and has nothing to undo.
    for (Transform* child : children)
        if (child->gameObject()->m_Active) DeactivateTree(child->gameObject());
}

// pWasActive must be activeInHierarchy() read before the change. Switching on a child under an
// inactive parent gives false both times, so nothing is sent.
void World::OnActiveChanged(GameObject* pObject, bool pWasActive) {
    bool now = pObject->activeInHierarchy();
    if (now == pWasActive) return;
    if (now)
        ActivateTree(pObject);
    else
        DeactivateTree(pObject);
}

// Before Awake nothing is sent; the activation paths read m_Enabled once Awake has run.
// m_EnableCalled keeps OnEnable and OnDisable strictly alternating. Disabling a component doesn't
// stop its routines.
void World::OnEnabledChanged(Component* pComponent) {
    GameObject* go = pComponent->gameObject();
    if (!go->activeInHierarchy() || !pComponent->m_Awoken) return;
    if (pComponent->m_Enabled && !pComponent->m_EnableCalled) {
        pComponent->m_EnableCalled = true;
        pComponent->OnEnable();
    } else if (!pComponent->m_Enabled && pComponent->m_EnableCalled) {
        pComponent->m_EnableCalled = false;
        pComponent->OnDisable();
    }
}

void World::RunStarts() {
    // Components made during a Start get theirs in the same step.
    for (;;) {
        // Collected before any Start runs, because a Start may attach components and so reallocate
        // m_Behaviours.
        std::vector<Component*> pending;
        for (auto& w : m_Behaviours) {
            Component* c = w.Get();
            if (c && !c->m_Started && !c->m_DestroyRequested && c->isActiveAndEnabled()) pending.push_back(c);
        }
        if (pending.empty()) return;
        for (Component* c : pending) {
            // An earlier Start in this batch may have disabled or destroyed this one. If only
            // disabled, it stays unstarted and is picked up once active again.
            if (c->m_Started || c->m_DestroyRequested || !c->isActiveAndEnabled()) continue;
            c->m_Started = true;
            c->Start();
        }
    }
}

void World::RunUpdates(bool pLate) {
    // The count is fixed and the list is indexed, since an update may append components. Those
    // have had no Start yet, so both their Update and LateUpdate begin next frame.
    size_t count = m_Behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = m_Behaviours[i].Get();
        if (!c) continue;
        if (!c->m_Started || c->m_DestroyRequested || !c->isActiveAndEnabled()) continue;
        if (pLate)
            c->LateUpdate();
        else
            c->Update();
    }
    // Dead entries are purged only after the late loop, where shifting indices does no harm, and
    // only from the 257th on to avoid compacting every frame. The counter includes transforms,
    // which NewObject doesn't list here, so it is a trigger and not an exact count.
    if (pLate && m_DeadBehaviours > 256) {
        std::erase_if(m_Behaviours, [](const Weak<Component>& w) { return !w.Get(); });
        m_DeadBehaviours = 0;
    }
}

// Runs the routine at once up to its first wait. An invalid routine or an inactive owner gives an
// empty handle.
RoutineHandle World::StartRoutine(Component* pOwner, Routine pRoutine) {
    if (!pRoutine.Valid()) return {};
    if (!pOwner || pOwner->IsDestroyed() || !pOwner->gameObject()->activeInHierarchy()) {
        Log::Warning("a routine can't start on an inactive object: " +
                     (pOwner ? pOwner->gameObject()->name() : std::string("(none)")));
        return {};
    }
    auto* entry = new RoutineEntry{m_NextRoutine++, Weak<Component>(pOwner), pOwner, pRoutine.Release()};
    // Listed before the first step, so that a stop call made from the routine's own body finds it.
    m_Routines.push_back(entry);
    RoutineHandle handle{entry->id};
    StepRoutine(*entry, RoutinePass::Immediate);
    return handle;
}

// Resumes the innermost coroutine for as long as something is ready, so one call may finish a
// child, continue its parent and enter another child.
bool World::StepRoutine(RoutineEntry& pEntry, RoutinePass pPass) {
    // Returns true while the routine goes on.
    while (!pEntry.stopped) {
        if (!pEntry.owner.Get()) {
            pEntry.stopped = true;
            break;
        }
        Routine::Handle h = Innermost(pEntry.top);
        auto& p = h.promise();
        bool ready = false;
        // Frame waits set during this frame are due from the next frame on.
        bool earlierFrame = p.waitFrame < Time::frameCount();
        switch (p.wait) {
            case RoutineWait::None: ready = true; break;
            case RoutineWait::NextFrame: ready = pPass == RoutinePass::Frame && earlierFrame; break;
            case RoutineWait::Seconds: ready = pPass == RoutinePass::Frame && earlierFrame && Time::time() >= p.until;
                break;
            case RoutineWait::SecondsRealtime:
                ready = pPass == RoutinePass::Frame && earlierFrame && Time::unscaledTime() >= p.until;
                break;
            // Has no frame check, so a wait set during Update ends in the same frame. One set
            // during the end-of-frame pass waits for the next such pass, as a suspended routine
            // leaves this function.
            case RoutineWait::EndOfFrame: ready = pPass == RoutinePass::EndOfFrame; break;
            case RoutineWait::Until:
                // The condition is evaluated once per frame at most; an empty one never becomes
                // ready.
                ready = pPass == RoutinePass::Frame && earlierFrame && p.condition && p.condition();
                break;
            case RoutineWait::Child: ready = false; break;
        }
        if (!ready) return true;
        // Cleared before resuming, because the body writes its next wait into this same promise
        // and clearing afterwards would lose it.
        p.wait = RoutineWait::None;
        p.condition = nullptr;
        pEntry.running = true;
        h.resume();
        pEntry.running = false;
        if (h.done()) {
            if (h == pEntry.top) {
                pEntry.stopped = true;
                break;
            }
            // The parent handle is read and the child link cut before the frame is destroyed,
            // since the promise lives in that frame and Innermost must not reach it again.
            Routine::Handle parent = p.parent;
            parent.promise().child = {};
            parent.promise().wait = RoutineWait::None;
            h.destroy();
            continue;  // the parent goes on at once
        }
        Routine::Handle inner = Innermost(pEntry.top);
        // Stamps whichever coroutine is now innermost, which may be a child started during the
        // resume.
        inner.promise().waitFrame = Time::frameCount();
        if (inner.promise().wait != RoutineWait::None) {
            // Suspended on a new wait: it is due in a later pass at the earliest.
            return true;
        }
        // A child routine was just started: run it up to its first wait now.
    }
    return false;
}

// Steps each listed routine once, then frees those that ended. It is the regular place where
// stopped routines are released, so entry pointers stay valid throughout the pass.
void World::RunRoutines(RoutinePass pPass) {
    // Routines started during this pass wait for the next one: take the list as it is (into a
    // kept list, so a steady frame allocates nothing; a nested pass would get a fresh one).
    std::vector<RoutineEntry*> current;
    current.swap(m_RoutineScratch);
    current.assign(m_Routines.begin(), m_Routines.end());
    for (RoutineEntry* e : current) {
        // An entry may have been stopped by a routine stepped earlier in this same pass.
        if (e->stopped || e->running) continue;
        StepRoutine(*e, pPass);
    }
    current.clear();
    m_RoutineScratch.swap(current);
    // Drop the finished and stopped ones (none can be running here), keeping the order.
    std::size_t kept = 0;
    // Compacts in place: from A, B (stopped), C, A stays at 0, C moves to 1 and the list shrinks
    // to 2.
    for (std::size_t i = 0; i < m_Routines.size(); ++i) {
        RoutineEntry* e = m_Routines[i];
        if (e->stopped && !e->running) {
            DestroyChain(e->top);
            delete e;
        } else {
            m_Routines[kept++] = e;
        }
    }
    m_Routines.resize(kept);
}

// Only marks the entry, so a routine may stop itself or others during a pass. The handle has to
// belong to pOwner, otherwise nothing happens.
void World::StopRoutine(Component* pOwner, RoutineHandle pHandle) {
    for (RoutineEntry* e : m_Routines)
        if (e->id == pHandle.id && e->ownerRaw == pOwner) e->stopped = true;
}

void World::StopAllRoutines(Component* pOwner) {
    for (RoutineEntry* e : m_Routines)
        if (e->ownerRaw == pOwner) e->stopped = true;
}

size_t World::RoutineCount() const {
    size_t n = 0;
    for (RoutineEntry* e : m_Routines)
        if (!e->stopped) ++n;
    return n;
}

// A negative delay counts as zero. The same name may be queued several times, and each entry fires
// on its own.
void World::Invoke(Component* pOwner, const std::string& pName, float pDelay) {
    m_Invokes.push_back(new InvokeEntry{Weak<Component>(pOwner), pOwner, pName,
                                        Time::time() + std::max(0.0f, pDelay), m_Tick});
}

// A null pName cancels every call of the owner. Entries are only marked, since RunInvokes may be
// walking them.
void World::CancelInvoke(Component* pOwner, const std::string* pName) {
    for (InvokeEntry* i : m_Invokes)
        if (i->ownerRaw == pOwner && (!pName || i->name == *pName)) i->cancelled = true;
}

bool World::IsInvoking(const Component* pOwner, const std::string& pName) const {
    for (InvokeEntry* i : m_Invokes)
        if (!i->cancelled && i->ownerRaw == pOwner && i->name == pName && i->owner.Get()) return true;
    return false;
}

void World::RunInvokes() {
    // A copy, because a called method may queue further calls.
    std::vector<InvokeEntry*> current = m_Invokes;
    for (InvokeEntry* i : current) {
        if (i->cancelled) continue;
        Component* c = i->owner.Get();
        if (!c) {
            i->cancelled = true;
            continue;
        }
        // Calls queued since the routine step began wait for the next frame, so a method that
        // invokes itself with no delay runs once per frame instead of looping here.
        if (i->tick >= m_PhaseStartTick || Time::time() < i->fireAt) continue;
        // Marked before the call, so inside the method IsInvoking no longer counts this entry and
        // a new Invoke stands on its own.
        i->cancelled = true;
        if (!c->CallMethod(i->name))
            Log::Warning("delayed call to a method that does not exist: " + c->gameObject()->name() + "." + i->name);
    }
    std::vector<InvokeEntry*> keep;
    for (InvokeEntry* i : m_Invokes) {
        if (i->cancelled)
            delete i;
        else
            keep.push_back(i);
    }
    m_Invokes.swap(keep);
}

// Marks now and destroys in RunDestructions. The queue holds a shared reference, so the object
// outlives the wait. Requesting twice is harmless, as DestroyNow skips what is already destroyed.
void World::RequestDestroy(Object* pObject) {
    pObject->m_DestroyRequested = true;
    m_DestroyQueue.push_back(pObject->shared_from_this());
    if (auto* go = dynamic_cast<GameObject*>(pObject)) {
        // Children go with the parent; mark them so lookups skip them from now on.
        std::vector<GameObject*> stack{go};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            // Descendants are marked but not queued; DestroyTree reaches them through the parent.
            g->m_DestroyRequested = true;
            for (Transform* c : g->m_Transform->m_Children) stack.push_back(c->gameObject());
        }
    }
}

void World::RunDestructions() {
    // Destroy steps may request more destruction: carry those out in the same frame.
    while (!m_DestroyQueue.empty()) {
        // Moved out so that requests made by callbacks go into a fresh queue, which the outer loop
        // then handles.
        auto queue = std::move(m_DestroyQueue);
        m_DestroyQueue.clear();
        for (auto& o : queue) DestroyNow(o.get());
    }
}

// Sends OnDisable if the component was enabled, then OnDestroy if it ever had Awake. The local
// reference keeps it alive should a callback drop the others.
void World::DestroyComponent(Component* pComponent) {
    if (pComponent->m_Destroyed) return;
    auto keep = pComponent->shared_from_this();
    pComponent->m_DestroyRequested = true;
    if (pComponent->m_EnableCalled) {
        pComponent->m_EnableCalled = false;
        pComponent->OnDisable();
    }
    if (pComponent->m_Awoken) pComponent->OnDestroy();
    pComponent->m_Destroyed = true;
    // Done after the callbacks, so routines and calls begun in OnDisable or OnDestroy are ended
    // too.
    StopAllRoutines(pComponent);
    CancelInvoke(pComponent, nullptr);
    ++m_DeadBehaviours;
}

// Destroys children before their parent and leaves the tree links intact, so callbacks can still
// walk it; Forget unlinks afterwards.
void World::DestroyTree(GameObject* pObject) {
    if (pObject->m_Destroyed) return;
    pObject->m_DestroyRequested = true;
    auto children = pObject->m_Transform->m_Children;
    for (Transform* c : children) DestroyTree(c->gameObject());
    // Components in reverse order, so the transform goes last.
    auto comps = pObject->m_Components;
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) DestroyComponent(it->get());
    pObject->m_Destroyed = true;
}

// Unlinks a destroyed tree from the bottom up. Children are copied because each one erases itself
// from its parent's list.
void World::Forget(GameObject* pObject) {
    auto children = pObject->m_Transform->m_Children;
    for (Transform* c : children) Forget(c->gameObject());
    if (Transform* parent = pObject->m_Transform->m_Parent)
        std::erase(parent->m_Children, pObject->m_Transform);
    else
        std::erase(m_Roots, pObject);
    // Last, since this drops the owning reference and may free the object.
    std::erase_if(m_All, [pObject](const std::shared_ptr<GameObject>& p) { return p.get() == pObject; });
}

void World::DestroyNow(Object* pObject) {
    if (pObject->m_Destroyed) return;
    // Forget and the erase from m_Components release the owners' references, so this one has to
    // last to the end of the function.
    auto keep = pObject->shared_from_this();
    if (auto* go = dynamic_cast<GameObject*>(pObject)) {
        DestroyTree(go);
        // The parent may have been forgotten already when it went first in this pass.
        Forget(go);
        return;
    }
    auto* c = static_cast<Component*>(pObject);
    if (dynamic_cast<Transform*>(c)) {
        Log::Warning("a transform can't be removed from its object; destroy the object instead");
        // The request is undone so that the transform isn't treated as dying from now on.
        c->m_DestroyRequested = false;
        return;
    }
    DestroyComponent(c);
    if (GameObject* go = c->gameObject()) std::erase_if(go->m_Components, [c](auto& p) { return p.get() == c; });
}

// Moves pChild to the end of its new parent's children, or of the roots for null. The new parent
// must not be pChild or lie below it, as the tree walks assume no cycles.
void World::Reparent(GameObject* pChild, GameObject* pNewParent) {
    Transform* t = pChild->m_Transform;
    // Read before the links change, because the new parent may alter the result and
    // OnActiveChanged needs the earlier state.
    bool wasActive = pChild->activeInHierarchy();
    if (t->m_Parent)
        std::erase(t->m_Parent->m_Children, t);
    else
        std::erase(m_Roots, pChild);
    if (pNewParent) {
        t->m_Parent = pNewParent->m_Transform;
        pNewParent->m_Transform->m_Children.push_back(t);
    } else {
        t->m_Parent = nullptr;
        m_Roots.push_back(pChild);
    }
    OnActiveChanged(pChild, wasActive);
}

int World::SiblingIndex(GameObject* pObject) const {
    Transform* t = pObject->m_Transform;
    if (t->m_Parent) {
        auto& v = t->m_Parent->m_Children;
        return int(std::find(v.begin(), v.end(), t) - v.begin());
    }
    return int(std::find(m_Roots.begin(), m_Roots.end(), pObject) - m_Roots.begin());
}

void World::SetSiblingIndex(GameObject* pObject, int pIndex) {
    Transform* t = pObject->m_Transform;
    auto move = [pIndex](auto& v, auto item) {
        std::erase(v, item);
        // Clamped to the size without the item. In A, B, C, moving A to 2 leaves B, C and gives B,
        // C, A; an index of 9 does the same, and -1 gives 0.
        int i = std::clamp(pIndex, 0, int(v.size()));
        v.insert(v.begin() + i, item);
    };
    if (t->m_Parent)
        move(t->m_Parent->m_Children, t);
    else
        move(m_Roots, pObject);
}

std::vector<GameObject*> World::AllObjectsInHierarchyOrder() const {
    std::vector<GameObject*> out;
    AllObjectsInHierarchyOrder(out);
    return out;
}

// Parents come before their children, siblings in order, inactive objects included. For roots A
// (with children B, C) and D, the stack starts as D, A; popping A pushes C then B, giving A, B, C,
// D.
void World::AllObjectsInHierarchyOrder(std::vector<GameObject*>& pOut) const {
    pOut.clear();
    // Depth-first with a kept stack: children are pushed last to first so they come out in order.
    thread_local std::vector<GameObject*> stack;
    stack.clear();
    for (auto r = m_Roots.rbegin(); r != m_Roots.rend(); ++r) stack.push_back(*r);
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Skips the whole branch, since its children are never pushed.
        if (g->m_Destroyed) continue;
        pOut.push_back(g);
        const auto& children = g->m_Transform->m_Children;
        for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back((*c)->gameObject());
    }
}

// pIndex counts matches only, from 0 in hierarchy order. Too large or negative an index gives
// null.
GameObject* World::FindActiveByName(const std::string& pName, int pIndex) const {
    int seen = 0;
    for (GameObject* g : AllObjectsInHierarchyOrder()) {
        if (g->m_DestroyRequested || g->name() != pName || !g->activeInHierarchy()) continue;
        if (seen++ == pIndex) return g;
    }
    return nullptr;
}

// The part before the first slash names a root and the rest goes to Transform::Find: "A/B/C" looks
// for "B/C" under each root "A". Inactive roots count as well.
GameObject* World::FindByPath(const std::string& pPath) const {
    size_t slash = pPath.find('/');
    std::string first = pPath.substr(0, slash);
    for (GameObject* r : m_Roots) {
        if (r->m_DestroyRequested || r->name() != first) continue;
        if (slash == std::string::npos) return r;
        // Another root of the same name may hold the path: keep looking.
        if (Transform* t = r->m_Transform->Find(pPath.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

void World::RegisterScene(int pIndex, std::function<void()> pBuilder) {
    for (auto& s : m_Scenes)
        if (s.first == pIndex) {
            s.second = std::move(pBuilder);
            return;
        }
    m_Scenes.emplace_back(pIndex, std::move(pBuilder));
}

bool World::HasScene(int pIndex) const {
    for (auto& s : m_Scenes)
        if (s.first == pIndex) return true;
    return false;
}

// Only records the request; Frame loads it after destruction, and the last request in a frame
// wins. Indices have to be 0 or higher, because a negative value means nothing is pending.
void World::LoadScene(int pIndex) {
    if (!HasScene(pIndex)) {
        Log::Error("no scene registered with index " + std::to_string(pIndex));
        return;
    }
    m_PendingScene = pIndex;
}

void World::LoadSceneNow(int pIndex) {
    // A copy, so a builder that registers scenes again can't replace the function while it runs.
    std::function<void()> builder;
    for (auto& s : m_Scenes)
        if (s.first == pIndex) builder = s.second;
    if (!builder) {
        Log::Error("no scene registered with index " + std::to_string(pIndex));
        return;
    }
    auto roots = m_Roots;
    // Works on a copy because DestroyNow edits m_Roots. The keep flag is read on roots only, so a
    // child shares its root's fate.
    for (GameObject* r : roots)
        if (!r->m_DontDestroyOnLoad) DestroyNow(r);
    // Set before building, since NewObject stamps new roots with the active scene.
    m_ActiveScene = pIndex;
    builder();
}

// The list is copied so that handlers may attach components. Started isn't checked, so a component
// still awaiting its Start is told too.
void World::BroadcastApplicationPause(bool pPaused) {
    for (auto& w : std::vector<Weak<Component>>(m_Behaviours))
        if (Component* c = w.Get(); c && c->isActiveAndEnabled()) c->OnApplicationPause(pPaused);
}

void World::BroadcastApplicationQuit() {
    for (auto& w : std::vector<Weak<Component>>(m_Behaviours))
        if (Component* c = w.Get(); c && c->isActiveAndEnabled()) c->OnApplicationQuit();
}

// Destroys every root, kept ones included, so OnDisable and OnDestroy run before the lists go.
// Don't call it from a routine or a delayed call, as it frees the entries being walked. The id
// counters carry on, so old routine handles and hook ids match nothing new.
void World::Reset() {
    auto roots = m_Roots;
    for (GameObject* r : roots) DestroyNow(r);
    m_All.clear();
    m_Roots.clear();
    m_Behaviours.clear();
    m_DestroyQueue.clear();
    for (auto* r : m_Routines) {
        if (r->top) DestroyChain(r->top);
        delete r;
    }
    m_Routines.clear();
    for (auto* i : m_Invokes) delete i;
    m_Invokes.clear();
    m_Hooks.clear();
    m_Scenes.clear();
    m_ActiveScene = -1;
    m_PendingScene = -1;
    m_DeadBehaviours = 0;
}

}  // namespace engine
