#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ScrollRect.h"
#include "support/UiFixture.h"
#include "ui/ZelBezierPath.h"
#include "ui/ZelRotateByAxis.h"
#include "ui/ZelScrollRectHelper.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// A 400 x 300 view in the middle of the screen over five pages 400 UI units apart (1.5 pixels
// per UI unit, the view's centre at pixel (540, 960)), with inertia on so that the helper has
// to stop it.
class PagedScrollTest : public UiFixture {
protected:
    static constexpr float kPage = 400;
    static constexpr float kPixelsPerUnit = 1.5f;

    void SetUp() override {
        UiFixture::SetUp();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        engine::GameObject* view = MakeImage("View", m_Canvas, {0, 0}, {400, 300});
        m_View = view->AddComponent<engine::ScrollRect>();
        m_Content = MakeRect("Content", m_View, {0, 0}, {400, 300});
        for (int i = 0; i < 5; ++i)
            MakeRect("Page" + std::to_string(i), m_Content->transform(), {kPage * i, 0}, {400, 300});
        m_View->SetContent(m_Content->rectTransform());
        m_View->SetVertical(false);
        m_View->SetMovementType(engine::MovementType::Unrestricted);
        m_Helper = view->AddComponent<ZelScrollRectHelper>();
        m_Helper->curItemChangeAc.Add(this, nullptr, [this](int pIndex) { m_Reports.push_back(pIndex); });
    }
    void TearDown() override {
        m_Helper->curItemChangeAc.Remove(this, nullptr);
        engine::Time::SetTimeScale(1);
        UiFixture::TearDown();
    }

    float ContentX() const { return m_Content->transform()->localPosition().x; }

    // A finger drag of pUnits UI units sideways across the view, over pFrames frames, released
    // without stopping.
    void Drag(float pUnits, int pFrames) {
        const Vector2 start{540, 960};
        engine::Input::FeedPointerPosition(start);
        engine::Input::FeedPointerButton(true);
        Frames(1);
        for (int i = 1; i <= pFrames; ++i) {
            engine::Input::FeedPointerPosition(start + Vector2(pUnits * kPixelsPerUnit * float(i) / float(pFrames), 0));
            Frames(1);
        }
        engine::Input::FeedPointerButton(false);
        Frames(1);
    }
    // Frames until the glide ends; false when it has not ended after two seconds.
    bool Settle() {
        for (int i = 0; i < 120 && m_Helper->checkSpeed; ++i) Frames(1);
        return !m_Helper->checkSpeed;
    }

    engine::ScrollRect* m_View = nullptr;
    engine::GameObject* m_Content = nullptr;
    ZelScrollRectHelper* m_Helper = nullptr;
    std::vector<int> m_Reports;
};

TEST_F(PagedScrollTest, ADragReleasedAnywhereGlidesToTheNearestPage) {
    struct Case {
        int start;
        float drag;  // finger movement in UI units, + to the right
        int frames;  // fewer frames: a faster flick
        int page;
    };
    const Case cases[] = {
        {0, -260, 5, 1},  {0, -140, 30, 0}, {2, -220, 3, 3}, {2, -220, 40, 3}, {2, 150, 3, 2},
        {2, 250, 20, 1},  {4, -300, 4, 4},  {0, 300, 4, 0},
        // Exactly between two pages: the first one found wins.
        {1, -200, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from page " << c.start << ", drag " << c.drag << " in " << c.frames);
        m_View->SetInertia(true);
        m_Helper->InitScroll(c.start);
        EXPECT_FLOAT_EQ(ContentX(), -kPage * c.start);
        m_Reports.clear();
        Drag(c.drag, c.frames);
        EXPECT_FALSE(m_View->inertia());
        EXPECT_EQ(m_View->velocity(), Vector2(0, 0));
        ASSERT_TRUE(Settle());
        EXPECT_EQ(ContentX(), -kPage * c.page);
        EXPECT_EQ(m_Helper->getCurIndex(), c.page);
        EXPECT_EQ(m_Reports, std::vector<int>{c.page});
    }
}

TEST_F(PagedScrollTest, WithNoPageInReachTheContentGlidesBack) {
    m_Helper->InitScroll(1);
    m_Reports.clear();
    // Every page is more than about 3,160 UI units away.
    m_Content->transform()->SetLocalPosition({-kPage - 5000, 0, 0});
    engine::PointerEventData data;
    m_Helper->OnEndDrag(data);
    EXPECT_TRUE(m_Reports.empty());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ContentX(), -kPage);
    EXPECT_EQ(m_Helper->getCurIndex(), 1);
}

TEST_F(PagedScrollTest, StepsStopAtTheEndsAndStillReport) {
    struct Step {
        int from, step, to;
    };
    for (const Step s : {Step{4, 1, 4}, Step{2, -5, 0}, Step{1, 2, 3}, Step{0, -1, 0}}) {
        SCOPED_TRACE(testing::Message() << s.from << " + " << s.step);
        m_Helper->InitScroll(s.from);
        m_Reports.clear();
        m_Helper->MovePos(s.step);
        EXPECT_EQ(m_Reports, std::vector<int>{s.to});
        ASSERT_TRUE(Settle());
        EXPECT_EQ(ContentX(), -kPage * s.to);
    }
    // A drag that begins stops the glide where it is.
    m_Helper->MovePos(3);
    Frames(3);
    engine::PointerEventData data;
    m_Helper->OnBeginDrag(data);
    const float held = ContentX();
    Frames(5);
    EXPECT_EQ(ContentX(), held);
}

TEST_F(PagedScrollTest, StartsOnItsPageEvenWhileTheViewIsScaledToNothing) {
    m_View->transform()->SetLocalScale({0, 0, 1});
    m_Helper->InitScroll(9);
    EXPECT_EQ(m_Helper->maxIndex, 4);
    EXPECT_EQ(m_Helper->getCurIndex(), 4);
    EXPECT_EQ(ContentX(), -kPage * 4);
    m_Helper->InitScroll(-2);
    EXPECT_EQ(ContentX(), 0);
}

TEST(BezierPathTest, SamplesLieOnTheCurve) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<Vector3> points;
        float t;
        Vector3 expected;
    };
    const Vector3 a{0, 0, 0}, b{4, 2, 0};
    const Case cases[] = {
        // Two points: the straight segment, evenly.
        {{a, b}, 0.0f, a},
        {{a, b}, 0.25f, {1, 0.5f, 0}},
        {{a, b}, 0.5f, {2, 1, 0}},
        {{a, b}, 1.0f, b},
        {{a, b}, 1.5f, b},
        {{a, b}, -1.0f, a},
        {{a, b}, inf, b},
        {{a, b}, std::nanf(""), a},
        // A peak: x runs evenly, y = 0.5 (2u + 2u^2 - 2u^3) on the way up.
        {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 0.25f, {0.5f, 0.625f, 0}},
        {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 0.5f, {1, 1, 0}},
        {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 0.75f, {1.5f, 0.625f, 0}},
        {{{3, 3, 3}}, 0.7f, {3, 3, 3}},
        {{}, 0.5f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 p = ZelBezierPath::InterpPoint(c.points, c.t);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.points.size() << " points at " << c.t;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.points.size() << " points at " << c.t;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.points.size() << " points at " << c.t;
    }
}

TEST(BezierPathTest, OpenEndsMirrorAndClosedPathsRunOnWithoutAKink) {
    const std::vector<Vector3> open{{0, 0, 0}, {1, 2, 0}, {3, 3, 0}};
    const auto controls = ZelBezierPath::PathControlPointGenerator(open);
    ASSERT_EQ(controls.size(), 5u);
    EXPECT_EQ(controls[0], Vector3(-1, -2, 0));
    EXPECT_EQ(controls[4], Vector3(5, 4, 0));

    const Vector3 A{0, 0, 0}, B{2, 0, 0}, C{2, 2, 0}, D{0, 2, 0};
    const std::vector<Vector3> loop{A, B, C, D, A};
    const auto closed = ZelBezierPath::PathControlPointGenerator(loop);
    ASSERT_EQ(closed.size(), 7u);
    EXPECT_EQ(closed[0], D);
    EXPECT_EQ(closed[6], B);
    // The direction leaving the joint equals the direction arriving at it, (4, -4) per unit of
    // t; an open path would leave along +x at twice the speed.
    const float e = 1e-3f;
    const Vector3 leaving = (ZelBezierPath::InterpPoint(loop, e) - ZelBezierPath::InterpPoint(loop, 0)) / e;
    const Vector3 arriving = (ZelBezierPath::InterpPoint(loop, 1) - ZelBezierPath::InterpPoint(loop, 1 - e)) / e;
    EXPECT_NEAR(leaving.x, arriving.x, 0.1f);
    EXPECT_NEAR(leaving.y, arriving.y, 0.1f);
    EXPECT_NEAR(leaving.x, 4, 0.1f);
    EXPECT_NEAR(leaving.y, -4, 0.1f);
}

class RotatorTest : public EngineFixture {
protected:
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        EngineFixture::TearDown();
    }
};

TEST_F(RotatorTest, TurnsOnRealTimeEvenWhenTheGameIsPaused) {
    struct Case {
        float timeScale;
        Vector3 axis;
        float speed;
        Vector3 forwardAfterHalfASecond;
    };
    const Case cases[] = {
        {1, {0, 1, 0}, 180, {1, 0, 0}},   // 90 degrees about y: forward turns to +x
        {0, {0, 1, 0}, 180, {1, 0, 0}},   // paused game, same turn
        {1, {0, 2, 0}, 90, {1, 0, 0}},    // the axis length scales the rate
        {1, {0, 0, 1}, 180, {0, 0, 1}},   // about the forward axis itself
    };
    for (const Case& c : cases) {
        engine::GameObject* go = engine::GameObject::Create("Spinner");
        auto* rotator = go->AddComponent<ZelRotateByAxis>();
        rotator->rotateAxis = c.axis;
        rotator->rotateSpeed = c.speed;
        engine::Time::SetTimeScale(c.timeScale);
        Frames(30);
        const Vector3 forward = go->transform()->localRotation() * Vector3(0, 0, 1);
        EXPECT_NEAR(forward.x, c.forwardAfterHalfASecond.x, 1e-3f) << c.timeScale;
        EXPECT_NEAR(forward.y, c.forwardAfterHalfASecond.y, 1e-3f) << c.timeScale;
        EXPECT_NEAR(forward.z, c.forwardAfterHalfASecond.z, 1e-3f) << c.timeScale;
        engine::Object::DestroyImmediate(go);
    }
}

}  // namespace
