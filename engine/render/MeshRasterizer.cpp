/*
 * Draws the meshes under an object into a picture in software, using a parallel projection. Render
 * gathers the enabled renderers, turns their vertices into view space while measuring the extent,
 * and only then can scale the triangles to fit the picture. Opaque triangles are drawn first and
 * fill the depth buffer; blended ones follow from far to near and are tested against it.
 * SampleBuffer shades at twice the width and height with premultiplied colours, and Resolve
 * averages the samples down to the final pixels.
 */
#include "engine/render/MeshRasterizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextureData.h"

namespace engine {
namespace {

// Samples per pixel along each axis, so 2 means four per pixel. Render enlarges the canvas by it
// and Resolve divides by it again.
constexpr int kSamples = 2;
constexpr float kPi = 3.14159265f;

// The camera's axes: right, up and forward (the way it looks), all in world space.
struct Basis {
    Vector3 right, up, forward;
};

// Builds three perpendicular unit axes. Yaw 0 and pitch 0 look along +z with +x to the right; a
// positive pitch looks down. The pitch must stay short of 90 degrees either way, or forward lines
// up with the y axis and right has no direction.
Basis ViewBasis(const MeshRasterizer::View& pView) {
    float yaw = pView.yawDegrees * kPi / 180.0f;
    float pitch = pView.pitchDegrees * kPi / 180.0f;
    // Looking from the front-left means looking towards +z and +x.
    Vector3 forward{std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    Vector3 right = glm::normalize(glm::cross(Vector3(0, 1, 0), forward));
    Vector3 up = glm::cross(forward, right);
    return {right, up, forward};
}

// Everything the shading of one surface needs from its material.
struct Surface {
    Vector3 color{1};
    // Counts only for blended surfaces; Shade gives the others full coverage.
    float alpha = 1;
    bool blended = false;
    bool glass = false;
    float gloss = 0.8f;
    float metallic = 0;
    float specular = 1;
    float rim = 0.35f;
    Vector3 emission{0};
};

// Reads the material once per renderer and limits the values to what Shade can work with. Without
// a material the defaults give an opaque white surface.
Surface SurfaceOf(const Material* pMaterial) {
    Surface s;
    if (!pMaterial) return s;
    Color c = pMaterial->color();
    s.color = {c.r, c.g, c.b};
    s.alpha = c.a;
    ShadingKind kind = pMaterial->shading();
    s.glass = kind == ShadingKind::Glass;
    // Any shading kind becomes blended once its render queue reaches TransparentQueue.
    s.blended = s.glass || kind == ShadingKind::Transparent || kind == ShadingKind::Water || pMaterial->isTransparent();
    s.gloss = std::clamp(pMaterial->GetFloat("_Glossiness", s.glass ? 0.95f : 0.8f), 0.0f, 1.0f);
    s.metallic = std::clamp(pMaterial->GetFloat("_Metallic", 0), 0.0f, 1.0f);
    s.specular = std::max(0.0f, pMaterial->GetFloat("_Specular", 1));
    s.rim = std::max(0.0f, pMaterial->GetFloat("_RimStrength", s.glass ? 0.6f : 0.35f));
    Color e = pMaterial->GetColor("_EmissionColor", {0, 0, 0, 1});
    s.emission = {e.r, e.g, e.b};
    return s;
}

// One triangle placed in the picture: screen x, y in samples and depth along the view for
// each corner, plus world normals.
struct Triangle {
    // Holds view-space corners at first; Render overwrites x and y with sample positions once the
    // scale is known.
    Vector3 screen[3];
    Vector3 normal[3];
    // Points into Render's surfaces list, which must not grow once triangles exist.
    const Surface* surface;
    float depth;  // mean depth, for back-to-front blending
};

// A colour and depth buffer with its own lighting. Colours are stored premultiplied by alpha,
// which both the blending and the averaging depend on.
class SampleBuffer {
public:
    // Infinite depth lets the first surface at each sample pass, and zero colour leaves untouched
    // samples fully transparent.
    SampleBuffer(int pWidth, int pHeight, const Basis& pBasis)
        : m_Width(pWidth),
          m_Height(pHeight),
          m_Basis(pBasis),
          m_Depth(size_t(pWidth) * size_t(pHeight), std::numeric_limits<float>::infinity()),
          m_Color(size_t(pWidth) * size_t(pHeight), Vector4(0)) {
        // The lights are set relative to the camera, the key from the upper left and the fill from
        // the right, so turning the view doesn't change the lighting direction on screen.
        m_Key = glm::normalize(-0.5f * pBasis.right + 0.8f * pBasis.up - 0.45f * pBasis.forward);
        m_Fill = glm::normalize(0.8f * pBasis.right + 0.1f * pBasis.up - 0.4f * pBasis.forward);
    }

    // Draws the triangle; opaque ones write depth, blended ones only test against it.
    void Draw(const Triangle& pTri, bool pBlend) {
        const Vector3& a = pTri.screen[0];
        const Vector3& b = pTri.screen[1];
        const Vector3& c = pTri.screen[2];
        // Twice the signed area. Dividing by it makes the weights positive inside the triangle for
        // either turning direction, which lets back faces of blended bodies be drawn.
        float area = Edge(a, b, c.x, c.y);
        if (std::fabs(area) < 1e-8f) return;
        // The bounding box is cut to the buffer, so the index into it stays in range.
        int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
        int x1 = std::min(m_Width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
        int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
        int y1 = std::min(m_Height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float px = float(x) + 0.5f, py = float(y) + 0.5f;
                // The weight of each corner at the sample's centre. For corners (0, 0), (4, 0) and
                // (0, 4), area is 16 and the sample at (0.5, 0.5) gets 12/16 = 0.75, 0.125 and
                // 0.125.
                float w0 = Edge(b, c, px, py) / area;
                float w1 = Edge(c, a, px, py) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                // Linear weights are exact for depth because the projection has no perspective.
                float z = w0 * a.z + w1 * b.z + w2 * c.z;
                size_t at = size_t(y) * size_t(m_Width) + size_t(x);
                if (z >= m_Depth[at]) continue;
                Vector3 n = w0 * pTri.normal[0] + w1 * pTri.normal[1] + w2 * pTri.normal[2];
                float length = glm::length(n);
                // Interpolated normals can cancel out; the sample then faces the viewer.
                n = length > 1e-6f ? n / length : -m_Basis.forward;
                Vector4 colour = Shade(*pTri.surface, n);
                if (pBlend) {
                    // Source over destination for premultiplied colours: white at alpha 0.25 over
                    // opaque black gives 0.25 grey with alpha 0.25 + 0.75 = 1.
                    m_Color[at] = colour + m_Color[at] * (1 - colour.a);
                } else {
                    m_Depth[at] = z;
                    m_Color[at] = colour;
                }
            }
    }

    // The picture at a quarter of the samples, each pixel the mean of a 2x2 block.
    std::shared_ptr<TextureData> Resolve() const {
        int width = m_Width / kSamples, height = m_Height / kSamples;
        auto out = TextureData::Create(width, height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Vector4 sum(0);
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        sum += m_Color[size_t(y * kSamples + sy) * size_t(m_Width) + size_t(x * kSamples + sx)];
                sum /= float(kSamples * kSamples);
                // Dividing by the mean alpha turns the colour back to unpremultiplied form, so
                // outlines don't darken. Two opaque red samples of four average to red 0.5 and
                // alpha 0.5, stored as red 255 and alpha 128.
                Vector3 rgb = sum.a > 1e-5f ? Vector3(sum) / sum.a : Vector3(0);
                std::uint8_t* p = out->Pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
                for (int i = 0; i < 3; ++i) p[i] = std::uint8_t(std::lround(std::clamp(rgb[i], 0.0f, 1.0f) * 255));
                p[3] = std::uint8_t(std::lround(std::clamp(sum.a, 0.0f, 1.0f) * 255));
            }
        return out;
    }

private:
    // Twice the signed area of the triangle pA, pB and the point; its sign tells on which side of
    // the edge the point lies.
    static float Edge(const Vector3& pA, const Vector3& pB, float pX, float pY) {
        return (pB.x - pA.x) * (pY - pA.y) - (pB.y - pA.y) * (pX - pA.x);
    }

    // The colour of a surface point with normal pNormal, premultiplied by its coverage.
    Vector4 Shade(const Surface& pSurface, Vector3 pNormal) const {
        Vector3 toEye = -m_Basis.forward;
        // Inner walls of see-through bodies are seen from behind; light them as facing us.
        if (glm::dot(pNormal, toEye) < 0) pNormal = -pNormal;
        float facing = std::clamp(glm::dot(pNormal, toEye), 0.0f, 1.0f);
        // Wraps the key light past the terminator: a surface at right angles to it still gets 0.35
        // / 1.35, about 0.26, and the light fades out at a dot product of -0.35.
        float key = std::max(0.0f, (glm::dot(pNormal, m_Key) + 0.35f) / 1.35f);
        float fill = std::max(0.0f, glm::dot(pNormal, m_Fill));
        float skyward = pNormal.y * 0.5f + 0.5f;
        Vector3 ambient = glm::mix(Vector3(0.3f, 0.27f, 0.24f), Vector3(0.48f, 0.52f, 0.6f), skyward);
        Vector3 light = Vector3(1.0f, 0.97f, 0.92f) * key * 0.78f + Vector3(0.3f, 0.35f, 0.45f) * fill + ambient * 0.55f;

        Vector3 half = glm::normalize(m_Key + toEye);
        // Glossier means a tighter highlight: gloss 0 gives exponent 6, gloss 0.8 gives 166.
        float exponent = 6 + 250 * pSurface.gloss * pSurface.gloss;
        float highlight = pSurface.specular * (0.25f + 0.75f * pSurface.gloss) *
                          std::pow(std::max(0.0f, glm::dot(pNormal, half)), exponent);
        Vector3 highlightTint = glm::mix(Vector3(1), pSurface.color, pSurface.metallic);
        // 0 where the surface faces the viewer, rising to 1 at the outline.
        float edge = std::pow(1 - facing, 3.0f);
        Vector3 rim = Vector3(0.75f, 0.85f, 1.0f) * (pSurface.rim * edge);

        Vector3 diffuse = pSurface.color * light * (1 - 0.6f * pSurface.metallic);
        // A soft reflection of a bright sky above and a darker floor below, stronger when glossy.
        Vector3 studio = glm::mix(Vector3(0.25f), Vector3(1.0f), skyward) * (0.12f * pSurface.gloss);
        studio *= glm::mix(Vector3(1), pSurface.color, pSurface.metallic) * (0.4f + 0.6f * edge + pSurface.metallic);
        Vector3 colour = diffuse + studio + highlightTint * highlight + rim + pSurface.emission;
        // Clamped before the multiplication by alpha, so no premultiplied channel exceeds its
        // alpha.
        colour = glm::clamp(colour, Vector3(0), Vector3(1));

        float alpha = 1;
        if (pSurface.blended) {
            alpha = pSurface.alpha;
            // Glass grows denser towards its outline: alpha 0.3 and rim 0.6 at edge = 1 give 0.3 +
            // 0.7 * 0.72 = 0.804.
            if (pSurface.glass) alpha += (1 - alpha) * std::min(1.0f, pSurface.rim * 1.2f) * edge;
            // Highlights add coverage, so they stay visible on nearly clear surfaces.
            alpha = std::clamp(alpha + highlight * 0.8f, 0.0f, 1.0f);
        }
        return {colour * alpha, alpha};
    }

    int m_Width;
    int m_Height;
    Basis m_Basis;
    Vector3 m_Key;
    Vector3 m_Fill;
    std::vector<float> m_Depth;
    std::vector<Vector4> m_Color;
};

}  // namespace

std::shared_ptr<TextureData> MeshRasterizer::Render(const GameObject* pRoot, int pWidth, int pHeight) {
    return Render(pRoot, pWidth, pHeight, View{});
}

std::shared_ptr<TextureData> MeshRasterizer::Render(const GameObject* pRoot, int pWidth, int pHeight,
                                                    const View& pView) {
    if (pWidth <= 0 || pHeight <= 0) {
        Log::Warning("mesh picture of " + std::to_string(pWidth) + "x" + std::to_string(pHeight) +
                     " pixels asked for; nothing drawn");
        return std::make_shared<TextureData>();
    }
    if (!pRoot) return TextureData::Create(pWidth, pHeight, 0);
    Basis basis = ViewBasis(pView);

    std::vector<Surface> surfaces;
    struct Source {
        const Mesh* mesh;
        Matrix4 world;
        // An index, not a pointer, because surfaces is still growing in this loop and may move.
        size_t surface;
    };
    std::vector<Source> sources;
    for (MeshRenderer* renderer : pRoot->GetComponentsInChildren<MeshRenderer>()) {
        if (!renderer->enabled()) continue;
        std::shared_ptr<Mesh> mesh = renderer->mesh();
        // IsValid vouches for the indices, which the triangle loop below then uses unchecked.
        if (!mesh || !mesh->IsValid() || mesh->indices.empty()) continue;
        surfaces.push_back(SurfaceOf(renderer->sharedMaterial().get()));
        sources.push_back({mesh.get(), renderer->transform()->localToWorldMatrix(), surfaces.size() - 1});
    }

    // Corners in view space (x right, y up, z depth) and world normals, then the framing.
    std::vector<Triangle> triangles;
    // Starts inside out, so the first vertex sets both limits.
    Vector2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const Source& source : sources) {
        const Mesh& mesh = *source.mesh;
        // The inverse transpose keeps normals perpendicular to the surface under uneven scaling.
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(source.world)));
        std::vector<Vector3> view(mesh.vertices.size());
        std::vector<Vector3> normals(mesh.vertices.size());
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            Vector3 world = Vector3(source.world * Vector4(mesh.vertices[i], 1));
            view[i] = {glm::dot(world, basis.right), glm::dot(world, basis.up), glm::dot(world, basis.forward)};
            low = glm::min(low, Vector2(view[i]));
            high = glm::max(high, Vector2(view[i]));
            Vector3 n = mesh.normals.empty() ? Vector3(0) : normalMatrix * mesh.normals[i];
            // Zero marks a missing normal; the triangle loop replaces it with the face's own.
            normals[i] = glm::length(n) > 1e-6f ? glm::normalize(n) : Vector3(0);
        }
        const Surface& surface = surfaces[source.surface];
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            Triangle tri{};
            tri.surface = &surface;
            for (int k = 0; k < 3; ++k) {
                std::uint32_t index = mesh.indices[t + size_t(k)];
                tri.screen[k] = view[index];
                tri.normal[k] = normals[index];
            }
            // Depth grows away from the viewer, so a negative z means the face looks at the
            // camera.
            Vector3 face = glm::cross(tri.screen[1] - tri.screen[0], tri.screen[2] - tri.screen[0]);
            // Opaque surfaces facing away are hidden behind the front ones anyway.
            if (!surface.blended && face.z >= 0) continue;
            if (glm::length(face) < 1e-12f) continue;
            Vector3 faceWorld = glm::normalize(basis.right * face.x + basis.up * face.y + basis.forward * face.z);
            for (Vector3& n : tri.normal)
                if (n == Vector3(0)) n = faceWorld;
            tri.depth = (tri.screen[0].z + tri.screen[1].z + tri.screen[2].z) / 3;
            triangles.push_back(tri);
        }
    }

    int width = pWidth * kSamples, height = pHeight * kSamples;
    SampleBuffer canvas(width, height, basis);
    if (triangles.empty()) return canvas.Resolve();
    // The lower limit avoids dividing by zero when the extent is tiny.
    Vector2 extent = glm::max(high - low, Vector2(1e-6f));
    // The margin is a share of the shorter side, taken off at both ends. At 100x60 pixels and
    // margin 0.1, 120 samples leave 96, so a 2 by 1 extent is scaled by 48.
    float usable = float(std::min(width, height)) * std::max(0.0f, 1 - 2 * pView.margin);
    float scale = usable / std::max(extent.x, extent.y);
    Vector2 centre = (low + high) * 0.5f;
    // Moves the middle of the extent to the middle of the canvas and flips y, since rows count
    // downwards. Depth stays unscaled because it is only compared.
    for (Triangle& tri : triangles)
        for (Vector3& p : tri.screen)
            p = {(p.x - centre.x) * scale + float(width) * 0.5f, float(height) * 0.5f - (p.y - centre.y) * scale, p.z};

    // Pointers into triangles, which no longer grows at this point.
    std::vector<const Triangle*> blended;
    for (const Triangle& tri : triangles) {
        if (tri.surface->blended)
            blended.push_back(&tri);
        else
            canvas.Draw(tri, false);
    }
    // Sorts whole triangles by mean depth, farthest first; equal depths keep the order in which
    // they were gathered.
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Triangle* pA, const Triangle* pB) { return pA->depth > pB->depth; });
    for (const Triangle* tri : blended) canvas.Draw(*tri, true);
    return canvas.Resolve();
}

}  // namespace engine
