/*
 * Keeps the player's progress in the settings store and builds boards from two level tables.
 * InitGame runs InitGLD, where AddLevelRows files table rows under their level number in
 * AllLevelDic; GetContainerByLevel later turns those rows into fresh containers, so a board can
 * only be had after the tables are loaded. Unlocked skins are one text of tags per type, which
 * UnlockSkin extends and IsSkinUnlocked searches; the skin count, the ball price and the random
 * container gift all rest on that search. Numeric getters mostly repair what they read, so a bad
 * stored number does not spread.
 */
#include "data/GameData.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "media/GameExtensions.h"

namespace {

// These texts are the keys of data already saved on devices. Changing one, even the spelling of
// "GameCointNum", would leave the saved value behind and make its getter answer the default.
constexpr const char* kSessionNumKey = "GameSessionNum";
constexpr const char* kTotalTimeKey = "GameTotalTime";
constexpr const char* kVersionCodeKey = "GameVersionCode";
constexpr const char* kEnableShakeKey = "EnableShake";
constexpr const char* kEnableBgMusicKey = "EnableBgAudio";
constexpr const char* kEnableEffectMusicKey = "EnableEffectAudio";
constexpr const char* kCurLevelKey = "curLevel";
constexpr const char* kCurFtueStepKey = "CurFtueStep";
constexpr const char* kCurFtueRecordKey = "CurFtueRecord";
constexpr const char* kGameCurLevelKey = "curSelectLevel";
constexpr const char* kGamePlayedTypeKey = "GamePlayedType";
constexpr const char* kCurCoinsKey = "GameCointNum";
constexpr const char* kHaveNewContainerKey = "HaveNewContainer";
constexpr const char* kUnlockContainerProgressKey = "UnlockContainerProgress";

std::string UnlockedSkinsKey(const std::string& pType) { return "UnlockedSkinType_" + pType; }
std::string CurSkinKey(const std::string& pType) { return "CurSkinFor" + pType; }
std::string SkinTag(std::int32_t pIndex) { return "tag_" + std::to_string(pIndex); }

// The comma-separated entries of a stored skin text, empty entries left out.
std::vector<std::string_view> SkinEntries(std::string_view pText) {
    // The entries are views into pText, so the caller must keep the stored string alive while
    // walking them.
    std::vector<std::string_view> entries;
    while (!pText.empty()) {
        const std::size_t comma = pText.find(',');
        // With no comma left, find gives npos and substr takes the whole rest, so "tag_1,tag_3"
        // yields the same two entries as "tag_1,tag_3,".
        const std::string_view entry = pText.substr(0, comma);
        if (!entry.empty()) entries.push_back(entry);
        if (comma == std::string_view::npos) break;
        pText.remove_prefix(comma + 1);
    }
    return entries;
}

// Stored as the integer 1 or 0; only an exact 1 reads as true, a missing key as pDefault.
bool GetBool(const char* pKey, bool pDefault) { return engine::Prefs::GetInt(pKey, pDefault ? 1 : 0) == 1; }
void SetBool(const char* pKey, bool pValue) { engine::Prefs::SetInt(pKey, pValue ? 1 : 0); }

// Shared by writing and reading. A different format would make install times that are already
// stored unreadable, and InstallTime would then fall back to the current time.
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";

// The text carries no time zone, so ParseLocalTime reads it back in whatever zone the device is
// set to at that moment.
std::string FormatLocalTime(std::chrono::system_clock::time_point pTime) {
    const std::time_t t = std::chrono::system_clock::to_time_t(pTime);
    std::tm local{};
    localtime_r(&t, &local);
    std::ostringstream out;
    out << std::put_time(&local, kTimeFormat);
    return out.str();
}

std::optional<std::chrono::system_clock::time_point> ParseLocalTime(const std::string& pText) {
    std::tm local{};
    std::istringstream in(pText);
    in >> std::get_time(&local, kTimeFormat);
    if (in.fail()) return std::nullopt;
    // The text does not say whether summer time applied; -1 tells mktime to work that out from the
    // date and zone.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    // mktime reports failure as -1, which is also the last second before 1970 in UTC, so that one
    // moment counts as unreadable too.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    // The clock counts in small units from 1970 and reaches only a few centuries either way; a
    // date past that can't be a real install time.
    using Clock = std::chrono::system_clock;
    // Both limits are cut to whole seconds, and the comparison below leaves out the limits
    // themselves. Without it, from_time_t could overflow the clock's counter for a far date.
    constexpr auto kEarliest = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::min().time_since_epoch());
    constexpr auto kLatest = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max().time_since_epoch());
    if (t <= kEarliest.count() || t >= kLatest.count()) return std::nullopt;
    return Clock::from_time_t(t);
}

// A decimal 32-bit integer with optional surrounding spaces and sign; nullopt otherwise.
std::optional<std::int32_t> ParseDecimal(std::string_view pText) {
    while (!pText.empty() && (pText.front() == ' ' || pText.front() == '\t')) pText.remove_prefix(1);
    while (!pText.empty() && (pText.back() == ' ' || pText.back() == '\t')) pText.remove_suffix(1);
    // from_chars does not take a plus sign, so it is removed here; a minus is left for from_chars
    // to read.
    if (pText.starts_with('+')) pText.remove_prefix(1);
    if (pText.empty()) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(pText.data(), pText.data() + pText.size(), value);
    // Overflow shows up in ec and trailing text in end, so "2147483648" and "12a" both give
    // nullopt and no partial number gets through.
    if (ec != std::errc() || end != pText.data() + pText.size()) return std::nullopt;
    return value;
}

// Places each row centred on x = 0 at its own fixed z. pRowSizes must hold one to three rows,
// because there are z values for no more than three. Positions come out row by row, left to right,
// and that order is the slot order.
std::vector<engine::Vector3> LayoutFor(const std::vector<int>& pRowSizes) {
    static constexpr float kOneRow[] = {GameData::m_Z_1};
    static constexpr float kTwoRows[] = {GameData::m_Z_2_1, GameData::m_Z_2_2};
    static constexpr float kThreeRows[] = {GameData::m_Z_3_1, GameData::m_Z_3_2, GameData::m_Z_3_3};
    const float* rowsZ = pRowSizes.size() == 1 ? kOneRow : pRowSizes.size() == 2 ? kTwoRows : kThreeRows;
    std::vector<engine::Vector3> positions;
    for (std::size_t r = 0; r < pRowSizes.size(); ++r) {
        const int count = pRowSizes[r];
        // A row of five is set closer together. Its x values run -4.96, -2.48, 0, 2.48, 4.96,
        // while a row of four at the normal spacing of 3 runs -4.5, -1.5, 1.5, 4.5.
        const float spacing = count == 5 ? GameData::m_S_X : GameData::m_N_X;
        for (int j = 0; j < count; ++j)
            positions.emplace_back((static_cast<float>(j) - static_cast<float>(count - 1) * 0.5f) * spacing, 0.0f,
                                   rowsZ[r]);
    }
    return positions;
}

}  // namespace

GameData& GameData::Instance() {
    // Built on the first call, and the language guarantees that this happens once. The level
    // tables are not loaded by it; that waits for InitGLD.
    static GameData instance;
    return instance;
}

GameData::GameData()
    : FtueStepList{1, 3, 1, 3, 2, 1, 2, 3, 2, 1, 2, 3},
      FtuePosArray{engine::Vector3(-170.0f, -245.0f, 0.0f), engine::Vector3(0.0f, -245.0f, 0.0f),
                   engine::Vector3(170.0f, -245.0f, 0.0f)} {
    // The row sizes of an entry must add up to its key, or the board would have too few or too
    // many places: 13 is split into 4 + 4 + 5. No entry may have more than three rows, the limit
    // of LayoutFor.
    static const std::map<int, std::vector<int>> kRowSizes = {
        {3, {3}},       {4, {4}},       {5, {5}},       {6, {3, 3}},       {7, {3, 4}},
        {8, {4, 4}},    {9, {4, 5}},    {10, {5, 5}},   {11, {3, 4, 4}},   {12, {4, 4, 4}},
        {13, {4, 4, 5}}, {14, {4, 5, 5}}, {15, {5, 5, 5}}};
    for (const auto& [count, rows] : kRowSizes) ContainerPosDic[count] = LayoutFor(rows);
}

// The setter stores what it is given; a negative number is only corrected to 0 on reading.
int GameData::SessionNum() const { return std::max(0, engine::Prefs::GetInt(kSessionNumKey, 0)); }
void GameData::SetSessionNum(int pValue) { engine::Prefs::SetInt(kSessionNumKey, pValue); }

int GameData::TotalTime() const { return std::max(0, engine::Prefs::GetInt(kTotalTimeKey, 0)); }
void GameData::SetTotalTime(int pValue) { engine::Prefs::SetInt(kTotalTimeKey, pValue); }

std::chrono::system_clock::time_point GameData::InstallTime() const {
    const auto now = std::chrono::system_clock::now();
    // Until InitCommonData has stored a time, each call answers the moment of that call, so two
    // calls can differ.
    if (!engine::Prefs::HasKey(InstallTimeTimeKey)) return now;
    const std::string stored = engine::Prefs::GetString(InstallTimeTimeKey);
    if (const auto parsed = ParseLocalTime(stored)) return *parsed;
    // Only the first 40 bytes of the stored text are logged, which keeps a damaged long value from
    // flooding the log.
    engine::Log::Warning(std::string("\"") + InstallTimeTimeKey + "\" holds \"" + stored.substr(0, 40) +
                         "\", not a date and time this clock can hold; the current time is used");
    return now;
}

std::string GameData::VersionCode() const { return engine::Prefs::GetString(kVersionCodeKey, "0.0.1"); }
void GameData::SetVersionCode(const std::string& pValue) { engine::Prefs::SetString(kVersionCodeKey, pValue); }

bool GameData::EnableShake() const { return GetBool(kEnableShakeKey, true); }
void GameData::SetEnableShake(bool pValue) { SetBool(kEnableShakeKey, pValue); }

void GameData::ProcessShake(const std::string& pName) const {
    if (EnableShake()) GameExtensions::SetVibratorAndroid(pName, {0, 30}, -1);
}

bool GameData::EnableBgMusic() const { return GetBool(kEnableBgMusicKey, true); }
void GameData::SetEnableBgMusic(bool pValue) { SetBool(kEnableBgMusicKey, pValue); }

bool GameData::EnableEffectMusic() const { return GetBool(kEnableEffectMusicKey, true); }
void GameData::SetEnableEffectMusic(bool pValue) { SetBool(kEnableEffectMusicKey, pValue); }

// A stored level below 1 (an old or hand-edited store) would name a level that has no board.
int GameData::CurLevel() const { return std::max(1, engine::Prefs::GetInt(kCurLevelKey, 1)); }
void GameData::SetCurLevel(int pValue) { engine::Prefs::SetInt(kCurLevelKey, std::max(1, pValue)); }

// Read back exactly as stored, without the lower limit that the level getters apply.
int GameData::CurFtueStep() const { return engine::Prefs::GetInt(kCurFtueStepKey, 0); }
void GameData::SetCurFtueStep(int pValue) { engine::Prefs::SetInt(kCurFtueStepKey, pValue); }

std::string GameData::CurFtueRecord() const { return engine::Prefs::GetString(kCurFtueRecordKey, ""); }
void GameData::SetCurFtueRecord(const std::string& pValue) { engine::Prefs::SetString(kCurFtueRecordKey, pValue); }

int GameData::GameCurLevel() const { return std::max(1, engine::Prefs::GetInt(kGameCurLevelKey, 1)); }
void GameData::SetGameCurLevel(int pValue) { engine::Prefs::SetInt(kGameCurLevelKey, std::max(1, pValue)); }

std::string GameData::GamePlayedType() const { return engine::Prefs::GetString(kGamePlayedTypeKey, "Normal"); }
void GameData::SetGamePlayedType(const std::string& pValue) { engine::Prefs::SetString(kGamePlayedTypeKey, pValue); }

int GameData::CurCoins() const { return std::max(0, engine::Prefs::GetInt(kCurCoinsKey, 0)); }

bool GameData::HaveNewContainer() const { return GetBool(kHaveNewContainerKey, false); }
void GameData::SetHaveNewContainer(bool pValue) { SetBool(kHaveNewContainerKey, pValue); }

// A stored value outside 0..99 (edited by hand, or written by an older build) is read back into
// range, so every sum made with it stays small.
int GameData::UnlockContainerProgress() const {
    return std::clamp(engine::Prefs::GetInt(kUnlockContainerProgressKey, 0), 0, 99);
}
// Stores pValue unchanged, and the getter then clamps rather than wraps: a stored 115 reads as 99,
// not 15. AddUnlockContainerProgress therefore takes the remainder before it calls this.
void GameData::SetUnlockContainerProgress(int pValue) { engine::Prefs::SetInt(kUnlockContainerProgressKey, pValue); }

void GameData::AddCoins(std::int32_t pAmount) {
    // The sum is held at the 32-bit limits first and at 0 afterwards. Spending 50 from a balance
    // of 30 leaves 0 and is not refused, so a caller has to compare the price with CurCoins
    // beforehand.
    engine::Prefs::SetInt(kCurCoinsKey, std::max(0, SaturatingAdd(CurCoins(), pAmount)));
}

std::int32_t GameData::SaturatingAdd(std::int32_t pValue, std::int32_t pAmount) {
    // Adding in 64 bits cannot overflow for two 32-bit values, so the clamp sees the true sum:
    // 2147483647 + 1 comes back as 2147483647.
    const long long sum = static_cast<long long>(pValue) + pAmount;
    return static_cast<std::int32_t>(std::clamp<long long>(sum, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

void GameData::InitGame() {
    SetSessionNum(SaturatingAdd(SessionNum(), 1));
    InitGLD();
    InitSkinData();
}

void GameData::UnlockSkin(const std::string& pType, std::int32_t pIndex) {
    const std::string key = UnlockedSkinsKey(pType);
    const std::string current = engine::Prefs::GetString(key, "");
    const std::string tag = SkinTag(pIndex);
    // This check keeps every tag single in the text, so InitSkinData can run at every start
    // without making it grow.
    if (IsSkinUnlocked(pType, pIndex)) {
        engine::Log::Info("皮肤已经解锁类型" + pType + "里: " + std::to_string(pIndex));
        return;
    }
    // A text whose last entry lost its comma (edited by hand) must not fuse with the new entry.
    const std::string separator = current.empty() || current.back() == ',' ? "" : ",";
    // The text always ends in a comma after this. A stored "tag_1" plus skin 2 becomes
    // "tag_1,tag_2,".
    const std::string stored = current + separator + tag + ",";
    engine::Prefs::SetString(key, stored);
    engine::Log::Info("当前解锁皮肤类型" + pType + ": " + tag + ", 总共解锁了：" + stored);
}

// Whole entries are compared, so "tag_1" is not found inside "tag_12," when skin 1 is missing.
bool GameData::IsSkinUnlocked(const std::string& pType, std::int32_t pIndex) const {
    const std::string stored = engine::Prefs::GetString(UnlockedSkinsKey(pType), "");
    const std::string tag = SkinTag(pIndex);
    for (std::string_view entry : SkinEntries(stored))
        if (entry == tag) return true;
    return false;
}

// The default of 1 matches the starter skin that InitSkinData unlocks for both types. Whether the
// stored skin is unlocked is not checked here.
int GameData::GetCurSkinByType(const std::string& pType) const { return engine::Prefs::GetInt(CurSkinKey(pType), 1); }

void GameData::SetCurSkinByType(const std::string& pType, std::int32_t pIndex) {
    engine::Prefs::SetInt(CurSkinKey(pType), pIndex);
}

void GameData::InitSkinData() {
    struct StarterSkins {
        const char* type;
        std::vector<std::int32_t> skins;
    };
    static const StarterSkins kStarters[] = {{BallType, {1}}, {ContainerType, {1}}};
    for (const auto& starter : kStarters)
        for (std::int32_t skin : starter.skins) UnlockSkin(starter.type, skin);
}

std::vector<int> GameData::UnlockedSkins(const std::string& pType) const {
    const std::string stored = engine::Prefs::GetString(UnlockedSkinsKey(pType), "");
    std::vector<int> skins;
    for (std::string_view entry : SkinEntries(stored)) {
        if (!entry.starts_with("tag_")) continue;
        // Entries that are not a number after "tag_" are passed over. Numbers are not checked
        // against MaxSkins, so the list may hold skins that UnlockedSkinCount leaves out.
        if (const auto number = ParseDecimal(entry.substr(4))) skins.push_back(*number);
    }
    return skins;
}

int GameData::UnlockedSkinCount(const std::string& pType) const {
    int count = 0;
    // Asks for each valid skin instead of counting entries, so a repeated tag or one beyond the
    // maximum in a hand-edited text cannot raise the count, and with it the ball price.
    for (int skin = 1; skin <= MaxSkins(pType); ++skin)
        if (IsSkinUnlocked(pType, skin)) ++count;
    return count;
}

int GameData::MaxSkins(const std::string& pType) {
    if (pType == BallType) return MaxBallSkins;
    if (pType == ContainerType) return MaxContainerSkins;
    return 0;
}

int GameData::NextBallSkinPrice(int pBasePrice) const {
    // The base price comes from the level table, so the sum is held at the 32-bit limits.
    return SaturatingAdd((UnlockedSkinCount(BallType) - 1) * 50, pBasePrice);
}

bool GameData::UnlockHintShown(int pBasePrice) const {
    // A waiting container skin shows the hint whatever the balance is; price and remaining ball
    // skins matter only without one.
    if (HaveNewContainer()) return true;
    return UnlockedSkinCount(BallType) < MaxBallSkins && CurCoins() >= NextBallSkinPrice(pBasePrice);
}

bool GameData::AddUnlockContainerProgress(int pPercent) {
    if (pPercent < 0) {
        engine::Log::Warning("container unlock progress: negative step " + std::to_string(pPercent) + " counts as 0");
        pPercent = 0;
    }
    const long long current = UnlockContainerProgress();
    // Summed in 64 bits because pPercent may be as large as an int allows. With 90 stored, a step
    // of 25 gives 115: 15 is kept and the result is true.
    const long long sum = current + pPercent;
    SetUnlockContainerProgress(static_cast<int>(sum % 100));
    return sum >= 100;
}

int GameData::WinRandomContainerSkin(std::mt19937& pRandom) {
    std::vector<int> locked;
    for (int skin = 1; skin <= MaxContainerSkins; ++skin)
        if (!IsSkinUnlocked(ContainerType, skin)) locked.push_back(skin);
    // Must come before the draw: with an empty list, size() - 1 would wrap round to a huge index.
    // The caller's generator is not advanced in this case.
    if (locked.empty()) return 0;
    const int won = locked[std::uniform_int_distribution<std::size_t>(0, locked.size() - 1)(pRandom)];
    // The skin is unlocked before it is put in use, as SetCurSkinByType does not look at the
    // unlocked list.
    UnlockSkin(ContainerType, won);
    SetCurSkinByType(ContainerType, won);
    SetHaveNewContainer(true);
    return won;
}

void GameData::InitCommonData() {
    SetSessionNum(SaturatingAdd(SessionNum(), 1));
    // The time is written only while the key is missing, so later starts keep the first one.
    if (!engine::Prefs::HasKey(InstallTimeTimeKey))
        engine::Prefs::SetString(InstallTimeTimeKey, FormatLocalTime(std::chrono::system_clock::now()));
}

void GameData::InitGLD() {
    // AddLevelRows appends, so without this a second load would give every level its containers
    // twice.
    AllLevelDic.clear();
    m_MaxLevel = 1;

    // A fresh object is assigned before Init so that nothing from an earlier load remains in it.
    LevelGld_1_100 = GameGldBase{};
    LevelGld_1_100.Init(LevelGldFile_1_100);
    // Without the header every row is taken as a level row; the settings rows then fail the
    // level-number check and are skipped with a warning each.
    const int header = LevelGld_1_100.GetStartIndex("LevelName", 0);
    AddLevelRows(LevelGld_1_100, header + 1, LevelGldFile_1_100);

    LevelGld_101_200 = GameGldBase{};
    LevelGld_101_200.Init(LevelGldFile_101_200);
    AddLevelRows(LevelGld_101_200, 0, LevelGldFile_101_200);

    // Levels run 1, 2, 3 and so on; a number far past the others (or a level whose rows were all
    // skipped) leaves levels without rows, which the level controller plays as random levels.
    const long long missing = static_cast<long long>(m_MaxLevel) - static_cast<long long>(AllLevelDic.size());
    // With no levels at all m_MaxLevel is still 1, which would look like one gap; the empty check
    // prevents that. A positive count also guarantees that the search for the first gap ends.
    if (!AllLevelDic.empty() && missing > 0) {
        std::int32_t first = 1;
        while (AllLevelDic.count(first) != 0) ++first;
        engine::Log::Warning("Level tables: " + std::to_string(missing) + " of the levels 1 to " + std::to_string(m_MaxLevel) +
                             " have no rows (the first is level " + std::to_string(first) +
                             "); they are played as random levels");
    }
    for (const auto& [level, rows] : AllLevelDic)
        if (rows.size() > 15)
            engine::Log::Warning("Level " + std::to_string(level) + " has " + std::to_string(rows.size()) +
                                 " containers; a board has places for 15");
}

void GameData::AddLevelRows(const GameGldBase& pTable, int pFirstRow, const std::string& pPath) {
    if (!pTable.All) return;
    const auto& rows = *pTable.All;
    // A negative first row starts at the top, and one past the end adds nothing.
    for (std::size_t r = static_cast<std::size_t>(std::max(pFirstRow, 0)); r < rows.size(); ++r) {
        const auto& row = rows[r];
        // A blank line has no cells; like a row with an empty first cell it is no level row.
        if (row->empty() || (*row)[0].empty()) continue;
        const std::string where = "GLD [" + pPath + "] row " + std::to_string(r) + ": ";
        const auto level = ParseDecimal((*row)[0]);
        if (!level || *level < 1) {
            engine::Log::Warning(where + "\"" + (*row)[0] + "\" is not a level number; row skipped");
            continue;
        }
        // Five cells are the level number and four ball places. A shorter row is still added,
        // because GetContainerByLevel stops at the last cell present.
        if (row->size() < 5)
            engine::Log::Warning(where + "level " + std::to_string(*level) + " row has " + std::to_string(row->size()) +
                                 " cells, fewer than 5; the missing cells hold no ball");
        // Rows of one level need not stand together: they join the same list in reading order,
        // even across the two tables, and each becomes one container.
        AllLevelDic[*level].push_back(row);
        m_MaxLevel = std::max(m_MaxLevel, *level);
    }
}

GameBoard GameData::GetContainerByLevel(std::int32_t tLevel) const {
    GameBoard board;
    const auto found = AllLevelDic.find(tLevel);
    if (found == AllLevelDic.end()) {
        engine::Log::Error("第" + std::to_string(tLevel) + "关,关卡数据异常");
        return board;
    }
    for (std::size_t r = 0; r < found->second.size(); ++r) {
        const auto& row = *found->second[r];
        // New objects are made on every call, so moving balls during play leaves the tables
        // untouched and a level can be built again. A row without balls still gives an empty
        // container.
        auto container = std::make_shared<GameBallContainer>();
        // Column 0 holds the level number. An empty or unreadable cell leaves no gap, as the balls
        // that follow move up: "7,3,,5,5" gives the balls 3, 5, 5.
        for (std::size_t col = 1; col <= 4 && col < row.size(); ++col) {
            if (row[col].empty()) continue;
            const auto colour = ParseDecimal(row[col]);
            if (!colour) {
                engine::Log::Error("Level " + std::to_string(tLevel) + " container " + std::to_string(r) + " column " +
                                   std::to_string(col) + ": \"" + row[col] + "\" is not a colour id; no ball there");
                continue;
            }
            container->AllBalls.push_back(GameBallInfo{*colour});
        }
        board.push_back(std::move(container));
    }
    return board;
}
