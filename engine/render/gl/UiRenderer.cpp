/*
 * Draws the UI as an overlay pass in two halves. PrepareCanvases collects the visible graphics,
 * appends their geometry to one mesh and splits its indices into batches of equal texture, glyph
 * page, clip and view, then returns a signature of the result; DrawCanvases uploads that mesh and
 * issues the draw calls. Vertices carry their kind of drawing, so images, text and shapes can
 * share a program and even a batch. ProgramFor may draw the first frames with a smaller program
 * while the full one waits for a warm-up step. All of this works on the single RendererState that
 * State returns.
 */
#include "engine/render/gl/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/gl/FrameHash.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/SdfSprites.h"
#include "engine/render/gl/TextRenderer.h"
#include "engine/render/gl/UiDrawList.h"
#include "engine/render/gl/UiGeometry.h"
#include "engine/render/gl/UiTextures.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// The attribute locations follow the order of the table in PointAttributes, and the two must be
// changed together. Shape fields are flat, so a triangle takes them from one of its vertices; this
// works because a shape's vertices share the same values. Positions arrive in world space, which
// leaves one matrix per view as the only transform.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_shape;
layout(location = 5) in vec4 a_style;
layout(location = 6) in vec4 a_outlineColor;
layout(location = 7) in vec4 a_shadowColor;
layout(location = 8) in vec4 a_extra;
uniform mat4 u_viewProjection;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_color;
flat out vec4 v_shape;
flat out vec4 v_style;
flat out vec4 v_outlineColor;
flat out vec4 v_shadowColor;
flat out vec4 v_extra;
void main() {
    v_uv = a_uv;
    v_local = a_local;
    v_color = a_color;
    v_shape = a_shape;
    v_style = a_style;
    v_outlineColor = a_outlineColor;
    v_shadowColor = a_shadowColor;
    v_extra = a_extra;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// Shapes are measured in the graphic's own units around its centre; a negative distance is
// inside. Coverage comes from the distance over the size of one screen pixel, so edges are
// smooth at any scale.
constexpr const char* kFragmentShader = R"(
uniform sampler2D u_texture;
// Glyph coverage on a unit of its own, so text, images and shapes share one sampler setup:
// software rasterisers build a pipeline per program and per format of the bound textures.
uniform sampler2D u_glyphs;
in vec2 v_uv;
in vec2 v_local;
in vec4 v_color;
flat in vec4 v_shape;
flat in vec4 v_style;
flat in vec4 v_outlineColor;
flat in vec4 v_shadowColor;
flat in vec4 v_extra;
out vec4 o_color;

#ifdef UI_SHAPES
float box(vec2 p, vec2 half_size, float r) {
    vec2 q = abs(p) - half_size + r;
    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - r;
}

float segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float t = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * t);
}

float cross2(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

#if defined(UI_SHAPE_11) || defined(UI_SHAPE_14)
float triangle(vec2 p, vec2 a, vec2 b, vec2 c) {
    float d = min(segment(p, a, b), min(segment(p, b, c), segment(p, c, a)));
    float s0 = cross2(b - a, p - a), s1 = cross2(c - b, p - b), s2 = cross2(a - c, p - c);
    bool inside = (s0 >= 0.0 && s1 >= 0.0 && s2 >= 0.0) || (s0 <= 0.0 && s1 <= 0.0 && s2 <= 0.0);
    return inside ? -d : d;
}
#endif

#ifdef UI_SHAPE_5
// A star with its first point up: the plane is folded into one half-point wedge, where the
// edge is the segment from the point to the next inner corner.
float star(vec2 p, float radius, float points, float inner) {
    float wedge = 3.14159265 / points;
    float a = atan(p.x, p.y);
    a = abs(mod(a + wedge, 2.0 * wedge) - wedge);
    vec2 q = length(p) * vec2(sin(a), cos(a));
    vec2 tip = vec2(0.0, radius);
    vec2 corner = radius * inner * vec2(sin(wedge), cos(wedge));
    float d = segment(q, tip, corner);
    return cross2(corner - tip, q - tip) < 0.0 ? -d : d;
}
#endif

#ifdef UI_SHAPE_12
float heart(vec2 p, float h) {
    float lobes = min(length(p - vec2(-0.37, 0.22) * h), length(p - vec2(0.37, 0.22) * h)) - 0.43 * h;
    vec2 q = p - vec2(0.0, -0.08) * h;
    q = vec2(q.x + q.y, q.y - q.x) * 0.70710678;
    float body = box(q, vec2(0.5 * h), 0.08 * h);
    float tip = max(body, -p.y - 0.9 * h);
    return min(lobes, tip);
}
#endif

#ifdef UI_SHAPE_8
float lockShape(vec2 p, float h) {
    float body = box(p - vec2(0.0, -0.28 * h), vec2(0.72 * h, 0.56 * h), 0.2 * h);
    vec2 q = p - vec2(0.0, 0.28 * h);
    float radius = 0.42 * h, thick = 0.13 * h;
    float shackle = q.y > 0.0 ? abs(length(q) - radius) - thick
                              : length(vec2(abs(q.x) - radius, q.y - clamp(q.y, -0.4 * h, 0.0))) - thick;
    float hole = min(length(p - vec2(0.0, -0.18 * h)) - 0.13 * h, box(p - vec2(0.0, -0.42 * h), vec2(0.055 * h, 0.17 * h), 0.05 * h));
    return min(max(body, -hole), shackle);
}
#endif

#ifdef UI_SHAPE_13
// A cog: a disc whose edge rises into n flat-topped teeth, with a round hole.
float gear(vec2 p, float h, float n) {
    float a = atan(p.y, p.x);
    float teeth = clamp(cos(a * n) * 2.5, -1.0, 1.0);
    float body = (length(p) - h * (0.76 + 0.14 * teeth)) * 0.8;
    return max(body, h * 0.3 - length(p));
}
#endif

#ifdef UI_SHAPE_14
// A circular arrow turning clockwise: a ring open at the upper right, an arrow head at the
// end of the arc near the top.
float refreshArrow(vec2 p, float h, float w) {
    float radius = h * 0.62;
    float a = degrees(atan(p.y, p.x));
    vec2 head = radius * vec2(cos(radians(80.0)), sin(radians(80.0)));
    vec2 tail = radius * vec2(cos(radians(10.0)), sin(radians(10.0)));
    float arc = (a > 10.0 && a < 80.0) ? min(length(p - head), length(p - tail)) - w : abs(length(p) - radius) - w;
    vec2 along = vec2(sin(radians(80.0)), -cos(radians(80.0)));
    vec2 out_ = vec2(cos(radians(80.0)), sin(radians(80.0)));
    float tip = triangle(p, head + along * 0.42 * h, head + out_ * 0.3 * h, head - out_ * 0.3 * h) - 0.04 * h;
    return min(arc, tip);
}
#endif

// Four rounded squares in a two by two grid.
#ifdef UI_SHAPE_15
float grid(vec2 p, float h) { return box(abs(p) - vec2(0.42 * h), vec2(0.33 * h), 0.12 * h); }
#endif

float shape(int kind, vec2 p) {
    vec2 half_size = v_shape.yz;
    float h = min(half_size.x, half_size.y);
    float w = max(v_style.x, 0.001) * 0.5;
#ifdef UI_SHAPE_2
    if (kind == 2) return box(p, half_size, min(v_shape.w, h));
#endif
#ifdef UI_SHAPE_3
    if (kind == 3) return length(p) - h;
#endif
#ifdef UI_SHAPE_4
    if (kind == 4) return abs(length(p) - (h - w)) - w;
#endif
#ifdef UI_SHAPE_5
    if (kind == 5) return star(p, h * 0.96, v_extra.w, v_style.x) - 0.04 * h;
#endif
#ifdef UI_SHAPE_6
    if (kind == 6) return min(segment(p, vec2(-0.62, 0.02) * h, vec2(-0.18, -0.42) * h),
                              segment(p, vec2(-0.18, -0.42) * h, vec2(0.64, 0.48) * h)) - w;
#endif
#ifdef UI_SHAPE_7
    if (kind == 7) return min(segment(p, vec2(-0.7, 0.0) * h, vec2(0.62, 0.0) * h),
                              min(segment(p, vec2(0.62, 0.0) * h, vec2(0.14, 0.48) * h),
                                  segment(p, vec2(0.62, 0.0) * h, vec2(0.14, -0.48) * h))) - w;
#endif
#ifdef UI_SHAPE_8
    if (kind == 8) return lockShape(p, h);
#endif
#ifdef UI_SHAPE_9
    if (kind == 9) return min(segment(p, vec2(-0.6) * h, vec2(0.6) * h),
                              segment(p, vec2(-0.6, 0.6) * h, vec2(0.6, -0.6) * h)) - w;
#endif
#ifdef UI_SHAPE_10
    if (kind == 10) return min(segment(p, vec2(-0.7, 0.0) * h, vec2(0.7, 0.0) * h),
                               segment(p, vec2(0.0, -0.7) * h, vec2(0.0, 0.7) * h)) - w;
#endif
#ifdef UI_SHAPE_11
    if (kind == 11) return triangle(p, vec2(0.74, 0.0) * h, vec2(-0.5, 0.78) * h, vec2(-0.5, -0.78) * h) - 0.1 * h;
#endif
#ifdef UI_SHAPE_13
    if (kind == 13) return gear(p, h, v_extra.w);
#endif
#ifdef UI_SHAPE_14
    if (kind == 14) return refreshArrow(p, h, w);
#endif
#ifdef UI_SHAPE_15
    if (kind == 15) return grid(p, h);
#endif
#ifdef UI_SHAPE_12
    return heart(p, h);
#else
    // A kind this program was not made for is never sent to it.
    return 1e6;
#endif
}
#endif

void main() {
    int kind = int(v_shape.x + 0.5);
#ifdef UI_IMAGES
    if (kind == 0) {
        vec4 c = texture(u_texture, v_uv) * v_color;
        o_color = vec4(c.rgb * c.a, c.a);
        return;
    }
#endif
#ifdef UI_TEXT
    if (kind == 1) {
        float a = texture(u_glyphs, v_uv).r * v_color.a;
        o_color = vec4(v_color.rgb * a, a);
        return;
    }
#endif
#ifndef UI_SHAPES
    o_color = vec4(0.0);
#else
    vec2 p = v_local;
    float pixel = max(length(fwidth(p)) * 0.70710678, 1e-4);
    // The shape's distance, and its shadow's (the shape moved by the shadow offset). One call
    // in a loop rather than two: the shape code is the bulk of this shader, and compiling it
    // once keeps the shader small for drivers that compile it on the first draw.
    float blur = v_style.z;
    bool shadowed = v_shadowColor.a > 0.0 && blur > 0.0;
    float d = 0.0, ds = 0.0;
    int shapes = shadowed ? 2 : 1;
    for (int i = 0; i < shapes; ++i) {
        float di = shape(kind, i == 0 ? p : p - v_extra.xy);
        if (i == 0) d = di;
        else ds = di;
    }
    float cover = clamp(0.5 - d / pixel, 0.0, 1.0);

    // Vertical shading and a soft highlight over the upper part, relative to the shape's height.
    float y = clamp(p.y / max(v_shape.z, 1e-4), -1.0, 1.0);
    vec3 fill = v_color.rgb * (1.0 + v_style.w * 0.5 * y);
    float gloss = v_extra.z * smoothstep(-0.15, 0.45, y) * (1.0 - 0.35 * smoothstep(0.55, 1.0, y));
    fill = mix(fill, vec3(1.0), clamp(gloss * 0.45, 0.0, 1.0));
    vec4 body = vec4(clamp(fill, 0.0, 1.0) * v_color.a, v_color.a);

    vec4 color = body * cover;
    float outline = v_style.y;
    if (outline > 0.0) {
        float innerCover = clamp(0.5 - (d + outline) / pixel, 0.0, 1.0);
        vec4 band = vec4(v_outlineColor.rgb * v_outlineColor.a, v_outlineColor.a);
        color = body * innerCover + band * max(cover - innerCover, 0.0);
    }
    if (shadowed) {
        float spread = max(blur, pixel);
        float a = v_shadowColor.a * (1.0 - smoothstep(-spread, spread, ds));
        color += vec4(v_shadowColor.rgb * a, a) * (1.0 - color.a);
    }
    o_color = color;
#endif
}
)";

// A run of indices drawn with one GL state. No end is stored: a batch reaches to the next one's
// first index, or to the end of the mesh, so batches must stay in index order.
struct Batch {
    GLuint texture = 0;  // on unit 0 (0: the white texture)
    GLuint glyphs = 0;   // glyph page on unit 1 (0: an empty one)
    std::uint32_t first = 0;
    bool clipped = false;
    // Left, bottom, width and height in frame pixels. The values mean something only while clipped
    // is set; otherwise they are left over from an earlier graphic.
    GLint scissor[4] = {0, 0, 0, 0};
    int view = 0;
};

// The triangles and vertices one graphic added to the frame's mesh.
struct ItemSpan {
    // Half-open ranges: the end values are one past the last index or vertex.
    std::uint32_t firstIndex, endIndex, firstVertex, endVertex;
};

// The kinds of drawing a vertex can ask for, one bit each: UiMode::Texture, UiMode::Glyph and
// UiMode::Shape + each SdfShape.
constexpr std::uint32_t kAllKinds = 0xFFFF;

// The fragment shader compiled for pKinds only: the code of the other kinds is left out.
std::string FragmentSource(std::uint32_t pKinds) {
    // The text depends on pKinds alone, so the same kinds give the same source again;
    // BuildFullProgram relies on this to name the subset's cache entry. Kinds 0 and 2 (bits 101)
    // define UI_IMAGES, UI_SHAPES and UI_SHAPE_2.
    std::string defines;
    if (pKinds & (1u << int(UiMode::Texture))) defines += "#define UI_IMAGES\n";
    if (pKinds & (1u << int(UiMode::Glyph))) defines += "#define UI_TEXT\n";
    if (pKinds >> int(UiMode::Shape)) defines += "#define UI_SHAPES\n";
    for (int kind = int(UiMode::Shape); kind < 16; ++kind)
        if (pKinds & (1u << kind)) defines += "#define UI_SHAPE_" + std::to_string(kind) + "\n";
    return defines + kFragmentShader;
}

constexpr const char* kSubsetName = "ui subset";

const std::string& FullFragmentSource() {
    // Built on the first call and then kept, because the same long string is needed for the cache
    // query and again for the build.
    static const std::string source = FragmentSource(kAllKinds);
    return source;
}

// The kinds of drawing pVertices ask for.
std::uint32_t KindsIn(const std::vector<UiVertex>& pVertices) {
    std::uint32_t kinds = 0;
    for (const UiVertex& v : pVertices) {
        int kind = int(v.Shape.x + 0.5f);
        // A kind outside 0 to 15 has no bit of its own and asks for everything, which makes
        // ProgramFor pass over the subset.
        kinds |= kind >= 0 && kind < 16 ? 1u << kind : kAllKinds;
    }
    return kinds;
}

// The renderer's whole state, kept between frames. The vectors and the mesh hold on to their
// storage, and the GL names are zero while nothing has been created. PrepareCanvases fills the CPU
// side and DrawCanvases reads it, so the second must see the result of the first unchanged.
struct RendererState {
    bool installed = false;
    int pass = 0;
    int release = 0;
    // Set when the full program does not build, after which both halves of the pass return at
    // once. Install clears it; ReleaseGl does not.
    bool failed = false;
    // The program for every kind of drawing.
    GlProgram program;
    // Until that one is built on a device that never built it: one for the kinds the first
    // frame drawn needed, which the driver compiles in a fraction of the time.
    GlProgram subset;
    std::uint32_t subsetKinds = 0;
    // Allows one subset attempt until ReleaseGl resets it, so a failed build is not repeated on
    // later frames.
    bool subsetTried = false;
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Bytes allocated in the GL buffers. They must go back to zero with the buffers, or Stream
    // would write into a new buffer that has no storage.
    std::size_t vboCapacity = 0, iboCapacity = 0;
    UiTextures textures;
    TextRenderer text;
    UiDrawList list;
    UiMesh mesh;
    std::vector<Batch> batches;
    // Each graphic's part of the mesh, and the frame pixels each batch can cover.
    std::vector<ItemSpan> spans;
    // Runs parallel to batches and is filled by NameWhatIsDrawn; DrawCanvases reads it when just
    // part of the window is being finished.
    std::vector<GlDevice::PixelRect> batchBoxes;
    GLuint noGlyphs = 0;
    // Entry 0 is the screen projection; a camera's view is added when a world-space canvas needs
    // it. Batches refer to entries by index.
    std::vector<Matrix4> views;
    int lastBatches = 0;
    int lastTriangles = 0;
    std::unordered_set<std::string> reported;
    // The batch the next geometry joins.
    Batch current;
};

RendererState& State() {
    static RendererState state;
    return state;
}

void ReportOnce(const std::string& pLine) {
    // insert reports whether the line was new, so a problem that returns each frame is logged a
    // single time.
    if (State().reported.insert(pLine).second) Log::Warning(pLine);
}

// Starts a new batch when the texture, clip or view differ from the last one's.
// Starts a batch for the textures of s.current unless the last batch has the same state.
void UseCurrent() {
    RendererState& s = State();
    // Must run before the geometry it is meant for is added, since the batch begins at the index
    // count found here. A change to the clip or view in s.current likewise reaches the batches
    // only through this function.
    s.current.first = std::uint32_t(s.mesh.Indices.size());
    if (!s.batches.empty()) {
        const Batch& last = s.batches.back();
        // Rectangles are compared just for clipped batches, as unclipped ones carry leftover
        // values. The start index is left out because it differs by nature.
        bool same = last.texture == s.current.texture && last.glyphs == s.current.glyphs &&
                    last.view == s.current.view && last.clipped == s.current.clipped &&
                    (!last.clipped || std::equal(last.scissor, last.scissor + 4, s.current.scissor));
        if (same) return;
        // The last batch received no indices, so it is overwritten instead of being left behind as
        // an empty one.
        if (last.first == s.current.first) {
            s.batches.back() = s.current;
            return;
        }
    }
    s.batches.push_back(s.current);
}

// The texture that images and shapes read; text keeps whatever is bound there.
void Use(GLuint pTexture) {
    // Only this texture changes and the glyph page stays. UseGlyphs does the reverse, so an image,
    // then text, then the same image can stay in one batch.
    State().current.texture = pTexture;
    UseCurrent();
}

// The glyph page that text reads; images and shapes keep whatever page is bound.
void UseGlyphs(GLuint pPage) {
    State().current.glyphs = pPage;
    UseCurrent();
}

Vector4 ToVector(Color pColor) { return {pColor.r, pColor.g, pColor.b, pColor.a}; }

// The material's colour multiplies all four channels while the group's alpha touches only the
// fourth. An alpha of 0.8, a material alpha of 0.5 and a group at 0.5 give 0.2.
Vector4 EffectiveColor(const Graphic& pGraphic, float pGroupAlpha) {
    Color c = pGraphic.color();
    if (const Material* m = pGraphic.material().get()) {
        Color t = m->color();
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
    }
    return {c.r, c.g, c.b, c.a * pGroupAlpha};
}

// A procedural sprite over pRect: one quad grown by the shadow's reach, or the filled part.
void AddShape(const Image& pImage, const SdfStyle& pStyle, Rect pRect, const UiBrush& pBase, float pPixelsPerUnit,
              Vector4 pColor) {
    RendererState& s = State();
    // Converts the style's lengths to the rectangle's units: with pixelsPerUnit at 2, a radius of
    // 12 becomes 6. The lower bound avoids a division by zero.
    float toUnits = 1.0f / std::max(pImage.pixelsPerUnit(), 1e-4f);
    UiBrush brush = pBase;
    brush.ShapeCenter = pRect.center();
    brush.ShapeRotation = pStyle.Rotation;
    UiVertex& v = brush.Proto;
    // A negative radius means as round as possible. The huge value works because the shader limits
    // a box's radius to half of its shorter side.
    float radius = pStyle.Radius < 0 ? 1e6f : pStyle.Radius * toUnits;
    v.Shape = {float(int(UiMode::Shape) + int(pStyle.Shape)), pRect.width * 0.5f, pRect.height * 0.5f, radius};
    // One slot serves two meanings: for a star it holds the inner radius as a fraction, which must
    // not be scaled to units, and for the other shapes a stroke width.
    float width = pStyle.Shape == SdfShape::Star ? pStyle.Inner : pStyle.Width * toUnits;
    v.Style = {width, pStyle.Outline * toUnits, pStyle.Shadow * toUnits, pStyle.Gradient};
    v.Color = pColor;
    // The outline and shadow have colours of their own, so the graphic's alpha is multiplied into
    // them here; without it they would stay behind while the body fades out.
    float fade = pColor.a;
    v.OutlineColor = ToVector(pStyle.OutlineColor);
    v.OutlineColor.w *= fade;
    v.ShadowColor = ToVector(pStyle.ShadowColor);
    v.ShadowColor.w *= fade;
    v.Extra = {pStyle.ShadowOffset.x * toUnits, pStyle.ShadowOffset.y * toUnits, pStyle.Gloss, float(pStyle.Points)};
    // Shapes do not sample this texture. Naming the white one lets them share a batch with each
    // other and with plain images that have no sprite.
    Use(s.textures.White());
    // A filled shape is cut from pRect itself, without the margin used below, so nothing outside
    // the rectangle is drawn for it.
    if (pImage.type() == ImageType::Filled) {
        for (auto& poly : UiGeometry::FillPolygons(pRect, pImage.fillMethod(), pImage.fillAmount(), pImage.fillOrigin(),
                                                   pImage.fillClockwise()))
            UiGeometry::AddPolygon(s.mesh, brush, poly);
        return;
    }
    bool shadowed = pStyle.ShadowColor.a > 0 && pStyle.Shadow > 0;
    // The shadow fades to nothing one blur width from the shifted shape, so the quad must reach
    // that far plus the larger offset. A blur of 8 with an offset of (0, -4) at scale 1 gives 12.
    float reach = shadowed ? (pStyle.Shadow + std::max(std::fabs(pStyle.ShadowOffset.x), std::fabs(pStyle.ShadowOffset.y))) * toUnits : 0;
    // The extra 1.5 screen pixels leave room for the smoothed edge, which extends half a pixel
    // beyond the outline; at 2 pixels per unit they are 0.75 units.
    float margin = reach + 1.5f / std::max(pPixelsPerUnit, 1e-4f);
    // Growing the quad does not enlarge the shape, because its half sizes and centre were taken
    // from pRect.
    UiGeometry::AddRect(s.mesh, brush, {pRect.x - margin, pRect.y - margin, pRect.width + 2 * margin,
                                        pRect.height + 2 * margin});
}

void AddImage(const Image& pImage, const UiDrawItem& pItem, const Matrix4& pToWorld, float pPixelsPerUnit) {
    RendererState& s = State();
    Rect rect = pImage.rectTransform()->rect();
    Vector4 color = EffectiveColor(pImage, pItem.GroupAlpha);
    const SpriteHandle& sprite = pImage.sprite();
    UiBrush brush;
    brush.ToWorld = pToWorld;
    brush.Proto.Color = color;
    // Shape sprites are described by their texture name. A name that looks like one but does not
    // parse falls through and is treated as an ordinary texture.
    if (sprite && SdfSprites::IsSdf(sprite->Texture)) {
        if (auto style = SdfSprites::Parse(sprite->Texture)) {
            Rect area = rect;
            if (pImage.preserveAspect() && sprite->size().y > 0)
                area = UiGeometry::FitAspect(rect, sprite->size().x / sprite->size().y);
            AddShape(pImage, SdfSprites::WithMaterial(*style, pImage.material().get()), area, brush, pPixelsPerUnit,
                     color);
            return;
        }
    }
    // A clear image (such as a surface that only catches touches) tints everything to nothing:
    // its pixels would cost the same as a visible one's, so it is not drawn at all.
    if (color.w <= 0) return;
    // Without a sprite the white texture leaves the vertex colour unchanged, which gives a plain
    // rectangle.
    GLuint texture = sprite ? s.textures.Get(sprite->Texture) : s.textures.White();
    Use(texture);
    Rect uv{0, 0, 1, 1};
    Vector2 texSize(1, 1);
    if (sprite && sprite->TextureSize.x > 0 && sprite->TextureSize.y > 0) {
        texSize = sprite->TextureSize;
        // A sprite's pixel rectangle becomes a share of its texture: x 64 and width 32 in a
        // texture 128 wide give 0.5 and 0.25. When the size is not known, the whole texture is
        // used.
        uv = {sprite->TextureRect.x / texSize.x, sprite->TextureRect.y / texSize.y, sprite->TextureRect.width / texSize.x,
              sprite->TextureRect.height / texSize.y};
    }
    ImageType type = pImage.type();
    float toUnits = 1.0f / std::max(pImage.pixelsPerUnit(), 1e-4f);
    // Adds quads without selecting a texture, so it depends on the Use call above and keeps the
    // cells in that one batch.
    auto addCells = [&](const std::vector<UiGeometry::Cell>& pCells) {
        for (const UiGeometry::Cell& cell : pCells) {
            brush.MapRect = cell.Local;
            brush.UvRect = cell.Uv;
            UiGeometry::AddRect(s.mesh, brush, cell.Local);
        }
    };
    // Slicing needs a border. Without one a sliced image ends as the plain quad at the bottom, and
    // a tiled one repeats the whole sprite.
    if ((type == ImageType::Sliced || type == ImageType::Tiled) && sprite && sprite->hasBorder()) {
        Vector4 uvBorder(sprite->Border.x / texSize.x, sprite->Border.y / texSize.y, sprite->Border.z / texSize.x,
                         sprite->Border.w / texSize.y);
        for (const UiGeometry::Cell& cell :
             UiGeometry::SlicedCells(rect, sprite->Border * toUnits, uv, uvBorder, pImage.fillCenter())) {
            if (type == ImageType::Tiled && cell.Middle) {
                // The tile is what remains between the borders: a 48 pixel sprite with 16 on each
                // side repeats a 16 pixel middle. Corners and edges go through as single cells, so
                // the edges are stretched even in a tiled image.
                Vector2 middle(sprite->size().x - sprite->Border.x - sprite->Border.z,
                               sprite->size().y - sprite->Border.y - sprite->Border.w);
                addCells(UiGeometry::TiledCells(cell.Local, middle * toUnits, cell.Uv));
            } else {
                addCells({cell});
            }
        }
        return;
    }
    if (type == ImageType::Tiled && sprite) {
        addCells(UiGeometry::TiledCells(rect, sprite->size() * toUnits, uv));
        return;
    }
    Rect area = rect;
    if (pImage.preserveAspect() && sprite && sprite->size().y > 0)
        area = UiGeometry::FitAspect(rect, sprite->size().x / sprite->size().y);
    // The texture is mapped over the whole area even when only a part is filled, so a fill
    // uncovers the image instead of squeezing it into the visible part.
    brush.MapRect = area;
    brush.UvRect = uv;
    if (type == ImageType::Filled) {
        for (auto& poly : UiGeometry::FillPolygons(area, pImage.fillMethod(), pImage.fillAmount(), pImage.fillOrigin(),
                                                   pImage.fillClockwise()))
            UiGeometry::AddPolygon(s.mesh, brush, poly);
        return;
    }
    UiGeometry::AddRect(s.mesh, brush, area);
}

// Appends one graphic's geometry under the view and clip already placed in s.current. It may add
// nothing, for instance for a clear graphic, and the caller has to allow for that.
void AddItem(const UiDrawItem& pItem) {
    RendererState& s = State();
    Graphic* graphic = pItem.Target;
    RectTransform* rt = graphic->rectTransform();
    if (!rt || !graphic->DrawsMesh()) return;
    Vector4 color = EffectiveColor(*graphic, pItem.GroupAlpha);
    if (color.w <= 0) return;
    Matrix4 toWorld = rt->localToWorldMatrix();
    bool world = pItem.RootCanvas && pItem.RootCanvas->renderMode() == RenderMode::WorldSpace;
    // The first column of the matrix is the rectangle's x axis in world space. On screen canvases
    // a world unit is a pixel, so its length is the pixels per unit, whatever the rotation.
    // World-space canvases have no such fixed relation and use 2.
    float ppu = world ? 2.0f : glm::length(Vector3(toWorld[0]));
    if (auto* image = dynamic_cast<Image*>(graphic)) {
        AddImage(*image, pItem, toWorld, ppu);
    } else if (auto* raw = dynamic_cast<RawImage*>(graphic)) {
        Use(s.textures.Get(raw->texture()));
        UiBrush brush;
        brush.ToWorld = toWorld;
        brush.Proto.Color = color;
        brush.MapRect = rt->rect();
        brush.UvRect = raw->uvRect();
        UiGeometry::AddRect(s.mesh, brush, rt->rect());
    } else if (auto* text = dynamic_cast<Text*>(graphic)) {
        // Both off-diagonal terms near zero mean that the axes are neither turned nor sheared in
        // the plane. Glyph bitmaps can then sit on whole pixels; on a rotated or world-space
        // canvas they are placed by the matrix instead.
        bool upright = std::fabs(toWorld[0][1]) < 1e-4f && std::fabs(toWorld[1][0]) < 1e-4f;
        s.text.Append(*text, toWorld, ppu, color, !world && upright, s.mesh, [](unsigned int pPage) { UseGlyphs(pPage); });
    } else {
        // Graphics of any other type are drawn as their rectangle in the plain colour.
        Use(s.textures.White());
        UiBrush brush;
        brush.ToWorld = toWorld;
        brush.Proto.Color = color;
        UiGeometry::AddRect(s.mesh, brush, rt->rect());
    }
}

// Points the bound vertex array's attributes at UiVertex fields in the bound array buffer.
void PointAttributes() {
    struct Attribute {
        GLint size;
        std::size_t offset;
    };
    const Attribute attributes[] = {
        {3, offsetof(UiVertex, Position)}, {2, offsetof(UiVertex, Uv)},           {2, offsetof(UiVertex, Local)},
        {4, offsetof(UiVertex, Color)},    {4, offsetof(UiVertex, Shape)},        {4, offsetof(UiVertex, Style)},
        {4, offsetof(UiVertex, OutlineColor)}, {4, offsetof(UiVertex, ShadowColor)}, {4, offsetof(UiVertex, Extra)},
    };
    // The loop index doubles as the shader location. The pointers refer to whatever buffer is
    // bound to GL_ARRAY_BUFFER at this moment, so the caller binds both the vertex array and the
    // buffer first.
    for (GLuint i = 0; i < std::size(attributes); ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attributes[i].size, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(attributes[i].offset));
    }
}

void SetUpBuffers() {
    RendererState& s = State();
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glGenBuffers(1, &s.ibo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    // The vertex array remembers its index buffer, so this binding has to happen while s.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    PointAttributes();
    glBindVertexArray(0);
}

// A one-texel page in the atlas's format, for batches before any text.
GLuint NoGlyphs() {
    RendererState& s = State();
    // The first call binds the new texture to whichever unit is active, so callers must bind their
    // own textures afterwards.
    if (!s.noGlyphs) {
        const std::uint8_t zero = 0;
        glGenTextures(1, &s.noGlyphs);
        glBindTexture(GL_TEXTURE_2D, s.noGlyphs);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);
        // The default minifying filter expects mipmaps, and with just one level the texture would
        // count as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return s.noGlyphs;
}

// Builds the program for every kind of drawing; the subset program is no longer needed then.
bool BuildFullProgram() {
    RendererState& s = State();
    // A valid program is returned at once and a failed build is not tried again, so the call is
    // cheap to repeat.
    if (s.program.Valid()) return true;
    if (s.failed) return false;
    if (!s.program.Build("ui", kVertexShader, FullFragmentSource())) {
        s.failed = true;
        Log::Error("the UI shader does not build; canvases are not drawn");
        return false;
    }
    if (s.subset.Valid()) {
        // Later starts find the full program in the cache and never build this one again.
        s.subset.Release();
        // The subset's source is made again from subsetKinds, which is why that field is cleared
        // only after this call.
        GlProgram::Uncache(kSubsetName, kVertexShader, FragmentSource(s.subsetKinds));
    }
    s.subsetKinds = 0;
    return true;
}

// Draws one pixel with the full program as a text batch is drawn, into the overlay's frame,
// so the driver builds its pipeline before a frame needs it. The glyph is read from the empty
// page: the pixel is fully clear and, blended, leaves the frame as it was. It has buffers of
// its own, as the frame's may still be read by the driver.
void DrawWarmUpPixel() {
    // Needs a valid full program, which WarmUpFullProgram makes sure of. The textures, units and
    // blending match DrawCanvases, so the state the driver prepares for is the one later frames
    // use.
    RendererState& s = State();
    UiVertex quad[4];
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[i].Position = {corners[i][0], corners[i][1], 0};
        quad[i].Shape = {float(UiMode::Glyph), 0, 0, 0};
        quad[i].Color = {1, 1, 1, 1};
    }
    const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    GLuint vao = 0, vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    PointAttributes();
    glBindFramebuffer(GL_FRAMEBUFFER, GlDevice::OverlayFramebuffer());
    s.program.Use();
    s.program.SetInt("u_texture", 0);
    s.program.SetInt("u_glyphs", 1);
    // With an identity matrix the corners at -1 and 1 are already clip coordinates.
    s.program.SetMat4("u_viewProjection", Matrix4(1.0f));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, NoGlyphs());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.textures.White());
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    // Both units are unbound and unit 0 is left active, the same active unit that DrawCanvases
    // leaves behind.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Unbinding the vertex array also lets go of its index buffer; the array buffer binding is
    // separate and is cleared by itself.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
}

// The warm-up step: the full program and its pipeline, while a frame drawn with the subset
// program is on screen.
bool WarmUpFullProgram() {
    RendererState& s = State();
    // The step runs some time after it was registered, so the renderer may have been uninstalled,
    // the program built by a frame, or the device lost in the meantime.
    if (!s.installed || s.program.Valid() || !GlDevice::Available()) return false;
    if (BuildFullProgram()) DrawWarmUpPixel();
    return false;
}

// The program that draws pVertices' kinds of drawing; null when there is none. Once the full
// program is built the kinds are not looked at.
const GlProgram* ProgramFor(const std::vector<UiVertex>& pVertices) {
    RendererState& s = State();
    if (s.program.Valid()) return &s.program;
    const std::uint32_t kinds = KindsIn(pVertices);
    // The subset will do when no needed bit is missing from it. If it was made for kinds 0 to 2
    // and a frame also needs kind 3, one bit remains and the full program is built right away.
    if (s.subset.Valid() && (kinds & ~s.subsetKinds) == 0) return &s.subset;
    // A device that never built the full program (a new install, another driver) compiles it
    // from its source and the driver compiles its pipeline, the bulk of a first frame there:
    // the first frame gets a program for just the kinds it draws, and the full one is built by
    // a warm-up step while that frame is on screen.
    if (!s.subsetTried && kinds != kAllKinds && !GlProgram::IsCached("ui", kVertexShader, FullFragmentSource())) {
        // Marked before the build, so a failure goes on to the full program below and is not tried
        // again on the next frame.
        s.subsetTried = true;
        if (s.subset.Build(kSubsetName, kVertexShader, FragmentSource(kinds))) {
            // Kept for the test above and for finding the cache entry later, so it must describe
            // exactly the kinds that were compiled.
            s.subsetKinds = kinds;
            GlDevice::AddWarmUp(WarmUpFullProgram, true);
            return &s.subset;
        }
    }
    return BuildFullProgram() ? &s.program : nullptr;
}

// Puts the GL side back to its state before the first draw. The zeroed names matter as much as the
// deletions: DrawCanvases, NoGlyphs and ProgramFor create things again when they find nothing
// there.
void ReleaseGl() {
    RendererState& s = State();
    s.program.Release();
    s.subset.Release();
    s.subsetKinds = 0;
    s.subsetTried = false;
    if (s.vao) glDeleteVertexArrays(1, &s.vao);
    if (s.vbo) glDeleteBuffers(1, &s.vbo);
    if (s.ibo) glDeleteBuffers(1, &s.ibo);
    s.vao = s.vbo = s.ibo = 0;
    s.vboCapacity = s.iboCapacity = 0;
    if (s.noGlyphs) glDeleteTextures(1, &s.noGlyphs);
    s.noGlyphs = 0;
    s.textures.Release();
    s.text.Release();
}

using framehash::Mix;
using framehash::MixBytes;

// Signature of the geometry, batches and views made for this frame.
std::uint64_t FrameSignature() {
    // Structures are hashed as raw bytes, so a field added to UiVertex must hold the same bytes
    // whenever the picture is the same; a pointer or uninitialised padding would make equal frames
    // look different.
    const RendererState& s = State();
    std::uint64_t hash = MixBytes(0x51, s.mesh.Vertices.data(), s.mesh.Vertices.size() * sizeof(UiVertex));
    hash = MixBytes(hash, s.mesh.Indices.data(), s.mesh.Indices.size() * sizeof(std::uint32_t));
    for (const Batch& b : s.batches) {
        hash = Mix(hash, std::uint64_t(b.texture) << 32 | b.first);
        hash = Mix(hash, b.glyphs);
        hash = Mix(hash, std::uint64_t(b.view) << 1 | (b.clipped ? 1 : 0));
        // The rectangle of an unclipped batch is left over from another graphic and would change
        // the signature without changing the picture.
        if (b.clipped) hash = MixBytes(hash, b.scissor, sizeof b.scissor);
    }
    return MixBytes(hash, s.views.data(), s.views.size() * sizeof(Matrix4));
}

// The frame pixels the vertices [pFirst, pEnd) can cover, drawn with pView: the rectangle around
// them, a pixel wider on each side; the whole frame when one lies behind the camera (or is not a
// number).
GlDevice::PixelRect ScreenBox(std::uint32_t pFirst, std::uint32_t pEnd, const Matrix4& pView) {
    const RendererState& s = State();
    const float w = float(GlDevice::Width()), h = float(GlDevice::Height());
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (std::uint32_t i = pFirst; i < pEnd; ++i) {
        Vector4 clip = pView * Vector4(s.mesh.Vertices[i].Position, 1.0f);
        // Clip coordinates become pixels by dividing by w and mapping -1..1 to the frame: an x of
        // 0 in a frame 800 wide lands on 400.
        float x = (clip.x / clip.w * 0.5f + 0.5f) * w, y = (clip.y / clip.w * 0.5f + 0.5f) * h;
        // Dividing by a w that is not positive would give a misleading place, so the whole frame
        // is returned. The negated comparison catches NaN too.
        if (!(clip.w > 1e-6f) || !std::isfinite(x) || !std::isfinite(y)) return {0, 0, GlDevice::Width(), GlDevice::Height()};
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // Clamping before the cast keeps far-off values within int range. A graphic far to the left
    // ends with both x values at -1, which Empty recognises.
    auto clamp = [](float pValue, float pMax) { return int(std::clamp(pValue, -1.0f, pMax + 1.0f)); };
    return {clamp(std::floor(x0) - 1.0f, w), clamp(std::floor(y0) - 1.0f, h), clamp(std::ceil(x1) + 1.0f, w),
            clamp(std::ceil(y1) + 1.0f, h)};
}

GlDevice::PixelRect Intersect(const GlDevice::PixelRect& pA, const GlDevice::PixelRect& pB) {
    // Rectangles that do not meet give an end before its start, so callers check the result with
    // Empty before using its size.
    return {std::max(pA.X0, pB.X0), std::max(pA.Y0, pB.Y0), std::min(pA.X1, pB.X1), std::min(pA.Y1, pB.Y1)};
}

bool Empty(const GlDevice::PixelRect& pRect) { return pRect.X1 <= pRect.X0 || pRect.Y1 <= pRect.Y0; }

GlDevice::PixelRect ScissorRect(const Batch& pBatch) {
    return {pBatch.scissor[0], pBatch.scissor[1], pBatch.scissor[0] + pBatch.scissor[2], pBatch.scissor[1] + pBatch.scissor[3]};
}

// Tells the device what each graphic draws where: a hash of its vertices, its triangles and the
// state of the batches they are drawn in, over the pixels they can cover. A window that keeps
// its picture then finishes again only where the overlay changed (or the picture under it).
// Also works out the pixels each batch can cover, so a partly finished frame skips the others.
void NameWhatIsDrawn() {
    RendererState& s = State();
    // Goes out ahead of the early return, so the device is told something even in a frame without
    // batches.
    GlDevice::OverlayDraws(0, 0, 0, 0, 0);
    s.batchBoxes.assign(s.batches.size(), {0, 0, 0, 0});
    if (s.batches.empty()) return;
    const std::uint32_t indexCount = std::uint32_t(s.mesh.Indices.size());
    auto batchEnd = [&](std::size_t pBatch) {
        return pBatch + 1 < s.batches.size() ? s.batches[pBatch + 1].first : indexCount;
    };
    // Spans and batches are both ordered by index, so b only moves forward and the two lists are
    // matched in one pass. After the inner loop, b is the batch that holds the span's first index.
    std::size_t b = 0;
    for (const ItemSpan& span : s.spans) {
        while (b + 1 < s.batches.size() && s.batches[b + 1].first <= span.firstIndex) ++b;
        const Batch& first = s.batches[b];
        // The view and clip are set once for a graphic, before its geometry is made, so those of
        // its first batch hold for the whole span.
        std::uint64_t hash = MixBytes(0x55, &s.views[std::size_t(first.view)], sizeof(Matrix4));
        GlDevice::PixelRect box = ScreenBox(span.firstVertex, span.endVertex, s.views[std::size_t(first.view)]);
        if (first.clipped) box = Intersect(box, ScissorRect(first));
        for (std::size_t k = b; k < s.batches.size() && s.batches[k].first < span.endIndex; ++k) {
            const Batch& batch = s.batches[k];
            // A text using two glyph pages lies in two batches. For a span of 12 to 30 and batches
            // starting at 0 and 18, the shares are 12 to 18 and 18 to 30.
            std::uint32_t from = std::max(batch.first, span.firstIndex), to = std::min(batchEnd(k), span.endIndex);
            if (to <= from) continue;
            hash = Mix(hash, std::uint64_t(batch.texture) << 32 | batch.glyphs);
            // The length is hashed rather than the position, so a graphic keeps its hash when
            // something drawn before it grows or disappears.
            hash = Mix(hash, std::uint64_t(to - from) << 2 | (batch.clipped ? 1 : 0));
            if (batch.clipped) hash = MixBytes(hash, batch.scissor, sizeof batch.scissor);
            if (Empty(box)) continue;
            GlDevice::PixelRect& covered = s.batchBoxes[k];
            // An empty box is replaced, not merged, since its zeros would stretch the union to the
            // frame's corner.
            covered = Empty(covered) ? box
                                     : GlDevice::PixelRect{std::min(covered.X0, box.X0), std::min(covered.Y0, box.Y0),
                                                           std::max(covered.X1, box.X1), std::max(covered.Y1, box.Y1)};
        }
        hash = MixBytes(hash, s.mesh.Vertices.data() + span.firstVertex,
                        std::size_t(span.endVertex - span.firstVertex) * sizeof(UiVertex));
        // The triangles as the graphic's own vertices, wherever its vertices landed in the mesh.
        for (std::uint32_t i = span.firstIndex; i < span.endIndex; i += 2) {
            std::uint64_t a = s.mesh.Indices[i] - span.firstVertex;
            // Indices are hashed in pairs. The second is stored plus one so that 0 can stand for
            // no second index, which happens at the end of an odd count.
            std::uint64_t c = i + 1 < span.endIndex ? s.mesh.Indices[i + 1] - span.firstVertex + 1 : 0;
            hash = Mix(hash, a << 32 | c);
        }
        if (!Empty(box)) GlDevice::OverlayDraws(box.X0, box.Y0, box.X1, box.Y1, hash);
    }
}

// The CPU half of the pass: collects the graphics and makes their geometry and batches.
std::uint64_t PrepareCanvases() {
    // The steps have a fixed order: the text renderer's frame starts before any Append, the list
    // is built before it is read, and the mesh, batches and spans are emptied together because
    // they index into one another.
    RendererState& s = State();
    if (s.failed) return 0;
    s.text.BeginFrame();
    s.list.Build();
    s.mesh.Clear();
    s.batches.clear();
    s.spans.clear();
    // Text leaves the image texture as it finds it, so a value from the previous frame would enter
    // the first batch and make an unchanged frame look different to FrameSignature.
    s.current.texture = s.current.glyphs = 0;
    s.views.clear();

    float screenW = float(std::max(1, Screen::width())), screenH = float(std::max(1, Screen::height()));
    // Ratio of frame pixels to screen pixels; a frame 1920 wide for a screen of 960 gives 2. The
    // lower bounds above keep a screen size of zero from dividing.
    float toFrameX = float(GlDevice::Width()) / screenW, toFrameY = float(GlDevice::Height()) / screenH;
    // One world unit is one screen pixel, counted from the bottom left. The wide depth range keeps
    // canvases with a moderate z from being cut off.
    s.views.push_back(glm::ortho(0.0f, screenW, 0.0f, screenH, -10000.0f, 10000.0f));
    int cameraView = -1;
    for (const UiDrawItem& item : s.list.items()) {
        bool world = item.RootCanvas && item.RootCanvas->renderMode() == RenderMode::WorldSpace;
        // The view and clip are set before AddItem, which passes them on when it selects a
        // texture.
        s.current.view = 0;
        if (world) {
            Camera* camera = item.RootCanvas->worldCamera() ? item.RootCanvas->worldCamera() : Camera::main();
            if (!camera) {
                ReportOnce("world-space canvas " + item.RootCanvas->name() + " has no camera to be drawn with");
                continue;
            }
            if (cameraView < 0) {
                cameraView = int(s.views.size());
                s.views.push_back(camera->projectionMatrix() * camera->worldToCameraMatrix());
            }
            s.current.view = cameraView;
        }
        // Mask rectangles are measured on the screen and do not fit a canvas seen through a
        // camera, so world-space graphics are not cut by them.
        s.current.clipped = item.Clipped && !world;
        if (s.current.clipped) {
            // Mask rectangles are screen pixels from the top; the scissor counts frame pixels from the bottom.
            float x0 = std::floor(item.Clip.x * toFrameX), x1 = std::ceil(item.Clip.xMax() * toFrameX);
            // On a screen 600 high with scale 2, a clip from y 100 to 150 becomes 900 to 1000 from
            // the bottom. Rounding outwards keeps pixels the mask covers only in part.
            float y0 = std::floor((screenH - item.Clip.yMax()) * toFrameY), y1 = std::ceil((screenH - item.Clip.y) * toFrameY);
            s.current.scissor[0] = GLint(x0);
            s.current.scissor[1] = GLint(y0);
            s.current.scissor[2] = GLint(std::max(0.0f, x1 - x0));
            s.current.scissor[3] = GLint(std::max(0.0f, y1 - y0));
        }
        const auto firstIndex = std::uint32_t(s.mesh.Indices.size());
        const auto firstVertex = std::uint32_t(s.mesh.Vertices.size());
        AddItem(item);
        // Graphics that added no triangles get no span, so spans are never empty.
        if (s.mesh.Indices.size() > firstIndex)
            s.spans.push_back({firstIndex, std::uint32_t(s.mesh.Indices.size()), firstVertex,
                               std::uint32_t(s.mesh.Vertices.size())});
    }
    // Only a window that keeps its picture asks where the overlay changed.
    if (GlDevice::WindowKeepsPicture()) NameWhatIsDrawn();
    return FrameSignature();
}

// Fills the bound buffer with pBytes, growing its storage (doubling) only when they no longer fit.
void Stream(GLenum pTarget, std::size_t& pCapacity, const void* pData, std::size_t pBytes) {
    if (pBytes > pCapacity) {
        // A full buffer of 100 bytes asked to hold 120 grows to 200, so a slowly growing UI does
        // not reallocate on each frame. glBufferData discards the old contents, which does no harm
        // because the data is written from the start right after.
        pCapacity = std::max(pBytes, pCapacity * 2);
        glBufferData(pTarget, GLsizeiptr(pCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(pTarget, 0, GLsizeiptr(pBytes), pData);
}

// Draws the mesh PrepareCanvases left behind without changing it. The early returns come before
// any GL state is touched.
void DrawCanvases() {
    RendererState& s = State();
    if (s.failed) return;
    s.lastBatches = 0;
    s.lastTriangles = int(s.mesh.Indices.size() / 3);
    if (s.mesh.Indices.empty()) return;
    const GlProgram* program = ProgramFor(s.mesh.Vertices);
    if (!program) return;
    // Created on first use, and again after ReleaseGl has zeroed the names.
    if (!s.vao) SetUpBuffers();

    // The vertex array comes first because the index buffer binding below is recorded in it;
    // otherwise it would alter whichever array was bound before.
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    Stream(GL_ARRAY_BUFFER, s.vboCapacity, s.mesh.Vertices.data(), s.mesh.Vertices.size() * sizeof(UiVertex));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    Stream(GL_ELEMENT_ARRAY_BUFFER, s.iboCapacity, s.mesh.Indices.data(), s.mesh.Indices.size() * sizeof(std::uint32_t));
    program->Use();
    program->SetInt("u_texture", 0);
    program->SetInt("u_glyphs", 1);
    GLuint noGlyphs = NoGlyphs();
    glEnable(GL_BLEND);
    // The fragment shader writes colours already multiplied by their alpha, so the source factor
    // is one.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    // A frame finishing only part of the window draws only there, each batch once per
    // rectangle it reaches.
    const bool clipped = GlDevice::OverlayClipped();
    const std::vector<GlDevice::PixelRect>& rects = GlDevice::OverlayRects();
    // No batch has view -1, so the first draw always uploads its matrix; later draws do so only
    // when the view changes.
    int view = -1;
    for (size_t i = 0; i < s.batches.size(); ++i) {
        const Batch& b = s.batches[i];
        std::uint32_t end = i + 1 < s.batches.size() ? s.batches[i + 1].first : std::uint32_t(s.mesh.Indices.size());
        // The last batch can be empty when a graphic selected a texture and then added no
        // geometry.
        if (end <= b.first) continue;
        auto draw = [&] {
            if (b.view != view) {
                view = b.view;
                program->SetMat4("u_viewProjection", s.views[size_t(view)]);
            }
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, b.glyphs ? b.glyphs : noGlyphs);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : s.textures.White());
            // With an index buffer bound, this argument is an offset in bytes, not an index.
            glDrawElements(GL_TRIANGLES, GLsizei(end - b.first), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(std::size_t(b.first) * sizeof(std::uint32_t)));
            // Counts draw calls, so in a partly finished frame a batch that reaches two rectangles
            // counts twice.
            ++s.lastBatches;
        };
        if (!clipped) {
            if (b.clipped) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(b.scissor[0], b.scissor[1], b.scissor[2], b.scissor[3]);
            } else {
                // The scissor test stays on from one batch to the next, so an unclipped batch has
                // to turn it off itself.
                glDisable(GL_SCISSOR_TEST);
            }
            draw();
            continue;
        }
        GlDevice::PixelRect reach = i < s.batchBoxes.size() ? s.batchBoxes[i] : GlDevice::PixelRect{};
        if (b.clipped) reach = Intersect(reach, ScissorRect(b));
        if (Empty(reach)) continue;
        glEnable(GL_SCISSOR_TEST);
        // The rectangles must not overlap, or translucent pixels in the shared part would be
        // blended twice.
        for (const GlDevice::PixelRect& rect : rects) {
            GlDevice::PixelRect cut = Intersect(reach, rect);
            if (Empty(cut)) continue;
            glScissor(cut.X0, cut.Y0, cut.X1 - cut.X0, cut.Y1 - cut.Y0);
            draw();
        }
    }
    // The test is switched off again so that the last batch's rectangle does not cut later
    // drawing.
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
}

}  // namespace

// Registers the two halves of the pass and the release handler. It needs a device, and a second
// call returns true without registering anything again. No GL objects are made here; they are
// created by the first frame that draws.
bool UiRenderer::Install() {
    RendererState& s = State();
    if (!GlDevice::Available()) return false;
    if (s.installed) return true;
    s.installed = true;
    // Installing again after Uninstall gives a shader that failed earlier another chance.
    s.failed = false;
    // fontconfig starts on a helper thread while the game loads, ready for the first text drawn.
    FontLibrary::Preload();
    s.pass = GlDevice::AddPass(
        GlDevice::kOverlayPass, "ui", [] { DrawCanvases(); }, [] { return PrepareCanvases(); });
    s.release = GlDevice::AddReleaseHandler([] { ReleaseGl(); });
    return true;
}

void UiRenderer::Uninstall() {
    RendererState& s = State();
    if (!s.installed) return;
    // The callbacks are removed before the resources go, so no frame can run the pass halfway
    // through. GL names are deleted only while there is a device to delete them with.
    GlDevice::RemovePass(s.pass);
    GlDevice::RemoveReleaseHandler(s.release);
    if (GlDevice::Available()) ReleaseGl();
    s.installed = false;
}

bool UiRenderer::installed() { return State().installed; }
// Holds the draw calls of the most recent DrawCanvases, and 0 if that run had nothing to draw.
int UiRenderer::lastBatchCount() { return State().lastBatches; }
int UiRenderer::lastTriangleCount() { return State().lastTriangles; }
// True from the moment the subset builds until the full program replaces it or the GL resources
// are released.
bool UiRenderer::drawingWithSubset() { return State().subset.Valid(); }

}  // namespace engine
