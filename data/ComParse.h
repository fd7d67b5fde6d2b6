#pragma once
#include <string_view>

// Tolerant text-to-number helpers for table cells and stored texts.
class ComParse {
public:
    // The text as a float (surrounding blanks, a sign, decimals and an exponent allowed); 0 when
    // it does not parse or is out of the float range.
    static float ToFloat(std::string_view pText);
    // Every "%" removed, the rest read as a decimal 32-bit integer ("35%" -> 35); 0 when it does
    // not parse ("12.5%", "%", "abc").
    static int PercentToInt(std::string_view pText);

    ComParse() = delete;
};
