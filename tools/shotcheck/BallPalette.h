#pragma once
#include <array>
#include <string>
#include <vector>

#include "tools/shotcheck/ShotImage.h"

// The ball colours by colour id, and which of them a rendered pixel looks like (nearest in
// CIELAB).
class BallPalette {
public:
    // pColors[i] is the display colour of colour id i + 1.
    explicit BallPalette(std::vector<ShotRgb> pColors);

    // The colours the game registers: "_Balls/skin_ball_color_NNN" for NNN = 1, 2, ... until
    // one is missing. Empty (with pError set) when there is none.
    static BallPalette FromGameResources(std::string& pError);

    int size() const { return int(m_Colors.size()); }
    ShotRgb ColorOf(int pId) const { return m_Colors[std::size_t(pId - 1)]; }
    // The colour id (1-based) whose colour is nearest to pPixel.
    int Nearest(ShotRgb pPixel) const;
    // This palette seen through a veil: each channel c becomes pGain[c] * c + pOffset[c]
    // (0..255), as lighting and the glass in front of the balls change them.
    BallPalette Washed(const std::array<float, 3>& pGain, const std::array<float, 3>& pOffset) const;
    // The CIELAB distance between two display colours.
    static float Distance(ShotRgb pA, ShotRgb pB);

private:
    struct Lab {
        float l, a, b;
    };
    static Lab ToLab(ShotRgb pColor);
    static float Distance(const Lab& pA, const Lab& pB);

    std::vector<ShotRgb> m_Colors;
    std::vector<Lab> m_Lab;
};
