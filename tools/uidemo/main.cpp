// Opens a window, draws the UI demo scene for a number of frames and writes a screenshot:
//   uidemo [--size 540x960] [--frames 3] [--scroll 0.3] [--screenshot out.png] [--crop x,y,w,h]
//          [--language ja|ko|zh-tw]
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DemoScene.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/PngFile.h"
#include "engine/player/EngineSystems.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/UiRenderer.h"
#include "engine/ui/TextMetrics.h"

namespace {

// Writes the frame, or the part pCrop (x, y, width, height from the top-left) when it is set.
bool SavePng(const std::string& pPath, const int pCrop[4]) {
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    if (!engine::GlDevice::ReadFrame(rgba, w, h)) return false;
    // A crop without a size, or one reaching past the right or bottom edge, is skipped and the
    // whole frame is written. With a 540x960 frame, 100,200,300,400 fits because 400 <= 540 and
    // 600 <= 960.
    if (pCrop[2] > 0 && pCrop[3] > 0 && pCrop[0] + pCrop[2] <= w && pCrop[1] + pCrop[3] <= h) {
        std::vector<unsigned char> part(size_t(pCrop[2]) * size_t(pCrop[3]) * 4);
        // Rows are copied one by one since the source rows are w pixels long and the target rows
        // only as long as the crop. In the example above the first row starts at byte (200 * 540 +
        // 100) * 4 = 432400.
        for (int y = 0; y < pCrop[3]; ++y)
            std::memcpy(part.data() + size_t(y) * size_t(pCrop[2]) * 4,
                        rgba.data() + (size_t(pCrop[1] + y) * size_t(w) + size_t(pCrop[0])) * 4, size_t(pCrop[2]) * 4);
        // The size has to change along with the pixels, because the writer is given only a bare
        // pointer and w and h.
        rgba.swap(part);
        w = pCrop[2];
        h = pCrop[3];
    }
    std::string error;
    return engine::PngFile::Write(pPath, rgba.data(), w, h, error);
}

}  // namespace

int main(int argc, char** argv) {
    int width = 540, height = 960, frames = 3;
    float scroll = 0.3f;
    int crop[4] = {0, 0, 0, 0};
    std::string screenshot, language;
    // Options are read as key and value pairs, so a last key without a value is not looked at.
    // Parts of a value that sscanf can't read keep their defaults: "--size 720" gives 720x960.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--size") std::sscanf(value.c_str(), "%dx%d", &width, &height);
        else if (key == "--frames") frames = std::atoi(value.c_str());
        else if (key == "--scroll") scroll = float(std::atof(value.c_str()));
        else if (key == "--screenshot") screenshot = value;
        else if (key == "--language") language = value;
        else if (key == "--crop") std::sscanf(value.c_str(), "%d,%d,%d,%d", &crop[0], &crop[1], &crop[2], &crop[3]);
        else std::fprintf(stderr, "uidemo: unknown option %s\n", key.c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "uidemo: no video: %s\n", SDL_GetError());
        return 1;
    }
    // SDL applies these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("uidemo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL);
    // A failed window leaves the context null too, so one check covers both failures.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "uidemo: no GL ES 3 context: %s\n", SDL_GetError());
        return 1;
    }
    // Set before any text exists. Other codes leave the language as it is.
    if (language == "ja") engine::TextMetrics::SetLanguage(engine::SystemLanguage::Japanese);
    if (language == "ko") engine::TextMetrics::SetLanguage(engine::SystemLanguage::Korean);
    if (language == "zh-tw") engine::TextMetrics::SetLanguage(engine::SystemLanguage::ChineseTraditional);

    engine::Screen::SetSize(width, height);
    engine::InstallEngineSystems();
    // Needs the GL context created above, which SDL has made current, and has to succeed before
    // the scene is built and drawn.
    if (!engine::GlDevice::Open(width, height, 1) || !engine::UiRenderer::Install()) return 1;
    BuildDemoScene(scroll);
    for (int f = 0; f < frames; ++f) {
        SDL_Event event;
        // Empties the event queue so that the system sees a responsive window. The events are
        // dropped, so closing the window does not end the run; only the frame count does.
        while (SDL_PollEvent(&event)) {
        }
        // A fixed step instead of measured time, so what the last frame shows depends on the
        // number of frames and not on the speed of the machine.
        engine::World::Get().Frame(1.0f / 60.0f);
        engine::GlDevice::BlitToWindow();
        SDL_GL_SwapWindow(window);
    }
    std::printf("uidemo: %d batches, %d triangles\n", engine::UiRenderer::lastBatchCount(),
                engine::UiRenderer::lastTriangleCount());
    // A failed screenshot only changes the exit code, and the shutdown below still runs.
    int code = 0;
    if (!screenshot.empty() && !SavePng(screenshot, crop)) {
        std::fprintf(stderr, "uidemo: screenshot failed\n");
        code = 1;
    }
    // Shutdown goes in the reverse order of setup: the scene's objects go while the device and
    // context still exist, then the device, the context and the window.
    engine::World::Get().Reset();
    engine::GlDevice::Close();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}
