#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/PlatformBackend.h"
#include "engine/render/gl/GlDevice.h"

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
// Where the GL window system can show a rectangle of the back buffer without a swap (GLX with
// GLX_MESA_copy_sub_buffer), the back buffer keeps its picture from frame to frame and a
// present shows only the rectangles that changed (GlDevice::SetWindowKeepsPicture); anywhere
// else, and after anything that can lose the window's picture, frames are swapped in whole.
class SdlWindowBackend : public PlatformBackend {
public:
    ~SdlWindowBackend() override;
    // Opens the window at the options' size; false (logged) when there is no display or
    // no GL ES 3.0 context, with everything it had opened closed again.
    bool Init(const PlayerOptions& pOptions) override;
    void PumpEvents() override;
    // Shows the frame just drawn: the rectangles that changed when the back buffer keeps its
    // picture, else a swap; nothing when the frame was the picture already shown.
    void Present() override;
    bool FrameDrawn() const override;
    void WaitForEvents(double pSeconds) override;
    // Writes the last drawn frame as a PNG.
    bool Screenshot(const std::string& pPath) override;
    bool HasWindow() const override { return m_Window != nullptr; }
    void Shutdown() override;

private:
    void UpdateSize();
    // Looks for a present of rectangles that keeps the back buffer; false when there is none.
    bool FindKeptPresent();
    void Redraw();

    // The window system's rectangle present (GLX: display, drawable and the function), and the
    // rectangles of the present being made (a kept buffer).
    using CopySubBuffer = void (*)(void*, unsigned long, int, int, int, int);
    CopySubBuffer m_CopySubBuffer = nullptr;
    void* m_Display = nullptr;
    unsigned long m_Drawable = 0;
    std::vector<GlDevice::PixelRect> m_Damage;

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
