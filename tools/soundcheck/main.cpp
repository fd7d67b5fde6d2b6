// Listen-free checks of the game's sounds (the music, the click and the play effects): how
// long registering them keeps the main thread
// and how long the music takes to arrive from its worker, the memory that costs, level and
// loop figures of the synthesised clips, WAV copies for inspection (with sox's figures when
// sox is installed), and two renders through SDL's disk audio driver: a delayed click in real
// time, to see it start after its delay, and the music looping at full speed as the game
// makes it for the mixer, to see the mixer repeat it without a seam.
//
//   soundcheck [folder]    (default /tmp; writes the WAV and raw files there)

#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "SoundStats.h"
#include "WavFile.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/sdl/SdlAudio.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/player/EngineSystems.h"
#include "media/GameSoundBank.h"

namespace {
using Clock = std::chrono::steady_clock;

bool g_AllPassed = true;

void Check(bool pCondition, const std::string& pWhat) {
    std::printf("  %s %s\n", pCondition ? "ok  " : "FAIL", pWhat.c_str());
    g_AllPassed = g_AllPassed && pCondition;
}

double Seconds(Clock::duration pSpan) { return std::chrono::duration<double>(pSpan).count(); }

// A "VmRSS"-style figure of /proc/self/status in MB; 0 when it can't be read.
double StatusMb(const std::string& pField) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(pField + ":", 0) == 0) return std::atof(line.c_str() + pField.size() + 1) / 1024;
    return 0;
}

// Starts a new peak of the resident set (VmHWM) at the current size; false when the kernel
// does not allow it.
bool ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

void PrintStats(const char* pLabel, const SoundStats& pStats) {
    std::printf("  %-8s peak %6.2f dBFS  rms %6.2f dBFS  seam step %.5f  steps: 99.9%% %.5f, max %.5f\n", pLabel,
                pStats.peakDb, pStats.rmsDb, pStats.seamJump, pStats.typicalJump, pStats.maxJump);
}

void ReportClip(const engine::AudioClip& pClip, const std::string& pWav) {
    std::printf("%s: %.3f s, %d channel(s), %d Hz\n", pClip.name().c_str(), pClip.length(), pClip.channels(),
                pClip.frequency());
    for (int c = 0; c < pClip.channels(); ++c)
        PrintStats(pClip.channels() == 1 ? "mono" : c == 0 ? "left" : "right",
                   SoundStats::Measure(pClip.samples(), pClip.channels(), c));
    Check(WriteWav(pWav, pClip.samples(), pClip.channels(), pClip.frequency()), "wrote " + pWav);
    if (std::system("which sox > /dev/null 2>&1") == 0) {
        std::fflush(stdout);
        std::system(("sox --i '" + pWav + "'").c_str());
        std::system(("sox '" + pWav + "' -n stat 2>&1").c_str());
    }
}

std::vector<std::int16_t> ReadRaw(const std::string& pPath) {
    std::ifstream in(pPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<float> ToFloat(const std::vector<std::int16_t>& pSamples) {
    std::vector<float> out(pSamples.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = float(pSamples[i]) / 32768.0f;
    return out;
}

// First frame holding a sample louder than pThreshold (16-bit units); npos when none.
std::size_t Onset(const std::vector<std::int16_t>& pSamples, int pChannels, int pThreshold) {
    for (std::size_t i = 0; i < pSamples.size(); ++i)
        if (std::abs(int(pSamples[i])) > pThreshold) return i / std::size_t(pChannels);
    return std::string::npos;
}

void UseDiskDriver(const std::string& pFile, bool pFullSpeed) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", pFile.c_str(), 1);
    if (pFullSpeed)
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    else
        unsetenv("SDL_DISKAUDIODELAY");
}

// Plays the click through an audio source with a delay, driving frames by the real clock,
// and finds where it begins in the device's output.
void RenderDelayedClick(const std::string& pFolder, const std::shared_ptr<engine::AudioClip>& pClick) {
    constexpr double kDelay = 0.5;
    std::string raw = pFolder + "/out.raw";
    std::printf("delayed start (disk driver, real time, %s):\n", raw.c_str());
    UseDiskDriver(raw, false);
    auto opened = Clock::now();
    if (!engine::InstallSdlAudio()) {
        Check(false, "the disk audio driver opens");
        return;
    }
    auto& backend = dynamic_cast<engine::SdlAudioBackend&>(engine::Audio::backend());
    int rate = backend.frequency();
    int channels = backend.outputChannels();

    engine::World::Get().Reset();
    engine::InstallEngineSystems();
    auto* source = engine::GameObject::Create("speaker")->AddComponent<engine::AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetClip(pClick);
    engine::World::Get().Frame(0);
    auto played = Clock::now();
    source->PlayDelayed(float(kDelay));
    auto last = played;
    while (Seconds(Clock::now() - played) < kDelay + 0.6) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto now = Clock::now();
        engine::World::Get().Frame(float(Seconds(now - last)));
        last = now;
    }
    engine::World::Get().Reset();
    engine::Audio::SetBackend(nullptr);  // closes the device and its file

    auto samples = ReadRaw(raw);
    std::size_t onset = Onset(samples, channels, 100);
    double expected = Seconds(played - opened) + kDelay;
    if (onset == std::string::npos) {
        Check(false, "the click is in the output");
        return;
    }
    double at = double(onset) / rate;
    std::printf("  output %.3f s at %d Hz, %d channels; click heard at %.3f s, played at %.3f s + %.1f s delay\n",
                double(samples.size() / std::size_t(channels)) / rate, rate, channels, at, expected - kDelay, kDelay);
    double buffer = 1024.0 / rate;
    Check(at >= expected - buffer, "the click starts after its delay (within one mixer buffer)");
    Check(at <= expected + 0.1, "the click starts within 0.1 s after its delay");
    auto rendered = ToFloat(samples);
    PrintStats("click", SoundStats::Measure(rendered, channels, 0, onset, std::size_t(pClick->length() * rate)));
}

// Loops the music, made in the background for the mixer as the game makes it, at full speed
// into a file and compares the output with the float build converted by the mixer: every
// sample of two passes, and the step where the passes join.
void RenderLoop(const std::string& pFolder, const std::shared_ptr<engine::AudioClip>& pMusic) {
    std::string raw = pFolder + "/out_loop.raw";
    std::printf("loop (disk driver, full speed, %s):\n", raw.c_str());
    UseDiskDriver(raw, true);
    if (!engine::InstallSdlAudio()) {
        Check(false, "the disk audio driver opens");
        return;
    }
    auto& backend = dynamic_cast<engine::SdlAudioBackend&>(engine::Audio::backend());
    int rate = backend.frequency();
    int channels = backend.outputChannels();
    auto expected = engine::SdlAudioBackend::ConvertClip(*pMusic, rate, channels);
    std::size_t frames = expected.size() / std::size_t(channels);

    engine::AudioVoice voice = backend.CreateVoice();
    auto forMixer = GameSoundBank::MakeMusicInBackground();
    backend.Play(voice, forMixer, true, 0);  // asked before the samples exist: starts when they do
    engine::Audio::WaitForPendingClips();
    Check(forMixer->samples().empty() && forMixer->pcm16().empty() && forMixer->stream() &&
              engine::SdlAudioBackend::ConvertClip(*forMixer, rate, channels) == expected,
          "the music made for the mixer is streamed, holding no samples, and gives the float build's as the mixer "
          "converts them");
    // Silence was written up to about now; two passes and a second to spare must follow.
    std::error_code error;
    auto wanted = std::filesystem::file_size(raw, error) +
                  std::uintmax_t((2 * frames + std::size_t(rate)) * std::size_t(channels) * 2);
    auto start = Clock::now();
    while (std::filesystem::file_size(raw, error) < wanted && Seconds(Clock::now() - start) < 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    bool playing = backend.IsPlaying(voice);
    engine::Audio::SetBackend(nullptr);
    Check(playing, "the looping voice still plays after two passes");

    auto samples = ReadRaw(raw);
    std::size_t onset = Onset(samples, channels, 0);
    std::size_t leadIn = Onset(expected, channels, 0);
    if (onset == std::string::npos || onset < leadIn ||
        samples.size() < (onset - leadIn + 2 * frames) * std::size_t(channels)) {
        Check(false, "two passes of the music are in the output");
        return;
    }
    std::size_t base = (onset - leadIn) * std::size_t(channels);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < 2 * expected.size(); ++i)
        if (samples[base + i] != expected[i % expected.size()]) ++differing;
    std::printf("  %zu frames a pass; %zu of %zu samples differ from the clip over two passes\n", frames, differing,
                2 * expected.size());
    Check(differing == 0, "the output is the clip, twice, sample for sample (no gap at the loop point)");
    auto rendered = ToFloat(samples);
    for (int c = 0; c < channels; ++c) {
        // One pass starting one frame before the join, so its first and last samples are
        // the two that meet at the loop point.
        auto stats = SoundStats::Measure(rendered, channels, c, base / std::size_t(channels) + frames - 1, frames + 1);
        stats.seamJump = std::abs(rendered[base + frames * std::size_t(channels) + std::size_t(c)] -
                                  rendered[base + (frames - 1) * std::size_t(channels) + std::size_t(c)]);
        PrintStats(c == 0 ? "left" : "right", stats);
        Check(stats.seamJump <= stats.typicalJump, "the step at the loop point is no bigger than 99.9% of steps");
        Check(stats.peakDb < -3, "the rendered peak is below -3 dBFS");
    }
}
}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "/tmp";
    // The game's start-up: Register makes the click and hands the music to a worker.
    double residentBefore = StatusMb("VmRSS");
    bool peakReset = ResetPeakMemory();
    auto t0 = Clock::now();
    GameSoundBank::Register();
    auto t1 = Clock::now();
    engine::Audio::WaitForPendingClips();
    auto t2 = Clock::now();
    double peak = StatusMb("VmHWM");
    double residentAfter = StatusMb("VmRSS");
    auto music = engine::Audio::LoadClip(GameSoundBank::kMusicPath);
    auto click = engine::Audio::LoadClip(GameSoundBank::kClickPath);
    std::printf("Register() returned in %.2f ms (the click made there); the music arrived from its worker %.1f ms "
                "later\n",
                Seconds(t1 - t0) * 1000, Seconds(t2 - t1) * 1000);
    double held = double(music->samples().size() * sizeof(float) + music->pcm16().size() * 2) / (1024 * 1024);
    if (peakReset)
        std::printf("resident memory: %.1f MB before, peak %.1f MB (+%.1f) while the music was made, %.1f MB after; "
                    "the clip holds %.1f MB\n",
                    residentBefore, peak, peak - residentBefore, residentAfter, held);
    auto t3 = Clock::now();
    auto synchronous = GameSoundBank::MakeMusic();
    auto t4 = Clock::now();
    std::printf("the same build made on this thread: %.1f ms\n", Seconds(t4 - t3) * 1000);
    Check(!music->pending() && music->samples() == synchronous->samples(),
          "the registered music is the synchronous build, sample for sample");

    ReportClip(*music, folder + "/corvella_bg.wav");
    double bar = 60.0 / GameSoundBank::kMusicBeatsPerMinute * GameSoundBank::kMusicBeatsPerBar;
    Check(music->length() >= 30, "the music is at least 30 s long");
    Check(std::abs(music->length() / bar - std::round(music->length() / bar)) < 1e-6, "the music is whole bars");
    for (int c = 0; c < music->channels(); ++c) {
        auto stats = SoundStats::Measure(music->samples(), music->channels(), c);
        Check(stats.peakDb < -3, "music peak below -3 dBFS");
        Check(stats.seamJump <= stats.typicalJump, "music loop seam no bigger than 99.9% of steps");
    }

    ReportClip(*click, folder + "/click_001.wav");
    auto stats = SoundStats::Measure(click->samples(), 1, 0);
    Check(click->length() < 0.08f, "the click is shorter than 80 ms");
    Check(stats.peakDb < -3, "click peak below -3 dBFS");
    Check(std::abs(click->samples().front()) < 0.01f && std::abs(click->samples().back()) < 0.001f,
          "the click starts and ends at silence");

    std::printf("click loudness (highest 50 ms RMS) %.2f dBFS\n", GameSoundBank::LoudnessDb(click->samples()));
    for (GameSoundBank::Effect effect : GameSoundBank::kEffects) {
        auto clip = engine::Audio::LoadClip(GameSoundBank::EffectPath(effect));
        if (!clip || clip->pending()) {
            Check(false, std::string(GameSoundBank::EffectPath(effect)) + " is registered and made");
            continue;
        }
        const std::string name = clip->name().substr(clip->name().rfind('/') + 1);
        ReportClip(*clip, folder + "/" + name + ".wav");
        auto effectStats = SoundStats::Measure(clip->samples(), 1, 0);
        const double loudness = GameSoundBank::LoudnessDb(clip->samples());
        std::printf("  loudness (highest 50 ms RMS) %.2f dBFS\n", loudness);
        Check(effectStats.peakDb <= GameSoundBank::kEffectPeakLimitDb + 1e-3, name + " peak at or below the limit");
        Check(std::abs(loudness - GameSoundBank::kEffectLoudnessDb) < 0.1, name + " matches the family's loudness");
        Check(std::abs(clip->samples().front()) < 0.001f && std::abs(clip->samples().back()) < 0.0001f,
              name + " starts and ends at silence (no click)");
        Check(effectStats.maxJump < 4 * effectStats.typicalJump + 1e-4, name + " has no step that stands out");
    }

    RenderDelayedClick(folder, click);
    RenderLoop(folder, music);
    std::printf(g_AllPassed ? "all checks passed\n" : "some checks FAILED\n");
    return g_AllPassed ? 0 : 1;
}
