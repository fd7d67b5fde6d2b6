/*
 * Takes popups through the states Created, Showing, Shown, Hiding and on to destruction, and
 * checks which requests each state accepts, what the dialog manager tracks and which notices go
 * out. The fixture sets up a back-key service, a root for popups, a manager that opens into it and
 * a few templates. Tests open a popup through the manager, run simulated frames until it reaches
 * the wanted state, act on it, and run frames again until it is gone. Since a popup ends itself,
 * tests hold it by weak handle and read results from a shared journal and from event listeners
 * that outlive it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/IBackEventLister.h"
#include "app/ZelBackEventService.h"
#include "app/ZelEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"
#include "ui/ZelConfirmPopup.h"
#include "ui/ZelDialogManager.h"
#include "ui/ZelPopupBase.h"
#include "ui/ZelPopupTemplates.h"

namespace {

// What test popups report, kept outside them so it survives their destruction.
struct Journal {
    int showFinished = 0;
    int destroyed = 0;
};
// Shared by all tests here. SetUp zeroes it, and the loops that compare exact counts zero it again
// on each pass, or popups of earlier passes would be counted too.
Journal gJournal;

// A popup with one own button, "CloseBtn", that closes it.
class TestPopup : public ZelPopupBase {
public:
    // The base runs first, so the count rises only once its own handling of the finished show has
    // returned.
    void ProcessShowFinished() override {
        ZelPopupBase::ProcessShowFinished();
        ++gJournal.showFinished;
    }
    // Counts before handing over to the base, so nothing here touches the popup after the base has
    // started to end it. A popup destroyed along with its parent does not come through here, which
    // is why one test can expect this count to stay 0.
    void DestroyPopup() override {
        ++gJournal.destroyed;
        ZelPopupBase::DestroyPopup();
    }
    // Only the exact name closes; other names fall through without effect. Send calls this
    // directly for the OwnButton request instead of tapping a real button.
    void ClickChildBtn(const std::string& pName) override {
        if (pName == "CloseBtn") ClosePopup();
    }
};

// Registered before a popup opens, so its call count shows whether the back key got past the popup
// to an older listener.
struct CountingLister : IBackEventLister {
    int calls = 0;
    bool ProcessBackKeyEvent() override {
        ++calls;
        return true;
    }
};

// Listens to the popup notifications while it lives.
struct Notices {
    std::vector<std::string> showed, closed;
    // Optional hook, run inside the closed notice after the key is stored, so that a test can look
    // at the manager at that very moment.
    std::function<void(const std::string&)> onClosed;
    // Each subscription is identified by this object plus the address of the list it fills, and
    // the destructor must pass the same pairs to Remove. The lambdas capture this, so a
    // subscription left behind would write into a dead object.
    Notices() {
        ZelEvents::popupShowedEvent.Add(this, &showed, [this](const std::string& k) { showed.push_back(k); });
        ZelEvents::popupClosedEvent.Add(this, &closed, [this](const std::string& k) {
            closed.push_back(k);
            if (onClosed) onClosed(k);
        });
    }
    ~Notices() {
        ZelEvents::popupShowedEvent.Remove(this, &showed);
        ZelEvents::popupClosedEvent.Remove(this, &closed);
    }
};

// Gives each test a manager that opens popups into m_Parent, and three templates: TestPopup with
// the key "test", QuickPopup with both animations off, and PlainPanel, which builds an object
// without any popup component.
class PopupTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        gJournal = {};
        // Has to exist before a test starts, because tests reach the service through its static
        // Instance without a null check.
        engine::GameObject::Create("Services")->AddComponent<ZelBackEventService>();
        engine::GameObject* parent = engine::GameObject::CreateUI("PopupRoot");
        parent->rectTransform()->StretchFull();
        m_Parent = parent->transform();
        m_Manager = ZelDialogManager::CreateIn(m_Parent);
        RegisterPopupTemplates();
        engine::Resources::RegisterTemplate("TestPopup", [](engine::Transform* pParent) {
            ZelPopupFrame frame = BuildPopupFrame("TestPopup", pParent, {400, 300}, "Test");
            // This key is what the showed and closed notices carry, hence the "test" that the
            // notice checks expect.
            FinishPopupFrame<TestPopup>(frame, [](TestPopup& pPopup) { pPopup.popupKey = "test"; });
            return frame.Root;
        });
        engine::Resources::RegisterTemplate("QuickPopup", [](engine::Transform* pParent) {
            ZelPopupFrame frame = BuildPopupFrame("QuickPopup", pParent, {400, 300}, "Quick");
            FinishPopupFrame<TestPopup>(frame, [](TestPopup& pPopup) {
                pPopup.useAlpha = false;
                pPopup.useScale = false;
            });
            return frame.Root;
        });
        engine::Resources::RegisterTemplate("PlainPanel", [](engine::Transform* pParent) {
            return engine::GameObject::CreateUI("PlainPanel", pParent);
        });
    }

    // Comes back null for an empty or unknown path. Tests that run a popup to its end store the
    // result in a Weak, since the raw pointer dangles once the popup is gone.
    TestPopup* Open(const std::string& pPath = "TestPopup") {
        return m_Manager->CreatePopup<TestPopup>(pPath, false);
    }
    // Runs frames until the popup reaches pState (at most two seconds of frames).
    void RunUntil(const engine::Weak<ZelPopupBase>& pPopup, ZelPopupState pState) {
        // No frame runs if the state is already right. Running out of frames is not reported, so a
        // caller that depends on the state has to check it afterwards.
        for (int i = 0; i < 120; ++i) {
            ZelPopupBase* popup = pPopup.Get();
            if (!popup || popup->State() == pState) return;
            Frames(1);
        }
    }
    // Gives up just as quietly after 120 frames; the caller's next checks have to notice a popup
    // that is still there.
    void RunUntilGone(const engine::Weak<ZelPopupBase>& pPopup) {
        for (int i = 0; i < 120 && pPopup.Get(); ++i) Frames(1);
    }

    engine::Transform* m_Parent = nullptr;
    ZelDialogManager* m_Manager = nullptr;
};

enum class Request { OwnButton, BaseClosePop, BackKey, ForceClose, RemoveAll };

// Only OwnButton and ForceClose act on pPopup itself. The other three go through a shared event or
// the back service and reach whatever is listening, so with several popups open they may affect
// others.
void Send(Request pRequest, ZelPopupBase* pPopup) {
    switch (pRequest) {
        case Request::OwnButton: pPopup->ClickChildBtn("CloseBtn"); break;
        case Request::BaseClosePop: ZelEvents::uiButtonClickEvent.Invoke("BaseClosePop"); break;
        case Request::BackKey: ZelBackEventService::Instance->ProcessBackEvent(); break;
        case Request::ForceClose: pPopup->ForceClosePopup(); break;
        case Request::RemoveAll: ZelEvents::removeClosedEvent.Invoke(); break;
    }
}

// Crosses five requests with four phases, 20 passes in all. A request sent in Shown must move the
// popup to Hiding; sent in another phase it must leave the state as it was.
TEST_F(PopupTest, CloseRequestsAreAcceptedOnlyWhileShown) {
    const Request requests[] = {Request::OwnButton, Request::BaseClosePop, Request::BackKey, Request::ForceClose,
                                Request::RemoveAll};
    const ZelPopupState phases[] = {ZelPopupState::Created, ZelPopupState::Showing, ZelPopupState::Shown,
                                    ZelPopupState::Hiding};
    for (Request request : requests) {
        for (ZelPopupState phase : phases) {
            SCOPED_TRACE("request " + std::to_string(int(request)) + " in phase " + std::to_string(int(phase)));
            gJournal = {};
            CountingLister older;
            // Added before Open so that it is older than the popup in the service. It is a local
            // of this pass, so it has to be removed again before the pass ends.
            ZelBackEventService::Instance->AddListener(&older);
            Notices notices;
            engine::Weak<ZelPopupBase> popup = Open();
            // Shown and Hiding are reached by way of Showing, and Created means that no frame has
            // run. Hiding is entered by a separate ClosePopup, so the request sent next meets a
            // popup that is already closing.
            if (phase != ZelPopupState::Created) RunUntil(popup, ZelPopupState::Showing);
            if (phase == ZelPopupState::Shown || phase == ZelPopupState::Hiding) RunUntil(popup, ZelPopupState::Shown);
            if (phase == ZelPopupState::Hiding) popup->ClosePopup();
            ASSERT_EQ(popup->State(), phase);

            Send(request, popup.Get());

            EXPECT_EQ(popup->State(), phase == ZelPopupState::Shown ? ZelPopupState::Hiding : phase);
            // A popup that has begun showing keeps the back key from everything older; before its
            // first frame it is not listening yet.
            if (request == Request::BackKey) {
                EXPECT_EQ(older.calls, phase == ZelPopupState::Created ? 1 : 0);
            }
            if (phase == ZelPopupState::Created || phase == ZelPopupState::Showing) {
                RunUntil(popup, ZelPopupState::Shown);
                // Half a second more in Shown proves that the early request was dropped and not
                // merely put off until the popup could accept it.
                Frames(30);
                EXPECT_EQ(popup->State(), ZelPopupState::Shown) << "an ignored request must leave the popup open";
                popup->ClosePopup();
            }
            RunUntilGone(popup);
            EXPECT_FALSE(popup.Get());
            // One destruction and one notice whichever way the popup was closed, also when a
            // second request arrived during Hiding.
            EXPECT_EQ(gJournal.destroyed, 1);
            EXPECT_EQ(notices.closed, std::vector<std::string>{"test"});
            ZelBackEventService::Instance->RemoveListener(&older);
        }
    }
}

// Follows one popup through its life. The content group blocks raycasts only in Shown, while the
// background group is at full alpha from the first frame and back at 0 as soon as closing begins.
TEST_F(PopupTest, ContentTakesTouchesOnlyWhileShownOverADimmedBackground) {
    Notices notices;
    engine::Weak<ZelPopupBase> popup = Open();
    engine::CanvasGroup* content = popup->scaleParent.Get();
    engine::GameObject* bg = popup->bgCanvas->gameObject();
    // The dimming, 230/255 or about 0.9, sits in the image's colour. The 1 and 0 checked further
    // down belong to the CanvasGroup on the same object, which is a separate value.
    EXPECT_EQ(bg->GetComponent<engine::Image>()->color(), (engine::Color{0, 0, 0, 230.0f / 255.0f}));
    EXPECT_FALSE(content->blocksRaycasts());

    Frames(1);
    EXPECT_EQ(notices.showed, std::vector<std::string>{"test"});
    EXPECT_EQ(bg->GetComponent<engine::CanvasGroup>()->alpha(), 1.0f);
    EXPECT_FALSE(content->blocksRaycasts());
    EXPECT_FALSE(popup->handleBackEvent);

    RunUntil(popup, ZelPopupState::Shown);
    EXPECT_TRUE(popup->handleBackEvent);
    EXPECT_TRUE(content->blocksRaycasts());
    EXPECT_EQ(content->alpha(), 1.0f);
    // Compared exactly, like the alpha above: the animation has to land on its end values and not
    // just close to them.
    EXPECT_EQ(content->transform()->localScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(gJournal.showFinished, 1);

    popup->ClosePopup();
    // No frame runs between ClosePopup and these checks, so closing has to cut off input at once
    // and not when the hide animation ends.
    EXPECT_FALSE(popup->handleBackEvent);
    EXPECT_FALSE(content->blocksRaycasts());
    EXPECT_EQ(bg->GetComponent<engine::CanvasGroup>()->alpha(), 0.0f);
    RunUntilGone(popup);
    EXPECT_EQ(gJournal.destroyed, 1);
}

TEST_F(PopupTest, AnimTimeCoversTheEnabledAnimations) {
    struct Case {
        bool useAlpha;
        float alphaTime;
        bool useScale;
        float scaleTime;
        float templateAnimTime;
        float expected;
    };
    const Case cases[] = {
        {true, 0.3f, true, 0.3f, 0, 0.3f},   {true, 0.5f, true, 0.2f, 0, 0.5f}, {true, 0.2f, true, 0.6f, 0, 0.6f},
        {false, 0.5f, true, 0.2f, 0, 0.2f},  {true, 0.4f, false, 0.9f, 0, 0.4f}, {false, 0.5f, false, 0.9f, 0, 0},
        {false, 0.5f, false, 0.9f, 1.5f, 1.5f}, {true, 0.3f, true, 0.3f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Each pass registers the same name again, and Open has to use the newest builder. The
        // case is captured by value, so the stored builder does not depend on the loop variable.
        engine::Resources::RegisterTemplate("Timed", [c](engine::Transform* pParent) {
            ZelPopupFrame frame = BuildPopupFrame("Timed", pParent, {400, 300}, "");
            FinishPopupFrame<TestPopup>(frame, [c](TestPopup& p) {
                p.useAlpha = c.useAlpha;
                p.alphaTime = c.alphaTime;
                p.useScale = c.useScale;
                p.scaleTime = c.scaleTime;
                p.animTime = c.templateAnimTime;
            });
            return frame.Root;
        });
        TestPopup* popup = Open("Timed");
        // No frame has run yet, so animTime must be settled by the time Open returns.
        EXPECT_FLOAT_EQ(popup->animTime, c.expected) << c.alphaTime << " " << c.scaleTime << " " << c.templateAnimTime;
        // Destroyed directly, so that the test need not wait for show and hide; the frame after it
        // lets the deferred destruction happen.
        engine::Object::Destroy(popup->gameObject());
        Frames(1);
    }
}

// With an animTime of 0, one frame after opening is enough to reach Shown, and one frame after
// ClosePopup is enough for the popup and its entry in the manager to be gone.
TEST_F(PopupTest, WithoutAnimationAPopupShowsAndGoesOnTheNextDelayedCall) {
    engine::Weak<ZelPopupBase> popup = Open("QuickPopup");
    EXPECT_EQ(popup->animTime, 0.0f);
    Frames(1);
    EXPECT_EQ(popup->State(), ZelPopupState::Shown);
    popup->ClosePopup();
    Frames(1);
    EXPECT_FALSE(popup.Get());
    EXPECT_FALSE(m_Manager->hasPopup());
}

// Either flag is enough to be tracked; only a popup that has a parent and was not asked onto the
// list stays untracked. One with a parent must also come last among its siblings and fill its
// anchors with zero offsets.
TEST_F(PopupTest, TrackingFollowsTheParentAndListFlags) {
    struct Case {
        bool noParent, addToList, tracked;
    };
    for (const Case c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true},
                         Case{true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.noParent) + std::to_string(c.addToList));
        engine::GameObject* root = m_Manager->CreateNewDialog("TestPopup", c.noParent, c.addToList);
        ASSERT_TRUE(root->GetComponent<TestPopup>());
        EXPECT_EQ(m_Manager->hasPopup(), c.tracked);
        if (c.noParent) {
            EXPECT_EQ(root->transform()->parent(), nullptr);
        } else {
            EXPECT_EQ(root->transform()->parent(), m_Parent);
            EXPECT_EQ(root->transform()->GetSiblingIndex(), m_Parent->childCount() - 1);
            EXPECT_EQ(root->rectTransform()->offsetMin(), (engine::Vector2{0, 0}));
            EXPECT_EQ(root->rectTransform()->offsetMax(), (engine::Vector2{0, 0}));
        }
        // The popup is destroyed without being closed, so the manager has to drop the entry
        // without any closing step to tell it.
        engine::Object::Destroy(root);
        Frames(1);
        EXPECT_FALSE(m_Manager->hasPopup());
    }
}

// CreateNewDialog does not return null on failure but an object whose name tells the reason.
// PlainPanel builds under its own name, yet holds no popup, so asking for the list does not get it
// tracked. CreatePopup and ShowPop promise a popup type and return null instead.
TEST_F(PopupTest, FailedRequestsYieldNamedEmptyObjectsThatAreNotTracked) {
    struct Case {
        std::function<engine::GameObject*()> make;
        std::string name;
    };
    const Case cases[] = {
        {[this] { return m_Manager->CreateNewDialog("", false, true); }, "path is null"},
        {[this] { return m_Manager->CreateNewDialog("NoSuchPopup", true, true); }, "prefab is null"},
        {[this] { return m_Manager->CreateNewDialog(engine::Resources::TemplateBuilder{}); }, "target_prefab_is_null"},
        {[this] { return m_Manager->CreateNewDialogNoParent(engine::Resources::TemplateBuilder{}, true); },
         "target_prefab_is_null"},
        {[this] { return m_Manager->CreateNewDialog("PlainPanel", false, true); }, "PlainPanel"},
    };
    for (const Case& c : cases) {
        engine::GameObject* made = c.make();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->name(), c.name);
        EXPECT_FALSE(m_Manager->hasPopup()) << c.name;
    }
    EXPECT_EQ(m_Manager->CreatePopup<TestPopup>("", false), nullptr);
    EXPECT_EQ(m_Manager->CreatePopup<TestPopup>("NoSuchPopup", false), nullptr);
    // This template does exist, but its popup is a TestPopup and not a ZelConfirmPopup, so there
    // is nothing of the right type to return.
    EXPECT_EQ(ZelConfirmPopup::ShowPop("TestPopup", true), nullptr);
}

TEST_F(PopupTest, APopupIsTrackedOnceWithItsTemplateNameOldestFirst) {
    engine::GameObject* first = m_Manager->CreateNewDialog("TestPopup", false, true);
    m_Manager->CreateNewDialog("QuickPopup", true, false);
    // Already on the list through its flag. Adding it again must neither make a second entry nor
    // move it behind QuickPopup.
    m_Manager->AddToDialogList(first);
    EXPECT_EQ(m_Manager->TrackedTemplateNames(), (std::vector<std::string>{"TestPopup", "QuickPopup"}));
    engine::Object::Destroy(first);
    Frames(1);
    EXPECT_EQ(m_Manager->TrackedTemplateNames(), std::vector<std::string>{"QuickPopup"});
}

// The closed notice goes out while the manager still counts the popup: a handler sees hasPopup as
// true, and right after that frame it is false.
TEST_F(PopupTest, HasPopupHoldsWhileTheClosedNoticeOfTheLastPopupRuns) {
    Notices notices;
    std::vector<bool> seen;
    notices.onClosed = [&](const std::string&) { seen.push_back(m_Manager->hasPopup()); };
    engine::Weak<ZelPopupBase> popup = Open();
    RunUntil(popup, ZelPopupState::Shown);
    popup->ClosePopup();
    // Testing the popup as well ends the loop if it goes without a notice; seen is then empty and
    // the check below fails.
    while (notices.closed.empty() && popup.Get()) {
        EXPECT_TRUE(m_Manager->hasPopup());
        Frames(1);
    }
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(m_Manager->hasPopup());
}

// The event names no popup, so each shown one takes it, unlike the back key, which stops at the
// newest.
TEST_F(PopupTest, OneBaseClosePopClosesEveryShownPopup) {
    engine::Weak<ZelPopupBase> a = Open();
    engine::Weak<ZelPopupBase> b = Open();
    // Both were opened with the same timing and a came first, so waiting for b covers both; the
    // assertion confirms it.
    RunUntil(b, ZelPopupState::Shown);
    ASSERT_EQ(a->State(), ZelPopupState::Shown);
    ZelEvents::uiButtonClickEvent.Invoke("BaseClosePop");
    EXPECT_EQ(a->State(), ZelPopupState::Hiding);
    EXPECT_EQ(b->State(), ZelPopupState::Hiding);
    RunUntilGone(b);
    EXPECT_FALSE(a.Get());
    EXPECT_FALSE(m_Manager->hasPopup());
}

TEST_F(PopupTest, BackKeyClosesOnlyTheNewestPopup) {
    engine::Weak<ZelPopupBase> older = Open();
    engine::Weak<ZelPopupBase> newer = Open();
    RunUntil(newer, ZelPopupState::Shown);
    ZelBackEventService::Instance->ProcessBackEvent();
    EXPECT_EQ(newer->State(), ZelPopupState::Hiding);
    EXPECT_EQ(older->State(), ZelPopupState::Shown);
    // The closing popup still holds the key until it is gone.
    ZelBackEventService::Instance->ProcessBackEvent();
    EXPECT_EQ(older->State(), ZelPopupState::Shown);
    // Only once newer is gone does the third press get through to older and start closing it.
    RunUntilGone(newer);
    ZelBackEventService::Instance->ProcessBackEvent();
    EXPECT_EQ(older->State(), ZelPopupState::Hiding);
}

// The confirm popup opened at the scene root on its own canvas, pressed through real taps.
class ConfirmPopupTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        // The screen size is global, so it is saved here and put back in TearDown, or later tests
        // would run at 720 by 1280.
        m_ScreenWidth = engine::Screen::width();
        m_ScreenHeight = engine::Screen::height();
        engine::Screen::SetSize(720, 1280);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }
    void TearDown() override {
        PopupTest::TearDown();
        engine::Screen::SetSize(m_ScreenWidth, m_ScreenHeight);
    }
    // Presses and releases the pointer over the centre of the named button.
    void Tap(engine::GameObject* pPopup, const std::string& pButton) {
        // A failed assertion returns from Tap alone, so the calling test carries on and has to
        // notice the missing tap by its effects.
        engine::Transform* button = pPopup->transform()->Find("Content/Panel/" + pButton);
        ASSERT_TRUE(button);
        engine::Vector3 corners[4];
        static_cast<engine::RectTransform*>(button)->GetWorldCorners(corners);
        // Corners 0 and 2 lie opposite each other, so their mean is the centre. The pointer's y is
        // counted from the other edge: on a screen 1280 high, a centre at y 400 is fed as 880.
        engine::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
        engine::Input::FeedPointerPosition({centre.x, float(engine::Screen::height()) - centre.y});
        engine::Input::FeedPointerButton(true);
        // Press and release get a frame each, so that both changes are seen; a tap therefore costs
        // two frames.
        Frames(1);
        engine::Input::FeedPointerButton(false);
        Frames(1);
    }
    int m_ScreenWidth = 0, m_ScreenHeight = 0;
};

// Each act must put the shown popup into Hiding without an answer yet, and exactly one answer must
// have arrived once it is gone. In the last case yes follows no, and the first choice stands.
TEST_F(ConfirmPopupTest, AnswersOnceAfterTheHideAnimation) {
    using Act = std::function<void(engine::GameObject*)>;
    struct Case {
        std::string name;
        Act act;
        bool answer;
    };
    const Act back = [](engine::GameObject*) { ZelBackEventService::Instance->ProcessBackEvent(); };
    const Case cases[] = {
        {"back key", back, false},
        {"no button", [this](engine::GameObject* p) { Tap(p, "NoBtn"); }, false},
        {"yes button", [this](engine::GameObject* p) { Tap(p, "YesBtn"); }, true},
        {"yes pressed while closing after no",
         [this](engine::GameObject* p) {
             Tap(p, "NoBtn");
             Tap(p, "YesBtn");
             // The tap before it may not reach the button at all, because content stops blocking
             // raycasts on closing. The direct call makes sure the popup itself refuses the late
             // yes.
             p->GetComponent<ZelConfirmPopup>()->ClickChildBtn("YesBtn");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> answers;
        ZelConfirmPopup* raw = ZelConfirmPopup::ShowPop(ZelConfirmPopup::TemplatePath, true);
        ASSERT_TRUE(raw);
        // The answer comes at the end of the popup's life, so it is collected in a list outside
        // the popup.
        raw->resAc.Add(&answers, nullptr, [&answers](bool pYes) { answers.push_back(pYes); });
        engine::Weak<ZelPopupBase> popup = raw;
        engine::GameObject* root = raw->gameObject();
        EXPECT_EQ(root->transform()->parent(), nullptr);
        EXPECT_TRUE(m_Manager->hasPopup());

        // Taps during the show animation land on the background and change nothing.
        Frames(1);
        Tap(root, "YesBtn");
        // Three frames, 0.05 s, have passed since opening, so this also needs a show animation
        // longer than that.
        ASSERT_EQ(popup->State(), ZelPopupState::Showing);
        RunUntil(popup, ZelPopupState::Shown);
        c.act(root);
        ASSERT_TRUE(popup.Get());
        EXPECT_EQ(popup->State(), ZelPopupState::Hiding);
        EXPECT_TRUE(answers.empty());
        RunUntilGone(popup);
        EXPECT_EQ(answers, std::vector<bool>{c.answer});
    }
}

// Destroys the popup through its parent while its show or hide step is still pending. That step
// must then do nothing: no finished show, no DestroyPopup call, no closed notice, and no entry
// left with the manager or the back service.
TEST_F(PopupTest, PopupDestroyedBeforeItsDelayedStepIsLeftAlone) {
    for (ZelPopupState phase : {ZelPopupState::Showing, ZelPopupState::Hiding}) {
        SCOPED_TRACE(int(phase));
        gJournal = {};
        Notices notices;
        engine::Weak<ZelPopupBase> popup = Open();
        RunUntil(popup, ZelPopupState::Showing);
        if (phase == ZelPopupState::Hiding) {
            RunUntil(popup, ZelPopupState::Shown);
            popup->ClosePopup();
        }
        // This is 0 in the Showing pass but already 1 in the Hiding pass, where the popup was
        // fully shown first.
        const int shownBefore = gJournal.showFinished;
        // A scene rebuild takes the popup layer with it.
        engine::Object::DestroyImmediate(m_Parent->gameObject());
        Frames(60);
        EXPECT_FALSE(popup.Get());
        EXPECT_EQ(gJournal.showFinished, shownBefore);
        EXPECT_EQ(gJournal.destroyed, 0);
        EXPECT_TRUE(notices.closed.empty());
        EXPECT_FALSE(m_Manager->hasPopup());
        EXPECT_TRUE(ZelBackEventService::Instance->Listeners().empty());

        // The manager outlives its popup root, so the next pass has to give it a new one; m_Parent
        // still points at the destroyed transform until then.
        engine::GameObject* parent = engine::GameObject::CreateUI("PopupRoot");
        m_Parent = parent->transform();
        m_Manager->uiParent = m_Parent;
    }
}

TEST_F(PopupTest, ASecondManagerRemovesItself) {
    engine::GameObject* other = engine::GameObject::Create("Other");
    other->AddComponent<ZelDialogManager>();
    Frames(1);
    EXPECT_EQ(ZelDialogManager::Instance, m_Manager);
    // Only the surplus component goes; the object that carried it stays.
    EXPECT_EQ(other->GetComponent<ZelDialogManager>(), nullptr);
    // With a manager in place CreateIn returns that one, even for a null parent.
    EXPECT_EQ(ZelDialogManager::CreateIn(nullptr), m_Manager);
}

}  // namespace
