#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/platform/Prefs.h"
#include "support/RunProcess.h"
#include "tools/levelcheck/BoardSolver.h"

namespace {

using nlohmann::json;

// The first active object named pName in a dump's "objects", or null.
const json* Object(const json& pState, const std::string& pName) {
    for (const auto& object : pState["objects"])
        if (object["name"] == pName) return &object;
    return nullptr;
}

std::vector<double> ScreenOf(const json& pState, const std::string& pName) {
    const json* object = Object(pState, pName);
    if (!object || !object->contains("screen")) return {};
    return (*object)["screen"].get<std::vector<double>>();
}

double Distance(const std::vector<double>& pA, const std::vector<double>& pB) {
    return std::hypot(pA.at(0) - pB.at(0), pA.at(1) - pB.at(1));
}

std::string Point(const std::vector<double>& pAt) {
    return "[" + std::to_string(pAt.at(0)) + ", " + std::to_string(pAt.at(1)) + "]";
}

// Runs the player headless on pDir's data folder with pScript; the dumps it wrote are read by name.
class Player {
public:
    explicit Player(const TempDir& pDir) : m_Dir(pDir) {}
    // Every run starts on a phone whose player accepted the consent on an earlier start, and
    // its script begins once the start-up has reached the game scene.
    void Run(const std::string& pScript) {
        Seed({{"GamePolicyAgreed", 1}});
        m_Dir.Write("script.jsonl", "{\"wait_for\": \"GameManager\", \"timeout\": 10}\n" + pScript);
        const int code = RunProcess(BALLSORT_PLAYER,
                                    {"--headless", "--data-dir", m_Dir.File("data"), "--script", m_Dir.File("script.jsonl")},
                                    m_Dir.File("stderr.txt"));
        ASSERT_EQ(code, 0) << m_Dir.Read("stderr.txt");
    }
    std::string Dump(const std::string& pName) const { return "{\"dump\": \"" + m_Dir.File(pName + ".json") + "\"}\n"; }
    json Read(const std::string& pName) const { return m_Dir.ReadJson(pName + ".json"); }
    // Stores settings in the data folder before a run, as an earlier run would have.
    void Seed(const std::vector<std::pair<std::string, int>>& pValues) const {
        engine::Prefs::Close();
        std::filesystem::create_directories(m_Dir.File("data"));
        ASSERT_TRUE(engine::Prefs::Open(m_Dir.File("data")));
        for (const auto& [key, value] : pValues) engine::Prefs::SetInt(key, value);
        engine::Prefs::Close();
    }

private:
    const TempDir& m_Dir;
};

constexpr const char* kTipReady = "{\"wait_for\": \"TipBtnTrans\", \"timeout\": 5}\n{\"wait\": 0.4}\n";

// Twelve fresh processes on one data folder, each pressing where the previous one's snapshot
// showed the tip: every start resumes at the step and on the board the last one stored, the
// tip stands over the tube of its step, and the last press wins the level.
TEST(ScreensScenario, TheTutorialResumesAtEveryStepAndIsWonWhereTheTipPoints) {
    TempDir dir;
    Player player(dir);
    const std::vector<int> steps = GameData().FtueStepList;
    player.Run(std::string(kTipReady) + player.Dump("start"));
    json previous = player.Read("start");
    ASSERT_TRUE(previous.is_object());
    EXPECT_EQ(previous["game"]["popups"], json::array({"GameFtuePopup"}));

    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE("press " + std::to_string(k + 1));
        const std::vector<double> tip = ScreenOf(previous, "TipBtnTrans");
        ASSERT_EQ(tip.size(), 2u);
        const std::string tube = "_Balls/BallContainerControl_" + std::to_string(steps[std::size_t(k)] - 1);
        EXPECT_LT(Distance(tip, ScreenOf(previous, tube)), 40) << "the tip stands over " << tube;

        std::string script = std::string(kTipReady) + player.Dump("before") + "{\"tap\": " + Point(tip) + "}\n";
        script += k < 11 ? std::string("{\"wait\": 0.1}\n") + kTipReady
                         : "{\"wait_for\": \"GameResultPopup\", \"timeout\": 10}\n";
        script += player.Dump("after");
        player.Run(script);
        const json before = player.Read("before");
        const json after = player.Read("after");
        ASSERT_TRUE(before.is_object() && after.is_object());
        // Resumed where the last process left: same step, same board, same tip.
        EXPECT_EQ(before["game"]["tutorial_step"], k);
        EXPECT_EQ(before["game"]["board"], previous["game"]["board"]);
        EXPECT_LT(Distance(ScreenOf(before, "TipBtnTrans"), tip), 0.5);
        EXPECT_EQ(after["game"]["tutorial_step"], k + 1);
        EXPECT_EQ(after["prefs"]["CurFtueStep"], k + 1);
        previous = after;
    }
    const json& game = previous["game"];
    EXPECT_EQ(game["popups"], json::array({"GameResultPopup"}));
    EXPECT_EQ(game["stored_level"], 2);
    EXPECT_EQ(Object(previous, "TipBtnTrans"), nullptr);
    for (const auto& balls : game["board"])
        if (!balls.empty()) {
            EXPECT_TRUE(balls.size() == 4 && balls[0] == balls[3]) << game["board"].dump();
        }
    // The last run's vibrations: the last move (set off, arrival, landing on the third tube),
    // then every tube three times in the win sequence.
    std::map<std::string, int> buzzes;
    for (const auto& v : previous["device"]["vibrations"]) {
        EXPECT_EQ(v["pattern"], json::array({0, 30}));
        ++buzzes[v["caller"].get<std::string>()];
    }
    EXPECT_EQ(buzzes, (std::map<std::string, int>{{"_Balls/BallContainerControl_0", 3},
                                                  {"_Balls/BallContainerControl_1", 3},
                                                  {"_Balls/BallContainerControl_2", 6}}));
}

// The switches of the settings screen, pressed as a player would, and what they leave after a
// restart: stored, the layers muted, no vibration.
TEST(ScreensScenario, SettingsSwitchesHoldAcrossARestart) {
    TempDir dir;
    Player player(dir);
    player.Seed({{"CurFtueStep", 12}});
    const std::string lift = "{\"tap\": \"_Balls/BallContainerControl_0\"}\n{\"wait\": 0.5}\n";
    const std::string openSettings = "{\"wait\": 0.3}\n{\"tap\": \"SettingBtn\"}\n{\"wait\": 0.5}\n";
    const std::string flipAll =
        "{\"tap\": \"MusicToggleBtn\"}\n{\"wait\": 0.3}\n{\"tap\": \"SoundToggleBtn\"}\n{\"wait\": 0.3}\n"
        "{\"tap\": \"ShakeToggleBtn\"}\n{\"wait\": 0.3}\n";
    const std::string close = "{\"tap\": \"CloseBtn\"}\n{\"wait\": 0.5}\n";

    player.Run(openSettings + flipAll + player.Dump("off") + close + lift + player.Dump("off_lift"));
    json off = player.Read("off");
    ASSERT_TRUE(off.is_object());
    EXPECT_EQ(off["prefs"]["EnableBgAudio"], 0);
    EXPECT_EQ(off["prefs"]["EnableEffectAudio"], 0);
    EXPECT_EQ(off["prefs"]["EnableShake"], 0);
    EXPECT_EQ(off["game"]["sound"]["music_muted"], true);
    EXPECT_EQ(off["game"]["sound"]["effects_muted"], true);
    EXPECT_NE(Object(off, "disableUi"), nullptr);
    EXPECT_EQ(Object(off, "enableUi"), nullptr) << "every switch shows off";
    EXPECT_EQ(player.Read("off_lift")["device"]["vibrations"], json::array());

    player.Run("{\"wait\": 0.5}\n" + player.Dump("restart") + lift + openSettings + player.Dump("restart_settings") +
               flipAll + close + lift + player.Dump("on"));
    const json restart = player.Read("restart");
    EXPECT_EQ(restart["game"]["sound"]["music_muted"], true);
    EXPECT_EQ(restart["game"]["sound"]["effects_muted"], true);
    EXPECT_EQ(restart["game"]["sound"]["music_playing"], json::array({"Sounds/corvella_bg"})) << "playing, unheard";
    EXPECT_EQ(Object(player.Read("restart_settings"), "enableUi"), nullptr);
    const json on = player.Read("on");
    EXPECT_EQ(on["prefs"]["EnableBgAudio"], 1);
    EXPECT_EQ(on["prefs"]["EnableEffectAudio"], 1);
    EXPECT_EQ(on["prefs"]["EnableShake"], 1);
    EXPECT_EQ(on["game"]["sound"]["music_muted"], false);
    EXPECT_EQ(on["game"]["sound"]["effects_muted"], false);
    ASSERT_FALSE(on["device"]["vibrations"].empty()) << "the lift after switching back on vibrates";
    EXPECT_EQ(on["device"]["vibrations"].back(),
              json::parse(R"({"caller": "_Balls/BallContainerControl_0", "pattern": [0, 30], "repeat": -1})"));

    player.Run("{\"wait\": 0.5}\n" + player.Dump("again"));
    EXPECT_EQ(player.Read("again")["game"]["sound"]["music_muted"], false);
}

// The level select opened from the main screen, scrolled by finger to level 150, which is
// played and won; the result screen's tap to continue leads on to level 151.
TEST(ScreensScenario, LevelSelectScrollsToLevel150WhoseWinLeadsTo151) {
    TempDir dir;
    Player player(dir);
    player.Seed({{"CurFtueStep", 12}});
    const std::string open = "{\"wait\": 0.3}\n{\"tap\": \"SelectLevelBtn\"}\n{\"wait\": 0.6}\n";
    player.Run(open + player.Dump("opened"));
    const json opened = player.Read("opened");
    ASSERT_TRUE(opened.is_object());
    const std::vector<double> view = ScreenOf(opened, "GridScroll");
    const std::vector<double> item = ScreenOf(opened, "GameStartPopItem_150");
    ASSERT_EQ(view.size(), 2u);
    ASSERT_EQ(item.size(), 2u);
    EXPECT_NE(Object(opened, "GameStartPopItem_200"), nullptr) << "every table level is listed";

    // Finger strokes of at most 400 px that stop before letting go, so the list does not glide.
    std::string script = open;
    double left = item[1] - view[1];
    while (left > 1) {
        const double stroke = std::min(400.0, left);
        const double x = view[0], from = view[1] + 200;
        script += "{\"down\": " + Point({x, from}) + "}\n";
        for (int i = 1; i <= 20; ++i) script += "{\"move\": " + Point({x, from - stroke * i / 20}) + "}\n";
        script += "{\"frames\": 10}\n{\"up\": " + Point({x, from - stroke}) + "}\n{\"frames\": 2}\n";
        left -= stroke;
    }
    script += "{\"wait\": 1}\n" + player.Dump("scrolled") + "{\"tap\": \"GameStartPopItem_150\"}\n{\"wait\": 1}\n" +
              player.Dump("playing");

    // Level 150 as the tables have it, solved here; the taps follow the solution.
    GameData& data = GameData::Instance();
    data.InitGLD();
    Board board;
    for (const auto& container : data.GetContainerByLevel(150)) {
        board.emplace_back();
        for (const auto& ball : container->AllBalls) board.back().push_back(ball.TypeIndex);
    }
    const BoardSolver::Result solved = BoardSolver().Solve(board);
    ASSERT_EQ(solved.State, BoardSolver::Outcome::Solved);
    for (const BallMove& move : solved.Moves)
        for (int tube : {move.From, move.To})
            script += "{\"tap\": \"_Balls/BallContainerControl_" + std::to_string(tube) + "\"}\n{\"wait\": 0.45}\n";
    script += "{\"wait_for\": \"GameResultPopup\", \"timeout\": 10}\n{\"wait\": 3.5}\n{\"tap\": \"GrayBgBtn\"}\n"
              "{\"wait_gone\": \"GameResultPopup\", \"timeout\": 5}\n{\"wait\": 1}\n" +
              player.Dump("next");
    player.Run(script);

    const json scrolled = player.Read("scrolled");
    const std::vector<double> shown = ScreenOf(scrolled, "GameStartPopItem_150");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_LT(std::abs(shown[1] - view[1]), 250) << "level 150 is in view";
    const json playing = player.Read("playing");
    EXPECT_EQ(playing["game"]["level"], 150);
    EXPECT_EQ(playing["game"]["popups"], json::array());
    EXPECT_EQ(playing["game"]["board"], json(board));
    const json next = player.Read("next");
    EXPECT_EQ(next["game"]["level"], 151);
    EXPECT_EQ(next["game"]["stored_level"], 151);
    EXPECT_EQ(next["game"]["steps"], 0);
}

}  // namespace
