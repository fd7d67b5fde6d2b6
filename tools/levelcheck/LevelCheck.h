#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/GameBallContainer.h"
#include "tools/levelcheck/BoardSolver.h"

class GameData;
class GameGldBase;

// Proves the packaged levels: loads both level tables through the game's reader, checks the
// settings rows, the table layout, the tutorial level, the level rules and the difficulty curve,
// solves every level and a run of random boards, and writes the results as Markdown tables.
class LevelCheck {
public:
    // Makes a random board of pTotalCount containers, pEmptyCount of them empty.
    using RandomSource = std::function<GameBoard(int pTotalCount, int pEmptyCount)>;

    struct Options {
        // Number of levels the tables must hold; the first table holds levels 1 to 100.
        int ExpectedLevels = 200;
        int FirstTableLevels = 100;
        // Random boards to prove, spread evenly over 10 to 15 containers and 1 or 2 empty ones.
        int RandomBoards = 3000;
        // Threads that prove boards; 0 for one per core.
        int Threads = 0;
    };

    // The answer of Prove for one board.
    struct Proof {
        BoardSolver::Result Result;
        std::string Problem;
    };

    // One row of the level table.
    struct LevelResult {
        int Level = 0;
        int Containers = 0;
        int Colours = 0;
        int FreeSlots = 0;
        int EmptyContainers = 0;
        int ColourChanges = 0;
        int Moves = 0;
        std::int64_t Expanded = 0;
        bool Solved = false;
    };

    // Results of one group of random boards.
    struct RandomResult {
        int Containers = 0;
        int Empty = 0;
        int Boards = 0;
        int Solved = 0;
        int MinMoves = 0;
        int MaxMoves = 0;
        double MeanMoves = 0;
        double MeanExpanded = 0;
        std::int64_t MaxExpanded = 0;
    };

    LevelCheck(Options pOptions, BoardSolver pSolver);

    // Runs every check on the tables that pData has loaded and on boards from pRandom.
    // Returns the number of failures found; each is also written to the log as an error.
    int Run(const GameData& pData, const RandomSource& pRandom);

    const std::vector<LevelResult>& Levels() const { return m_Levels; }
    const std::vector<RandomResult>& RandomGroups() const { return m_Random; }
    const std::vector<std::string>& Failures() const { return m_Failures; }

    // The level table and the random-board table as Markdown.
    std::string LevelTable() const;
    std::string RandomTable() const;
    // One paragraph summing up the run: levels, moves range, failures.
    std::string Summary() const;
    // Wall seconds of the last Run: the tables and their levels, and the random boards.
    double LevelSeconds() const { return m_LevelSeconds; }
    double RandomSeconds() const { return m_RandomSeconds; }

    // Proves one board: the rules of pBoard are not checked, only that the solver finds a
    // solution and that replaying it press by press wins on the last move. Returns the
    // solver's answer; pProblem is set when the board is not proven.
    static BoardSolver::Result Prove(const BoardSolver& pSolver, const Board& pBoard, std::string& pProblem);
    // Prove for every board, on pThreads threads (0: one per core); the proofs in board order,
    // the same whatever the thread count.
    static std::vector<Proof> ProveAll(const BoardSolver& pSolver, const std::vector<Board>& pBoards, int pThreads);
    // Problems of the tutorial level: pSteps (containers 1-based) must win it exactly at the
    // last press, with one game step per press.
    static std::vector<std::string> TutorialProblems(const Board& pBoard, const std::vector<std::int32_t>& pSteps);
    // Problems of the settings rows of the first level table.
    static std::vector<std::string> SettingsProblems(const GameGldBase& pTable);

private:
    void Fail(const std::string& pText);
    void CheckLayout(const GameData& pData);
    void CheckLevels(const GameData& pData);
    void CheckCurve();
    void CheckRandom(const RandomSource& pRandom);

    Options m_Options;
    BoardSolver m_Solver;
    std::vector<LevelResult> m_Levels;
    std::vector<RandomResult> m_Random;
    std::vector<std::string> m_Failures;
    double m_LevelSeconds = 0;
    double m_RandomSeconds = 0;
};
