// Start-up cost of the game's sounds: synthesising the clips when the game loads, and
// converting the music for the mixer on its first play (same rate, and resampled for a
// device that runs at 48 kHz).
#include <benchmark/benchmark.h>

#include "engine/sdl/SdlMixerAudioBackend.h"
#include "media/GameSoundBank.h"

namespace {
void BM_MakeMusic(benchmark::State& pState) {
    for (auto _ : pState) benchmark::DoNotOptimize(GameSoundBank::MakeMusic());
}
BENCHMARK(BM_MakeMusic)->Unit(benchmark::kMillisecond);

void BM_MakeClick(benchmark::State& pState) {
    for (auto _ : pState) benchmark::DoNotOptimize(GameSoundBank::MakeClick());
}
BENCHMARK(BM_MakeClick)->Unit(benchmark::kMicrosecond);

void BM_ConvertMusic(benchmark::State& pState) {
    auto music = GameSoundBank::MakeMusic();
    int rate = int(pState.range(0));
    for (auto _ : pState) benchmark::DoNotOptimize(engine::SdlMixerAudioBackend::ConvertClip(*music, rate, 2));
}
BENCHMARK(BM_ConvertMusic)->Arg(GameSoundBank::kSampleRate)->Arg(48000)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
