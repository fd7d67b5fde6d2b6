#include "engine/render/gl/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlProgramCache.h"

namespace engine {

namespace {

struct Pass {
    int id;
    int order;
    std::string name;
    std::function<void()> draw;
    GlDevice::Signature prepare;
    // Set by MarkFlat while this pass is prepared.
    bool flat = false;
    // Set while it is prepared: it named what changed (Changed), or asked for a whole frame.
    bool namesChanges = false;
    bool changedEverywhere = false;
    // Set while an overlay pass is prepared: it named what it draws (OverlayDraws).
    bool namesOverlay = false;
};

// A frame whose changed tiles cover more than this share of it is drawn whole: masking the rest
// would save little.
constexpr float kWholeFrameShare = 0.8f;

// After this long without a change to the picture the ambient animation slows down, reaching a
// stop kAmbientSlowing later.
constexpr double kAmbientRest = 1.0;
constexpr double kAmbientSlowing = 0.75;

std::uint64_t Mix(std::uint64_t pHash, std::uint64_t pValue) {
    pHash ^= pValue + 0x9E3779B97F4A7C15ull + (pHash << 6) + (pHash >> 2);
    return pHash * 0xBF58476D1CE4E5B9ull;
}

struct Target {
    GLuint fbo = 0;
    GLuint color = 0;         // renderbuffer, or texture when colorTexture
    GLuint depthStencil = 0;
    bool colorTexture = false;
};

// Edge smoothing of the finished 3D picture: finds edges by the luma contrast of a pixel's
// neighbours and blends along them (a fast approximate antialiasing filter).
const char* kSmoothVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The edge filter and its copy are drawn as a list of rectangles (clip space), two triangles
// each, the corners from the vertex index: no vertex buffer.
constexpr int kMaxFilterRects = 128;
// The filter's regions are kept as tiles of this many pixels a side.
constexpr int kFilterTile = 8;
static_assert(kFilterTile == GlDevice::kChangeTile, "changes are kept in the filter's tiles");

// The rectangles lie at the near plane: the window they are drawn to has no depth, and the kept
// tiles' stamp (KeepUnchanged) draws them into the 3D frame target's depth.
const char* kRectsVertex = R"(
uniform vec4 uRects[128];  // x0, y0, x1, y1 in clip space
out vec2 vUv;
void main() {
    const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0));
    vec4 r = uRects[gl_VertexID / 6];
    vec2 p = mix(r.xy, r.zw, corners[gl_VertexID % 6]);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, -1.0, 1.0);
}
)";

// Puts the finished frame on the window, texel for texel. A drawn copy rather than a
// framebuffer blit: software rasterisers build a generic blit pipeline on first use, which
// costs more than this one small shader.
const char* kPresentFragment = R"(
out vec4 fragColor;
uniform sampler2D uFrame;
void main() { fragColor = vec4(texelFetch(uFrame, ivec2(gl_FragCoord.xy), 0).rgb, 1.0); }
)";

const char* kSmoothFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uFrame;
uniform vec2 uTexel;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    // The edge test reads whole texels (one fetch each); only edge pixels pay for filtered reads.
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uFrame, 0) - 1;
    vec3 m = texelFetch(uFrame, p, 0).rgb;
    float lm = luma(m);
    float nw = luma(texelFetch(uFrame, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float ne = luma(texelFetch(uFrame, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float sw = luma(texelFetch(uFrame, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float se = luma(texelFetch(uFrame, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.04, hi * 0.12)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-6.0), vec2(6.0)) * uTexel;
    vec3 a = 0.5 * (texture(uFrame, vUv - dir * (1.0 / 6.0)).rgb + texture(uFrame, vUv + dir * (1.0 / 6.0)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uFrame, vUv - dir * 0.5).rgb + texture(uFrame, vUv + dir * 0.5).rgb);
    float lb = luma(b);
    fragColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)";

// A rectangle of filter tiles still growing downwards: its first and end column, and where it
// starts in the list of rectangles.
struct OpenRun {
    int x0, x1;
    std::size_t at;
};

// A rectangle of whole tiles [x0, x1) x [y0, y1), rows from the bottom.
struct TileRect {
    int x0, y0, x1, y1;
};

struct DeviceState {
    bool open = false;
    int width = 0;
    int height = 0;
    float pixelScale = 1;
    int samples = 0;
    GlDevice::Smoothing smoothing = GlDevice::Smoothing::Multisample;
    // Drawn into: multisampled when samples > 0; a texture the edge filter reads when
    // smoothing by filter; else the same as resolved.
    Target draw;
    // The finished frame, single-sample; none when the filter finishes the frame on the window.
    Target resolved;
    // The edge filter writes the frame straight into the window's framebuffer and the overlay
    // passes draw over it there: no copy per frame, no second frame-sized texture. A frame
    // read back (screenshots) is drawn once more into `capture` for that.
    bool direct = false;
    // Where the edge filter and the overlay passes put the finished frame: the window (0), or
    // `capture` while a frame is read back.
    GLuint finishTarget = 0;
    Target capture;
    // The target bound for the pass being drawn; kDrawTarget: the 3D frame target.
    static constexpr GLint kDrawTarget = -1;
    GLint passTarget = kDrawTarget;
    // The edge filter's program, built when a frame first needs it (a flat frame does not).
    GlProgram smooth;
    bool smoothTried = false;
    GlProgram present;
    bool presentTried = false;
    // Where this frame's edges can be (see SmoothRegion): one flag per tile, and whether any
    // pass limited the filter this frame or asked for all of it.
    std::vector<std::uint8_t> edgeTiles;
    int tilesX = 0;
    int tilesY = 0;
    bool smoothLimited = false;
    bool smoothEverywhere = false;
    // The copy of the picture outside those tiles, and the rectangles of both (kept buffers).
    GlProgram copy;
    bool copyTried = false;
    std::vector<float> smoothRects;
    std::vector<float> copyRects;
    std::vector<OpenRun> openRuns;
    std::vector<OpenRun> nextRuns;
    float smoothedShare = 1.0f;
    // Drawing only what changed: one flag per tile, set where a pass named a change this frame;
    // whether the 3D frame target still holds the picture of the frame last drawn; whether this
    // frame draws only the changed tiles (the rest masked by KeepUnchanged), or must be
    // drawn whole; and the share of the frame drawn again.
    std::vector<std::uint8_t> changedTiles;
    // Tiles that change with the ambient clock, and its time in the frame last drawn.
    std::vector<std::uint8_t> timedTiles;
    float drawnSeconds = -1.0f;
    bool pictureKept = false;
    bool partial = false;
    bool forceWhole = false;
    float redrawnShare = 1.0f;
    // The window's own picture (SetWindowKeepsPicture): whether presents keep the back buffer's
    // picture, and whether it holds the frame last finished there. For that frame: the hashes of
    // what the overlay drew over each tile, and which tiles the filter ran over (1) or copied (0).
    bool windowKeeps = false;
    bool windowValid = false;
    std::vector<std::uint64_t> lastOverlayTiles;
    std::vector<std::uint8_t> lastEdgeTiles;
    // This frame: the overlay's hashes per tile, whether every overlay pass named what it draws,
    // whether only part of the window is finished, and where (1: finished again, as rectangles
    // for the overlay's scissor); the share finished again.
    std::vector<std::uint64_t> overlayTiles;
    bool overlayNamed = false;
    bool windowPartial = false;
    std::vector<std::uint8_t> windowTiles;
    std::vector<GlDevice::PixelRect> overlayRects;
    std::vector<std::uint8_t> filterTiles;
    std::vector<TileRect> tileRects;
    float windowShare = 1.0f;
    // The tiles finished since the last present (or all of them).
    std::vector<std::uint8_t> damageTiles;
    bool damageWhole = true;
    std::vector<float> keptRects;
    GLuint emptyVao = 0;
    int drawHook = -1;
    // Passes in drawing order (kept sorted as passes come and go, not sorted per frame).
    std::vector<Pass> passes;
    // Draw on demand: the signature of the picture last finished, without and with the
    // ambient time, how long the picture has not changed, and the ambient clock.
    bool drawnOnce = false;
    bool redraw = true;
    bool drawn = false;
    std::uint64_t lastScene = 0;
    std::uint64_t lastFrame = 0;
    double restSeconds = 0;
    double ambientSeconds = 0;
    long long framesDrawn = 0;
    // A frame was drawn since the device opened: the program cache is written from the next
    // frame on.
    bool shownOnce = false;
    // The pass being prepared (for MarkFlat), and whether the frame last prepared skips the
    // edge filter because nothing below the overlay has edges.
    Pass* preparing = nullptr;
    bool flat = false;
    // Warm-up steps in the order added; the front one runs next.
    std::vector<std::function<bool()>> warmUps;
    bool filterWarm = false;
    std::vector<std::pair<int, std::function<void()>>> releasers;
    int nextId = 1;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

void DeleteTarget(Target& pTarget) {
    if (pTarget.fbo) glDeleteFramebuffers(1, &pTarget.fbo);
    if (pTarget.color && pTarget.colorTexture) glDeleteTextures(1, &pTarget.color);
    if (pTarget.color && !pTarget.colorTexture) glDeleteRenderbuffers(1, &pTarget.color);
    if (pTarget.depthStencil) glDeleteRenderbuffers(1, &pTarget.depthStencil);
    pTarget = {};
}

bool MakeTarget(Target& pTarget, int pWidth, int pHeight, int pSamples, bool pDepth, bool pTexture = false) {
    glGenFramebuffers(1, &pTarget.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, pTarget.fbo);
    if (pTexture) {
        pTarget.colorTexture = true;
        glGenTextures(1, &pTarget.color);
        glBindTexture(GL_TEXTURE_2D, pTarget.color);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, pWidth, pHeight);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pTarget.color, 0);
    } else {
        glGenRenderbuffers(1, &pTarget.color);
        glBindRenderbuffer(GL_RENDERBUFFER, pTarget.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, pSamples, GL_RGBA8, pWidth, pHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, pTarget.color);
    }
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
    if (s.draw.fbo != s.resolved.fbo) DeleteTarget(s.draw);
    DeleteTarget(s.resolved);
    DeleteTarget(s.capture);
    s.draw = {};
}

bool MakeTargets() {
    DeviceState& s = State();
    int w = std::max(1, s.width), h = std::max(1, s.height);
    s.pictureKept = false;
    s.samples = 0;
    s.direct = false;
    if (s.smoothing == GlDevice::Smoothing::Filter) {
        if (MakeTarget(s.draw, w, h, 0, true, true)) {
            s.direct = true;
            return true;
        }
        Log::Warning("the edge-smoothing frame target is not available; drawing without it");
        DeleteTarget(s.draw);
        DeleteTarget(s.resolved);
        s.smoothing = GlDevice::Smoothing::None;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (s.smoothing == GlDevice::Smoothing::Multisample) s.samples = std::min(4, int(maxSamples));
    if (s.samples > 0) {
        bool ok = MakeTarget(s.draw, w, h, s.samples, true) && MakeTarget(s.resolved, w, h, 0, false, true);
        if (ok) return true;
        Log::Warning("multisampled frame target not available; drawing without it");
        DeleteTarget(s.draw);
        DeleteTarget(s.resolved);
    }
    s.samples = 0;
    if (!MakeTarget(s.resolved, w, h, 0, true, true)) {
        Log::Error("the frame target is incomplete");
        DeleteTarget(s.resolved);
        return false;
    }
    s.draw = s.resolved;
    return true;
}

const std::vector<Pass>& SortedPasses() { return State().passes; }

// Runs the passes and the edge filter into the frame target; the window or `capture` gets
// the finished frame.
void Render();

// What a frame's signature starts from: the frame's size and smoothing.
std::uint64_t SceneSeed() {
    const DeviceState& s = State();
    return Mix(std::uint64_t(s.width) << 32 | std::uint32_t(s.height), std::uint64_t(s.smoothing));
}

// Runs every pass's prepare step, mixing their signatures into pHash, and works out whether
// the frame is flat (every pass below the overlay marked it so).
void PrepareAll(std::uint64_t& pHash) {
    DeviceState& s = State();
    bool flat = true;
    s.tilesX = (std::max(1, s.width) + kFilterTile - 1) / kFilterTile;
    s.tilesY = (std::max(1, s.height) + kFilterTile - 1) / kFilterTile;
    s.changedTiles.assign(std::size_t(s.tilesX) * std::size_t(s.tilesY), 0);
    s.timedTiles.assign(s.changedTiles.size(), 0);
    s.overlayTiles.assign(s.changedTiles.size(), 0);
    bool overlayNamed = true;
    for (Pass& p : s.passes) {
        p.flat = false;
        p.namesChanges = false;
        p.changedEverywhere = false;
        p.namesOverlay = false;
        s.preparing = &p;
        pHash = Mix(pHash, p.prepare ? p.prepare() : std::uint64_t(s.framesDrawn) + 1);
        if (p.order < GlDevice::kOverlayPass && !p.flat) flat = false;
        if (p.order >= GlDevice::kOverlayPass && !p.namesOverlay) overlayNamed = false;
    }
    s.preparing = nullptr;
    s.overlayNamed = overlayNamed;
    s.flat = flat;
    pHash = Mix(pHash, flat);
}

// Builds the edge filter's program on first use; when it does not build, the 3D picture is
// drawn without smoothing from then on. True when the filter is there to use.
bool EnsureFilter() {
    DeviceState& s = State();
    if (s.smoothing != GlDevice::Smoothing::Filter) return false;
    if (!s.smoothTried) {
        s.smoothTried = true;
        if (!s.smooth.Build("edge smoothing", kRectsVertex, kSmoothFragment)) {
            Log::Warning("the edge-smoothing filter does not build; drawing without it");
            DeleteTargets();
            s.smoothing = GlDevice::Smoothing::None;
            if (!MakeTargets()) Log::Error("the frame target is incomplete");
            s.redraw = true;
        }
    }
    return s.smoothing == GlDevice::Smoothing::Filter;
}

// Builds a program of the device once: a failed build is not tried again every frame.
bool EnsureBuilt(GlProgram& pProgram, bool& pTried, const char* pName, const char* pVertex, const char* pFragment) {
    if (!pTried) {
        pTried = true;
        pProgram.Build(pName, pVertex, pFragment);
    }
    return pProgram.Valid();
}

// The copy drawn where the filter has nothing to do, and the stamp of the kept picture's unchanged
// tiles (KeepUnchanged); built with the filter (its warm-up), so that no compile comes later, when
// the board's first frames are drawn.
bool EnsureCopy() {
    DeviceState& s = State();
    return EnsureBuilt(s.copy, s.copyTried, "frame copy", kRectsVertex, kPresentFragment);
}

// Draws pRects (clip-space x0, y0, x1, y1 each) with pProgram reading pFrame (0: nothing), as
// many rectangles a call as the program's array holds.
void DrawRects(const GlProgram& pProgram, const std::vector<float>& pRects, GLuint pFrame) {
    const int total = int(pRects.size() / 4);
    if (total == 0) return;
    pProgram.Use();
    pProgram.SetInt("uFrame", 0);
    GLint rects = pProgram.Uniform("uRects");
    glBindTexture(GL_TEXTURE_2D, pFrame);
    glBindVertexArray(State().emptyVao);
    for (int first = 0; first < total; first += kMaxFilterRects) {
        int count = std::min(kMaxFilterRects, total - first);
        glUniform4fv(rects, count, pRects.data() + std::size_t(first) * 4);
        glDrawArrays(GL_TRIANGLES, 0, 6 * count);
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The same, reading the 3D picture.
void DrawRects(const GlProgram& pProgram, const std::vector<float>& pRects) {
    DrawRects(pProgram, pRects, State().draw.color);
}

// Makes pRects the rectangles of whole tiles covering the tiles whose flag is pValue: runs along
// each tile row, a run merged with the one below it when they span the same columns. False when
// there would be more than pMaxRects.
bool TileRuns(std::vector<TileRect>& pRects, std::uint8_t pValue, const std::vector<std::uint8_t>& pTiles,
              std::size_t pMaxRects) {
    DeviceState& s = State();
    pRects.clear();
    // Open rectangles from the previous tile row, and those of this row (kept buffers).
    std::vector<OpenRun>& open = s.openRuns;
    std::vector<OpenRun>& next = s.nextRuns;
    open.clear();
    for (int ty = 0; ty < s.tilesY; ++ty) {
        next.clear();
        const std::uint8_t* row = pTiles.data() + std::size_t(ty) * std::size_t(s.tilesX);
        for (int tx = 0; tx < s.tilesX;) {
            if (row[tx] != pValue) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < s.tilesX && row[end] == pValue) ++end;
            auto above = std::find_if(open.begin(), open.end(), [&](const OpenRun& o) { return o.x0 == tx && o.x1 == end; });
            if (above != open.end()) {
                pRects[above->at].y1 = ty + 1;
                next.push_back(*above);
            } else {
                if (pRects.size() >= pMaxRects) return false;
                next.push_back({tx, end, pRects.size()});
                pRects.push_back({tx, ty, end, ty + 1});
            }
            tx = end;
        }
        std::swap(open, next);
    }
    return true;
}

// As TileRuns, the rectangles in clip space (x0, y0, x1, y1 each), as DrawRects takes them.
bool AddRuns(std::vector<float>& pRects, std::uint8_t pValue, const std::vector<std::uint8_t>& pTiles,
             std::size_t pMaxRects = kMaxFilterRects) {
    DeviceState& s = State();
    pRects.clear();
    bool fit = TileRuns(s.tileRects, pValue, pTiles, pMaxRects);
    const float sx = 2.0f * kFilterTile / float(std::max(1, s.width));
    const float sy = 2.0f * kFilterTile / float(std::max(1, s.height));
    for (const TileRect& r : s.tileRects)
        pRects.insert(pRects.end(), {-1.0f + float(r.x0) * sx, -1.0f + float(r.y0) * sy,
                                     std::min(1.0f, -1.0f + float(r.x1) * sx), std::min(1.0f, -1.0f + float(r.y1) * sy)});
    return fit;
}

// As TileRuns, the rectangles in frame pixels, cut at the frame's edges.
void PixelRuns(std::vector<GlDevice::PixelRect>& pRects, const std::vector<std::uint8_t>& pTiles) {
    DeviceState& s = State();
    pRects.clear();
    TileRuns(s.tileRects, 1, pTiles, pTiles.size());
    for (const TileRect& r : s.tileRects)
        pRects.push_back({r.x0 * kFilterTile, r.y0 * kFilterTile, std::min(s.width, r.x1 * kFilterTile),
                          std::min(s.height, r.y1 * kFilterTile)});
}

// Builds the driver's pipeline for the edge filter as a 3D frame draws it: into the window's
// back buffer, one pixel, at the start of a flat frame about to be drawn (which clears it).
void WarmUpFilter() {
    DeviceState& s = State();
    s.filterWarm = true;
    if (!EnsureFilter() || !s.direct) return;
    s.passTarget = GLint(s.finishTarget);
    GlDevice::ResetState();
    glViewport(0, 0, 1, 1);
    const std::vector<float> whole = {-1.0f, -1.0f, 1.0f, 1.0f};
    DrawRects(s.smooth, whole);
    if (EnsureCopy()) DrawRects(s.copy, whole);
    s.passTarget = DeviceState::kDrawTarget;
}

// One warm-up step of a pass, into the 3D frame target, which a flat frame leaves unused.
void WarmUpStep() {
    DeviceState& s = State();
    if (s.warmUps.empty()) return;
    s.passTarget = DeviceState::kDrawTarget;
    GlDevice::ResetState();
    glViewport(0, 0, 1, 1);
    // The step draws into the frame target: its picture is no longer last frame's.
    s.pictureKept = false;
    std::function<bool()> step = std::move(s.warmUps.front());
    s.warmUps.erase(s.warmUps.begin());
    if (step()) s.warmUps.insert(s.warmUps.begin(), std::move(step));
    GlDevice::ResetState();
    while (glGetError() != GL_NO_ERROR) {
    }
    // What it built is kept for the next start too.
    GlProgramCache::SaveIfChanged();
}

}  // namespace

bool GlDevice::Available() { return State().open; }
int GlDevice::Width() { return State().width; }
int GlDevice::Height() { return State().height; }
float GlDevice::PixelScale() { return State().pixelScale; }
float GlDevice::Seconds() { return float(State().ambientSeconds); }
bool GlDevice::FrameDrawn() { return State().drawn; }
void GlDevice::RequestRedraw() {
    DeviceState& s = State();
    s.redraw = true;
    // The window's picture may be gone too.
    s.windowValid = false;
}
long long GlDevice::FramesDrawn() { return State().framesDrawn; }
int GlDevice::Samples() { return State().samples; }
unsigned int GlDevice::FrameFramebuffer() {
    DeviceState& s = State();
    return s.passTarget == DeviceState::kDrawTarget ? s.draw.fbo : GLuint(s.passTarget);
}
unsigned int GlDevice::OverlayFramebuffer() {
    const DeviceState& s = State();
    if (s.smoothing == Smoothing::Filter) return s.direct ? s.finishTarget : s.resolved.fbo;
    return s.draw.fbo;
}
GlDevice::Smoothing GlDevice::EdgeSmoothing() { return State().smoothing; }

GlDevice::Smoothing GlDevice::PreferredSmoothing(const char* pRenderer) {
    std::string name = pRenderer ? pRenderer : "";
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer"})
        if (name.find(software) != std::string::npos) return Smoothing::Filter;
    return Smoothing::Multisample;
}

int GlDevice::AddPass(int pOrder, std::string pName, std::function<void()> pDraw, Signature pPrepare) {
    DeviceState& s = State();
    int id = s.nextId++;
    // After the passes of the same or a lower order: equal orders draw in the order added.
    auto at = std::upper_bound(s.passes.begin(), s.passes.end(), pOrder,
                               [](int pValue, const Pass& pPass) { return pValue < pPass.order; });
    s.passes.insert(at, {id, pOrder, std::move(pName), std::move(pDraw), std::move(pPrepare)});
    s.redraw = true;
    return id;
}

int GlDevice::AddOverlayPass(std::function<void()> pDraw) { return AddPass(kOverlayPass, "overlay", std::move(pDraw)); }

void GlDevice::RemovePass(int pId) {
    std::erase_if(State().passes, [pId](const Pass& p) { return p.id == pId; });
    State().redraw = true;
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

void GlDevice::MarkFlat() {
    if (Pass* p = State().preparing) p->flat = true;
}

bool GlDevice::LastFrameFlat() { return State().flat; }

void GlDevice::AddWarmUp(std::function<bool()> pStep, bool pFirst) {
    if (!pStep) return;
    auto& steps = State().warmUps;
    steps.insert(pFirst ? steps.begin() : steps.end(), std::move(pStep));
}

bool GlDevice::WarmingUp() {
    const DeviceState& s = State();
    return !s.warmUps.empty() || (s.direct && !s.filterWarm);
}

void GlDevice::RemoveReleaseHandler(int pId) {
    std::erase_if(State().releasers, [pId](const auto& r) { return r.first == pId; });
}

void GlDevice::ResetState() {
    DeviceState& s = State();
    if (!s.open) return;
    glBindFramebuffer(GL_FRAMEBUFFER, FrameFramebuffer());
    glViewport(0, 0, s.width, s.height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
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
    if (!epoxy_is_desktop_gl() && epoxy_gl_version() < 30) {
        Log::Error("the GL context is older than OpenGL ES 3.0 (version " + std::to_string(epoxy_gl_version()) + ")");
        return false;
    }
    s.width = pWidth;
    s.height = pHeight;
    s.pixelScale = pPixelScale > 0 ? pPixelScale : 1;
    s.smoothing = PreferredSmoothing(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (!s.emptyVao) glGenVertexArrays(1, &s.emptyVao);
    if (!MakeTargets()) {
        s.smooth.Release();
        s.present.Release();
        if (s.emptyVao) glDeleteVertexArrays(1, &s.emptyVao);
        s.emptyVao = 0;
        return false;
    }
    s.open = true;
    s.redraw = true;
    s.windowValid = false;
    s.drawnOnce = false;
    s.shownOnce = false;
    s.restSeconds = 0;
    s.ambientSeconds = Time::unscaledTime();
    s.drawHook = World::Get().AddPhaseHook(FramePhase::Draw, [] { DrawFrame(); });
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    Log::Info(std::string("GL: ") + (version ? version : "?") + " on " + (renderer ? renderer : "?") + ", " +
              std::to_string(pWidth) + "x" + std::to_string(pHeight) + " pixels, " +
              (s.smoothing == Smoothing::Filter ? std::string("edges smoothed by filter")
               : s.samples > 0                  ? std::to_string(s.samples) + "x multisampling"
                                                : std::string("no edge smoothing")));
    return true;
}

void GlDevice::Resize(int pWidth, int pHeight, float pPixelScale) {
    DeviceState& s = State();
    if (pPixelScale > 0) s.pixelScale = pPixelScale;
    if (!s.open || (pWidth == s.width && pHeight == s.height) || pWidth <= 0 || pHeight <= 0) return;
    s.width = pWidth;
    s.height = pHeight;
    s.redraw = true;
    s.windowValid = false;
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
    if (!s.open && !s.resolved.fbo && !s.draw.fbo) return;
    // A run that drew a single frame has not saved the programs it built yet.
    GlProgramCache::SaveIfChanged();
    auto releasers = s.releasers;
    for (auto& [id, release] : releasers) release();
    DeleteTargets();
    s.smooth.Release();
    s.smoothTried = false;
    s.present.Release();
    s.presentTried = false;
    s.copy.Release();
    s.copyTried = false;
    s.pictureKept = false;
    s.windowValid = false;
    if (s.emptyVao) glDeleteVertexArrays(1, &s.emptyVao);
    s.emptyVao = 0;
    s.direct = false;
    s.filterWarm = false;
    s.flat = false;
    if (s.drawHook >= 0) World::Get().RemovePhaseHook(s.drawHook);
    s.drawHook = -1;
    s.open = false;
}

void GlDevice::DrawFrame() {
    DeviceState& s = State();
    s.drawn = false;
    if (!s.open) return;
    // What every pass would draw. A pass that cannot tell changes every frame.
    std::uint64_t scene = SceneSeed();
    PrepareAll(scene);
    bool changed = !s.drawnOnce || s.redraw || scene != s.lastScene;
    double dt = Time::unscaledDeltaTime();
    s.restSeconds = changed ? 0.0 : s.restSeconds + dt;
    double rate = std::clamp(1.0 - (s.restSeconds - kAmbientRest) / kAmbientSlowing, 0.0, 1.0);
    s.ambientSeconds += dt * rate;
    // The ambient time counts only while it runs: once it stops, an unchanged scene is the
    // picture already on the window.
    std::uint64_t frame = Mix(scene, std::uint64_t(float(s.ambientSeconds) * 1e6f));
    bool warm = s.framesDrawn > 0 && s.flat;
    if (changed || frame != s.lastFrame) {
        s.lastScene = scene;
        s.lastFrame = frame;
        if (!s.drawnOnce || s.redraw) s.forceWhole = true;
        s.drawnOnce = true;
        s.redraw = false;
        if (warm && !s.filterWarm && s.direct) {
            // The filter's step is this frame's step.
            WarmUpFilter();
            warm = false;
        }
        Render();
        s.drawn = true;
        s.shownOnce = true;
        ++s.framesDrawn;
    }
    // The first frame is shown before any warm-up; later ones (drawn or at rest) take a step.
    if (warm) WarmUpStep();
    // Once the warm-up is done, every program compiled so far is built: the compiler's own
    // state can go (a later compile, rare by then, builds it again).
    if (!WarmingUp()) GlProgram::ReleaseCompiler();
}

namespace {

// Whether this frame may draw only its changed tiles: the edge-filter device with last frame's 3D
// picture still in the frame target, every pass below the overlay naming its changes, and those
// covering less than kWholeFrameShare of the frame.
bool ChoosePartial() {
    DeviceState& s = State();
    if (s.forceWhole || !s.pictureKept || !s.direct || s.smoothing != GlDevice::Smoothing::Filter) return false;
    if (s.changedTiles.size() != std::size_t(s.tilesX) * std::size_t(s.tilesY) || s.changedTiles.empty()) return false;
    if (s.timedTiles.size() == s.changedTiles.size() && GlDevice::Seconds() != s.drawnSeconds)
        for (std::size_t i = 0; i < s.changedTiles.size(); ++i) s.changedTiles[i] |= s.timedTiles[i];
    for (const Pass& p : s.passes)
        if (p.order < GlDevice::kOverlayPass && (!p.namesChanges || p.changedEverywhere)) return false;
    auto changed = std::count(s.changedTiles.begin(), s.changedTiles.end(), std::uint8_t(1));
    if (float(changed) >= kWholeFrameShare * float(s.changedTiles.size())) return false;
    return EnsureCopy();
}

// Masks the tiles that keep last frame's picture: stamped at the near plane into the depth buffer
// with colour writes off, so every surface drawn after fails the depth test there and the
// rasteriser skips its shading for blocks wholly masked. Drawn with the copy's program (with
// colour writes off the rasteriser runs none of its fragment code), so the stamp needs no program
// of its own. The frame target is bound and its depth cleared; leaves the state of ResetState.
void KeepUnchanged() {
    DeviceState& s = State();
    AddRuns(s.keptRects, 0, s.changedTiles, s.changedTiles.size());
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    // Nothing to read: the frame target's own picture must not be bound while it is drawn into.
    DrawRects(s.copy, s.keptRects, 0);
    GlDevice::ResetState();
}

// After a frame finished on the window: what the next frame compares with, and what the next
// present shows.
void FinishedOnWindow() {
    DeviceState& s = State();
    const bool partial = s.windowPartial;
    s.windowPartial = false;
    s.overlayRects.clear();
    if (s.finishTarget != 0) return;
    const std::size_t tiles = s.edgeTiles.size();
    if (s.damageTiles.size() != tiles) {
        s.damageTiles.assign(tiles, 0);
        s.damageWhole = true;
    }
    s.windowShare = 1.0f;
    if (partial) {
        std::size_t finished = 0;
        for (std::size_t i = 0; i < tiles; ++i) {
            s.damageTiles[i] |= s.windowTiles[i];
            finished += s.windowTiles[i];
        }
        s.windowShare = tiles ? float(finished) / float(tiles) : 1.0f;
    } else {
        s.damageWhole = true;
    }
    s.lastOverlayTiles.swap(s.overlayTiles);
    s.lastEdgeTiles = s.edgeTiles;
    // A flat frame too leaves the whole picture on the window.
    s.windowValid = s.windowKeeps && s.direct;
}

void Render() {
    DeviceState& s = State();
    using Smoothing = GlDevice::Smoothing;
    // A flat frame has nothing to smooth: its passes draw straight into the finished frame.
    bool flat = s.flat && s.direct;
    if (!flat) EnsureFilter();
    bool filter = s.smoothing == Smoothing::Filter && !flat;
    s.passTarget = flat ? GLint(s.finishTarget) : DeviceState::kDrawTarget;
    // The passes name where edges can be as they draw.
    s.tilesX = (std::max(1, s.width) + kFilterTile - 1) / kFilterTile;
    s.tilesY = (std::max(1, s.height) + kFilterTile - 1) / kFilterTile;
    // Only the changed tiles when the frame target still holds last frame's picture.
    bool partial = filter && ChoosePartial();
    GlDevice::ResetState();
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1);
    glClearStencil(0);
    glClear((partial ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    s.partial = partial;
    s.redrawnShare = 1.0f;
    if (partial) {
        KeepUnchanged();
        auto changed = std::count(s.changedTiles.begin(), s.changedTiles.end(), std::uint8_t(1));
        s.redrawnShare = float(changed) / float(s.changedTiles.size());
    }
    s.edgeTiles.assign(std::size_t(s.tilesX) * std::size_t(s.tilesY), 0);
    s.smoothLimited = false;
    s.smoothEverywhere = false;
    bool smoothed = false;
    for (const Pass& p : SortedPasses()) {
        // The filter smooths the 3D picture only: the overlay passes (UI with its own soft
        // edges, text) draw over the filtered frame and stay crisp.
        if (filter && !smoothed && p.order >= GlDevice::kOverlayPass) {
            GlDevice::SmoothInto();
            smoothed = true;
        }
        GlDevice::ResetState();
        p.draw();
        if (GLenum error = glGetError(); error != GL_NO_ERROR) {
            Log::Warning("GL error " + std::to_string(error) + " in the " + p.name + " pass");
            while (glGetError() != GL_NO_ERROR) {
            }
        }
    }
    if (filter && !smoothed) GlDevice::SmoothInto();
    GlDevice::ResetState();
    FinishedOnWindow();
    if (!filter && !flat && s.draw.fbo != s.resolved.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.draw.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolved.fbo);
        glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    s.passTarget = DeviceState::kDrawTarget;
    // A filtered frame leaves its whole 3D picture in the frame target for the next one; a flat
    // frame drew elsewhere.
    s.pictureKept = filter && s.direct;
    s.drawnSeconds = GlDevice::Seconds();
    s.partial = false;
    s.forceWhole = false;
    // Programs first built this frame are kept for the next start (a no-op when none were);
    // from the second frame on: writing and syncing the file would hold the first one back.
    if (s.shownOnce) GlProgramCache::SaveIfChanged();
}

}  // namespace

void GlDevice::SmoothRegion(int pX0, int pY0, int pX1, int pY1) {
    DeviceState& s = State();
    if (s.edgeTiles.empty()) return;
    s.smoothLimited = true;
    int tx0 = std::max(0, pX0 / kFilterTile), tx1 = std::min(s.tilesX, (pX1 + kFilterTile - 1) / kFilterTile);
    int ty0 = std::max(0, pY0 / kFilterTile), ty1 = std::min(s.tilesY, (pY1 + kFilterTile - 1) / kFilterTile);
    if (tx0 >= tx1 || ty0 >= ty1) return;
    for (int ty = ty0; ty < ty1; ++ty)
        std::fill_n(s.edgeTiles.begin() + std::ptrdiff_t(ty) * s.tilesX + tx0, tx1 - tx0, std::uint8_t(1));
}

void GlDevice::SmoothEverywhere() { State().smoothEverywhere = true; }

namespace {

// Sets the flags of the tiles the rectangle of frame pixels touches.
void MarkTiles(std::vector<std::uint8_t>& pTiles, int pX0, int pY0, int pX1, int pY1) {
    DeviceState& s = State();
    if (pTiles.size() != std::size_t(s.tilesX) * std::size_t(s.tilesY)) return;
    int tx0 = std::max(0, pX0 / kFilterTile), tx1 = std::min(s.tilesX, (pX1 + kFilterTile - 1) / kFilterTile);
    int ty0 = std::max(0, pY0 / kFilterTile), ty1 = std::min(s.tilesY, (pY1 + kFilterTile - 1) / kFilterTile);
    if (pX1 <= pX0 || pY1 <= pY0 || tx0 >= tx1 || ty0 >= ty1) return;
    for (int ty = ty0; ty < ty1; ++ty)
        std::fill_n(pTiles.begin() + std::ptrdiff_t(ty) * s.tilesX + tx0, tx1 - tx0, std::uint8_t(1));
}

}  // namespace

void GlDevice::Changed(int pX0, int pY0, int pX1, int pY1) {
    DeviceState& s = State();
    if (s.preparing) s.preparing->namesChanges = true;
    MarkTiles(s.changedTiles, pX0, pY0, pX1, pY1);
}

void GlDevice::ChangedOverTime(int pX0, int pY0, int pX1, int pY1) {
    DeviceState& s = State();
    if (s.preparing) s.preparing->namesChanges = true;
    MarkTiles(s.timedTiles, pX0, pY0, pX1, pY1);
}

void GlDevice::ChangedEverywhere() {
    if (Pass* p = State().preparing) p->namesChanges = p->changedEverywhere = true;
}

bool GlDevice::Redrawn(float pX0, float pY0, float pX1, float pY1) {
    const DeviceState& s = State();
    if (!s.partial) return true;
    int tx0 = std::max(0, int(std::floor(pX0)) / kFilterTile);
    int tx1 = std::min(s.tilesX, (int(std::ceil(pX1)) + kFilterTile - 1) / kFilterTile);
    int ty0 = std::max(0, int(std::floor(pY0)) / kFilterTile);
    int ty1 = std::min(s.tilesY, (int(std::ceil(pY1)) + kFilterTile - 1) / kFilterTile);
    for (int ty = ty0; ty < ty1; ++ty) {
        const std::uint8_t* row = s.changedTiles.data() + std::size_t(ty) * std::size_t(s.tilesX);
        for (int tx = tx0; tx < tx1; ++tx)
            if (row[tx]) return true;
    }
    return false;
}

float GlDevice::RedrawnShare() { return State().redrawnShare; }
float GlDevice::WindowRedrawnShare() { return State().windowShare; }
bool GlDevice::WindowKeepsPicture() { return State().windowKeeps; }

void GlDevice::SetWindowKeepsPicture(bool pKeeps) {
    DeviceState& s = State();
    s.windowKeeps = pKeeps;
    s.windowValid = false;
}

namespace {

// Merges rectangles into the rectangle around them, the pair that adds the fewest pixels first,
// until at most pMax are left.
void MergeRects(std::vector<GlDevice::PixelRect>& pRects, std::size_t pMax) {
    using Rect = GlDevice::PixelRect;
    auto area = [](const Rect& pRect) { return std::int64_t(pRect.X1 - pRect.X0) * std::int64_t(pRect.Y1 - pRect.Y0); };
    auto around = [](const Rect& pA, const Rect& pB) {
        return Rect{std::min(pA.X0, pB.X0), std::min(pA.Y0, pB.Y0), std::max(pA.X1, pB.X1), std::max(pA.Y1, pB.Y1)};
    };
    pMax = std::max<std::size_t>(1, pMax);
    while (pRects.size() > pMax) {
        std::size_t bestA = 0, bestB = 1;
        std::int64_t bestAdded = INT64_MAX;
        for (std::size_t a = 0; a < pRects.size(); ++a)
            for (std::size_t b = a + 1; b < pRects.size(); ++b) {
                std::int64_t added = area(around(pRects[a], pRects[b])) - area(pRects[a]) - area(pRects[b]);
                if (added < bestAdded) {
                    bestAdded = added;
                    bestA = a;
                    bestB = b;
                }
            }
        pRects[bestA] = around(pRects[bestA], pRects[bestB]);
        pRects.erase(pRects.begin() + std::ptrdiff_t(bestB));
    }
}

}  // namespace

bool GlDevice::TakeWindowDamage(std::vector<PixelRect>& pRects, std::size_t pMaxRects) {
    DeviceState& s = State();
    pRects.clear();
    const bool kept = s.open && s.windowKeeps && s.direct && s.windowValid;
    if (kept && (s.damageWhole || s.damageTiles.size() != std::size_t(s.tilesX) * std::size_t(s.tilesY)))
        pRects.push_back({0, 0, s.width, s.height});
    else if (kept)
        PixelRuns(pRects, s.damageTiles);
    MergeRects(pRects, pMaxRects);
    std::fill(s.damageTiles.begin(), s.damageTiles.end(), std::uint8_t(0));
    s.damageWhole = false;
    // A swap leaves the back buffer undefined.
    if (!kept) s.windowValid = false;
    return kept;
}

void GlDevice::OverlayDraws(int pX0, int pY0, int pX1, int pY1, std::uint64_t pHash) {
    DeviceState& s = State();
    if (s.preparing) s.preparing->namesOverlay = true;
    if (s.overlayTiles.size() != std::size_t(s.tilesX) * std::size_t(s.tilesY)) return;
    int tx0 = std::max(0, pX0 / kFilterTile), tx1 = std::min(s.tilesX, (pX1 + kFilterTile - 1) / kFilterTile);
    int ty0 = std::max(0, pY0 / kFilterTile), ty1 = std::min(s.tilesY, (pY1 + kFilterTile - 1) / kFilterTile);
    if (pX1 <= pX0 || pY1 <= pY0 || tx0 >= tx1 || ty0 >= ty1) return;
    for (int ty = ty0; ty < ty1; ++ty) {
        std::uint64_t* row = s.overlayTiles.data() + std::size_t(ty) * std::size_t(s.tilesX);
        for (int tx = tx0; tx < tx1; ++tx) row[tx] = Mix(row[tx], pHash);
    }
}

bool GlDevice::OverlayClipped() { return State().windowPartial; }
const std::vector<GlDevice::PixelRect>& GlDevice::OverlayRects() { return State().overlayRects; }
float GlDevice::SmoothedShare() { return State().smoothedShare; }

namespace {

// Whether this frame finishes only part of the window, and which tiles (windowTiles, 1: finished
// again). It may when the window kept the picture of the frame last finished there and this
// frame drew only the changed 3D tiles. A tile is finished again where its 3D picture changed;
// where the filter runs over it and a tile next to it changed (the filter reads a few pixels
// away; the copy reads only its own); where the filter was switched on or off; and where the
// overlay drew something else.
bool ChooseWindowPartial() {
    DeviceState& s = State();
    const std::size_t tiles = s.edgeTiles.size();
    s.windowTiles.assign(tiles, 1);
    if (!s.windowKeeps || !s.windowValid || !s.partial || !s.direct || s.finishTarget != 0 || !s.overlayNamed) return false;
    if (s.changedTiles.size() != tiles || s.overlayTiles.size() != tiles || s.lastEdgeTiles.size() != tiles ||
        s.lastOverlayTiles.size() != tiles)
        return false;
    const int tx = s.tilesX, ty = s.tilesY;
    auto changed = [&](int pX, int pY) {
        return pX >= 0 && pY >= 0 && pX < tx && pY < ty && s.changedTiles[std::size_t(pY) * std::size_t(tx) + std::size_t(pX)];
    };
    for (int y = 0; y < ty; ++y)
        for (int x = 0; x < tx; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(tx) + std::size_t(x);
            bool again = s.changedTiles[i] || s.edgeTiles[i] != s.lastEdgeTiles[i] || s.overlayTiles[i] != s.lastOverlayTiles[i];
            if (!again && s.edgeTiles[i])
                again = changed(x - 1, y - 1) || changed(x, y - 1) || changed(x + 1, y - 1) || changed(x - 1, y) ||
                        changed(x + 1, y) || changed(x - 1, y + 1) || changed(x, y + 1) || changed(x + 1, y + 1);
            s.windowTiles[i] = again;
        }
    return true;
}

}  // namespace

void GlDevice::SmoothInto() {
    DeviceState& s = State();
    s.passTarget = GLint(s.direct ? s.finishTarget : s.resolved.fbo);
    ResetState();
    // Only where edges can be, when the passes said where and the rectangles fit; the rest is
    // a one-fetch copy.
    bool limited = s.smoothLimited && !s.smoothEverywhere && EnsureCopy() && AddRuns(s.smoothRects, 1, s.edgeTiles) &&
                   AddRuns(s.copyRects, 0, s.edgeTiles);
    if (!limited) {
        s.smoothRects.assign({-1.0f, -1.0f, 1.0f, 1.0f});
        s.copyRects.clear();
        // Filtered everywhere: every tile counts as an edge tile for the next frame.
        std::fill(s.edgeTiles.begin(), s.edgeTiles.end(), std::uint8_t(1));
    }
    s.windowPartial = ChooseWindowPartial();
    if (s.windowPartial) {
        // Only the tiles finished again: the filter over their edge tiles, the copy over the rest.
        s.filterTiles.resize(s.edgeTiles.size());
        for (std::size_t i = 0; i < s.edgeTiles.size(); ++i)
            s.filterTiles[i] = !s.windowTiles[i] ? 0 : s.edgeTiles[i] ? 1 : 2;
        AddRuns(s.smoothRects, 1, s.filterTiles, s.filterTiles.size());
        AddRuns(s.copyRects, 2, s.filterTiles, s.filterTiles.size());
        PixelRuns(s.overlayRects, s.windowTiles);
    }
    float area = 0.0f;
    for (std::size_t i = 0; i + 3 < s.smoothRects.size(); i += 4)
        area += (s.smoothRects[i + 2] - s.smoothRects[i]) * (s.smoothRects[i + 3] - s.smoothRects[i + 1]);
    s.smoothedShare = area / 4.0f;
    s.smooth.Use();
    s.smooth.SetVec2("uTexel", Vector2(1.0f / float(std::max(1, s.width)), 1.0f / float(std::max(1, s.height))));
    DrawRects(s.smooth, s.smoothRects);
    DrawRects(s.copy, s.copyRects);
}

void GlDevice::BlitToWindow() {
    DeviceState& s = State();
    if (!s.open || s.direct) return;
    // Built on first use: a frame finished on the window (the edge filter) never needs it.
    if (!s.presentTried) {
        s.presentTried = true;
        s.present.Build("present", kSmoothVertex, kPresentFragment);
    }
    if (!s.present.Valid()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolved.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    s.passTarget = 0;
    ResetState();
    s.present.Use();
    s.present.SetInt("uFrame", 0);
    glBindTexture(GL_TEXTURE_2D, s.resolved.color);
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

bool GlDevice::ReadFrame(std::vector<unsigned char>& pRgba, int& pWidth, int& pHeight) {
    DeviceState& s = State();
    if (!s.open) return false;
    pWidth = s.width;
    pHeight = s.height;
    size_t row = size_t(s.width) * 4;
    std::vector<unsigned char> upsideDown(row * size_t(s.height));
    GLuint source = s.resolved.fbo;
    if (s.direct) {
        // The window's back buffer is gone after the swap: draw the frame again, with the same
        // scene state and time, into a target of its own.
        if (!MakeTarget(s.capture, s.width, s.height, 0, false, true)) {
            DeleteTarget(s.capture);
            return false;
        }
        s.finishTarget = s.capture.fbo;
        // The passes' lists are made afresh: objects drawn last time may be gone since.
        std::uint64_t scene = SceneSeed();
        PrepareAll(scene);
        // The passes now compare their lists with this frame rather than the window's: unless
        // it is the picture last finished there, the next frame finishes the window whole.
        if (scene != s.lastScene || Seconds() != s.drawnSeconds) s.windowValid = false;
        s.forceWhole = true;
        Render();
        s.finishTarget = 0;
        source = s.capture.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, upsideDown.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The frame-sized texture is not kept: screenshots are rare.
    DeleteTarget(s.capture);
    if (glGetError() != GL_NO_ERROR) return false;
    // GL rows start at the bottom; images start at the top.
    pRgba.resize(upsideDown.size());
    for (int y = 0; y < s.height; ++y)
        std::memcpy(pRgba.data() + size_t(y) * row, upsideDown.data() + size_t(s.height - 1 - y) * row, row);
    return true;
}

}  // namespace engine
