/*
 * Runs the player executable headless on scripted taps, then checks the JSON state dumps, the log
 * and the files it leaves behind. The fixture keeps one data folder for a whole test, so calling
 * Start a second time acts as a restart of the same installation. A test joins script lines into
 * one string, Start runs them to the end in a child process, and the dumps are read back after
 * that. Settings that a player should find already stored are written from the test process before
 * the child starts.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"
#include "support/RunProcess.h"

namespace {

using nlohmann::json;

// The packaged settings of a debug build, beside this file.
const std::string kDebugBuild = (std::filesystem::path(__FILE__).parent_path() / "debug-build").string();

// One installation of a debug build played through several starts of the player.
class DebugScenario : public ::testing::Test {
protected:
    // Runs the headless debug build (the packaged build with pDebugBuild false) with pScript.
    int Start(const std::string& pScript, bool pDebugBuild = true) {
        // The script, log and stderr names are the same for each start, and dumps of an earlier
        // start are not cleared. A dump name that is used again must be written by the new script
        // before it is read.
        m_Dir.Write("script.jsonl", pScript);
        std::vector<std::string> args = {"--headless", "--data-dir", m_Dir.File("data"), "--script",
                                         m_Dir.File("script.jsonl"), "--log", m_Dir.File("log.txt")};
        // Both builds run the same executable; the overlay folder is the one difference between
        // them.
        if (pDebugBuild) args.insert(args.end(), {"--assets-overlay", kDebugBuild});
        return RunProcess(BALLSORT_PLAYER, args, m_Dir.File("stderr.txt"));
    }
    // The path goes into the JSON text unescaped, so it must hold no quotes or backslashes.
    std::string Dump(const std::string& pName) const { return "{\"dump\": \"" + m_Dir.File(pName) + "\"}\n"; }
    json Read(const std::string& pName) const { return m_Dir.ReadJson(pName); }
    bool Exists(const std::string& pName) const { return std::filesystem::exists(m_Dir.File(pName)); }
    std::string Failure() const { return m_Dir.Read("stderr.txt"); }
    static bool Shows(const json& pState, const std::string& pName) {
        // The state must hold "objects": operator[] on a const json does not allow a missing key.
        for (const auto& object : pState["objects"])
            if (object["name"] == pName) return true;
        return false;
    }
    // A player who gave consent and finished the tutorial on an earlier start.
    void SeedPlayerPastTheTutorial() {
        std::filesystem::create_directories(m_Dir.File("data"));
        // Prefs is one store shared by the whole process, so it is closed again before the player
        // opens the same folder.
        engine::Prefs::Open(m_Dir.File("data"));
        engine::Prefs::SetInt("GamePolicyAgreed", 1);
        engine::Prefs::SetInt("CurFtueStep", 12);
        engine::Prefs::Close();
    }
    static std::string Taps(const std::string& pTarget, int pCount, float pPause) {
        // Taps("VersionView", 2, 0.3f) gives four lines: tap, wait 0.300000, tap, wait 0.300000.
        // The pause also follows the last tap.
        std::string script;
        for (int i = 0; i < pCount; ++i)
            script += "{\"tap\": \"" + pTarget + "\"}\n{\"wait\": " + std::to_string(pPause) + "}\n";
        return script;
    }

    // googletest builds a new fixture for each test, so installations are not shared between
    // tests.
    TempDir m_Dir;
};

// A first start: consent, then level 1 won with the tutorial's taps and its coins collected
// on the result screen, so level 2 is stored with the coins of level 1.
const std::string kFirstStartToLevelTwo = [] {
    std::string script =
        "{\"wait_for\": \"AgreeBtn\", \"timeout\": 5}\n{\"wait\": 0.2}\n{\"tap\": \"AgreeBtn\"}\n"
        "{\"wait_for\": \"GameManager\", \"timeout\": 10}\n{\"wait\": 0.5}\n";
    // The twelve taps are six from-to pairs. Containers count from 1 but object names from 0, so
    // container 3 is tapped as BallContainerControl_2.
    for (int container : {1, 3, 1, 3, 2, 1, 2, 3, 2, 1, 2, 3})
        script += "{\"tap\": \"_Balls/BallContainerControl_" + std::to_string(container - 1) + "\"}\n{\"wait\": 0.5}\n";
    return script + "{\"wait_for\": \"GameResultPopup\", \"timeout\": 10}\n{\"wait\": 3.5}\n{\"tap\": \"GrayBgBtn\"}\n"
                    "{\"wait_gone\": \"GameResultPopup\", \"timeout\": 5}\n{\"wait\": 1}\n";
}();

// Does not tap the consent itself, so the consent must be stored already or tapped just before.
constexpr const char* kReachGame = "{\"wait_for\": \"GameManager\", \"timeout\": 10}\n{\"wait\": 1}\n";

TEST_F(DebugScenario, OnlyTheDebugBuildShowsTheAidsAndBothShowTheVersion) {
    const std::string script = std::string(kReachGame) + Taps("VersionView", 9, 0.3f) + Dump("game.json");
    for (const bool debug : {false, true}) {
        // Each build gets an empty data folder first and the seeded settings second; the other
        // order would delete the seed.
        std::filesystem::remove_all(m_Dir.File("data"));
        SeedPlayerPastTheTutorial();
        const std::string levelSelect = "{\"tap\": \"DebugSelectBtn\"}\n{\"wait\": 1}\n" + Dump("levels.json");
        // The packaged build gets the same nine taps on the version but not the level select part,
        // as it has no such button to tap.
        ASSERT_EQ(Start(debug ? script + levelSelect : script, debug), 0) << Failure();
        const json game = Read("game.json");
        for (const char* aid : {"DebugSelectBtn", "DebugResetBtn", "DebugGodBtn", "DebugCrashBtn"})
            EXPECT_EQ(Shows(game, aid), debug) << aid << (debug ? " in the debug build" : " in the packaged build");
        std::string version, line;
        for (const auto& object : game["objects"]) {
            if (object["name"] == "VersionText") version = object.value("text", "");
            if (object["path"] == "Canvas/SafeArea/VersionView/Text") line = object.value("text", "");
        }
        EXPECT_EQ(version.rfind("v ", 0), 0u) << version;
        // A version text of "v 1.2" loses its first two characters and must appear in the line as
        // "v1.2 build3 XiaoMi " followed by the stored channel.
        EXPECT_EQ(line, "v" + version.substr(2) + " build3 XiaoMi " + game["prefs"]["GameCurChanelId"].get<std::string>());
        if (debug) {
            EXPECT_EQ(Read("levels.json")["game"]["popups"], json::array({"_Popup/GameStartPopup"}))
                << "the debug level select opens the level select";
        }
    }
}

TEST_F(DebugScenario, WipeForgetsEverythingAndTheNextStartIsAFirstRun) {
    // Board records of an earlier session, and a file that is not the game's.
    std::filesystem::create_directories(m_Dir.File("data"));
    // These two .rec files account for the count of 2 expected in the log, while notes.txt shows
    // that files outside that pattern stay.
    m_Dir.Write("data/rlrec.rec", "[]");
    m_Dir.Write("data/ftrec.rec", "[]");
    m_Dir.Write("data/notes.txt", "mine");
    ASSERT_EQ(Start(kFirstStartToLevelTwo + Dump("played.json") + "{\"tap\": \"DebugResetBtn\"}\n{\"wait\": 0.5}\n" +
                    Dump("wiped.json") + "{\"tap\": \"SettingBtn\"}\n{\"wait\": 1}\n" + Dump("stopped.json")),
              0)
        << Failure();
    // Proves there was progress to lose; without it the checks after the wipe could pass on an
    // installation that never left level 1.
    const json played = Read("played.json");
    ASSERT_EQ(played["game"]["stored_level"], 2) << Failure();
    ASSERT_GT(played["game"]["coins"], 0);
    ASSERT_EQ(played["prefs"]["GamePolicyAgreed"], 1);
    EXPECT_TRUE(Shows(played, "DebugResetBtn"));

    const json wiped = Read("wiped.json");
    EXPECT_EQ(wiped["prefs"], json::object()) << "every stored setting is gone";
    // With no settings stored, level 1 and 0 coins are what the game falls back to.
    EXPECT_EQ(wiped["game"]["stored_level"], 1);
    EXPECT_EQ(wiped["game"]["coins"], 0);
    EXPECT_FALSE(Exists("data/rlrec.rec"));
    EXPECT_FALSE(Exists("data/ftrec.rec"));
    EXPECT_TRUE(Exists("data/notes.txt"));
    EXPECT_NE(m_Dir.Read("log.txt").find("File [*.rec] count 2"), std::string::npos);
    EXPECT_EQ(Read("stopped.json")["game"]["popups"], json::array()) << "buttons stay silent after the wipe";

    // The next start asks for consent again and starts over at level 1.
    ASSERT_EQ(Start("{\"wait_for\": \"AgreeBtn\", \"timeout\": 5}\n" + Dump("asked.json") +
                    "{\"wait\": 0.2}\n{\"tap\": \"AgreeBtn\"}\n" + kReachGame + Dump("again.json")),
              0)
        << Failure();
    // Dumped while the consent screen waits, before the tap, whereas again.json follows the tap
    // and so must show the consent stored anew.
    const json asked = Read("asked.json");
    EXPECT_TRUE(Shows(asked, "GamePolicyServicePopup"));
    EXPECT_EQ(asked["boot"]["phase"], "consent");
    const json again = Read("again.json");
    EXPECT_EQ(again["game"]["level"], 1);
    EXPECT_EQ(again["game"]["coins"], 0);
    EXPECT_EQ(again["prefs"]["GamePolicyAgreed"], 1);
}

TEST_F(DebugScenario, CrashTestCrashesThePlayerAndTheRestartKeepsLevelAndCoins) {
    // A crash on purpose leaves no core file behind (the limit passes to the player).
    rlimit none{};
    // Sets both the soft and the hard limit to 0. An unprivileged process cannot raise a hard
    // limit again, so this holds for the rest of the test process.
    setrlimit(RLIMIT_CORE, &none);

    // The countdown is dumped 1.8 s after the eighth tap (0.3 s pause plus 1.5 s) and must then
    // read 4. The 6 s wait after it outlasts the rest, so survived.json must never be written.
    const std::string crash = Taps("DebugCrashBtn", 8, 0.3f) + "{\"wait\": 1.5}\n" + Dump("counting.json") +
                              "{\"wait\": 6}\n" + Dump("survived.json");
    const int code = Start(kFirstStartToLevelTwo + Dump("before.json") + crash);
    EXPECT_NE(code, 0) << "the player crashed";
    // A non-zero exit alone is not enough: code 3 does not count as the crash.
    EXPECT_NE(code, 3) << Failure();
    EXPECT_FALSE(Exists("survived.json")) << "the player ran on after the countdown";
    const json before = Read("before.json");
    ASSERT_EQ(before["game"]["stored_level"], 2) << Failure();
    const json counting = Read("counting.json");
    // Stays true once one matching object starts with the expected text; the cause that follows
    // the text is not compared.
    bool shown = false;
    for (const auto& object : counting["objects"])
        if (object["path"].get<std::string>().find("DebugCrashBtn/CrashCountdown") != std::string::npos)
            shown = object.value("text", "").rfind("Forced crash in 4! Cause: ", 0) == 0 || shown;
    EXPECT_TRUE(shown) << "the countdown is on the crash button";

    ASSERT_EQ(Start(std::string(kReachGame) + Dump("after.json")), 0) << Failure();
    const json after = Read("after.json");
    EXPECT_EQ(after["game"]["level"], 2);
    // Compared with the dump taken just before the crash taps, so the test needs no fixed coin
    // amount or board.
    EXPECT_EQ(after["game"]["stored_level"], before["game"]["stored_level"]);
    EXPECT_EQ(after["game"]["coins"], before["game"]["coins"]);
    EXPECT_EQ(after["game"]["unlock_progress"], before["game"]["unlock_progress"]);
    EXPECT_EQ(after["game"]["board"], before["game"]["board"]);
    EXPECT_FALSE(Shows(after, "GamePolicyServicePopup")) << "the consent is kept";
}

}  // namespace
