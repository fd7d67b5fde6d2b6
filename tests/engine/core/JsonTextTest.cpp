/*
 * Feeds the JSON text helper deeply nested, broken and oversized input and checks that it refuses
 * with a short, printable message. Parsing reports failure through an error string, and the tests
 * measure that string as well as the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/JsonText.h"

namespace {

using engine::JsonText;

// Nested('[', ']', 3) gives "[[[]]]".
std::string Nested(char pOpen, char pClose, int pDepth, const std::string& pInner = "") {
    return std::string(static_cast<std::size_t>(pDepth), pOpen) + pInner + std::string(static_cast<std::size_t>(pDepth), pClose);
}

TEST(JsonText, ParsesUpToTheDepthLimitAndRefusesDeeper) {
    std::string error;
    // The limit is inclusive: eight levels pass with a limit of 8, and the ninth is refused with a
    // message that names the limit.
    EXPECT_TRUE(JsonText::Parse(Nested('[', ']', 8), error, 8)) << error;
    EXPECT_FALSE(JsonText::Parse(Nested('[', ']', 9), error, 8));
    EXPECT_NE(error.find("deeper than 8"), std::string::npos) << error;

    // Brackets inside strings, escaped quotes included, are not nesting.
    const std::string quoted = R"({"a":"[[[[\"[[[[","b":[1]})";
    // Only the object and the array count, which makes 2. Miscounting the escaped quote would end
    // the string early and add its remaining brackets to the depth.
    EXPECT_EQ(JsonText::NestingDepth(quoted, 100), 2);
    EXPECT_TRUE(JsonText::Parse(quoted, error, 2)) << error;
}

TEST(JsonText, ErrorLinesQuoteABoundedExcerpt) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"very deep", Nested('[', ']', 200000)},
        {"deep objects", Nested('{', '}', 1000, "")},
        {"long bad token", "[" + std::string(100000, 'x') + "]"},
        {"unclosed long string", "\"" + std::string(100000, 'y')},
        {"control bytes", std::string("\x01\x02{", 3)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(JsonText::Parse(c.text, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // The inputs run to 400000 bytes, yet the message must stay under 200, so it can hold only
        // an excerpt of the text.
        EXPECT_LT(error.size(), 200u) << c.what;
        EXPECT_EQ(error.find('\x01'), std::string::npos) << c.what;
    }
}

TEST(JsonText, BriefCutsLongValues) {
    nlohmann::json big = nlohmann::json::array();
    for (int i = 0; i < 10000; ++i) big.push_back(i);
    const std::string brief = JsonText::Brief(big);
    // The 3 extra bytes are the "..." that marks a cut. A short value comes back whole, as JSON
    // text with its quotes, and a newline is written as the four characters \x0a.
    EXPECT_LE(brief.size(), JsonText::kExcerptBytes + 3);
    EXPECT_TRUE(brief.ends_with("..."));
    EXPECT_EQ(JsonText::Brief(nlohmann::json("ok")), "\"ok\"");
    EXPECT_EQ(JsonText::Excerpt("a\nb"), "a\\x0ab");
}

}  // namespace
