#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIUtility.h"
#include "game/GameBallContainerControl.h"
#include "game/GameManager.h"
#include "game/GameResources.h"
#include "game/GameScene.h"
#include "support/EngineFixture.h"

namespace {

// The game scene on the player's default 540x960 window, showing a level of pCount containers.
class SceneFramingTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Screen::SetSize(540, 960);
        engine::Prefs::Close();
        engine::Prefs::DeleteAll();
        RegisterGameResources();
        RegisterGameScene();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Prefs::DeleteAll();
        GameData::Instance().AllLevelDic.clear();
    }

    GameManager* Show(int pCount) {
        GameData& data = GameData::Instance();
        data.AllLevelDic.clear();
        for (int i = 0; i < pCount; ++i)
            data.AllLevelDic[2].push_back(std::make_shared<const GameGldBase::Row>(GameGldBase::Row{"2", "1", "2", "", ""}));
        data.m_MaxLevel = 2;
        data.SetCurLevel(2);
        engine::World::Get().LoadSceneNow(GameSceneIndex);
        Frames(2);
        return GameManager::Instance;
    }
};

TEST_F(SceneFramingTest, OneRowBoardStandsUnderTheTutorialTips) {
    GameManager* gm = Show(3);
    ASSERT_NE(gm, nullptr);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // A full-screen popup with a tip marker at each of the tutorial's positions.
    engine::GameObject* popup = engine::GameObject::CreateUI("Popup", engine::GameObject::Find("PopupRoot")->transform());
    popup->rectTransform()->StretchFull();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("container " + std::to_string(i + 1));
        engine::GameObject* tip = engine::GameObject::CreateUI("Tip", popup->transform());
        const engine::Vector3 at = GameData::Instance().FtuePosArray[i];
        tip->rectTransform()->SetAnchoredPosition({at.x, at.y});
        engine::Canvas::ForceUpdateCanvases();
        const engine::Vector2 tipOnScreen = engine::UIUtility::ScreenCenter(tip->rectTransform());

        auto* view = gm->m_AllContainerCtrl.at(i).Get();
        const engine::Vector3 centre = view->gameObject()->GetComponent<engine::Collider>()->bounds().center;
        const engine::Vector3 seen = camera->WorldToScreenPoint(centre);
        EXPECT_NEAR(seen.x, tipOnScreen.x, 2.0f);
        EXPECT_NEAR(seen.y, tipOnScreen.y, 2.0f);

        // A press on the tip reaches that container.
        gm->ProcessPressEvent(true, tipOnScreen);
        EXPECT_EQ(gm->SelectedIndex(), i);
        gm->ProcessPressEvent(true, tipOnScreen);
        Frames(30);
    }
}

TEST_F(SceneFramingTest, FifteenContainersFitThePortraitScreen) {
    GameManager* gm = Show(15);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_EQ(gm->m_AllContainerCtrl.size(), 15u);
    for (std::size_t i = 0; i < 15; ++i) {
        SCOPED_TRACE("container " + std::to_string(i + 1));
        auto* view = gm->m_AllContainerCtrl[i].Get();
        const engine::Bounds box = view->gameObject()->GetComponent<engine::Collider>()->bounds();
        // The container and a ball lifted above it.
        std::vector<engine::Vector3> points;
        for (int corner = 0; corner < 8; ++corner)
            points.push_back({corner & 1 ? box.max().x : box.min().x, corner & 2 ? box.max().y : box.min().y,
                              corner & 4 ? box.max().z : box.min().z});
        points.push_back(view->transform()->TransformPoint({0, view->UpPosY + 0.5f, 0}));
        for (const engine::Vector3& p : points) {
            const engine::Vector3 s = camera->WorldToScreenPoint(p);
            EXPECT_GT(s.z, 0.0f);
            EXPECT_GE(s.x, 0.0f);
            EXPECT_LE(s.x, 540.0f);
            EXPECT_GE(s.y, 0.0f);
            EXPECT_LE(s.y, 960.0f);
        }
    }
}

}  // namespace
