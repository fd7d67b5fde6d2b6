/*
 * Exercises the UI layer components on a scripted screen: canvas sort orders raised and restored
 * by id or group, canvas groups faded and slid by notification, panels anchored to the safe area,
 * and a camera whose field of view follows the screen shape. Tests build objects through the
 * fixture helpers, change static state or raise an event, then run frames where the effect needs
 * time, such as fades, screen changes and destruction. The layer registries, the raise count, the
 * screen insets and the platform are static and outlive a test, so the base fixture resets them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ZelEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIUtility.h"
#include "support/UiFixture.h"
#include "ui/ZelCameraAdjuster.h"
#include "ui/ZelCanvasGroup.h"
#include "ui/ZelIphoneXAdaptor.h"
#include "ui/ZelRenderSortOrder.h"
#include "ui/ZelUiLayer.h"
#include "ui/ZelUiMarkRaycast.h"

namespace {

using engine::Rect;
using engine::RuntimePlatform;
using engine::Vector2;
using engine::Vector3;

class LayerTest : public UiFixture {
protected:
    // The registries and the raise count are static, so entries or raises left by an earlier test
    // would change the counts and orders expected here.
    void SetUp() override {
        UiFixture::SetUp();
        ZelUiLayer::UiLayerDic.clear();
        ZelUiLayer::UiLayerGroupDic.clear();
        ZelUiLayer::AsTopCount = 0;
    }
    // Insets and platform are global too. Without this reset, a notch set by one test would shift
    // the panels of the next.
    void TearDown() override {
        UiFixture::TearDown();
        engine::Screen::SetSafeAreaInsets({});
        engine::Application::SetPlatform(RuntimePlatform::DesktopPlayer);
    }

    // A nested canvas drawn at pOrder carrying a layer with the given id and group.
    ZelUiLayer* MakeLayer(const std::string& pId, const std::string& pGroup, int pOrder, int pOffset = 0) {
        // The object stays inactive until id, group, offset and sorting order are set, so whatever
        // the layer does on activation sees the final values instead of the defaults.
        engine::GameObject* go = engine::GameObject::CreateUI("Layer" + pId + pGroup, m_Canvas->transform());
        go->SetActive(false);
        go->AddComponent<engine::Canvas>()->SetSortingOrder(pOrder);
        auto* layer = go->AddComponent<ZelUiLayer>();
        layer->UnqueId = pId;
        layer->GroupId = pGroup;
        layer->OffsetLayer = pOffset;
        go->SetActive(true);
        return layer;
    }
    static int Order(ZelUiLayer* pLayer) { return pLayer->SelfCanvas()->sortingOrder(); }
};

// The layer remembers its order without the offset and adds the offset back whenever it sets one.
// Here 7 - 2 gives OldLayer 5, raising to 100 gives 102, and restoring gives 5 + 2 = 7. An id that
// is not registered changes nothing.
TEST_F(LayerTest, LayersKeepTheirOwnOrderAndRaiseWithAnOffset) {
    ZelUiLayer* layer = MakeLayer("bar", "", 7, 2);
    Frames(1);
    EXPECT_TRUE(layer->SelfCanvas()->overrideSorting());
    EXPECT_EQ(layer->OldLayer, 5);
    layer->SetLayer(100);
    EXPECT_EQ(Order(layer), 102);
    layer->SetDefaultLayer();
    EXPECT_EQ(Order(layer), 7);

    ZelUiLayer::SetAsTopLayerById("bar", 50);
    EXPECT_EQ(Order(layer), 52);
    ZelUiLayer::SetAsLowLayerById("bar");
    EXPECT_EQ(Order(layer), 7);
    ZelUiLayer::SetAsTopLayerById("nobody", 50);
    ZelUiLayer::SetAsLowLayerById("nobody");
    EXPECT_EQ(Order(layer), 7);
}

// AsTopCount is one counter shared by all groups, not one per group. A restore lowers it, and the
// named group drops back only when it reaches 0.
TEST_F(LayerTest, GroupRaisesCountUntilEveryOneIsRestored) {
    ZelUiLayer* a1 = MakeLayer("", "A", 1);
    ZelUiLayer* a2 = MakeLayer("", "A", 2);
    ZelUiLayer* b = MakeLayer("", "B", 3);
    Frames(1);

    struct Step {
        bool raise;
        const char* group;
        int a1, a2, b, count;
    };
    // The steps build on each other, so their order matters. Two raises of A need two restores:
    // the first leaves 90 at count 1, the second brings back 1 and 2 at count 0. Later, restoring
    // B uses up the count that A raised, so A stays at 90. An unknown group then leaves the count
    // at 0 and A still raised.
    const Step steps[] = {
        {true, "A", 90, 90, 3, 1},   {true, "A", 90, 90, 3, 2},  {false, "A", 90, 90, 3, 1},
        {false, "A", 1, 2, 3, 0},    {true, "A", 90, 90, 3, 1},  {false, "B", 90, 90, 3, 0},
        {false, "Nobody", 90, 90, 3, 0},
    };
    for (const Step& s : steps) {
        if (s.raise)
            ZelUiLayer::SetAsTopLayerByGroup(s.group, 90);
        else
            ZelUiLayer::SetAsLowLayerByGroup(s.group);
        EXPECT_EQ(Order(a1), s.a1) << (s.raise ? "raise " : "restore ") << s.group;
        EXPECT_EQ(Order(a2), s.a2);
        EXPECT_EQ(Order(b), s.b);
        EXPECT_EQ(ZelUiLayer::AsTopCount, s.count);
    }
}

// The id registry holds one layer per id, the latest to register, while the group registry holds
// both layers. That is why the same pair is checked in two ways.
TEST_F(LayerTest, DestroyedLayersLeaveTheRegistries) {
    ZelUiLayer* first = MakeLayer("id", "G", 1);
    ZelUiLayer* second = MakeLayer("id", "G", 2);
    Frames(1);
    EXPECT_EQ(ZelUiLayer::UiLayerDic["id"].Get(), second);
    // The replaced layer leaving keeps the id of the one that replaced it.
    engine::Object::Destroy(first->gameObject());
    // Destroy is deferred, so a frame has to pass before the registries can show the removal.
    Frames(1);
    ASSERT_EQ(ZelUiLayer::UiLayerDic.count("id"), 1u);
    EXPECT_EQ(ZelUiLayer::UiLayerGroupDic["G"].size(), 1u);
    engine::Object::Destroy(second->gameObject());
    Frames(1);
    EXPECT_EQ(ZelUiLayer::UiLayerDic.count("id"), 0u);
    // Indexing creates a missing key, so this holds whether the emptied group entry is kept or
    // erased. The id check above uses count because there the key itself must be gone.
    EXPECT_TRUE(ZelUiLayer::UiLayerGroupDic["G"].empty());
}

class CanvasGroupTest : public LayerTest {
protected:
    // The engine CanvasGroup goes on first, since the component fills SelfCanvas by itself. Name
    // and positions are assigned afterwards and a test may raise an event before any frame runs,
    // so the component must not depend on values read while it is being added.
    ZelCanvasGroup* MakeGroup(const std::string& pName) {
        engine::GameObject* go = MakeRect(pName, m_Canvas, {0, 0}, {100, 100});
        go->AddComponent<engine::CanvasGroup>();
        auto* group = go->AddComponent<ZelCanvasGroup>();
        group->SelfName = pName;
        group->ShowPos = {0, 0, 0};
        group->HidePos = {0, -500, 0};
        return group;
    }
    static engine::CanvasGroup* Group(ZelCanvasGroup* pGroup) { return pGroup->SelfCanvas.Get(); }
};

// The name AllCanvas addresses every group only when passed as a single name. Inside a list it is
// compared like an ordinary name and so misses X.
TEST_F(CanvasGroupTest, NotificationsReachGroupsByName) {
    ZelCanvasGroup* x = MakeGroup("X");
    struct Case {
        std::function<void()> raise;
        bool reaches;
        const char* what;
    };
    const Case cases[] = {
        {[] { ZelEvents::SetCanvasAlpha("X", false, 0.5f, 0); }, true, "alpha by name"},
        {[] { ZelEvents::SetCanvasAlpha("AllCanvas", false, 0.5f, 0); }, true, "alpha to all"},
        {[] { ZelEvents::SetCanvasAlpha("Y", false, 0.5f, 0); }, false, "alpha to another"},
        {[] { ZelEvents::SetListCanvasAlphaAc.Invoke({"Y", "X"}, false, 0.5f, 0); }, true, "alpha list with X"},
        {[] { ZelEvents::SetListCanvasAlphaAc.Invoke({"AllCanvas"}, false, 0.5f, 0); }, false, "alpha list of all"},
        {[] { ZelEvents::MoveCanvasAc.Invoke("X", false, 0); }, true, "move by name"},
        {[] { ZelEvents::MoveCanvasAc.Invoke("AllCanvas", false, 0); }, true, "move to all"},
        {[] { ZelEvents::MoveListCanvasAc.Invoke({"Y"}, false, 0); }, false, "move list without X"},
        {[] { ZelEvents::MoveListCanvasAc.Invoke({"X"}, false, 0); }, true, "move list with X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Alpha, blocking and position are put back before each case, so a 0.5 alpha or a y of
        // -500 seen afterwards can only come from this case's notification.
        Group(x)->SetAlpha(1);
        Group(x)->SetBlocksRaycasts(true);
        x->transform()->SetLocalPosition({0, 0, 0});
        c.raise();
        Frames(1);
        const bool reached = Group(x)->alpha() == 0.5f || x->transform()->localPosition().y == -500;
        EXPECT_EQ(reached, c.reaches);
        // All the cases ask for blocking off, so a group that was reached must have stopped
        // blocking and one that was not must still block.
        EXPECT_EQ(Group(x)->blocksRaycasts(), !c.reaches);
    }
}

TEST_F(CanvasGroupTest, FadesAndSlidesEndWhereAskedAndBlockTouchesOnlyOnArrival) {
    ZelCanvasGroup* x = MakeGroup("X");
    // Fade out letting touches through at once, then in blocking them once it ends.
    ZelEvents::SetCanvasAlpha("X", false, 0, 0.3f);
    EXPECT_FALSE(Group(x)->blocksRaycasts());
    // Frames advance 1/60 s, so a 0.3 s fade takes 18 of them. The 19th leaves room for rounding
    // in the summed time.
    Frames(19);
    EXPECT_FLOAT_EQ(Group(x)->alpha(), 0);
    ZelEvents::SetCanvasAlpha("X", true, 1, 0.3f);
    // 10 frames is a little over half of the fade, so alpha must be strictly between its ends and
    // blocking still off. The 9 frames further down complete the 19.
    Frames(10);
    EXPECT_GT(Group(x)->alpha(), 0);
    EXPECT_LT(Group(x)->alpha(), 1);
    EXPECT_FALSE(Group(x)->blocksRaycasts());
    Frames(9);
    EXPECT_FLOAT_EQ(Group(x)->alpha(), 1);
    EXPECT_TRUE(Group(x)->blocksRaycasts());

    // Hide turns blocking off before the slide; show turns it on only at the end.
    ZelEvents::MoveCanvasAc.Invoke("X", false, 0.5f);
    EXPECT_FALSE(Group(x)->blocksRaycasts());
    // 0.5 s is 30 frames, plus one spare. The slide back is split into 15 and 16 frames to look at
    // it halfway.
    Frames(31);
    EXPECT_EQ(x->transform()->localPosition(), Vector3(0, -500, 0));
    ZelEvents::MoveCanvasAc.Invoke("X", true, 0.5f);
    Frames(15);
    EXPECT_FALSE(Group(x)->blocksRaycasts());
    EXPECT_LT(x->transform()->localPosition().y, 0);
    Frames(16);
    EXPECT_EQ(x->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(Group(x)->blocksRaycasts());

    // A new request cancels the running one: the earlier fade-in never turns blocking back on.
    ZelEvents::SetCanvasAlpha("X", true, 1, 0.3f);
    ZelEvents::SetCanvasAlpha("X", false, 0.2f, 0.3f);
    // 30 frames outlast both 18-frame fades, so a first fade that was still alive would have
    // finished and shown itself in alpha or blocking.
    Frames(30);
    EXPECT_FLOAT_EQ(Group(x)->alpha(), 0.2f);
    EXPECT_FALSE(Group(x)->blocksRaycasts());

    // A destroyed group hears nothing more.
    engine::Object::Destroy(x->gameObject());
    Frames(1);
    ZelEvents::SetCanvasAlpha("X", true, 1, 0);
    // X was the only group made here, so its destruction must leave the event with no handlers at
    // all.
    EXPECT_FALSE(ZelEvents::SetCanvasAlphaAc.HasHandlers());
}

TEST_F(LayerTest, SafeAreaByPlatformAndScreenShape) {
    // A reference bound directly to a data member of a temporary extends the temporary's life, so
    // nsa stays valid to the end of the test.
    const auto& nsa = ZelIphoneXAdaptor().NSA_iPhoneX;
    struct Case {
        RuntimePlatform platform;
        int width, height;
        Rect engineArea;  // origin top-left
        Rect expected;    // origin bottom-left
        const char* what;
    };
    // On Android and in the editor, a screen clearly longer than 16:9 gets the NSA_iPhoneX
    // proportions scaled to its size, and the engine's area is ignored. At 1080 x 2160, y is 2160
    // * 117 / 2436, about 103.7. Shorter shapes get the full screen. The desktop player keeps the
    // engine's area but flips its origin: 2340 - 88 - 2218 = 34.
    const Case cases[] = {
        {RuntimePlatform::Android, 1080, 1920, {0, 0, 1080, 1920}, {0, 0, 1080, 1920}, "16:9 phone, not tall"},
        {RuntimePlatform::Android, 1080, 2160, {0, 0, 1080, 2160},
         {0, 2160 * 117.0f / 2436, 1080, 2160 * 2202.0f / 2436}, "2:1 phone, portrait"},
        {RuntimePlatform::Android, 2160, 1080, {0, 0, 2160, 1080},
         {2160 * 117.0f / 2436, 1080 * 69.0f / 1125, 2160 * 2202.0f / 2436, 1080 * 1056.0f / 1125}, "landscape"},
        {RuntimePlatform::Android, 1920, 1080, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, "16:9 landscape"},
        {RuntimePlatform::Editor, 1080, 2340, {0, 88, 1080, 2218},
         {0, 2340 * 117.0f / 2436, 1080, 2340 * 2202.0f / 2436}, "editor ignores the device area"},
        {RuntimePlatform::Android, 1000, 1000, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, "square"},
        {RuntimePlatform::DesktopPlayer, 1080, 2340, {0, 88, 1080, 2218}, {0, 34, 1080, 2218}, "device area as it is"},
        {RuntimePlatform::DesktopPlayer, 540, 960, {0, 0, 540, 960}, {0, 0, 540, 960}, "window without a notch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect r = ZelIphoneXAdaptor::SafeAreaFor(c.platform, c.width, c.height, c.engineArea, nsa);
        EXPECT_NEAR(r.x, c.expected.x, 0.01f);
        EXPECT_NEAR(r.y, c.expected.y, 0.01f);
        EXPECT_NEAR(r.width, c.expected.width, 0.01f);
        EXPECT_NEAR(r.height, c.expected.height, 0.01f);
    }
}

TEST_F(LayerTest, FitModesChooseTheEdgesThatFollow) {
    struct Match {
        FitMode have, ask;
        bool match;
    };
    // A match needs all the asked edges to be present in the adaptor's mode; sharing one of them
    // is not enough, as Left against Left and Top shows.
    for (const Match m : {Match{FitMode::All, FitMode::Left | FitMode::Top, true},
                          Match{FitMode::Left, FitMode::Left | FitMode::Top, false},
                          Match{FitMode::Left | FitMode::Top, FitMode::Top, true},
                          Match{FitMode::Bottom, FitMode::All, false}}) {
        ZelIphoneXAdaptor adaptor;
        adaptor._fitMode = m.have;
        EXPECT_EQ(adaptor.MatchFitMode(m.ask), m.match) << int(m.have) << " " << int(m.ask);
    }

    // 1080 x 1920 with 96 px covered at the top and 48 at the bottom, 30 on the left.
    engine::Screen::SetSafeAreaInsets({30, 96, 0, 48});
    struct Fit {
        FitMode mode;
        Vector2 min, max;
    };
    // Chosen edges take the safe area's fraction and the rest keep the starting anchors. The top
    // becomes (1920 - 96) / 1920 = 0.95 and the bottom 48 / 1920 = 0.025. With All, the right edge
    // moves from 0.9 to 1 because its inset is 0.
    const Fit fits[] = {
        {FitMode::All, {30.0f / 1080, 48.0f / 1920}, {1, 1824.0f / 1920}},
        {FitMode::Top, {0.1f, 0.2f}, {0.9f, 1824.0f / 1920}},
        {FitMode::Left | FitMode::Bottom, {30.0f / 1080, 48.0f / 1920}, {0.9f, 0.8f}},
    };
    for (const Fit& f : fits) {
        SCOPED_TRACE(int(f.mode));
        engine::GameObject* go = engine::GameObject::CreateUI("Panel", m_Canvas->transform());
        go->rectTransform()->SetAnchors({0.1f, 0.2f}, {0.9f, 0.8f});
        auto* adaptor = go->AddComponent<ZelIphoneXAdaptor>();
        // The mode is set after the component is added, and the anchors are read only after a
        // frame has applied it.
        adaptor->_fitMode = f.mode;
        Frames(1);
        EXPECT_NEAR(go->rectTransform()->anchorMin().x, f.min.x, 1e-5f);
        EXPECT_NEAR(go->rectTransform()->anchorMin().y, f.min.y, 1e-5f);
        EXPECT_NEAR(go->rectTransform()->anchorMax().x, f.max.x, 1e-5f);
        EXPECT_NEAR(go->rectTransform()->anchorMax().y, f.max.y, 1e-5f);
        engine::Object::DestroyImmediate(go);
    }
}

TEST_F(LayerTest, PanelsFollowTheSafeAreaWhenItChanges) {
    engine::GameObject* go = engine::GameObject::CreateUI("Panel", m_Canvas->transform());
    go->rectTransform()->StretchFull();
    go->AddComponent<ZelIphoneXAdaptor>();
    Frames(1);
    EXPECT_EQ(go->rectTransform()->anchorMax(), Vector2(1, 1));

    // 192 of 1920 px is a tenth of the height, so the top anchor drops to 0.9 without anyone
    // calling the adaptor.
    engine::Screen::SetSafeAreaInsets({0, 192, 0, 0});
    Frames(1);
    EXPECT_NEAR(go->rectTransform()->anchorMax().y, 0.9f, 1e-5f);
    // A resize keeps the insets: 192 px of a 2400 px screen.
    engine::Screen::SetSize(1080, 2400);
    Frames(1);
    EXPECT_NEAR(go->rectTransform()->anchorMax().y, 0.92f, 1e-5f);
    // ScreenRect counts y from the top, so the panel starts right below the inset and fills the
    // remaining 2400 - 192 = 2208 px.
    const Rect onScreen = engine::UIUtility::ScreenRect(go->rectTransform());
    EXPECT_NEAR(onScreen.y, 192, 0.5f);
    EXPECT_NEAR(onScreen.height, 2208, 0.5f);
}

TEST_F(LayerTest, ScreenInsetsMakeTheSafeArea) {
    engine::Screen::SetSize(1080, 2340);
    // Insets are given as left, top, right, bottom. The negative left one counts as 0, and the
    // height is 2340 - 88 - 34 = 2218.
    engine::Screen::SetSafeAreaInsets({-5, 88, 0, 34});
    EXPECT_EQ(engine::Screen::safeArea(), (Rect{0, 88, 1080, 2218}));
    engine::Screen::SetSize(540, 1170);
    EXPECT_EQ(engine::Screen::safeArea(), (Rect{0, 88, 540, 1048}));
    // Together these insets exceed the 1170 px height, and the area's height stops at 0 instead of
    // going negative.
    engine::Screen::SetSafeAreaInsets({0, 900, 0, 900});
    EXPECT_EQ(engine::Screen::safeArea().height, 0);
    engine::Screen::SetSafeArea({10, 20, 500, 1000});
    EXPECT_EQ(engine::Screen::safeArea(), (Rect{10, 20, 500, 1000}));
    // Setting an area directly is turned back into insets: right is 540 - 10 - 500 = 30 and bottom
    // is 1170 - 20 - 1000 = 150.
    EXPECT_EQ(engine::Screen::safeAreaInsets(), (engine::ScreenInsets{10, 20, 30, 150}));
    engine::Screen::SetSafeAreaInsets({});
    EXPECT_EQ(engine::Screen::safeArea(), (Rect{0, 0, 540, 1170}));
}

TEST_F(LayerTest, CameraWidensOnRelativelyTallerScreens) {
    struct Case {
        int width, height;
        float fov;
    };
    // The screen is scaled to a width of 768, and the angle grows from 41 only if the resulting
    // height exceeds 1366. 1080 x 1920 gives 1365.3 and stays at 41, while 1080 x 2340 gives 1664,
    // so 41 * 1664 / 1366 is about 49.94.
    const Case cases[] = {{768, 1366, 41},
                          {1080, 1920, 41},
                          {1536, 1366, 41},
                          {1080, 2340, 41.0f * (2340.0f / 1080 * 768) / 1366},
                          {1080, 2160, 41.0f * 1536 / 1366}};
    engine::GameObject* go = engine::GameObject::Create("Cam");
    auto* camera = go->AddComponent<engine::Camera>();
    auto* adjuster = go->AddComponent<ZelCameraAdjuster>();
    for (const Case& c : cases) EXPECT_NEAR(adjuster->FieldOfViewFor(c.width, c.height), c.fov, 1e-3f) << c.height;
    EXPECT_NEAR(adjuster->FieldOfViewFor(1080, 2340), 49.94f, 0.01f);

    engine::Screen::SetSize(1080, 2340);
    Frames(1);
    EXPECT_NEAR(camera->fieldOfView(), 49.94f, 0.01f);
    // The same size again is left alone.
    camera->SetFieldOfView(30);
    adjuster->Adjust();
    // Had Adjust recomputed the angle for the unchanged size, this would read 49.94 again.
    EXPECT_EQ(camera->fieldOfView(), 30);
}

TEST_F(LayerTest, SortOrderAndInvisibleTouchTarget) {
    engine::GameObject* go = engine::GameObject::Create("Mesh");
    go->SetActive(false);
    auto* renderer = go->AddComponent<engine::MeshRenderer>(nullptr);
    go->AddComponent<ZelRenderSortOrder>()->sortOrder = 12;
    go->SetActive(true);
    // No frame runs before this check, so the order must be applied during activation. That is why
    // sortOrder is set while the object is inactive.
    EXPECT_EQ(renderer->sortingOrder(), 12);

    engine::GameObject* target = MakeRect("Blocker", m_Canvas, {0, 0}, {200, 200});
    auto* mark = target->AddComponent<ZelUiMarkRaycast>();
    // The target draws nothing yet still takes hits: the screen centre lies inside it, while a
    // point near the corner falls outside and finds no object.
    EXPECT_FALSE(mark->DrawsMesh());
    EXPECT_EQ(TopHit({540, 960}), "Blocker");
    EXPECT_EQ(TopHit({20, 20}), "");
}

}  // namespace
