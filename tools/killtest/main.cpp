// Kill-and-restart test of the player's stored progress; see README.md.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/GameBallContainer.h"

namespace fs = std::filesystem;

namespace {

// What the checks remember of the store between two kills.
struct Progress {
    long long level = 1;
    long long coins = 0;
    long long randomLevel = 0;
    std::set<std::string> ballSkins, containerSkins;
    std::optional<std::string> randomRecord;
};

std::optional<std::string> ReadFile(const fs::path& pPath) {
    std::ifstream in(pPath, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> Entries(const std::string& pText) {
    std::set<std::string> out;
    std::stringstream in(pText);
    std::string entry;
    while (std::getline(in, entry, ','))
        if (!entry.empty()) out.insert(entry);
    return out;
}

// Reads the store the way another tool would, read-only; the reason in pWhy when it can't.
std::optional<std::map<std::string, std::string>> ReadStore(const fs::path& pFolder, std::string& pWhy) {
    std::map<std::string, std::string> values;
    const fs::path path = pFolder / "prefs.sqlite3";
    if (!fs::exists(path)) return values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        pWhy = "cannot open the store: " + std::string(sqlite3_errmsg(db));
        sqlite3_close(db);
        return std::nullopt;
    }
    auto query = [&](const char* pSql, auto pRow) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, pSql, -1, &stmt, nullptr) != SQLITE_OK) {
            pWhy = sqlite3_errmsg(db);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) pRow(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) pWhy = sqlite3_errmsg(db);
        return rc == SQLITE_DONE;
    };
    std::string check;
    bool ok = query("PRAGMA integrity_check", [&](sqlite3_stmt* s) { check += reinterpret_cast<const char*>(sqlite3_column_text(s, 0)); });
    if (ok && check != "ok") {
        pWhy = "integrity check: " + check;
        ok = false;
    }
    ok = ok && query("SELECT key, value FROM prefs", [&](sqlite3_stmt* s) {
             const unsigned char* v = sqlite3_column_text(s, 1);
             values[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = v ? reinterpret_cast<const char*>(v) : "";
         });
    sqlite3_close(db);
    if (!ok) return std::nullopt;
    return values;
}

long long Number(const std::map<std::string, std::string>& pValues, const std::string& pKey, long long pDefault) {
    auto it = pValues.find(pKey);
    return it == pValues.end() ? pDefault : std::atoll(it->second.c_str());
}

// Checks the data folder after a kill against what it held before; "" when every check holds.
std::string Check(const fs::path& pFolder, Progress& pLast) {
    std::string why;
    auto values = ReadStore(pFolder, why);
    if (!values) return "store unreadable: " + why;
    Progress now;
    now.level = Number(*values, "curLevel", 1);
    now.coins = Number(*values, "GameCointNum", 0);
    now.randomLevel = Number(*values, "LastRandomLevelIndex", 0);
    now.ballSkins = Entries((*values)["UnlockedSkinType_ball"]);
    now.containerSkins = Entries((*values)["UnlockedSkinType_container"]);
    now.randomRecord = ReadFile(pFolder / "rlrec.rec");

    if (now.level < pLast.level)
        return "level went back from " + std::to_string(pLast.level) + " to " + std::to_string(now.level);
    for (const auto& skin : pLast.ballSkins)
        if (!now.ballSkins.count(skin)) return "ball skin " + skin + " vanished";
    for (const auto& skin : pLast.containerSkins)
        if (!now.containerSkins.count(skin)) return "container skin " + skin + " vanished";
    const bool bought = now.ballSkins.size() > pLast.ballSkins.size();
    if (now.coins < pLast.coins && !bought)
        return "coins fell from " + std::to_string(pLast.coins) + " to " + std::to_string(now.coins) + " with nothing bought";
    for (const char* record : {"rlrec.rec", "ftrec.rec"}) {
        if (auto text = ReadFile(pFolder / record); text && !GameBallContainer::BoardFromJson(*text))
            return std::string(record) + " does not parse as a board";
    }
    // While the player stays on a random level, every start replays the same board. (The record
    // of the next level is written before its number is stored, so between the two a kill may
    // leave a new record under the old number; the next start then makes a new board anyway.)
    const bool stayedOnRandomLevel = pLast.level == pLast.randomLevel && now.level == pLast.level &&
                                     now.randomLevel == pLast.randomLevel;
    if (pLast.randomRecord && stayedOnRandomLevel && now.randomRecord != pLast.randomRecord)
        return "the random-level record of level " + std::to_string(now.randomLevel) + " changed";
    pLast = now;
    return "";
}

// The script of one run: win levels with the developer key (debug settings), close the result screen (which pays
// the level), open the skin screen and buy a ball skin, close it; over and over.
std::string Script() {
    std::string one =
        "{\"wait\": 0.3}\n{\"key\": \"R\"}\n{\"wait_for\": \"GameResultPopup\", \"timeout\": 5}\n{\"wait\": 3.2}\n"
        "{\"tap\": \"GrayBgBtn\"}\n{\"wait_gone\": \"GameResultPopup\", \"timeout\": 5}\n{\"wait\": 0.5}\n"
        "{\"tap\": \"UnlockBallBtn\"}\n{\"wait_for\": \"UnlockBtn\", \"timeout\": 5}\n{\"wait\": 0.8}\n"
        "{\"tap\": \"UnlockBtn\"}\n{\"wait\": 1.5}\n{\"tap\": \"CloseBtn\"}\n{\"wait\": 0.8}\n";
    // The start-up flow (consent agreed in the seeded store, permissions, splash) leads to the
    // game scene first.
    std::string script = "{\"wait_for\": \"GameManager\", \"timeout\": 20}\n";
    for (int i = 0; i < 6; ++i) script += one;
    return script;
}

// The packaged settings with the debug switch on, as a debug build packages them: the
// developer key that wins the level answers only there.
fs::path g_Overlay;

bool MakeDebugOverlay(const fs::path& pFolder) {
    const auto text = ReadFile(fs::path(BALLSORT_ASSETS_DIR) / "GlobalSettingData.json");
    if (!text) return false;
    nlohmann::json settings = nlohmann::json::parse(*text, nullptr, false);
    if (!settings.is_object()) return false;
    settings["isDebugMode"] = true;
    fs::create_directories(pFolder);
    std::ofstream(pFolder / "GlobalSettingData.json") << settings.dump(2);
    g_Overlay = pFolder;
    return true;
}

pid_t Start(const std::string& pPlayer, const fs::path& pData, const fs::path& pScript, const fs::path& pLog) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (FILE* f = std::freopen(pLog.c_str(), "a", stderr)) (void)f;
        if (FILE* f = std::freopen("/dev/null", "w", stdout)) (void)f;
        execl(pPlayer.c_str(), pPlayer.c_str(), "--headless", "--data-dir", pData.c_str(), "--script", pScript.c_str(),
              "--assets-overlay", g_Overlay.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Runs the player to its end; its exit status, or -1 when it did not start.
int RunToEnd(const std::string& pPlayer, const fs::path& pData, const fs::path& pScript, const fs::path& pLog) {
    const pid_t pid = Start(pPlayer, pData, pScript, pLog);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 50;
    unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::string player = BALLSORT_PLAYER_PATH;
    fs::path data;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--player" && i + 1 < argc) player = argv[++i];
        else if (a == "--data" && i + 1 < argc) data = argv[++i];
        else if (a == "--keep") keep = true;
        else {
            std::fprintf(stderr, "usage: killtest [--rounds N] [--seed N] [--player PATH] [--data DIR] [--keep]\n");
            return 2;
        }
    }
    engine::Log::SetEcho(false);
    fs::path work = fs::temp_directory_path() / ("ballsort-killtest-" + std::to_string(getpid()));
    fs::create_directories(work);
    if (data.empty()) data = work / "data";
    fs::create_directories(data);
    const fs::path script = work / "play.jsonl";
    const fs::path log = work / "player.log";
    std::ofstream(script) << Script();
    if (!MakeDebugOverlay(work / "overlay")) {
        std::fprintf(stderr, "killtest: cannot read the packaged GlobalSettingData.json\n");
        return 2;
    }

    // The run starts a few levels below the random levels, so records are written and replayed.
    {
        sqlite3* db = nullptr;
        sqlite3_open((data / "prefs.sqlite3").c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value);"
                     "INSERT OR IGNORE INTO prefs VALUES('curLevel', 195), ('CurFtueStep', 12), ('GameCointNum', 1000),"
                     " ('GamePolicyAgreed', 1);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    std::printf("killtest: %d rounds, seed %u, data %s\n", rounds, seed, data.c_str());
    // One untouched run tells how long a run lasts, so kills land all over it.
    const auto before = std::chrono::steady_clock::now();
    const int firstExit = RunToEnd(player, data, script, log);
    const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    if (firstExit != 0) {
        std::fprintf(stderr, "killtest: the player's first run ended with %d; see %s\n", firstExit, log.c_str());
        return 1;
    }
    Progress last;
    if (std::string broken = Check(data, last); !broken.empty()) {
        std::fprintf(stderr, "killtest: after the first run: %s\n", broken.c_str());
        return 1;
    }
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> when(0.0, runSeconds);
    int killedRunning = 0;
    for (int round = 1; round <= rounds; ++round) {
        const pid_t pid = Start(player, data, script, log);
        std::this_thread::sleep_for(std::chrono::duration<double>(when(random)));
        if (::kill(pid, SIGKILL) == 0) ++killedRunning;
        waitpid(pid, nullptr, 0);
        if (std::string broken = Check(data, last); !broken.empty()) {
            std::fprintf(stderr, "killtest: round %d: %s (data kept in %s)\n", round, broken.c_str(), data.c_str());
            return 1;
        }
        if (round % 100 == 0) std::printf("killtest: %d rounds, level %lld, coins %lld\n", round, last.level, last.coins);
    }
    // A normal start after the kills removes what interrupted writes left.
    const int lastExit = RunToEnd(player, data, script, log);
    std::string broken = lastExit == 0 ? Check(data, last) : "the last run ended with " + std::to_string(lastExit);
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            broken = "temporary file left: " + entry.path().filename().string();
    if (!broken.empty()) {
        std::fprintf(stderr, "killtest: after the kills: %s (data kept in %s)\n", broken.c_str(), data.c_str());
        return 1;
    }
    std::printf("killtest: %d kills (%d while running), run %.2f s, every check held; level %lld, coins %lld, %zu ball skins\n",
                rounds, killedRunning, runSeconds, last.level, last.coins, last.ballSkins.size());
    if (!keep) fs::remove_all(work);
    return 0;
}
