/*
 * Tests the path from CSV text to playable boards, along with the byte reader and growing list
 * that sit beside it. GameGldBase parses text into rows and searches them, GameData::InitGLD
 * gathers the rows of two tables into a map by level, and GetContainerByLevel turns one level's
 * rows into containers of balls. The fixture points the resource root at a temporary directory, so
 * tables must be written there before InitGLD or Init runs. A recurring rule is that bad input
 * costs only the cell or row it sits in and is reported in the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/GameBetterList.h"
#include "data/GameByteReader.h"
#include "data/GameData.h"
#include "data/GameGldBase.h"
#include "engine/core/TextAssets.h"
#include "support/EngineFixture.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A resources root of its own holding the level tables a test writes.
class LevelTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a literal pointer.
        char pattern[] = "/tmp/leveltable_XXXXXX";
        m_Root = mkdtemp(pattern);
        std::filesystem::create_directories(m_Root + "/_GLD");
        m_OldRoot = engine::TextAssets::Root();
        engine::TextAssets::SetRoot(m_Root);
    }
    // The old root is restored before the directory it replaced is deleted, so the resource root
    // does not point at a removed path.
    void TearDown() override {
        engine::TextAssets::SetRoot(m_OldRoot);
        std::filesystem::remove_all(m_Root);
    }
    // Adds the .csv ending itself, so callers pass the resource path without it. Binary mode keeps
    // line endings as given, and the temporary stream closes at the end of the statement, so the
    // file is complete for the next read.
    void Write(const std::string& pPath, const std::string& pText) {
        std::ofstream(m_Root + "/" + pPath + ".csv", std::ios::binary) << pText;
    }
    // Reduces a board to colour ids, one list per container, so that whole boards compare in one
    // step. An empty container stays visible as an empty list.
    static std::vector<std::vector<int>> Colours(const GameBoard& pBoard) {
        std::vector<std::vector<int>> out;
        for (const auto& c : pBoard) {
            out.emplace_back();
            for (const auto& b : c->AllBalls) out.back().push_back(b.TypeIndex);
        }
        return out;
    }
    // Parses the given text directly, without going through a resource file.
    static GameGldBase Table(const std::string& pText) {
        GameGldBase table;
        table.Init("fixture", pText);
        return table;
    }
    std::string m_Root;
    std::string m_OldRoot;
};

TEST_F(LevelTableTest, CsvSplitsCellsLinesAndQuotes) {
    struct Case {
        const char* text;
        Rows rows;
    };
    // CR, LF and CRLF each end one row, and a blank line is kept as a row without cells. Spaces
    // survive, and a trailing comma adds an empty cell. Quotes have meaning only at the start of a
    // cell, where a doubled one stands for one; a line break inside them comes out as CRLF. A
    // leading byte-order mark is dropped.
    const Case cases[] = {
        {"a,b\nc", {{"a", "b"}, {"c"}}},
        {"a\r\nb\rc\n", {{"a"}, {"b"}, {"c"}}},
        {" a , b ,", {{" a ", " b ", ""}}},
        {"a\n\nb", {{"a"}, {}, {"b"}}},
        {"Coin Gain Per Level,\"10,20\"", {{"Coin Gain Per Level", "10,20"}}},
        {"k,\"x\"\"y\",z", {{"k", "x\"y", "z"}}},
        {"k,\"line1\nline2\",v\nnext", {{"k", "line1\r\nline2", "v"}, {"next"}}},
        {"k,ab\"c\"d", {{"k", "ab\"c\"d"}}},
        {"k,\"\",", {{"k", "", ""}}},
        {"\xEF\xBB\xBFkey,1", {{"key", "1"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> rows;
        for (auto& row : GameGldBase::ParseCsv(c.text, "case")) rows.push_back(row);
        EXPECT_EQ(rows, c.rows) << c.text;
    }
    // A quote never closed stays in its own cell instead of swallowing the rows after it.
    LogCapture log;
    // The unmatched quote becomes ordinary text, so commas and line ends after it split as usual:
    // the cell reads as a quote followed by open.
    EXPECT_EQ(GameGldBase::ParseCsv("a,\"open,\nstill", "case"), (Rows{{"a", "\"open", ""}, {"still"}}));
    EXPECT_EQ(GameGldBase::ParseCsv("x\n5,\"3,3\n6,1,1,1,1", "case"),
              (Rows{{"x"}, {"5", "\"3", "3"}, {"6", "1", "1", "1", "1"}}));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.Contains("CSV [case] row 1: a quote is never closed"));
}

// A row keeps each cell's text exactly, whatever it holds and however long it is (lengths that
// take one, two and three bytes), and compares by its cells.
TEST(GameGldRow, KeepsEveryCellExactly) {
    // 127 is the largest length that fits in seven bits, 128 needs eight and 16384 needs fifteen.
    // The text with an embedded nul is built with its length of 6, since a plain literal would
    // stop at the nul.
    const std::vector<GameGldBase::Cells> cases = {
        {},
        {""},
        {"", "", "", "", ""},
        {"12", "12", "12", "2", ""},
        {"a,b", "\"q\"", "line\r\nend", std::string("nul\0in", 6), "\xE6\x96\x87"},
        {std::string(127, 'x'), std::string(128, 'y'), "", std::string(16384, 'z'), "last"},
    };
    for (const auto& cells : cases) {
        const GameGldBase::Row row(cells);
        ASSERT_EQ(row.size(), cells.size());
        EXPECT_EQ(row.empty(), cells.empty());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(row[i], cells[i]) << "cell " << i << " of " << cells.size();
            EXPECT_EQ(row.View(i), cells[i]);
        }
    }
    // Equality depends on where cells begin and end, not just on their joined text: 12 in one cell
    // differs from 1 and 2 in two, and moving an empty cell makes another row.
    EXPECT_EQ((GameGldBase::Row{"1", "", "2"}), GameGldBase::Row(GameGldBase::Cells{"1", "", "2"}));
    EXPECT_NE((GameGldBase::Row{"1", "", "2"}), (GameGldBase::Row{"1", "2", ""}));
    EXPECT_NE((GameGldBase::Row{"12"}), (GameGldBase::Row{"1", "2"}));
}

TEST_F(LevelTableTest, CellAndKeySearchWarnAndAnswerNothing) {
    GameGldBase table = Table("x\nUnlock Ball Price,100\nLevelName,a,b\n1,2\n2,3\n,4\n");
    // Messages quote this path, so a short known value keeps the expected lines exact.
    table.FilePath = "T";
    LogCapture log;
    EXPECT_EQ(table.GetStartIndex("Unlock Ball Price", 0), 1);  // despite no column 1 in row 0
    EXPECT_EQ(table.Cell(1, 1), "100");
    EXPECT_TRUE(log.lines.empty());

    struct Case {
        std::function<std::string()> call;
        std::string answer;
        std::string line;
    };
    // The table has six rows, so index 6 is the first one out of range. Row 5 begins with an empty
    // cell, so a block started at row 3 ends at row 4, and a start at row 5 finds nothing. Failed
    // cell reads answer with empty text and failed searches with -1.
    const Case cases[] = {
        {[&] { return table.Cell(6, 0); }, "", "GLD T 总行数6不够6，检查GLD："},
        {[&] { return table.Cell(-1, 1); }, "", "GLD T 总行数6不够-1，检查GLD："},
        {[&] { return table.Cell(0, 1); }, "", "GLD T 第0行总列数1不够1，检查GLD："},
        {[&] { return std::to_string(table.GetStartIndex("Missing", 0)); }, "-1", "未查找到匹配Missing的有效开始行"},
        {[&] { return std::to_string(table.GetEndIndex(3, 0)); }, "4", ""},
        {[&] { return std::to_string(table.GetEndIndex(5, 0)); }, "-1", "开始行5未查找到列0匹配的有效开始行"},
        {[&] { return std::to_string(table.GetEndIndex(9, 0)); }, "-1", "开始行9未查找到列0匹配的有效开始行"},
        {[&] { return std::to_string(table.GetStartColumn("b", 2)); }, "2", ""},
        {[&] { return std::to_string(table.GetStartColumn("zz", 2)); }, "-1", "未查找到匹配zz的有效开始列"},
        {[&] { return std::to_string(table.GetStartColumn("a", 6)); }, "-1", "注意设定的行 超过了总行数!!!"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case lets the exact number of lines be checked.
        LogCapture one;
        EXPECT_EQ(c.call(), c.answer) << c.line;
        if (c.line.empty()) {
            EXPECT_TRUE(one.lines.empty()) << c.answer;
        } else {
            ASSERT_EQ(one.lines.size(), 1u) << c.line;
            EXPECT_EQ(one.lines[0].second, c.line);
        }
    }
}

TEST_F(LevelTableTest, InitLoadsTheResourceOrReportsItMissing) {
    Write("_GLD/Small", "a,b\n");
    LogCapture log;
    GameGldBase table;
    table.Init("_GLD/Small");
    ASSERT_TRUE(table.All);
    EXPECT_EQ(table.Cell(0, 1), "b");
    EXPECT_TRUE(log.Contains("[_GLD/Small]"));

    // After a failed load there are no rows, yet a search still answers -1, so callers need not
    // test All first.
    GameGldBase missing;
    missing.Init("_GLD/Nope");
    EXPECT_FALSE(missing.All);
    EXPECT_TRUE(log.Contains("GLD初始化传入的地址[_GLD/Nope]有错误，请检查地址及文件"));
    EXPECT_EQ(missing.GetStartIndex("LevelName", 0), -1);
}

TEST_F(LevelTableTest, LevelTablesBuildTheLevelMapAndBoards) {
    // Settings rows come before the LevelName header and level rows after it. A level may be
    // spread over separate rows, each giving one container from columns 1 to 4, so the 99 in a
    // sixth cell is ignored. Rows with no level cell are passed over, and those headed x3 or 0 are
    // refused with a message.
    Write("_GLD/BallGLD - Level",
          "Unlock Ball Price,100,ignored\n"
          "Wathch Rv Reward,50\n"
          "Coin Gain Per Level,\"10,20\"\n"
          "Unlock Container F,20%\n"
          "LevelName,c1,c2,c3,c4\n"
          "1,1,1,1,1\n"
          "1,,,,\n"
          "7,3,3,,5\n"
          "2,2,2,2,2,99\n"
          "\n"
          ",9,9,9,9\n"
          "x3,1,1,1,1\n"
          "0,1,1,1,1\n"
          "7,4\n"
          "7,6,a,6,6\n");
    // The second table has no header: its level rows start at the top. It also adds a container to
    // level 7 from the first table.
    Write("_GLD/BallGLD - Level_101_200", "101,1,2,3,4\r\n7,8,8,8,8\r\n");
    LogCapture log;
    GameData data;
    data.InitGLD();

    EXPECT_EQ(data.MaxLevel(), 101);
    std::vector<int> order;
    for (const auto& [level, rows] : data.AllLevelDic) order.push_back(level);
    // The map keeps the order in which levels first appear, so 7 comes before 2.
    EXPECT_EQ(order, (std::vector<int>{1, 7, 2, 101}));
    // Rows are shared with the table, not copied.
    EXPECT_EQ(data.AllLevelDic[1][0].get(), (*data.LevelGld_1_100.All)[5].get());

    // The row with four empty colour cells still makes a container, an empty one.
    EXPECT_EQ(Colours(data.GetContainerByLevel(1)), (std::vector<std::vector<int>>{{1, 1, 1, 1}, {}}));
    EXPECT_EQ(Colours(data.GetContainerByLevel(2)), (std::vector<std::vector<int>>{{2, 2, 2, 2}}));
    // Containers follow row order, first table before second. Empty and unreadable cells are left
    // out, so 3, 3, empty, 5 gives three balls, and the short row 7,4 gives a container with a
    // single ball.
    EXPECT_EQ(Colours(data.GetContainerByLevel(7)),
              (std::vector<std::vector<int>>{{3, 3, 5}, {4}, {6, 6, 6}, {8, 8, 8, 8}}));
    EXPECT_TRUE(log.Contains("\"x3\" is not a level number"));
    EXPECT_TRUE(log.Contains("\"0\" is not a level number"));
    EXPECT_TRUE(log.Contains("fewer than 5"));
    EXPECT_TRUE(log.Contains("\"a\" is not a colour id"));

    // Each call builds new records.
    auto first = data.GetContainerByLevel(2);
    // Emptying a returned container must not reach the table or the next board built from it.
    first[0]->AllBalls.clear();
    EXPECT_EQ(Colours(data.GetContainerByLevel(2)), (std::vector<std::vector<int>>{{2, 2, 2, 2}}));

    // One level below the range, one gap inside it and one above the highest: each gives an empty
    // board and a message.
    for (int level : {0, 3, 102}) {
        LogCapture one;
        EXPECT_TRUE(data.GetContainerByLevel(level).empty());
        EXPECT_TRUE(one.Contains("第" + std::to_string(level) + "关,关卡数据异常")) << level;
    }

    // Settings rows: key in column 0, value in column 1.
    const auto& settings = data.LevelGld_1_100;
    EXPECT_EQ(settings.Cell(settings.GetStartIndex("Unlock Ball Price", 0), 1), "100");
    EXPECT_EQ(settings.Cell(settings.GetStartIndex("Wathch Rv Reward", 0), 1), "50");
    EXPECT_EQ(settings.Cell(settings.GetStartIndex("Coin Gain Per Level", 0), 1), "10,20");
    EXPECT_EQ(settings.Cell(settings.GetStartIndex("Unlock Container F", 0), 1), "20%");

    // Loading again replaces the map instead of adding to it.
    data.InitGLD();
    // Level 7 would have eight containers if the second load had added to the first.
    EXPECT_EQ(data.GetContainerByLevel(7).size(), 4u);
}

TEST_F(LevelTableTest, MissingTablesOrHeaderLeaveAUsableMap) {
    {
        LogCapture log;
        GameData data;
        // No table has been written yet, so both loads fail and the starting values remain.
        data.InitGLD();
        EXPECT_EQ(data.MaxLevel(), 1);
        EXPECT_TRUE(data.AllLevelDic.empty());
        EXPECT_TRUE(log.Contains("未查找到匹配LevelName的有效开始行"));
        EXPECT_TRUE(log.Contains("GLD初始化传入的地址[_GLD/BallGLD - Level_101_200]有错误"));
    }
    {
        // Without a LevelName header the rows are tried from the top: the settings row is refused
        // as a level number, but level 1 below it still loads.
        Write("_GLD/BallGLD - Level", "Unlock Ball Price,100\n1,1,2,3,4\n");
        Write("_GLD/BallGLD - Level_101_200", "");
        LogCapture log;
        GameData data;
        data.InitGLD();
        EXPECT_EQ(data.MaxLevel(), 1);
        EXPECT_EQ(Colours(data.GetContainerByLevel(1)), (std::vector<std::vector<int>>{{1, 2, 3, 4}}));
        EXPECT_TRUE(log.Contains("\"Unlock Ball Price\" is not a level number"));
    }
}

TEST(GameByteReader, ReadLineSplitsAtCrOrLf) {
    GameByteReader reader(std::optional<std::string>("a\r\n\r\nb"));
    // With true, empty lines are skipped, so the blank line between a and b does not show up.
    EXPECT_EQ(reader.ReadLine(true), "a");
    EXPECT_EQ(reader.ReadLine(true), "b");
    EXPECT_EQ(reader.ReadLine(true), std::nullopt);
    EXPECT_FALSE(reader.canRead());

    GameByteReader exact(std::vector<std::uint8_t>{'a', '\r', '\n', 'b'});
    // With false, CR and LF each end a line, so the pair after a yields an extra empty line.
    EXPECT_EQ(exact.ReadLine(false), "a");
    EXPECT_EQ(exact.ReadLine(false), "");
    EXPECT_EQ(exact.ReadLine(false), "b");
    EXPECT_EQ(exact.ReadLine(false), std::nullopt);

    GameByteReader none(std::nullopt);
    EXPECT_FALSE(none.canRead());
    EXPECT_EQ(none.ReadLine(), std::nullopt);
    EXPECT_EQ(GameByteReader::ReadLine("hello", 1, 3), "ell");
    // The arguments are a start and a count, and the count is cut to what the text still holds.
    EXPECT_EQ(GameByteReader::ReadLine("hello", 3, 99), "lo");
}

TEST(GameByteReader, ReadDictionaryKeepsKeyValueLines) {
    // A line splits at its first equals sign, so the value of a keeps the second one. Lines with
    // no key, no value or no equals sign are dropped, as are those starting with two slashes. A
    // written backslash and n become a line break, the ideographic spaces around Again are
    // trimmed, and the later title replaces the earlier.
    GameByteReader reader(std::optional<std::string>(
        "\xEF\xBB\xBF"
        "title = Ball Sort\n"
        "a = b = c\n"
        "// note = skipped\n"
        "x =\n"
        "=lonely\n"
        "noequals\n"
        "multi = one\\ntwo\n"
        "title=\xE3\x80\x80" "Again\xE3\x80\x80\n"));
    const auto dictionary = reader.ReadDictionary();
    EXPECT_EQ(dictionary, (std::unordered_map<std::string, std::string>{
                              {"title", "Again"}, {"a", "b = c"}, {"multi", "one\ntwo"}}));
}

TEST(GameByteReader, ReadCsvReturnsOneRecordAtATime) {
    // The rules differ from ParseCsv: blank lines are skipped, a trailing comma adds no cell, and
    // a line break inside quotes comes out as a bare LF. A written backslash and n also become a
    // line break.
    GameByteReader reader(std::optional<std::string>(
        "KEY,\"a,b\",c\n"
        "k,\"x\"\"y\"\n"
        "\n"
        "m,\"first\r\nsecond\",z\r\n"
        "t,u,\n"
        "n,say \"hi\"\\nthere\n"));
    const std::vector<std::vector<std::string>> expected = {
        {"KEY", "a,b", "c"}, {"k", "x\"y"}, {"m", "first\nsecond", "z"}, {"t", "u"}, {"n", "say \"hi\"\nthere"}};
    for (const auto& record : expected) {
        auto* cells = reader.ReadCSV();
        ASSERT_NE(cells, nullptr);
        std::vector<std::string> got;
        for (int i = 0; i < cells->size; ++i) got.push_back((*cells)[i]);
        EXPECT_EQ(got, record);
    }
    EXPECT_EQ(reader.ReadCSV(), nullptr);
    GameByteReader open(std::optional<std::string>("k,\"never closed\nstill open"));
    // With no closing quote before the end of the text, no partial record is handed out.
    EXPECT_EQ(open.ReadCSV(), nullptr);
}

TEST(GameBetterList, GrowsByDoublingAndKeepsItsBufferWhenCleared) {
    GameBetterList<int> list;
    EXPECT_TRUE(list.buffer.empty());
    // The thirty-third item no longer fits in 32 slots, so the buffer doubles to 64.
    for (int i = 0; i < 33; ++i) list.Add(i);
    EXPECT_EQ(list.size, 33);
    EXPECT_EQ(list.buffer.size(), 64u);
    EXPECT_EQ(list[32], 32);
    list.Clear();
    EXPECT_EQ(list.size, 0);
    EXPECT_EQ(list[5], 5);  // stale slots stay reachable inside the buffer
    list[5] = 50;
    EXPECT_EQ(list.buffer[5], 50);
    LogCapture log;
    // The limit is the buffer and not size, so 64 is the first index past the end. Both bad reads
    // give 0 and log one line each.
    EXPECT_EQ(list[64], 0);
    EXPECT_EQ(list[-1], 0);
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(LevelTableTest, DamagedRowsCostOnlyThemselves) {
    // Level 2 has an opening quote that is never closed; read as a quoted cell it would run on
    // through the levels below.
    std::string first = "Unlock Ball Price,100\nLevelName\n1,1,1,1,1\n2,\"3,3,3,3\n";
    for (int level = 3; level <= 52; ++level) first += std::to_string(level) + ",4,4,4,4\n";
    first += "2147483647,5,5,5,5\n";
    Write("_GLD/BallGLD - Level", first);
    Write("_GLD/BallGLD - Level_101_200", "");
    LogCapture log;
    GameData data;
    data.InitGLD();
    // The open quote costs level 2 one odd cell, not the fifty levels after it.
    for (int level = 3; level <= 52; ++level)
        EXPECT_EQ(Colours(data.GetContainerByLevel(level)), (std::vector<std::vector<int>>{{4, 4, 4, 4}})) << level;
    EXPECT_TRUE(log.Contains("CSV [_GLD/BallGLD - Level] row 3: a quote is never closed"));
    // The first colour cell keeps the stray quote and is refused, which leaves three balls of the
    // four.
    EXPECT_EQ(Colours(data.GetContainerByLevel(2)), (std::vector<std::vector<int>>{{3, 3, 3}}));
    EXPECT_TRUE(log.Contains("\"\"3\" is not a colour id"));
    // The far level number is kept, and the levels it leaves without rows are named once.
    EXPECT_EQ(data.MaxLevel(), 2147483647);
    // The gap is reported as one summary, since a line per level would run to billions. Levels 1
    // to 52 and the far one make 53 levels with rows, and 2147483647 - 53 = 2147483594.
    int gapLines = 0;
    for (const auto& [level, text] : log.lines) gapLines += text.find("have no rows") != std::string::npos;
    EXPECT_EQ(gapLines, 1);
    EXPECT_TRUE(log.Contains("2147483594 of the levels 1 to 2147483647 have no rows (the first is level 53)"));
}

}  // namespace
