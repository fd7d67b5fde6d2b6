/*
 * Plays clips through the SDL mixer backend on SDL's dummy driver and checks what voices, channels
 * and clips report. Two clocks are at work: positions, delays and clips without samples follow a
 * clock value the tests set by hand, while sampled and streamed plays end as the mixer consumes
 * them in real time. The tests therefore set the time and call the frame step for the first kind,
 * and poll the frame step for the second. Later tests cover sample conversion and installing the
 * backend behind the engine's audio interface, on the calling thread or in the background. That
 * last group shares process-wide state, the driver variable and the current backend, which it has
 * to put back.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/sdl/SdlAudio.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// A quiet 440 Hz tone.
std::shared_ptr<AudioClip> Tone(float pSeconds, int pChannels = 1, int pRate = 44100) {
    // The length is whole frames times channels, so interleaved frames are never cut: 0.05 s at
    // 44100 gives 2205 frames, which is 2205 samples in mono and 4410 in stereo.
    std::vector<float> samples(std::size_t(pSeconds * pRate) * std::size_t(pChannels));
    // The integer division turns a sample index into its frame index, so both samples of a stereo
    // frame get the same value: indices 6 and 7 are both frame 3.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.1f * float(std::sin(2 * 3.14159265 * 440 * double(i / std::size_t(pChannels)) / pRate));
    return std::make_shared<AudioClip>("tone", std::move(samples), pChannels, pRate);
}

// The dummy driver mixes in real time, so ends of plays take real time to come.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads the driver name when its audio starts, so it has to be set before the backend
        // is opened.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        // The backend asks this lambda for the time, so a test moves it by assigning to the
        // fixture's clock field. A failed open yields null with a reason, and skipping here keeps
        // the test body from running on a null backend.
        backend = SdlAudioBackend::Open([this] { return now; }, 44100, &error);
        if (!backend) GTEST_SKIP() << "no SDL audio here: " << error;
    }
    // Runs the backend's frame step until pDone holds; false after five seconds.
    template <class Done>
    bool UpdateUntil(Done pDone) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            backend->Update();
            if (pDone()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Starts a clip on a fresh voice. The voice comes back even when it has no channel yet, as
    // with a delay, a pending clip or one without samples.
    AudioVoice PlayNew(const std::shared_ptr<AudioClip>& pClip, bool pLoop, double pDelay = 0) {
        AudioVoice v = backend->CreateVoice();
        backend->Play(v, pClip, pLoop, pDelay);
        return v;
    }

    // Declared before the backend, whose clock lambda reads it: members are destroyed in reverse
    // order, so this one outlives the backend.
    double now = 0;
    std::unique_ptr<SdlAudioBackend> backend;
    std::shared_ptr<AudioClip> shortClip = Tone(0.05f);
    std::shared_ptr<AudioClip> longClip = Tone(5.0f);
};
}  // namespace

// A channel belongs to a voice only while its clip sounds. The single pass gives its channel up at
// the end, and the looping voice, started at the same time from the same clip, shows that only the
// finished one was released.
TEST_F(SdlAudioTest, APlayHoldsItsChannelUntilTheClipEndsWhileALoopGoesOn) {
    AudioVoice once = PlayNew(shortClip, false);
    AudioVoice looping = PlayNew(shortClip, true);
    int channel = backend->ChannelOf(once);
    ASSERT_GE(channel, 0);
    EXPECT_NE(backend->ChannelOf(looping), channel);
    EXPECT_TRUE(backend->StateOf(channel).playing);
    EXPECT_TRUE(backend->IsPlaying(once));

    // The fixture's clock stays at 0 throughout, so this end can only come from the mixer reaching
    // the end of the 0.05 s clip.
    ASSERT_TRUE(UpdateUntil([&] { return !backend->IsPlaying(once); }));
    EXPECT_EQ(backend->ChannelOf(once), -1);
    EXPECT_TRUE(backend->IsPlaying(looping));
    EXPECT_TRUE(backend->StateOf(backend->ChannelOf(looping)).playing);

    AudioVoice next = PlayNew(shortClip, false);
    EXPECT_EQ(backend->ChannelOf(next), channel);  // the freed channel is handed out again
}

TEST_F(SdlAudioTest, PauseResumeAndStopReachTheChannelAndTheClockPosition) {
    AudioVoice v = PlayNew(longClip, false);
    int channel = backend->ChannelOf(v);
    ASSERT_GE(channel, 0);
    // The position is clock time minus paused time. Pausing at 1.5 freezes it there although the
    // clock goes on to 3; after resuming at 3, half a second more gives 1.5 + 0.5 = 2.0 at clock
    // 3.5.
    now = 1.5;
    backend->Pause(v);
    EXPECT_TRUE(backend->IsPaused(v));
    EXPECT_FALSE(backend->IsPlaying(v));
    EXPECT_TRUE(backend->StateOf(channel).paused);
    now = 3;
    EXPECT_DOUBLE_EQ(backend->Position(v), 1.5);

    backend->Resume(v);
    EXPECT_FALSE(backend->StateOf(channel).paused);
    EXPECT_TRUE(backend->IsPlaying(v));
    now = 3.5;
    EXPECT_DOUBLE_EQ(backend->Position(v), 2.0);

    backend->Stop(v);
    EXPECT_FALSE(backend->IsPlaying(v));
    EXPECT_EQ(backend->ChannelOf(v), -1);
    EXPECT_FALSE(backend->StateOf(channel).playing);
    EXPECT_DOUBLE_EQ(backend->Position(v), 0);
    // Stop discards the play, unlike Pause, so resuming afterwards has nothing to continue and
    // must not bring the voice back.
    backend->Resume(v);
    EXPECT_FALSE(backend->IsPlaying(v));
}

TEST_F(SdlAudioTest, VoiceAndMasterVolumeScaleTheChannel) {
    // A volume given to a voice without a channel has to be remembered and applied when the play
    // gets one.
    AudioVoice early = backend->CreateVoice();
    backend->SetVolume(early, 0.25f);  // set before the voice has a channel
    backend->Play(early, longClip, true, 0);
    EXPECT_FLOAT_EQ(backend->StateOf(backend->ChannelOf(early)).volume, 0.25f);

    AudioVoice v = PlayNew(longClip, true);
    int channel = backend->ChannelOf(v);
    struct Case {
        float voice;
        float master;
        float expected;
    };
    // The channel gets the product of voice and master volume, for example 0.5 x 0.5 = 0.25.
    // Out-of-range input is covered too: a voice volume of 3 counts as 1, and NaN counts as
    // silence instead of reaching the mixer.
    for (Case c : {Case{1, 1, 1}, Case{0.5f, 1, 0.5f}, Case{0.5f, 0.5f, 0.25f}, Case{0, 1, 0}, Case{3, 1, 1},
                   Case{std::numeric_limits<float>::quiet_NaN(), 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.voice << " x " << c.master);
        backend->SetVolume(v, c.voice);
        backend->SetMasterVolume(c.master);
        EXPECT_FLOAT_EQ(backend->StateOf(channel).volume, c.expected);
    }
}

TEST_F(SdlAudioTest, PlayDelayedWaitsOnTheClockWithoutAChannel) {
    // A voice waiting out its delay counts as playing but takes no channel, and its position stays
    // at 0 until the clip starts.
    AudioVoice v = PlayNew(longClip, false, 0.5);
    EXPECT_TRUE(backend->IsPlaying(v));
    EXPECT_EQ(backend->ChannelOf(v), -1);
    now = 0.4;
    backend->Update();
    EXPECT_EQ(backend->ChannelOf(v), -1);
    EXPECT_DOUBLE_EQ(backend->Position(v), 0);

    // At 0.4 the delay has 0.1 left. The master pause lasts from 0.4 to 2, so the start moves to
    // 2.1: nothing at 2.05, and at 2.2 the clip is already 0.1 in.
    backend->SetMasterPaused(true);  // the delay stands still meanwhile
    now = 2;
    backend->Update();
    EXPECT_EQ(backend->ChannelOf(v), -1);
    backend->SetMasterPaused(false);
    now = 2.05;
    backend->Update();
    EXPECT_EQ(backend->ChannelOf(v), -1);

    now = 2.2;
    backend->Update();
    int channel = backend->ChannelOf(v);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(backend->StateOf(channel).playing);
    EXPECT_NEAR(backend->Position(v), 0.1, 1e-9);
}

TEST_F(SdlAudioTest, MasterPauseFreezesEveryChannelAndKeepsVoicesPlaying) {
    AudioVoice a = PlayNew(longClip, true);
    AudioVoice b = PlayNew(longClip, true);
    // This voice is paused on its own before the master pause, to prove that the two pauses are
    // kept apart and that lifting the master pause releases only voices without one of their own.
    backend->Pause(b);
    backend->SetMasterPaused(true);
    EXPECT_TRUE(backend->StateOf(backend->ChannelOf(a)).paused);
    // A master pause freezes the channel but not the voice's state: the voice still reports that
    // it is playing, unlike after its own Pause.
    EXPECT_TRUE(backend->IsPlaying(a));
    AudioVoice late = PlayNew(longClip, false);  // starts frozen too
    EXPECT_TRUE(backend->StateOf(backend->ChannelOf(late)).paused);

    backend->SetMasterPaused(false);
    EXPECT_FALSE(backend->StateOf(backend->ChannelOf(a)).paused);
    EXPECT_FALSE(backend->StateOf(backend->ChannelOf(late)).paused);
    EXPECT_TRUE(backend->StateOf(backend->ChannelOf(b)).paused);  // paused on its own, stays so
    EXPECT_TRUE(backend->IsPaused(b));
}

TEST_F(SdlAudioTest, LoopChangesTakeEffectWhenTheCurrentPassEnds) {
    // Three changes are made during a pass: loop to single, loop to single and back again, and
    // single to loop. None may cut the running pass short; each decides only what happens at its
    // end.
    AudioVoice stopsLooping = PlayNew(shortClip, true);
    backend->SetLoop(stopsLooping, false);
    AudioVoice keepsLooping = PlayNew(shortClip, true);
    backend->SetLoop(keepsLooping, false);
    backend->SetLoop(keepsLooping, true);
    AudioVoice startsLooping = PlayNew(shortClip, false);
    backend->SetLoop(startsLooping, true);
    // Started last with the same clip, so once this voice has ended, the passes begun before it
    // have had time to end as well.
    AudioVoice witness = PlayNew(shortClip, false);

    ASSERT_TRUE(UpdateUntil([&] { return !backend->IsPlaying(stopsLooping); }));
    ASSERT_TRUE(UpdateUntil([&] { return !backend->IsPlaying(witness); }));
    backend->Update();  // the single pass ended with the witness's: it starts over here
    EXPECT_TRUE(backend->IsPlaying(startsLooping));
    EXPECT_TRUE(backend->StateOf(backend->ChannelOf(startsLooping)).playing);

    backend->Play(witness, shortClip, false, 0);  // one more pass, past the cancelled end
    ASSERT_TRUE(UpdateUntil([&] { return !backend->IsPlaying(witness); }));
    EXPECT_TRUE(backend->IsPlaying(keepsLooping));
    EXPECT_TRUE(backend->StateOf(backend->ChannelOf(keepsLooping)).playing);
}

TEST_F(SdlAudioTest, AClipWithoutSamplesPlaysSilentlyByTheClock) {
    // A clip may have a length and no samples. There is nothing to mix, so it takes no channel and
    // its one second is measured on the clock: still playing at 0.5, over at 1.2, without a frame
    // step in between.
    AudioVoice v = PlayNew(std::make_shared<AudioClip>("length only", 1.0f), false);
    EXPECT_EQ(backend->ChannelOf(v), -1);
    EXPECT_TRUE(backend->IsPlaying(v));
    now = 0.5;
    EXPECT_DOUBLE_EQ(backend->Position(v), 0.5);
    now = 1.2;
    EXPECT_FALSE(backend->IsPlaying(v));
}

TEST_F(SdlAudioTest, APendingClipGetsItsChannelWhenItsSamplesArriveAndPlaysFromThem) {
    EXPECT_TRUE(backend->PlaysPcm16(2, 44100));
    EXPECT_TRUE(backend->PlaysPcm16(1, 44100));  // mono is heard on both sides
    EXPECT_FALSE(backend->PlaysPcm16(3, 44100));
    EXPECT_FALSE(backend->PlaysPcm16(2, 48000));

    // Five seconds of stereo at 44100 whose samples are still to come. Three voices ask for it
    // early: one keeps waiting, one is stopped and one is paused, and only the first may start by
    // itself on delivery.
    auto clip = AudioClip::MakePending("late", 2, 44100, 44100 * 5);
    AudioVoice looping = PlayNew(clip, true);
    AudioVoice stopped = PlayNew(clip, false);
    backend->Stop(stopped);
    AudioVoice paused = PlayNew(clip, false);
    backend->Pause(paused);
    // Waiting for samples does not use up the play. The clock reaches 1 with the position still at
    // 0, and since the samples arrive at 1, clock 1.5 means position 0.5.
    now = 1;
    backend->Update();
    EXPECT_TRUE(backend->IsPlaying(looping));
    EXPECT_EQ(backend->ChannelOf(looping), -1);
    EXPECT_DOUBLE_EQ(backend->Position(looping), 0);

    // Five seconds of 44100 frames with two interleaved samples each, matching the frame count and
    // channels the clip was announced with.
    std::vector<std::int16_t> pcm(44100 * 5 * 2, 1000);
    Audio::DeliverSamples(clip, std::move(pcm));
    backend->SamplesArrived(*clip);  // this backend is not the one Audio holds
    int channel = backend->ChannelOf(looping);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(backend->StateOf(channel).playing);
    // The channel plays the clip's own 16-bit samples, not a copy.
    EXPECT_EQ(backend->StateOf(channel).data, clip->pcm16().data());
    now = 1.5;
    EXPECT_DOUBLE_EQ(backend->Position(looping), 0.5);
    EXPECT_FALSE(backend->IsPlaying(stopped));
    EXPECT_EQ(backend->ChannelOf(stopped), -1);
    EXPECT_EQ(backend->ChannelOf(paused), -1);
    EXPECT_DOUBLE_EQ(backend->Position(paused), 0);
    backend->Resume(paused);  // starts at once
    ASSERT_GE(backend->ChannelOf(paused), 0);
    EXPECT_TRUE(backend->StateOf(backend->ChannelOf(paused)).playing);
}

namespace {
// A stream of a steady value that counts its open readers and the frames they gave.
struct CountingStream : AudioStream {
    // Atomic because the mixer's callback reads the stream on its own thread while the test looks
    // at the numbers.
    struct Counts {
        std::atomic<int> readers{0};
        std::atomic<long> frames{0};
    };
    struct Reader : AudioStreamReader {
        explicit Reader(std::shared_ptr<Counts> pCounts) : counts(std::move(pCounts)) { ++counts->readers; }
        ~Reader() override { --counts->readers; }
        // Frames are stereo, so twice as many samples as frames are written, while the counter
        // goes up by frames.
        void Read(std::int16_t* pOut, std::size_t pFrames) override {
            std::fill(pOut, pOut + 2 * pFrames, std::int16_t(1000));
            counts->frames += long(pFrames);
        }
        std::shared_ptr<Counts> counts;
    };
    std::unique_ptr<AudioStreamReader> Open() const override { return std::make_unique<Reader>(counts); }
    // Shared with each reader, so a reader can still count itself out in its destructor even if
    // the stream object has gone before it.
    std::shared_ptr<Counts> counts = std::make_shared<Counts>();
};
}  // namespace

TEST_F(SdlAudioTest, AStreamedClipPlaysFromItsStreamForItsLengthOrOnALoop) {
    EXPECT_TRUE(backend->PlaysStreams(2, 44100));
    // A stream is accepted only in the mixer's own channel count here, whereas mono 16-bit samples
    // are taken.
    EXPECT_FALSE(backend->PlaysStreams(1, 44100));
    auto stream = std::make_shared<CountingStream>();
    auto clip = AudioClip::MakePending("streamed", 2, 44100, 4410);  // a tenth of a second
    Audio::DeliverSamples(clip, stream);
    ASSERT_EQ(clip->stream(), stream);
    EXPECT_EQ(clip->frameCount(), 4410u);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);

    AudioVoice once = PlayNew(clip, false);
    ASSERT_GE(backend->ChannelOf(once), 0);
    EXPECT_EQ(stream->counts->readers.load(), 1);
    // The single pass ends by the clip's length although its chunk loops; its reader goes too.
    ASSERT_TRUE(UpdateUntil([&] { return !backend->IsPlaying(once); }));
    EXPECT_EQ(stream->counts->readers.load(), 0);
    EXPECT_GT(stream->counts->frames.load(), 0);

    // Safe to reset between the plays: the reader count has just been seen at 0, so no callback is
    // adding frames. The loop then has to pass 3 * 4410 = 13230 frames, more than three lengths of
    // the clip, which a single pass would not ask for.
    stream->counts->frames = 0;
    AudioVoice looping = PlayNew(clip, true);
    ASSERT_TRUE(UpdateUntil([&] { return stream->counts->frames.load() > 3 * 4410; }));
    EXPECT_TRUE(backend->IsPlaying(looping));
    EXPECT_EQ(stream->counts->readers.load(), 1);
    // Stop frees the reader before it returns; the next line checks this without another frame
    // step.
    backend->Stop(looping);
    EXPECT_EQ(stream->counts->readers.load(), 0);
}

// The device is closed before what its callback reads goes: nothing is read after the
// backend is gone, and every stream reader is freed with it.
TEST_F(SdlAudioTest, ClosingWhilePlayingStopsTheCallbackBeforeItsDataGoes) {
    // The test keeps its own hold on the stream, so the counters can still be read after the
    // backend is gone.
    auto stream = std::make_shared<CountingStream>();
    auto clip = AudioClip::MakePending("streamed", 2, 44100, 44100);
    Audio::DeliverSamples(clip, stream);
    PlayNew(clip, true);
    PlayNew(longClip, true);
    PlayNew(Tone(5.0f, 2), false);  // plays straight from the clip's samples once converted
    // Closing is only a real trial once the callback is running, so wait until it has read from
    // the stream.
    ASSERT_TRUE(UpdateUntil([&] { return stream->counts->frames.load() > 0; }));
    backend.reset();
    EXPECT_EQ(stream->counts->readers.load(), 0);
    long frames = stream->counts->frames.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // more than two device buffers
    EXPECT_EQ(stream->counts->frames.load(), frames);
}

TEST(SdlAudioConvertTest, ClipsBecomeSixteenBitFramesOfTheMixer) {
    // Four stereo frames already in the mixer's format, so only the number conversion shows.
    // Values are limited to -1..1, scaled by 32767 and rounded: 0.5 gives 16383.5 and so 16384, 2
    // gives 32767, -3 gives -32767, and NaN becomes 0.
    auto same = std::make_shared<AudioClip>(
        "edges", std::vector<float>{0, 0.5f, -0.5f, 1, -1, 2, std::numeric_limits<float>::quiet_NaN(), -3}, 2, 44100);
    EXPECT_EQ(SdlAudioBackend::ConvertClip(*same, 44100, 2),
              (std::vector<std::int16_t>{0, 16384, -16384, 32767, -32767, 32767, 0, -32767}));

    // Mono is copied to both sides, so 4410 frames become 8820 samples in equal pairs, with the
    // peak still near 0.1 * 32767 = 3277.
    auto mono = SdlAudioBackend::ConvertClip(*Tone(0.1f), 44100, 2);
    ASSERT_EQ(mono.size(), 4410u * 2);
    for (std::size_t i = 0; i < mono.size(); i += 2) ASSERT_EQ(mono[i], mono[i + 1]);
    auto peak = *std::max_element(mono.begin(), mono.end());
    EXPECT_NEAR(peak, 0.1 * 32767, 40);

    // 0.1 s at 22050 is 2205 frames; at twice the rate it must come out as exactly 4410, with no
    // frames lost at the end.
    auto resampled = SdlAudioBackend::ConvertClip(*Tone(0.1f, 2, 22050), 44100, 2);
    EXPECT_EQ(resampled.size(), 4410u * 2);

    EXPECT_TRUE(SdlAudioBackend::ConvertClip(AudioClip("length only", 1.0f), 44100, 2).empty());

    // 16-bit clips: taken as they are in the mixer's format, converted otherwise.
    std::vector<std::int16_t> pcm{0, 100, -100, 32767, -32768, 7};
    EXPECT_EQ(SdlAudioBackend::ConvertClip(AudioClip("pcm", pcm, 2, 44100), 44100, 2), pcm);
    // The same six numbers read as mono are six frames, so the result has twelve samples, and
    // output sample i comes from input i / 2.
    auto remixed = SdlAudioBackend::ConvertClip(AudioClip("pcm", pcm, 1, 44100), 44100, 2);
    ASSERT_EQ(remixed.size(), 2 * pcm.size());
    for (std::size_t i = 0; i < remixed.size(); ++i) EXPECT_NEAR(remixed[i], pcm[i / 2], 1);  // SDL goes through floats
    std::vector<std::int16_t> tone;
    auto floatTone = Tone(0.1f, 2, 22050);
    for (float s : floatTone->samples()) tone.push_back(AudioClip::ToPcm16(s));
    // The tone goes in as 16-bit samples this time. The tolerance is wider than for the mono tone
    // above because resampling changes the peak slightly.
    auto upsampled = SdlAudioBackend::ConvertClip(AudioClip("pcm tone", tone, 2, 22050), 44100, 2);
    EXPECT_EQ(upsampled.size(), 4410u * 2);
    EXPECT_NEAR(*std::max_element(upsampled.begin(), upsampled.end()), 0.1 * 32767, 200);
}

namespace {
// The installed backend is global, so it is reset on both sides of a test. The driver variable
// also belongs to the whole process, and the tests set it to names that cannot open, so it goes
// back to the dummy driver for whatever runs next.
class SdlAudioInstallTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Audio::Reset();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Audio::Reset();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};
}  // namespace

TEST_F(SdlAudioInstallTest, WithoutADeviceTheNullBackendStays) {
    for (const char* driver : {"none", "bogus"}) {
        SCOPED_TRACE(driver);
        setenv("SDL_AUDIODRIVER", driver, 1);
        // Created before installing so that it catches the message, and anew for each driver so
        // that exactly one line is expected each time.
        LogCapture log;
        EXPECT_FALSE(InstallSdlAudio());
        EXPECT_NE(dynamic_cast<NullAudioBackend*>(&Audio::backend()), nullptr);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, LogLevel::Info);
        EXPECT_TRUE(log.Contains("audio: no sound output (SDL audio: "));  // the reason is SDL's
        EXPECT_TRUE(log.Contains(std::string("'") + driver + "'")) << log.lines[0].second;
        EXPECT_TRUE(log.Contains("); sounds stay silent"));
    }
}

TEST_F(SdlAudioInstallTest, SourcesPlayThroughTheInstalledMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!InstallSdlAudio()) GTEST_SKIP() << "no SDL audio here";
    auto* mixer = dynamic_cast<SdlAudioBackend*>(&Audio::backend());
    ASSERT_NE(mixer, nullptr);
    EXPECT_TRUE(InstallSdlAudio());
    EXPECT_EQ(&Audio::backend(), mixer);  // a second install keeps the open mixer

    auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    // With play on awake off, the explicit Play below is the only start, after clip, loop, volume
    // and mute are set.
    source->SetPlayOnAwake(false);
    source->SetClip(Tone(5.0f));
    source->SetLoop(true);
    source->SetVolume(0.5f);
    // Muting brings the channel to volume 0 but the play still runs and holds its channel;
    // unmuting returns to the source's own 0.5.
    source->SetMute(true);
    source->Play();
    int channel = mixer->ChannelOf(source->voice());
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(mixer->StateOf(channel).volume, 0);
    source->SetMute(false);
    EXPECT_FLOAT_EQ(mixer->StateOf(channel).volume, 0.5f);
    source->gameObject()->SetActive(false);  // disabling stops it
    EXPECT_FALSE(mixer->StateOf(channel).playing);
}

// Opened on a worker: frames go on meanwhile, the backend arrives at a frame's start, and the
// clips held for it are made in its format, or not at all when no output opened.
TEST_F(SdlAudioInstallTest, OpenedInTheBackgroundTheHeldMusicIsMadeForTheOutput) {
    for (const char* driver : {"dummy", "bogus"}) {
        SCOPED_TRACE(driver);
        setenv("SDL_AUDIODRIVER", driver, 1);
        const bool opens = std::string(driver) == "dummy";
        // Holding starts before the clip is requested, so the clip waits until it is known
        // whether, and in which format, there is an output.
        Audio::HoldBackgroundClips();
        auto music = Audio::MakeClipInBackground("music", 2, 44100, 64,
                                                 [](std::stop_token) { return std::vector<float>(128, 0.25f); });
        LogCapture log;
        InstallSdlAudioInBackground();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Each frame gives the opened backend a chance to arrive. The loop ends once the clip is
        // settled or counted as being made; the wait below then covers the rest of the making.
        while (music->pending() && Audio::pendingClipCount() == 0 && std::chrono::steady_clock::now() < deadline) {
            World::Get().Frame(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Audio::WaitForPendingClips();
        ASSERT_FALSE(music->pending());
        if (opens && dynamic_cast<SdlAudioBackend*>(&Audio::backend()) == nullptr)
            GTEST_SKIP() << "no SDL audio here";
        EXPECT_EQ(dynamic_cast<SdlAudioBackend*>(&Audio::backend()) != nullptr, opens);
        // The 64 stereo frames end up as 128 16-bit samples and no floats are kept. Without an
        // output the clip stops being pending as well, but empty, so nothing waits for it forever.
        EXPECT_TRUE(music->samples().empty());
        EXPECT_EQ(music->pcm16().size(), opens ? 128u : 0u);
        EXPECT_TRUE(log.Contains(opens ? "audio: sound output at" : "not made, there is no sound output"));
        // Drops the installed backend so that the second driver starts without one.
        Audio::Reset();
    }
}
