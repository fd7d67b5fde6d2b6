/*
 * Tests the smaller widgets: buttons, the toast, the currency bar and the flying icon. Button
 * tests call the pointer handlers directly, and the button's own hooks, its configured callbacks
 * and a listener on the event hub all append to one list, so a single comparison checks both what
 * was reported and in what order. Time passes only through simulated frames of 1/60 s, which drive
 * tweens, delays and the cool-down. The list and the touch switch are global, so the fixture
 * resets them for each test and the loops do so for each case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/ZelEvents.h"
#include "data/ZelKeys.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"
#include "ui/ComFlyIconTool.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelCurrencyBarControl.h"
#include "ui/ZelTipMessage.h"
#include "ui/ZelWidgetTemplates.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// All recorders share this list, so the order of its entries is the order in which a button
// reported through its different channels.
std::vector<std::string> gCalls;

// A game button that records its extension points.
class RecordingButton : public ZelCommButtonView {
public:
    // Neither this nor the press hook calls the base version; they show only that the button
    // reached the hook, and when.
    void OnBtnClickEvent() override { gCalls.push_back("handler"); }
    void OnBtnPressEvent(bool pDown, engine::PointerEventData&) override {
        gCalls.push_back(pDown ? "down" : "up");
    }
};

// Notes where its object is after the frame's tweens, up to the object's last frame.
class PositionProbe : public engine::Component {
public:
    // Both must be set before the first LateUpdate, which writes through them unchecked. The
    // values are copied out to the test so that the last position can still be read after the
    // object is gone.
    engine::Vector3* world = nullptr;
    engine::Vector3* local = nullptr;
    void LateUpdate() override {
        *world = transform()->position();
        *local = transform()->localPosition();
    }
};

// Records the button hub traffic while it lives.
struct HubRecorder {
    HubRecorder() {
        ZelEvents::uiButtonClickEvent.Add(this, nullptr, [](const std::string& n) { gCalls.push_back("click:" + n); });
        // The suffix tells the edge: "press:Btn:1" for down and "press:Btn:0" for up.
        ZelEvents::uiButtonPressEvent.Add(this, nullptr, [](const std::string& n, bool d) {
            gCalls.push_back("press:" + n + (d ? ":1" : ":0"));
        });
    }
    ~HubRecorder() {
        ZelEvents::uiButtonClickEvent.Remove(this, nullptr);
        ZelEvents::uiButtonPressEvent.Remove(this, nullptr);
    }
};

class WidgetTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        gCalls.clear();
        // Set here and in TearDown, so that a test which ends while touch is off cannot silence
        // the buttons of the next one.
        ZelEvents::enableUiTouch = true;
        RegisterWidgetTemplates();
    }
    void TearDown() override {
        ZelEvents::enableUiTouch = true;
        EngineFixture::TearDown();
    }

    // A recording button named "Btn" whose configured action and callback record too.
    RecordingButton* MakeButton(engine::Vector3 pScale = {1, 1, 1}) {
        engine::GameObject* go = engine::GameObject::CreateUI("Btn");
        // Scale and sprite go in before the button component, because the button takes its resting
        // look when it is created and returns to that look on release.
        go->transform()->SetLocalScale(pScale);
        go->AddComponent<engine::Image>()->SetSprite(m_Normal);
        auto* button = go->AddComponent<RecordingButton>();
        button->buttonName = "Btn";
        button->targetEvent = {[] { gCalls.push_back("action"); }};
        button->OnClickAc = [] { gCalls.push_back("callback"); };
        return button;
    }

    engine::SpriteHandle m_Normal = engine::Sprite::Create("normal", "sdf:roundrect?r=8", {32, 32});
    engine::SpriteHandle m_Pressed = engine::Sprite::Create("pressed", "sdf:circle", {32, 32});
    engine::PointerEventData m_Pointer;
    // As a member it is already listening before SetUp runs and stops only after TearDown.
    HubRecorder m_Hub;
};

// The fixed order is configured action, hub click, callback, handler. handleEvent governs only the
// action and handleNameSignal only the hub click, while switching off handleButtonClick or touch
// silences all four.
TEST_F(WidgetTest, ClickReportsPerFlagInFixedOrder) {
    struct Case {
        const char* what;
        bool handleButtonClick, handleEvent, handleNameSignal, touch;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"everything on", true, true, true, true, {"action", "click:Btn", "callback", "handler"}},
        {"default: no configured action", true, false, true, true, {"click:Btn", "callback", "handler"}},
        {"no name signal", true, true, false, true, {"action", "callback", "handler"}},
        {"click reporting off", false, true, true, true, {}},
        {"touch switched off", true, true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCalls.clear();
        // A new button for each case, because no frames run between the clicks: a reused one would
        // still be in its cool-down and ignore the next click.
        RecordingButton* button = MakeButton();
        button->handleButtonClick = c.handleButtonClick;
        button->handleEvent = c.handleEvent;
        button->handleNameSignal = c.handleNameSignal;
        ZelEvents::enableUiTouch = c.touch;
        button->OnPointerClick(m_Pointer);
        EXPECT_THAT(gCalls, ElementsAreArray(c.expected));
        ZelEvents::enableUiTouch = true;
        engine::Object::DestroyImmediate(button->gameObject());
    }
}

// Name signal, scale and image swap are switched separately, and the press hook runs whichever of
// them is off. Turning touch off suppresses the hook and all feedback.
TEST_F(WidgetTest, PressAndReleaseGiveFeedbackPerFlag) {
    struct Case {
        const char* what;
        bool handleNameSignal, handleScale, handleImage, touch;
        std::vector<std::string> expected;
        float pressedScale;
        bool swapped;
    };
    const Case cases[] = {
        {"defaults with image swap", true, true, true, true, {"press:Btn:1", "down"}, 1.1f, true},
        {"no name signal", false, true, false, true, {"down"}, 1.1f, false},
        {"no scale feedback", true, false, false, true, {"press:Btn:1", "down"}, 1.0f, false},
        {"touch switched off", true, true, true, false, {}, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCalls.clear();
        RecordingButton* button = MakeButton();
        button->handleNameSignal = c.handleNameSignal;
        button->handleScale = c.handleScale;
        button->handleImage = c.handleImage;
        button->toImage = m_Pressed;
        auto* image = button->gameObject()->GetComponent<engine::Image>();
        ZelEvents::enableUiTouch = c.touch;

        button->OnPointerDown(m_Pointer);
        // Ten frames, about 0.17 s, let the scale tween finish; 1.1 is the pressed scale of a
        // button whose toScale was not set.
        Frames(10);
        EXPECT_THAT(gCalls, ElementsAreArray(c.expected));
        EXPECT_FLOAT_EQ(button->transform()->localScale().x, c.pressedScale);
        EXPECT_EQ(image->sprite(), c.swapped ? m_Pressed : m_Normal);

        gCalls.clear();
        button->OnPointerUp(m_Pointer);
        Frames(10);
        // A release reports as many entries as the press did, for instance "press:Btn:0" and "up",
        // and the hook again comes last.
        EXPECT_EQ(gCalls.size(), c.expected.size());
        if (!gCalls.empty()) {
            EXPECT_EQ(gCalls.back(), "up");
        }
        EXPECT_FLOAT_EQ(button->transform()->localScale().x, 1.0f);
        EXPECT_EQ(image->sprite(), m_Normal);
        ZelEvents::enableUiTouch = true;
        engine::Object::DestroyImmediate(button->gameObject());
    }
}

TEST_F(WidgetTest, ReleaseReturnsToTheLookTakenAtCreation) {
    // A resting scale other than 1 is needed here, or going back to the creation scale would look
    // the same as going back to 1.
    RecordingButton* button = MakeButton({0.5f, 0.5f, 0.5f});
    button->toScale = {0.6f, 0.6f, 0.6f};
    button->OnPointerDown(m_Pointer);
    Frames(2);
    // Released before the press tween ends: the scale still settles on the creation scale.
    button->OnPointerUp(m_Pointer);
    Frames(10);
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, 0.5f);

    engine::GameObject* rawGo = engine::GameObject::CreateUI("Raw");
    auto* raw = rawGo->AddComponent<engine::RawImage>();
    raw->SetTexture("tex/normal", {32, 32});
    auto* rawButton = rawGo->AddComponent<ZelCommButtonView>();
    rawButton->handleImage = true;
    rawButton->toImage = m_Pressed;
    // A RawImage shows a texture and not a sprite, so the pressed sprite's texture is put in and
    // the old one restored. No frame runs between the calls and the checks, so both swaps must be
    // immediate.
    rawButton->OnPointerDown(m_Pointer);
    EXPECT_EQ(raw->texture(), m_Pressed->Texture);
    rawButton->OnPointerUp(m_Pointer);
    EXPECT_EQ(raw->texture(), "tex/normal");
}

TEST_F(WidgetTest, CoolDownIgnoresAClickInsideItAndAcceptsOneAfter) {
    RecordingButton* button = MakeButton();
    // Counts handler entries only, since one accepted click adds several entries to the list. The
    // two waits enclose the limit: a click after 0.05 s is refused and one 0.117 s after the first
    // is accepted.
    auto handlerCalls = [] { return std::count(gCalls.begin(), gCalls.end(), "handler"); };
    button->OnPointerClick(m_Pointer);
    Frames(3);  // 0.05 s
    button->OnPointerClick(m_Pointer);
    EXPECT_EQ(handlerCalls(), 1);
    Frames(4);  // 0.117 s after the first
    button->OnPointerClick(m_Pointer);
    EXPECT_EQ(handlerCalls(), 2);
}

TEST_F(WidgetTest, ButtonsAreClickedByNameUntilDestroyed) {
    RecordingButton* button = MakeButton();
    ZelEvents::handleUiButtonEvent.Invoke("Other");
    ZelEvents::handleUiButtonEvent.Invoke("");
    EXPECT_THAT(gCalls, IsEmpty());
    // A click by name reports the same way as a pointer click. The configured action is missing
    // because handleEvent is off by default.
    ZelEvents::handleUiButtonEvent.Invoke("Btn");
    EXPECT_THAT(gCalls, ElementsAre("click:Btn", "callback", "handler"));

    gCalls.clear();
    engine::Object::Destroy(button->gameObject());
    // Ten frames also outlast the cool-down of the click above, so the silence that follows can
    // only come from the button being gone.
    Frames(10);
    ZelEvents::handleUiButtonEvent.Invoke("Btn");
    EXPECT_THAT(gCalls, IsEmpty());

    // A button without a name is never clicked by an empty name.
    RecordingButton* unnamed = MakeButton();
    unnamed->buttonName.clear();
    ZelEvents::handleUiButtonEvent.Invoke("");
    EXPECT_THAT(gCalls, IsEmpty());
}

// The second text comes at 1 s, and the toast is checked at 2.5 s and 3.5 s, which is 1.5 s and
// 2.5 s into the second showing. The test thus needs one showing to last longer than 1.5 s and
// shorter than 2.5 s.
TEST_F(WidgetTest, ToastIsReusedWhileVisibleAndRemovesItselfAtTheEnd) {
    ZelTipMessage::Show("first");
    ZelTipMessage* tip = ZelTipMessage::Instance();
    ASSERT_NE(tip, nullptr);
    engine::Weak<ZelTipMessage> first = tip;
    Frames(60);  // 1 s into the first showing

    ZelTipMessage::Show("second");
    EXPECT_EQ(ZelTipMessage::Instance(), tip);
    EXPECT_EQ(tip->TipText->text(), "second");
    EXPECT_TRUE(tip->TipAnimator->GetCurrentAnimatorStateInfo(0).IsName("play"));

    // The restart keeps it up past the end of the first showing...
    Frames(90);
    EXPECT_TRUE(first.Get());
    // ...and it goes once its own showing ends.
    Frames(60);
    EXPECT_FALSE(first.Get());
    EXPECT_EQ(ZelTipMessage::Instance(), nullptr);

    // The old toast is gone, so this call has to build a new one and not just change a text.
    ZelTipMessage::Show("third");
    ASSERT_NE(ZelTipMessage::Instance(), nullptr);
    EXPECT_EQ(ZelTipMessage::Instance()->TipText->text(), "third");
}

TEST_F(WidgetTest, MissingTemplatesAreLoggedNotFatal) {
    // Takes away the templates that SetUp registered. Show then logs the text it could not
    // display, and Create returns null, which its callers have to check for.
    engine::Resources::Clear();
    LogCapture log;
    ZelTipMessage::Show("lost");
    EXPECT_EQ(ZelTipMessage::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("tip not shown: lost"));
    EXPECT_EQ(ComFlyIconTool::Create(nullptr), nullptr);
}

class CurrencyBarTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Stored values outlive a test, and the spend counters and totals below are compared with
        // exact numbers, so they have to start empty.
        engine::Prefs::DeleteAll();
        engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
    }
    // A bar registered as pName, showing pStart.
    ZelCurrencyBarControl* MakeBar(const std::string& pName, float pStart = 0) {
        engine::GameObject* go = engine::GameObject::CreateUI(pName);
        // Kept inactive while it is filled in, so that name, text field and stored balance are in
        // place when the bar wakes up, registers itself and reads its start value.
        go->SetActive(false);
        auto* text = go->AddComponent<engine::Text>();
        auto* bar = go->AddComponent<ZelCurrencyBarControl>();
        bar->SelfName = pName;
        bar->CurrencyName = "Gem";
        bar->ValueText = text;
        ZelKeys::SetCurrency("Gem", pStart);
        go->SetActive(true);
        Frames(1);
        return bar;
    }
};

// The delay of 0.5 s is 30 frames, so after 29 the bar still shows its start. Another 49 frames
// bring it 0.8 s into the count, where it must not have arrived, and 4 more bring it to 0.87 s,
// where it must have. A count of 5/6 s, or 50 frames, fits between the two.
TEST_F(CurrencyBarTest, CountsToItsValueInAboutFiveSixthsOfASecond) {
    struct Case {
        float start, change, end;
    };
    // In the last case 300 less 500 ends at 0: the balance does not go below zero.
    const Case cases[] = {{0, 10, 10}, {0, 10000, 10000}, {20000, -10000, 10000}, {300, -500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ZelCurrencyBarControl* bar = MakeBar("Bar", c.start);
        // The false keeps the change out of the store, and 0.5 is the wait in seconds before
        // counting starts.
        bar->AddValue(c.change, false, 0.5f);
        Frames(29);
        EXPECT_FLOAT_EQ(bar->CurValue(), c.start);

        float last = c.start;
        bool monotonic = true;
        for (int i = 0; i < 49; ++i) {
            Frames(1);
            // Equal neighbours are allowed; only a step away from the end value fails.
            monotonic = monotonic && (c.end > c.start ? bar->CurValue() >= last : bar->CurValue() <= last);
            last = bar->CurValue();
        }
        EXPECT_TRUE(monotonic);
        EXPECT_NE(bar->CurValue(), c.end);  // 0.8 s
        Frames(4);                          // 0.87 s
        EXPECT_EQ(bar->CurValue(), c.end);
        EXPECT_EQ(bar->ValueText->text(), c.end == 10000 ? "10K" : std::to_string(int(c.end)));
        engine::Object::DestroyImmediate(bar->gameObject());
    }
}

TEST_F(CurrencyBarTest, BarsAreReachedByNameWhileTheyLive) {
    LogCapture log;
    EXPECT_FALSE(ZelCurrencyBarControl::AddCurrency("Nobody", 5, false, 0));
    EXPECT_TRUE(log.Contains("货币增加失败： Nobody   5"));

    ZelCurrencyBarControl* first = MakeBar("Top");
    ZelCurrencyBarControl* second = MakeBar("Top");
    // A second bar under a name already in use is reported in the log and stays unregistered,
    // though it still exists and shows its value.
    EXPECT_TRUE(log.Contains("ZelCurrencyBarControl 已经存在名为[Top]的货币条"));
    EXPECT_FALSE(second->IsRegistered());
    // The name leads to the first bar only. ToValue is the target and changes at once, before any
    // frame has moved the displayed count.
    EXPECT_TRUE(ZelCurrencyBarControl::AddCurrency("Top", 7, false, 0));
    EXPECT_EQ(first->ToValue(), 7);
    EXPECT_EQ(second->ToValue(), 0);

    // The unregistered bar leaving keeps the name; the registered one frees it.
    engine::Object::Destroy(second->gameObject());
    Frames(1);
    EXPECT_EQ(ZelCurrencyBarControl::GetCurrencyBar("Top"), first);
    engine::Object::Destroy(first->gameObject());
    Frames(1);
    EXPECT_EQ(ZelCurrencyBarControl::GetCurrencyBar("Top"), nullptr);
    // The freed name can be taken again. MakeBar sets the stored amount back to 0, so the new
    // bar's target is 3 after the change below.
    ZelCurrencyBarControl* third = MakeBar("Top");
    EXPECT_TRUE(ZelCurrencyBarControl::AddCurrency("Top", 3, false, 0));
    EXPECT_EQ(third->ToValue(), 3);
}

// Of the four changes the first is not saved, which leaves three notices, each with the currency
// name "Gem" and not the bar name "Gems". Two of the saved ones, -10 and -1, are spends, so the
// counter ends at 2.
TEST_F(CurrencyBarTest, SavedChangesAreAnnouncedAndGemSpendsCounted) {
    ZelCurrencyBarControl* bar = MakeBar("Gems", 100);
    std::vector<std::string> changed;
    ZelEvents::CurrencyValueChangedAc.Add(this, nullptr, [&](const std::string& n) { changed.push_back(n); });
    bar->AddValue(-10, false, 0);
    bar->AddValue(-10, true, 0);
    bar->AddValue(5, true, 0);
    bar->AddValue(-1, true, 0);
    // The handler holds a reference to a local, so it must be gone before the test returns.
    ZelEvents::CurrencyValueChangedAc.Remove(this, nullptr);
    EXPECT_THAT(changed, ElementsAre("Gem", "Gem", "Gem"));
    EXPECT_EQ(engine::Prefs::GetInt("SpendCount_Gem"), 2);
}

// The stored balance runs 100, 150, 120 and then 0, since spending 500 stops at zero; the unsaved
// 1000 never reaches it. The cost total still takes the full amounts, 30 + 500 = 530, and not just
// the 120 that were left.
TEST_F(CurrencyBarTest, SavedChangesReachTheStoreAndItsTotals) {
    // Set before any change is saved, because the level is part of the keys under which the totals
    // are kept, here the final 4.
    engine::Prefs::SetInt("curLevel", 4);
    ZelCurrencyBarControl* bar = MakeBar("Gems", 100);
    EXPECT_EQ(bar->ValueText->text(), "100");
    bar->AddValue(50, true, 0);
    bar->AddValue(-30, true, 0);
    bar->AddValue(-500, true, 0);
    bar->AddValue(1000, false, 0);
    EXPECT_FLOAT_EQ(ZelKeys::GetCurrency("Gem"), 0);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("ComCurrencyAm_AllEarn_Gem_1_4"), 50);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("ComCurrencyAm_AllCost_Gem_1_4"), 530);

    // A stored balance past the bar's range is counted from the bar's end; the counter of
    // spends stops at its largest value.
    ZelKeys::SetCurrency("Gem", 1e20f);
    engine::Prefs::SetInt("SpendCount_Gem", INT_MAX);
    // The balance was changed in the store behind the bar's back, and this makes the bar read it
    // again.
    ZelEvents::CurrencyForceInitAc.Invoke();
    EXPECT_EQ(bar->ToValue(), ZelCurrencyBarControl::kMaxValue);
    bar->AddValue(-1, true, 0);
    EXPECT_EQ(engine::Prefs::GetInt("SpendCount_Gem"), INT_MAX);
    EXPECT_FLOAT_EQ(ZelKeys::GetCurrency("Gem"), ZelCurrencyBarControl::kMaxValue - 1);
}

// 999.6 becomes "1000" and not "1,000", so the form is chosen before rounding. 2147483648 is one
// more than a 32-bit int can hold and gives "2.14B", cut and not rounded up to 2.15. With the
// short style off there is no grouping or suffix, and 2.5 rounds up to 3.
TEST_F(CurrencyBarTest, TextStyles) {
    ZelCurrencyBarControl* bar = MakeBar("Style");
    struct Case {
        bool km;
        float value;
        const char* text;
    };
    const Case cases[] = {{true, 999.6f, "1000"},        {true, 9999, "9,999"},       {true, 1234567, "1.23M"},
                          {true, 0, "0"},              {false, 1234567, "1234567"}, {false, 2.5f, "3"},
                          {true, 2147483648.0f, "2.14B"}};
    for (const Case& c : cases) {
        bar->UseTextKMStyle = c.km;
        bar->UpdateText(c.value);
        EXPECT_EQ(bar->ValueText->text(), c.text) << c.value;
    }
}

TEST_F(WidgetTest, FlyIconReachesItsTargetAndIsRemoved) {
    struct Case {
        bool world, destroy;
    };
    engine::GameObject* parent = engine::GameObject::CreateUI("Parent");
    // The parent is moved off the origin so that world and local positions differ; otherwise the
    // two kinds of end position could not be told apart.
    parent->transform()->SetLocalPosition({100, 50, 0});
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << "world " << c.world << " destroy " << c.destroy);
        ComFlyIconTool* icon = ComFlyIconTool::Create(parent->transform());
        ASSERT_NE(icon, nullptr);
        engine::Weak<engine::GameObject> go = icon->gameObject();
        icon->StartPos = {-40, 30, 0};
        icon->EndPos = {300, 400, 0};
        icon->IsWorldEndPos = c.world;
        icon->MoveDelayTime = 0.2f;
        icon->DestoryOnEnd = c.destroy;
        icon->StartFly();
        engine::Vector3 world{}, local{};
        auto* probe = icon->gameObject()->AddComponent<PositionProbe>();
        probe->world = &world;
        probe->local = &local;
        Frames(10);  // still waiting for its delay
        // Ten frames are 0.167 s, less than the 0.2 s delay. The start is a local position even
        // when the end is given in world space.
        EXPECT_EQ(local, icon->StartPos);
        // Stops as soon as the icon has removed itself; an icon that stays runs the full 60
        // frames, one second.
        for (int i = 0; i < 60 && go.Get(); ++i) Frames(1);
        // Read from the probe's copies, because the icon itself may no longer exist.
        const engine::Vector3 end = c.world ? world : local;
        EXPECT_NEAR(end.x, 300, 1e-3);
        EXPECT_NEAR(end.y, 400, 1e-3);
        EXPECT_EQ(go.Get() == nullptr, c.destroy);
        if (go.Get()) engine::Object::DestroyImmediate(go.Get());
    }
}

}  // namespace
