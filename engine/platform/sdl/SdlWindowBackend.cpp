#include "engine/platform/sdl/SdlWindowBackend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlayerOptions.h"
#include "engine/platform/Screen.h"
#include "engine/render/PngFile.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/Renderer3D.h"
#include "engine/render/gl/UiRenderer.h"

namespace engine {

namespace {

// Input's key names: SDL's names, with the phone's back key as Escape and letters upper case.
std::string KeyName(SDL_Keycode pKey) {
    if (pKey == SDLK_AC_BACK || pKey == SDLK_ESCAPE) return "Escape";
    std::string name = SDL_GetKeyName(pKey);
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') name[0] = char(name[0] - 'a' + 'A');
    return name;
}

// True when pName is one of the space-separated words of pList.
bool HasWord(const char* pList, const char* pName) {
    if (!pList) return false;
    const std::size_t length = std::strlen(pName);
    for (const char* at = pList; (at = std::strstr(at, pName)) != nullptr; at += length)
        if ((at == pList || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

// Rectangles shown a present at most. Each is a call of its own that flushes the rasteriser and
// costs the main thread more than the unchanged pixels the rectangle around them all shows again.
constexpr std::size_t kMaxPresentRects = 1;

}  // namespace

SdlWindowBackend::~SdlWindowBackend() { Shutdown(); }

bool SdlWindowBackend::FindKeptPresent() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    // The GLX entry points of the GL library SDL opened, when it opened one: an EGL context
    // (SDL's other way on X11) has no GLX context current, and gets the swap.
    void* library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return false;
    using GetPointer = void* (*)();
    using GetDrawable = unsigned long (*)();
    using QueryContext = int (*)(void*, void*, int, int*);
    using QueryExtensions = const char* (*)(void*, int);
    using GetProcAddress = void* (*)(const unsigned char*);
    auto currentDisplay = reinterpret_cast<GetPointer>(dlsym(library, "glXGetCurrentDisplay"));
    auto currentContext = reinterpret_cast<GetPointer>(dlsym(library, "glXGetCurrentContext"));
    auto currentDrawable = reinterpret_cast<GetDrawable>(dlsym(library, "glXGetCurrentDrawable"));
    auto queryContext = reinterpret_cast<QueryContext>(dlsym(library, "glXQueryContext"));
    auto queryExtensions = reinterpret_cast<QueryExtensions>(dlsym(library, "glXQueryExtensionsString"));
    auto procAddress = reinterpret_cast<GetProcAddress>(dlsym(library, "glXGetProcAddressARB"));
    bool found = false;
    if (currentDisplay && currentContext && currentDrawable && queryContext && queryExtensions && procAddress) {
        void* display = currentDisplay();
        void* context = currentContext();
        unsigned long drawable = currentDrawable();
        constexpr int kGlxScreen = 0x800C;
        int screen = -1;
        if (display && context && drawable && queryContext(display, context, kGlxScreen, &screen) == 0 && screen >= 0 &&
            HasWord(queryExtensions(display, screen), "GLX_MESA_copy_sub_buffer")) {
            m_CopySubBuffer =
                reinterpret_cast<CopySubBuffer>(procAddress(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA")));
            m_Display = display;
            m_Drawable = drawable;
            found = m_CopySubBuffer != nullptr;
        }
    }
    // The library stays loaded while SDL holds it; this handle is not needed.
    dlclose(library);
    return found;
}

void SdlWindowBackend::Redraw() { GlDevice::RequestRedraw(); }

bool SdlWindowBackend::Init(const PlayerOptions& pOptions) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Warning(std::string("no display for the window: ") + SDL_GetError());
        return false;
    }
    m_VideoStarted = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The frame is drawn off screen with its own depth and stencil, then copied over.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    int width = pOptions.windowWidth > 0 ? pOptions.windowWidth : 540;
    int height = pOptions.windowHeight > 0 ? pOptions.windowHeight : 960;
    m_Window = SDL_CreateWindow("BallSort", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!m_Window) {
        Log::Warning(std::string("the window could not be made: ") + SDL_GetError());
        Shutdown();
        return false;
    }
    m_Context = SDL_GL_CreateContext(m_Window);
    if (!m_Context) {
        Log::Warning(std::string("no OpenGL ES 3.0 context: ") + SDL_GetError());
        Shutdown();
        return false;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    if (SDL_GL_SetSwapInterval(1) != 0) Log::Info("vsync is not available; the frame rate limit paces frames");

    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(m_Window, &dw, &dh);
    m_PointScale = width > 0 ? float(dw) / float(width) : 1.0f;
    if (!GlDevice::Open(dw, dh, m_PointScale)) {
        Shutdown();
        return false;
    }
    if (FindKeptPresent()) {
        GlDevice::SetWindowKeepsPicture(true);
        Log::Info("the window keeps its picture between presents: frames show only what changed");
    }
    // The 3D scene first, the canvases over it (GlDevice pass order).
    Renderer3D::Install();
    UiRenderer::Install();
    // A desktop window has no notch: the safe area is the screen less whatever insets a
    // device profile gave, following every resize.
    Screen::SetSize(dw, dh);
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(m_Window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        Screen::SetDpi(ddpi * m_PointScale);
    // The window stays hidden until its first frame is drawn (Present shows it), so the player
    // never sees an empty or garbage window and start-up spends nothing on a blank frame.
    return true;
}

void SdlWindowBackend::UpdateSize() {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(m_Window, &w, &h);
    SDL_GL_GetDrawableSize(m_Window, &dw, &dh);
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return;
    m_PointScale = float(dw) / float(w);
    GlDevice::Resize(dw, dh, m_PointScale);
    Screen::SetSize(dw, dh);
}

void SdlWindowBackend::PumpEvents() {
    if (!m_Window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Application::Quit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                    e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                    // The window system may have lost what was shown: the next frame is drawn
                    // and shown whole.
                    Redraw();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    Application::Quit();
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    UpdateSize();
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !m_Minimized) {
                    m_Minimized = true;
                    World::Get().BroadcastApplicationPause(true);
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && m_Minimized) {
                    m_Minimized = false;
                    World::Get().BroadcastApplicationPause(false);
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                World::Get().BroadcastApplicationPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                World::Get().BroadcastApplicationPause(false);
                break;
            case SDL_MOUSEMOTION:
                Input::FeedPointerPosition({float(e.motion.x) * m_PointScale, float(e.motion.y) * m_PointScale});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    Input::FeedPointerPosition({float(e.button.x) * m_PointScale, float(e.button.y) * m_PointScale});
                    Input::FeedPointerButton(e.type == SDL_MOUSEBUTTONDOWN);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (!e.key.repeat) Input::FeedKey(KeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            default:
                break;
        }
    }
}

bool SdlWindowBackend::FrameDrawn() const { return !m_Window || !m_Shown || GlDevice::FrameDrawn(); }

void SdlWindowBackend::WaitForEvents(double pSeconds) {
    if (!m_Window || pSeconds <= 0) return;
    // Leaves the event queued for the next PumpEvents.
    SDL_WaitEventTimeout(nullptr, std::max(1, int(pSeconds * 1000.0)));
}

void SdlWindowBackend::Present() {
    if (!m_Window) return;
    // An unchanged frame was not drawn: the window still shows it.
    if (m_Shown && !GlDevice::FrameDrawn()) return;
    GlDevice::BlitToWindow();
    if (!m_Shown) {
        SDL_ShowWindow(m_Window);
        m_Shown = true;
    }
    // The back buffer keeps its picture: only what changed is shown.
    if (m_CopySubBuffer && GlDevice::TakeWindowDamage(m_Damage, kMaxPresentRects)) {
        for (const GlDevice::PixelRect& r : m_Damage)
            m_CopySubBuffer(m_Display, m_Drawable, r.X0, r.Y0, r.X1 - r.X0, r.Y1 - r.Y0);
        return;
    }
    SDL_GL_SwapWindow(m_Window);
}

bool SdlWindowBackend::Screenshot(const std::string& pPath) {
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    if (!m_Window || !GlDevice::ReadFrame(pixels, w, h)) {
        Log::Error("screenshot " + pPath + ": no frame to read");
        return false;
    }
    // The frame is opaque; keep stray alpha from blending out of the picture.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    std::string error;
    bool ok = PngFile::Write(pPath, pixels.data(), w, h, error);
    if (!ok) Log::Error("screenshot " + pPath + ": " + error);
    return ok;
}

void SdlWindowBackend::Shutdown() {
    m_CopySubBuffer = nullptr;
    m_Display = nullptr;
    m_Drawable = 0;
    if (m_Context) {
        GlDevice::SetWindowKeepsPicture(false);
        UiRenderer::Uninstall();
        GlDevice::Close();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
        m_Context = nullptr;
    }
    if (m_Window) {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
        m_Shown = false;
    }
    if (m_VideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_VideoStarted = false;
    }
}

std::unique_ptr<PlatformBackend> MakeSdlWindowBackend(const PlayerOptions&) {
    return std::make_unique<SdlWindowBackend>();
}

}  // namespace engine
