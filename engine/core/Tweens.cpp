/*
 * Runs timed changes of positions, scales and plain values, plus delayed calls. A factory function
 * checks its target and lets Make append an entry; from then on Step, hooked into the Animate
 * phase by Install, advances the entries until Complete sets the end value and runs the callback.
 * The registry is shared by all calls, and its entries stay in id order, which Find needs for its
 * binary search. Callbacks may start or kill tweens at will, so ended entries are first marked
 * dead and erased by Compact once no step or callback is running.
 */
#include "engine/core/Tweens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

// State of one tween, owned by the registry through a unique_ptr, so its address stays the same
// while the list grows.
struct Tweens::Entry {
    std::uint64_t id = 0;
    bool bound = false;
    // Tells whether the owner still exists. The two raw pointers below serve for identity
    // comparison, made in Matches after this one has been checked, as a freed address could be
    // used again.
    Weak<Object> target;
    const Object* targetRaw = nullptr;
    // The owner itself or the object its component sits on, so that killing by GameObject also
    // reaches tweens of its components.
    const GameObject* targetObject = nullptr;
    // Both clocks are noted at creation, so SetIgnoreTimeScale can choose either one later.
    double madeAt = 0;
    double madeAtUnscaled = 0;
    float delay = 0;
    float duration = 0;
    Ease ease = kDefaultEase;
    bool ignoreTimeScale = false;
    bool started = false;
    bool dead = false;
    // Number of the last pass that advanced this entry; -1 matches none, as passes count from 1.
    long long lastPass = -1;
    // Runs once when the tween begins, reads the start value and returns the function for apply.
    // Null for a delayed call.
    Starter start;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
};

namespace {

// Rounding slack when comparing summed frame times with tween end times.
constexpr double kTolerance = 1e-5;
// Callbacks that keep making zero-length tweens would otherwise never let the frame end.
constexpr int kMaxRoundsPerStep = 64;

// std::lerp returns exactly pB at 1, and values outside 0 to 1 extrapolate, so an easing curve may
// overshoot.
float Lerp(float pA, float pB, float pT) { return std::lerp(pA, pB, pT); }
Vector3 Lerp(Vector3 pA, Vector3 pB, float pT) {
    return {std::lerp(pA.x, pB.x, pT), std::lerp(pA.y, pB.y, pT), std::lerp(pA.z, pB.z, pT)};
}

bool Usable(const Object* pObject, const char* pWhat) {
    if (pObject && !pObject->IsDestroyed()) return true;
    Log::Warning(std::string("tween ") + pWhat + " on a missing or destroyed object ignored");
    return false;
}

float CheckedSeconds(float pSeconds, const char* pWhat) {
    // NaN fails this comparison as well and so becomes 0.
    if (pSeconds >= 0) return pSeconds;
    Log::Warning(std::string("tween ") + pWhat + ": time " + std::to_string(pSeconds) + " is not a length; using 0");
    return 0;
}

}  // namespace

struct Tweens::Registry {
    // In creation order, which is id order.
    std::vector<std::unique_ptr<Entry>> entries;
    // Starts at 1 because id 0 means an empty handle.
    std::uint64_t nextId = 1;
    long long pass = 0;
    int hook = 0;
    // Above 0 while steps or callbacks run: dead entries are then only marked, not erased.
    int stepping = 0;
};

Tweens::Registry& Tweens::S() {
    static Registry registry;
    return registry;
}

void Tweens::Install() {
    Registry& s = S();
    // Installing again replaces the hook, as two of them would run Step twice a frame. Tweens left
    // from before are dropped without their callbacks.
    if (s.hook) World::Get().RemovePhaseHook(s.hook);
    s.hook = World::Get().AddPhaseHook(FramePhase::Animate, [] { Step(); });
    KillAll();
}

// Common end of the factory functions. Without pBound the tween belongs to nobody and runs until
// it ends or is killed by handle or KillAll.
Tween Tweens::Make(Object* pBound, float pSeconds, Starter pStart, const char* pWhat) {
    Registry& s = S();
    auto e = std::make_unique<Entry>();
    e->id = s.nextId++;
    if (pBound) {
        e->bound = true;
        e->target = Weak<Object>(pBound);
        e->targetRaw = pBound;
        if (auto* go = dynamic_cast<GameObject*>(pBound))
            e->targetObject = go;
        else if (auto* c = dynamic_cast<Component*>(pBound))
            e->targetObject = c->gameObject();
    }
    e->madeAt = Time::time();
    e->madeAtUnscaled = Time::unscaledTime();
    e->duration = CheckedSeconds(pSeconds, pWhat);
    e->start = std::move(pStart);
    // Taken before the move below, which leaves e empty.
    Tween handle(e->id);
    s.entries.push_back(std::move(e));
    return handle;
}

Tween Tweens::MoveLocal(Transform* pTarget, Vector3 pTo, float pSeconds) {
    if (!Usable(pTarget, "MoveLocal")) return {};
    return Make(
        pTarget, pSeconds,
        [pTarget, pTo]() -> std::function<void(float)> {
            // Read when the tween begins and not when it is made, so a delayed move starts from
            // wherever the object is by then.
            Vector3 from = pTarget->localPosition();
            // The raw pointer relies on Advance, which drops the tween before a step once its
            // target is gone.
            return [pTarget, from, pTo](float pK) { pTarget->SetLocalPosition(Lerp(from, pTo, pK)); };
        },
        "MoveLocal");
}

Tween Tweens::Move(Transform* pTarget, Vector3 pTo, float pSeconds) {
    if (!Usable(pTarget, "Move")) return {};
    return Make(
        pTarget, pSeconds,
        [pTarget, pTo]() -> std::function<void(float)> {
            Vector3 from = pTarget->position();
            // Written as a world position at each step, so the target still arrives at pTo if its
            // parent moves meanwhile.
            return [pTarget, from, pTo](float pK) { pTarget->SetPosition(Lerp(from, pTo, pK)); };
        },
        "Move");
}

// The other axes are read anew at every step so that concurrent tweens of other axes (or other
// code) keep their effect.
Tweens::Starter Tweens::AxisStarter(Transform* pTarget, int pAxis, float pTo, bool pWorld) {
    // pAxis is 0, 1 or 2 for x, y or z and indexes the vector directly.
    return [pTarget, pAxis, pTo, pWorld]() -> std::function<void(float)> {
        float from = (pWorld ? pTarget->position() : pTarget->localPosition())[pAxis];
        return [pTarget, pAxis, pTo, pWorld, from](float pK) {
            Vector3 p = pWorld ? pTarget->position() : pTarget->localPosition();
            p[pAxis] = Lerp(from, pTo, pK);
            if (pWorld)
                pTarget->SetPosition(p);
            else
                pTarget->SetLocalPosition(p);
        };
    };
}

Tween Tweens::MoveLocalX(Transform* pTarget, float pTo, float pSeconds) {
    if (!Usable(pTarget, "MoveLocalX")) return {};
    return Make(pTarget, pSeconds, AxisStarter(pTarget, 0, pTo, false), "MoveLocalX");
}

Tween Tweens::MoveLocalY(Transform* pTarget, float pTo, float pSeconds) {
    if (!Usable(pTarget, "MoveLocalY")) return {};
    return Make(pTarget, pSeconds, AxisStarter(pTarget, 1, pTo, false), "MoveLocalY");
}

Tween Tweens::MoveLocalZ(Transform* pTarget, float pTo, float pSeconds) {
    if (!Usable(pTarget, "MoveLocalZ")) return {};
    return Make(pTarget, pSeconds, AxisStarter(pTarget, 2, pTo, false), "MoveLocalZ");
}

Tween Tweens::MoveX(Transform* pTarget, float pTo, float pSeconds) {
    if (!Usable(pTarget, "MoveX")) return {};
    return Make(pTarget, pSeconds, AxisStarter(pTarget, 0, pTo, true), "MoveX");
}

Tween Tweens::MoveY(Transform* pTarget, float pTo, float pSeconds) {
    if (!Usable(pTarget, "MoveY")) return {};
    return Make(pTarget, pSeconds, AxisStarter(pTarget, 1, pTo, true), "MoveY");
}

Tween Tweens::MoveZ(Transform* pTarget, float pTo, float pSeconds) {
    if (!Usable(pTarget, "MoveZ")) return {};
    return Make(pTarget, pSeconds, AxisStarter(pTarget, 2, pTo, true), "MoveZ");
}

Tween Tweens::Scale(Transform* pTarget, Vector3 pTo, float pSeconds) {
    if (!Usable(pTarget, "Scale")) return {};
    return Make(
        pTarget, pSeconds,
        [pTarget, pTo]() -> std::function<void(float)> {
            Vector3 from = pTarget->localScale();
            return [pTarget, from, pTo](float pK) { pTarget->SetLocalScale(Lerp(from, pTo, pK)); };
        },
        "Scale");
}

Tween Tweens::Alpha(Object* pOwner, std::function<float()> pGet, std::function<void(float)> pSet, float pTo,
                    float pSeconds) {
    if (!pGet || !pSet) {
        Log::Warning("tween Alpha without a getter and a setter ignored");
        return {};
    }
    // A null owner is allowed here, unlike for the Transform tweens, and makes an unbound tween; a
    // destroyed one is refused.
    if (pOwner && !Usable(pOwner, "Alpha")) return {};
    return Make(
        pOwner, pSeconds,
        [get = std::move(pGet), set = std::move(pSet), pTo]() -> std::function<void(float)> {
            // The getter is called once, at the start; later outside changes are overwritten by
            // the next step.
            float from = get();
            return [set, from, pTo](float pK) { set(Lerp(from, pTo, pK)); };
        },
        "Alpha");
}

Tween Tweens::Value(Object* pOwner, float pFrom, float pTo, float pSeconds, std::function<void(float)> pOnUpdate) {
    if (!pOnUpdate) {
        Log::Warning("tween Value without an update callback ignored");
        return {};
    }
    if (pOwner && !Usable(pOwner, "Value")) return {};
    return Make(
        pOwner, pSeconds,
        [update = std::move(pOnUpdate), pFrom, pTo]() -> std::function<void(float)> {
            return [update, pFrom, pTo](float pK) { update(Lerp(pFrom, pTo, pK)); };
        },
        "Value");
}

Tween Tweens::Value(Object* pOwner, Vector3 pFrom, Vector3 pTo, float pSeconds,
                    std::function<void(Vector3)> pOnUpdate) {
    if (!pOnUpdate) {
        Log::Warning("tween Value without an update callback ignored");
        return {};
    }
    if (pOwner && !Usable(pOwner, "Value")) return {};
    return Make(
        pOwner, pSeconds,
        [update = std::move(pOnUpdate), pFrom, pTo]() -> std::function<void(float)> {
            return [update, pFrom, pTo](float pK) { update(Lerp(pFrom, pTo, pK)); };
        },
        "Value");
}

Tween Tweens::DelayedCall(Object* pOwner, float pSeconds, std::function<void()> pCall) {
    if (pOwner && !Usable(pOwner, "DelayedCall")) return {};
    // With no starter there is nothing to apply, so the entry just waits out its duration and then
    // runs onComplete. A SetDelay adds to that: 2 s with a delay of 1 s fires after 3 s.
    Tween t = Make(pOwner, pSeconds, nullptr, "DelayedCall");
    if (Entry* e = Find(t.id())) e->onComplete = std::move(pCall);
    return t;
}

bool Tweens::Alive(const Entry& pEntry) { return !pEntry.bound || pEntry.target.Get() != nullptr; }

bool Tweens::Matches(const Entry& pEntry, const Object* pObject, bool pWithComponents) {
    // Alive has to come before the address comparison below.
    if (!pEntry.bound || pEntry.dead || !pObject || !Alive(pEntry)) return false;
    return pEntry.targetRaw == pObject || (pWithComponents && pEntry.targetObject == pObject);
}

Tweens::Entry* Tweens::Find(std::uint64_t pId) {
    auto& entries = S().entries;
    // Entries stay in creation order, which is id order.
    auto it = std::lower_bound(entries.begin(), entries.end(), pId,
                               [](const std::unique_ptr<Entry>& pE, std::uint64_t pKey) { return pE->id < pKey; });
    // A dead entry counts as missing even before it is erased, so setters on its handle do
    // nothing.
    if (it == entries.end() || (*it)->id != pId || (*it)->dead) return nullptr;
    return it->get();
}

void Tweens::Complete(Entry& pEntry) {
    // Marked first, so code run from here that kills this tween by its handle finds it ended and
    // cannot complete it twice.
    pEntry.dead = true;
    // A tween of zero length, or one killed with completion during its delay, gets here without
    // having begun; its starter still has to supply apply.
    if (!pEntry.started) {
        pEntry.started = true;
        if (pEntry.start) pEntry.apply = pEntry.start();
    }
    // Passes 1 directly and not through the easing curve, so the exact end value is set whatever
    // the curve.
    if (pEntry.apply) pEntry.apply(1.0f);
    // The end value may have run code that destroyed the owner.
    if (pEntry.onComplete && Alive(pEntry)) {
        auto callback = std::move(pEntry.onComplete);
        pEntry.onComplete = nullptr;
        callback();
    }
}

// Computes progress from the creation time instead of summing steps. Made at 10 with delay 1 and
// duration 2, a tween waits at 10.5, is halfway at 12 and completes at 13.
void Tweens::Advance(Entry& pEntry) {
    if (!Alive(pEntry)) {
        pEntry.dead = true;
        return;
    }
    double now = pEntry.ignoreTimeScale ? Time::unscaledTime() : Time::time();
    double since = now - (pEntry.ignoreTimeScale ? pEntry.madeAtUnscaled : pEntry.madeAt) - double(pEntry.delay);
    if (since < -kTolerance) return;
    // Tested before the tween begins, so one whose whole length fell inside a long frame still
    // reaches its end. It also keeps the division below from meeting a zero duration, since since
    // is at least -kTolerance here.
    if (since >= double(pEntry.duration) - kTolerance) {
        Complete(pEntry);
        return;
    }
    if (!pEntry.started) {
        pEntry.started = true;
        if (pEntry.start) pEntry.apply = pEntry.start();
    }
    if (pEntry.apply) pEntry.apply(EaseValue(pEntry.ease, float(since / double(pEntry.duration))));
}

// Advances the tweens once per frame. Those started by callbacks get their first step in a further
// round of the same pass, so a chain of zero-length tweens finishes within one frame.
void Tweens::Step() {
    Registry& s = S();
    ++s.pass;
    // Holds back erasing, so that e and the indexes below stay valid while callbacks kill tweens.
    ++s.stepping;
    for (int round = 0;; ++round) {
        // Fixed for this round; entries appended meanwhile wait for the next one.
        size_t end = s.entries.size();
        // By index: callbacks append to the list (entries themselves never move).
        for (size_t i = 0; i < end; ++i) {
            Entry& e = *s.entries[i];
            // Later rounds start again at index 0, and the pass number keeps tweens already
            // advanced from moving twice.
            if (e.dead || e.lastPass == s.pass) continue;
            e.lastPass = s.pass;
            Advance(e);
        }
        // Nothing was added, so no tween is left without its step.
        if (s.entries.size() == end) break;
        if (round + 1 >= kMaxRoundsPerStep) {
            // Reached after 64 rounds. The leftover entries do not carry this pass number and are
            // stepped next frame.
            Log::Warning("tween callbacks keep starting tweens; the newest wait for the next frame");
            break;
        }
    }
    --s.stepping;
    Compact();
}

void Tweens::Compact() {
    Registry& s = S();
    // Kill may get here from inside a callback; the outermost Step or Kill then does the erasing.
    if (s.stepping) return;
    std::erase_if(s.entries, [](const std::unique_ptr<Entry>& pE) { return pE->dead; });
}

int Tweens::Kill(Object* pObject, bool pComplete) {
    if (!pObject) return 0;
    // A GameObject also stands for its components, while a component matches just the tweens bound
    // to itself.
    bool withComponents = dynamic_cast<const GameObject*>(pObject) != nullptr;
    // Collect first: completion callbacks may start new tweens on the same object, which stay.
    std::vector<Entry*> hits;
    for (auto& e : S().entries)
        if (Matches(*e, pObject, withComponents)) {
            // All hits are marked before a completion runs, so a callback that kills the same
            // object again does not collect them twice.
            e->dead = true;
            hits.push_back(e.get());
        }
    if (pComplete) {
        // The pointers in hits must outlive the callbacks, so erasing waits until the loop is
        // done.
        ++S().stepping;
        for (Entry* e : hits) Complete(*e);
        --S().stepping;
    }
    Compact();
    return int(hits.size());
}

void Tweens::Kill(Tween pTween, bool pComplete) {
    Entry* e = Find(pTween.id());
    if (!e) return;
    if (!pComplete) {
        e->dead = true;
    } else if (Alive(*e)) {
        ++S().stepping;
        Complete(*e);
        --S().stepping;
    } else {
        // The owner is gone, so the tween ends without end value or callback, even though
        // completion was asked for.
        e->dead = true;
    }
    Compact();
}

void Tweens::KillAll() {
    // Sets no end values and runs no callbacks. Called from a callback, it just marks, and the
    // running Step erases.
    for (auto& e : S().entries) e->dead = true;
    Compact();
}

bool Tweens::IsTweening(Object* pObject) {
    if (!pObject) return false;
    bool withComponents = dynamic_cast<const GameObject*>(pObject) != nullptr;
    for (auto& e : S().entries)
        if (Matches(*e, pObject, withComponents)) return true;
    return false;
}

int Tweens::Count() {
    int n = 0;
    for (auto& e : S().entries)
        if (!e->dead && Alive(*e)) ++n;
    return n;
}

void Tweens::SetEase(std::uint64_t pId, Ease pEase) {
    Entry* e = Find(pId);
    if (!e) return;
    // An enum can hold a number outside its named values through a cast; such a one leaves the
    // current curve in place.
    if (int(pEase) < 0 || int(pEase) >= EaseCount) {
        Log::Warning("tween easing " + std::to_string(int(pEase)) + " is unknown; keeping " +
                     std::string(EaseName(e->ease)));
        return;
    }
    e->ease = pEase;
}

void Tweens::SetDelay(std::uint64_t pId, float pSeconds) {
    // Negative and NaN delays become 0, with a warning.
    if (Entry* e = Find(pId)) e->delay = CheckedSeconds(pSeconds, "delay");
}

void Tweens::SetOnComplete(std::uint64_t pId, std::function<void()> pCallback) {
    if (Entry* e = Find(pId)) e->onComplete = std::move(pCallback);
}

void Tweens::SetIgnoreTimeScale(std::uint64_t pId, bool pIgnore) {
    // On a running tween the progress is worked out anew from the other clock at the next step, so
    // it may jump if the two have drifted apart since creation.
    if (Entry* e = Find(pId)) e->ignoreTimeScale = pIgnore;
}

bool Tweens::IsActive(std::uint64_t pId) {
    Entry* e = Find(pId);
    // Also false between the owner's destruction and the step that notices it.
    return e && Alive(*e);
}

}  // namespace engine
