/*
 * Evaluates a smooth curve through a list of points. InterpPoint pads the list through
 * PathControlPointGenerator, so that each section has the four control points its cubic blend
 * needs.
 */
#include "ui/ZelBezierPath.h"

#include <algorithm>
#include <cmath>

using engine::Vector3;

std::vector<Vector3> ZelBezierPath::PathControlPointGenerator(const std::vector<Vector3>& pPath) {
    const std::size_t n = pPath.size();
    if (n == 0) return {};
    std::vector<Vector3> points(n + 2);
    std::copy(pPath.begin(), pPath.end(), points.begin() + 1);
    // A single point stands still: its mirrored neighbours are itself.
    const Vector3 second = n > 1 ? pPath[1] : pPath[0];
    const Vector3 beforeLast = n > 1 ? pPath[n - 2] : pPath[0];
    points[0] = pPath[0] + (pPath[0] - second);
    points[n + 1] = pPath[n - 1] + (pPath[n - 1] - beforeLast);
    // Closed path A, B, C, A: the padding becomes C in front and B behind, the real neighbours
    // across the joint.
    if (n > 2 && pPath[0] == pPath[n - 1]) {
        points[0] = points[n - 1];
        points[n + 1] = points[2];
    }
    return points;
}

Vector3 ZelBezierPath::InterpPoint(const std::vector<Vector3>& pPoints, float pT) {
    if (pPoints.empty()) return {0, 0, 0};
    if (pPoints.size() == 1) return pPoints[0];
    const std::vector<Vector3> c = PathControlPointGenerator(pPoints);
    const int sections = int(pPoints.size()) - 1;
    const float t = std::isnan(pT) ? 0.0f : std::clamp(pT, 0.0f, 1.0f);
    // Four points at pT 0.5 give 3 sections, so i is 1 and u is 0.5. At pT 1 the cap keeps i at 2
    // with u 1; index 3 would read past the padded list.
    const int i = std::min(int(std::floor(t * float(sections))), sections - 1);
    const float u = t * float(sections) - float(i);
    const Vector3 &a = c[i], &b = c[i + 1], &cc = c[i + 2], &d = c[i + 3];
    return 0.5f * ((-a + 3.0f * b - 3.0f * cc + d) * (u * u * u) + (2.0f * a - 5.0f * b + 4.0f * cc - d) * (u * u) +
                   (-a + cc) * u + 2.0f * b);
}
