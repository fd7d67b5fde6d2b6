/*
 * Turns the game's ball materials into a list of byte colours and answers which of them a pixel
 * resembles most. Each colour is converted to CIELAB once, on construction, so a lookup converts
 * only the pixel and compares distances. Washed builds a new palette with the same ids, which lets
 * a caller compare pixels with the colours as they appear in a picture.
 */
#include "tools/shotcheck/BallPalette.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "game/GameResources.h"

namespace {

// Clamping comes first because a value beyond 255 would wrap in the byte: 1.1 becomes 255, not 25.
std::uint8_t ToByte(float pValue) { return std::uint8_t(std::lround(std::clamp(pValue, 0.0f, 1.0f) * 255.0f)); }

// Undoes the sRGB transfer curve, since the XYZ sums in ToLab need linear light. Bytes up to 10
// fall on the straight part.
float SrgbToLinear(std::uint8_t pValue) {
    float c = float(pValue) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Both branches give 6/29 at the threshold, so the curve has no step. At 0 the result is 4/29,
// which makes L exactly 116 * 4/29 - 16 = 0.
float LabCurve(float pT) {
    constexpr float kDelta = 6.0f / 29.0f;
    return pT > kDelta * kDelta * kDelta ? std::cbrt(pT) : pT / (3 * kDelta * kDelta) + 4.0f / 29.0f;
}

}  // namespace

// The loop reads m_Colors because pColors has been moved from. m_Lab keeps the same order, so one
// index serves both.
BallPalette::BallPalette(std::vector<ShotRgb> pColors) : m_Colors(std::move(pColors)) {
    for (const ShotRgb& c : m_Colors) m_Lab.push_back(ToLab(c));
}

BallPalette BallPalette::FromGameResources(std::string& pError) {
    RegisterGameResources();
    std::vector<ShotRgb> colors;
    // Stops at the first missing id because an id is its position plus one; skipping a gap would
    // shift all later ids.
    for (int id = 1;; ++id) {
        auto material = engine::Resources::LoadMaterial(BallColorMaterialPath(id));
        if (!material) break;
        engine::Color c = material->color();
        colors.push_back({ToByte(c.r), ToByte(c.g), ToByte(c.b)});
    }
    if (colors.empty()) pError = "the game registers no ball colour material (" + BallColorMaterialPath(1) + ")";
    return BallPalette(std::move(colors));
}

BallPalette BallPalette::Washed(const std::array<float, 3>& pGain, const std::array<float, 3>& pOffset) const {
    std::vector<ShotRgb> washed;
    auto channel = [&](std::uint8_t pValue, int pChannel) {
        // Gain and offset work on the 0..255 scale, while ToByte expects 0..1. With gain 0.5 and
        // offset 40, a channel of 200 becomes 140.
        return ToByte((pGain[std::size_t(pChannel)] * float(pValue) + pOffset[std::size_t(pChannel)]) / 255.0f);
    };
    for (const ShotRgb& c : m_Colors) washed.push_back({channel(c.r, 0), channel(c.g, 1), channel(c.b, 2)});
    return BallPalette(std::move(washed));
}

BallPalette::Lab BallPalette::ToLab(ShotRgb pColor) {
    float r = SrgbToLinear(pColor.r), g = SrgbToLinear(pColor.g), b = SrgbToLinear(pColor.b);
    // sRGB primaries to XYZ, relative to the D65 white.
    float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    float fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

float BallPalette::Distance(const Lab& pA, const Lab& pB) {
    float dl = pA.l - pB.l, da = pA.a - pB.a, db = pA.b - pB.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

float BallPalette::Distance(ShotRgb pA, ShotRgb pB) { return Distance(ToLab(pA), ToLab(pB)); }

// On equal distances the lower id wins, as the comparison is strict. An empty palette yields 0,
// which is no valid id.
int BallPalette::Nearest(ShotRgb pPixel) const {
    Lab lab = ToLab(pPixel);
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < m_Lab.size(); ++i) {
        float d = Distance(lab, m_Lab[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i) + 1;
        }
    }
    return best;
}
