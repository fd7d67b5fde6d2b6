/*
 * Checks the UI layer from layout numbers through to touch results: canvas scaling, anchored
 * rectangles, point conversion, hit order, group and mask gating, grid layout and native sizes.
 * Most tests walk a table of cases, set the case's values on live objects and compare what the
 * engine computes, passing the case's name or index along so a failure can be traced. Outside the
 * scaler test, expected pixels rest on a 1080 x 1920 screen at 1.5 pixels per UI unit, so the main
 * canvas measures 720 x 1280 units. Screen y grows downwards from the top-left corner, while UI y
 * grows upwards. Two tests reset the world for each case and build their own canvas instead of
 * using m_Canvas.
 */
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIUtility.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// Adds nothing to the base; it gives the tests below their suite name, and m_Canvas comes from
// UiFixture.
class UiTest : public UiFixture {};

// Uses EXPECT rather than ASSERT, so one wrong side doesn't hide the other three. The tolerance of
// a hundredth absorbs float rounding from scaling between UI units and pixels.
void ExpectRect(const Rect& pActual, const Rect& pExpected, const std::string& pWhat) {
    EXPECT_NEAR(pActual.x, pExpected.x, 0.01f) << pWhat;
    EXPECT_NEAR(pActual.y, pExpected.y, 0.01f) << pWhat;
    EXPECT_NEAR(pActual.width, pExpected.width, 0.01f) << pWhat;
    EXPECT_NEAR(pActual.height, pExpected.height, 0.01f) << pWhat;
}

}  // namespace

TEST_F(UiTest, ScalerFitsTheReferenceResolutionToTheScreen) {
    struct Case {
        const char* what;
        int width, height;
        ScaleMode mode;
        ScreenMatchMode match;
        float matchValue;
        float scale;
    } cases[] = {
        {"same aspect", 1080, 1920, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, 1.5f},
        {"tall, match width", 1080, 2340, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, 1.5f},
        {"tall, match height", 1080, 2340, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1,
         2340.0f / 1280},
        {"twice as wide, blend", 1440, 1280, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f,
         std::sqrt(2.0f)},
        {"tall, expand", 1080, 2340, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, 1.5f},
        {"tall, shrink", 1080, 2340, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, 2340.0f / 1280},
        {"constant pixel size", 1080, 1920, ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, 2},
    };
    auto* scaler = m_Canvas->gameObject()->GetComponent<CanvasScaler>();
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        scaler->SetUiScaleMode(c.mode);
        // Set in every case, but only the constant pixel size case may show it; the screen-scaling
        // cases must come out at their own ratio despite the 2.
        scaler->SetScaleFactor(2);
        scaler->SetScreenMatchMode(c.match);
        scaler->SetMatchWidthOrHeight(c.matchValue);
        // The scale is read only after a frame has run with the new screen size and settings.
        Frames(1);
        EXPECT_NEAR(m_Canvas->scaleFactor(), c.scale, 1e-4f) << c.what;
        Vector2 size = m_Canvas->gameObject()->rectTransform()->size();
        // The canvas shrinks in units as the scale grows: 1080 x 1920 at scale 2 gives 540 x 960
        // units.
        EXPECT_NEAR(size.x, c.width / c.scale, 0.01f) << c.what;
        EXPECT_NEAR(size.y, c.height / c.scale, 0.01f) << c.what;
        // Whatever the scale, units times scale must cover the whole screen again, starting at its
        // top-left corner.
        ExpectRect(UIUtility::ScreenRect(m_Canvas->gameObject()->rectTransform()),
                   {0, 0, float(c.width), float(c.height)}, c.what);
    }
}

// Traced for "stretched with margins": the anchors span 720 x 1280 units, and the size delta takes
// off 40 and 60, leaving 680 x 1220 units or 1020 x 1830 pixels. The position moves the centre 15
// pixels left and 15 down, from (540, 960) to (525, 975), which puts the corner at (15, 60).
TEST_F(UiTest, AnchoredAndStretchedRectsLandOnTheRightPixels) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect screen;  // pixels, top-left corner first
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {465, 885, 150, 150}},
        {"offset, pivot top-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {100, 200}, {100, 50}, {690, 660, 150, 75}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60}, {15, 60, 1020, 1830}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 100}, {0, 15, 1080, 150}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 100}, {750, 1740, 300, 150}},
    };
    for (const Case& c : cases) {
        GameObject* go = GameObject::CreateUI(c.what, m_Canvas->transform());
        RectTransform* rt = go->rectTransform();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.position);
        rt->SetSizeDelta(c.sizeDelta);
        ExpectRect(UIUtility::ScreenRect(rt), c.screen, c.what);
        // A round trip: the centre computed for the rectangle has to pass its own containment
        // check.
        EXPECT_TRUE(UIUtility::RectangleContainsScreenPoint(rt, UIUtility::ScreenCenter(rt))) << c.what;
    }
    // A child anchored to the lower-left quarter of a centred panel.
    GameObject* panel = MakeRect("Panel", m_Canvas, {0, 0}, {400, 400});
    // The panel covers 600 x 600 pixels from (240, 660), so its lower-left quarter starts halfway
    // down, at y 960.
    GameObject* quarter = GameObject::CreateUI("Quarter", panel->transform());
    quarter->rectTransform()->SetAnchors({0, 0}, {0.5f, 0.5f});
    // With a zero size delta the rectangle is exactly the area between its anchors, half the panel
    // each way.
    quarter->rectTransform()->SetSizeDelta({0, 0});
    ExpectRect(UIUtility::ScreenRect(quarter->rectTransform()), {240, 960, 300, 300}, "quarter");
}

// Canvas points count from the centre with y up. Screen (690, 660) is 150 pixels right of and 300
// above (540, 960), which at 1.5 pixels per unit is (100, 200).
TEST_F(UiTest, ScreenAndCanvasPointsConvertBothWays) {
    struct Case {
        Vector2 screen, canvas;
    } cases[] = {{{540, 960}, {0, 0}}, {{0, 0}, {-360, 640}}, {{1080, 1920}, {360, -640}}, {{690, 660}, {100, 200}}};
    for (const Case& c : cases) {
        Vector2 local = m_Canvas->ScreenToCanvas(c.screen);
        EXPECT_NEAR(local.x, c.canvas.x, 1e-3f);
        EXPECT_NEAR(local.y, c.canvas.y, 1e-3f);
        Vector2 back = m_Canvas->CanvasToScreen(c.canvas);
        EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
    }
    // A turned and scaled rectangle: 200 x 50 turned a quarter turn stands upright.
    GameObject* bar = MakeRect("Bar", m_Canvas, {0, 0}, {200, 50});
    bar->transform()->SetLocalEulerAngles({0, 0, 90});
    // Doubled and turned, the bar covers 150 x 600 pixels around the screen centre.
    bar->transform()->SetLocalScale({2, 2, 1});
    Vector2 local;
    // Asserted, because the checks on the local point mean nothing if the conversion fails.
    ASSERT_TRUE(UIUtility::ScreenPointToLocalPointInRectangle(bar->rectTransform(), {540, 960 - 120}, local));
    EXPECT_NEAR(local.x, 40, 1e-3f);  // 120 px up = 80 UI units = 40 local units along the turned x axis
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // 280 pixels up is inside the half height of 300; 80 pixels sideways is past the half width of
    // 75. An unturned bar would give the opposite answers.
    EXPECT_TRUE(UIUtility::RectangleContainsScreenPoint(bar->rectTransform(), {540, 960 - 280}));
    EXPECT_FALSE(UIUtility::RectangleContainsScreenPoint(bar->rectTransform(), {540 + 80, 960}));
    // Collapsed to nothing, no point lies in it.
    bar->transform()->SetLocalScale({0, 0, 0});
    // A zero scale has no inverse, so the conversion must report failure even for the point at the
    // rectangle's centre.
    EXPECT_FALSE(UIUtility::ScreenPointToLocalPointInRectangle(bar->rectTransform(), {540, 960}, local));
}

// Hits are listed topmost first. Within one canvas a later sibling covers an earlier one, and a
// child covers its parent, so "AChild" comes before "A" but after "B".
TEST_F(UiTest, HitsAreOrderedByCanvasSortingThenHierarchy) {
    // The popup canvas sorts higher, so it is on top of everything of the main canvas.
    Canvas* popup = MakeCanvas("Popup", 5);
    MakeFullScreenImage("PopupBg", popup);
    MakeFullScreenImage("Back", m_Canvas);
    GameObject* a = MakeImage("A", m_Canvas, {0, 0}, {200, 200});
    MakeImage("AChild", a->rectTransform(), {0, 0}, {50, 50});
    MakeImage("B", m_Canvas, {0, 0}, {200, 200});
    EXPECT_EQ(HitNames({540, 960}), (std::vector<std::string>{"PopupBg", "B", "AChild", "A", "Back"}));

    popup->SetSortingOrder(-1);
    EXPECT_EQ(TopHit({540, 960}), "B");
    // Moving A takes its child along, so both now rise above B.
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(HitNames({540, 960}), (std::vector<std::string>{"AChild", "A", "B", "Back", "PopupBg"}));

    // A nested canvas draws with its parent's order unless it overrides sorting.
    popup->SetSortingOrder(5);
    GameObject* layer = MakeImage("Layer", m_Canvas, {0, 0}, {100, 100});
    Canvas* nested = layer->AddComponent<Canvas>();
    // Without the override this 10 is ignored: the layer stays at the main canvas's order 0 and
    // the popup at 5 covers it.
    nested->SetSortingOrder(10);
    EXPECT_EQ(TopHit({540, 960}), "PopupBg");
    EXPECT_EQ(nested->EffectiveSortingOrder(), 0);
    nested->SetOverrideSorting(true);
    EXPECT_EQ(TopHit({540, 960}), "Layer");
    EXPECT_EQ(nested->EffectiveSortingOrder(), 10);
    // Overriding the sorting changes the drawing order only; the nested canvas still belongs to
    // the same root.
    EXPECT_EQ(nested->rootCanvas(), m_Canvas);
    // Equal orders: the canvas later in the hierarchy is on top.
    popup->SetSortingOrder(10);
    EXPECT_EQ(TopHit({540, 960}), "PopupBg");
}

// A touch passes only if the enabled groups above the button let it through, and their alphas
// multiply: 0.5 * 0.5 = 0.25. When the inner group ignores its parents, or the outer one is
// disabled, the outer group drops out of both results and alpha is 0.5. Ignoring parents doesn't
// lift the inner group's own block, as the fifth case shows.
TEST_F(UiTest, CanvasGroupsGateTouchesAndMultiplyAlpha) {
    struct Case {
        bool outerBlocks, innerBlocks, innerIgnoresParents, outerEnabled;
        bool touchable;
        float alpha;
    } cases[] = {
        {true, true, false, true, true, 0.25f},   {false, true, false, true, false, 0.25f},
        {true, false, false, true, false, 0.25f}, {false, true, true, true, true, 0.5f},
        {false, false, true, true, false, 0.5f},  {false, true, false, false, true, 0.5f},
    };
    GameObject* outer = MakeRect("Outer", m_Canvas, {0, 0}, {400, 400});
    GameObject* inner = MakeRect("Inner", outer->rectTransform(), {0, 0}, {400, 400});
    GameObject* button = MakeImage("Button", inner->rectTransform(), {0, 0}, {100, 100});
    auto* outerGroup = outer->AddComponent<CanvasGroup>();
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    outerGroup->SetAlpha(0.5f);
    innerGroup->SetAlpha(0.5f);
    // The cases share one hierarchy, so each sets all four switches and nothing carries over from
    // the case before.
    for (const Case& c : cases) {
        outerGroup->SetBlocksRaycasts(c.outerBlocks);
        outerGroup->SetEnabled(c.outerEnabled);
        innerGroup->SetBlocksRaycasts(c.innerBlocks);
        innerGroup->SetIgnoreParentGroups(c.innerIgnoresParents);
        // The index works as a label because c is a reference into the array, not a copy.
        std::string what = std::to_string(&c - cases);
        EXPECT_EQ(TopHit({540, 960}) == "Button", c.touchable) << what;
        EXPECT_EQ(CanvasGroup::RaycastsAllowed(button), c.touchable) << what;
        EXPECT_NEAR(CanvasGroup::EffectiveAlpha(button), c.alpha, 1e-6f) << what;
    }
    // Alpha is clamped to 0..1 when set, so the getter returns the clamped value.
    outerGroup->SetAlpha(7);
    EXPECT_EQ(outerGroup->alpha(), 1);
    outerGroup->SetAlpha(-1);
    EXPECT_EQ(outerGroup->alpha(), 0);
}

// The target is 200 units wide, 300 pixels, so its right edge lies 150 pixels from the centre and
// still counts as inside. Scaled to 0.01 it is 3 pixels wide: the centre hits, a point 20 pixels
// away doesn't. Full transparency doesn't stop a hit.
TEST_F(UiTest, OnlyLiveTouchTargetsInsideTheirRectangleAreHit) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. The target's parent is
        // the canvas object itself, which the "parent" and "canvas" cases rely on.
        void (*change)(GameObject* pTarget);
        Vector2 point;
        bool hit;
    } cases[] = {
        {"plain", [](GameObject*) {}, {540, 960}, true},
        {"edge is inside", [](GameObject*) {}, {540 + 150, 960}, true},
        {"just outside", [](GameObject*) {}, {540 + 151, 960}, false},
        {"touch target off", [](GameObject* g) { g->GetComponent<Image>()->SetRaycastTarget(false); }, {540, 960}, false},
        {"graphic disabled", [](GameObject* g) { g->GetComponent<Image>()->SetEnabled(false); }, {540, 960}, false},
        {"object inactive", [](GameObject* g) { g->SetActive(false); }, {540, 960}, false},
        {"parent inactive", [](GameObject* g) { g->Parent()->SetActive(false); }, {540, 960}, false},
        {"canvas disabled", [](GameObject* g) { g->Parent()->GetComponent<Canvas>()->SetEnabled(false); }, {540, 960}, false},
        {"world-space canvas",
         [](GameObject* g) { g->Parent()->GetComponent<Canvas>()->SetRenderMode(RenderMode::WorldSpace); }, {540, 960},
         false},
        {"transparent still hit", [](GameObject* g) { g->GetComponent<Image>()->SetColor(Color::Clear()); }, {540, 960}, true},
        {"shrunk, centre", [](GameObject* g) { g->transform()->SetLocalScale({0.01f, 0.01f, 0.01f}); }, {540, 960}, true},
        {"shrunk, off centre", [](GameObject* g) { g->transform()->SetLocalScale({0.01f, 0.01f, 0.01f}); }, {560, 960},
         false},
        {"scaled to nothing", [](GameObject* g) { g->transform()->SetLocalScale({0, 0, 0}); }, {540, 960}, false},
    };
    for (const Case& c : cases) {
        // A case may leave the canvas disabled or an object inactive, so the next one starts from
        // a fresh world.
        World::Get().Reset();
        Canvas* canvas = MakeCanvas("Canvas", 0);
        GameObject* target = MakeImage("Target", canvas, {0, 0}, {200, 200});
        c.change(target);
        EXPECT_EQ(TopHit(c.point) == "Target", c.hit) << c.what;
    }
    // A graphic outside any canvas is never hit.
    World::Get().Reset();
    GameObject* loose = GameObject::CreateUI("Loose");
    loose->AddComponent<Image>();
    EXPECT_TRUE(HitNames({0, 0}).empty());
}

// The item reaches 450 pixels from the centre but the viewport only 150, so a point 200 pixels out
// is on the item and outside the mask. The item is a grandchild of the viewport, so clipping has
// to reach beyond direct children.
TEST_F(UiTest, MasksClipHitsOfTheirDescendants) {
    MakeFullScreenImage("Back", m_Canvas);
    GameObject* viewport = MakeImage("Viewport", m_Canvas, {0, 0}, {200, 200});
    auto* mask = viewport->AddComponent<Mask>();
    GameObject* content = MakeRect("Content", viewport->rectTransform(), {0, 0}, {600, 600});
    MakeImage("Item", content->rectTransform(), {0, 0}, {600, 600});
    EXPECT_EQ(TopHit({540, 960}), "Item");
    EXPECT_EQ(TopHit({540 + 200, 960}), "Back");  // on the item, outside the mask
    mask->SetEnabled(false);
    EXPECT_EQ(TopHit({540 + 200, 960}), "Item");
}

// Centres step by cell plus spacing, 110 across and 55 down. The first is at 5 + 50 = 55 and -(7 +
// 25) = -32. Flexible fits three columns, since 5 + 3 * 100 + 2 * 10 = 325 is within 340 and a
// fourth would need 435. The centred block of 210 x 160 leaves 125 x 233 free after padding, and
// half of that, 62.5 and 116.5, shifts the cells.
TEST_F(UiTest, GridPlacesChildrenCellByCell) {
    struct Case {
        const char* what;
        GridCorner corner;
        GridAxis axis;
        GridConstraint constraint;
        // 0 leaves the constraint count untouched, as in the flexible case.
        int count;
        TextAnchor alignment;
        Vector2 first, second, last;  // centres relative to the grid's top-left corner
        // Columns first, then rows: five items in rows of two give {2, 3}.
        Vector2 shape;
    } cases[] = {
        {"rows of two", GridCorner::UpperLeft, GridAxis::Horizontal, GridConstraint::FixedColumnCount, 2,
         TextAnchor::UpperLeft, {55, -32}, {165, -32}, {55, -142}, {2, 3}},
        {"rows of two from the right", GridCorner::UpperRight, GridAxis::Horizontal, GridConstraint::FixedColumnCount, 2,
         TextAnchor::UpperLeft, {165, -32}, {55, -32}, {165, -142}, {2, 3}},
        {"columns of two from the bottom", GridCorner::LowerLeft, GridAxis::Vertical, GridConstraint::FixedRowCount, 2,
         TextAnchor::UpperLeft, {55, -87}, {55, -32}, {275, -87}, {3, 2}},
        {"as many as fit", GridCorner::UpperLeft, GridAxis::Horizontal, GridConstraint::Flexible, 0,
         TextAnchor::UpperLeft, {55, -32}, {165, -32}, {165, -87}, {3, 2}},
        {"centred block", GridCorner::UpperLeft, GridAxis::Horizontal, GridConstraint::FixedColumnCount, 2,
         TextAnchor::MiddleCenter, {55 + 62.5f, -32 - 116.5f}, {165 + 62.5f, -32 - 116.5f}, {55 + 62.5f, -142 - 116.5f}, {2, 3}},
    };
    for (const Case& c : cases) {
        World::Get().Reset();
        Canvas* canvas = MakeCanvas("Canvas", 0);
        GameObject* grid = GameObject::CreateUI("Grid", canvas->transform());
        grid->rectTransform()->SetAnchors({0, 1}, {0, 1});
        grid->rectTransform()->SetPivot({0, 1});
        grid->rectTransform()->SetSizeDelta({340, 400});
        auto* layout = grid->AddComponent<GridLayoutGroup>();
        layout->SetCellSize({100, 50});
        layout->SetSpacing({10, 5});
        layout->SetPadding({5, 0, 7, 0});
        layout->SetStartCorner(c.corner);
        layout->SetStartAxis(c.axis);
        layout->SetConstraint(c.constraint);
        if (c.count > 0) layout->SetConstraintCount(c.count);
        layout->SetChildAlignment(c.alignment);
        std::vector<RectTransform*> items;
        for (int i = 0; i < 5; ++i) items.push_back(GameObject::CreateUI("Item", grid->transform())->rectTransform());
        // Left out of the grid: an inactive child and one that ignores layout.
        GameObject::CreateUI("Hidden", grid->transform())->SetActive(false);
        // If this child and the hidden one both took cells, seven items in rows of two would need
        // a fourth row.
        GameObject::CreateUI("Free", grid->transform())->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
        // Positions are read after a frame, once the layout has placed the children.
        Frames(1);
        // The fifth item shows where a new row or column begins, or how far the last one is
        // filled.
        Vector2 got[3] = {items[0]->anchoredPosition(), items[1]->anchoredPosition(), items[4]->anchoredPosition()};
        Vector2 want[3] = {c.first, c.second, c.last};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-3f) << c.what << " item " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-3f) << c.what << " item " << i;
        }
        EXPECT_EQ(items[0]->size(), Vector2(100, 50)) << c.what;
        EXPECT_EQ(layout->GridShape(), c.shape) << c.what;
    }
}

// The sizes follow pixels / pixels per unit * 100: a 200 x 100 sprite at 200 pixels per unit is
// 100 x 50 UI units, at 50 it is 400 x 200.
TEST_F(UiTest, NativeSizeFollowsTheSpriteOrTextureInUiUnits) {
    GameObject* icon = MakeRect("Icon", m_Canvas, {0, 0}, {10, 10});
    icon->rectTransform()->SetAnchors({0, 0}, {1, 1});
    auto* image = icon->AddComponent<Image>();
    image->SetNativeSize();  // no sprite: nothing changes
    // Compares the size delta, not the size: stretched over the 720 x 1280 canvas, the icon itself
    // measures 730 x 1290.
    EXPECT_EQ(icon->rectTransform()->sizeDelta(), Vector2(10, 10));
    struct Case {
        float pixelsPerUnit;
        Vector2 size;
    } cases[] = {{100, {200, 100}}, {200, {100, 50}}, {50, {400, 200}}};
    for (const Case& c : cases) {
        image->SetSprite(Sprite::Create("icon", "icons", {200, 100}, {0, 0, 0, 0}, c.pixelsPerUnit));
        image->SetNativeSize();
        EXPECT_EQ(icon->rectTransform()->size(), c.size) << c.pixelsPerUnit;
        // Setting the native size pulls the stretched anchors together at the minimum corner, so
        // the size no longer depends on the parent.
        EXPECT_EQ(icon->rectTransform()->anchorMax(), Vector2(0, 0));
    }
    GameObject* photo = MakeRect("Photo", m_Canvas, {0, 0}, {10, 10});
    auto* raw = photo->AddComponent<RawImage>();
    raw->SetTexture("photo", {512, 256});
    // Only half the texture's width is shown, so the native width is 512 * 0.5 = 256, with the
    // height still 256.
    raw->SetUvRect({0, 0, 0.5f, 1});
    raw->SetNativeSize();
    EXPECT_EQ(photo->rectTransform()->size(), Vector2(256, 256));

    // The fill amount is clamped to 0..1 as well.
    image->SetFillAmount(1.5f);
    EXPECT_EQ(image->fillAmount(), 1);
    image->SetFillAmount(-0.5f);
    EXPECT_EQ(image->fillAmount(), 0);
}
