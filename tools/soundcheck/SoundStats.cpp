/*
 * Measures one channel of interleaved sound: its peak and RMS levels in decibels and the size of
 * the jumps between neighbouring samples.
 */
#include "SoundStats.h"

#include <algorithm>
#include <cmath>

namespace {
// Silence has no logarithm, so it gets a floor of -300; full level 1 gives 0 and 0.5 about -6.
double Db(double pLevel) { return pLevel > 0 ? 20 * std::log10(pLevel) : -300.0; }
}  // namespace

SoundStats SoundStats::Measure(const std::vector<float>& pSamples, int pChannels, int pChannel, std::size_t pFirst,
                               std::size_t pFrames) {
    SoundStats stats;
    std::size_t total = pChannels > 0 ? pSamples.size() / std::size_t(pChannels) : 0;
    if (pFirst >= total) return stats;
    // Zero pFrames means up to the end. At least one frame is left here, so the mean below never
    // divides by zero.
    std::size_t frames = pFrames ? std::min(pFrames, total - pFirst) : total - pFirst;
    auto at = [&](std::size_t i) { return double(pSamples[(pFirst + i) * std::size_t(pChannels) + std::size_t(pChannel)]); };
    double peak = 0;
    double sum = 0;
    std::vector<double> jumps;
    jumps.reserve(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        double s = at(i);
        peak = std::max(peak, std::abs(s));
        sum += s * s;
        if (i + 1 < frames) jumps.push_back(std::abs(at(i + 1) - s));
    }
    stats.peakDb = Db(peak);
    stats.rmsDb = Db(std::sqrt(sum / double(frames)));
    stats.seamJump = std::abs(at(frames - 1) - at(0));
    if (!jumps.empty()) {
        stats.maxJump = *std::max_element(jumps.begin(), jumps.end());
        // Takes the 99.9th percentile, which a few clicks barely move: of 101 jumps it picks index
        // 99, the second largest.
        auto nth = jumps.begin() + std::ptrdiff_t(double(jumps.size() - 1) * 0.999);
        std::nth_element(jumps.begin(), nth, jumps.end());
        stats.typicalJump = *nth;
    }
    return stats;
}
