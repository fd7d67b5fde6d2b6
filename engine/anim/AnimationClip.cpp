/*
 * Stores keyframe curves and timed events in the order that playback relies on. Input is put right
 * on the way in: lengths and event times are forced into range, keys are sorted, and curves
 * without keys are dropped. Evaluate can then find the keys around a time by binary search.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

Vector3 AnimationClip::Curve::Evaluate(float pTime) const {
    if (keys.empty()) return Vector3(0);
    if (pTime <= keys.front().time) return keys.front().value;
    if (pTime >= keys.back().time) return keys.back().value;
    // Finds the first key later than pTime, so among keys at equal times the last one becomes
    // prev. With keys at 0, 1, 1 and 2, time 1 gives the second key at 1, which makes a clean
    // jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), pTime,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    auto prev = next - 1;
    float span = next->time - prev->time;
    float u = span > 0 ? (pTime - prev->time) / span : 1.0f;
    // Flattens the slope at both keys: a quarter of the way, u = 0.25 becomes about 0.156.
    if (interpolation == CurveInterpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
    return prev->value + (next->value - prev->value) * u;
}

AnimationClip::AnimationClip(std::string pName, float pLength, bool pLoop)
    : m_Name(std::move(pName)), m_Loop(pLoop) {
    SetLength(pLength);
}

void AnimationClip::SetLength(float pLength) {
    // The negated test also catches NaN, which fails every comparison.
    if (!(pLength >= 0) || !std::isfinite(pLength)) {
        Log::Warning("animation clip " + m_Name + ": bad length " + std::to_string(pLength) + ", using 0");
        pLength = 0;
    }
    m_Length = pLength;
}

void AnimationClip::AddCurve(const std::string& pPath, AnimatedProperty pProperty, std::vector<Keyframe> pKeys,
                             CurveInterpolation pInterpolation) {
    if (pKeys.empty()) {
        Log::Warning("animation clip " + m_Name + ": curve for '" + pPath + "' has no keys, ignored");
        return;
    }
    // Stable, so keys at equal times keep the caller's order, which decides the value before and
    // after a jump.
    std::stable_sort(pKeys.begin(), pKeys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    m_Curves.push_back(Curve{pPath, pProperty, pInterpolation, std::move(pKeys)});
}

void AnimationClip::AddEvent(float pTime, const std::string& pMethodName, const std::string& pStringArgument) {
    if (!(pTime >= 0 && pTime <= m_Length)) {
        Log::Warning("animation clip " + m_Name + ": event " + pMethodName + " at " + std::to_string(pTime) +
                     " is outside the clip, clamped");
        // NaN would pass through clamp unchanged, so it is sent to 0 first.
        pTime = std::isnan(pTime) ? 0 : std::clamp(pTime, 0.0f, m_Length);
    }
    Event e{pTime, pMethodName, pStringArgument};
    auto at = std::upper_bound(m_Events.begin(), m_Events.end(), pTime,
                               [](float t, const Event& ev) { return t < ev.time; });
    m_Events.insert(at, std::move(e));
}

}  // namespace engine
