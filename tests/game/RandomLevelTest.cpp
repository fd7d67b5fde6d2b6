/*
 * Tests how GameManager makes random boards, both by a direct request for a number of containers
 * and by level number. The second way also stores the board in a record file and the level in the
 * preferences, and a repeated request for that level has to replay the record. The fixture gives
 * every test its own data folder, cleared preferences and a fixed seed, so the statistical checks
 * repeat exactly. CheckGeneratedBoard holds the rules that the boards of normal size are measured
 * by.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "game/GameManager.h"
#include "support/EngineFixture.h"
#include "support/RunProcess.h"

namespace {

class RandomLevelTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Files::SetPersistentDataPath(m_Dir.path());
        // The preferences are closed and emptied after the data folder has changed, so a level
        // number left by an earlier test cannot pass for the last random level here.
        engine::Prefs::Close();
        engine::Prefs::DeleteAll();
        GameManager::SeedRandom(2024);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Files::SetPersistentDataPath("");
        engine::Prefs::DeleteAll();
    }

    // A controller outside any scene, as after a fresh start of the application.
    static GameManager* NewController() { return engine::GameObject::Create("GameManager")->AddComponent<GameManager>(); }

    // A missing record reads as empty text, so a comparison with a board's JSON fails normally
    // instead of throwing.
    std::string Record() const { return engine::Files::ReadAll(m_Dir.File("rlrec.rec")).value_or(""); }

    TempDir m_Dir;
};

std::string Json(const GameBoard& pBoard) { return GameBallContainer::BoardToJson(pBoard); }

// Checks the rules every generated board keeps; returns the number of empty containers.
int CheckGeneratedBoard(const GameBoard& pBoard) {
    std::map<int, int> colourCounts;
    std::vector<const GameBallContainer*> filled;
    int empty = 0;
    for (const auto& c : pBoard) {
        EXPECT_FALSE(c->IsSelect);
        if (c->AllBalls.empty()) {
            ++empty;
            continue;
        }
        EXPECT_EQ(c->AllBalls.size(), 4u);
        filled.push_back(c.get());
        for (const auto& ball : c->AllBalls) {
            EXPECT_GE(ball.TypeIndex, 1);
            EXPECT_LE(ball.TypeIndex, 14);
            ++colourCounts[ball.TypeIndex];
        }
    }
    // With the next check this fixes the whole supply: 10 containers with 2 empty have 8 filled,
    // hence 32 balls in 8 colours of 4 each.
    EXPECT_EQ(colourCounts.size(), filled.size()) << "one colour per filled container";
    for (const auto& [colour, count] : colourCounts) EXPECT_EQ(count, 4) << "colour " << colour;
    // The first two filled containers never repeat a colour from one ball to the next.
    std::vector<int> run;
    // The balls of both containers go into one list, so the border is tested too: entry 4, the
    // first ball of the second, against entry 3, the last of the first. A board with a single
    // filled container cannot pass this check.
    for (std::size_t i = 0; i < filled.size() && i < 2; ++i)
        for (const auto& ball : filled[i]->AllBalls) run.push_back(ball.TypeIndex);
    for (std::size_t i = 1; i < run.size(); ++i) EXPECT_NE(run[i], run[i - 1]) << "ball " << i << " of the first two";
    return empty;
}

TEST_F(RandomLevelTest, BoardsOfAnySizeKeepTheRules) {
    // The pair 15 and 1 needs 14 filled containers and so uses up every colour from 1 to 14.
    const struct {
        int total, empty;
    } sizes[] = {{10, 2}, {10, 1}, {12, 2}, {15, 1}, {15, 2}, {3, 1}, {8, 0}};
    for (const auto& s : sizes)
        for (int draw = 0; draw < 40; ++draw) {
            SCOPED_TRACE(std::to_string(s.total) + " containers, " + std::to_string(s.empty) + " empty");
            const GameBoard board = GameManager::GetDataByNum(s.total, s.empty);
            ASSERT_EQ(int(board.size()), s.total);
            EXPECT_EQ(CheckGeneratedBoard(board), s.empty);
        }
}

TEST_F(RandomLevelTest, EmptyContainersLandAnywhere) {
    std::set<int> emptySlots;
    for (int draw = 0; draw < 200; ++draw) {
        const GameBoard board = GameManager::GetDataByNum(10, 2);
        for (int i = 0; i < 10; ++i)
            if (board[i]->AllBalls.empty()) emptySlots.insert(i);
    }
    // If the two empty slots are drawn evenly out of ten, a given slot stays filled in 200 draws
    // with a chance of 0.8 to the power of 200, so a gap here means a biased placement.
    EXPECT_EQ(emptySlots.size(), 10u);
}

TEST_F(RandomLevelTest, RandomLevelsHaveTenToFifteenContainersAndOneEmptyInAboutOneOfFive) {
    GameManager* gm = NewController();
    std::set<int> sizes;
    int oneEmpty = 0;
    constexpr int kDraws = 600;
    for (int i = 0; i < kDraws; ++i) {
        // A new level number each time, so every call generates.
        const GameBoard board = gm->GetDataByRandom(201 + i);
        ASSERT_GE(board.size(), 10u);
        ASSERT_LE(board.size(), 15u);
        sizes.insert(int(board.size()));
        const int empty = CheckGeneratedBoard(board);
        ASSERT_TRUE(empty == 1 || empty == 2);
        oneEmpty += empty == 1;
    }
    // Six sizes, 10 to 15 inclusive: both ends of the range must turn up.
    EXPECT_EQ(sizes.size(), 6u);
    // One in five of 600 draws is 120. The limits of 78 and 162 lie more than four standard
    // deviations (about 10 each) away from it.
    EXPECT_GT(oneEmpty, kDraws * 0.13);
    EXPECT_LT(oneEmpty, kDraws * 0.27);
}

TEST_F(RandomLevelTest, TinyAndOutOfRangeRequestsStillGiveABoard) {
    // Impossible requests are cut down and logged: 16 filled containers meet 14 colours, so 2 stay
    // empty, and 5 empty ones of 3 become 3. Zero containers is a valid request and logs nothing,
    // while a negative number gives an empty board and a log line.
    struct Case {
        int total, empty;
        std::size_t containers;
        int emptyAfter;
        bool logged;
    } const cases[] = {
        {1, 0, 1, 0, false},   // one colour only: the no-repeat rule has to give way
        {2, 0, 2, 0, false},
        {16, 0, 16, 2, true},  // more filled containers than colours
        {3, 5, 3, 3, true},
        {0, 0, 0, 0, false},
        {-4, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + ", " + std::to_string(c.empty));
        // Created anew before each call, so it holds the lines of this case alone.
        LogCapture log;
        const GameBoard board = GameManager::GetDataByNum(c.total, c.empty);
        ASSERT_EQ(board.size(), c.containers);
        int empty = 0;
        for (const auto& container : board) empty += container->AllBalls.empty();
        EXPECT_EQ(empty, c.emptyAfter);
        EXPECT_EQ(!log.lines.empty(), c.logged);
    }
}

TEST_F(RandomLevelTest, RecordReplaysTheLevelUntilAnotherLevelReplacesIt) {
    GameManager* first = NewController();
    const GameBoard generated = first->GetDataByRandom(201);
    // The text is taken before the board is changed below, because the containers are shared
    // pointers and can be altered even through a const board.
    const std::string original = Json(generated);
    EXPECT_EQ(Record(), original);
    EXPECT_EQ(engine::Prefs::GetInt("LastRandomLevelIndex"), 201);

    // Playing changes the board in memory, never the record.
    generated[0]->AllBalls.clear();
    EXPECT_EQ(Json(first->GetDataByRandom(201)), original);

    // A restart: a new controller on the same data folder and settings.
    engine::World::Get().Reset();
    // The new controller has no memory of the board, so an equal result must come from the stored
    // data.
    GameManager* second = NewController();
    EXPECT_EQ(Json(second->GetDataByRandom(201)), original);

    const GameBoard next = second->GetDataByRandom(202);
    EXPECT_EQ(engine::Prefs::GetInt("LastRandomLevelIndex"), 202);
    EXPECT_EQ(Record(), Json(next));
    EXPECT_NE(Json(next), original);
}

TEST_F(RandomLevelTest, DeletedRecordMakesANewBoard) {
    GameManager* gm = NewController();
    const std::string original = Json(gm->GetDataByRandom(201));
    ASSERT_TRUE(engine::Files::Delete(m_Dir.File("rlrec.rec")));
    // The preferences still name level 201, but without the record that is not enough to replay
    // it. The generator has moved on since the first call, hence a different board.
    const std::string regenerated = Json(gm->GetDataByRandom(201));
    EXPECT_NE(regenerated, original);
    EXPECT_EQ(Record(), regenerated);
    EXPECT_EQ(gm->m_LastRandomLevel(), 201);
}

TEST_F(RandomLevelTest, UnreadableRecordIsTreatedAsMissing) {
    GameManager* gm = NewController();
    gm->GetDataByRandom(201);
    const std::string deep(200000, '[');
    // An empty file, a text cut off in the middle, and balanced arrays nested 200000 deep where a
    // flag belongs; a parser that recurses once per level could run out of stack on the last.
    const std::string damaged[] = {"", "{\"IsSelect\":", R"([{"IsSelect":)" + deep + std::string(200000, ']') + "}]"};
    for (const std::string& text : damaged) {
        m_Dir.Write("rlrec.rec", text);
        const GameBoard board = gm->GetDataByRandom(201);
        EXPECT_GE(CheckGeneratedBoard(board), 1);
        EXPECT_EQ(Record(), Json(board)) << "a fresh record replaces the damaged one";
    }
}

TEST_F(RandomLevelTest, SeedingRepeatsTheSameBoards) {
    GameManager::SeedRandom(99);
    const std::string a = Json(GameManager::GetDataByNum(13, 2));
    // Seeded again right before the second draw, since the first one has advanced the generator.
    GameManager::SeedRandom(99);
    EXPECT_EQ(Json(GameManager::GetDataByNum(13, 2)), a);
}

}  // namespace
