/*
 * Keeps one entry per frame in three parallel vectors and reads quantiles from sorted copies,
 * leaving recording order intact.
 */
#include "tools/renderbench/FrameStats.h"

#include <algorithm>
#include <cmath>

void FrameStats::Add(double pProcessMs, double pThreadMs, double pWallMs) {
    m_Process.push_back(pProcessMs);
    m_Thread.push_back(pThreadMs);
    m_Wall.push_back(pWallMs);
}

double FrameStats::Quantile(std::vector<double> pValues, double pShare) {
    if (pValues.empty()) return 0;
    std::sort(pValues.begin(), pValues.end());
    // Ranks count from 1: ten values at 0.95 give ceil(9.5) = 10, so index 9.
    auto rank = std::size_t(std::ceil(std::clamp(pShare, 0.0, 1.0) * double(pValues.size())));
    return pValues[std::min(pValues.size() - 1, rank > 0 ? rank - 1 : 0)];
}
