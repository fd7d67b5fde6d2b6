/*
 * Measures the generated music and sound effects as plain sample data: length, level, loudness,
 * smooth joins and exact repeatability. The same music is built as floats, as 16-bit samples, as a
 * stream and on a background worker, and the tests hold these forms against each other.
 * Registration hands out clips that may still be pending, so a test waits for them before it reads
 * samples. Audio clips and the backend are global, which is why tests that use them reset the
 * audio system. The last music test drives sources frame by frame while a gate holds the worker
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "media/GameSoundBank.h"
#include "support/EngineFixture.h"

namespace {
// Channel pChannel of interleaved samples.
std::vector<float> ChannelOf(const engine::AudioClip& pClip, int pChannel) {
    // Starts at the channel's own offset and steps by the channel count: for L0 R0 L1 R1, channel
    // 1 gives R0 R1.
    std::vector<float> out;
    for (std::size_t i = std::size_t(pChannel); i < pClip.samples().size(); i += std::size_t(pClip.channels()))
        out.push_back(pClip.samples()[i]);
    return out;
}

// The step between neighbouring samples at position pQuantile of all steps (0..1).
float StepQuantile(const std::vector<float>& pSamples, double pQuantile) {
    // Sorts only as far as needed to place the wanted step, with 1.0 giving the largest. The index
    // is rounded down: four steps at 0.99 give 2.97, so index 2. It needs at least two samples, or
    // there is no step to pick.
    std::vector<float> steps;
    for (std::size_t i = 1; i < pSamples.size(); ++i) steps.push_back(std::abs(pSamples[i] - pSamples[i - 1]));
    auto at = steps.begin() + std::ptrdiff_t(double(steps.size() - 1) * pQuantile);
    std::nth_element(steps.begin(), at, steps.end());
    return *at;
}

float Peak(const engine::AudioClip& pClip) {
    float peak = 0;
    for (float s : pClip.samples()) peak = std::max(peak, std::abs(s));
    return peak;
}

class GameSoundBankTest : public ::testing::Test {
protected:
    // Built once for the whole suite and shared as the reference by its tests, so a test must not
    // alter these clips.
    static void SetUpTestSuite() {
        music = GameSoundBank::MakeMusic();
        click = GameSoundBank::MakeClick();
    }
    static void TearDownTestSuite() {
        music.reset();
        click.reset();
    }
    static std::shared_ptr<engine::AudioClip> music;
    static std::shared_ptr<engine::AudioClip> click;
};
std::shared_ptr<engine::AudioClip> GameSoundBankTest::music;
std::shared_ptr<engine::AudioClip> GameSoundBankTest::click;
}  // namespace

TEST_F(GameSoundBankTest, MusicIsWholeBarsOfAtLeastThirtySecondsInStereo) {
    EXPECT_EQ(music->channels(), 2);
    EXPECT_EQ(music->frequency(), GameSoundBank::kSampleRate);
    EXPECT_GE(music->length(), 30.0f);
    std::size_t frames = music->samples().size() / 2;
    // Frames in one bar: rate times 60 times beats per bar, divided by beats per minute.
    // Multiplying first keeps the integer division from losing frames early.
    std::size_t bar = std::size_t(GameSoundBank::kSampleRate) * 60 * GameSoundBank::kMusicBeatsPerBar /
                      GameSoundBank::kMusicBeatsPerMinute;
    EXPECT_EQ(frames % bar, 0u);

    EXPECT_EQ(click->channels(), 1);
    EXPECT_LT(click->length(), 0.08f);
    EXPECT_GT(click->length(), 0.01f);
}

TEST_F(GameSoundBankTest, LevelsStayBelowMinusThreeDecibelsAndAreHeard) {
    struct Case {
        const engine::AudioClip* clip;
        float floorRms;  // the clip must be at least this loud on average
    };
    for (Case c : {Case{music.get(), 0.05f}, Case{click.get(), 0.05f}}) {
        SCOPED_TRACE(c.clip->name());
        // Three decibels below full scale is 10^(-3/20), or about 0.708.
        EXPECT_LT(Peak(*c.clip), std::pow(10.0f, -3.0f / 20));
        double sum = 0;
        for (float s : c.clip->samples()) {
            ASSERT_TRUE(std::isfinite(s));
            sum += double(s) * s;
        }
        // The root mean square must pass 0.05, about -26 dB, so a nearly silent clip fails
        // although its peak is low enough.
        EXPECT_GT(std::sqrt(sum / double(c.clip->samples().size())), c.floorRms);
    }
}

TEST_F(GameSoundBankTest, MusicLoopsWithoutASeamAndTheClickStartsAndEndsInSilence) {
    // Started part-way (off the beat), the music is the same loop turned round: whatever rings
    // past the end carries on at the start, so the join is like any other moment.
    const auto& samples = music->samples();
    // Counted in frames, while the size counts samples of both channels: a quarter of the samples
    // is half of the loop, and 1234 more frames move it off the beat.
    const int start = int(samples.size() / 4) + 1234;
    auto turned = GameSoundBank::MakeMusic(start);
    ASSERT_EQ(turned->samples().size(), samples.size());
    float worst = 0;
    // Sample i of the turned build belongs at i + 2 * start in the original, wrapped at the end.
    // The small tolerance leaves room for float rounding.
    for (std::size_t i = 0; i < samples.size(); ++i)
        worst = std::max(worst, std::abs(turned->samples()[i] - samples[(i + 2 * std::size_t(start)) % samples.size()]));
    EXPECT_LT(worst, 1e-5f);

    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        auto samples = ChannelOf(*music, channel);
        // Looping plays the last sample and then the first, so their difference is the step heard
        // at the join.
        float seam = std::abs(samples.front() - samples.back());
        // The join is no bigger a step than most steps within the music: no click.
        EXPECT_LT(seam, StepQuantile(samples, 0.99));
        // No step anywhere stands out as a click either.
        EXPECT_LT(StepQuantile(samples, 1.0), 3 * StepQuantile(samples, 0.999));
    }
    EXPECT_LT(std::abs(click->samples().front()), 0.01f);
    EXPECT_LT(std::abs(click->samples().back()), 0.001f);
}

TEST_F(GameSoundBankTest, TheSixteenBitBuildIsTheFloatBuildConvertedWhereverTheLoopStarts) {
    // Turned round off the beat, sounds of every kind run past the end and go on at the start.
    const int turnedStart = int(music->samples().size() / 4) + 1234;
    for (int start : {0, turnedStart}) {
        SCOPED_TRACE(start);
        // The shared clip already holds the build from 0, so only the turned one is made anew.
        std::vector<float> floats = start == 0 ? music->samples() : GameSoundBank::MakeMusicSamples(start);
        std::vector<std::int16_t> converted(floats.size());
        std::transform(floats.begin(), floats.end(), converted.begin(), engine::AudioClip::ToPcm16);
        // Compared exactly, with no tolerance: the 16-bit build has to round every sample just as
        // the conversion does.
        EXPECT_EQ(GameSoundBank::MakeMusicPcm16(start), converted);

        // Streamed, read in uneven pieces across the loop's end: the same, pass after pass.
        auto reader = GameSoundBank::MakeMusicStream(start)->Open();
        // Room for two full passes of the loop; as each frame has two samples, that is
        // converted.size() frames.
        std::vector<std::int16_t> read(2 * converted.size());
        const std::size_t frames = read.size() / 2;
        // Piece sizes run 1000, 3001, 1085 and so on. The added 1 keeps them from reaching zero,
        // which would stall the loop, and the minimum below trims the last piece to what is left.
        for (std::size_t at = 0, piece = 1000; at < frames; piece = piece * 3 % 7919 + 1) {
            std::size_t count = std::min(piece, frames - at);
            // The count is in frames but the buffer holds samples, hence the doubled offset.
            reader->Read(read.data() + 2 * at, count);
            at += count;
        }
        EXPECT_TRUE(std::equal(converted.begin(), converted.end(), read.begin()));
        EXPECT_TRUE(std::equal(converted.begin(), converted.end(), read.begin() + std::ptrdiff_t(converted.size())));
    }
    // With a stop requested beforehand, the builds must return nothing instead of a partial
    // result.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(GameSoundBank::MakeMusicPcm16(0, stop.get_token()).empty());
    EXPECT_TRUE(GameSoundBank::MakeMusicSamples(0, stop.get_token()).empty());
    EXPECT_EQ(GameSoundBank::MakeMusicStream(0, stop.get_token()), nullptr);
}

TEST_F(GameSoundBankTest, BuildsAreDeterministicAndRegisteredOnce) {
    EXPECT_EQ(GameSoundBank::MakeMusic()->samples(), music->samples());
    EXPECT_EQ(GameSoundBank::MakeClick()->samples(), click->samples());

    engine::Audio::Reset();
    GameSoundBank::Register();  // returns before the music is made: its clip is there, pending
    auto registeredMusic = engine::Audio::LoadClip("Sounds/corvella_bg");
    auto registeredClick = engine::Audio::LoadClip("_Sounds/click_001");
    ASSERT_NE(registeredMusic, nullptr);
    ASSERT_NE(registeredClick, nullptr);
    // The length is known before the samples exist, so this holds whether or not the music is
    // finished.
    EXPECT_EQ(registeredMusic->length(), music->length());
    // The click is ready as soon as registration returns, with no wait needed.
    EXPECT_FALSE(registeredClick->pending());
    EXPECT_EQ(registeredClick->samples(), click->samples());
    engine::Audio::WaitForPendingClips();
    EXPECT_FALSE(registeredMusic->pending());
    EXPECT_EQ(registeredMusic->samples(), music->samples());  // bit for bit the synchronous build
    engine::Audio::Reset();
    GameSoundBank::Register();  // again after the clips were cleared: the same clips, not rebuilt
    // Shared pointers compare by address, so this demands the very same clip object, not just
    // equal samples.
    EXPECT_EQ(engine::Audio::LoadClip("Sounds/corvella_bg"), registeredMusic);
    EXPECT_EQ(engine::Audio::LoadClip("_Sounds/click_001"), registeredClick);
    engine::Audio::Reset();
}

TEST_F(GameSoundBankTest, ForTheMixerTheBackgroundBuildIsStreamedInTheMixersOwnFormat) {
    // Has to be set before the mixer opens; the dummy driver lets SDL run without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto mixer = engine::SdlAudioBackend::Open({}, GameSoundBank::kSampleRate);
    if (!mixer) GTEST_SKIP() << "no SDL audio here";
    // The expected samples are worked out while the mixer is still owned here, since the next line
    // moves it away.
    auto heard = engine::SdlAudioBackend::ConvertClip(*music, mixer->frequency(), mixer->outputChannels());
    engine::Audio::SetBackend(std::move(mixer));
    // Made after the backend is set, because the build takes its form from the backend in use.
    auto clip = GameSoundBank::MakeMusicInBackground();
    engine::Audio::WaitForPendingClips();
    EXPECT_TRUE(clip->samples().empty());  // no copy of the samples kept
    EXPECT_TRUE(clip->pcm16().empty());
    ASSERT_NE(clip->stream(), nullptr);
    EXPECT_EQ(clip->length(), music->length());
    EXPECT_EQ(engine::SdlAudioBackend::ConvertClip(*clip, GameSoundBank::kSampleRate, 2), heard);
    engine::Audio::Reset();
}

namespace {
// The music as the game plays it, through sources on the null backend, made on a worker that
// waits for the test's word.
class MusicArrivalTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Audio::Reset();
        engine::Audio::SetBackend(std::make_unique<engine::NullAudioBackend>());
        // A shared future can be copied into the worker's job, which a plain future cannot.
        auto gate = go.get_future().share();
        clip = engine::Audio::MakeClipInBackground(
            GameSoundBank::kMusicPath, 2, GameSoundBank::kSampleRate, std::size_t(GameSoundBank::kMusicFrames),
            [gate](std::stop_token pStop) {
                // This wait does not look at the stop token, so a stop request alone would not
                // free the worker; only setting the promise does.
                gate.wait();
                return GameSoundBank::MakeMusicSamples(0, pStop);
            });
    }
    void TearDown() override {
        // A promise accepts one value only, so the pending check skips it when the test has
        // already released the worker and waited. It must come before the reset.
        if (clip->pending()) go.set_value();  // a failed test must not leave the worker waiting
        engine::Audio::Reset();
        EngineFixture::TearDown();
    }
    engine::AudioSource* Source() {
        auto* source = engine::GameObject::Create("music")->AddComponent<engine::AudioSource>();
        // Playback must start from the test's own Play call and not by itself.
        source->SetPlayOnAwake(false);
        source->SetClip(clip);
        source->SetLoop(true);
        source->SetVolume(0.4f);
        return source;
    }
    std::promise<void> go;
    std::shared_ptr<engine::AudioClip> clip;
};
}  // namespace

TEST_F(MusicArrivalTest, APlayBeforeTheMusicIsMadeStartsWhenItArrivesAndAStopStays) {
    auto* played = Source();
    played->Play();
    auto* stopped = Source();
    stopped->Play();
    stopped->Stop();
    auto* muted = Source();
    muted->SetMute(true);
    muted->Play();
    // Half a second at 60 frames a second, during which a source counts as playing but its time
    // stays at zero.
    Frames(30);
    EXPECT_TRUE(clip->pending());
    EXPECT_TRUE(played->isPlaying());
    EXPECT_EQ(played->time(), 0.0f);

    go.set_value();
    engine::Audio::WaitForPendingClips();
    ASSERT_FALSE(clip->pending());
    EXPECT_EQ(clip->samples(), GameSoundBank::MakeMusicSamples());
    Frames(60);
    EXPECT_NEAR(played->time(), 1.0f, 1e-4f);  // a second after the music arrived, not 1.5 s
    // Muting silences a source without holding it back, so it keeps the same time as the audible
    // one.
    EXPECT_NEAR(muted->time(), 1.0f, 1e-4f);
    EXPECT_EQ(muted->mute(), true);
    EXPECT_FALSE(stopped->isPlaying());
    EXPECT_EQ(stopped->time(), 0.0f);
}

TEST(GameSoundBankEffects, OneFamilyMatchedInLoudnessStartingAndEndingInSilence) {
    const double clickLoudness = GameSoundBank::LoudnessDb(GameSoundBank::MakeClick()->samples());
    // The click is allowed half a decibel of difference, while the effects below must hit the
    // target within 0.05.
    EXPECT_NEAR(clickLoudness, GameSoundBank::kEffectLoudnessDb, 0.5) << "the effects match the click";
    for (GameSoundBank::Effect effect : GameSoundBank::kEffects) {
        const std::string path = GameSoundBank::EffectPath(effect);
        SCOPED_TRACE(path);
        const std::vector<float> samples = GameSoundBank::MakeEffectSamples(effect);
        // One sample per frame, as the effects are mono. It stops here on a mismatch because later
        // lines read the first and last sample.
        ASSERT_EQ(samples.size(), std::size_t(GameSoundBank::EffectFrames(effect)));
        EXPECT_EQ(samples, GameSoundBank::MakeEffectSamples(effect)) << "deterministic";
        float peak = 0;
        for (float s : samples) {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::abs(s));
        }
        // The peak is turned into decibels with 20 * log10, and the extra 0.001 absorbs rounding
        // at the limit.
        EXPECT_LE(20 * std::log10(peak), GameSoundBank::kEffectPeakLimitDb + 1e-3);
        EXPECT_NEAR(GameSoundBank::LoudnessDb(samples), GameSoundBank::kEffectLoudnessDb, 0.05);
        EXPECT_LT(std::abs(samples.front()), 1e-3f);
        EXPECT_LT(std::abs(samples.back()), 1e-4f);
        // No step stands out as a click within the sound either.
        EXPECT_LT(StepQuantile(samples, 1.0), 0.25f);
    }
}

TEST(GameSoundBankEffects, RegisteredUnderTheirPathsAndMadeOffTheMainThread) {
    engine::Audio::Reset();
    GameSoundBank::Register();
    // Waiting first means the clips fetched below are finished and their samples can be compared.
    engine::Audio::WaitForPendingClips();
    for (GameSoundBank::Effect effect : GameSoundBank::kEffects) {
        auto clip = engine::Audio::LoadClip(GameSoundBank::EffectPath(effect));
        ASSERT_NE(clip, nullptr) << GameSoundBank::EffectPath(effect);
        EXPECT_FALSE(clip->pending());
        // Equality with a direct build shows that making an effect in the background changes none
        // of its samples.
        EXPECT_EQ(clip->samples(), GameSoundBank::MakeEffectSamples(effect));
    }
    engine::Audio::Reset();
}
