/*
 * Drives the game's screens with simulated taps and keys, then checks which popups are open, which
 * level is playing and how far the tutorial has got. The fixture loads the level data and
 * registers the templates, and only then does Play load the scene, which starts on the stored
 * level. Tap and PressAt feed the input and run frames, since popups and balls need time to move;
 * the results are read back from GameManager, GameData and the dialog manager. Tests that are not
 * about the tutorial first store step 12, the value it has once finished.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/ZelAdsBtnRv.h"
#include "app/GameEvents.h"
#include "app/ZelBackEventService.h"
#include "app/ZelEvents.h"
#include "app/ZelServiceObject.h"
#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/player/SceneQuery.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"
#include "game/GameBallContainerControl.h"
#include "game/GameFtuePopup.h"
#include "game/GameManager.h"
#include "game/GameResources.h"
#include "game/GameResultTemplates.h"
#include "game/GameScene.h"
#include "game/GameScreenTemplates.h"
#include "game/GameSettingPopup.h"
#include "game/GameStartPopItem.h"
#include "game/GameStartPopup.h"
#include "media/GameLocalization.h"
#include "support/GameFixture.h"
#include "ui/ZelDialogManager.h"
#include "ui/ZelPopupTemplates.h"
#include "ui/ZelWidgetTemplates.h"

namespace {

using engine::SystemLanguage;

// The game scene with the packaged level tables and every screen's template, on a fresh
// data folder.
class ScreensTest : public GameFixture {
protected:
    // Sets up data first, then templates, then the scene, all before a test calls Play. The
    // service object is created only if there is no ZelBackEventService yet, so tests sharing one
    // process do not stack up several. Opened page addresses go into urls instead of to a browser.
    void SetUp() override {
        GameFixture::SetUp();
        GameData& data = GameData::Instance();
        data.InitGLD();
        data.InitSkinData();
        data.LevelPlayedStep = 0;
        RegisterGameResources();
        RegisterWidgetTemplates();
        RegisterPopupTemplates();
        RegisterResultTemplates();
        RegisterScreenTemplates();
        RegisterGameScene();
        if (!ZelBackEventService::Instance) CreateServiceObject();
        engine::Application::SetUrlOpener([this](const std::string& pUrl) {
            urls.push_back(pUrl);
            return true;
        });
    }
    void TearDown() override {
        // The opener captured this fixture's pointer, so it has to be dropped before the fixture
        // is destroyed.
        engine::Application::SetUrlOpener({});
        GameFixture::TearDown();
    }

    // Stores the level before loading the scene, because the scene picks its level from the stored
    // one. The frames after the load let the new objects start up before a test looks at them.
    void Play(int pLevel) {
        GameData::Instance().SetCurLevel(pLevel);
        engine::World::Get().LoadSceneNow(GameSceneIndex);
        Frames(3);
    }
    // Press and release fall in separate frames, so the game sees the button down in one frame and
    // up in the next. A press therefore takes two frames, which the tests of hide animations and
    // quick presses count on.
    void PressAt(engine::Vector2 pScreen) {
        engine::Input::FeedPointerPosition(pScreen);
        engine::Input::FeedPointerButton(true);
        Frames(1);
        engine::Input::FeedPointerButton(false);
        Frames(1);
    }
    // Looks the object up by name at the moment of the tap, so its screen must already be open. A
    // missing object fails the test but returns only from this helper; the calling test carries
    // on. Twelve frames pass in all: two for the press and ten after it.
    void Tap(const std::string& pName) {
        engine::GameObject* target = engine::GameObject::Find(pName);
        ASSERT_NE(target, nullptr) << pName;
        PressAt(*engine::SceneQuery::ScreenPoint(target));
        Frames(10);
    }
    static std::vector<std::string> Popups() { return ZelDialogManager::Instance->TrackedTemplateNames(); }
    // The index counts from 0, while the tutorial's lists count containers from 1, so callers
    // subtract one. An index past the last container throws.
    static engine::Vector2 ContainerPoint(int pIndex) {
        return *engine::SceneQuery::ScreenPoint(GameManager::Instance->m_AllContainerCtrl.at(pIndex)->gameObject());
    }
    // One inner list per container, in board order, with an empty container kept as an empty list.
    // Comparing two boards thus compares positions as well as ball types.
    static std::vector<std::vector<int>> Board() {
        std::vector<std::vector<int>> out;
        for (const auto& c : GameManager::Instance->AllBallContainers) {
            out.emplace_back();
            for (const auto& b : c->AllBalls) out.back().push_back(b.TypeIndex);
        }
        return out;
    }

    // The table's level 1.
    static std::vector<std::vector<int>> Initial() {
        std::vector<std::vector<int>> out;
        // Built in the same shape as Board(), so the two can be compared directly.
        for (const auto& c : GameData::Instance().GetContainerByLevel(1)) {
            out.emplace_back();
            for (const auto& b : c->AllBalls) out.back().push_back(b.TypeIndex);
        }
        return out;
    }

    std::vector<std::string> urls;
};

// A level below the stored one is passed, an equal one is current and a higher one is locked. The
// last case has a stored level of 201, one past the table's end, and still counts level 200 as
// passed.
TEST(LevelItemState, ByTheStoredCurrentLevel) {
    struct Case {
        int level, current;
        GameLevelItemState state;
    };
    for (Case c : {Case{1, 5, GameLevelItemState::Passed}, Case{4, 5, GameLevelItemState::Passed},
                   Case{5, 5, GameLevelItemState::Current}, Case{6, 5, GameLevelItemState::Locked},
                   Case{200, 1, GameLevelItemState::Locked}, Case{200, 201, GameLevelItemState::Passed}}) {
        SCOPED_TRACE(std::to_string(c.level) + " at " + std::to_string(c.current));
        EXPECT_EQ(GameStartPopItem::StateOf(c.level, c.current), c.state);
    }
}

TEST_F(ScreensTest, MainScreenButtonsOpenTheirScreensWithoutWarnings) {
    GameData::Instance().SetCurFtueStep(12);
    Play(3);
    // Capturing starts after Play, so only messages logged while opening and closing the popups
    // count.
    LogCapture log;
    Tap("SettingBtn");
    EXPECT_EQ(Popups(), std::vector<std::string>{"GameSettingPopup"});
    for (const char* name : {"MusicToggleBtn", "SoundToggleBtn", "ShakeToggleBtn", "SettingRvSkipBtn", "SettingResetBtn",
                             "PolicyBtn", "ServiceBtn", "CloseBtn"})
        EXPECT_NE(engine::GameObject::Find(name), nullptr) << name;
    // Together with the ten frames inside Tap this gives the popup about the 30 frames the other
    // tests allow before its close button is pressed.
    Frames(20);
    Tap("CloseBtn");
    Frames(30);
    Tap("SelectLevelBtn");
    EXPECT_EQ(Popups(), std::vector<std::string>{"GameStartPopup"});
    for (const auto& [level, text] : log.lines) EXPECT_LT(int(level), int(engine::LogLevel::Warning)) << text;
}

TEST_F(ScreensTest, LevelSelectListsEveryTableLevelShowsItsStateAndPlaysThePick) {
    GameData& data = GameData::Instance();
    data.SetCurFtueStep(12);
    Play(5);
    Tap("SelectLevelBtn");
    Frames(30);
    auto* popup = engine::GameObject::Find("GameStartPopup")->GetComponent<GameStartPopup>();
    engine::Transform* grid = popup->GridParent.Get();
    ASSERT_EQ(grid->childCount(), int(data.AllLevelDic.size()));
    ASSERT_EQ(grid->childCount(), 200);
    struct Case {
        int level;
        GameLevelItemState state;
    };
    for (Case c : {Case{1, GameLevelItemState::Passed}, Case{4, GameLevelItemState::Passed},
                   Case{5, GameLevelItemState::Current}, Case{6, GameLevelItemState::Locked},
                   Case{200, GameLevelItemState::Locked}}) {
        SCOPED_TRACE(c.level);
        // Children stand in level order from index 0, so level 200 is child 199.
        engine::GameObject* item = grid->GetChild(c.level - 1)->gameObject();
        EXPECT_EQ(item->name(), "GameStartPopItem_" + std::to_string(c.level));
        EXPECT_EQ(item->GetComponentInChildren<engine::Text>(true)->text(),
                  GameLocalization::Format(GameStartPopup::ItemLabelKey, {c.level}));
        EXPECT_EQ(item->GetComponent<GameStartPopItem>()->state(), c.state);
    }
    // Only the rows near the view are drawn.
    int drawn = 0;
    // All 200 items exist all the time; what is switched on and off is each item's face, so
    // counting active faces counts the drawn items.
    for (int i = 0; i < grid->childCount(); ++i)
        drawn += grid->GetChild(i)->gameObject()->GetComponent<GameStartPopItem>()->Face()->activeSelf();
    EXPECT_GT(drawn, 12);
    EXPECT_LT(drawn, 50);

    // A level not reached yet can be picked; the popup hands it over when it has gone.
    popup->ScrollToLevel(150);
    // The faces are switched by scroll position, so item 150 needs frames after the scroll before
    // its face is active and can be pressed.
    Frames(2);
    engine::GameObject* face = grid->GetChild(149)->gameObject()->GetComponent<GameStartPopItem>()->Face();
    ASSERT_TRUE(face->activeSelf());
    PressAt(*engine::SceneQuery::ScreenPoint(face));
    EXPECT_EQ(GameManager::Instance->CurPlayLevel, 5) << "not before the hide animation";
    Frames(30);
    EXPECT_EQ(Popups(), std::vector<std::string>{});
    EXPECT_EQ(GameManager::Instance->CurPlayLevel, 150);
    EXPECT_EQ(data.CurLevel(), 5) << "picking a level does not move the stored level";
}

TEST_F(ScreensTest, ClosingTheLevelSelectWithoutAPickRestartsTheStoredLevel) {
    GameData::Instance().SetCurFtueStep(12);
    Play(7);
    // Now level 3 is being played while 7 stays stored, so ending on 7 shows that closing
    // restarted the stored level and did not just leave the running one.
    GameManager::Instance->OnSelectLevelEvent(3);  // replaying an earlier level
    Frames(2);
    Tap("SelectLevelBtn");
    Frames(30);
    engine::Input::FeedKey("Escape", true);
    Frames(1);
    engine::Input::FeedKey("Escape", false);
    Frames(30);
    EXPECT_EQ(Popups(), std::vector<std::string>{});
    EXPECT_EQ(GameManager::Instance->CurPlayLevel, 7);
}

TEST_F(ScreensTest, SettingsPagesRestartAndSkipOffer) {
    GameData::Instance().SetCurFtueStep(12);
    Play(4);
    Tap("SettingBtn");
    Frames(30);
    Tap("PolicyBtn");
    Tap("ServiceBtn");
    EXPECT_EQ(urls.size(), 2u);
    EXPECT_NE(urls[0].find("privacy"), std::string::npos);
    EXPECT_NE(urls[1].find("service"), std::string::npos);

    auto* popup = engine::GameObject::Find("GameSettingPopup")->GetComponent<GameSettingPopup>();
    // The offer is a rewarded-video button with a key of its own.
    auto* skip = dynamic_cast<ZelAdsBtnRv*>(popup->RvSkipBtn.Get());
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->RvKey, "SettingRvSkipBtn");
    // The reward result is passed in directly, so no video has to run: false stands for a video
    // without reward, true for a rewarded one.
    popup->OnRvSkipEvent(false);
    Frames(30);
    EXPECT_EQ(Popups(), std::vector<std::string>{"GameSettingPopup"}) << "no reward: the offer stays";
    popup->OnRvSkipEvent(true);
    Frames(30);
    EXPECT_EQ(Popups(), std::vector<std::string>{});
    EXPECT_EQ(GameManager::Instance->CurPlayLevel, 5) << "a rewarded skip plays the next level";

    // Finds the first container holding a ball, since the press has to lift one to count as a
    // step. If every container were empty, at() would throw instead of looping on.
    int filled = 0;
    while (GameManager::Instance->AllBallContainers.at(filled)->AllBalls.empty()) ++filled;
    GameManager::Instance->ProcessPressEvent(true, ContainerPoint(filled));
    Frames(30);
    // The count must be 1 here, or the 0 expected after the reset would prove nothing.
    ASSERT_EQ(GameData::Instance().LevelPlayedStep, 1);
    Tap("SettingBtn");
    Frames(30);
    Tap("SettingResetBtn");
    Frames(30);
    EXPECT_EQ(GameData::Instance().LevelPlayedStep, 0) << "the level restarted";
    EXPECT_EQ(Popups(), std::vector<std::string>{});
}

// The page links' underlines run under exactly their label's text, whatever its length in
// the language shown.
TEST_F(ScreensTest, SettingsLinksAreUnderlinedToTheirTextsWidthInEveryLanguage) {
    GameData::Instance().SetCurFtueStep(12);
    Play(4);
    std::vector<float> serviceWidths;
    for (SystemLanguage language : {SystemLanguage::English, SystemLanguage::German, SystemLanguage::Japanese}) {
        SCOPED_TRACE(engine::Application::LanguageName(language));
        // The language is switched while the popup is closed, so the labels checked below come
        // from an opening made in that language.
        GameLocalization::Reset();
        engine::Application::SetSystemLanguage(language);
        Tap("SettingBtn");
        Frames(30);
        for (const char* link : {"PolicyBtn", "ServiceBtn"}) {
            engine::GameObject* button = engine::GameObject::Find(link);
            ASSERT_TRUE(button) << link;
            engine::Text* label = nullptr;
            engine::RectTransform* line = nullptr;
            for (engine::Transform* child : button->transform()->children()) {
                if (child->gameObject()->name() == "Label") label = child->gameObject()->GetComponent<engine::Text>();
                if (child->gameObject()->name() == "Underline") line = child->gameObject()->rectTransform();
            }
            ASSERT_TRUE(label && line) << link;
            const bool policy = link == std::string("PolicyBtn");
            ASSERT_EQ(label->text(),
                      GameLocalization::Get(policy ? "txt_btn_privacy_policy" : "txt_btn_service_agreement"));
            const float textWidth = engine::TextMetrics::PreferredWidth(*label);
            EXPECT_GT(textWidth, 0) << link;
            // The line is 4 wider than the text but never wider than the label: in a label 200
            // wide, a text of 120 gives 124, and one of 198 gives 200 rather than 202.
            EXPECT_NEAR(line->size().x, std::min(textWidth + 4, label->rectTransform()->size().x), 0.01f) << link;
            if (link == std::string("ServiceBtn")) serviceWidths.push_back(line->size().x);
        }
        Tap("CloseBtn");
        Frames(30);
    }
    // Language and localization are shared by the whole process, so they are put back for the
    // tests that follow.
    GameLocalization::Reset();
    engine::Application::SetSystemLanguage(SystemLanguage::English);
    ASSERT_EQ(serviceWidths.size(), 3u);
    // Differing widths show that the line follows the text; a fixed width would give the same
    // number three times.
    EXPECT_NE(serviceWidths[0], serviceWidths[1]);
    EXPECT_NE(serviceWidths[0], serviceWidths[2]);
}

// Step 12 is not stored here, so starting level 1 opens the tutorial at step 0. Each entry of the
// table below continues from the step the previous one reached, so their order matters.
TEST_F(ScreensTest, TutorialWalksItsStepsOnAnyPress) {
    Play(1);
    ASSERT_EQ(Popups(), std::vector<std::string>{"GameFtuePopup"});
    auto* ftue = engine::GameObject::Find("GameFtuePopup")->GetComponent<GameFtuePopup>();
    engine::Transform* tip = ftue->TipBtnTrans.Get();
    EXPECT_TRUE(tip->gameObject()->activeInHierarchy());
    EXPECT_EQ(tip->localPosition(), engine::Vector3(-170, -245, 0));
    Frames(30);

    struct Step {
        const char* what;
        engine::Vector2 at;  // {-1, -1}: the container under the tip
        bool quick;          // the next press follows within the pause
        int stepAfter;
    };
    // A press-up alone never advances; every press-down does, on the tip, elsewhere, or on the
    // sky where no container is.
    engine::Input::FeedPointerPosition(ContainerPoint(0));
    engine::Input::FeedPointerButton(false);
    Frames(30);
    EXPECT_EQ(ftue->CurStep, 0);

    const Step steps[] = {
        {"lift on the tip", {-1, -1}, false, 1},
        {"a press on the sky", {40, 300}, false, 2},
        {"a full tube instead of the tip's puts the ball back", {-2, -2}, false, 3},
        {"two quick presses", {-1, -1}, true, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const GameData& data = GameData::Instance();
        // The step list names containers from 1. An at of -1 presses the container this step asks
        // for, and -2 presses the second container whatever the step.
        const int container = data.FtueStepList[std::size_t(ftue->CurStep)] - 1;
        engine::Vector2 at = s.at;
        if (at.x == -1) at = ContainerPoint(container);
        if (at.x == -2) at = ContainerPoint(1);
        PressAt(at);
        // The step is read again because the first press has already moved it on: from 3 to 4,
        // then this press from 4 to 5.
        if (s.quick) PressAt(ContainerPoint(data.FtueStepList[std::size_t(ftue->CurStep)] - 1));
        EXPECT_FALSE(tip->gameObject()->activeSelf()) << "hidden while the ball moves";
        Frames(30);
        EXPECT_EQ(ftue->CurStep, s.stepAfter);
        EXPECT_EQ(data.CurFtueStep(), s.stepAfter);
        // The tip now points at the container of the step just reached; positions are stored per
        // container, hence the minus one.
        const int next = data.FtueStepList[std::size_t(s.stepAfter)];
        EXPECT_EQ(tip->localPosition(), data.FtuePosArray[std::size_t(next - 1)]);
        EXPECT_TRUE(tip->gameObject()->activeSelf());
        // The record holds the board of this very step.
        auto record = GameBallContainer::BoardFromJson(*engine::Files::ReadAll(GameManager::Instance->m_FtueRecordFilePath()));
        ASSERT_TRUE(record);
        EXPECT_EQ(GameBallContainer::BoardToJson(*record), GameBallContainer::BoardToJson(GameManager::Instance->AllBallContainers));
    }
    // No ball moved: the board followed each press as an ordinary press.
    EXPECT_EQ(Board(), Initial());

    // The back key reaches the level controller; the tutorial stays.
    engine::Input::FeedKey("Escape", true);
    Frames(1);
    engine::Input::FeedKey("Escape", false);
    Frames(30);
    EXPECT_EQ(Popups(), std::vector<std::string>{"GameFtuePopup"});
}

TEST_F(ScreensTest, TheLastPressFinishesTheTutorialForGood) {
    Play(1);
    Frames(30);
    const GameData& data = GameData::Instance();
    // Presses the container each of the twelve steps asks for, waiting for the ball to settle in
    // between.
    for (int step = 0; step < 12; ++step) {
        PressAt(ContainerPoint(data.FtueStepList[std::size_t(step)] - 1));
        Frames(30);
    }
    EXPECT_EQ(data.CurFtueStep(), 12);
    EXPECT_EQ(engine::GameObject::Find("TipBtnTrans"), nullptr);
    for (const auto& balls : Board())
        if (!balls.empty()) {
            // A container that is not empty must be full, with its first and last ball alike. The
            // size is tested first so that balls[3] exists when it is read.
            EXPECT_TRUE(balls.size() == 4 && balls[0] == balls[3]);
        }
    Frames(200);
    EXPECT_EQ(Popups(), std::vector<std::string>{"GameResultPopup"});

    // A later start on level 1 neither opens the tutorial nor reads the record.
    engine::Files::WriteAtomic(GameManager::Instance->m_FtueRecordFilePath(), "not a board");
    // The record now holds text that is no board, so reading it would show up in the log or on the
    // board. Capturing starts before Play to catch messages from the load itself.
    LogCapture log;
    Play(1);
    EXPECT_EQ(Popups(), std::vector<std::string>{});
    EXPECT_FALSE(log.Contains("Tutorial record"));
    EXPECT_EQ(Board(), Initial());
}

}  // namespace
