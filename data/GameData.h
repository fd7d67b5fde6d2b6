#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/ordered_map.hpp>

#include "data/GameGldBase.h"
#include "engine/core/MathTypes.h"
#include "game/GameBallContainer.h"

// The player's progress and the data built at start-up. Stored values are read from and
// written to the key-value settings (engine::Prefs) on every access, with no copy kept here;
// run-time values live in fields and are lost with the process. Main thread only.
class GameData {
public:
    // Level number -> the rows of that level, in the order the numbers were first met.
    using LevelMap = nlohmann::ordered_map<std::int32_t, std::vector<GameGldBase::RowPtr>>;

    static constexpr int CurBuild = 1;
    static constexpr const char* BallType = "ball";
    static constexpr const char* ContainerType = "container";
    static constexpr int MaxBallSkins = 12;
    static constexpr int MaxContainerSkins = 12;
    static constexpr int MaxBallNumInContainer = 4;
    static constexpr int MaxBallColorAmount = 14;
    static constexpr const char* LevelGldFile_1_100 = "_GLD/BallGLD - Level";
    static constexpr const char* LevelGldFile_101_200 = "_GLD/BallGLD - Level_101_200";
    static constexpr const char* InstallTimeTimeKey = "InstallTimeKey";
    static constexpr float m_N_X = 3.0f;
    static constexpr float m_S_X = 2.48f;
    static constexpr float m_Z_1 = -1.0f;
    static constexpr float m_Z_2_1 = -4.0f;
    static constexpr float m_Z_2_2 = 3.0f;
    static constexpr float m_Z_3_1 = -4.0f;
    static constexpr float m_Z_3_2 = 2.5f;
    static constexpr float m_Z_3_3 = 10.5f;

    // The one object of the process, created on first access and never replaced.
    static GameData& Instance();

    // A fresh object as Instance() first builds it; the game itself only uses Instance().
    GameData();
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    // Seconds spent on the current board.
    float LevelPlayedTime = 0.0f;
    // Steps taken on the current board.
    std::int32_t LevelPlayedStep = 0;
    // A rewarded video was watched on the result screen since the last level start.
    bool HaveWatchedRv = false;
    // The tutorial's twelve steps.
    std::vector<std::int32_t> FtueStepList;
    // Tutorial tip positions in UI units.
    std::array<engine::Vector3, 3> FtuePosArray{};
    // Rows of every level of both level tables.
    LevelMap AllLevelDic;
    // The two level tables; without rows (All unset) until InitGLD has run.
    GameGldBase LevelGld_1_100;
    GameGldBase LevelGld_101_200;
    // Highest level number in the level tables, at least 1.
    std::int32_t m_MaxLevel = 1;
    // Container count (3..15) -> local positions of the containers in slot order.
    std::map<int, std::vector<engine::Vector3>> ContainerPosDic;

    // Start-up may load the game scene.
    static inline bool gameIsStart = false;
    // Minutes of game-scene time in this run.
    static inline std::int32_t PlayedTime = 0;
    // Identifier, place and type of the last rewarded-video button pressed ("" until set).
    static inline std::string CurRvId;
    static inline std::string CurRvPlace;
    static inline std::string CurRvType;

    // Process starts counted by InitGame; never below 0, held at the 32-bit limit.
    int SessionNum() const;
    void SetSessionNum(int pValue);
    // Minutes of game-scene time over all runs; never below 0, held at the 32-bit limit.
    int TotalTime() const;
    void SetTotalTime(int pValue);
    // When this installation first ran InitCommonData; now when not stored or unreadable.
    std::chrono::system_clock::time_point InstallTime() const;
    std::string VersionCode() const;
    void SetVersionCode(const std::string& pValue);
    bool EnableShake() const;
    void SetEnableShake(bool pValue);
    // One short vibration (no pause, 30 ms, once) on behalf of the object named pName, when
    // vibration is switched on; nothing at all otherwise.
    void ProcessShake(const std::string& pName) const;
    bool EnableBgMusic() const;
    void SetEnableBgMusic(bool pValue);
    bool EnableEffectMusic() const;
    void SetEnableEffectMusic(bool pValue);
    // The level to play next, at least 1 (a smaller stored value reads and writes as 1).
    int CurLevel() const;
    void SetCurLevel(int pValue);
    int CurFtueStep() const;
    void SetCurFtueStep(int pValue);
    std::string CurFtueRecord() const;
    void SetCurFtueRecord(const std::string& pValue);
    // At least 1, like CurLevel.
    int GameCurLevel() const;
    void SetGameCurLevel(int pValue);
    std::string GamePlayedType() const;
    void SetGamePlayedType(const std::string& pValue);
    // The coin balance, never below 0; changed only through AddCoins.
    int CurCoins() const;
    bool HaveNewContainer() const;
    void SetHaveNewContainer(bool pValue);
    // Container-unlock progress in percent, 0..99 whatever is stored.
    int UnlockContainerProgress() const;
    void SetUnlockContainerProgress(int pValue);

    // Skins. "UnlockedSkinType_{type}" holds one entry "tag_{n}," per unlocked skin, in unlock
    // order; "CurSkinFor{type}" holds the skin in use.

    // Appends skin pIndex of pType to the unlocked skins; an unlocked one is only logged.
    void UnlockSkin(const std::string& pType, std::int32_t pIndex);
    // True when the stored text of pType has the entry of skin pIndex.
    bool IsSkinUnlocked(const std::string& pType, std::int32_t pIndex) const;
    // The skin in use for pType, 1 when none is stored.
    int GetCurSkinByType(const std::string& pType) const;
    // Stores pIndex as the skin in use for pType, unchecked and unannounced.
    void SetCurSkinByType(const std::string& pType, std::int32_t pIndex);
    // Unlocks the starter skins (skin 1 of each type); called by InitGame.
    void InitSkinData();
    // The skin numbers of the stored entries of pType, in unlock order; unreadable entries
    // are left out.
    std::vector<int> UnlockedSkins(const std::string& pType) const;
    // How many of the skins 1..MaxSkins(pType) are unlocked.
    int UnlockedSkinCount(const std::string& pType) const;
    // The number of skins of pType: 12 for "ball" and "container", 0 for any other text.
    static int MaxSkins(const std::string& pType);
    // The coin price of the next ball skin for base price pBasePrice ("Unlock Ball Price"):
    // the base plus 50 for every unlocked ball skin beyond the first.
    int NextBallSkinPrice(int pBasePrice) const;
    // The unlock button's hint: a new container skin waits, or a ball skin is left and the
    // balance covers its price.
    bool UnlockHintShown(int pBasePrice) const;
    // Adds pPercent (a negative value counts as 0) to UnlockContainerProgress and stores the sum
    // modulo 100; true when the sum reached 100, that is when a container gift is due.
    bool AddUnlockContainerProgress(int pPercent);
    // Unlocks a container skin drawn uniformly from the locked ones, makes it the skin in use
    // and sets HaveNewContainer; returns it, or 0 (nothing changed) when every one is unlocked.
    int WinRandomContainerSkin(std::mt19937& pRandom);

    // Stores the balance plus pAmount (which may be negative), clamped to 0..2147483647.
    void AddCoins(std::int32_t pAmount);
    // pValue + pAmount, held at the 32-bit limits instead of wrapping: every counter and sum of
    // stored values goes through here.
    static std::int32_t SaturatingAdd(std::int32_t pValue, std::int32_t pAmount);
    std::int32_t MaxLevel() const { return m_MaxLevel; }

    // Start-up entry, once per process: counts the session, loads the level tables and
    // unlocks the starter skins.
    void InitGame();
    // Counts the session and stores the install time if it is not stored yet.
    void InitCommonData();
    // Loads both level tables into AllLevelDic and sets m_MaxLevel; replaces what an earlier
    // call loaded.
    void InitGLD();
    // New board records for level tLevel; empty (with an error line) when it has no rows.
    GameBoard GetContainerByLevel(std::int32_t tLevel) const;

private:
    void AddLevelRows(const GameGldBase& pTable, int pFirstRow, const std::string& pPath);
};
