/*
 * Tests audio sources against a NullAudioBackend, where playback moves on with the world's frames
 * and no sound device is needed. Each test makes a source with a one-second clip, steps the world
 * in quarter seconds and compares play state, position and loudness. The backend and the clip
 * registry belong to the static Audio class, so the fixture resets Audio before and after each
 * test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Audio.h"
#include "engine/AudioClip.h"
#include "engine/AudioListener.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/NullAudioBackend.h"
#include "engine/World.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
class AudioTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Audio::Reset();
        auto backend = std::make_unique<NullAudioBackend>();
        // Taken before the move, since Audio owns the backend from then on. The pointer must not
        // be used once a test installs another backend.
        null = backend.get();
        Audio::SetBackend(std::move(backend));
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Audio::Reset();
    }
    // A source holding a one-second clip, not playing yet.
    AudioSource* MakeSource(bool pLoop = false) {
        auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
        // Otherwise the first frame would start the clip by itself.
        source->SetPlayOnAwake(false);
        source->SetClip(std::make_shared<AudioClip>("click", 1.0f));
        source->SetLoop(pLoop);
        return source;
    }
    void Step(int pFrames) {
        // Quarters are exact in floating point, so four frames are exactly one pass of the
        // one-second clip.
        for (int i = 0; i < pFrames; ++i) World::Get().Frame(0.25f);
    }
    NullAudioBackend* null = nullptr;
};
}  // namespace

TEST_F(AudioTest, PlayingEndsAfterTheClipLengthUnlessLooping) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        auto* source = MakeSource(loop);
        source->Play();
        Step(3);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_FLOAT_EQ(source->time(), 0.75f);
        // Nine frames in all make 2.25 s: the loop is a quarter second into its third pass, while
        // the single play has ended and its time is back at 0.
        Step(6);
        EXPECT_EQ(source->isPlaying(), loop);
        EXPECT_FLOAT_EQ(source->time(), loop ? 0.25f : 0.0f);
    }
    auto* source = MakeSource(true);
    source->Play();
    // 1.25 s, so 0.25 s into the second pass; that pass ends three frames later.
    Step(5);
    source->SetLoop(false);  // finishes the pass under way
    Step(2);
    EXPECT_TRUE(source->isPlaying());
    Step(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PauseFreezesAndResumeCarriesOnStopResets) {
    auto* source = MakeSource();
    source->Play();
    Step(2);
    source->Pause();
    // Two seconds, longer than the clip, so a position that still moved would show.
    Step(8);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
    source->UnPause();
    Step(1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0);
    // Nothing is left to resume after Stop, unlike after Pause.
    source->UnPause();
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    source->Play();  // a second play restarts
    Step(3);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, PlayDelayedCountsAsPlayingAndStartsLater) {
    auto* source = MakeSource();
    source->PlayDelayed(0.5f);
    // These two frames use up the 0.5 s delay. The clip then needs four more, and the sixth frame
    // in all ends it.
    Step(2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0);
    Step(3);
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
    Step(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, MuteAndVolumeAreKeptAndReachTheBackend) {
    auto* source = MakeSource(true);
    source->SetVolume(0.4f);
    source->Play();
    source->SetMute(true);
    Step(2);
    EXPECT_TRUE(source->isPlaying());  // muting never stops
    EXPECT_FLOAT_EQ(null->Loudness(source->voice()), 0);
    source->SetMute(false);
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
    EXPECT_FLOAT_EQ(null->Loudness(source->voice()), 0.4f);
    // The two muted frames counted: muting takes away loudness, not progress.
    EXPECT_FLOAT_EQ(source->time(), 0.5f);

    AudioListener::SetVolume(0.5f);
    // The listener's volume multiplies the source's: 0.4 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(null->Loudness(source->voice()), 0.2f);
    AudioListener::SetPause(true);
    Step(2);
    // Unlike Pause on the source, a paused listener freezes the position but leaves the source
    // counted as playing.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
    AudioListener::SetPause(false);
    Step(1);
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
}

TEST_F(AudioTest, PlayOnAwakeStartsAtTheFirstFrameOnlyWhenStillWanted) {
    struct Case {
        bool playOnAwake;
        bool stopFirst;
        bool expected;
    };
    for (Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        World::Get().Reset();
        auto* source = GameObject::Create("music")->AddComponent<AudioSource>();
        source->SetClip(std::make_shared<AudioClip>("bg", 10.0f));  // set after creation, as scene code does
        source->SetPlayOnAwake(c.playOnAwake);
        // Stop before the first frame also cancels the start that is still to come.
        if (c.stopFirst) source->Stop();
        EXPECT_FALSE(source->isPlaying());
        Step(1);
        EXPECT_EQ(source->isPlaying(), c.expected);
    }
    auto* source = MakeSource();
    source->SetPlayOnAwake(true);
    source->gameObject()->SetActive(false);  // disabling stops, enabling plays again
    source->gameObject()->SetActive(true);
    Step(1);
    EXPECT_TRUE(source->isPlaying());
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, ClipsAreFoundByPath) {
    auto bg = std::make_shared<AudioClip>("corvella_bg", 30.0f);
    Audio::RegisterClip("Sounds/corvella_bg", bg);
    EXPECT_EQ(Audio::LoadClip("Sounds/corvella_bg"), bg);
    EXPECT_EQ(Audio::LoadClip("Sounds/missing"), nullptr);
    EXPECT_EQ(Audio::LoadClip(""), nullptr);

    // The misses above came before the loader was set, so they are not counted here.
    int loads = 0;
    Audio::SetClipLoader([&loads](const std::string& pPath) {
        ++loads;
        return pPath == "_Sounds/click_001" ? std::make_shared<AudioClip>("click_001", 0.2f) : nullptr;
    });
    auto click = Audio::LoadClip("_Sounds/click_001");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(Audio::LoadClip("_Sounds/click_001"), click);
    // The second lookup was answered from the clip kept by the first, without the loader.
    EXPECT_EQ(loads, 1);

    // Samples are interleaved: 44100 / 2 channels = 22050 frames, which is one second at 22050 Hz.
    AudioClip decoded("tone", std::vector<float>(44100, 0.0f), 2, 22050);
    EXPECT_FLOAT_EQ(decoded.length(), 1.0f);
}

TEST_F(AudioTest, BadCallsAreLoggedAndChangeNothing) {
    LogCapture log;
    auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->Play();
    EXPECT_TRUE(log.Contains("no clip to play"));
    source = MakeSource();
    source->SetEnabled(false);
    source->Play();
    EXPECT_TRUE(log.Contains("can't play while disabled"));
    EXPECT_FALSE(source->isPlaying());
    source->SetEnabled(true);
    source->PlayDelayed(-3);  // a negative delay plays at once
    Step(1);
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
}

TEST_F(AudioTest, SourcesMoveToANewBackend) {
    auto* source = MakeSource(true);
    source->Play();
    Audio::SetBackend(std::make_unique<NullAudioBackend>());
    // The play under way is not carried over; the source has to be played again, and then uses the
    // new backend.
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    Step(1);
    EXPECT_TRUE(source->isPlaying());
}
