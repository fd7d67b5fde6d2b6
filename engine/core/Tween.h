#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Ease.h"

namespace engine {

// A handle to one tween, made by the Tweens factory functions. It only holds the tween's id,
// so it is safe to keep, copy and use after the tween has ended: then every setter does
// nothing and IsActive answers false. Setters return the handle for chaining.
class Tween {
public:
    // An empty handle that refers to no tween.
    Tween() = default;

    // Easing curve of the tween (default: Tweens::DefaultEase()).
    Tween SetEase(Ease pEase) const;
    // Waits pSeconds, counted from the tween's creation, before it starts moving. The start value
    // is read when the wait ends.
    Tween SetDelay(float pSeconds) const;
    // Called once, after the end value is set; replaces an earlier callback (for a delayed call,
    // the call itself).
    Tween OnComplete(std::function<void()> pCallback) const;
    // Runs on unscaled time instead of game time, so it goes on while the time scale is 0.
    Tween SetIgnoreTimeScale(bool pIgnore = true) const;

    // Ends the tween now; with pComplete the end value is set and the callback runs first.
    void Kill(bool pComplete = false) const;
    // True while the tween waits for its delay or runs.
    bool IsActive() const;

    // 0 for an empty handle.
    std::uint64_t id() const { return m_Id; }
    bool operator==(const Tween&) const = default;

private:
    friend class Tweens;
    explicit Tween(std::uint64_t pId) : m_Id(pId) {}
    std::uint64_t m_Id = 0;
};

}  // namespace engine
