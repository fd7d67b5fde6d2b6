/*
 * Checks the event type the game uses for its global hubs, then the hubs themselves. A handler is
 * identified by a target together with a method or id, and adding, removing and raising all work
 * on that pair. The first tests use local events; the later ones use the static hubs in ZelEvents
 * and GameEvents, whose handlers and values persist from test to test, so whatever is added there
 * has to be removed again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameEvents.h"
#include "app/ZelEvents.h"

namespace {

using Calls = std::vector<std::string>;

// Has two methods of the same signature, so a test can tell removal by target and method from
// removal by target alone.
struct Listener {
    Calls* calls;
    std::string name;
    void On(const std::string& pText) { calls->push_back(name + ":" + pText); }
    void Other(const std::string& pText) { calls->push_back(name + ".Other:" + pText); }
};

// A free handler has no target to carry its list, so it writes through this pointer. It is not
// checked for null and must be set before the event is raised.
Calls* gFreeCalls = nullptr;
void FreeHandler(const std::string& pText) { gFreeCalls->push_back("free:" + pText); }

TEST(ZelAction, CallsHandlersInOrderAndRemovesTheLastEqualPair) {
    Calls calls;
    gFreeCalls = &calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
    ZelAction<const std::string&> event;
    event.Add<&Listener::On>(&a);
    event.Add<&Listener::On>(&b);
    event.Add<&Listener::Other>(&a);
    event.Add<&FreeHandler>();
    // The same pair a second time: it is stored twice and called twice, in the first and the last
    // place.
    event.Add<&Listener::On>(&a);
    event.Invoke("1");
    EXPECT_EQ(calls, (Calls{"a:1", "b:1", "a.Other:1", "free:1", "a:1"}));

    // The last (a, On) goes, not the first; the same target with another method stays.
    event.Remove<&Listener::On>(&a);
    event.Remove<&FreeHandler>();
    calls.clear();
    event.Invoke("2");
    EXPECT_EQ(calls, (Calls{"a:2", "b:2", "a.Other:2"}));

    // Removing what is not there changes nothing; a pair added twice needs two removals.
    event.Remove<&FreeHandler>();
    event.Add<&Listener::On>(&b);
    event.Remove<&Listener::On>(&b);
    // b was registered once before and once more just now, so one removal leaves one. The next
    // brings it to none, and the third finds nothing to remove.
    EXPECT_EQ(event.CountOf<&Listener::On>(&b), 1u);
    event.Remove<&Listener::On>(&b);
    event.Remove<&Listener::On>(&b);
    calls.clear();
    event.Invoke("3");
    EXPECT_EQ(calls, (Calls{"a:3", "a.Other:3"}));
}

// Covers a handler that removes itself, one that removes a later handler, and one that adds a new
// one, all during the same raise.
TEST(ZelAction, HandlersMayChangeTheListWhileItIsRaised) {
    Calls calls;
    ZelAction<int> event;
    int key = 0;
    // Serves only as an address to register under; its methods are not called here.
    Listener late{&calls, "late"};
    event.Add(&key, &key, [&](int pValue) {
        calls.push_back("self:" + std::to_string(pValue));
        event.Remove(&key, &key);
    });
    event.Add(&calls, &calls, [&](int pValue) {
        calls.push_back("killer:" + std::to_string(pValue));
        event.Remove(&late, &late);
        // Registered under calls and key, a different pair from the running handler's calls and
        // calls, so the two can be told apart.
        event.Add(&calls, &key, [&](int pInner) { calls.push_back("added:" + std::to_string(pInner)); });
    });
    event.Add(&late, &late, [&](int pValue) { calls.push_back("late:" + std::to_string(pValue)); });

    event.Invoke(1);
    // The removed handler is not called later in the same raise; the added one waits for the next.
    EXPECT_EQ(calls, (Calls{"self:1", "killer:1"}));
    calls.clear();
    // The handler added in the first raise now runs once. The killer adds another during this
    // raise, which has to wait for a third, so "added:2" appears a single time.
    event.Invoke(2);
    EXPECT_EQ(calls, (Calls{"killer:2", "added:2"}));
}

// The two initial states differ only in what HasHandlers reports: a no-op event holds one
// do-nothing handler from the start, an empty one holds none.
TEST(ZelAction, NoOpAndEmptyBothRaiseSilently) {
    ZelAction<const std::string&> empty(ZelActionInit::Empty);
    ZelAction<const std::string&> noOp(ZelActionInit::NoOp);
    EXPECT_FALSE(empty.HasHandlers());
    EXPECT_TRUE(noOp.HasHandlers());
    empty.Invoke("x");
    noOp.Invoke("x");

    Calls calls;
    Listener a{&calls, "a"};
    noOp.Add<&Listener::On>(&a);
    noOp.Remove<&Listener::On>(&a);
    EXPECT_EQ(noOp.Count(), 1u);  // the do-nothing handler cannot be removed
    noOp.Invoke("y");
    EXPECT_TRUE(calls.empty());
}

// Each row pairs the live state of a hub with the expected one: true for hubs that start with the
// do-nothing handler, false for those that start empty. A handler left behind by an earlier test
// in the same process would fail a row that expects false.
TEST(EventHubs, InitialStatesAndSharedValues) {
    struct Case {
        const char* name;
        bool hasHandlers;
        bool noOp;
    };
    const Case cases[] = {
        {"popupShowedEvent", ZelEvents::popupShowedEvent.HasHandlers(), true},
        {"popupClosedEvent", ZelEvents::popupClosedEvent.HasHandlers(), true},
        {"removeClosedEvent", ZelEvents::removeClosedEvent.HasHandlers(), true},
        {"BannerShowEvent", ZelEvents::BannerShowEvent.HasHandlers(), true},
        {"BannerClickEvent", ZelEvents::BannerClickEvent.HasHandlers(), true},
        {"BannerClosedEvent", ZelEvents::BannerClosedEvent.HasHandlers(), true},
        {"BannerFailedEvent", ZelEvents::BannerFailedEvent.HasHandlers(), true},
        {"BannerNotInitEvent", ZelEvents::BannerNotInitEvent.HasHandlers(), true},
        {"refreshRvStatusEvent", ZelEvents::refreshRvStatusEvent.HasHandlers(), true},
        {"rewardVideoResultEvent", ZelEvents::rewardVideoResultEvent.HasHandlers(), true},
        {"RvShowedEvent", ZelEvents::RvShowedEvent.HasHandlers(), true},
        {"RvClickEvent", ZelEvents::RvClickEvent.HasHandlers(), true},
        {"pageAdsCloseEvent", ZelEvents::pageAdsCloseEvent.HasHandlers(), true},
        {"PageAdsShowedEvent", ZelEvents::PageAdsShowedEvent.HasHandlers(), true},
        {"PageAdsClickdEvent", ZelEvents::PageAdsClickdEvent.HasHandlers(), true},
        {"refreshFuScreenAdsStatusEvent", ZelEvents::refreshFuScreenAdsStatusEvent.HasHandlers(), true},
        {"fullScreenAdsResultAc", ZelEvents::fullScreenAdsResultAc.HasHandlers(), true},
        {"FullScreenAdsSkipEvent", ZelEvents::FullScreenAdsSkipEvent.HasHandlers(), true},
        {"FullScreenAdsShowedEvent", ZelEvents::FullScreenAdsShowedEvent.HasHandlers(), true},
        {"FullScreenAdsClickdEvent", ZelEvents::FullScreenAdsClickdEvent.HasHandlers(), true},
        {"SplashAdsLoadedEvent", ZelEvents::SplashAdsLoadedEvent.HasHandlers(), false},
        {"SplashAdsShowedEvent", ZelEvents::SplashAdsShowedEvent.HasHandlers(), false},
        {"SplashAdsFailedEvent", ZelEvents::SplashAdsFailedEvent.HasHandlers(), false},
        {"SplashAdsClosedEvent", ZelEvents::SplashAdsClosedEvent.HasHandlers(), false},
        {"muteAudiEvent", ZelEvents::muteAudiEvent.HasHandlers(), true},
        {"stopAudioEvent", ZelEvents::stopAudioEvent.HasHandlers(), true},
        {"pauseAudioEvent", ZelEvents::pauseAudioEvent.HasHandlers(), true},
        {"SetCanvasAlphaAc", ZelEvents::SetCanvasAlphaAc.HasHandlers(), false},
        {"SetListCanvasAlphaAc", ZelEvents::SetListCanvasAlphaAc.HasHandlers(), false},
        {"MoveCanvasAc", ZelEvents::MoveCanvasAc.HasHandlers(), false},
        {"MoveListCanvasAc", ZelEvents::MoveListCanvasAc.HasHandlers(), false},
        {"CurrencyValueChangedAc", ZelEvents::CurrencyValueChangedAc.HasHandlers(), false},
        {"CurrencyForceInitAc", ZelEvents::CurrencyForceInitAc.HasHandlers(), false},
        {"handleUiButtonEvent", ZelEvents::handleUiButtonEvent.HasHandlers(), true},
        {"uiButtonClickEvent", ZelEvents::uiButtonClickEvent.HasHandlers(), true},
        {"uiButtonPressEvent", ZelEvents::uiButtonPressEvent.HasHandlers(), false},
        {"refreshStoreItemEvent", ZelEvents::refreshStoreItemEvent.HasHandlers(), true},
        {"SelectLevelAc", GameEvents::SelectLevelAc.HasHandlers(), true},
        {"ClickLevelItem", GameEvents::ClickLevelItem.HasHandlers(), true},
        {"SelectUnlockItemAc", GameEvents::SelectUnlockItemAc.HasHandlers(), true},
        {"SetUnlockItemSelectUiAc", GameEvents::SetUnlockItemSelectUiAc.HasHandlers(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.hasHandlers, c.noOp) << c.name;

    // This hub starts empty, and raising it must still be harmless.
    ZelEvents::uiButtonPressEvent.Invoke("AnyBtn", true);
    EXPECT_TRUE(ZelEvents::BannerAdEnable);
    EXPECT_TRUE(ZelEvents::enableUiTouch);
    // The limits are shared and writable; the ads test sets RvFailedTimeLimit to 21, for example.
    // This check needs them to be back at 15 when it runs.
    for (float limit : {ZelEvents::RvFailedTimeLimit, ZelEvents::PageAdsFailedTimeLimit, ZelEvents::FvFailedTimeLimit,
                        ZelEvents::FeedAdsFailedTimeLimit})
        EXPECT_EQ(limit, 15.0f);
}

struct CanvasGroup {
    std::vector<std::string> seen;
    void OnAlpha(const std::string& pName, bool pRaycast, float pValue, float pTime) {
        // std::to_string prints six decimals, so an alpha of 1 and a time of 0 become "1.000000
        // 0.000000".
        seen.push_back(pName + (pRaycast ? " on " : " off ") + std::to_string(pValue) + " " + std::to_string(pTime));
    }
};

// Three calls are made, but the group is registered only during the second, so exactly one entry
// is expected. The calls before and after it find no handler and must pass quietly.
TEST(EventHubs, SetCanvasAlphaReachesTheGroupsOnlyWhileThereAreAny) {
    ZelEvents::SetCanvasAlpha("Main", true, 0.5f, 0.2f);
    CanvasGroup group;
    ZelEvents::SetCanvasAlphaAc.Add<&CanvasGroup::OnAlpha>(&group);
    ZelEvents::SetCanvasAlpha("Main", false, 1.0f, 0.0f);
    ZelEvents::SetCanvasAlphaAc.Remove<&CanvasGroup::OnAlpha>(&group);
    ZelEvents::SetCanvasAlpha("Main", true, 0.0f, 0.0f);
    EXPECT_EQ(group.seen, (std::vector<std::string>{"Main off 1.000000 0.000000"}));
    EXPECT_FALSE(ZelEvents::SetCanvasAlphaAc.HasHandlers());
}

// A short-lived view that listens from creation to destruction, as container views do.
struct SkinView {
    int* reactions;
    explicit SkinView(int* pReactions) : reactions(pReactions) {
        // Registers its own address, so a view must not be copied or moved while it lives.
        GameEvents::SelectUnlockItemAc.Add<&SkinView::OnSelectSkinEvent>(this);
    }
    // Must mirror the constructor exactly. A handler left behind would be called on a destroyed
    // view at the next raise.
    ~SkinView() { GameEvents::SelectUnlockItemAc.Remove<&SkinView::OnSelectSkinEvent>(this); }
    void OnSelectSkinEvent(const std::string&, int) { ++*reactions; }
};

TEST(EventHubs, RebuiltViewsEachReactOnce) {
    // The hub already holds its do-nothing handler, so the final count is compared with this value
    // and not with zero.
    const auto before = GameEvents::SelectUnlockItemAc.Count();
    int reactions = 0;
    for (int build = 0; build < 3; ++build) {
        // Held by pointer so that the views stay at their registered addresses when the vector
        // grows. The vector ends with each round and takes its four handlers with it.
        std::vector<std::unique_ptr<SkinView>> views;
        for (int i = 0; i < 4; ++i) views.push_back(std::make_unique<SkinView>(&reactions));
        reactions = 0;
        GameEvents::SelectUnlockItemAc.Invoke("ball", 2);
        // Four views give four reactions in every round. If the views of the first round stayed
        // registered, the second would count eight.
        EXPECT_EQ(reactions, 4) << "build " << build;
    }
    EXPECT_EQ(GameEvents::SelectUnlockItemAc.Count(), before);
}

}  // namespace
