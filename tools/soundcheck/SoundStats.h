#pragma once
#include <cstddef>
#include <vector>

// Level and continuity figures of one channel of interleaved samples (-1..1).
struct SoundStats {
    double peakDb = -300;
    double rmsDb = -300;
    // |first - last|: the step a loop makes where its end joins its start.
    double seamJump = 0;
    // The 99.9th percentile and the largest of the steps between neighbouring samples.
    double typicalJump = 0;
    double maxJump = 0;

    // Figures of channel pChannel over frames [pFirst, pFirst + pFrames) (all when pFrames is 0).
    static SoundStats Measure(const std::vector<float>& pSamples, int pChannels, int pChannel, std::size_t pFirst = 0,
                              std::size_t pFrames = 0);
};
