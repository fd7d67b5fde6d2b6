#pragma once
#include <string_view>

namespace engine {

// What layout needs of a font at one size. Lengths are pixels of that size.
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Pen advance after the character.
    virtual float Advance(char32_t pCodepoint) = 0;
    // Advance of a run of characters shaped together (scripts whose letters join or stack).
    virtual float RunAdvance(std::u32string_view pRun) {
        float sum = 0;
        for (char32_t c : pRun) sum += Advance(c);
        return sum;
    }
    // Distance from the top of a line to its baseline, and from the baseline to its bottom.
    virtual float Ascent() = 0;
    virtual float Descent() = 0;
    // Distance between the baselines of two lines at line spacing 1.
    virtual float LineHeight() = 0;
};

}  // namespace engine
