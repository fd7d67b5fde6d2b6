// Start-up cost of the game's sounds: synthesising the clips, what registering the music
// costs the main thread now that a worker makes it, and converting a float clip for the
// mixer (same rate, and resampled for a device that runs at 48 kHz). The music made for the
// mixer needs no conversion: its worker hands over the mixer's 16-bit frames. Then what the
// mixer's callback costs for one device buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "media/GameSoundBank.h"

namespace {
void BM_MakeMusic(benchmark::State& pState) {
    for (auto _ : pState) benchmark::DoNotOptimize(GameSoundBank::MakeMusic());
}
BENCHMARK(BM_MakeMusic)->Unit(benchmark::kMillisecond);

// The main thread's part of making the music in the background: the pending clip and the
// worker's start. The wait for the samples and freeing them are not timed.
void BM_StartMusicInBackground(benchmark::State& pState) {
    for (auto _ : pState) {
        auto clip = GameSoundBank::MakeMusicInBackground();
        pState.PauseTiming();
        engine::Audio::WaitForPendingClips();
        clip.reset();
        pState.ResumeTiming();
    }
}
// A fixed count: every iteration also waits ~50 ms untimed for the worker.
BENCHMARK(BM_StartMusicInBackground)->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_MakeClick(benchmark::State& pState) {
    for (auto _ : pState) benchmark::DoNotOptimize(GameSoundBank::MakeClick());
}
BENCHMARK(BM_MakeClick)->Unit(benchmark::kMicrosecond);

void BM_ConvertMusic(benchmark::State& pState) {
    auto music = GameSoundBank::MakeMusic();
    int rate = int(pState.range(0));
    for (auto _ : pState) benchmark::DoNotOptimize(engine::SdlAudioBackend::ConvertClip(*music, rate, 2));
}
BENCHMARK(BM_ConvertMusic)->Arg(GameSoundBank::kSampleRate)->Arg(48000)->Unit(benchmark::kMillisecond);

// One device buffer (1,024 stereo frames) of the mix the game makes at its busiest: the
// music's stream and pArg effects at once (mono, played from their own samples). This is what
// the audio thread's callback costs per buffer, beside the stream's own reading.
void BM_MixBuffer(benchmark::State& pState) {
    constexpr std::size_t kFrames = 1024;
    auto stream = GameSoundBank::MakeMusicStream();
    auto effect = GameSoundBank::MakeClick();
    std::vector<std::int16_t> mono(effect->samples().size());
    std::transform(effect->samples().begin(), effect->samples().end(), mono.begin(), engine::AudioClip::ToPcm16);
    engine::AudioMixer mixer(2, kFrames);
    int effects = int(pState.range(0));
    mixer.AllocateChannels(1 + effects);
    mixer.PlayStream(0, stream->Open(), std::size_t(GameSoundBank::kMusicFrames), true);
    std::vector<std::int16_t> out(kFrames * 2);
    for (auto _ : pState) {
        for (int c = 1; c <= effects; ++c)
            if (!mixer.Info(c).playing) mixer.Play(c, mono.data(), mono.size(), true, 1);
        mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixBuffer)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
