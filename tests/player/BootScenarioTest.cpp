/*
 * Plays the start of the packaged player from the consent screen through permissions and store
 * login to the game scene, for several platforms and simulated device answers. Each test writes a
 * script, runs the player as a separate process, and then compares the state dumps, log and error
 * output that it left in the test's folder. The data folder survives between calls of Start, so a
 * second call acts as a later start of the same installation. Tests that need a new installation
 * for each case delete that folder first. Platform and Profile write files and return the options
 * that Start has to be given for them to count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"
#include "support/RunProcess.h"

namespace {

using nlohmann::json;

// The order matters here and in the next list, because both are compared with the dumped request
// as JSON arrays. This one is expected when no platform overlay is given, the other for
// GooglePlay.
const std::vector<std::string> kXiaoMiPermissions = {"android.permission.WRITE_EXTERNAL_STORAGE",
                                                     "android.permission.READ_EXTERNAL_STORAGE",
                                                     "android.permission.ACCESS_NETWORK_STATE",
                                                     "android.permission.READ_PHONE_STATE",
                                                     "android.permission.GET_TASKS",
                                                     "android.permission.GET_ACCOUNTS",
                                                     "android.permission.REQUEST_INSTALL_PACKAGES"};
const std::vector<std::string> kCommonPermissions = {"android.permission.READ_PHONE_STATE",
                                                     "android.permission.WRITE_EXTERNAL_STORAGE",
                                                     "android.permission.ACCESS_COARSE_LOCATION"};

// One data folder played through several starts of the player, each with its own script.
class BootScenario : public ::testing::Test {
protected:
    // Runs the headless player on the data folder with pScript; extra options follow.
    int Start(const std::string& pScript, std::vector<std::string> pExtra = {}) {
        // Replaces the script of an earlier start but leaves the data folder alone, so stored
        // consent and channel carry over.
        m_Dir.Write("script.jsonl", pScript);
        std::vector<std::string> args = {
            "--headless", "--data-dir",         m_Dir.File("data"), "--script", m_Dir.File("script.jsonl"),
            "--log",      m_Dir.File("log.txt")};
        args.insert(args.end(), pExtra.begin(), pExtra.end());
        return RunProcess(BALLSORT_PLAYER, args, m_Dir.File("stderr.txt"));
    }
    // A build packaged with pPlatform selected (an overlay folder with its settings asset).
    std::vector<std::string> Platform(const std::string& pPlatform) {
        // Does nothing if the folder is already there, so tests may call this once per case and
        // add further files to the overlay afterwards.
        std::filesystem::create_directories(m_Dir.File("overlay"));
        m_Dir.Write("overlay/GlobalSettingData.json", R"({"allPlatformItems": [{"curPlatform": ")" + pPlatform +
                                                          R"(", "isSelected": true, "bundleVersionCode": 7}]})");
        return {"--assets-overlay", m_Dir.File("overlay")};
    }
    std::vector<std::string> Profile(const std::string& pJson) {
        // The text is written unchecked, which lets a test pass a profile that is not valid JSON.
        m_Dir.Write("profile.json", pJson);
        return {"--device", m_Dir.File("profile.json")};
    }
    // Yields a whole script line with its newline, so it can be joined between other steps.
    std::string Dump(const std::string& pName) const { return "{\"dump\": \"" + m_Dir.File(pName) + "\"}\n"; }
    json Read(const std::string& pName) const { return m_Dir.ReadJson(pName); }
    std::string Failure() const { return m_Dir.Read("stderr.txt"); }
    std::string Log() const { return m_Dir.Read("log.txt"); }
    // Opens the player's store inside the test process, so call it only after Start has returned.
    // It reports whether the consent key exists and not its value: false means that nothing was
    // stored.
    json StoredPrefs() {
        engine::Prefs::Open(m_Dir.File("data"));
        json prefs = {{"GamePolicyAgreed", engine::Prefs::HasKey("GamePolicyAgreed")}};
        engine::Prefs::Close();
        return prefs;
    }
    // Compares the exact name and not the path, so an object counts wherever it sits in the scene.
    static bool Shows(const json& pState, const std::string& pName) {
        for (const auto& object : pState["objects"])
            if (object["name"] == pName) return true;
        return false;
    }
    // Gives the position of the first object with that name, or null if there is none. Two dumps
    // that both lack the object therefore compare equal, and a check that it moved fails instead
    // of passing by accident.
    static json ScreenOf(const json& pState, const std::string& pName) {
        for (const auto& object : pState["objects"])
            if (object["name"] == pName) return object["screen"];
        return nullptr;
    }

    // Only for starts that show the consent screen. Once the consent is stored, or on a platform
    // that does not ask, the button never comes and the wait would fail the script.
    static constexpr const char* kAgree =
        "{\"wait_for\": \"AgreeBtn\", \"timeout\": 5}\n{\"wait\": 0.2}\n{\"tap\": \"AgreeBtn\"}\n";
    // Waits for an object that marks the game scene, then a little longer so that a dump taken
    // next sees the scene after its start.
    static constexpr const char* kReachGame = "{\"wait_for\": \"GameManager\", \"timeout\": 10}\n{\"wait\": 0.3}\n";

    TempDir m_Dir;
};

TEST_F(BootScenario, PackagedBuildAsksConsentThenPermissionsThenLogsInAndRemembersTheConsent) {
    // Dumps the state at four points of one run: at the consent, after the back key, during the
    // login and in the game. The tap on the link comes before the agreement because the link sits
    // on the consent screen.
    const std::string first = std::string("{\"wait_for\": \"AgreeBtn\", \"timeout\": 5}\n{\"wait\": 0.2}\n") +
                              Dump("consent.json") + "{\"key\": \"Escape\"}\n{\"wait\": 0.5}\n" +
                              Dump("after_back.json") +
                              "{\"tap\": \"XiaoMiSever\"}\n{\"wait\": 0.2}\n{\"tap\": \"AgreeBtn\"}\n"
                              "{\"wait_for\": \"DeviceLogin\", \"timeout\": 5}\n" +
                              Dump("login.json") + kReachGame + Dump("game.json");
    ASSERT_EQ(Start(first), 0) << Failure();
    const json consent = Read("consent.json");
    EXPECT_EQ(consent["scene"], 0);
    // The channel is still null here; it has a value by the time the game scene is dumped.
    EXPECT_EQ(consent["boot"], json({{"phase", "consent"}, {"platform", "XiaoMi"}, {"channel", nullptr}}));
    EXPECT_TRUE(Shows(consent, "XiaoMiLayout"));
    EXPECT_FALSE(Shows(consent, "GeneralLayout"));
    EXPECT_EQ(consent["device"]["permissions"], json::array()) << "permissions come after the consent";
    EXPECT_TRUE(Shows(Read("after_back.json"), "GamePolicyServicePopup")) << "the back key leaves the consent screen";

    const json login = Read("login.json");
    EXPECT_EQ(login["boot"]["phase"], "login");
    EXPECT_EQ(login["device"]["overlays"], json::array({"DeviceLogin"}));
    // Each request is dumped as a pair of the permission list and its outcome, so the outer array
    // with one entry also shows that the player asked once.
    EXPECT_EQ(login["device"]["permissions"], json::array({json::array({kXiaoMiPermissions, "granted"})}));
    // The address was opened by the tap on XiaoMiSever before agreeing.
    EXPECT_EQ(login["device"]["urls"], json::array({"https://gamecenter.example.com/sdk-privacy/zh_CN.html"}));

    const json game = Read("game.json");
    EXPECT_EQ(game["scene"], 1);
    EXPECT_EQ(game["boot"]["phase"], "game");
    const std::string channel = game["boot"]["channel"];
    // Either channel may be drawn, so the test keeps the one it got and compares the stored
    // preference and the second start with it.
    EXPECT_TRUE(channel == "xiaomi_store" || channel == "xiaomi_gamecenter") << channel;
    EXPECT_EQ(game["prefs"]["GameCurChanelId"], channel);
    EXPECT_EQ(game["prefs"]["LastSelectPlatform"], "XiaoMi");
    EXPECT_EQ(game["prefs"]["GamePolicyAgreed"], 1);
    EXPECT_EQ(game["device"]["login"], json({{"calls", 1}, {"last_code", 0}}));
    EXPECT_EQ(game["device"]["overlays"], json::array());
    EXPECT_EQ(Log().find("sim-key"), std::string::npos) << "store credentials never reach the log";
    EXPECT_EQ(Log().find("sim-secret"), std::string::npos);

    // The second start needs nobody: no consent, the permissions again, the login by itself.
    ASSERT_EQ(Start("{\"wait\": 0.3}\n" + Dump("second_early.json") + kReachGame + Dump("second.json")), 0)
        << Failure();
    // Taken 0.3 seconds into the start, early enough that a consent screen would still be up,
    // since nothing in this script would close it.
    const json early = Read("second_early.json");
    EXPECT_FALSE(Shows(early, "GamePolicyServicePopup"));
    EXPECT_NE(early["boot"]["phase"], "consent");
    const json second = Read("second.json");
    EXPECT_EQ(second["scene"], 1);
    EXPECT_EQ(second["boot"]["channel"], channel) << "the channel is drawn once per installation";
    // The first start asked once as well, so a size of 1 shows that the list covers the current
    // start only.
    EXPECT_EQ(second["device"]["permissions"].size(), 1u);
}

TEST_F(BootScenario, DecliningQuitsStoringNothingAndTheNextStartAsksAgain) {
    ASSERT_EQ(
        Start(std::string("{\"wait_for\": \"CancelBtn\", \"timeout\": 5}\n{\"wait\": 0.2}\n{\"tap\": \"CancelBtn\"}\n"
                          "{\"wait\": 5}\n") +
              Dump("never.json")),
        0)
        << Failure();
    // The script goes on to write this file after five more seconds. Its absence, together with
    // exit code 0, shows that the player ended in between and not through a failed step.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("never.json"))) << "the application quit at the tap";
    EXPECT_EQ(StoredPrefs()["GamePolicyAgreed"], false);

    ASSERT_EQ(Start(std::string("{\"wait_for\": \"AgreeBtn\", \"timeout\": 5}\n") + Dump("again.json")), 0)
        << Failure();
    EXPECT_TRUE(Shows(Read("again.json"), "GamePolicyServicePopup"));
}

TEST_F(BootScenario, OhayooStartsWithoutConsentOrPermissionsAfterAboutOnePointTwoSeconds) {
    const auto ohayoo = Platform("Ohayoo");
    // The dumps fall at about 0.1, 1.0 and 1.5 seconds. Scene 0 in the second and scene 1 in the
    // third place the change between 1.0 and 1.5, which leaves room around the expected 1.2.
    ASSERT_EQ(Start(std::string("{\"wait\": 0.1}\n") + Dump("early.json") + "{\"wait\": 0.9}\n" + Dump("one.json") +
                        "{\"wait\": 0.5}\n" + Dump("one_five.json"),
                    ohayoo),
              0)
        << Failure();
    const json early = Read("early.json");
    EXPECT_FALSE(Shows(early, "GamePolicyServicePopup"));
    EXPECT_EQ(early["boot"]["platform"], "Ohayoo");
    EXPECT_EQ(Read("one.json")["scene"], 0);
    const json game = Read("one_five.json");
    EXPECT_EQ(game["scene"], 1);
    EXPECT_EQ(game["boot"]["channel"], "ohayoo_main");
    EXPECT_EQ(game["device"]["permissions"], json::array());
    EXPECT_EQ(game["device"]["login"]["calls"], 1) << "the store logs in at game-scene start";
}

TEST_F(BootScenario, GooglePlayAsksConsentAndThreePermissionsAndLogsInOnlyInTheGameScene) {
    const auto googlePlay = Platform("GooglePlay");
    // Both links are tapped before agreeing, and their order is the order of the addresses checked
    // below. The splash dump comes 0.8 seconds after the agreement, when the permissions are
    // answered but the game scene has not started.
    const std::string script = std::string("{\"wait_for\": \"AgreeBtn\", \"timeout\": 5}\n") + Dump("consent.json") +
                               "{\"wait\": 0.2}\n{\"tap\": \"PolicyBtn\"}\n{\"tap\": \"ServiceBtn\"}\n{\"wait\": 0.2}\n"
                               "{\"tap\": \"AgreeBtn\"}\n{\"wait\": 0.8}\n" +
                               Dump("splash.json") + kReachGame + Dump("game.json");
    ASSERT_EQ(Start(script, googlePlay), 0) << Failure();
    const json consent = Read("consent.json");
    EXPECT_TRUE(Shows(consent, "GeneralLayout"));
    EXPECT_FALSE(Shows(consent, "XiaoMiLayout"));
    const json splash = Read("splash.json");
    EXPECT_EQ(splash["scene"], 0);
    // The count rises to 1 only in the later game dump, so the login belongs to the start of the
    // game scene here, unlike the default platform, which logs in during the boot.
    EXPECT_EQ(splash["device"]["login"]["calls"], 0) << "no login during the boot";
    EXPECT_EQ(splash["device"]["permissions"], json::array({json::array({kCommonPermissions, "granted"})}));
    const json game = Read("game.json");
    EXPECT_EQ(game["device"]["login"]["calls"], 1);
    EXPECT_EQ(game["device"]["urls"], json::array({"https://ballsort.example.com/privacy-policy.html",
                                                   "https://ballsort.example.com/service-agreement.html"}));
    EXPECT_NE(Log().find("XiaoMiSdkTool -> Init: 平台[GooglePlay]"), std::string::npos);
}

TEST_F(BootScenario, LoginCodesDecideWhetherTheBootGoesOn) {
    struct Case {
        const char* codes;
        int calls;
        bool reachesGame;
    };
    // The codes are the answers to successive login calls. With -102, -1 and 0, two failures each
    // lead to another call and the third succeeds, so three calls are counted. The other two lists
    // get one call and no retry, and the boot stays where it is.
    const Case cases[] = {
        {"[-102, -1, 0]", 3, true},  // failures are retried at once
        {"[-18006]", 1, false},      // a login already running is left to report itself
        {"[null]", 1, false},        // the SDK never answers
    };
    for (const Case& c : cases) {
        // Without this the second case would find the consent of the first one stored, and kAgree
        // would wait in vain for its button.
        std::filesystem::remove_all(m_Dir.File("data"));
        // The device step follows the agreement directly, so the codes are in place before the
        // login that comes after the permissions. Three answers at 0.3 seconds each take about 0.9
        // seconds, well inside the wait of 4. The two dumps lie 0.25 seconds apart so that
        // movement can be seen between them.
        const std::string script = std::string(kAgree) + "{\"device\": {\"login\": {\"codes\": " + c.codes +
                                   ", \"delay\": 0.3}}}\n{\"wait\": 4}\n" + Dump("a.json") + "{\"wait\": 0.25}\n" +
                                   Dump("b.json");
        ASSERT_EQ(Start(script), 0) << c.codes << Failure();
        const json a = Read("a.json"), b = Read("b.json");
        EXPECT_EQ(b["device"]["login"]["calls"], c.calls) << c.codes;
        EXPECT_EQ(b["scene"], c.reachesGame ? 1 : 0) << c.codes;
        if (!c.reachesGame) {
            EXPECT_EQ(b["boot"]["phase"], "login") << c.codes;
            // A stalled login must not freeze the screen: the dot has to be at another position a
            // quarter of a second later.
            EXPECT_NE(ScreenOf(a, "Dot0"), ScreenOf(b, "Dot0")) << c.codes << ": the loading indicator keeps moving";
        }
    }
}

TEST_F(BootScenario, CancelledLoginClosesTheApplication) {
    // Code -12 stands for a login that the player cancelled. It is neither retried nor waited on
    // like the codes in the test above, but ends the application with exit code 0.
    const auto profile = Profile(R"({"login": {"codes": [-12], "delay": 0.2}})");
    ASSERT_EQ(Start(std::string(kAgree) + "{\"wait\": 5}\n" + Dump("never.json"), profile), 0) << Failure();
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("never.json")));
    // The log line is matched to the byte, including the space at its end.
    EXPECT_NE(Log().find("XiaoMiLogin ->:取消登录 "), std::string::npos);
}

TEST_F(BootScenario, LoginScreenButtonsAnswerForThePlayer) {
    // With null the simulated store gives no answer of its own, so only the buttons on the login
    // screen can move the boot on.
    const auto profile = Profile(R"({"login": {"codes": [null]}})");
    const std::string script = std::string(kAgree) +
                               "{\"wait_for\": \"DeviceLoginOk\", \"timeout\": 5}\n{\"wait\": 0.2}\n"
                               "{\"tap\": \"DeviceLoginOk\"}\n" +
                               kReachGame + Dump("game.json");
    ASSERT_EQ(Start(script, profile), 0) << Failure();
    EXPECT_EQ(Read("game.json")["device"]["login"]["last_code"], 0);

    // This start leaves out kAgree because the run before it stored the consent in the same data
    // folder. The login screen comes up again all the same, since a login is needed at each start.
    const std::string cancel =
        "{\"wait_for\": \"DeviceLoginCancel\", \"timeout\": 5}\n{\"wait\": 0.2}\n"
        "{\"tap\": \"DeviceLoginCancel\"}\n{\"wait\": 3}\n" +
        Dump("never.json");
    ASSERT_EQ(Start(cancel, profile), 0) << Failure();
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("never.json")));
}

TEST_F(BootScenario, BackKeyInTheGameOpensTheStoreExitDialog) {
    // The back key is pressed twice in one run. The first dialog is cancelled, and the game has to
    // carry on without an overlay; the second is confirmed, and the player has to quit before the
    // last dump.
    const std::string script =
        std::string(kAgree) + kReachGame +
        "{\"key\": \"Escape\"}\n"
        "{\"wait_for\": \"DeviceExitCancel\", \"timeout\": 5}\n{\"wait\": 0.2}\n" +
        Dump("dialog.json") + "{\"tap\": \"DeviceExitCancel\"}\n{\"wait\": 1}\n" + Dump("back.json") +
        "{\"key\": \"Escape\"}\n{\"wait_for\": \"DeviceExitConfirm\", \"timeout\": 5}\n{\"wait\": 0.2}\n"
        "{\"tap\": \"DeviceExitConfirm\"}\n{\"wait\": 5}\n" +
        Dump("never.json");
    ASSERT_EQ(Start(script), 0) << Failure();
    const json dialog = Read("dialog.json");
    EXPECT_EQ(dialog["device"]["overlays"], json::array({"DeviceExit"}));
    // Counted while the first dialog is open, so one press of the key makes exactly one exit call.
    EXPECT_EQ(dialog["device"]["exit_calls"], 1);
    const json back = Read("back.json");
    EXPECT_EQ(back["scene"], 1);
    EXPECT_EQ(back["device"]["overlays"], json::array());
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("never.json"))) << "confirming closes the application";
    EXPECT_NE(Log().find("XiaoMiSdkTool -> onExit: "), std::string::npos);
}

TEST_F(BootScenario, BrokenConfigurationIsReportedAndTheGameStillStarts) {
    struct Case {
        const char* appInfo;
        const char* line;
    };
    // The cases break the configuration at three depths: the text is no JSON, the platform's entry
    // is absent, and the channel list is a plain string where an array is needed. The second
    // message says that no configuration was found for the platform, the third that its channel
    // setting is not an array.
    const Case cases[] = {
        {"this is not JSON", "the app-info text \"appInfo\" is not a JSON object"},
        {R"({"Oppo": {}})", "未发现平台[Ohayoo]的配置，请检查appinfo文件！"},
        {R"({"Ohayoo": {"chanelIds": "ohayoo_main"}})", "平台[Ohayoo]的ChanelId配置不是数组，请检查appinfo文件！"},
    };
    for (const Case& c : cases) {
        // Makes each case a new installation, so a channel or setting stored by an earlier case
        // cannot hide the broken text.
        std::filesystem::remove_all(m_Dir.File("data"));
        auto options = Platform("Ohayoo");
        // Has to follow Platform, which creates the overlay folder. The script then leaves out
        // kAgree because Ohayoo shows no consent screen.
        m_Dir.Write("overlay/appInfo.json", c.appInfo);
        ASSERT_EQ(Start(std::string(kReachGame) + Dump("game.json"), options), 0) << c.appInfo << Failure();
        EXPECT_EQ(Read("game.json")["scene"], 1) << c.appInfo;
        EXPECT_NE(Log().find(c.line), std::string::npos) << c.appInfo << "\n" << Log();
    }
}

TEST_F(BootScenario, PermissionDialogWaitsForTheAnswerAndTheBootGoesOnEitherWay) {
    const auto profile = Profile(R"({"permissions": {"answer": "ask"}})");
    // The two seconds of waiting with the dialog open give the boot time to run ahead by mistake;
    // the dump taken then must still show the request as pending.
    const std::string script = std::string(kAgree) +
                               "{\"wait_for\": \"DevicePermissionDeny\", \"timeout\": 5}\n"
                               "{\"wait\": 2}\n" +
                               Dump("asking.json") + "{\"tap\": \"DevicePermissionDeny\"}\n" + kReachGame +
                               Dump("game.json");
    ASSERT_EQ(Start(script, profile), 0) << Failure();
    const json asking = Read("asking.json");
    EXPECT_EQ(asking["device"]["permissions"], json::array({json::array({kXiaoMiPermissions, "pending"})}));
    // Only the first overlay is compared, so the check does not depend on how many there are.
    EXPECT_EQ(asking["device"]["overlays"][0], "DevicePermission");
    const json game = Read("game.json");
    // The same single entry changes from pending to denied; the refusal does not lead to a second
    // request, and the game scene is reached.
    EXPECT_EQ(game["device"]["permissions"], json::array({json::array({kXiaoMiPermissions, "denied"})}));
    EXPECT_NE(Log().find("permission android.permission.GET_TASKS: denied"), std::string::npos);

    EXPECT_EQ(Start("{\"device\": [1]}\n"), 3) << "a profile change must be an object";
}

TEST_F(BootScenario, ProfileSetsTheSafeAreaAtStartAndWhileRunning) {
    const auto profile = Profile(R"({"safe_area": {"top": 88, "bottom": 34}})");
    const std::string script = "{\"frames\": 2}\n" + Dump("start.json") +
                               "{\"device\": {\"safe_area\": {\"left\": 10, \"top\": 0}}}\n{\"frames\": 1}\n" +
                               Dump("changed.json");
    ASSERT_EQ(Start(script, profile), 0) << Failure();
    // The values are left, top, width and height. On a screen of 540 by 960, a top of 88 and a
    // bottom of 34 leave a height of 960 - 88 - 34 = 838.
    EXPECT_EQ(Read("start.json")["safe_area"], json::parse("[0, 88, 540, 838]"));
    // The change names left and top only, so the bottom of 34 stays: the width is 540 - 10 = 530
    // and the height 960 - 0 - 34 = 926.
    EXPECT_EQ(Read("changed.json")["safe_area"], json::parse("[10, 0, 530, 926]"))
        << "a change replaces the members it names";
}

TEST_F(BootScenario, DebugBuildShowsTheDebugButton) {
    for (const bool debug : {false, true}) {
        std::filesystem::remove_all(m_Dir.File("data"));
        auto options = Platform("Ohayoo");
        // Overwrites the settings that Platform has just written, because those have no debug
        // flag. The platform has to be named again, or the selection of Ohayoo would be lost.
        m_Dir.Write("overlay/GlobalSettingData.json", std::string(R"({"isDebugMode": )") + (debug ? "true" : "false") +
                                                          R"(, "allPlatformItems": [{"curPlatform": "Ohayoo", "isSelected": true}]})");
        ASSERT_EQ(Start(std::string(kReachGame) + Dump("game.json"), options), 0) << Failure();
        EXPECT_EQ(Shows(Read("game.json"), "DebugSelectBtn"), debug);
    }
}

TEST_F(BootScenario, OverlaidBrokenLevelTableStillStartsTheGame) {
    auto options = Platform("Ohayoo");
    std::filesystem::create_directories(m_Dir.File("overlay/_GLD"));
    // The first line opens a quote that is never closed, so the table cannot be read as proper
    // CSV. The test expects the log to name the table and the game scene to come up regardless.
    m_Dir.Write("overlay/_GLD/BallGLD - Level.csv", "\"unclosed,quote\n1,x,y\n");
    ASSERT_EQ(Start(std::string(kReachGame) + Dump("game.json"), options), 0) << Failure();
    EXPECT_EQ(Read("game.json")["scene"], 1);
    EXPECT_NE(Log().find("_GLD/BallGLD - Level"), std::string::npos) << Log();
}

TEST_F(BootScenario, BrokenDeviceProfileKeepsAHealthyPhone) {
    // The text breaks off inside an array. A bad profile at the start is only logged, and the boot
    // goes through as with no profile, whereas a bad device step in a script ends the run with 3.
    const auto profile = Profile("{\"login\": [1, 2");
    ASSERT_EQ(Start(std::string(kAgree) + kReachGame + Dump("game.json"), profile), 0) << Failure();
    EXPECT_EQ(Read("game.json")["scene"], 1);
    EXPECT_NE(Log().find("device: device profile"), std::string::npos);
}

}  // namespace
