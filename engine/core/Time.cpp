/*
 * Keeps the frame clocks, which stand still between calls to BeginFrame, so code running in one
 * frame sees one time. The real clock is read separately, from a start point taken at static
 * initialisation.
 */
#include "engine/core/Time.h"

#include <chrono>

namespace engine {
namespace {
struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float scale = 1;
    long long frames = 0;
};
TimeState g_Time;
const auto g_ProcessStart = std::chrono::steady_clock::now();
}  // namespace

double Time::time() { return g_Time.time; }
float Time::deltaTime() { return g_Time.delta; }
float Time::unscaledDeltaTime() { return g_Time.unscaledDelta; }
double Time::unscaledTime() { return g_Time.unscaledTime; }
float Time::timeScale() { return g_Time.scale; }
void Time::SetTimeScale(float pScale) { g_Time.scale = pScale < 0 ? 0 : pScale; }
long long Time::frameCount() { return g_Time.frames; }

double Time::realtimeSinceStartup() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_ProcessStart).count();
}

void Time::BeginFrame(float pUnscaledDelta) {
    g_Time.frames++;
    g_Time.unscaledDelta = pUnscaledDelta;
    g_Time.unscaledTime += pUnscaledDelta;
    // Uses the scale set so far; a later change counts from the next frame. A 0.02 s frame at
    // scale 0.5 adds 0.01 s.
    g_Time.delta = pUnscaledDelta * g_Time.scale;
    g_Time.time += g_Time.delta;
}

// Puts the scale back to 1 too.
void Time::Reset() { g_Time = TimeState{}; }

}  // namespace engine
