// The two level tables through the game's own reader: the text of the first table, then (after
// a line "#second#") the second, loaded from a resources folder as at start-up; then every level
// is built from its rows.
#include <cstdlib>

#include "data/GameData.h"
#include "engine/core/TextAssets.h"
#include "engine/platform/Files.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    static const bool ready = [] {
        fuzz::QuietLog();
        std::filesystem::create_directories(fuzz::ScratchFolder() + "/assets/_GLD");
        engine::TextAssets::SetRoot(fuzz::ScratchFolder() + "/assets");
        engine::Files::SetPersistentDataPath(fuzz::ScratchFolder());
        return true;
    }();
    (void)ready;
    const auto [first, second] = fuzz::SplitAt(fuzz::Text(pData, pSize), "#second#\n");
    const std::string root = fuzz::ScratchFolder() + "/assets/_GLD/";
    fuzz::WriteFile(root + "BallGLD - Level.csv", first);
    fuzz::WriteFile(root + "BallGLD - Level_101_200.csv", second);

    GameData& data = GameData::Instance();
    data.InitGLD();
    if (data.MaxLevel() < 1) std::abort();
    for (const auto& [level, rows] : data.AllLevelDic) {
        const GameBoard board = data.GetContainerByLevel(level);
        if (board.size() != rows.size()) std::abort();
    }
    // Levels the tables lack give an empty board, which the level controller replaces.
    if (!data.GetContainerByLevel(0).empty()) std::abort();
    return 0;
}
