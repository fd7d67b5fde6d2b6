#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/MathTypes.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Material;

// Shapes drawn from a signed distance instead of from pixels.
enum class SdfShape { RoundRect, Circle, Ring, Star, Check, Arrow, Lock, Cross, Plus, Triangle, Heart, Gear, Refresh, Grid };

// The look of a procedural sprite. Lengths are in sprite pixels, like sprite borders, so an
// image's pixels-per-unit scales them the same way.
struct SdfStyle {
    SdfShape Shape = SdfShape::RoundRect;
    // Corner radius of a rounded rectangle; negative makes the ends fully round (a pill).
    float Radius = 0;
    // Stroke thickness: the band of a ring, the lines of a check, cross, plus or arrow.
    float Width = 0;
    // Points of a star and its inner radius as a fraction of the outer one.
    int Points = 5;
    float Inner = 0.5f;
    // Turn of the shape in degrees, counter-clockwise (arrows point right at 0).
    float Rotation = 0;
    // Band inside the edge drawn in OutlineColor.
    float Outline = 0;
    Color OutlineColor{1, 1, 1, 1};
    // Blur radius of a drop shadow behind the shape (none at 0), its offset (y up) and colour.
    float Shadow = 0;
    Vector2 ShadowOffset{0, -3};
    Color ShadowColor{0, 0, 0, 0.35f};
    // Vertical shading, 0..1: the top lighter and the bottom darker by this much.
    float Gradient = 0;
    // A soft highlight over the upper part of the shape, 0..1.
    float Gloss = 0;

    bool operator==(const SdfStyle&) const = default;
};

// Procedural sprites: a sprite whose texture name starts with "sdf:" is drawn by shape, e.g.
// "sdf:roundrect?r=24&outline=3&oc=ffffff&shadow=8", "sdf:circle", "sdf:ring?w=8",
// "sdf:star?n=5&inner=0.45", "sdf:check?w=10", "sdf:arrow?rot=90", "sdf:lock".
// Parameters: r, w, n, inner, rot, outline, oc (outline colour, hex rrggbb[aa]), shadow,
// sx, sy (shadow offset), sc (shadow colour), grad, gloss. No graphics device needed.
class SdfSprites {
public:
    static constexpr std::string_view Prefix = "sdf:";

    // Whether a texture name asks for a procedural sprite.
    static bool IsSdf(std::string_view pTexture) { return pTexture.substr(0, Prefix.size()) == Prefix; }
    // The style a texture name describes; empty (with a log line) for an unknown shape.
    // Unknown or malformed parameters are skipped with a log line. Results are cached.
    static std::optional<SdfStyle> Parse(std::string_view pTexture);
    // The style with a material's overrides applied: floats "radius", "outline", "shadow",
    // "shadowX", "shadowY", "gradient", "gloss"; colours "outlineColor", "shadowColor".
    static SdfStyle WithMaterial(SdfStyle pStyle, const Material* pMaterial);
    // A sprite of pSize pixels drawing pTexture; rounded rectangles get their radius as border,
    // so sliced images and native sizes behave as with a bitmap sprite.
    static SpriteHandle Make(const std::string& pTexture, Vector2 pSize = {64, 64});
};

}  // namespace engine
