#include <gtest/gtest.h>

#include <algorithm>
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
#include "game/GameBoardFraming.h"
#include "game/GameManager.h"
#include "game/GameResources.h"
#include "game/GameScene.h"
#include "support/EngineFixture.h"

namespace {

struct Shape {
    int width, height;
};
// Phones from 9:16 to 9:22 (the last a full-resolution one), a 3:4 tablet and a landscape window.
const Shape kShapes[] = {{540, 960}, {540, 1170}, {540, 1200}, {1080, 2376}, {768, 1024}, {960, 540}};

std::string Name(const Shape& pShape) { return std::to_string(pShape.width) + "x" + std::to_string(pShape.height); }

// Every shape as it is, and every shape under an 88-pixel notch (the safe area's top inset).
struct Case {
    Shape shape;
    engine::Rect safe;  // empty: the whole screen
};
std::vector<Case> ShapesWithAndWithoutNotch() {
    std::vector<Case> cases;
    for (const Shape& shape : kShapes) cases.push_back({shape, {}});
    for (const Shape& shape : kShapes)
        cases.push_back({shape, {0, 88, float(shape.width), float(shape.height) - 88}});
    return cases;
}
std::string Name(const Case& pCase) { return Name(pCase.shape) + (pCase.safe.width > 0 ? " with a notch" : ""); }

// The main screen's own objects, which must never cover each other.
const char* const kHud[] = {"SettingBtn", "SelectLevelBtn", "ResetBtn", "UnlockBallBtn", "CoinCounter",
                            "LevelCaption", "CurLevelTitle", "RvSkipBtn", "DebugSelectBtn"};

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Pixels of free space between two rectangles that do not overlap (along the freer axis).
float Clearance(const engine::Rect& a, const engine::Rect& b) {
    return std::max(std::max(a.x - (b.x + b.width), b.x - (a.x + a.width)),
                    std::max(a.y - (b.y + b.height), b.y - (a.y + a.height)));
}

// The game scene on a screen of a given shape, showing a level of pCount containers.
class SceneFramingTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Prefs::Close();
        engine::Prefs::DeleteAll();
        RegisterGameResources();
        RegisterGameScene();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Screen::SetSize(540, 960);
        engine::Screen::SetSafeArea({0, 0, 540, 960});
        engine::Prefs::DeleteAll();
        GameData::Instance().AllLevelDic.clear();
    }

    GameManager* Show(const Shape& pShape, int pCount, engine::Rect pSafe = {}) {
        engine::Screen::SetSize(pShape.width, pShape.height);
        engine::Screen::SetSafeArea(pSafe.width > 0 ? pSafe : engine::Rect{0, 0, float(pShape.width), float(pShape.height)});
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

    // Screen points of a container view: its collider's corners and a ball lifted above it.
    static std::vector<engine::Vector3> Outline(engine::Camera* pCamera, GameBallContainerControl* pView) {
        const engine::Bounds box = pView->gameObject()->GetComponent<engine::Collider>()->bounds();
        std::vector<engine::Vector3> points;
        for (int corner = 0; corner < 8; ++corner)
            points.push_back(pCamera->WorldToScreenPoint({corner & 1 ? box.max().x : box.min().x,
                                                          corner & 2 ? box.max().y : box.min().y,
                                                          corner & 4 ? box.max().z : box.min().z}));
        for (float y : {pView->UpPosY - 0.5f, pView->UpPosY + 0.5f})
            points.push_back(pCamera->WorldToScreenPoint(pView->transform()->TransformPoint({0, y, 0})));
        return points;
    }

    // Every tip of the tutorial, placed in a full-screen popup, lies on its container of a
    // one-row board, and a press there reaches that container.
    void ExpectTipsOnContainers(GameManager* pManager) {
        engine::Camera* camera = engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        engine::GameObject* popup =
            engine::GameObject::CreateUI("Popup", engine::GameObject::Find("PopupRoot")->transform());
        popup->rectTransform()->StretchFull();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("container " + std::to_string(i + 1));
            engine::GameObject* tip = engine::GameObject::CreateUI("Tip", popup->transform());
            const engine::Vector3 at = GameData::Instance().FtuePosArray[i];
            tip->rectTransform()->SetAnchoredPosition(GameBoardFraming::BoardUiPoint({at.x, at.y}));
            engine::Canvas::ForceUpdateCanvases();
            const engine::Vector2 tipOnScreen = engine::UIUtility::ScreenCenter(tip->rectTransform());

            auto* view = pManager->m_AllContainerCtrl.at(i).Get();
            const engine::Vector3 centre = view->gameObject()->GetComponent<engine::Collider>()->bounds().center;
            const engine::Vector3 seen = camera->WorldToScreenPoint(centre);
            EXPECT_NEAR(seen.x, tipOnScreen.x, 2.0f);
            EXPECT_NEAR(seen.y, tipOnScreen.y, 2.0f);

            pManager->ProcessPressEvent(true, tipOnScreen);
            EXPECT_EQ(pManager->SelectedIndex(), i);
            pManager->ProcessPressEvent(true, tipOnScreen);
            Frames(30);
        }
        engine::Object::Destroy(popup);
        Frames(1);
    }
};

TEST_F(SceneFramingTest, OneRowBoardStandsUnderTheTutorialTipsOnEveryShape) {
    for (const Case& c : ShapesWithAndWithoutNotch()) {
        SCOPED_TRACE(Name(c));
        ExpectTipsOnContainers(Show(c.shape, 3, c.safe));
    }
}

TEST_F(SceneFramingTest, FifteenContainersKeepAMarginOnEveryShape) {
    for (const Case& c : ShapesWithAndWithoutNotch()) {
        const Shape& shape = c.shape;
        SCOPED_TRACE(Name(c));
        GameManager* gm = Show(shape, 15, c.safe);
        engine::Camera* camera = engine::Camera::main();
        ASSERT_EQ(gm->m_AllContainerCtrl.size(), 15u);
        const float w = float(shape.width), h = float(shape.height);
        // A margin of 4 % of the shorter side around every container and lifted ball, and the
        // outer containers' centres well inside the edges.
        const float margin = 0.04f * std::min(w, h);
        float left = w, right = 0, top = h, bottom = 0;
        for (std::size_t i = 0; i < 15; ++i) {
            SCOPED_TRACE("container " + std::to_string(i + 1));
            auto* view = gm->m_AllContainerCtrl[i].Get();
            for (const engine::Vector3& s : Outline(camera, view)) {
                EXPECT_GT(s.z, 0.0f);
                EXPECT_GE(s.x, margin);
                EXPECT_LE(s.x, w - margin);
                EXPECT_GE(s.y, margin);
                EXPECT_LE(s.y, h - margin);
                left = std::min(left, s.x), right = std::max(right, s.x);
                top = std::min(top, s.y), bottom = std::max(bottom, s.y);
            }
            const engine::Vector3 centre = camera->WorldToScreenPoint(view->transform()->position());
            EXPECT_GE(centre.x, 0.1f * std::min(w, h));
            EXPECT_LE(centre.x, w - 0.1f * std::min(w, h));
        }
        // Readable: the front row's containers stand at least a tenth of the screen's shorter side.
        auto* front = gm->m_AllContainerCtrl[14].Get();
        const engine::Bounds box = front->gameObject()->GetComponent<engine::Collider>()->bounds();
        const float tall = camera->WorldToScreenPoint({box.center.x, box.min().y, box.min().z}).y -
                           camera->WorldToScreenPoint({box.center.x, box.max().y, box.min().z}).y;
        EXPECT_GE(tall, 0.1f * std::min(w, h));
        // Centred across, and on a landscape window grown to most of the safe area's height.
        EXPECT_NEAR(left, w - right, 2.0f);
        if (w > h) {
            EXPECT_GE(bottom - top, 0.8f * engine::Screen::safeArea().height);
        }
    }
}

TEST_F(SceneFramingTest, HudStaysOnScreenClearOfItselfAndOfTheBoard) {
    std::vector<Case> cases = ShapesWithAndWithoutNotch();
    // A notch at the top and a gesture bar at the bottom of a tall phone.
    cases.push_back({{1080, 2376}, {0, 110, 1080, 2376 - 110 - 60}});
    for (const Case& c : cases) {
        const Shape& shape = c.shape;
        SCOPED_TRACE(Name(c));
        GameManager* gm = Show(shape, 15, c.safe);
        Frames(2);
        // The longest level number and the developer button, so every rectangle is in play.
        gm->CurPlayLevel = 2147483647;
        gm->UpdateUis();
        if (gm->DebugSelectBtn) gm->DebugSelectBtn->SetActive(true);
        engine::Canvas::ForceUpdateCanvases();
        const engine::Rect safe = engine::Screen::safeArea();

        std::vector<std::pair<std::string, engine::Rect>> rects;
        for (const char* name : kHud) {
            engine::GameObject* object = engine::GameObject::Find(name);
            ASSERT_NE(object, nullptr) << name;
            const engine::Rect r = engine::UIUtility::ScreenRect(object->rectTransform());
            EXPECT_GE(r.x, safe.x) << name;
            EXPECT_GE(r.y, safe.y) << name;
            EXPECT_LE(r.x + r.width, safe.x + safe.width) << name;
            EXPECT_LE(r.y + r.height, safe.y + safe.height) << name;
            for (const auto& [other, o] : rects) EXPECT_FALSE(Overlap(r, o)) << name << " covers " << other;
            rects.emplace_back(name, r);
        }
        // The level title never touches the top bar, however far a notch pushes the bar down.
        for (const char* title : {"LevelCaption", "CurLevelTitle"})
            for (const char* bar : {"SettingBtn", "SelectLevelBtn", "ResetBtn", "UnlockBallBtn", "CoinCounter"}) {
                auto rect = [&](const char* pName) {
                    return std::find_if(rects.begin(), rects.end(), [&](const auto& p) { return p.first == pName; })->second;
                };
                EXPECT_GE(Clearance(rect(title), rect(bar)), 2.0f) << title << " touches " << bar;
            }
        engine::Camera* camera = engine::Camera::main();
        for (std::size_t i = 0; i < 15; ++i) {
            float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
            for (const engine::Vector3& s : Outline(camera, gm->m_AllContainerCtrl[i].Get())) {
                minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
                minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
            }
            const engine::Rect board{minX, minY, maxX - minX, maxY - minY};
            for (const auto& [name, r] : rects)
                EXPECT_FALSE(Overlap(r, board)) << name << " covers container " << i + 1 << " at y " << minY << ".."
                                                << maxY << " (hud y " << r.y << ".." << r.y + r.height << ")";
        }
    }
}

TEST_F(SceneFramingTest, ResizedWindowIsReframedAtOnce) {
    GameManager* gm = Show(kShapes[0], 3);
    for (const Shape& shape : {Shape{960, 540}, Shape{540, 1170}, Shape{768, 1024}}) {
        SCOPED_TRACE("resized to " + Name(shape));
        engine::Screen::SetSize(shape.width, shape.height);
        engine::Screen::SetSafeArea({0, 0, float(shape.width), float(shape.height)});
        Frames(1);
        ExpectTipsOnContainers(gm);
    }
}

}  // namespace
