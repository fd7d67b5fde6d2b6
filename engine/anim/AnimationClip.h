#pragma once
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"

namespace engine {

// What an animation curve drives on its target object.
enum class AnimatedProperty { LocalPosition, LocalEulerAngles, LocalScale, CanvasGroupAlpha };

// How a curve moves between two keys: straight, or easing in and out of each key.
enum class CurveInterpolation { Linear, Smooth };

// A keyframed animation: curves driving transforms (and canvas-group alpha) of an object and
// its named descendants, plus events raised at clip times. Shared by the states using it.
class AnimationClip {
public:
    // One key of a curve; float properties keep their value in value.x.
    struct Keyframe {
        float time = 0;
        Vector3 value{0, 0, 0};
        Keyframe(float pTime, Vector3 pValue) : time(pTime), value(pValue) {}
        Keyframe(float pTime, float pValue) : time(pTime), value(pValue, 0, 0) {}
    };

    // Keys for one property of one target: "" is the animated object, otherwise a path
    // below it such as "Ball/Shine".
    struct Curve {
        std::string path;
        AnimatedProperty property = AnimatedProperty::LocalPosition;
        CurveInterpolation interpolation = CurveInterpolation::Linear;
        std::vector<Keyframe> keys;  // sorted by time, never empty

        // The value at pTime; held at the first and last key outside their range.
        Vector3 Evaluate(float pTime) const;
    };

    // Calls the named method (with the text argument) on the animated object's components
    // when playback passes the time.
    struct Event {
        float time = 0;
        std::string methodName;
        std::string stringArgument;
    };

    AnimationClip(std::string pName, float pLength, bool pLoop = false);

    const std::string& name() const { return m_Name; }
    // Length in seconds (never negative).
    float length() const { return m_Length; }
    void SetLength(float pLength);
    bool loop() const { return m_Loop; }
    void SetLoop(bool pLoop) { m_Loop = pLoop; }

    // Adds a curve; keys are sorted by time. An empty key list is logged and ignored.
    void AddCurve(const std::string& pPath, AnimatedProperty pProperty, std::vector<Keyframe> pKeys,
                  CurveInterpolation pInterpolation = CurveInterpolation::Linear);
    // Adds an event; times outside 0..length are logged and clamped. Events stay in time
    // order, those at equal times in the order they were added.
    void AddEvent(float pTime, const std::string& pMethodName, const std::string& pStringArgument = "");

    const std::vector<Curve>& curves() const { return m_Curves; }
    const std::vector<Event>& events() const { return m_Events; }

private:
    std::string m_Name;
    float m_Length = 0;
    bool m_Loop = false;
    std::vector<Curve> m_Curves;
    std::vector<Event> m_Events;
};

}  // namespace engine
