/*
 * Turns table text into a float or an integer without throwing: each parser cleans its input,
 * hands it to std::from_chars and answers 0 unless the whole text was consumed.
 */
#include "data/ComParse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

std::string_view Trimmed(std::string_view pText) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!pText.empty() && blank(pText.front())) pText.remove_prefix(1);
    while (!pText.empty() && blank(pText.back())) pText.remove_suffix(1);
    return pText;
}

}  // namespace

float ComParse::ToFloat(std::string_view pText) {
    pText = Trimmed(pText);
    // std::from_chars accepts a minus sign but no plus, so one leading plus is dropped first.
    if (pText.starts_with('+')) pText.remove_prefix(1);
    if (pText.empty() || pText.front() == '+') return 0.0f;
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(pText.data(), pText.data() + pText.size(), value);
    // from_chars also reads "inf" and "nan", hence the finite check; the end check makes "1.5x"
    // give 0, not 1.5.
    if (ec != std::errc() || end != pText.data() + pText.size() || !std::isfinite(value)) return 0.0f;
    return value;
}

int ComParse::PercentToInt(std::string_view pText) {
    std::string digits;
    digits.reserve(pText.size());
    for (char c : pText)
        if (c != '%') digits += c;
    // The view points into digits, which must outlive it.
    std::string_view text = Trimmed(digits);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return 0;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}
