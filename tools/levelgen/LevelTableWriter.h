#pragma once
#include <string>
#include <vector>

#include "tools/levelgen/LevelGenerator.h"

// The economy values of the settings rows of the first level table.
struct EconomySettings {
    int UnlockBallPrice = 100;
    int RvReward = 50;
    int MultiCoinPerLevel = 15;
    int MultiCoinFactor = 10;
    int CoinGainMin = 10;
    int CoinGainMax = 20;
    int UnlockContainerPercent = 10;
};

// Writes levels as the game's level tables: one row per container, the level number in column 0
// and the balls bottom first in columns 1 to 4, an empty cell for no ball.
class LevelTableWriter {
public:
    // The first table: the settings rows, the "LevelName" header row, then the rows of the
    // levels numbered pFirst to pLast.
    static std::string FirstTable(const EconomySettings& pSettings, const std::vector<LevelGenerator::Level>& pLevels,
                                  int pFirst, int pLast);
    // A table of level rows only, for the levels numbered pFirst to pLast.
    static std::string LevelRows(const std::vector<LevelGenerator::Level>& pLevels, int pFirst, int pLast);
};
