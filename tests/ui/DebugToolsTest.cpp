/*
 * Exercises the debug buttons, the version display and the on-screen log through a small canvas. A
 * test picks the build switches, builds the tools, runs a frame so that they can settle, and then
 * taps buttons by calling their click method after a chosen pause. Time moves only through
 * explicit frames, which makes tap limits and countdowns exact. Settings, platform, touch flag and
 * crash hook are shared by the whole process, so TearDown restores them, and Restart runs the same
 * cycle between the cases of a table.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/ZelEvents.h"
#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "media/GameLocalization.h"
#include "support/GameFixture.h"
#include "ui/UiBuild.h"
#include "ui/ZelCrashButton.h"
#include "ui/ZelDebugBtn.h"
#include "ui/ZelDebugTemplates.h"
#include "ui/ZelDialogManager.h"
#include "ui/ZelGodButton.h"
#include "ui/ZelOnGUIDebug.h"
#include "ui/ZelPopupBase.h"
#include "ui/ZelResetButton.h"
#include "ui/ZelVersionView.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// The number a countdown text of crash kind pKind shows, or -1 when it is no such text.
int CountdownNumber(const std::string& pText, engine::ForcedCrashCategory pKind) {
    // Builds the text for 5 down to 1 and compares, instead of parsing digits, so it holds for
    // whatever wording the localization gives. A text showing 3 misses on 5 and 4 and then returns
    // 3.
    for (int number = 5; number > 0; --number)
        if (pText == GameLocalization::Format(ZelCrashButton::CountdownKey,
                                              {engine::Application::CrashCategoryName(pKind), number}))
            return number;
    return -1;
}

// The debug tools on a game-sized canvas with a popup manager and an event system. Each test
// chooses the build's debug switches; crashes are recorded instead of ending the test run.
class DebugToolsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Drops the settings object so that switches set by an earlier test don't carry over.
        GlobalSettingData::Unload();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
        UiBuild::AddScaledCanvas(canvas);
        m_Hud = UiBuild::Stretched("SafeArea", canvas->transform())->transform();
        ZelDialogManager::CreateIn(UiBuild::Stretched("PopupRoot", canvas->transform())->transform());
        // Stands in for the real crash, which would end the test process; the list shows which
        // kind was asked for and how often.
        ZelCrashButton::Crash = [this](engine::ForcedCrashCategory pKind) { crashes.push_back(pKind); };
    }
    void TearDown() override {
        ZelOnGUIDebug::HideLog();
        // The hook captures this fixture, so it must not outlive it.
        ZelCrashButton::Crash = {};
        ZelEvents::enableUiTouch = true;
        engine::Application::SetPlatform(engine::RuntimePlatform::DesktopPlayer);
        GameFixture::TearDown();
        GlobalSettingData::Unload();
    }
    // Has to run before BuildDebugTools, since the level select button reads the switch when it is
    // created, and again after each Restart, which unloads the settings.
    static void Build(bool pDebug, bool pGuiLog = false) {
        GlobalSettingData::Instance().isDebugMode = pDebug;
        GlobalSettingData::Instance().EnableGUIDebug = pGuiLog;
    }
    // Looks up by path and also finds inactive objects; the tests rely on that when they check
    // that a tool is hidden.
    engine::GameObject* Find(const std::string& pName) const {
        return engine::World::Get().FindByPath("Canvas/SafeArea/" + pName);
    }
    // Null means either that the object is missing or that it lacks the component.
    template <class T>
    T* Tool(const std::string& pName) const {
        engine::GameObject* go = Find(pName);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Inactive children are included, so a hidden tool's text can be read. The marker tells a
    // missing text component from one that shows nothing.
    static std::string TextOf(engine::GameObject* pObject) {
        auto* text = pObject ? pObject->GetComponentInChildren<engine::Text>(true) : nullptr;
        return text ? text->text() : "<no text>";
    }
    // One frame of pSeconds, then a click of pButton as a tap delivers it.
    static void TapAfter(ZelCommButtonView* pButton, float pSeconds) {
        // The clock moves before the click, so the button sees the full pause. The click bypasses
        // the event system and therefore works even while that is disabled, as during the crash
        // countdown.
        engine::World::Get().Frame(pSeconds);
        engine::Input::EndFrame();
        pButton->OnButtonClick();
    }

    engine::Transform* m_Hud = nullptr;
    // Restart does not empty this list; a test that loops over runs has to clear it.
    std::vector<engine::ForcedCrashCategory> crashes;
};

TEST_F(DebugToolsTest, DeveloperAidsShowOnlyInADebugBuildAndTheVersionDisplaysAlways) {
    struct Row {
        const char* name;
        bool debugOnly;
    };
    const Row rows[] = {{"DebugSelectBtn", true}, {"DebugResetBtn", true}, {"DebugGodBtn", true},
                        {"DebugCrashBtn", true},  {"VersionView", false}, {"VersionText", false}};
    for (const bool debug : {false, true}) {
        Restart();
        Build(debug);
        BuildDebugTools(m_Hud);
        // The reset, god and crash buttons hide themselves on their first frame, so without this
        // one they would still be active in a normal build.
        Frames(1);
        for (const Row& row : rows) {
            engine::GameObject* go = Find(row.name);
            ASSERT_TRUE(go) << row.name;
            // Only the pairing of a normal build with a debug-only row expects a hidden object;
            // the other three expect it shown.
            EXPECT_EQ(go->activeSelf(), debug || !row.debugOnly) << row.name << (debug ? " in a debug build" : "");
        }
        EXPECT_EQ(TextOf(Find("VersionView")), "") << "the version display starts empty";
        EXPECT_EQ(TextOf(Find("VersionText")), "v " + engine::Application::version());
    }
}

TEST_F(DebugToolsTest, LevelSelectDecidesWhenCreatedAndTheOthersOnTheirFirstFrame) {
    Build(false);
    BuildDebugTools(m_Hud);
    EXPECT_FALSE(Find("DebugSelectBtn")->activeSelf()) << "hidden at creation, before any frame";
    for (const char* name : {"DebugResetBtn", "DebugGodBtn", "DebugCrashBtn"})
        EXPECT_TRUE(Find(name)->activeSelf()) << name << " waits for its first frame";
    Frames(1);
    for (const char* name : {"DebugResetBtn", "DebugGodBtn", "DebugCrashBtn"}) EXPECT_FALSE(Find(name)->activeSelf());
}

TEST_F(DebugToolsTest, LevelSelectOpensTheLevelSelectUnderItsSecondPathWhenThereIsOne) {
    Build(true);
    BuildDebugTools(m_Hud);
    Frames(1);
    auto* button = Tool<ZelDebugBtn>("DebugSelectBtn");
    ASSERT_TRUE(button);

    LogCapture log;
    // No template exists yet, so this click has to fail without trace: no popup, no leftover
    // object, only a log line with the path it tried.
    button->OnButtonClick();
    EXPECT_FALSE(ZelDialogManager::Instance->hasPopup());
    EXPECT_FALSE(engine::World::Get().FindActiveByName("prefab is null")) << "no stand-in object is left behind";
    EXPECT_TRUE(log.Contains("_Popup/GameStartPopup"));

    engine::Resources::RegisterTemplate("GameStartPopup", [](engine::Transform* pParent) {
        engine::GameObject* root = engine::GameObject::CreateUI("GameStartPopup", pParent);
        root->AddComponent<ZelPopupBase>();
        return root;
    });
    // The test registers just the plain name above, yet the popup is expected to be tracked under
    // the path with "_Popup/"; this call comes between the two.
    RegisterDebugTemplates();
    // Half a second is longer than the click cool-down, so this second click is not swallowed.
    TapAfter(button, 0.5f);
    EXPECT_THAT(ZelDialogManager::Instance->TrackedTemplateNames(), ElementsAre("_Popup/GameStartPopup"));
    engine::GameObject* popup = engine::World::Get().FindActiveByName("GameStartPopup");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->transform()->parent()->gameObject()->name(), "PopupRoot");
}

TEST_F(DebugToolsTest, StoreRefreshRaisesTheRefreshOncePerClick) {
    Build(true);
    BuildDebugTools(m_Hud);
    Frames(1);
    int refreshes = 0;
    // The handler refers to a local counter, so it is removed again before the test returns.
    ZelEvents::refreshStoreItemEvent.Add(this, nullptr, [&refreshes] { ++refreshes; });
    Tool<ZelGodButton>("DebugGodBtn")->OnButtonClick();
    TapAfter(Tool<ZelGodButton>("DebugGodBtn"), 0.5f);
    ZelEvents::refreshStoreItemEvent.Remove(this, nullptr);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(DebugToolsTest, WipeErasesSettingsAndTheGameFilesAndStopsEveryButton) {
    Build(true);
    engine::Prefs::Open(m_Dir.path());
    engine::Prefs::SetInt("curLevel", 7);
    engine::Prefs::SetInt("GamePolicyAgreed", 1);
    engine::Prefs::SetString("GameCurChanelId", "xiaomi_store");
    // Two .rec files and one each of .gif, .set and .png, matching the counts expected in the log
    // below.
    const std::vector<std::string> gone = {"rlrec.rec", "ftrec.rec", "shot.gif", "sound.set", "photo.png"};
    const std::vector<std::string> kept = {"notes.txt", "rec", "old.rec.bak"};
    for (const auto& name : gone) std::ofstream(m_Dir.File(name)) << "x";
    for (const auto& name : kept) std::ofstream(m_Dir.File(name)) << "x";
    // The name fits *.rec, but the entry is a folder: it has to survive and stay out of the count,
    // which remains 2.
    std::filesystem::create_directory(m_Dir.File("folder.rec"));

    BuildDebugTools(m_Hud);
    Frames(1);
    LogCapture log;
    Tool<ZelResetButton>("DebugResetBtn")->OnButtonClick();

    EXPECT_TRUE(engine::Prefs::All().empty());
    for (const auto& name : gone) EXPECT_FALSE(std::filesystem::exists(m_Dir.File(name))) << name;
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(m_Dir.File(name))) << name;
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir.File("folder.rec"))) << "only files are deleted";
    std::vector<std::string> counts;
    for (const auto& [level, text] : log.lines)
        if (text.rfind("File [", 0) == 0) counts.push_back(text);
    EXPECT_THAT(counts, ElementsAre("File [*.rec] count 2", "File [*.gif] count 1", "File [*.set] count 1",
                                    "File [*.png] count 1"));

    EXPECT_FALSE(ZelEvents::enableUiTouch);
    int refreshes = 0;
    ZelEvents::refreshStoreItemEvent.Add(this, nullptr, [&refreshes] { ++refreshes; });
    // The pause rules out the cool-down as the reason for the silence; what stops the click is the
    // touch flag that the wipe turned off.
    TapAfter(Tool<ZelGodButton>("DebugGodBtn"), 0.5f);
    ZelEvents::refreshStoreItemEvent.Remove(this, nullptr);
    EXPECT_EQ(refreshes, 0) << "common buttons stay silent until the next start";
    engine::Prefs::Close();
}

// Pauses before each tap, and the taps (1-based) at which the run must fire.
struct TapRun {
    const char* what;
    // One pause per tap, the first included, so pauses[5] comes before the sixth tap.
    std::vector<float> pauses;
    std::vector<int> fires;
};

std::vector<float> Even(int pTaps, float pPause) { return std::vector<float>(pTaps, pPause); }

TEST_F(DebugToolsTest, VersionDisplayNeedsNineQuickTapsAndShowsTheVersionLine) {
    std::vector<float> slowInTheMiddle = Even(9, 0.5f);
    // The long pause breaks the run before the sixth tap. Taps 6 to 9 make a run of only four, so
    // nothing fires.
    slowInTheMiddle[5] = 0.65f;
    std::vector<float> restarted = Even(12, 0.5f);
    // The fourth tap opens a new run and counts as its first, so the ninth tap of that run is tap
    // 12.
    restarted[3] = 0.7f;
    // In the last row the taps come 0.06 s apart and every second one falls into the cool-down.
    // Taps 1, 3, 5 and so on up to 17 count, which makes nine, so it fires at 17.
    const TapRun runs[] = {
        {"eight taps 0.5 s apart", Even(8, 0.5f), {}},
        {"nine taps 0.5 s apart", Even(9, 0.5f), {9}},
        {"every further tap of the run", Even(11, 0.5f), {9, 10, 11}},
        {"a pause of 0.65 s in the run", slowInTheMiddle, {}},
        {"a new run from the fourth tap", restarted, {12}},
        {"taps inside the click cool-down", Even(17, 0.06f), {17}},
    };
    for (const TapRun& run : runs) {
        Restart();
        Build(false);
        BuildDebugTools(m_Hud);
        Frames(1);
        auto* view = Tool<ZelVersionView>("VersionView");
        ASSERT_TRUE(view);
        std::vector<int> fired;
        for (std::size_t i = 0; i < run.pauses.size(); ++i) {
            // The text is reset before each tap, so whatever is found afterwards was written by
            // that tap.
            if (auto* text = view->gameObject()->GetComponentInChildren<engine::Text>()) text->SetText("");
            TapAfter(view, run.pauses[i]);
            if (!TextOf(view->gameObject()).empty()) fired.push_back(static_cast<int>(i) + 1);
        }
        EXPECT_EQ(fired, run.fires) << run.what;
    }
    // The last row fires on its final tap, so its text is still on display here.
    EXPECT_EQ(TextOf(Find("VersionView")), ZelVersionView::VersionLine());
}

TEST_F(DebugToolsTest, ATapExactlyAtTheDeadlineStartsANewRun) {
    Build(true);
    BuildDebugTools(m_Hud);
    Frames(1);
    auto* view = Tool<ZelVersionView>("VersionView");
    // The order matters: the second case writes the version text, which would spoil the first
    // case's check that none is shown.
    for (const float late : {0.0f, 0.001f}) {
        // Thirty frames are half a second, enough to outlast the cool-down of the previous click.
        Frames(30);
        const float now = static_cast<float>(engine::Time::time());
        // The fields are set directly because frame steps would hardly meet the deadline exactly.
        // The count starts at 0 on a run's first tap, so 7 stands for eight taps, and one in time
        // makes it 8 and shows the version. A tap at the deadline itself drops it to 0.
        view->m_Count = 7;
        view->m_TimeCount = now + late;
        view->OnButtonClick();
        EXPECT_EQ(view->m_Count, late > 0 ? 8 : 0) << "deadline " << late << " s after the tap";
        EXPECT_EQ(TextOf(view->gameObject()).empty(), late == 0);
    }
}

TEST_F(DebugToolsTest, VersionLineNamesVersionCodePlatformAndChannel) {
    struct Row {
        const char* platform;
        const char* shown;
    };
    // Only EmptyPack is shown under another name. Its line ends in "build12 Empty channel_a", with
    // 12 taken from the selected platform entry.
    for (const Row row : {Row{"XiaoMi", "XiaoMi"}, Row{"EmptyPack", "Empty"}, Row{"Oppo", "Oppo"}}) {
        GlobalSettingData::Unload();
        GlobalSettingData& settings = GlobalSettingData::Instance();
        settings = GlobalSettingData::FromJson(nlohmann::json::parse(std::string(R"({"allPlatformItems": [{"curPlatform": ")") +
                                                                     row.platform +
                                                                     R"(", "isSelected": true, "bundleVersionCode": 12}]})"));
        engine::Prefs::SetString("GameCurChanelId", "channel_a");
        EXPECT_EQ(ZelVersionView::VersionLine(),
                  "v" + engine::Application::version() + " build12 " + row.shown + " channel_a");
    }
}

// Starts the crash test of a freshly built debug screen with a run of eight quick taps.
ZelCrashButton* StartCrashTest(engine::Transform* pHud) {
    // Expects Build(true) to have run, because the button is hidden in a normal build. The eighth
    // tap starts the countdown and no frame follows it, so the caller gets the button with the
    // full five seconds still to go. The pointer is good until the next Restart.
    BuildDebugTools(pHud);
    engine::World::Get().Frame(1.0f / 60.0f);
    auto* crash = engine::World::Get().FindByPath("Canvas/SafeArea/DebugCrashBtn")->GetComponent<ZelCrashButton>();
    for (int i = 0; i < 8; ++i) {
        engine::World::Get().Frame(0.3f);
        crash->OnButtonClick();
    }
    return crash;
}

TEST_F(DebugToolsTest, CrashTestNeedsEightQuickTapsAndAPauseOfPointEightStartsAgain) {
    std::vector<float> slow = Even(8, 0.5f);
    // The pause before the fifth tap is too long, so taps 5 to 8 form a run of four and no
    // countdown starts.
    slow[4] = 0.85f;
    const TapRun runs[] = {
        {"seven taps 0.7 s apart", Even(7, 0.7f), {}},
        {"eight taps 0.7 s apart", Even(8, 0.7f), {8}},
        {"a pause of 0.85 s in the run", slow, {}},
    };
    for (const TapRun& run : runs) {
        Restart();
        Build(true);
        BuildDebugTools(m_Hud);
        Frames(1);
        auto* crash = Tool<ZelCrashButton>("DebugCrashBtn");
        ASSERT_TRUE(crash);
        EXPECT_EQ(TextOf(crash->gameObject()), "");
        std::vector<int> fired;
        bool counting = false;
        for (std::size_t i = 0; i < run.pauses.size(); ++i) {
            TapAfter(crash, run.pauses[i]);
            // Records a tap only when it changes the countdown state, so taps during a running
            // countdown are not listed again.
            if (crash->IsCountingDown() != counting) fired.push_back(static_cast<int>(i) + 1);
            counting = crash->IsCountingDown();
        }
        EXPECT_EQ(fired, run.fires) << run.what;
    }
}

TEST_F(DebugToolsTest, CrashTestStopsTheUiCountsDownFromFiveAndThenCrashesWithTheNamedKind) {
    Build(true);
    ZelCrashButton* crash = StartCrashTest(m_Hud);
    ASSERT_TRUE(crash->IsCountingDown());
    EXPECT_FALSE(engine::EventSystem::current()->enabled()) << "no touch reaches the UI any more";

    const std::string first = TextOf(crash->gameObject());
    engine::ForcedCrashCategory kind{};
    // A default kind is itself a value of the enum type, so a separate flag is needed to tell "not
    // found".
    bool named = false;
    // The kind is picked by the button, not the test, so it is read back by trying each kind's
    // text for the number 5.
    for (engine::ForcedCrashCategory c : engine::AllForcedCrashCategories)
        if (CountdownNumber(first, c) == 5) {
            kind = c;
            named = true;
        }
    ASSERT_TRUE(named) << first;
    EXPECT_TRUE(engine::World::Get().FindActiveByName("CrashCountdown")) << "the countdown is on screen";

    // Sampled in the middle of each second.
    std::vector<std::string> shown;
    // Shifts the samples to 0.5, 1.5 and so on up to 4.5 s, away from the moments the number
    // changes. The loop's last frame reaches 5.5 s, past the end, which is where the single crash
    // is expected.
    engine::World::Get().Frame(0.5f);
    for (int second = 0; second < 5; ++second) {
        shown.push_back(std::to_string(CountdownNumber(TextOf(crash->gameObject()), kind)));
        EXPECT_TRUE(crashes.empty()) << "crashed early, at " << second << ".5 s";
        engine::World::Get().Frame(1.0f);
    }
    EXPECT_THAT(shown, ElementsAre("5", "4", "3", "2", "1"));
    EXPECT_THAT(crashes, ElementsAre(kind));

    // Further taps of the same run start no second countdown.
    crash->OnButtonClick();
    // Ten seconds would be long enough for a second five-second countdown to end and be recorded.
    for (int f = 0; f < 10; ++f) engine::World::Get().Frame(1.0f);
    EXPECT_EQ(crashes.size(), 1u);
}

TEST_F(DebugToolsTest, CrashTestPicksEveryKindAndDoesNothingInTheEditor) {
    Build(true);
    std::set<engine::ForcedCrashCategory> kinds;
    // One run yields one kind, so many runs are needed before each kind can be expected to have
    // come up.
    for (int run = 0; run < 60; ++run) {
        Restart();
        Build(true);
        StartCrashTest(m_Hud);
        // Seven seconds cover the five of the countdown with two to spare.
        for (int f = 0; f < 7; ++f) engine::World::Get().Frame(1.0f);
        ASSERT_EQ(crashes.size(), 1u);
        kinds.insert(crashes.front());
        // Without this the next run would find two entries and fail the size check.
        crashes.clear();
    }
    EXPECT_EQ(kinds.size(), std::size(engine::AllForcedCrashCategories));

    Restart();
    Build(true);
    // Has to follow Restart, whose TearDown sets the platform back to the desktop player.
    engine::Application::SetPlatform(engine::RuntimePlatform::Editor);
    ZelCrashButton* crash = StartCrashTest(m_Hud);
    for (int f = 0; f < 7; ++f) engine::World::Get().Frame(1.0f);
    EXPECT_TRUE(crashes.empty());
    bool endsOnOne = false;
    for (engine::ForcedCrashCategory c : engine::AllForcedCrashCategories)
        endsOnOne |= CountdownNumber(TextOf(crash->gameObject()), c) == 1;
    EXPECT_TRUE(endsOnOne) << "the countdown simply ends: " << TextOf(crash->gameObject());
}

TEST_F(DebugToolsTest, OnScreenLogKeepsTheLatestTwentyOneTextsAndDrawsTheNonEmptyOnes) {
    Build(true, true);
    for (int i = 1; i <= 22; ++i) ZelOnGUIDebug::Log("line " + std::to_string(i));
    ZelOnGUIDebug* log = ZelOnGUIDebug::Instance();
    ASSERT_TRUE(log);
    ASSERT_EQ(log->MessageList.size(), 21u);
    EXPECT_EQ(log->MessageList.front(), "line 2") << "the 22nd text drops the oldest";
    EXPECT_EQ(log->MessageList.back(), "line 22");
    EXPECT_EQ(log->gameObject()->name(), "ZelOnGUIDebug");
    EXPECT_TRUE(log->gameObject()->dontDestroyOnLoad());

    ZelOnGUIDebug::Log("");
    ZelOnGUIDebug::Log(42);
    EXPECT_EQ(log->MessageList.back(), "42");
    Frames(1);
    std::vector<std::string> drawn;
    std::vector<float> tops;
    for (engine::Text* text : log->gameObject()->GetComponentsInChildren<engine::Text>()) {
        drawn.push_back(text->text());
        // The position belongs to the band around each text, so the parent is measured and not the
        // text itself.
        engine::RectTransform* band = text->transform()->parent()->gameObject()->rectTransform();
        tops.push_back(band->anchoredPosition().y);
    }
    std::vector<std::string> expected;
    for (int i = 4; i <= 22; ++i) expected.push_back("line " + std::to_string(i));
    expected.push_back("42");
    EXPECT_THAT(drawn, ElementsAreArray(expected)) << "oldest first, the empty text not drawn";
    ASSERT_FALSE(tops.empty());
    EXPECT_FLOAT_EQ(tops.front(), -ZelOnGUIDebug::TopMargin);
    // Offsets grow more negative down the screen, so each later text needs a smaller y than the
    // one before.
    for (std::size_t i = 1; i < tops.size(); ++i) EXPECT_LT(tops[i], tops[i - 1]) << "line " << i << " below the last";
}

TEST_F(DebugToolsTest, OnScreenLogOffWritesToTheErrorLogAndHideLogStartsAfresh) {
    Build(true, false);
    {
        // The capture ends with this block, so messages logged in the second half are not
        // collected.
        LogCapture log;
        ZelOnGUIDebug::Log("ad request banner");
        EXPECT_FALSE(ZelOnGUIDebug::Instance());
        EXPECT_FALSE(engine::World::Get().FindActiveByName("ZelOnGUIDebug"));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], std::make_pair(engine::LogLevel::Error, std::string("ad request banner")));
    }

    Build(true, true);
    ZelOnGUIDebug::Log("first");
    ZelOnGUIDebug::Log("second");
    Frames(1);
    ZelOnGUIDebug::HideLog();
    EXPECT_FALSE(ZelOnGUIDebug::Instance());
    // The instance is cleared at once, but the object is only expected to be gone after another
    // frame.
    Frames(1);
    EXPECT_FALSE(engine::World::Get().FindActiveByName("ZelOnGUIDebug")) << "the log's object is gone";
    ZelOnGUIDebug::Log("third");
    ASSERT_TRUE(ZelOnGUIDebug::Instance());
    EXPECT_THAT(ZelOnGUIDebug::Instance()->MessageList, ElementsAre("third"));
}

}  // namespace
