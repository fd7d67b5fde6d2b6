/*
 * Parses JSON text under a nesting limit and builds short, printable excerpts for error messages.
 * Parse first scans the raw text with NestingDepth and calls the library only if the depth is
 * acceptable. Failures come back as an empty optional with pError filled from Excerpt, so parser
 * exceptions do not reach the caller.
 */
#include "engine/core/JsonText.h"

#include <cstdio>

namespace engine {

int JsonText::NestingDepth(std::string_view pText, int pLimit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < pText.size(); ++i) {
        const char ch = pText[i];
        if (inString) {
            // Skips the escaped character, so that \" inside a string does not end it.
            if (ch == '\\') ++i;
            else if (ch == '"') inString = false;
            continue;
        }
        switch (ch) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) deepest = depth;
                // One level past the limit settles the matter, so the rest is not scanned. With
                // limit 2, "[[[[" returns 3.
                if (deepest > pLimit) return deepest;
                break;
            case ']':
            case '}':
                // A stray closer must not push the depth below zero, which would hide later
                // nesting. Bracket kinds are not matched here; that is left to the parser.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> JsonText::Parse(std::string_view pText, std::string& pError, int pMaxDepth) {
    if (NestingDepth(pText, pMaxDepth) > pMaxDepth) {
        pError = "JSON nests deeper than " + std::to_string(pMaxDepth) + " levels: " + Excerpt(pText);
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(pText.begin(), pText.end());
    } catch (const nlohmann::json::parse_error& e) {
        // The library's own message quotes the last token read, which may be the whole text.
        pError = "not JSON (syntax error at byte " + std::to_string(e.byte) + "): " + Excerpt(pText);
    } catch (const std::exception&) {
        pError = "not JSON: " + Excerpt(pText);
    }
    return std::nullopt;
}

// pMax counts input bytes, so the result can be longer: a newline becomes the four characters
// \x0a, and a cut adds three dots.
std::string JsonText::Excerpt(std::string_view pText, std::size_t pMax) {
    std::string out;
    const std::size_t shown = pText.size() < pMax ? pText.size() : pMax;
    out.reserve(shown + 8);
    for (std::size_t i = 0; i < shown; ++i) {
        // Unsigned, because bytes from 0x80 up could be negative as plain char and would then be
        // escaped as control bytes.
        const unsigned char ch = static_cast<unsigned char>(pText[i]);
        if (ch < 0x20 || ch == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", ch);
            out += escaped;
        } else {
            out += static_cast<char>(ch);
        }
    }
    if (shown < pText.size()) out += "...";
    return out;
}

std::string JsonText::Brief(const nlohmann::json& pValue, std::size_t pMax) {
    // Invalid UTF-8 inside a string is replaced rather than thrown about.
    return Excerpt(pValue.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), pMax);
}

}  // namespace engine
