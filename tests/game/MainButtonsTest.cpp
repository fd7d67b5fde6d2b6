/*
 * Loads the game scene with small level data and drives it as a player would, through pointer
 * taps, button events and a key press. Each test then reads the outcome from GameManager, GameData
 * and the dialog manager's list of open popups. Setup has to fill the level data and register the
 * templates before the scene loads, and frames must run after each input for it to take effect.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ZelEvents.h"
#include "data/GameData.h"
#include "data/GlobalSettingData.h"
#include "data/GameUnlockTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/player/SceneQuery.h"
#include "engine/ui/Text.h"
#include "game/GameBallContainerControl.h"
#include "game/GameManager.h"
#include "game/GameResources.h"
#include "game/GameResultTemplates.h"
#include "game/GameScene.h"
#include "support/GameFixture.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelDialogManager.h"
#include "ui/ZelWidgetTemplates.h"

namespace {

// The game scene on level 4 of a one-level table, with the unlock and result screens registered.
class MainButtonsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameData& data = GameData::Instance();
        data.LevelGld_1_100.Init("settings", "Unlock Ball Price,100\nCoin Gain Per Level,12\nUnlock Container F,10%\n");
        data.InitSkinData();
        for (int level = 4; level <= 5; ++level) {
            // GameData is a shared instance, so rows already held for these levels are dropped
            // before the two new ones go in. Without that they would pile up from test to test.
            auto& rows = data.AllLevelDic[level];
            rows.clear();
            rows.push_back(std::make_shared<const GameGldBase::Row>(GameGldBase::Row{std::to_string(level), "1", "2"}));
            rows.push_back(std::make_shared<const GameGldBase::Row>(GameGldBase::Row{std::to_string(level), "2", "1"}));
        }
        // Levels 4 and 5 both have rows, so advancing from 4 has somewhere to go.
        data.m_MaxLevel = 5;
        RegisterGameResources();
        RegisterWidgetTemplates();
        RegisterUnlockTemplates();
        RegisterResultTemplates();
        RegisterGameScene();
        data.SetCurLevel(4);
        // Comes last because the scene starts from the current level and the registered templates;
        // the two frames let its objects start.
        engine::World::Get().LoadSceneNow(GameSceneIndex);
        Frames(2);
    }

    // A finger tap on the named object, then time for the button's cool-down.
    void Tap(const std::string& pName) {
        // A failed assertion here leaves only Tap, and the calling test carries on. The object
        // must also have a point on screen, since that result is dereferenced without a check.
        engine::GameObject* target = engine::GameObject::Find(pName);
        ASSERT_NE(target, nullptr) << pName;
        engine::Input::FeedPointerPosition(*engine::SceneQuery::ScreenPoint(target));
        engine::Input::FeedPointerButton(true);
        // A frame passes between press and release, so that the two are seen as separate changes.
        Frames(1);
        engine::Input::FeedPointerButton(false);
        Frames(10);
    }

    static std::vector<std::string> Popups() { return ZelDialogManager::Instance->TrackedTemplateNames(); }

};

TEST_F(MainButtonsTest, ButtonsRouteByName) {
    struct Case {
        const char* button;
        bool rebuilds;
        std::vector<std::string> popups;
    } const cases[] = {
        {"ResetBtn", true, {}},
        {"SettingResetBtn", true, {}},
        {"UnlockBallBtn", false, {"GameUnlockPopup"}},
        // Their templates are not registered here: nothing opens and no stand-in object is left behind.
        {"SettingBtn", false, {}},
        {"SelectLevelBtn", false, {}},
        {"SomeOtherBtn", false, {}},
    };
    GameManager* gm = GameManager::Instance;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Pressing the first container counts as one played step. That gives the reset buttons
        // something to clear and shows that the other buttons leave it alone.
        gm->ProcessPressEvent(true, *engine::SceneQuery::ScreenPoint(gm->m_AllContainerCtrl[0].Get()->gameObject()));
        Frames(30);
        // Kept to compare identity afterwards: a rebuilt board holds a different container object
        // in the same slot, an untouched one the same pointer.
        GameBallContainerControl* before = gm->m_AllContainerCtrl[0].Get();
        const int steps = GameData::Instance().LevelPlayedStep;
        ASSERT_EQ(steps, 1);
        const std::size_t rootsBefore = engine::World::Get().Roots().size();

        // Buttons present in the scene get a real tap. The others have no object to touch, so
        // their name is sent straight through the click event.
        if (engine::GameObject::Find(c.button))
            Tap(c.button);
        else
            ZelEvents::uiButtonClickEvent.Invoke(c.button);
        Frames(2);

        EXPECT_EQ(gm->m_AllContainerCtrl[0].Get() != before, c.rebuilds);
        // A rebuild takes the count from 1 to 0, and otherwise it stays at 1.
        EXPECT_EQ(GameData::Instance().LevelPlayedStep, c.rebuilds ? 0 : steps);
        EXPECT_EQ(gm->CurPlayLevel, 4);
        EXPECT_EQ(Popups(), c.popups);
        EXPECT_EQ(engine::World::Get().Roots().size(), rootsBefore);
        EXPECT_EQ(engine::GameObject::Find("prefab is null"), nullptr);
        if (engine::GameObject* popup = engine::GameObject::Find("GameUnlockPopup")) engine::Object::Destroy(popup);
        // Restarts level 4 after closing the popup, so each case begins with no steps; the
        // assertion of exactly one step depends on it.
        gm->OnSelectLevelEvent(4);
        Frames(2);
    }
}

TEST_F(MainButtonsTest, MainScreenShowsItsButtonsTitleAndBadge) {
    GameManager* gm = GameManager::Instance;
    for (const char* name : {"SettingBtn", "SelectLevelBtn", "ResetBtn", "UnlockBallBtn", "RvSkipBtn"}) {
        engine::GameObject* button = engine::GameObject::Find(name);
        ASSERT_NE(button, nullptr) << name;
        // Finding the object is not enough: a button without a screen point could not be tapped.
        EXPECT_NE(engine::SceneQuery::ScreenPoint(button), std::nullopt) << name;
    }
    EXPECT_EQ(gm->UnlockBtnTip->transform()->parent(), engine::GameObject::Find("UnlockBallBtn")->transform());
    EXPECT_EQ(gm->RvSkipBtn->gameObject(), engine::GameObject::Find("RvSkipBtn"));
    EXPECT_FALSE(gm->DebugSelectBtn->activeSelf());
    EXPECT_EQ(engine::SceneQuery::ShownText(gm->CurLevelTitle->gameObject()), "4");
}

TEST_F(MainButtonsTest, DeveloperKeyAdvancesAndOpensTheResultScreenInDebugBuilds) {
    // Debug mode is a global setting, so it is on only while the key goes down and up, and off
    // again before the checks that follow.
    GlobalSettingData::Instance().isDebugMode = true;
    engine::Input::FeedKey("R", true);
    Frames(1);
    engine::Input::FeedKey("R", false);
    Frames(1);
    GlobalSettingData::Instance().isDebugMode = false;
    EXPECT_EQ(GameData::Instance().CurLevel(), 5);
    EXPECT_EQ(Popups(), std::vector<std::string>{"GameResultPopup"});
    // The stored level has moved on to 5 while the manager still plays 4: the key opens the result
    // screen without switching the board.
    EXPECT_EQ(GameManager::Instance->CurPlayLevel, 4);
}

}  // namespace
