#pragma once
#include <concepts>
#include <cstdint>
#include <functional>

#include "engine/core/Ease.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Object.h"
#include "engine/core/Tween.h"

namespace engine {

class Transform;

// The tween manager: makes tweens and advances them once per frame in the World's Animate
// phase, in creation order.
//
// Binding. Every tween is bound to one object: the transform for the transform tweens, the
// owner for Alpha, Value and DelayedCall (a GameObject or a Component; null binds to nothing).
// A tween whose bound object is destroyed is dropped at its next step without further updates
// or callbacks. Kill(pObject) and IsTweening(pObject) cover the tweens bound to pObject and,
// when pObject is a GameObject, those bound to any of its components (its transform included);
// never those of its children. Tweens on inactive objects keep running.
//
// Timing. t0 is Time::time() when the tween is made (Time::unscaledTime() with
// SetIgnoreTimeScale). In each Animate phase the tween is at elapsed = now - t0 - delay: before
// 0 it waits; at the first step with elapsed >= 0 it reads its start value; it then shows
// Ease(elapsed / duration). It completes, with the value exactly at the end value and then its
// callback, in the first Animate phase, from the one of the frame it was made in, whose time is
// >= t0 + delay + duration. A tolerance of 1e-5 s absorbs rounding in summed frame times. So a
// 0.25 s tween made in a frame's Update at 60 frames per second completes 15 frames later, and
// a zero-length tween or delayed call made before the Animate phase (or inside a tween
// callback) completes in that same frame; one made after the Animate phase completes in the
// next frame.
//
// Callbacks may make, kill and complete tweens, including the one running and others on the
// same property; tweens made in a callback get their first step in the same Animate phase.
class Tweens {
public:
    // Easing of a tween until SetEase is called.
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    // Hooks the step into the World's Animate phase, replacing an earlier hook, and drops every
    // tween. Call at start-up and after World::Reset (which clears hooks).
    static void Install();

    // Local position of pTarget to pTo over pSeconds.
    static Tween MoveLocal(Transform* pTarget, Vector3 pTo, float pSeconds);
    // World position of pTarget to pTo over pSeconds (the path stays straight in world space
    // whatever the parent does meanwhile).
    static Tween Move(Transform* pTarget, Vector3 pTo, float pSeconds);
    // One axis of the local position; the other axes are left to whatever else moves them.
    static Tween MoveLocalX(Transform* pTarget, float pTo, float pSeconds);
    static Tween MoveLocalY(Transform* pTarget, float pTo, float pSeconds);
    static Tween MoveLocalZ(Transform* pTarget, float pTo, float pSeconds);
    // One axis of the world position.
    static Tween MoveX(Transform* pTarget, float pTo, float pSeconds);
    static Tween MoveY(Transform* pTarget, float pTo, float pSeconds);
    static Tween MoveZ(Transform* pTarget, float pTo, float pSeconds);
    // Local scale of pTarget to pTo over pSeconds.
    static Tween Scale(Transform* pTarget, Vector3 pTo, float pSeconds);

    // An alpha read with pGet and written with pSet, to pTo over pSeconds, bound to pOwner.
    static Tween Alpha(Object* pOwner, std::function<float()> pGet, std::function<void(float)> pSet, float pTo,
                       float pSeconds);
    // The alpha of a group object that has alpha() and SetAlpha(float), bound to the group.
    template <class G>
    requires std::derived_from<G, Object> && requires(G& pGroup, float pValue) {
        { pGroup.alpha() } -> std::convertible_to<float>;
        pGroup.SetAlpha(pValue);
    }
    static Tween Alpha(G* pGroup, float pTo, float pSeconds) {
        if (!pGroup) return Alpha(nullptr, nullptr, nullptr, pTo, pSeconds);
        return Alpha(
            pGroup, [pGroup] { return float(pGroup->alpha()); }, [pGroup](float pValue) { pGroup->SetAlpha(pValue); },
            pTo, pSeconds);
    }

    // A number from pFrom to pTo over pSeconds, handed to pOnUpdate at every step.
    static Tween Value(Object* pOwner, float pFrom, float pTo, float pSeconds, std::function<void(float)> pOnUpdate);
    static Tween Value(Object* pOwner, Vector3 pFrom, Vector3 pTo, float pSeconds,
                       std::function<void(Vector3)> pOnUpdate);

    // Calls pCall once after pSeconds (its completion callback), bound to pOwner.
    static Tween DelayedCall(Object* pOwner, float pSeconds, std::function<void()> pCall);

    // Ends every tween of pObject (see Binding); with pComplete each is set to its end value and
    // its callback runs, in creation order. Returns how many were ended.
    static int Kill(Object* pObject, bool pComplete = false);
    // Ends one tween; with pComplete it is set to its end value and its callback runs.
    static void Kill(Tween pTween, bool pComplete = false);
    // Drops every tween without callbacks.
    static void KillAll();
    // True while pObject has a tween waiting or running (see Binding).
    static bool IsTweening(Object* pObject);
    // Number of tweens waiting or running.
    static int Count();

private:
    friend class Tween;
    struct Entry;
    struct Registry;
    // Reads the start value when the tween starts and returns the setter for an eased fraction.
    using Starter = std::function<std::function<void(float)>()>;

    static Registry& S();
    static Starter AxisStarter(Transform* pTarget, int pAxis, float pTo, bool pWorld);

    static Tween Make(Object* pBound, float pSeconds, Starter pStart, const char* pWhat);
    static void Step();
    static void Advance(Entry& pEntry);
    static void Complete(Entry& pEntry);
    static bool Alive(const Entry& pEntry);
    static bool Matches(const Entry& pEntry, const Object* pObject, bool pWithComponents);
    static Entry* Find(std::uint64_t pId);
    static void Compact();

    static void SetEase(std::uint64_t pId, Ease pEase);
    static void SetDelay(std::uint64_t pId, float pSeconds);
    static void SetOnComplete(std::uint64_t pId, std::function<void()> pCallback);
    static void SetIgnoreTimeScale(std::uint64_t pId, bool pIgnore);
    static bool IsActive(std::uint64_t pId);
};

}  // namespace engine
