#pragma once
#include <vector>

#include "engine/core/MathTypes.h"

// Points on a smooth curve through a list of points (a uniform Catmull-Rom spline). A path whose
// first point equals its last is closed: the curve runs on smoothly through the joint.
class ZelBezierPath {
public:
    // The path with one control point added before its first point and one after its last:
    // the ends mirrored outwards, or for a closed path the neighbours across the joint.
    static std::vector<engine::Vector3> PathControlPointGenerator(const std::vector<engine::Vector3>& pPath);
    // The point at pT (clamped to 0..1) along the curve through pPoints: 0 gives the first point,
    // 1 the last, and each section between neighbours takes an equal share of pT.
    static engine::Vector3 InterpPoint(const std::vector<engine::Vector3>& pPoints, float pT);

    ZelBezierPath() = delete;
};
