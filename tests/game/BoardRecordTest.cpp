/*
 * Checks the JSON text form of a board: what is written, what is accepted when reading and what is
 * refused. MakeBoard turns short integer lists into boards, and Values turns boards into plain
 * containers that can be compared. The refusal tests put a LogCapture around each read, since a
 * bad record must give no board and exactly one error line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameBallContainer.h"
#include "support/EngineFixture.h"

namespace {

// Boards written as colour lists, bottom first; a leading 0 marks the selected container.
GameBoard MakeBoard(const std::vector<std::vector<int>>& pContainers) {
    GameBoard board;
    for (const auto& balls : pContainers) {
        auto container = std::make_shared<GameBallContainer>();
        for (std::size_t i = 0; i < balls.size(); ++i) {
            // Only a 0 in first place is the mark: {0, 7} is a selected container holding one ball
            // of colour 7. A 0 further on would be added as a ball.
            if (i == 0 && balls[i] == 0) container->IsSelect = true;
            else container->AllBalls.push_back(GameBallInfo{balls[i]});
        }
        board.push_back(container);
    }
    return board;
}

// A board holds shared pointers, and comparing those would compare addresses. Copying the
// containers out makes the tests compare contents.
std::vector<GameBallContainer> Values(const GameBoard& pBoard) {
    std::vector<GameBallContainer> out;
    for (const auto& c : pBoard) out.push_back(*c);
    return out;
}

TEST(BoardRecord, WritesCompactJsonInKeyOrderAndReadsItBack) {
    const GameBoard board = MakeBoard({{3, 3, 5}, {0, 7}, {}, {14, 1, 2, 9}});
    const std::string json = GameBallContainer::BoardToJson(board);
    // Compared as exact text, so a change of key order or spacing, or leaving out an empty
    // AllBalls, fails here.
    EXPECT_EQ(json,
              R"([{"IsSelect":false,"AllBalls":[{"TypeIndex":3},{"TypeIndex":3},{"TypeIndex":5}]},)"
              R"({"IsSelect":true,"AllBalls":[{"TypeIndex":7}]},)"
              R"({"IsSelect":false,"AllBalls":[]},)"
              R"({"IsSelect":false,"AllBalls":[{"TypeIndex":14},{"TypeIndex":1},{"TypeIndex":2},{"TypeIndex":9}]}])");
    const auto back = GameBallContainer::BoardFromJson(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(Values(*back), Values(board));
    EXPECT_EQ(GameBallContainer::BoardToJson({}), "[]");
}

TEST(BoardRecord, ReadsAnyKeyOrderAndKeepsDefaultsForMissingKeys) {
    struct Case {
        const char* text;
        std::vector<std::vector<int>> board;
    };
    // A missing IsSelect reads as false, a missing AllBalls as empty and a missing TypeIndex as 1,
    // so [{}, {"TypeIndex":6}] gives balls 1 and 6. Unknown keys are skipped.
    const Case cases[] = {
        {R"([{"AllBalls":[{"TypeIndex":4},{"TypeIndex":2}],"IsSelect":true}])", {{0, 4, 2}}},
        {R"([{}])", {{}}},
        {R"([{"IsSelect":true}])", {{0}}},
        {R"([{"AllBalls":[{}, {"TypeIndex":6}]}])", {{1, 6}}},
        {R"( [ {"Extra":[1,2],"AllBalls":[{"TypeIndex":2,"Shade":"x"}]} ] )", {{2}}},
        {R"([])", {}},
    };
    for (const auto& c : cases) {
        const auto board = GameBallContainer::BoardFromJson(c.text);
        // "[]" must pass this too: an empty board is a valid result, distinct from no board.
        ASSERT_TRUE(board) << c.text;
        EXPECT_EQ(Values(*board), Values(MakeBoard(c.board))) << c.text;
    }
}

TEST(BoardRecord, MalformedTextGivesNothingAndOneErrorLine) {
    // The rows go from broken syntax to wrong shapes to wrong value types. The last number is
    // 2^32, which must be refused rather than wrapped to 0.
    const char* cases[] = {
        "",
        "not json",
        R"([{"IsSelect":true,"AllBalls":[{"TypeIndex":1}])",
        R"({"IsSelect":true})",
        R"([5])",
        R"([{"IsSelect":1}])",
        R"([{"AllBalls":{"TypeIndex":1}}])",
        R"([{"AllBalls":[3]}])",
        R"([{"AllBalls":[{"TypeIndex":"3"}]}])",
        R"([{"AllBalls":[{"TypeIndex":2.5}]}])",
        R"([{"AllBalls":[{"TypeIndex":4294967296}]}])",
    };
    for (const char* text : cases) {
        LogCapture log;
        EXPECT_FALSE(GameBallContainer::BoardFromJson(text)) << text;
        ASSERT_EQ(log.lines.size(), 1u) << text;
        EXPECT_EQ(log.lines[0].first, engine::LogLevel::Error) << text;
    }
}

TEST(BoardRecord, DeeplyNestedRecordIsUnreadableWithOneShortLine) {
    // A damaged or hostile record nested hundreds of thousands of levels deep, in the places
    // where the reader would quote the offending value.
    const std::string deep(200000, '[');
    // The brackets balance, so the first text is well-formed JSON and fails on depth or shape
    // alone. The other two put the nest where a boolean and a number belong.
    const std::string cases[] = {
        deep + std::string(200000, ']'),
        R"([{"IsSelect":)" + deep + std::string(200000, ']') + "}]",
        R"([{"AllBalls":[{"TypeIndex":)" + deep + std::string(200000, ']') + "}]}]",
    };
    for (const std::string& text : cases) {
        LogCapture log;
        EXPECT_FALSE(GameBallContainer::BoardFromJson(text));
        ASSERT_EQ(log.lines.size(), 1u);
        // The nested value is 400000 characters long, so this bound proves it was not copied into
        // the log.
        EXPECT_LT(log.lines[0].second.size(), 300u);
    }
}

}  // namespace
