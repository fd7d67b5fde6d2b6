/*
 * Feeds pointer positions and button states into Input, runs frames, and compares the events that
 * components receive with an expected list. Press, MoveTo and Release each end with a frame, so
 * the event system meets the steps one at a time. The recorders append to one shared log, which
 * makes the order of delivery between objects part of the check. The two scroll tests at the end
 * use the same steps but read the content's position instead. Input is in screen pixels with y
 * down, while UI units are 1.5 pixels with y up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

using EventLog = std::vector<std::string>;

std::string Pair(Vector2 p) { return std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y))); }

// Records presses, releases and clicks as "<tag>.<event>".
class ButtonRecorder : public Component,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerClickHandler {
public:
    // Without a tag the object's name is used; a tag tells two recorders on one object apart. The
    // log belongs to the test and must outlive the last event recorded.
    ButtonRecorder(EventLog* pLog, std::string pTag = "") : m_Log(pLog), m_Tag(std::move(pTag)) {}
    void OnPointerDown(PointerEventData& pData) override {
        Add("Down");
        m_DownPosition = pData.position();
        // The object the pointer hit, which can be a child of the one that handles the press.
        m_DownRaw = pData.rawPointerPress();
    }
    void OnPointerUp(PointerEventData&) override { Add("Up"); }
    void OnPointerClick(PointerEventData&) override { Add("Click"); }
    Vector2 m_DownPosition{0, 0};
    GameObject* m_DownRaw = nullptr;

protected:
    void Add(const std::string& pEvent) { m_Log->push_back((m_Tag.empty() ? name() : m_Tag) + "." + pEvent); }

private:
    EventLog* m_Log;
    std::string m_Tag;
};

// Records the drag events, with the delta of each move.
class DragRecorder : public ButtonRecorder,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    using ButtonRecorder::ButtonRecorder;
    void OnInitializePotentialDrag(PointerEventData&) override { Add("Init"); }
    void OnBeginDrag(PointerEventData&) override { Add("Begin"); }
    void OnDrag(PointerEventData& pData) override { Add("Drag " + Pair(pData.delta())); }
    void OnEndDrag(PointerEventData&) override { Add("End"); }
};

// Drag handlers only, like a scroll list around buttons.
class ListRecorder : public Component,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    explicit ListRecorder(EventLog* pLog) : m_Log(pLog) {}
    void OnInitializePotentialDrag(PointerEventData&) override { m_Log->push_back(name() + ".Init"); }
    void OnBeginDrag(PointerEventData&) override { m_Log->push_back(name() + ".Begin"); }
    void OnDrag(PointerEventData& pData) override { m_Log->push_back(name() + ".Drag " + Pair(pData.delta())); }
    void OnEndDrag(PointerEventData&) override { m_Log->push_back(name() + ".End"); }

private:
    EventLog* m_Log;
};

class UiEventTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        m_Events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    void Press(Vector2 pAt) {
        // The position goes in before the button and in the same frame, so the press lands at pAt
        // and not where the pointer was last.
        Input::FeedPointerPosition(pAt);
        Input::FeedPointerButton(true);
        Frames(1);
    }
    void MoveTo(Vector2 pAt) {
        Input::FeedPointerPosition(pAt);
        Frames(1);
    }
    void Release() {
        Input::FeedPointerButton(false);
        Frames(1);
    }
    // Moves the held pointer by pStep each frame, pFrames times.
    void DragBy(Vector2 pStep, int pFrames) {
        // Steps add up from the position fed last, so a Press has to come first to set the start.
        for (int i = 0; i < pFrames; ++i) MoveTo(Input::mousePosition() + pStep);
    }

    EventSystem* m_Events = nullptr;
    EventLog m_Log;
};

const Vector2 kCentre{540, 960};

}  // namespace

TEST_F(UiEventTest, AClickNeedsPressAndReleaseOnTheSameObjectWithoutADrag) {
    // The release position decides only the click: Up goes to the object that took the press, even
    // when the pointer is far off it by then. A press that starts beside the button gives it no
    // event at all, not even an Up when released over it.
    struct Case {
        const char* what;
        Vector2 press, via, release;
        EventLog expected;
    } cases[] = {
        {"tap", kCentre, kCentre, kCentre, {"Btn.Down", "Btn.Up", "Btn.Click"}},
        {"small wobble", kCentre, kCentre + Vector2(6, 6), kCentre, {"Btn.Down", "Btn.Up", "Btn.Click"}},
        {"released elsewhere", kCentre, kCentre, {100, 100}, {"Btn.Down", "Btn.Up"}},
        {"pressed elsewhere", {100, 100}, {100, 100}, kCentre, {}},
    };
    GameObject* button = MakeImage("Btn", m_Canvas, {0, 0}, {200, 200});
    auto* recorder = button->AddComponent<ButtonRecorder>(&m_Log);
    for (const Case& c : cases) {
        m_Log.clear();
        Press(c.press);
        MoveTo(c.via);
        MoveTo(c.release);
        Release();
        EXPECT_EQ(m_Log, c.expected) << c.what;
        Frames(30);  // no double-click counting across cases
    }
    // The last case never reaches the button, so this is still the press of the case before it.
    EXPECT_EQ(recorder->m_DownPosition, kCentre);  // screen pixels, origin top-left
}

TEST_F(UiEventTest, TheNearestHandlerUpTheParentChainTakesTheEvent) {
    GameObject* panel = MakeImage("Panel", m_Canvas, {0, 0}, {300, 300});
    auto* first = panel->AddComponent<ButtonRecorder>(&m_Log, "Panel1");
    panel->AddComponent<ButtonRecorder>(&m_Log, "Panel2");
    GameObject* icon = MakeImage("Icon", panel->rectTransform(), {0, 0}, {100, 100});
    auto* iconHandler = icon->AddComponent<ButtonRecorder>(&m_Log);
    // The icon's image still catches the pointer; only its handler drops out, so the search moves
    // on to the panel.
    iconHandler->SetEnabled(false);

    Press(kCentre);
    Release();
    // Every enabled handler on the chosen object gets the event; a disabled one is passed over.
    EXPECT_EQ(m_Log, (EventLog{"Panel1.Down", "Panel2.Down", "Panel1.Up", "Panel2.Up", "Panel1.Click", "Panel2.Click"}));
    EXPECT_EQ(first->m_DownRaw, icon);
    EXPECT_EQ(m_Events->pointerData().pointerCurrentRaycast().gameObject(), icon);

    m_Log.clear();
    iconHandler->SetEnabled(true);
    Frames(30);
    Press(kCentre);
    Release();
    EXPECT_EQ(m_Log, (EventLog{"Icon.Down", "Icon.Up", "Icon.Click"}));

    // A cover without handlers on top takes the press: nothing below hears of it.
    m_Log.clear();
    // As the newest child of the canvas, the cover lies over the panel and is hit first. The
    // search for a handler goes up from it through its parents, never to what lies beneath.
    MakeFullScreenImage("Cover", m_Canvas);
    Press(kCentre);
    Release();
    EXPECT_TRUE(m_Log.empty());
    EXPECT_TRUE(m_Events->IsPointerOverGameObject());
}

TEST_F(UiEventTest, ADragBeginsPastTheThresholdAndReportsEachMove) {
    GameObject* surface = MakeFullScreenImage("Surface", m_Canvas);
    surface->AddComponent<DragRecorder>(&m_Log);
    Press(kCentre);
    MoveTo(kCentre + Vector2(5, 0));  // inside the threshold
    MoveTo(kCentre + Vector2(20, 0));
    MoveTo(kCentre + Vector2(40, 30));
    Release();  // over the pressed object, but after a drag: no click
    // The move inside the threshold is not made up for: the first delta is 20 - 5 = 15, not the 20
    // from the press. The next is 40 - 20 = 20 across and 30 down.
    EXPECT_EQ(m_Log, (EventLog{"Surface.Down", "Surface.Init", "Surface.Begin", "Surface.Drag 15,0",
                               "Surface.Drag 20,30", "Surface.Up", "Surface.End"}));

    // The surface shrinks (input switched off) mid-drag; the drag under way goes on.
    m_Log.clear();
    Press(kCentre + Vector2(100, 0));
    MoveTo(kCentre + Vector2(120, 0));
    // At a hundredth of its size the surface is no longer under the pointer. The next move still
    // reaches it because the drag stays bound to the object it began on.
    surface->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
    MoveTo(kCentre + Vector2(130, 0));
    Release();
    EXPECT_EQ(m_Log, (EventLog{"Surface.Down", "Surface.Init", "Surface.Begin", "Surface.Drag 20,0",
                               "Surface.Drag 10,0", "Surface.Up", "Surface.End"}));

    // A press on a button inside a draggable list: once the drag begins the button is let go.
    m_Log.clear();
    surface->SetActive(false);
    GameObject* list = MakeImage("List", m_Canvas, {0, 0}, {400, 400});
    list->AddComponent<ListRecorder>(&m_Log);
    MakeImage("Btn", list->rectTransform(), {0, 0}, {100, 100})->AddComponent<ButtonRecorder>(&m_Log);
    Press(kCentre);
    MoveTo(kCentre + Vector2(0, -30));
    MoveTo(kCentre);
    Release();
    // The press is split: Down goes to the button, the drag to the list, which is the nearest drag
    // handler above it. Moving 30 pixels passes the threshold, so the button gets its Up before
    // the list's Begin. Its press is over by then, and the release above it brings neither a
    // second Up nor a click.
    EXPECT_EQ(m_Log, (EventLog{"Btn.Down", "List.Init", "Btn.Up", "List.Begin", "List.Drag 0,-30", "List.Drag 0,30",
                               "List.End"}));
}

TEST_F(UiEventTest, ASwitchedOffEventSystemDeliversNothing) {
    MakeImage("Btn", m_Canvas, {0, 0}, {200, 200})->AddComponent<ButtonRecorder>(&m_Log);
    m_Events->SetEnabled(false);
    Press(kCentre);
    Release();
    EXPECT_TRUE(m_Log.empty());
    EXPECT_FALSE(m_Events->IsPointerOverGameObject());
    EXPECT_EQ(EventSystem::current(), m_Events);  // still reachable, to switch it back on

    // Switched off mid-press: the release is not delivered.
    m_Events->SetEnabled(true);
    Press(kCentre);
    m_Events->SetEnabled(false);
    Release();
    // From here on the log is not cleared, so this Down stays at the head of the later
    // comparisons.
    EXPECT_EQ(m_Log, (EventLog{"Btn.Down"}));

    // Switched on while the pointer is held: that press is ignored until released.
    Press(kCentre);
    m_Events->SetEnabled(true);
    MoveTo(kCentre + Vector2(1, 0));
    Release();
    EXPECT_EQ(m_Log, (EventLog{"Btn.Down"}));

    Frames(30);
    Press(kCentre);
    Release();
    EXPECT_EQ(m_Log, (EventLog{"Btn.Down", "Btn.Down", "Btn.Up", "Btn.Click"}));
}

namespace {

// A 400 x 400 vertical scroll view in the middle of the screen, its 1200-high content top-aligned.
ScrollRect* MakeScrollView(Canvas* pCanvas, RectTransform*& pContent) {
    GameObject* view = GameObject::CreateUI("Scroll", pCanvas->transform());
    view->rectTransform()->SetSizeDelta({400, 400});
    // The content has no image of its own, so this one gives the pointer something to hit anywhere
    // in the view.
    view->AddComponent<Image>();
    view->AddComponent<Mask>();
    GameObject* content = GameObject::CreateUI("Content", view->transform());
    pContent = content->rectTransform();
    // The content hangs from the view's top edge at full width, with its pivot at its own top, so
    // the two tops meet at y = 0. Scrolling towards the end raises y, up to 1200 - 400 = 800,
    // where the bottoms meet.
    pContent->SetAnchors({0, 1}, {1, 1});
    pContent->SetPivot({0.5f, 1});
    pContent->SetSizeDelta({0, 1200});
    pContent->SetAnchoredPosition({0, 0});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(pContent);
    scroll->SetHorizontal(false);
    return scroll;
}

}  // namespace

TEST_F(UiEventTest, AScrollViewFollowsTheFingerThenGlidesToAStop) {
    RectTransform* content = nullptr;
    ScrollRect* scroll = MakeScrollView(m_Canvas, content);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
    Press({540, 1200});
    DragBy({3, -20}, 15);  // 300 px up = 200 UI units; sideways movement is ignored
    EXPECT_NEAR(content->anchoredPosition().y, 200, 1e-3f);
    EXPECT_EQ(content->anchoredPosition().x, 0);
    Release();
    EXPECT_GT(scroll->velocity().y, 0);
    float released = content->anchoredPosition().y;
    Frames(600);
    // The speed has to reach exactly zero, not just fade, or the content could creep on and fail
    // the exact comparison ten frames later.
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
    float settled = content->anchoredPosition().y;
    EXPECT_GT(settled, released + 100);
    EXPECT_LE(settled, 800);  // the content's bottom never passes the view's bottom
    Frames(10);
    EXPECT_EQ(content->anchoredPosition().y, settled);
    // The value runs from 1 at the top to 0 at the bottom over 800 units: content settled at 400
    // would give 0.5.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - settled / 800, 1e-4f);
}

TEST_F(UiEventTest, DraggingPastTheEdgeDependsOnTheMovementType) {
    // The numbers are the content's y after a pull 100 units past the top, first with the finger
    // down, then after letting go. For Elastic, 100 * 0.55 / 400 = 0.1375, and 400 * (1 - 1 /
    // 1.1375) is about 48.4, so the content follows less than half the way and then returns to 0.
    struct Case {
        MovementType type;
        float whileHeld, afterwards;
    } cases[] = {
        {MovementType::Unrestricted, -100, -100},
        // Pulled 100 units out of a 400-unit view, the content follows with resistance.
        {MovementType::Elastic, -400 * (1 - 1 / (1 + 100 * 0.55f / 400)), 0},
        {MovementType::Clamped, 0, 0},
    };
    for (const Case& c : cases) {
        // The reset drops what SetUp made, so each case builds its own canvas and event system and
        // must not use m_Canvas or m_Events.
        World::Get().Reset();
        Canvas* canvas = MakeCanvas("Canvas", 0);
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        RectTransform* content = nullptr;
        ScrollRect* scroll = MakeScrollView(canvas, content);
        scroll->SetMovementType(c.type);
        // Without inertia the content does not glide on after the release, so Unrestricted stays
        // at -100 and only Elastic moves back.
        scroll->SetInertia(false);
        Press({540, 800});
        DragBy({0, 15}, 10);  // 150 px down: 100 units past the top
        EXPECT_NEAR(content->anchoredPosition().y, c.whileHeld, 0.01f) << int(c.type);
        Release();
        Frames(120);
        EXPECT_NEAR(content->anchoredPosition().y, c.afterwards, 0.01f) << int(c.type);
    }
}
