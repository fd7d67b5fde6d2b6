/*
 * Runs the ad manager and its adapter against a simulated phone and checks what the game sees for
 * different ad behaviours. A test changes the simulator's profile, advances the game by frames,
 * taps simulator buttons as a player would, and then compares the game's results with the
 * simulator's snapshot. Time passes only through the frames a test runs, so loads, videos and late
 * callbacks need enough of them before a check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/UnionAdsControl.h"
#include "ads/ZelAdsManager.h"
#include "device/DeviceButton.h"
#include "device/DeviceOverlay.h"
#include "device/DeviceSimulator.h"
#include "engine/core/GameObject.h"
#include "support/AdsFixture.h"
#include "support/GameFixture.h"

namespace {

using nlohmann::json;

// The ad manager and its adapter on the simulated phone, with the packaged platform
// configuration; rewarded videos last two seconds.
class DeviceAdsTest : public GameFixture {
protected:
    // The order matters: the simulator runs before the ad objects are created, and the adapter
    // exists before InitService is called on the manager. LoadOutcomesOfTheProfile also calls this
    // by hand to start over.
    void SetUp() override {
        GameFixture::SetUp();
        GlobalSettingData::Unload();
        device::DeviceSimulator::Install("");
        device::DeviceSimulator::Start();
        Profile({{"ads", {{"rv_seconds", 2.0}}}});
        engine::GameObject* service = engine::GameObject::Create("ZelServiceObject");
        ads = service->AddComponent<ZelAdsManager>();
        engine::GameObject::Create("UnionAdsControl", service->transform())->AddComponent<UnionAdsControl>();
        ads->InitService();
        ads->EnableRv = true;
    }
    void TearDown() override {
        device::DeviceSimulator::Shutdown();
        GlobalSettingData::Unload();
        GameFixture::TearDown();
    }
    static void Profile(const json& pPatch) {
        std::string error;
        // ASSERT only leaves this helper; the calling test goes on after a refused patch.
        ASSERT_TRUE(device::DeviceSimulator::Profile().Merge(pPatch, error)) << error;
    }
    // Counts 60 frames to the second and rounds to the nearest frame, so 3.2 seconds are 192
    // frames.
    void Seconds(float pSeconds) { Frames(static_cast<int>(pSeconds * 60.0f + 0.5f)); }
    // Taps the simulator button pName; false when it is not on screen.
    static bool TapDevice(const std::string& pName) {
        engine::GameObject* button = engine::GameObject::Find(pName);
        if (!button) return false;
        button->GetComponent<device::DeviceButton>()->OnClick();
        return true;
    }
    static json Ads() { return device::DeviceSimulator::Snapshot()["ads"]; }

    AdSwitches switches;
    ZelAdsManager* ads = nullptr;
};

TEST_F(DeviceAdsTest, EveryShowOrderOfThePhoneEndsInOneFairResult) {
    struct Case {
        const char* show;
        // Seconds watched before the close is tapped.
        float watch;
        bool rewarded;
        const char* outcome;
    };
    // With videos of two seconds, 2.5 is a full watch and 1 or 1.5 is not. A reward that arrives
    // only after the close doesn't count even after a full watch, and a second close must not
    // produce a second result.
    const Case cases[] = {
        {"normal", 2.5f, true, "rewarded"},
        {"normal", 1.0f, false, "closed_early"},
        {"reward_after_close", 2.5f, false, "reward_after_close"},
        {"double_close", 2.5f, true, "rewarded"},
        {"error", 1.5f, false, "error"},
    };
    // Gives the first ads time to load; without it IsRvReady would be asked too early.
    Seconds(7);
    AdResults results;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.show) + " after " + std::to_string(c.watch) + " s");
        Profile({{"ads", {{"rv_show", {c.show}}}}});
        results.rv.clear();
        ASSERT_TRUE(ads->IsRvReady());
        ads->ShowRewardVideo(AdsItemData("Multi", 1));
        Frames(2);
        EXPECT_TRUE(device::DeviceOverlay::IsShown("DeviceAd"));
        Seconds(c.watch);
        ASSERT_TRUE(TapDevice("DeviceAdClose"));
        // Leaves time for late or repeated callbacks, so that the check for exactly one result can
        // catch them, and for the next video to load.
        Seconds(3);
        ASSERT_EQ(results.rv.size(), 1u);
        EXPECT_EQ(results.rv[0].rewarded, c.rewarded);
        EXPECT_EQ(Ads()["shown"].back()["outcome"], c.outcome);
        // The next video loads after the close.
        EXPECT_TRUE(ads->IsRvReady());
    }
}

TEST_F(DeviceAdsTest, LoadOutcomesOfTheProfile) {
    struct Case {
        const char* outcome;
        const char* slot;
        bool ready;
    };
    // A callback race or a doubled callback still ends in a usable video. A timeout is still
    // loading after the seven seconds below, so it isn't ready either.
    const Case cases[] = {
        {"fill", "loaded", true},      {"no_fill", "no_fill", false}, {"network_error", "network_error", false},
        {"empty", "empty", false},     {"race", "loaded", true},      {"twice", "loaded", true},
        {"timeout", "loading", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // Each outcome gets a freshly started phone, because a video loaded in the previous case
        // would hide the new result. The profile is changed before any frame runs, so that the
        // first load already follows it.
        Restart();
        device::DeviceSimulator::Shutdown();
        SetUp();
        Profile({{"ads", {{"rv", {c.outcome}}}}});
        Seconds(7);
        const json slots = Ads()["slots"];
        ASSERT_EQ(slots.size(), 2u) << slots.dump();
        // Without this flag the test would pass when no slot id contained "-rv-", since the loop
        // would then compare nothing.
        bool found = false;
        for (const auto& [sid, state] : slots.items())
            if (sid.find("-rv-") != std::string::npos) {
                found = true;
                EXPECT_EQ(state, c.slot);
            }
        EXPECT_TRUE(found);
        EXPECT_EQ(UnionAdsControl::Instance->IsRvReady(), c.ready);
    }
}

TEST_F(DeviceAdsTest, InterstitialWaitsForItsCloseButtonAndBannerSitsAtTheBottom) {
    Seconds(7);
    ASSERT_TRUE(ads->IsPageAdsReady());
    int closes = 0;
    // The listener holds a reference to the local counter, so it must be removed with the same
    // pair of pointers before the test ends.
    ZelEvents::pageAdsCloseEvent.Add(this, &closes, [&closes] { ++closes; });
    ads->ShowPageAds();
    Frames(3);
    EXPECT_TRUE(device::DeviceOverlay::IsShown("DeviceInterstitial"));
    EXPECT_FALSE(engine::GameObject::Find("DeviceAdClose")) << "the close button shows after a few seconds";
    Seconds(3.2f);
    ASSERT_TRUE(TapDevice("DeviceAdClose"));
    Seconds(0.5f);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(ads->IsPlayingAds());
    ZelEvents::pageAdsCloseEvent.Remove(this, &closes);

    ads->ShowBanner();
    Seconds(2);
    EXPECT_TRUE(Ads()["banner_visible"]);
    // The click opens one address and the close opens none, which is why exactly one is expected
    // at the end.
    ASSERT_TRUE(TapDevice("DeviceBannerClick"));
    ASSERT_TRUE(TapDevice("DeviceBannerClose"));
    Seconds(1);
    EXPECT_FALSE(Ads()["banner_visible"]);
    EXPECT_EQ(device::DeviceSimulator::Snapshot()["urls"].size(), 1u);
}

}  // namespace
