/*
 * Checks the level tables and a run of generated boards by solving the boards and replaying the
 * solutions under the selection rules. Run clears the earlier results, then checks the table
 * layout, the levels, the difficulty curve and, if a generator is given, random boards. Problems
 * go through Fail into one list, whose size is Run's return value. CheckLevels fills the rows that
 * CheckCurve reads, so it has to come first. ProveAll spreads the solving over threads, while
 * failures and rows are recorded afterwards in board order on the calling thread. The tables and
 * the summary format what the last Run left.
 */
#include "tools/levelcheck/LevelCheck.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "data/GameData.h"
#include "data/GameGldBase.h"
#include "engine/core/Log.h"
#include "tools/levelcheck/GameBoardAdapter.h"
#include "tools/levelcheck/SelectionBoard.h"

namespace {

// Accepts a text only when the whole of it is one decimal integer. from_chars stops at the first
// character it can't use, so "12a" yields 12 with end short of the text's end and is refused.
// Blanks, a leading plus sign, an empty text and a number too large for int are refused too.
std::optional<int> ParseInt(std::string_view pText) {
    int value = 0;
    const auto [end, ec] = std::from_chars(pText.data(), pText.data() + pText.size(), value);
    if (ec != std::errc() || end != pText.data() + pText.size() || pText.empty()) return std::nullopt;
    return value;
}

// Level numbers of the level rows of pTable from pFirstRow on.
std::set<int> LevelNumbers(const GameGldBase& pTable, int pFirstRow, std::vector<std::string>& pBad) {
    std::set<int> levels;
    if (!pTable.All) return levels;
    // The clamp comes before the cast because a negative row would turn into a huge unsigned index
    // and the loop would skip the whole table.
    for (std::size_t r = static_cast<std::size_t>(std::max(pFirstRow, 0)); r < pTable.All->size(); ++r) {
        const auto& row = *(*pTable.All)[r];
        // A row with a blank first cell is passed over without a complaint, and a level number
        // found on several rows collapses to one entry in the set.
        if (row.empty() || row[0].empty()) continue;
        if (const auto level = ParseInt(row[0]))
            levels.insert(*level);
        else
            pBad.push_back("row " + std::to_string(r + 1) + " has \"" + row[0] + "\" where a level number belongs");
        // A short row is reported, but its level number has already been counted, so the level is
        // not also reported as having no rows.
        if (row.size() < 5) pBad.push_back("row " + std::to_string(r + 1) + " has fewer than 5 cells");
    }
    return levels;
}

// Formats with one decimal for the mean columns, so 12.34 becomes "12.3".
std::string Fixed(double pValue) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", pValue);
    return text;
}

}  // namespace

LevelCheck::LevelCheck(Options pOptions, BoardSolver pSolver) : m_Options(pOptions), m_Solver(pSolver) {}

// Logs the failure at once and keeps it, since the number of kept lines is what Run returns.
void LevelCheck::Fail(const std::string& pText) {
    m_Failures.push_back(pText);
    engine::Log::Error(pText);
}

// pProblem is the verdict: it stays empty only if the solver found a solution and the replay
// confirmed it. The result is returned either way, so callers can still report the states expanded
// on a failed board. No member is touched, which lets ProveAll call this from several threads.
BoardSolver::Result LevelCheck::Prove(const BoardSolver& pSolver, const Board& pBoard, std::string& pProblem) {
    pProblem.clear();
    BoardSolver::Result result = pSolver.Solve(pBoard);
    if (result.State != BoardSolver::Outcome::Solved) {
        pProblem = std::string("no solution: ") + BoardSolver::OutcomeName(result.State) +
                   (result.Error.empty() ? "" : " (" + result.Error + ")") + " after " +
                   std::to_string(result.Expanded) + " states";
        return result;
    }
    // Replaying through the selection rules proves the moves are legal game moves and that the
    // win comes with the last one.
    SelectionBoard replay(pBoard);
    for (const auto& move : result.Moves) {
        // One solver move is two presses. The first must leave move.From selected without Press
        // returning true, and the second must return true. Slots are 0-based here and shown
        // 1-based in the message.
        const bool lifted = !replay.Press(move.From) && replay.Selected() == move.From;
        const bool moved = replay.Press(move.To);
        if (!lifted || !moved) {
            pProblem = "solution move " + std::to_string(move.From + 1) + "->" + std::to_string(move.To + 1) +
                       " is not a legal move";
            return result;
        }
    }
    // The win has to fall on the last move: a five-move solution that wins after move 4 is
    // reported just like one that doesn't win. For a board that starts solved, the solution is
    // empty and both sides are 0.
    if (replay.WonAtMove() != static_cast<int>(result.Moves.size()))
        pProblem = "solution of " + std::to_string(result.Moves.size()) + " moves wins after move " +
                   std::to_string(replay.WonAtMove());
    return result;
}

// Plays the scripted presses on a fresh board and gathers all the problems found instead of
// stopping at the first, so one run shows everything wrong with the tutorial.
std::vector<std::string> LevelCheck::TutorialProblems(const Board& pBoard, const std::vector<std::int32_t>& pSteps) {
    std::vector<std::string> problems;
    if (pBoard.size() != 3) problems.push_back("the tutorial level has " + std::to_string(pBoard.size()) +
                                               " containers instead of 3");
    SelectionBoard board(pBoard);
    int wonAtPress = 0;
    for (std::size_t i = 0; i < pSteps.size(); ++i) {
        // The steps number the containers from 1 and the board from 0, so step 3 presses slot 2.
        board.Press(pSteps[i] - 1);
        // Keeps the first press, counted from 1, after which the board reports a win; 0 means not
        // won so far. Later presses can't overwrite it, which is how presses left over after the
        // win are noticed.
        if (wonAtPress == 0 && board.WonAtMove() > 0) wonAtPress = static_cast<int>(i) + 1;
    }
    const int presses = static_cast<int>(pSteps.size());
    if (wonAtPress == 0)
        problems.push_back("the tutorial's " + std::to_string(presses) + " presses leave the level unsolved: " +
                           BoardRules::ToText(board.Balls()));
    else if (wonAtPress != presses)
        problems.push_back("the tutorial level is won at press " + std::to_string(wonAtPress) + " of " +
                           std::to_string(presses));
    // Tested apart from the win, because a press that doesn't add exactly one step can go
    // unnoticed when the level is still won on the last press.
    if (board.Steps() != presses)
        problems.push_back("the tutorial's presses count " + std::to_string(board.Steps()) + " steps instead of " +
                           std::to_string(presses));
    return problems;
}

std::vector<std::string> LevelCheck::SettingsProblems(const GameGldBase& pTable) {
    std::vector<std::string> problems;
    // Reads the second cell of the row found for the key. A missing row is reported here and
    // answered with nullopt, so the callers skip their format check and the key gives one problem,
    // not two.
    const auto value = [&](const std::string& pKey) -> std::optional<std::string> {
        const int row = pTable.GetStartIndex(pKey, 0);
        if (row < 0) {
            problems.push_back("settings row \"" + pKey + "\" is missing");
            return std::nullopt;
        }
        return pTable.Cell(row, 1);
    };
    const auto positive = [&](const std::string& pKey) {
        const auto text = value(pKey);
        if (!text) return;
        const auto number = ParseInt(*text);
        if (!number || *number <= 0)
            problems.push_back("settings row \"" + pKey + "\" holds \"" + *text + "\", not a positive integer");
    };
    // The keys are the lookup text for the table's rows, so their spelling has to stay the same as
    // in the table.
    positive("Unlock Ball Price");
    positive("Wathch Rv Reward");
    positive("MultiCoin Per Level");
    positive("MultiCoin Factor");
    if (const auto gain = value("Coin Gain Per Level")) {
        // Without a comma, substr takes the whole text and the upper end equals the lower, so "5"
        // is read as 5 to 5. "5,10" gives 5 and 10, while "5," fails because its second part is
        // empty. Zero is allowed here, unlike in the settings above.
        const auto comma = gain->find(',');
        const auto low = ParseInt(gain->substr(0, comma));
        const auto high = comma == std::string::npos ? low : ParseInt(gain->substr(comma + 1));
        if (!low || !high || *low < 0 || *high < *low)
            problems.push_back("settings row \"Coin Gain Per Level\" holds \"" + *gain +
                               "\", not an integer or a range min,max");
    }
    if (const auto share = value("Unlock Container F")) {
        // The percent sign is required and cut off before parsing: "25%" gives 25, while "25" and
        // a lone "%" give nullopt and are reported.
        const auto number = share->size() > 1 && share->back() == '%'
                                ? ParseInt(std::string_view(*share).substr(0, share->size() - 1))
                                : std::nullopt;
        if (!number || *number < 1 || *number > 100)
            problems.push_back("settings row \"Unlock Container F\" holds \"" + *share +
                               "\", not a percentage from 1% to 100%");
    }
    return problems;
}

void LevelCheck::CheckLayout(const GameData& pData) {
    if (pData.m_MaxLevel != m_Options.ExpectedLevels)
        Fail("the tables hold levels up to " + std::to_string(pData.m_MaxLevel) + " instead of " +
             std::to_string(m_Options.ExpectedLevels));
    // The keys have to run 1, 2, 3 and so on. With keys 1, 2, 4 the third entry is compared with 3
    // and reported, and the loop stops there because one gap would shift all the entries after it.
    // A dictionary that merely ends early passes this loop.
    int expected = 1;
    for (const auto& entry : pData.AllLevelDic) {
        if (entry.first != expected) {
            Fail("level " + std::to_string(entry.first) + " stands where level " + std::to_string(expected) +
                 " belongs in the level order");
            break;
        }
        ++expected;
    }

    std::vector<std::string> bad;
    // Level rows of the first table start below the "LevelName" heading, while the second table is
    // read from its first row.
    const auto first = LevelNumbers(pData.LevelGld_1_100, pData.LevelGld_1_100.GetStartIndex("LevelName", 0) + 1, bad);
    const auto second = LevelNumbers(pData.LevelGld_101_200, 0, bad);
    for (const auto& line : bad) Fail("level table: " + line);
    const int split = std::min(m_Options.FirstTableLevels, m_Options.ExpectedLevels);
    // A level belongs to the first table up to the split and to the second after it, and must be
    // absent from the other. With a split of 100, level 101 found in both tables fails because
    // inFirst is true where false is expected. Level numbers above ExpectedLevels are not looked
    // at here.
    for (int level = 1; level <= m_Options.ExpectedLevels; ++level) {
        const bool inFirst = first.count(level) > 0;
        const bool inSecond = second.count(level) > 0;
        const std::string table = level <= split ? "the first" : "the second";
        if (!inFirst && !inSecond)
            Fail("level " + std::to_string(level) + " has no rows");
        else if ((level <= split) != inFirst || (level > split) != inSecond)
            Fail("level " + std::to_string(level) + " does not stand in " + table + " table alone");
    }
    for (const auto& line : SettingsProblems(pData.LevelGld_1_100)) Fail(line);
}

std::vector<LevelCheck::Proof> LevelCheck::ProveAll(const BoardSolver& pSolver, const std::vector<Board>& pBoards,
                                                    int pThreads) {
    // Sized before any worker starts, so that each thread writes to its own element without a lock
    // and proof i belongs to board i, whichever thread solved it. Growing the vector during the
    // work would move elements being written.
    std::vector<Proof> proofs(pBoards.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The shared counter hands out each index once. A thread takes its next board when it is
        // done with the last, so one hard board doesn't hold up the others.
        for (std::size_t i = next++; i < pBoards.size(); i = next++)
            proofs[i].Result = Prove(pSolver, pBoards[i], proofs[i].Problem);
    };
    // Zero or less asks for the hardware's thread count, which may itself be reported as 0, hence
    // the lower limit of 1. The upper limit is the number of boards, raised to 1 for an empty list
    // because clamp needs its low end not above its high end.
    int threads = pThreads > 0 ? pThreads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, static_cast<int>(std::max<std::size_t>(pBoards.size(), 1)));
    std::vector<std::jthread> workers;
    try {
        // Counting starts at 1 because the calling thread works too: 3 boards on 8 hardware
        // threads give 2 workers plus the caller.
        for (int t = 1; t < threads; ++t) workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer workers than asked: the ones running and this thread share the boards.
    }
    work();
    return proofs;
}

// Collects the boards first and proves them together, then goes through them in level order, so
// the failures come out in the same order whatever the number of threads. Level n is found at
// index n - 1 in both lists.
void LevelCheck::CheckLevels(const GameData& pData) {
    std::map<Board, int> seen;
    std::vector<Board> boards;
    for (int level = 1; level <= pData.m_MaxLevel; ++level)
        boards.push_back(GameBoardAdapter::FromRecords(pData.GetContainerByLevel(level)));
    const std::vector<Proof> proofs = ProveAll(m_Solver, boards, m_Options.Threads);
    for (int level = 1; level <= pData.m_MaxLevel; ++level) {
        const Board& board = boards[static_cast<std::size_t>(level - 1)];
        const std::string name = "level " + std::to_string(level) + ": ";
        for (const auto& problem : BoardRules::LevelProblems(board)) Fail(name + problem);
        if (level == 1)
            for (const auto& problem : TutorialProblems(board, pData.FtueStepList)) Fail(name + problem);

        // emplace keeps the first level that had a board, so if levels 4, 9 and 12 share one, both
        // 9 and 12 are reported against 4.
        const auto [it, added] = seen.emplace(BoardRules::NormalForm(board), level);
        if (!added) Fail(name + "the same board as level " + std::to_string(it->second));

        LevelResult row;
        row.Level = level;
        row.Containers = static_cast<int>(board.size());
        row.Colours = BoardRules::ColourCount(board);
        row.FreeSlots = BoardRules::FreeSlots(board);
        row.EmptyContainers = BoardRules::EmptyContainers(board);
        row.ColourChanges = BoardRules::ColourChanges(board);
        const std::string& problem = proofs[static_cast<std::size_t>(level - 1)].Problem;
        const auto& result = proofs[static_cast<std::size_t>(level - 1)].Result;
        row.Expanded = result.Expanded;
        row.Moves = static_cast<int>(result.Moves.size());
        // Taken from the problem text and not from the solver's state, so a solution that fails
        // its replay counts as unsolved.
        row.Solved = problem.empty();
        if (!row.Solved) Fail(name + problem + "; board " + BoardRules::ToText(board));
        // Unsolved levels get a row as well, which keeps level n at index n - 1 for CheckCurve.
        m_Levels.push_back(row);
    }
}

void LevelCheck::CheckCurve() {
    // From level 2 on the boards only grow and tighten, and no solution falls far below the
    // longest of the ten levels before it.
    for (std::size_t i = 2; i < m_Levels.size(); ++i) {
        // Index i holds level i + 1, so the first pair compared is level 3 against level 2. Level
        // 1 takes no part, and fewer than three levels leave nothing to compare.
        const auto& before = m_Levels[i - 1];
        const auto& level = m_Levels[i];
        const std::string name = "level " + std::to_string(level.Level) + ": ";
        if (level.Containers < before.Containers) Fail(name + "fewer containers than the level before");
        if (level.Colours < before.Colours) Fail(name + "fewer colours than the level before");
        if (level.FreeSlots > before.FreeSlots) Fail(name + "more free slots than the level before");
        if (level.EmptyContainers > before.EmptyContainers) Fail(name + "more empty containers than the level before");
        // An unsolved level was already reported by CheckLevels and has no proven length to
        // compare.
        if (!level.Solved) continue;
        int longest = 0;
        // The window starts at index 1 until ten levels are available, which keeps level 1 out:
        // for level 12 (i = 11) it covers indexes 1 to 10, levels 2 to 11.
        for (std::size_t j = i >= 11 ? i - 10 : 1; j < i; ++j) longest = std::max(longest, m_Levels[j].Moves);
        // Whole-number form of "less than 80% of the longest": against 50 moves, 40 passes (200 is
        // not below 200) and 39 fails (195 is).
        if (level.Moves * 5 < longest * 4)
            Fail(name + "a solution of " + std::to_string(level.Moves) + " moves after one of " +
                 std::to_string(longest) + " within the ten levels before");
    }
}

void LevelCheck::CheckRandom(const RandomSource& pRandom) {
    std::map<std::pair<int, int>, RandomResult> groups;
    std::map<std::pair<int, int>, std::int64_t> moveSums;
    // The boards come from the generator in order (its random sequence), then are proven at once.
    std::vector<Board> boards;
    // Container totals cycle through 10 to 15, and the number of empty ones switches between 1 and
    // 2 after each six boards. Twelve boards therefore cover all twelve pairs once; i = 7 asks for
    // 11 containers with 2 empty.
    for (int i = 0; i < m_Options.RandomBoards; ++i)
        boards.push_back(GameBoardAdapter::FromRecords(pRandom(10 + i % 6, 1 + (i / 6) % 2)));
    const std::vector<Proof> proofs = ProveAll(m_Solver, boards, m_Options.Threads);
    for (int i = 0; i < m_Options.RandomBoards; ++i) {
        // These two formulas must match the ones in the generator call above, or boards would be
        // checked and grouped under a request they weren't made for.
        const int total = 10 + i % 6;
        const int empty = 1 + (i / 6) % 2;
        const Board& board = boards[static_cast<std::size_t>(i)];
        const std::string name = "random board " + std::to_string(i + 1) + " (" + std::to_string(total) + " containers, " +
                                 std::to_string(empty) + " empty): ";
        for (const auto& problem : BoardRules::LevelProblems(board)) Fail(name + problem);
        if (static_cast<int>(board.size()) != total || BoardRules::EmptyContainers(board) != empty)
            Fail(name + "the board has " + std::to_string(board.size()) + " containers, " +
                 std::to_string(BoardRules::EmptyContainers(board)) + " of them empty");

        auto& group = groups[{total, empty}];
        group.Containers = total;
        group.Empty = empty;
        const std::string& problem = proofs[static_cast<std::size_t>(i)].Problem;
        const auto& result = proofs[static_cast<std::size_t>(i)].Result;
        const int moves = static_cast<int>(result.Moves.size());
        // Counted before the unsolved boards are skipped, so the gap between Boards and Solved
        // shows how many failed.
        ++group.Boards;
        if (!problem.empty()) {
            Fail(name + problem + "; board " + BoardRules::ToText(board));
            continue;
        }
        // The first solved board sets the minimum, as a starting 0 would win every comparison. The
        // test relies on Solved being raised after it.
        group.MinMoves = group.Solved == 0 ? moves : std::min(group.MinMoves, moves);
        group.MaxMoves = std::max(group.MaxMoves, moves);
        ++group.Solved;
        moveSums[{total, empty}] += moves;
        // Holds a running sum until the loop below divides it by the number of solved boards.
        group.MeanExpanded += static_cast<double>(result.Expanded);
        group.MaxExpanded = std::max(group.MaxExpanded, result.Expanded);
    }
    for (auto& [key, group] : groups) {
        // Guards the divisions against a group in which no board was solved.
        if (group.Solved > 0) {
            group.MeanMoves = static_cast<double>(moveSums[key]) / group.Solved;
            group.MeanExpanded /= group.Solved;
        }
        // The map is ordered by its key, so the rows come out by container count and then by empty
        // containers.
        m_Random.push_back(group);
    }
}

int LevelCheck::Run(const GameData& pData, const RandomSource& pRandom) {
    m_Levels.clear();
    m_Random.clear();
    m_Failures.clear();
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point pFrom) { return std::chrono::duration<double>(Clock::now() - pFrom).count(); };
    auto start = Clock::now();
    CheckLayout(pData);
    CheckLevels(pData);
    CheckCurve();
    // Covers the layout and curve checks as well as the solving of the levels.
    m_LevelSeconds = seconds(start);
    start = Clock::now();
    // An empty pRandom skips the random boards, leaving their table without rows and their time at
    // 0.0.
    if (pRandom) CheckRandom(pRandom);
    m_RandomSeconds = pRandom ? seconds(start) : 0.0;
    return static_cast<int>(m_Failures.size());
}

// Builds a Markdown table with right-aligned columns. An unsolved level shows "none" for its moves
// but still shows the states expanded.
std::string LevelCheck::LevelTable() const {
    std::string text = "| Level | Containers | Colours | Free slots | Empty | Colour changes | Moves | States expanded |\n"
                       "|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& row : m_Levels)
        text += "| " + std::to_string(row.Level) + " | " + std::to_string(row.Containers) + " | " +
                std::to_string(row.Colours) + " | " + std::to_string(row.FreeSlots) + " | " +
                std::to_string(row.EmptyContainers) + " | " + std::to_string(row.ColourChanges) + " | " +
                (row.Solved ? std::to_string(row.Moves) : std::string("none")) + " | " + std::to_string(row.Expanded) +
                " |\n";
    return text;
}

// The move and state columns describe the solved boards of a group alone; Boards counts the
// unsolved ones too.
std::string LevelCheck::RandomTable() const {
    std::string text = "| Containers | Empty | Boards | Proven | Moves min | Moves mean | Moves max | States mean | "
                       "States max |\n|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& g : m_Random)
        text += "| " + std::to_string(g.Containers) + " | " + std::to_string(g.Empty) + " | " + std::to_string(g.Boards) +
                " | " + std::to_string(g.Solved) + " | " + std::to_string(g.MinMoves) + " | " + Fixed(g.MeanMoves) +
                " | " + std::to_string(g.MaxMoves) + " | " + Fixed(g.MeanExpanded) + " | " +
                std::to_string(g.MaxExpanded) + " |\n";
    return text;
}

// The move range is taken over solved levels, with the first one setting the minimum; if none is
// solved, it reads 0 to 0.
std::string LevelCheck::Summary() const {
    int minMoves = 0, maxMoves = 0, solved = 0;
    for (const auto& row : m_Levels) {
        if (!row.Solved) continue;
        minMoves = solved == 0 ? row.Moves : std::min(minMoves, row.Moves);
        maxMoves = std::max(maxMoves, row.Moves);
        ++solved;
    }
    int boards = 0, proven = 0;
    for (const auto& g : m_Random) {
        boards += g.Boards;
        proven += g.Solved;
    }
    return std::to_string(solved) + " of " + std::to_string(m_Levels.size()) + " levels solved in " +
           std::to_string(minMoves) + " to " + std::to_string(maxMoves) + " moves; " + std::to_string(proven) + " of " +
           std::to_string(boards) + " random boards solved; " + std::to_string(m_Failures.size()) + " failures.";
}
