/*
 * Renders the frame off screen by running registered draw passes, then hands the finished picture
 * to the window or to a pixel buffer. Open builds the targets and hooks DrawFrame into the World's
 * Draw phase; DrawFrame clears, runs the passes by order and, with multisampling, resolves into
 * the single-sample target. BlitToWindow and ReadFrame read only that resolved target, so they
 * belong after the Draw phase. The functions share one DeviceState, and the GL calls need the
 * context to be current.
 */
#include "engine/gl/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

namespace {

struct Pass {
    int id;
    int order;
    std::string name;
    std::function<void()> draw;
};

// GL names owned by hand: copying a Target copies the names, not the GL objects, so just one copy
// may be deleted. Zero means not created.
struct Target {
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depthStencil = 0;
};

struct DeviceState {
    bool open = false;
    int width = 0;
    int height = 0;
    float pixelScale = 1;
    int samples = 0;
    // Drawn into; multisampled when samples > 0, else the same as resolved.
    Target draw;
    // The finished frame, single-sample.
    Target resolved;
    // Id of the hook in World, or -1 for none; World hands out ids from 1.
    int drawHook = -1;
    std::vector<Pass> passes;
    std::vector<std::pair<int, std::function<void()>>> releasers;
    // Shared by passes and release handlers, so an id from one list never matches an entry in the
    // other.
    int nextId = 1;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

// Skips names that are zero, so it also cleans up a target that was only partly built, and
// clearing the struct makes a second call harmless.
void DeleteTarget(Target& pTarget) {
    if (pTarget.fbo) glDeleteFramebuffers(1, &pTarget.fbo);
    if (pTarget.color) glDeleteRenderbuffers(1, &pTarget.color);
    if (pTarget.depthStencil) glDeleteRenderbuffers(1, &pTarget.depthStencil);
    pTarget = {};
}

// Returns false when the framebuffer is incomplete but leaves the created names in pTarget, so the
// caller has to delete them. With pSamples 0 the multisample storage calls give ordinary
// single-sample storage.
bool MakeTarget(Target& pTarget, int pWidth, int pHeight, int pSamples, bool pDepth) {
    glGenFramebuffers(1, &pTarget.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, pTarget.fbo);
    glGenRenderbuffers(1, &pTarget.color);
    glBindRenderbuffer(GL_RENDERBUFFER, pTarget.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, pSamples, GL_RGBA8, pWidth, pHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, pTarget.color);
    if (pDepth) {
        glGenRenderbuffers(1, &pTarget.depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, pTarget.depthStencil);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, pSamples, GL_DEPTH24_STENCIL8, pWidth, pHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, pTarget.depthStencil);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

void DeleteTargets() {
    DeviceState& s = State();
    // Without multisampling both structs hold the same names, which must be deleted once only.
    if (s.draw.fbo != s.resolved.fbo) DeleteTarget(s.draw);
    DeleteTarget(s.resolved);
    s.draw = {};
}

bool MakeTargets() {
    DeviceState& s = State();
    // Storage is at least 1x1, since a framebuffer with a zero-sized attachment is incomplete.
    int w = std::max(1, s.width), h = std::max(1, s.height);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // At most 4 samples: a limit of 8 gives 4, a limit of 2 gives 2.
    s.samples = std::min(4, int(maxSamples));
    if (s.samples > 0) {
        // The resolved target needs no depth here, because it only receives the colour blit. If
        // the first call fails the second is skipped, and deleting the untouched target below does
        // nothing.
        bool ok = MakeTarget(s.draw, w, h, s.samples, true) && MakeTarget(s.resolved, w, h, 0, false);
        if (ok) return true;
        Log::Warning("multisampled frame target not available; drawing without it");
        DeleteTarget(s.draw);
        DeleteTarget(s.resolved);
    }
    s.samples = 0;
    // Passes draw straight into this target, so now it carries depth and stencil itself.
    if (!MakeTarget(s.resolved, w, h, 0, true)) {
        Log::Error("the frame target is incomplete");
        DeleteTarget(s.resolved);
        return false;
    }
    s.draw = s.resolved;
    return true;
}

// Works on a copy, so a pass may add or remove passes while DrawFrame is looping; the change shows
// next frame. The stable sort keeps equal orders as added: A(10), B(0), C(10) run as B, A, C.
std::vector<Pass> SortedPasses() {
    std::vector<Pass> passes = State().passes;
    std::stable_sort(passes.begin(), passes.end(), [](const Pass& a, const Pass& b) { return a.order < b.order; });
    return passes;
}

}  // namespace

bool GlDevice::Available() { return State().open; }
int GlDevice::Width() { return State().width; }
int GlDevice::Height() { return State().height; }
float GlDevice::PixelScale() { return State().pixelScale; }
float GlDevice::Seconds() { return float(Time::unscaledTime()); }
int GlDevice::Samples() { return State().samples; }
// Changes when the targets are rebuilt, and is 0 while the device is closed, so read it afresh
// rather than keeping it.
unsigned int GlDevice::FrameFramebuffer() { return State().draw.fbo; }

int GlDevice::AddPass(int pOrder, std::string pName, std::function<void()> pDraw) {
    DeviceState& s = State();
    int id = s.nextId++;
    s.passes.push_back({id, pOrder, std::move(pName), std::move(pDraw)});
    return id;
}

int GlDevice::AddOverlayPass(std::function<void()> pDraw) { return AddPass(kOverlayPass, "overlay", std::move(pDraw)); }

void GlDevice::RemovePass(int pId) {
    std::erase_if(State().passes, [pId](const Pass& p) { return p.id == pId; });
}

std::vector<std::string> GlDevice::PassOrder() {
    std::vector<std::string> names;
    for (const Pass& p : SortedPasses()) names.push_back(p.name);
    return names;
}

int GlDevice::AddReleaseHandler(std::function<void()> pRelease) {
    DeviceState& s = State();
    int id = s.nextId++;
    s.releasers.emplace_back(id, std::move(pRelease));
    return id;
}

void GlDevice::RemoveReleaseHandler(int pId) {
    std::erase_if(State().releasers, [pId](const auto& r) { return r.first == pId; });
}

// Puts the GL state that passes commonly change back to a known start, with the draw target bound.
// DrawFrame relies on it before clearing, because glClear obeys the scissor test and the colour,
// depth and stencil masks.
void GlDevice::ResetState() {
    DeviceState& s = State();
    if (!s.open) return;
    glBindFramebuffer(GL_FRAMEBUFFER, s.draw.fbo);
    glViewport(0, 0, s.width, s.height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Clockwise triangles are the front faces here, the reverse of GL's own default.
    glFrontFace(GL_CW);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glBindVertexArray(0);
}

bool GlDevice::Open(int pWidth, int pHeight, float pPixelScale) {
    DeviceState& s = State();
    if (s.open) Close();
    // epoxy reports the version as major * 10 + minor, so ES 2.0 gives 20 and is refused; desktop
    // GL is not checked by version.
    if (!epoxy_is_desktop_gl() && epoxy_gl_version() < 30) {
        Log::Error("the GL context is older than OpenGL ES 3.0 (version " + std::to_string(epoxy_gl_version()) + ")");
        return false;
    }
    s.width = pWidth;
    s.height = pHeight;
    s.pixelScale = pPixelScale > 0 ? pPixelScale : 1;
    if (!MakeTargets()) return false;
    s.open = true;
    s.drawHook = World::Get().AddPhaseHook(FramePhase::Draw, [] { DrawFrame(); });
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    Log::Info(std::string("GL: ") + (version ? version : "?") + " on " + (renderer ? renderer : "?") + ", " +
              std::to_string(pWidth) + "x" + std::to_string(pHeight) + " pixels, " + std::to_string(s.samples) +
              "x multisampling");
    return true;
}

// The pixel scale is taken even when the size is unchanged. A zero or negative size keeps the
// present targets.
void GlDevice::Resize(int pWidth, int pHeight, float pPixelScale) {
    DeviceState& s = State();
    if (pPixelScale > 0) s.pixelScale = pPixelScale;
    if (!s.open || (pWidth == s.width && pHeight == s.height) || pWidth <= 0 || pHeight <= 0) return;
    s.width = pWidth;
    s.height = pHeight;
    DeleteTargets();
    if (!MakeTargets()) {
        Log::Error("the frame target could not follow the new window size; drawing stops");
        World::Get().RemovePhaseHook(s.drawHook);
        s.drawHook = -1;
        s.open = false;
    }
}

void GlDevice::Close() {
    DeviceState& s = State();
    if (!s.open && !s.resolved.fbo) return;
    // Iterates a copy, so a handler may remove itself while running. Handlers run before the
    // targets go and while the device still counts as open; passes and handlers stay registered
    // for a later Open.
    auto releasers = s.releasers;
    for (auto& [id, release] : releasers) release();
    DeleteTargets();
    if (s.drawHook >= 0) World::Get().RemovePhaseHook(s.drawHook);
    s.drawHook = -1;
    s.open = false;
}

void GlDevice::DrawFrame() {
    DeviceState& s = State();
    if (!s.open) return;
    ResetState();
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (const Pass& p : SortedPasses()) {
        // Each pass starts from the same state and need not restore what it changed.
        ResetState();
        p.draw();
        if (GLenum error = glGetError(); error != GL_NO_ERROR) {
            Log::Warning("GL error " + std::to_string(error) + " in the " + p.name + " pass");
            // GL can hold several error flags; emptying them keeps this pass's errors from being
            // reported against the next one.
            while (glGetError() != GL_NO_ERROR) {
            }
        }
    }
    // A scissor left on by the last pass would clip the blit below.
    ResetState();
    if (s.draw.fbo != s.resolved.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.draw.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolved.fbo);
        // Source and destination rectangles match because a multisample resolve cannot scale.
        glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void GlDevice::BlitToWindow() {
    DeviceState& s = State();
    if (!s.open) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolved.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// When the device is closed the outputs stay untouched; after a GL error the size is already set
// but pRgba is not.
bool GlDevice::ReadFrame(std::vector<unsigned char>& pRgba, int& pWidth, int& pHeight) {
    DeviceState& s = State();
    if (!s.open) return false;
    pWidth = s.width;
    pHeight = s.height;
    size_t row = size_t(s.width) * 4;
    std::vector<unsigned char> upsideDown(row * size_t(s.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolved.fbo);
    // Rows must follow each other without padding, as the row arithmetic below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, upsideDown.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) return false;
    // GL rows start at the bottom; images start at the top.
    pRgba.resize(upsideDown.size());
    // With a height of 3, output rows 0, 1, 2 come from GL rows 2, 1, 0.
    for (int y = 0; y < s.height; ++y)
        std::memcpy(pRgba.data() + size_t(y) * row, upsideDown.data() + size_t(s.height - 1 - y) * row, row);
    return true;
}

}  // namespace engine
