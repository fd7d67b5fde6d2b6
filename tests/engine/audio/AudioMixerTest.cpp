#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace engine;

namespace {
// Stereo frames whose two samples are both the given value.
std::vector<std::int16_t> Frames(std::initializer_list<int> pValues) {
    std::vector<std::int16_t> out;
    for (int v : pValues) out.insert(out.end(), {std::int16_t(v), std::int16_t(v)});
    return out;
}

// The left samples of pFrames mixed frames (the right ones must match).
std::vector<int> MixLeft(AudioMixer& pMixer, std::size_t pFrames) {
    std::vector<std::int16_t> out(pFrames * 2, 12345);  // junk: every sample must be written
    pMixer.Mix(out.data(), pFrames);
    std::vector<int> left;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i], out[i + 1]) << "frame " << i / 2;
        left.push_back(out[i]);
    }
    return left;
}

// A stream counting up from 1 per frame, looping after pPass frames; counts its live readers.
struct CountingReader : AudioStreamReader {
    CountingReader(int pPass, int* pLive) : pass(pPass), live(pLive) { ++*live; }
    ~CountingReader() override { --*live; }
    void Read(std::int16_t* pOut, std::size_t pFrames) override {
        for (std::size_t f = 0; f < pFrames; ++f, next = next % pass + 1) pOut[2 * f] = pOut[2 * f + 1] = std::int16_t(next);
    }
    int pass;
    int* live;
    int next = 1;
};
}  // namespace

TEST(AudioMixerTest, ChannelsAreScaledSummedAndClamped) {
    AudioMixer mixer(2, 4);  // small blocks: the mix below spans several
    ASSERT_EQ(mixer.AllocateChannels(3), 3);
    auto a = Frames({1000, -1000, 30000, -30000, 0, 0, 0, 0, 0, 0});
    auto b = Frames({500, 500, 30000, -30000, 7, 7, 7, 7, 7, 7});
    mixer.Play(0, a.data(), 10, false);
    mixer.Play(2, b.data(), 10, false);
    mixer.SetVolume(2, 0.5f);
    EXPECT_EQ(MixLeft(mixer, 10), (std::vector<int>{1250, -750, 32767, -32768, 4, 4, 4, 4, 4, 4}));

    // Volumes are kept to 0..1; NaN is silence.
    auto one = Frames({20000});
    struct Case {
        float volume;
        int expected;
    };
    for (Case c : {Case{1, 20000}, Case{0.25f, 5000}, Case{0, 0}, Case{3, 20000}, Case{-1, 0},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.volume);
        mixer.Play(1, one.data(), 1, false);
        mixer.SetVolume(1, c.volume);
        EXPECT_EQ(MixLeft(mixer, 1), std::vector<int>{c.expected});
    }
}

TEST(AudioMixerTest, AMonoChannelIsHeardOnBothSidesAndOtherWidthsPlayNothing) {
    AudioMixer mixer(2, 4);
    mixer.AllocateChannels(3);
    std::vector<std::int16_t> mono{100, 200, 300, 400, 500, 600};
    std::vector<std::int16_t> stereo{1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6};
    mixer.Play(0, mono.data(), 6, false, 1);
    mixer.SetVolume(0, 0.5f);
    mixer.Play(1, stereo.data(), 6, false, 2);
    mixer.Play(2, stereo.data(), 4, false, 3);  // neither mono nor the output's width
    EXPECT_FALSE(mixer.Info(2).playing);
    std::vector<std::int16_t> out(12);
    mixer.Mix(out.data(), 6);
    EXPECT_EQ(out, (std::vector<std::int16_t>{51, 49, 102, 98, 153, 147, 204, 196, 255, 245, 306, 294}));
}

TEST(AudioMixerTest, ASinglePassEndsOnceWhileALoopWrapsAcrossBlocks) {
    AudioMixer mixer(2, 4);
    mixer.AllocateChannels(2);
    auto clip = Frames({1, 2, 3});
    mixer.Play(0, clip.data(), 3, false);
    EXPECT_EQ(MixLeft(mixer, 5), (std::vector<int>{1, 2, 3, 0, 0}));
    EXPECT_FALSE(mixer.Info(0).playing);
    EXPECT_EQ(mixer.Ends(0), 1u);
    mixer.Halt(0);  // a play that is over already is not counted again
    EXPECT_EQ(mixer.Ends(0), 1u);

    mixer.Play(1, clip.data(), 3, true);
    EXPECT_EQ(MixLeft(mixer, 10), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1}));
    EXPECT_TRUE(mixer.Info(1).playing);
    // Stopping the loop lets the pass it is in finish.
    mixer.SetLoop(1, false);
    EXPECT_EQ(MixLeft(mixer, 4), (std::vector<int>{2, 3, 0, 0}));
    EXPECT_EQ(mixer.Ends(1), 1u);
}

TEST(AudioMixerTest, HaltedAndPausedChannelsAreSilentAndPauseKeepsThePlace) {
    AudioMixer mixer(2);
    mixer.AllocateChannels(1);
    auto clip = Frames({1, 2, 3, 4});
    mixer.Play(0, clip.data(), 4, false);
    EXPECT_EQ(MixLeft(mixer, 1), std::vector<int>{1});
    mixer.SetPaused(0, true);
    EXPECT_EQ(MixLeft(mixer, 2), (std::vector<int>{0, 0}));
    EXPECT_TRUE(mixer.Info(0).playing);
    mixer.SetPaused(0, false);
    EXPECT_EQ(MixLeft(mixer, 1), std::vector<int>{2});

    mixer.Halt(0);
    EXPECT_EQ(mixer.Ends(0), 1u);
    EXPECT_FALSE(mixer.Info(0).playing);
    EXPECT_EQ(MixLeft(mixer, 3), (std::vector<int>{0, 0, 0}));

    // A new play on a busy channel ends the old one first and starts from its own start.
    mixer.Play(0, clip.data(), 4, true);
    mixer.Play(0, clip.data() + 4, 2, false);
    EXPECT_EQ(mixer.Ends(0), 2u);
    EXPECT_EQ(MixLeft(mixer, 3), (std::vector<int>{3, 4, 0}));
    EXPECT_EQ(mixer.Ends(0), 3u);
    // Channels beyond those allocated take nothing.
    mixer.Play(5, clip.data(), 4, false);
    EXPECT_FALSE(mixer.Info(5).playing);
}

TEST(AudioMixerTest, AStreamPlaysItsLengthOrReadsOnAndItsReaderIsFreedOnlyByHalt) {
    AudioMixer mixer(2, 4);
    mixer.AllocateChannels(2);
    int live = 0;
    mixer.PlayStream(0, std::make_unique<CountingReader>(3, &live), 3, false);
    mixer.PlayStream(1, std::make_unique<CountingReader>(3, &live), 3, true);
    mixer.SetVolume(1, 0);  // only the single pass is heard
    EXPECT_EQ(MixLeft(mixer, 6), (std::vector<int>{1, 2, 3, 0, 0, 0}));
    EXPECT_FALSE(mixer.Info(0).playing);
    EXPECT_TRUE(mixer.Info(1).playing);
    EXPECT_EQ(live, 2);  // never freed on the mixing side

    auto reader = mixer.Halt(0);
    EXPECT_NE(reader, nullptr);
    reader.reset();
    EXPECT_EQ(live, 1);
    mixer.SetVolume(1, 1);
    EXPECT_EQ(MixLeft(mixer, 5), (std::vector<int>{1, 2, 3, 1, 2}));  // the loop read on
    mixer.Halt(1).reset();
    EXPECT_EQ(live, 0);
}
