#pragma once
#include <memory>
#include <string>

#include "engine/platform/PlatformBackend.h"

struct SDL_Window;

namespace engine {

struct PlayerOptions;

// The desktop window: an SDL2 window (resizable, high-DPI aware) with an OpenGL ES 3.0
// context, vsync when the driver offers it, the GlDevice frame with the 3D scene pass and
// the UI pass over it.
// Screen size is the drawable size in pixels; mouse positions are scaled to those pixels.
// The left mouse button is the single touch, keys reach Input by name ("Escape", "R",
// "Space", ...; the phone's back key is "Escape"), closing the window asks the
// application to quit, minimising it pauses the application.
class SdlWindowBackend : public PlatformBackend {
public:
    ~SdlWindowBackend() override;
    // Opens the window at the options' size; false (logged) when there is no display or
    // no GL ES 3.0 context, with everything it had opened closed again.
    bool Init(const PlayerOptions& pOptions) override;
    void PumpEvents() override;
    // Swaps in the frame just drawn; nothing when the frame was the picture already shown.
    void Present() override;
    bool FrameDrawn() const override;
    void WaitForEvents(double pSeconds) override;
    // Writes the last drawn frame as a PNG.
    bool Screenshot(const std::string& pPath) override;
    bool HasWindow() const override { return m_Window != nullptr; }
    void Shutdown() override;

private:
    void UpdateSize();

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    bool m_VideoStarted = false;
    float m_PointScale = 1;
    bool m_Minimized = false;
    bool m_Shown = false;
};

// The window backend for the player (Runner::Game::makeWindow).
std::unique_ptr<PlatformBackend> MakeSdlWindowBackend(const PlayerOptions& pOptions);

}  // namespace engine
