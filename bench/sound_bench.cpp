// Start-up cost of the game's sounds: synthesising the clips, what registering the music
// costs the main thread now that a worker makes it, and converting a float clip for the
// mixer (same rate, and resampled for a device that runs at 48 kHz). The music made for the
// mixer needs no conversion: its worker hands over the mixer's 16-bit frames.
#include <benchmark/benchmark.h>

#include "engine/audio/Audio.h"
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
}  // namespace

BENCHMARK_MAIN();
