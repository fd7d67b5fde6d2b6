/*
 * Checks how a tree of canvases, groups and masks becomes a flat list of draw items, and the cell,
 * polygon and sprite-name calculations behind drawn images, all without a GL device. The scene
 * tests build named objects, collect a fresh draw list and look items up by object name, comparing
 * some results with the UI's own hit testing, group alpha and screen rectangles. The geometry
 * tests pass rectangles straight to UiGeometry and need no scene objects.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/SdfSprites.h"
#include "engine/render/gl/UiDrawList.h"
#include "engine/render/gl/UiGeometry.h"
#include "engine/render/gl/UiRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIUtility.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

class UiDrawOrderTest : public UiFixture {
protected:
    // Builds a new list on each call, so a test can change the scene and call again to see the
    // effect. The items are returned by value and outlive the local list, but their Target
    // pointers still refer to live scene objects.
    std::vector<UiDrawItem> Items() {
        UiDrawList list;
        list.Build();
        return list.items();
    }
    std::vector<std::string> DrawnNames() {
        std::vector<std::string> names;
        for (const UiDrawItem& item : Items()) names.push_back(item.Target->gameObject()->name());
        return names;
    }
    // Returns the first match, so names must be unique within a test, or null when nothing of that
    // name is drawn. The pointer leads into pItems: keep that vector in a local before reading the
    // item. A temporary will do only for a comparison with null.
    const UiDrawItem* Find(const std::vector<UiDrawItem>& pItems, const std::string& pName) {
        for (const UiDrawItem& item : pItems)
            if (item.Target->gameObject()->name() == pName) return &item;
        return nullptr;
    }
};

void ExpectRect(const Rect& pActual, const Rect& pExpected, const std::string& pWhat) {
    EXPECT_NEAR(pActual.x, pExpected.x, 1e-3f) << pWhat;
    EXPECT_NEAR(pActual.y, pExpected.y, 1e-3f) << pWhat;
    EXPECT_NEAR(pActual.width, pExpected.width, 1e-3f) << pWhat;
    EXPECT_NEAR(pActual.height, pExpected.height, 1e-3f) << pWhat;
}

// Overlapping pieces count twice here, so a fill whose polygons overlap gives too large a sum and
// fails.
float TotalArea(const std::vector<std::vector<Vector2>>& pPolygons) {
    float area = 0;
    for (auto& p : pPolygons) area += UiGeometry::Area(p);
    return area;
}

}  // namespace

TEST_F(UiDrawOrderTest, DrawingOrderIsTheHitTestOrderReversed) {
    // Canvases out of creation order, a nested canvas overriding sorting (drawn above
    // everything), one following its parent's order, and graphics that draw nothing.
    Canvas* high = MakeCanvas("High", 3);
    // Made after High but sorted below it, so creation order alone would give the wrong result.
    Canvas* low = MakeCanvas("Low", -2);
    MakeFullScreenImage("BaseBack", m_Canvas);
    GameObject* front = MakeFullScreenImage("BaseFront", m_Canvas);
    MakeFullScreenImage("BaseFrontChild", front->GetComponent<Image>());
    GameObject* nested = GameObject::CreateUI("Nested", front->transform());
    nested->rectTransform()->StretchFull();
    auto* nestedCanvas = nested->AddComponent<Canvas>();
    // With the override on, order 9 counts against the root canvases and lifts NestedImage above
    // High's 3, although its parent sits in the base canvas.
    nestedCanvas->SetOverrideSorting(true);
    nestedCanvas->SetSortingOrder(9);
    MakeFullScreenImage("NestedImage", nestedCanvas);
    GameObject* follower = GameObject::CreateUI("Follower", front->transform());
    follower->rectTransform()->StretchFull();
    // No override is set, so the 100 has no effect: FollowerImage stays in its parent's place,
    // after BaseFrontChild and below HighImage.
    follower->AddComponent<Canvas>()->SetSortingOrder(100);
    MakeFullScreenImage("FollowerImage", follower->GetComponent<Canvas>());
    MakeFullScreenImage("HighImage", high);
    MakeFullScreenImage("LowImage", low);
    MakeFullScreenImage("Hidden", m_Canvas)->SetActive(false);
    MakeFullScreenImage("Disabled", m_Canvas)->GetComponent<Image>()->SetEnabled(false);
    Frames(1);

    std::vector<std::string> drawn = DrawnNames();
    std::vector<std::string> hits = HitNames({540, 960});
    // Hits come topmost first while drawing goes from back to front, hence the reversal before
    // comparing.
    std::reverse(hits.begin(), hits.end());
    EXPECT_EQ(drawn, hits);
    // The literal list is needed as well: the comparison above would still pass if both orders
    // were wrong in the same way.
    EXPECT_EQ(drawn, (std::vector<std::string>{"LowImage", "BaseBack", "BaseFront", "BaseFrontChild", "FollowerImage",
                                               "HighImage", "NestedImage"}));
}

TEST_F(UiDrawOrderTest, GroupAlphaMultipliesThroughNestedGroups) {
    struct Case {
        const char* what;
        float outer, inner;
        bool innerIgnoresParents;
        float expected;
    } cases[] = {
        {"both groups", 0.5f, 0.4f, false, 0.2f},
        {"inner ignores parents", 0.5f, 0.4f, true, 0.4f},
        {"outer opaque", 1, 0.25f, false, 0.25f},
        {"outer invisible", 0, 1, false, 0},
        {"invisible outer ignored", 0, 0.7f, true, 0.7f},
    };
    GameObject* outer = MakeRect("Outer", m_Canvas, {0, 0}, {400, 400});
    auto* outerGroup = outer->AddComponent<CanvasGroup>();
    GameObject* inner = MakeRect("Inner", outer->transform(), {0, 0}, {200, 200});
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    GameObject* leaf = MakeImage("Leaf", inner->transform(), {0, 0}, {100, 100});
    // The leaf's own alpha must stay out of GroupAlpha: the first case expects 0.5 * 0.4 = 0.2,
    // not the 0.1 that this colour would make of it.
    leaf->GetComponent<Image>()->SetColor({1, 1, 1, 0.5f});
    for (const Case& c : cases) {
        outerGroup->SetAlpha(c.outer);
        innerGroup->SetAlpha(c.inner);
        innerGroup->SetIgnoreParentGroups(c.innerIgnoresParents);
        auto items = Items();
        const UiDrawItem* item = Find(items, "Leaf");
        // An exact comparison is fine, as expected is a literal from the table and not a computed
        // product.
        if (c.expected == 0) {
            EXPECT_EQ(item, nullptr) << c.what << ": a faded-out graphic is not drawn";
            continue;
        }
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_NEAR(item->GroupAlpha, c.expected, 1e-5f) << c.what;
        EXPECT_NEAR(item->GroupAlpha, CanvasGroup::EffectiveAlpha(leaf), 1e-5f) << c.what;
    }
}

TEST_F(UiDrawOrderTest, MasksClipTheirSubtreeToTheirScreenRectangle) {
    // One UI unit is 1.5 pixels; the canvas centre is pixel (540, 960).
    GameObject* view = MakeImage("View", m_Canvas, {0, 0}, {400, 200});
    view->AddComponent<Mask>();
    GameObject* inner = MakeImage("Inner", view->transform(), {150, 0}, {200, 400});
    // Hiding the graphic removes Inner's own item, yet its rectangle must still narrow what lies
    // below it.
    inner->AddComponent<Mask>()->SetShowMaskGraphic(false);
    MakeImage("Deep", inner->transform(), {0, 0}, {1000, 1000});
    MakeImage("Outside", m_Canvas, {0, 0}, {1000, 1000});
    Frames(1);

    auto items = Items();
    EXPECT_EQ(Find(items, "Inner"), nullptr) << "a mask hiding its graphic still clips";
    const UiDrawItem* self = Find(items, "View");
    const UiDrawItem* deep = Find(items, "Deep");
    const UiDrawItem* outside = Find(items, "Outside");
    ASSERT_TRUE(self && deep && outside);
    // 400 x 200 units make 600 x 300 pixels, so the left edge is 540 - 300 = 240 and the lower one
    // 960 - 150 = 810.
    Rect viewRect{240, 810, 600, 300};
    EXPECT_EQ(viewRect, UIUtility::ScreenRect(view->rectTransform()));
    EXPECT_TRUE(self->Clipped);
    ExpectRect(self->Clip, viewRect, "the mask's own graphic");
    EXPECT_TRUE(deep->Clipped);
    // Inner is centred at 540 + 150 * 1.5 = 765 and is 300 wide, so it spans 615 to 915. View ends
    // at 840, which leaves 225. Inner's height of 600 is cut to View's 300.
    ExpectRect(deep->Clip, {615, 810, 225, 300}, "nested masks intersect");
    EXPECT_FALSE(outside->Clipped);

    // Inner now starts at 540 + 900 - 150 = 1290, well past View's right edge at 840, so the
    // intersection is empty.
    inner->rectTransform()->SetAnchoredPosition({600, 0});
    EXPECT_EQ(Find(Items(), "Deep"), nullptr) << "masks that don't overlap leave nothing to draw";
}

TEST_F(UiDrawOrderTest, SlicedImageKeepsItsBordersInNineCells) {
    Rect rect{-50, -30, 100, 60};
    // Borders run left, bottom, right, top.
    Vector4 border{10, 5, 20, 15};
    Rect uv{0, 0, 1, 1};
    Vector4 uvBorder{0.25f, 0.125f, 0.5f, 0.375f};
    auto cells = UiGeometry::SlicedCells(rect, border, uv, uvBorder, true);
    ASSERT_EQ(cells.size(), 9u);
    // The cuts follow from the borders: -50 + 10 = -40 and 50 - 20 = 30 across, -30 + 5 = -25 and
    // 30 - 15 = 15 up. The texture cuts below work the same way, such as 1 - 0.375 = 0.625.
    const float xs[4] = {-50, -40, 30, 50}, ys[4] = {-30, -25, 15, 30};
    const float us[4] = {0, 0.25f, 0.5f, 1}, vs[4] = {0, 0.125f, 0.625f, 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            std::string what = "cell " + std::to_string(row) + "," + std::to_string(col);
            // Cells come row by row from the lowest y, each row from left to right; the
            // expectations depend on this order.
            const UiGeometry::Cell& cell = cells[size_t(row * 3 + col)];
            ExpectRect(cell.Local, {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]}, what);
            ExpectRect(cell.Uv, {us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]}, what);
        }

    EXPECT_EQ(UiGeometry::SlicedCells(rect, border, uv, uvBorder, false).size(), 8u) << "without the middle";
    EXPECT_EQ(UiGeometry::SlicedCells(rect, {10, 0, 10, 0}, uv, {0.25f, 0, 0.25f, 0}, true).size(), 3u)
        << "no top or bottom border: one row";

    // Borders wider than the rectangle shrink in proportion, leaving no middle column.
    auto squeezed = UiGeometry::SlicedCells({0, 0, 30, 60}, {20, 10, 40, 10}, uv, uvBorder, true);
    // The side borders ask for 20 + 40 = 60 of a width of 30, so both are halved to 10 and 20. The
    // middle column has no width and is dropped, leaving 2 columns by 3 rows, and index 1 is the
    // right column.
    ASSERT_EQ(squeezed.size(), 6u);
    EXPECT_NEAR(squeezed[0].Local.width, 10, 1e-4f);
    EXPECT_NEAR(squeezed[1].Local.width, 20, 1e-4f);
}

TEST_F(UiDrawOrderTest, FilledImageCoversTheFillAmountOfItsRectangle) {
    Rect rect{10, 20, 200, 100};
    const float area = rect.width * rect.height;
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        const char* what;
    } cases[] = {
        {FillMethod::Horizontal, 0, true, "horizontal from the left"},
        {FillMethod::Horizontal, 1, true, "horizontal from the right"},
        {FillMethod::Vertical, 0, true, "vertical from the bottom"},
        {FillMethod::Radial90, 0, true, "radial 90"},
        {FillMethod::Radial180, 0, false, "radial 180"},
        {FillMethod::Radial360, 2, true, "radial 360 from the top, clockwise"},
        {FillMethod::Radial360, 0, false, "radial 360 from the bottom, counter-clockwise"},
    };
    for (const Case& c : cases)
        for (float amount : {0.0f, 0.5f, 1.0f}) {
            std::string what = std::string(c.what) + " at " + std::to_string(amount);
            auto polygons = UiGeometry::FillPolygons(rect, c.method, amount, c.origin, c.clockwise);
            if (amount == 0) {
                EXPECT_TRUE(polygons.empty()) << what;
                continue;
            }
            // The rectangle's area is 20000, so a half fill must cover 10000, give or take 2,
            // whatever the method and however many polygons it is split into.
            EXPECT_NEAR(TotalArea(polygons), amount * area, area * 1e-4f) << what;
            for (auto& poly : polygons) {
                // Area is signed by winding, so each polygon is checked alone; in the sum a
                // reversed one would only subtract.
                EXPECT_GT(UiGeometry::Area(poly), 0) << what << ": counter-clockwise";
                for (Vector2 p : poly)
                    EXPECT_TRUE(p.x >= rect.x - 1e-3f && p.x <= rect.xMax() + 1e-3f && p.y >= rect.y - 1e-3f &&
                                p.y <= rect.yMax() + 1e-3f)
                        << what << ": inside the rectangle";
            }
        }

    // Which half a half fill shows.
    struct Half {
        FillMethod method;
        int origin;
        bool clockwise;
        Rect shown;
    } halves[] = {
        {FillMethod::Horizontal, 0, true, {10, 20, 100, 100}},
        {FillMethod::Horizontal, 1, true, {110, 20, 100, 100}},
        {FillMethod::Vertical, 1, true, {10, 70, 200, 50}},
        {FillMethod::Radial360, 2, true, {110, 20, 100, 100}},
        {FillMethod::Radial360, 2, false, {10, 20, 100, 100}},
        {FillMethod::Radial360, 1, true, {10, 20, 200, 50}},
    };
    // Area can't tell left from right, so each corner is clamped to the expected half and must
    // hardly move. Clockwise from the top, for example, shows the right half, x 110 to 210.
    for (const Half& h : halves) {
        for (auto& poly : UiGeometry::FillPolygons(rect, h.method, 0.5f, h.origin, h.clockwise))
            for (Vector2 p : poly)
                EXPECT_LT(glm::distance(glm::clamp(p, Vector2(h.shown.x, h.shown.y), Vector2(h.shown.xMax(), h.shown.yMax())), p),
                          1e-3f)
                    << "origin " << h.origin << " point " << p.x << "," << p.y;
    }
}

TEST_F(UiDrawOrderTest, HeadlessTheRendererInstallsNothing) {
    // The expectations below hold only without a device, so the test stops here if there is one.
    ASSERT_FALSE(GlDevice::Available());
    EXPECT_FALSE(UiRenderer::Install());
    EXPECT_FALSE(UiRenderer::installed());
    std::vector<std::string> passes = GlDevice::PassOrder();
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "ui"), 0);
}

TEST_F(UiDrawOrderTest, ProceduralSpriteNamesGiveTheirShapeAndStyle) {
    // The shape name ends at the question mark, and key=value pairs joined by & follow. The colour
    // is read as red, green, blue, alpha, so its last byte, hex 80, gives 128 / 255. With only sy
    // given, the shadow's x offset stays 0.
    auto style = SdfSprites::Parse("sdf:roundrect?r=24&outline=3&oc=ff000080&shadow=8&sy=-4&grad=0.3");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->Shape, SdfShape::RoundRect);
    EXPECT_EQ(style->Radius, 24);
    EXPECT_EQ(style->Outline, 3);
    EXPECT_NEAR(style->OutlineColor.r, 1, 1e-6f);
    EXPECT_NEAR(style->OutlineColor.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(style->Shadow, 8);
    EXPECT_EQ(style->ShadowOffset, Vector2(0, -4));
    EXPECT_NEAR(style->Gradient, 0.3f, 1e-6f);

    EXPECT_EQ(SdfSprites::Parse("sdf:ring")->Width, 8) << "shapes have a default stroke";
    // A negative radius marks full rounding, so code that reads Radius must not take it as a
    // length.
    EXPECT_LT(SdfSprites::Parse("sdf:pill")->Radius, 0) << "a pill is fully round";
    EXPECT_EQ(SdfSprites::Parse("sdf:star?n=6&inner=0.4")->Points, 6);
    // The drawn icons of the main screen.
    EXPECT_EQ(SdfSprites::Parse("sdf:gear")->Shape, SdfShape::Gear);
    EXPECT_EQ(SdfSprites::Parse("sdf:gear")->Points, 8) << "a cog has eight teeth unless told";
    EXPECT_EQ(SdfSprites::Parse("sdf:refresh")->Shape, SdfShape::Refresh);
    EXPECT_EQ(SdfSprites::Parse("sdf:refresh")->Width, 8);
    EXPECT_EQ(SdfSprites::Parse("sdf:grid")->Shape, SdfShape::Grid);

    // Must exist before the calls below, whose messages it is checked for.
    LogCapture log;
    auto lenient = SdfSprites::Parse("sdf:circle?w=abc&bogus=1&outline=2");
    ASSERT_TRUE(lenient) << "bad parameters are skipped";
    EXPECT_EQ(lenient->Outline, 2);
    EXPECT_TRUE(log.Contains("w=abc"));
    EXPECT_TRUE(log.Contains("bogus=1"));
    EXPECT_FALSE(SdfSprites::Parse("sdf:hexagon"));
    EXPECT_TRUE(log.Contains("unknown shape"));
    // A name without the sdf: prefix gives no style, so ordinary sprite paths can be told apart
    // from procedural ones.
    EXPECT_FALSE(SdfSprites::Parse("icons/star"));

    // A rounded rectangle sprite carries its radius as border, so sliced images keep corners.
    SpriteHandle sprite = SdfSprites::Make("sdf:roundrect?r=20", {64, 64});
    EXPECT_EQ(sprite->Border, Vector4(20, 20, 20, 20));
    EXPECT_EQ(sprite->Texture, "sdf:roundrect?r=20");
}

TEST_F(UiDrawOrderTest, TiledImageRepeatsItsTileAndCutsTheLastOnes) {
    // A width of 25 holds two whole tiles and half of a third. That last one is 5 wide and takes
    // half the texture span, 0.25 of 0.5, so the pattern is cut and not squeezed.
    auto cells = UiGeometry::TiledCells({0, 0, 25, 10}, {10, 10}, {0.5f, 0, 0.5f, 1});
    ASSERT_EQ(cells.size(), 3u);
    ExpectRect(cells[2].Local, {20, 0, 5, 10}, "last column");
    ExpectRect(cells[2].Uv, {0.5f, 0, 0.25f, 1}, "last column's texture");
    // Repeating this tile would take 100000 columns by 100000 rows, far too many cells to build.
    EXPECT_EQ(UiGeometry::TiledCells({0, 0, 1000, 1000}, {0.01f, 0.01f}, {0, 0, 1, 1}).size(), 1u)
        << "a tile too small to repeat is stretched instead";
}
