#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// JSON read from outside the program (files on disk, scripts, packaged texts): parsed with a
// limit on nesting, and described in error lines by a bounded excerpt, never by a full dump, so
// a hostile text can neither exhaust the stack nor flood the log. Every reader of outside JSON
// goes through here. Thread-safe.
class JsonText {
public:
    // Deepest nesting of arrays and objects accepted by default; the game's own texts need 4.
    static constexpr int kDefaultMaxDepth = 64;
    // Longest excerpt of the text or of a value quoted in an error line, in bytes.
    static constexpr std::size_t kExcerptBytes = 80;

    // The JSON value of pText, or nullopt with pError set (one line: what is wrong, where, and
    // a bounded excerpt) when it is not JSON or nests deeper than pMaxDepth.
    static std::optional<nlohmann::json> Parse(std::string_view pText, std::string& pError,
                                               int pMaxDepth = kDefaultMaxDepth);
    // How deeply pText nests arrays and objects, strings skipped; stops counting past pLimit.
    static int NestingDepth(std::string_view pText, int pLimit);
    // At most pMax bytes of pText, control bytes shown as \xNN, "..." when cut.
    static std::string Excerpt(std::string_view pText, std::size_t pMax = kExcerptBytes);
    // A value as compact JSON for an error line, cut like Excerpt. pValue must come from Parse
    // (bounded depth), as every value read from outside does.
    static std::string Brief(const nlohmann::json& pValue, std::size_t pMax = kExcerptBytes);
};

}  // namespace engine
