/*
 * Turns texture names that begin with the sdf prefix into SdfStyle values, and makes sprites from
 * such names. Parse looks the full name up in a cache and on a miss hands it to ParseUncached,
 * which picks the shape, fills in that shape's defaults and then applies the key=value pairs from
 * left to right. WithMaterial lays material values over a finished style, so they win over both
 * the name and the defaults. Make parses the name too, but only to work out the sprite's border.
 */
#include "engine/render/gl/SdfSprites.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Material.h"

namespace engine {
namespace {

struct ShapeName {
    std::string_view name;
    SdfShape shape;
};
// Three names share RoundRect and differ only in the radius ApplyShapeDefaults gives them, which
// is why that function needs the name as well as the shape.
constexpr ShapeName kShapes[] = {
    {"roundrect", SdfShape::RoundRect}, {"rect", SdfShape::RoundRect}, {"pill", SdfShape::RoundRect},
    {"circle", SdfShape::Circle},       {"ring", SdfShape::Ring},      {"star", SdfShape::Star},
    {"check", SdfShape::Check},         {"arrow", SdfShape::Arrow},    {"lock", SdfShape::Lock},
    {"cross", SdfShape::Cross},         {"plus", SdfShape::Plus},      {"triangle", SdfShape::Triangle},
    {"heart", SdfShape::Heart},         {"gear", SdfShape::Gear},      {"refresh", SdfShape::Refresh},
    {"grid", SdfShape::Grid},
};

// Succeeds only when the whole text is one finite number, so "8px", "inf" and an empty value fail.
// pOut is written only on success.
bool ParseFloat(std::string_view pText, float& pOut) {
    float value = 0;
    auto [end, error] = std::from_chars(pText.data(), pText.data() + pText.size(), value);
    if (error != std::errc() || end != pText.data() + pText.size() || !std::isfinite(value)) return false;
    pOut = value;
    return true;
}

int HexDigit(char pChar) {
    if (pChar >= '0' && pChar <= '9') return pChar - '0';
    if (pChar >= 'a' && pChar <= 'f') return pChar - 'a' + 10;
    if (pChar >= 'A' && pChar <= 'F') return pChar - 'A' + 10;
    return -1;
}

// Takes six or eight hex digits after an optional '#'. The even length makes reading pText[i + 1]
// valid. "ff8000" gives 1, 128/255 = 0.502 and 0, with alpha left at 1.
bool ParseColor(std::string_view pText, Color& pOut) {
    if (!pText.empty() && pText[0] == '#') pText.remove_prefix(1);
    if (pText.size() != 6 && pText.size() != 8) return false;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < pText.size(); i += 2) {
        int hi = HexDigit(pText[i]), lo = HexDigit(pText[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[i / 2] = float(hi * 16 + lo) / 255.0f;
    }
    pOut = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// Stroke widths that look right when a shape is asked for without one.
void ApplyShapeDefaults(SdfStyle& pStyle, std::string_view pName) {
    switch (pStyle.Shape) {
        case SdfShape::RoundRect: pStyle.Radius = pName == "pill" ? -1.0f : pName == "rect" ? 0.0f : 16.0f; break;
        case SdfShape::Ring: pStyle.Width = 8; break;
        case SdfShape::Gear: pStyle.Points = 8; break;
        case SdfShape::Refresh: pStyle.Width = 8; break;
        case SdfShape::Check:
        case SdfShape::Cross:
        case SdfShape::Plus:
        case SdfShape::Arrow: pStyle.Width = 10; break;
        default: break;
    }
}

// Returns false for an unknown key or a bad value and leaves the style as it was. The colour keys
// come first because hex text such as "ffffff" would fail ParseFloat.
bool ApplyParameter(SdfStyle& pStyle, std::string_view pKey, std::string_view pValue) {
    float number = 0;
    if (pKey == "oc") return ParseColor(pValue, pStyle.OutlineColor);
    if (pKey == "sc") return ParseColor(pValue, pStyle.ShadowColor);
    if (!ParseFloat(pValue, number)) return false;
    if (pKey == "r") pStyle.Radius = number;
    else if (pKey == "w") pStyle.Width = std::max(0.0f, number);
    else if (pKey == "n") pStyle.Points = std::clamp(int(std::lround(number)), 3, 16);
    else if (pKey == "inner") pStyle.Inner = std::clamp(number, 0.05f, 1.0f);
    else if (pKey == "rot") pStyle.Rotation = number;
    else if (pKey == "outline") pStyle.Outline = std::max(0.0f, number);
    else if (pKey == "shadow") pStyle.Shadow = std::max(0.0f, number);
    else if (pKey == "sx") pStyle.ShadowOffset.x = number;
    else if (pKey == "sy") pStyle.ShadowOffset.y = number;
    else if (pKey == "grad") pStyle.Gradient = std::clamp(number, 0.0f, 1.0f);
    else if (pKey == "gloss") pStyle.Gloss = std::clamp(number, 0.0f, 1.0f);
    else return false;
    return true;
}

// The caller must have checked the prefix, since it is cut off here by length alone.
std::optional<SdfStyle> ParseUncached(std::string_view pTexture) {
    std::string_view body = pTexture.substr(SdfSprites::Prefix.size());
    size_t query = body.find('?');
    std::string_view name = body.substr(0, query);
    SdfStyle style;
    bool known = false;
    for (const ShapeName& s : kShapes)
        if (s.name == name) {
            style.Shape = s.shape;
            known = true;
        }
    if (!known) {
        Log::Warning("sdf sprite \"" + std::string(pTexture) + "\": unknown shape \"" + std::string(name) + "\"");
        return std::nullopt;
    }
    // Defaults go in before the parameters so that the name can override them: "sdf:ring?w=4"
    // starts at width 8 and ends at 4.
    ApplyShapeDefaults(style, name);
    if (query == std::string_view::npos) return style;
    std::string_view rest = body.substr(query + 1);
    while (!rest.empty()) {
        size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        // Step past the pair before the empty check below, or "a=1&&b=2" would loop forever on the
        // empty pair.
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        bool ok = eq != std::string_view::npos && ApplyParameter(style, pair.substr(0, eq), pair.substr(eq + 1));
        if (!ok)
            Log::Warning("sdf sprite \"" + std::string(pTexture) + "\": ignoring parameter \"" + std::string(pair) +
                         "\"");
    }
    return style;
}

}  // namespace

std::optional<SdfStyle> SdfSprites::Parse(std::string_view pTexture) {
    static std::unordered_map<std::string, std::optional<SdfStyle>> cache;
    if (!IsSdf(pTexture)) return std::nullopt;
    std::string key(pTexture);
    auto it = cache.find(key);
    // A failed parse is stored as an empty optional, so an unknown shape is logged once per name
    // and not on every call.
    if (it == cache.end()) it = cache.emplace(std::move(key), ParseUncached(pTexture)).first;
    return it->second;
}

// Works on a copy, so the cached style stays unchanged. A value the material lacks keeps what the
// name gave, and a negative radius still means a pill.
SdfStyle SdfSprites::WithMaterial(SdfStyle pStyle, const Material* pMaterial) {
    if (!pMaterial) return pStyle;
    const Material& m = *pMaterial;
    if (m.HasFloat("radius")) pStyle.Radius = m.GetFloat("radius");
    if (m.HasFloat("outline")) pStyle.Outline = std::max(0.0f, m.GetFloat("outline"));
    if (m.HasFloat("shadow")) pStyle.Shadow = std::max(0.0f, m.GetFloat("shadow"));
    if (m.HasFloat("shadowX")) pStyle.ShadowOffset.x = m.GetFloat("shadowX");
    if (m.HasFloat("shadowY")) pStyle.ShadowOffset.y = m.GetFloat("shadowY");
    if (m.HasFloat("gradient")) pStyle.Gradient = std::clamp(m.GetFloat("gradient"), 0.0f, 1.0f);
    if (m.HasFloat("gloss")) pStyle.Gloss = std::clamp(m.GetFloat("gloss"), 0.0f, 1.0f);
    if (m.HasColor("outlineColor")) pStyle.OutlineColor = m.GetColor("outlineColor");
    if (m.HasColor("shadowColor")) pStyle.ShadowColor = m.GetColor("shadowColor");
    return pStyle;
}

SpriteHandle SdfSprites::Make(const std::string& pTexture, Vector2 pSize) {
    float border = 0;
    if (auto style = Parse(pTexture); style && style->Shape == SdfShape::RoundRect) {
        float half = std::min(pSize.x, pSize.y) * 0.5f;
        // The border stops at half the shorter side so opposite borders cannot overlap. At 64 by
        // 64, radius 24 gives 24, while radius 40 or a pill gives 32.
        border = style->Radius < 0 ? half : std::min(style->Radius, half);
    }
    return Sprite::Create(pTexture, pTexture, pSize, {border, border, border, border});
}

}  // namespace engine
