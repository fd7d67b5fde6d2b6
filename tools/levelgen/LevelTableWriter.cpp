/*
 * Builds the level tables as comma-separated text in memory and leaves saving them to the caller.
 * FirstTable puts the settings and the header in front of the rows that LevelRows makes, and a
 * table without settings comes from LevelRows alone.
 */
#include "tools/levelgen/LevelTableWriter.h"

std::string LevelTableWriter::FirstTable(const EconomySettings& pSettings,
                                         const std::vector<LevelGenerator::Level>& pLevels, int pFirst, int pLast) {
    std::string text;
    text += "Unlock Ball Price," + std::to_string(pSettings.UnlockBallPrice) + "\n";
    // The key is spelled exactly as the settings checks' test data spells it; the names are lookup
    // text, not labels.
    text += "Wathch Rv Reward," + std::to_string(pSettings.RvReward) + "\n";
    text += "MultiCoin Per Level," + std::to_string(pSettings.MultiCoinPerLevel) + "\n";
    text += "MultiCoin Factor," + std::to_string(pSettings.MultiCoinFactor) + "\n";
    text += "Coin Gain Per Level,\"" + std::to_string(pSettings.CoinGainMin) + "," +
            std::to_string(pSettings.CoinGainMax) + "\"\n";
    text += "Unlock Container F," + std::to_string(pSettings.UnlockContainerPercent) + "%\n";
    text += "LevelName,Ball1,Ball2,Ball3,Ball4\n";
    return text + LevelRows(pLevels, pFirst, pLast);
}

std::string LevelTableWriter::LevelRows(const std::vector<LevelGenerator::Level>& pLevels, int pFirst, int pLast) {
    std::string text;
    for (const auto& level : pLevels) {
        // Both bounds are inclusive, and levels keep the order they have in pLevels.
        if (level.Number < pFirst || level.Number > pLast) continue;
        for (const auto& container : level.Start) {
            text += std::to_string(level.Number);
            // Runs over the full capacity so that every row has the same number of cells. For
            // level 3, a container {5, 2} becomes "3,5,2,," and an empty one "3,,,,", which keeps
            // empty containers in the table.
            for (std::size_t slot = 0; slot < BoardRules::Capacity; ++slot) {
                text += ',';
                if (slot < container.size()) text += std::to_string(container[slot]);
            }
            text += '\n';
        }
    }
    return text;
}
