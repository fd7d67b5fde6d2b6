/*
 * Measures how different the ball colours look from one another and from the board's ground, and
 * fails when a difference drops below its floor. Each colour goes from sRGB to linear light,
 * through a matrix for the simulated vision if there is one, and on to CIELAB, where DeltaE2000
 * compares two of them. The first test checks that formula against known results, because the
 * palette test means nothing if the formula is off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "game/GameResources.h"

namespace {

// L is lightness from 0 to 100; a runs from green to red and b from blue to yellow, with both near
// 0 for greys.
struct Lab {
    double L, a, b;
};

// Undoes the sRGB curve for a channel from 0 to 1, not 0 to 255: 0.5 becomes about 0.214.
double Linear(double pChannel) {
    return pChannel <= 0.04045 ? pChannel / 12.92 : std::pow((pChannel + 0.055) / 1.055, 2.4);
}

// CIELAB (D65 white) of a linear RGB colour.
Lab LabOf(const double (&pLinear)[3]) {
    // Dividing by the white point makes white come out as x = y = z = 1, hence L = 100 and a = b =
    // 0.
    double x = (0.4124564 * pLinear[0] + 0.3575761 * pLinear[1] + 0.1804375 * pLinear[2]) / 0.95047;
    double y = 0.2126729 * pLinear[0] + 0.7151522 * pLinear[1] + 0.0721750 * pLinear[2];
    double z = (0.0193339 * pLinear[0] + 0.1191920 * pLinear[1] + 0.9503041 * pLinear[2]) / 1.08883;
    // Near zero the cube root is too steep, so a straight line replaces it. The two meet at t =
    // 216/24389, where both give 6/29; for black the line gives 16/116, so L is 0.
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Degrees(double pRadians) { return pRadians * 180 / M_PI; }
double Radians(double pDegrees) { return pDegrees * M_PI / 180; }

// CIEDE2000 colour difference (kL = kC = kH = 1).
double DeltaE2000(const Lab& p1, const Lab& p2) {
    double c1 = std::hypot(p1.a, p1.b), c2 = std::hypot(p2.a, p2.b);
    double cMean7 = std::pow((c1 + c2) / 2, 7);
    // Close to grey g nears 0.5 and stretches a by half; for strong colours it falls towards 0 and
    // leaves a alone.
    double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
    double a1 = (1 + g) * p1.a, a2 = (1 + g) * p2.a;
    double cp1 = std::hypot(a1, p1.b), cp2 = std::hypot(a2, p2.b);
    // atan2 gives -180 to 180 degrees; the averaging below expects 0 to 360.
    auto hue = [](double pB, double pA) {
        double h = Degrees(std::atan2(pB, pA));
        return h < 0 ? h + 360 : h;
    };
    // A grey has no hue, so 0 stands in for it and the branches below leave it out of the hue
    // arithmetic.
    double h1 = cp1 == 0 ? 0 : hue(p1.b, a1), h2 = cp2 == 0 ? 0 : hue(p2.b, a2);
    double dh = 0;
    if (cp1 * cp2 != 0) {
        // Takes the short way round the circle: hues 350 and 10 differ by -340, which becomes 20.
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    double dL = p2.L - p1.L, dC = cp2 - cp1;
    double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(Radians(dh / 2));
    double lMean = (p1.L + p2.L) / 2, cMean = (cp1 + cp2) / 2;
    // If one colour is grey its hue is 0, so the plain sum is already the other colour's hue.
    double hMean = h1 + h2;
    if (cp1 * cp2 != 0) {
        // The mean must lie on the short arc as well: 350 and 10 average to 0, not 180.
        if (std::fabs(h1 - h2) <= 180)
            hMean = (h1 + h2) / 2;
        else
            hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(Radians(hMean - 30)) + 0.24 * std::cos(Radians(2 * hMean)) +
               0.32 * std::cos(Radians(3 * hMean + 6)) - 0.20 * std::cos(Radians(4 * hMean - 63));
    // Matters only around blue: 30 degrees at hue 275, about 11 at hue 300 and next to nothing far
    // away.
    double rotation = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    double cMeanP7 = std::pow(cMean, 7);
    double rc = 2 * std::sqrt(cMeanP7 / (cMeanP7 + std::pow(25.0, 7)));
    // The weight is 1 at mean lightness 50 and grows towards black and white, so an equal step in
    // lightness counts for less there.
    double sl = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
    double sc = 1 + 0.045 * cMean, sh = 1 + 0.015 * cMean * t;
    double rt = -std::sin(Radians(2 * rotation)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

// The floors the palette keeps (CIEDE2000): between two ball colours, and between a ball and the
// ground, in normal vision and with a full dichromacy.
constexpr double kPairsNormal = 25.5, kPairsDeficient = 12.8, kGroundNormal = 22, kGroundDeficient = 14.5;

using Matrix = double[3][3];
// Full-severity dichromacy in linear RGB (Machado, Oliveira and Fernandes 2009).
const Matrix kProtanopia = {
    {0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
// Every row of the three matrices adds up to 1 within rounding, so greys look the same to all four
// kinds of vision.
const Matrix kDeuteranopia = {
    {0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
const Matrix kTritanopia = {
    {1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}};

// How a player with the given vision sees an sRGB colour, as CIELAB.
Lab Seen(engine::Color pColor, const Matrix* pVision) {
    // The matrices apply to linear light, so the channels are converted first. A null pVision
    // means normal vision and skips the matrix.
    double linear[3] = {Linear(pColor.r), Linear(pColor.g), Linear(pColor.b)};
    if (!pVision) return LabOf(linear);
    double seen[3];
    // Negative factors can push a channel out of range: pure blue under deuteranopia gives red
    // -0.228, which is clamped to 0.
    for (int i = 0; i < 3; ++i)
        seen[i] = std::clamp((*pVision)[i][0] * linear[0] + (*pVision)[i][1] * linear[1] + (*pVision)[i][2] * linear[2],
                             0.0, 1.0);
    return LabOf(seen);
}

}  // namespace

TEST(ColourVisionTest, DeltaE2000MatchesPublishedPairs) {
    // Reference pairs from Sharma, Wu and Dalal's CIEDE2000 test data.
    struct Case {
        Lab first, second;
        double expected;
    };
    // The first two pairs are blues, where the rotation term counts; the third is a large
    // difference and the last lies near black.
    const Case cases[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                          {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0},
                          {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
                          {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
                          {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082}};
    for (const Case& c : cases) {
        EXPECT_NEAR(DeltaE2000(c.first, c.second), c.expected, 1e-3);
        // Swapping the colours flips the signs of all three differences together, so the result
        // must not change.
        EXPECT_NEAR(DeltaE2000(c.second, c.first), c.expected, 1e-3);
    }
}

// Every pair of ball colours, and every ball against the board's ground, stays clearly apart for
// normal vision and for full protanopia, deuteranopia and tritanopia. The figures are kept in
// docs/art.md.
TEST(ColourVisionTest, BallColoursStayApartFromEachOtherAndTheGroundForCommonColourVisionDeficiencies) {
    engine::Resources::Clear();
    RegisterGameResources();
    std::vector<engine::Color> colours;
    // Material paths count from 1 while the vector counts from 0, hence the + 1 in the failure
    // messages.
    for (int i = 1; i <= GameData::MaxBallColorAmount; ++i) {
        auto material = engine::Resources::LoadMaterial(BallColorMaterialPath(i));
        ASSERT_NE(material, nullptr) << i;
        colours.push_back(material->color());
    }
    // The colours have been copied out by now, so the materials are no longer needed.
    engine::Resources::Clear();
    const engine::Color ground = BoardGroundColor();

    struct Vision {
        const char* name;
        const Matrix* matrix;
        double pairs;   // smallest CIEDE2000 difference allowed between two ball colours
        double ground;  // and between a ball colour and the ground
    };
    const Vision visions[] = {{"normal", nullptr, kPairsNormal, kGroundNormal},
                              {"protanopia", &kProtanopia, kPairsDeficient, kGroundDeficient},
                              {"deuteranopia", &kDeuteranopia, kPairsDeficient, kGroundDeficient},
                              {"tritanopia", &kTritanopia, kPairsDeficient, kGroundDeficient}};
    for (const Vision& vision : visions)
        for (size_t a = 0; a < colours.size(); ++a) {
            const Lab seen = Seen(colours[a], vision.matrix);
            // The difference is symmetric, so starting at a + 1 checks each pair once and never a
            // colour against itself.
            for (size_t b = a + 1; b < colours.size(); ++b)
                EXPECT_GE(DeltaE2000(seen, Seen(colours[b], vision.matrix)), vision.pairs)
                    << vision.name << ": colours " << a + 1 << " and " << b + 1;
            EXPECT_GE(DeltaE2000(seen, Seen(ground, vision.matrix)), vision.ground)
                << vision.name << ": colour " << a + 1 << " on the ground";
        }
}
