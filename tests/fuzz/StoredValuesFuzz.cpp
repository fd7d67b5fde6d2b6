// Stored values as GameData reads them: the input seeds the key-value store (each entry a key
// chosen by one byte, a type by another, then the value up to the next newline), then every
// property is read and the operations that add to stored values run on what was read.
#include <random>
#include <vector>

#include "data/GameData.h"
#include "engine/platform/Prefs.h"
#include "fuzz/FuzzSupport.h"

namespace {
// The key byte is reduced modulo the length of this list, so adding or reordering names changes
// what inputs already collected mean.
const char* const kKeys[] = {"GameSessionNum", "GameTotalTime",       "InstallTimeKey",          "GameVersionCode",
                             "EnableShake",    "EnableBgAudio",       "EnableEffectAudio",       "curLevel",
                             "CurFtueStep",    "CurFtueRecord",       "curSelectLevel",          "GamePlayedType",
                             "GameCointNum",   "HaveNewContainer",    "UnlockContainerProgress", "CurSkinForball",
                             "CurSkinForcontainer", "UnlockedSkinType_ball", "UnlockedSkinType_container",
                             "LastRandomLevelIndex"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    // The store outlives one call; without this, values left by an earlier input would make a
    // failure impossible to repeat from its input alone.
    engine::Prefs::DeleteAll();
    std::string_view text = fuzz::Text(pData, pSize);
    int amount = 0;
    // An entry needs both its key byte and its type byte, so a single byte left at the end is
    // dropped.
    while (text.size() >= 2) {
        const char* key = kKeys[static_cast<unsigned char>(text[0]) % std::size(kKeys)];
        const unsigned char type = static_cast<unsigned char>(text[1]);
        text.remove_prefix(2);
        // With no newline left, the whole remainder is the value and the rest is empty, which ends
        // the loop.
        const auto [value, rest] = fuzz::SplitAt(text, "\n");
        const std::string stored(value);
        switch (type % 4) {
            case 0: engine::Prefs::SetString(key, stored); break;
            // Text without a leading number gives 0. A number too wide for int keeps its low 32
            // bits, so 4294967297 is stored as 1.
            case 1: engine::Prefs::SetInt(key, static_cast<int>(std::strtoll(stored.c_str(), nullptr, 10))); break;
            case 2: engine::Prefs::SetFloat(key, std::strtof(stored.c_str(), nullptr)); break;
            // Stores nothing: the number becomes the argument of the operations below, and the
            // last such entry wins.
            default: amount = static_cast<int>(std::strtoll(stored.c_str(), nullptr, 10)); break;
        }
        text = rest;
    }

    GameData data;
    (void)data.SessionNum();
    (void)data.TotalTime();
    (void)data.InstallTime();
    (void)data.VersionCode();
    (void)data.EnableShake();
    (void)data.EnableBgMusic();
    (void)data.EnableEffectMusic();
    data.SetCurLevel(data.CurLevel());
    (void)data.CurFtueStep();
    (void)data.GameCurLevel();
    (void)data.UnlockHintShown(amount);
    (void)data.NextBallSkinPrice(amount);
    for (const char* type : {GameData::BallType, GameData::ContainerType}) {
        (void)data.UnlockedSkins(type);
        (void)data.GetCurSkinByType(type);
        // The remainder keeps the sign of amount, so negative ids are tried as well, from -19 to
        // 19.
        data.UnlockSkin(type, amount % 20);
    }
    data.AddCoins(amount);
    data.AddUnlockContainerProgress(amount);
    // Seeded from the input size, so the same input draws the same numbers on each run.
    std::mt19937 random(static_cast<unsigned>(pSize));
    data.WinRandomContainerSkin(random);
    data.InitCommonData();
    (void)data.InstallTime();
    // Checked after the operations, so these bounds must hold for any stored values and any amount
    // added to them.
    if (data.CurCoins() < 0 || data.UnlockContainerProgress() < 0 || data.UnlockContainerProgress() > 99 ||
        data.SessionNum() < 1 || data.CurLevel() < 1)
        std::abort();
    return 0;
}
