/*
 * Tests sources, clips and background clip making against a NullAudioBackend, where playback
 * follows the world's frames. The first tests step a source through playing, pausing, delays and
 * volume in quarter-second frames. The later ones cover clips whose samples arrive after the clip
 * is created: a worker thread makes them, a frame or WaitForPendingClips hands them over, and
 * plays that were waiting then begin. Backend, clips and workers hang on the static Audio class,
 * so the fixture resets it on both sides of each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
class AudioTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Audio::Reset();
        auto backend = std::make_unique<NullAudioBackend>();
        // Audio owns the backend after the move, so this plain pointer is good only until a test
        // sets another backend or resets Audio.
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
        // Tests start the source themselves; left on, the first frame would do it.
        source->SetPlayOnAwake(false);
        source->SetClip(std::make_shared<AudioClip>("click", 1.0f));
        source->SetLoop(pLoop);
        return source;
    }
    void Step(int pFrames) {
        // With 0.25 s a frame, positions come out exact and four frames play the one-second clip
        // once.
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
        // 2.25 s in all. The loop stands at 0.25 in its third pass; the single play ended at 1 s
        // and reads 0 again.
        Step(6);
        EXPECT_EQ(source->isPlaying(), loop);
        EXPECT_FLOAT_EQ(source->time(), loop ? 0.25f : 0.0f);
    }
    auto* source = MakeSource(true);
    source->Play();
    // 1.25 s puts the source at 0.25 in its second pass, so two more frames still play and the
    // third reaches the end.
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
    // Twice the clip's length, so the pause would be seen to fail if time still ran.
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
    // UnPause resumes a paused play but must not start a stopped one.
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
    // The delay is exactly over here, with the position still at 0.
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
    // Half a second passes while muted, and the position checked below includes it.
    Step(2);
    EXPECT_TRUE(source->isPlaying());  // muting never stops
    EXPECT_FLOAT_EQ(null->Loudness(source->voice()), 0);
    source->SetMute(false);
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
    EXPECT_FLOAT_EQ(null->Loudness(source->voice()), 0.4f);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);

    AudioListener::SetVolume(0.5f);
    // Loudness is the source's volume times the listener's: 0.4 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(null->Loudness(source->voice()), 0.2f);
    AudioListener::SetPause(true);
    Step(2);
    // A paused listener holds the position, yet the source still counts as playing, unlike after
    // its own Pause.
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
        if (c.stopFirst) source->Stop();
        // Setting the flag starts nothing by itself; the start waits for the frame, which is why a
        // Stop before it can still cancel it.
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

    // Set after the failed lookups above, so the count covers only the new path.
    int loads = 0;
    Audio::SetClipLoader([&loads](const std::string& pPath) {
        ++loads;
        return pPath == "_Sounds/click_001" ? std::make_shared<AudioClip>("click_001", 0.2f) : nullptr;
    });
    auto click = Audio::LoadClip("_Sounds/click_001");
    ASSERT_NE(click, nullptr);
    // The same clip object comes back, and the loader is not asked a second time.
    EXPECT_EQ(Audio::LoadClip("_Sounds/click_001"), click);
    EXPECT_EQ(loads, 1);

    // 44100 interleaved samples in 2 channels are 22050 frames, one second at 22050 Hz.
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
    // Changing the backend ends the play under way; the next Play goes to the new one.
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    Step(1);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, APlayBeforeTheSamplesArriveStartsWhenTheyDo) {
    // The arguments are channels, frequency and frame count, so the length (100 / 100 Hz) is known
    // before any sample is there.
    auto clip = AudioClip::MakePending("late", 1, 100, 100);  // one second
    EXPECT_TRUE(clip->pending());
    EXPECT_FALSE(clip->hasSamples());
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    // The sources share one pending clip, so a single delivery has to serve all their waiting
    // plays, each in its own state.
    auto make = [&] {
        auto* source = MakeSource();
        source->SetClip(clip);
        return source;
    };
    auto* played = make();
    played->Play();
    auto* shortDelay = make();  // its delay is over before the samples come
    shortDelay->PlayDelayed(0.25f);
    auto* longDelay = make();  // the samples come during its delay
    longDelay->PlayDelayed(1.5f);
    auto* stopped = make();
    stopped->Play();
    stopped->Stop();
    auto* paused = make();
    paused->Play();
    paused->Pause();
    auto* muted = make();
    muted->Play();
    muted->SetMute(true);

    Step(4);  // a second passes without samples: the plays hold at the clip's start
    // The paused source is left out because a paused source doesn't count as playing. The long
    // delay still has 0.5 s to go.
    for (auto* source : {played, shortDelay, longDelay, muted}) {
        EXPECT_TRUE(source->isPlaying());
        EXPECT_FLOAT_EQ(source->time(), 0);
    }
    EXPECT_FALSE(stopped->isPlaying());

    Audio::DeliverSamples(clip, std::vector<float>(100, 0.25f));
    EXPECT_FALSE(clip->pending());
    EXPECT_EQ(clip->frameCount(), 100u);
    // Now 1.5 s after the plays were asked for. The two plays that were waiting have run 0.5 s
    // since the delivery, and the long delay is just over, so it stands at 0.
    Step(2);
    EXPECT_FLOAT_EQ(played->time(), 0.5f);
    EXPECT_FLOAT_EQ(shortDelay->time(), 0.5f);
    EXPECT_FLOAT_EQ(longDelay->time(), 0);  // at 1.5 s, as without the wait
    EXPECT_FLOAT_EQ(muted->time(), 0.5f);
    EXPECT_FLOAT_EQ(null->Loudness(muted->voice()), 0);
    EXPECT_FALSE(stopped->isPlaying());
    // The pause asked for during the wait was kept: the play was set up on delivery but held at
    // the start.
    EXPECT_TRUE(null->IsPaused(paused->voice()));
    EXPECT_FLOAT_EQ(paused->time(), 0);
    paused->UnPause();
    Step(1);
    EXPECT_FLOAT_EQ(paused->time(), 0.25f);
    EXPECT_FLOAT_EQ(longDelay->time(), 0.25f);
    Step(2);
    EXPECT_FALSE(played->isPlaying());  // one second after the samples came

    LogCapture log;
    // A clip takes samples once; a second delivery is logged and the first samples stay.
    Audio::DeliverSamples(clip, std::vector<float>(100, 0.5f));  // only once
    EXPECT_TRUE(log.Contains("does not wait for any"));
    EXPECT_FLOAT_EQ(clip->samples()[0], 0.25f);
}

TEST_F(AudioTest, ClipsMadeInTheBackgroundArriveAtAFrameStepOrAWait) {
    // The gate holds the worker back, so the clip is sure to be pending in the checks before it
    // opens. The future is a shared one so that the lambda holding it can be copied.
    std::promise<void> go;
    std::shared_future<void> gate = go.get_future().share();
    auto clip = Audio::MakeClipInBackground("made", 1, 100, 50, [gate](std::stop_token) {
        gate.wait();
        return std::vector<float>(50, 0.5f);
    });
    EXPECT_TRUE(clip->pending());
    EXPECT_EQ(Audio::pendingClipCount(), 1);
    auto* source = MakeSource();
    source->SetClip(clip);
    source->Play();
    Step(2);
    EXPECT_TRUE(clip->pending());
    EXPECT_FLOAT_EQ(source->time(), 0);

    go.set_value();
    // Bounds the wait in real time: if the samples never come, the ASSERT below fails instead of
    // the loop running on.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (clip->pending() && std::chrono::steady_clock::now() < deadline) {
        World::Get().Frame(0);  // hands them over once the worker is done; no time passes
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(clip->pending());
    EXPECT_EQ(Audio::pendingClipCount(), 0);
    EXPECT_EQ(clip->samples(), std::vector<float>(50, 0.5f));
    // The Play asked for while the clip was pending starts now, so one frame brings it to 0.25 s.
    Step(1);
    EXPECT_FLOAT_EQ(source->time(), 0.25f);

    // A backend that plays 16-bit samples gets them made on the worker, and no floats.
    struct Pcm16Backend : NullAudioBackend {
        // Takes stereo only, so mono clips made under the same backend show the float path.
        bool PlaysPcm16(int pChannels, int pFrequency) const override { return pChannels == 2; }
    };
    Audio::SetBackend(std::make_unique<Pcm16Backend>());
    // Six values serve as 3 stereo frames or 6 mono ones. The 2 is out of range on purpose of the
    // conversion check. The makers refer to this vector and to the counter, so the workers must be
    // done before the test returns; the Reset below sees to that.
    std::vector<float> wave{0, 0.5f, -1, 2, 0.25f, -0.25f};
    auto stereo = Audio::MakeClipInBackground("stereo", 2, 100, 3, [&](std::stop_token) { return wave; });
    auto mono = Audio::MakeClipInBackground("mono", 1, 100, 6, [&](std::stop_token) { return wave; });
    // Given a maker of 16-bit samples as well, that one is run for such a backend instead of
    // converting floats, and only there.
    std::atomic<int> floatsMade{0};
    auto floats = [&](std::stop_token) {
        ++floatsMade;
        return wave;
    };
    auto direct16 = [](std::stop_token) { return std::vector<std::int16_t>{1, 2, 3, 4, 5, 6}; };
    auto direct = Audio::MakeClipInBackground("direct", 2, 100, 3, floats, direct16);
    auto directMono = Audio::MakeClipInBackground("direct mono", 1, 100, 6, floats, direct16);
    Audio::Reset();  // waits for them too
    EXPECT_EQ(Audio::pendingClipCount(), 0);
    EXPECT_TRUE(stereo->samples().empty());
    // Samples are clamped to -1..1, scaled by 32767 and rounded: 0.5 gives 16383.5 and so 16384,
    // 0.25 gives 8192, and 2 is cut to 32767. As -1 gives -32767, the lowest 16-bit value is not
    // reached.
    EXPECT_EQ(stereo->pcm16(), (std::vector<std::int16_t>{0, 16384, -32767, 32767, 8192, -8192}));
    EXPECT_EQ(mono->samples(), wave);
    EXPECT_TRUE(mono->pcm16().empty());
    EXPECT_TRUE(direct->samples().empty());
    EXPECT_EQ(direct->pcm16(), (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(directMono->samples(), wave);
    EXPECT_TRUE(directMono->pcm16().empty());
    // Only the mono clip ran the float maker; the stereo one used the 16-bit maker alone.
    EXPECT_EQ(floatsMade.load(), 1);
}

TEST_F(AudioTest, AFailedBackgroundClipIsLoggedAndPlaysSilently) {
    struct Case {
        const char* name;
        Audio::SampleMaker make;
        const char* logged;
    };
    // Four ways to end up without samples: the maker throws, gives too few (3 of 10), gives none,
    // or is missing. Each has its own message, but all must leave the clip settled, so that a
    // source doesn't wait for ever.
    Case cases[] = {
        {"throws", [](std::stop_token) -> std::vector<float> { throw std::runtime_error("out of notes"); },
         "making its samples failed (out of notes)"},
        {"short", [](std::stop_token) { return std::vector<float>(3); }, "3 samples delivered for 10"},
        {"empty", [](std::stop_token) { return std::vector<float>(); }, "came back empty"},
        {"none", nullptr, "nothing makes its samples"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In place before the clip is made, so a message is caught whenever it is logged.
        LogCapture log;
        auto clip = Audio::MakeClipInBackground(c.name, 1, 10, 10, c.make);
        auto* source = MakeSource();
        source->SetClip(clip);
        source->Play();
        // Takes the place of a frame: it blocks until the workers are done and hands over their
        // results, failures included.
        Audio::WaitForPendingClips();
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(clip->pending());
        EXPECT_FALSE(clip->hasSamples());
        Step(1);
        EXPECT_FLOAT_EQ(source->time(), 0.25f);  // silent, by the clock
    }
}

TEST(AudioExitTest, AWorkerStillRunningAtExitIsStoppedAndJoined) {
    // The threadsafe style runs the statement in a freshly started copy of the test program rather
    // than in a bare fork, which suits a statement that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Audio::MakeClipInBackground("endless", 1, 100, 100, [](std::stop_token pStop) {
                // The loop gives up after 10000 naps of at least 1 ms, about 10 s or more, so a
                // missing stop request ends in exit code 4 and a failed test, not in a hang.
                for (int i = 0; i < 10000 && !pStop.stop_requested(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // _Exit ends the process from the worker at once, without cleanup, while the main
                // thread may still be inside std::exit.
                if (!pStop.stop_requested()) std::_Exit(4);  // never asked to stop
                return std::vector<float>(100);
            });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Clips held for a sound output that is still opening are made only once it is chosen: in the
// format the output plays, or not at all when none opened.
TEST_F(AudioTest, HeldClipsAreMadeForTheOutputThatOpensOrNotAtAll) {
    struct Pcm16Backend : NullAudioBackend {
        // Stereo is played as 16-bit samples, so the held stereo clip shows which format was
        // chosen after the release.
        bool PlaysPcm16(int pChannels, int) const override { return pChannels == 2; }
    };
    std::vector<float> wave{0, 0.5f, -1, 2};
    for (bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "an output opened" : "no output");
        std::atomic<int> made{0};
        // From here on makers are queued and not run, until ReleaseHeldClips.
        Audio::HoldBackgroundClips();
        auto clip = Audio::MakeClipInBackground("music", 2, 100, 2, [&](std::stop_token) {
            ++made;
            return wave;
        });
        // Must return although the clip is still pending: held clips are not waited for, since
        // nothing would finish them before the release.
        Audio::WaitForPendingClips();
        EXPECT_TRUE(clip->pending()) << "held, not made yet";
        EXPECT_EQ(made.load(), 0);
        // Set before the release, because the release starts the makers and the backend in place
        // then decides the sample format.
        if (opened) Audio::SetBackend(std::make_unique<Pcm16Backend>());
        Audio::ReleaseHeldClips(opened);
        Audio::WaitForPendingClips();
        // With no output the clip is settled as well, without its maker having run, so that
        // nothing waits for it.
        EXPECT_FALSE(clip->pending());
        EXPECT_EQ(made.load(), opened ? 1 : 0);
        EXPECT_TRUE(clip->samples().empty()) << "no floats kept in either case";
        // 2 channels with 2 frames give 4 samples, the size of wave; with no output there are
        // none.
        EXPECT_EQ(clip->pcm16().size(), opened ? wave.size() : 0u);
        // Clips made after the release start at once.
        auto later = Audio::MakeClipInBackground("later", 1, 100, 4, [&](std::stop_token) { return wave; });
        Audio::WaitForPendingClips();
        // This clip is mono, which the 16-bit backend declines, so floats are expected in both
        // rounds.
        EXPECT_EQ(later->samples(), wave);
        Audio::Reset();
    }
}
