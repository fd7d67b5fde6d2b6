/*
 * Runs rewarded-video buttons and the auto banner against a fake ad provider whose readiness the
 * tests flip and whose received calls they count. The fixture puts the provider and the ad manager
 * on one service object; a test then clicks a button directly or raises the static ZelEvents by
 * hand to stand for an ad outcome. Waits are counted in frames, and each check of a period looks
 * just before and just after the moment it is due.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/GameAutoBanner.h"
#include "ads/ZelAdsBtnRv.h"
#include "ads/ZelAdsManager.h"
#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "support/AdsFixture.h"
#include "support/UiFixture.h"
#include "ui/UiBuild.h"

namespace {

// The ad manager with one fake provider, and video buttons on a canvas.
class AdButtonsTest : public UiFixture {
protected:
    // The provider is already a child of the service object when InitService runs, so the manager
    // can find it there. EnableRv is set after InitService, so the tests do not depend on the
    // value initialisation leaves.
    void SetUp() override {
        UiFixture::SetUp();
        engine::GameObject* service = engine::GameObject::Create("ZelServiceObject");
        provider = engine::GameObject::Create("Provider", service->transform())->AddComponent<FakeAdProvider>();
        ads = service->AddComponent<ZelAdsManager>();
        ads->InitService();
        ads->EnableRv = true;
    }
    ZelAdsBtnRv* Button(const std::string& pName, const std::string& pKey) {
        engine::GameObject* look = UiBuild::Placed(pName, m_Canvas->transform(), {0, 0}, {300, 100});
        UiBuild::AddText(UiBuild::Placed("Label", look->transform(), {0, 0}, {200, 60}), "x2", 30, {1, 1, 1, 1});
        return ZelAdsBtnRv::Dress(look, {300, 100}, pKey);
    }
    // Converts seconds to whole frames at 60 a second. The added 0.5 makes the cast round to the
    // nearest frame instead of cutting off: 1.1 s gives 66 frames, 14.5 s gives 870.
    void Seconds(float pSeconds) { Frames(static_cast<int>(pSeconds * 60.0f + 0.5f)); }
    // The weak handle is tested first, so an object that is gone reads as not shown instead of
    // being dereferenced.
    static bool Shown(const engine::Weak<engine::GameObject>& pObject) {
        return pObject.Get() && pObject->activeSelf();
    }

    // Its destructor puts the global ad flags and limits back, so a change made by one test does
    // not reach the next.
    AdSwitches switches;
    FakeAdProvider* provider = nullptr;
    ZelAdsManager* ads = nullptr;
};

TEST_F(AdButtonsTest, LookFollowsReadinessByItself) {
    ZelAdsBtnRv* button = Button("RvMultiCoinBtn", "Multi");
    Frames(1);
    // The ready look holds the button's own children; the waiting look lies over it.
    ASSERT_TRUE(button->EnableUi.Get());
    // The label was the look's only child when Dress ran, so exactly one child must have moved.
    ASSERT_EQ(button->EnableUi->transform()->children().size(), 1u);
    EXPECT_EQ(button->EnableUi->transform()->children()[0]->gameObject()->name(), "Label");
    EXPECT_FALSE(Shown(button->EnableUi));
    EXPECT_TRUE(Shown(button->DisableUi));
    provider->rvReady = true;
    // Nothing here tells the button that the provider changed; the 66 frames give its own check,
    // due within a second, time to run.
    Seconds(1.1f);
    EXPECT_TRUE(Shown(button->EnableUi));
    EXPECT_FALSE(Shown(button->DisableUi));
    // The close of a video makes the provider not ready; the look follows within a second.
    provider->rvReady = false;
    Seconds(1.1f);
    EXPECT_FALSE(Shown(button->EnableUi));
}

TEST_F(AdButtonsTest, ClicksPlayOrAskForAVideo) {
    ZelAdsBtnRv* button = Button("RvSkipBtn", "Skip");
    button->RvPlace = "MainSkip";
    button->RvType = "Skip";
    std::vector<bool> clicks;
    // Every click reports the readiness it found, even when no video can play, so the three clicks
    // below leave false, false, true.
    button->OnRvClickAc.Add(this, &clicks, [&clicks](bool pReady) { clicks.push_back(pReady); });
    Frames(1);
    button->OnBtnClickEvent();
    EXPECT_EQ(provider->Count("RequestRvAds"), 1);
    EXPECT_EQ(provider->Count("ShowRvAds"), 0);
    EXPECT_EQ(GameData::CurRvPlace, "MainSkip");
    EXPECT_EQ(GameData::CurRvType, "Skip");
    // The provider is still not ready, so this flag is the only difference from the first click.
    button->ClickFailedTip = false;
    button->OnBtnClickEvent();
    EXPECT_EQ(provider->Count("RequestRvAds"), 1) << "no request without the failed-click tip";
    provider->rvReady = true;
    button->OnBtnClickEvent();
    EXPECT_EQ(provider->Count("ShowRvAds"), 1);
    EXPECT_EQ(clicks, (std::vector<bool>{false, false, true}));
}

TEST_F(AdButtonsTest, OutcomesReachEveryButtonOfTheKeyAndThenTheStore) {
    ZelAdsBtnRv* multi = Button("RvMultiCoinBtn", "Multi");
    ZelAdsBtnRv* twin = Button("Twin", "Multi");
    ZelAdsBtnRv* gift = Button("RvGiftBtn", "Gift");
    Frames(1);
    std::vector<std::string> order;
    multi->OnRewardAc.Add(this, multi,
                          [&order](bool r) { order.push_back(std::string("multi ") + (r ? "yes" : "no")); });
    twin->OnRewardAc.Add(this, twin, [&order](bool r) { order.push_back(std::string("twin ") + (r ? "yes" : "no")); });
    gift->OnRewardAc.Add(this, gift, [&order](bool r) { order.push_back(std::string("gift ") + (r ? "yes" : "no")); });
    // The store refresh comes right after each rewarded button's own callback, so it appears once
    // for multi and once for twin; Gift's refused reward brings none.
    ZelEvents::refreshStoreItemEvent.Add(this, &order, [&order] { order.push_back("store"); });
    ZelEvents::rewardVideoResultEvent.Invoke(AdsItemData("Multi", 1), true);
    ZelEvents::rewardVideoResultEvent.Invoke(AdsItemData("Gift", 1), false);
    // No button has this key, so even a rewarded outcome adds nothing, not even a store refresh.
    ZelEvents::rewardVideoResultEvent.Invoke(AdsItemData("Other", 1), true);
    EXPECT_EQ(order, (std::vector<std::string>{"multi yes", "store", "twin yes", "store", "gift no"}));
    // The event is static and its listener writes to a local vector, so it has to go before the
    // vector does.
    ZelEvents::refreshStoreItemEvent.Remove(this, &order);
    // A destroyed button hears nothing more.
    engine::Object::Destroy(gift->gameObject());
    // One frame lets the destruction take effect before the next outcome is raised.
    Frames(1);
    order.clear();
    ZelEvents::rewardVideoResultEvent.Invoke(AdsItemData("Gift", 1), true);
    EXPECT_TRUE(order.empty());
}

TEST_F(AdButtonsTest, AutoBannerAsksOnItsPeriodAndPausesAfterAClose) {
    auto* banner = engine::GameObject::Create("GameAutoBanner")->AddComponent<GameAutoBanner>();
    Frames(1);
    Seconds(0.1f);
    EXPECT_EQ(provider->Count("ShowBanner"), 0);
    // The first request must fall between 0.1 and 0.3 s after the first frame.
    Seconds(0.2f);
    EXPECT_EQ(provider->Count("ShowBanner"), 1);
    // A failure is asked again at the next turn, TimeDuration seconds later.
    ZelEvents::BannerFailedEvent.Invoke();
    Seconds(14.5f);
    EXPECT_EQ(provider->Count("ShowBanner"), 1);
    // Together with the wait before it, this places the second request between 14.5 and 15.5 s
    // after the failure.
    Seconds(1);
    EXPECT_EQ(provider->Count("ShowBanner"), 2);
    // A shown banner stays; a closed one pauses for 61 s.
    ZelEvents::BannerShowEvent.Invoke();
    // Thirty seconds cover about two periods, so a banner that ignored its shown state would have
    // asked again.
    Seconds(30);
    EXPECT_EQ(provider->Count("ShowBanner"), 2);
    ZelEvents::BannerClosedEvent.Invoke();
    EXPECT_FALSE(ZelEvents::BannerAdEnable);
    Seconds(60.5f);
    EXPECT_EQ(provider->Count("ShowBanner"), 2);
    // The pause ends between 60.5 and 61.5 s after the close. Its end turns the global switch back
    // on and the status to ShouldShow, while the request itself waits for a turn within the
    // following 15 s.
    Seconds(1);
    EXPECT_TRUE(ZelEvents::BannerAdEnable);
    EXPECT_EQ(banner->m_BannerStatus, ZelAdsStatus::ShouldShow);
    Seconds(15);
    EXPECT_EQ(provider->Count("ShowBanner"), 3);

    // With ShouldShowBanner off it never asks.
    engine::Object::Destroy(banner->gameObject());
    ads->ShouldShowBanner = false;
    engine::GameObject::Create("GameAutoBanner")->AddComponent<GameAutoBanner>();
    // More than two periods pass, so the unchanged count comes from the switch and not from a
    // short wait.
    Seconds(40);
    EXPECT_EQ(provider->Count("ShowBanner"), 3);
}

}  // namespace
