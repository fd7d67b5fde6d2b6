/*
 * Lets ad tests play the provider, watch the outcome and undo global changes. The fake provider
 * notes commands in a list and answers readiness from fields the test sets; it raises no result by
 * itself, so a test has to invoke the action fields. Results raised through ZelEvents land in a
 * listener that stamps them with the current frame. The switch guard copies two settings when it
 * is built, so it has to exist before the test changes them.
 */
#pragma once
#include <string>
#include <vector>

#include "ads/AdsItemData.h"
#include "ads/ZelBannerBase.h"
#include "ads/ZelFullScreenAdsBase.h"
#include "ads/ZelPageAdsBase.h"
#include "ads/ZelRvAdsBase.h"
#include "app/ZelEvents.h"
#include "data/GlobalSettingData.h"
#include "engine/core/Component.h"
#include "engine/core/Time.h"

// A provider of every kind the manager drives, recording each call by name and answering
// readiness from its fields.
class FakeAdProvider : public engine::Component,
                       public ZelAds::ZelBannerBase,
                       public ZelAds::ZelPageAdsBase,
                       public ZelAds::ZelRvAdsBase,
                       public ZelAds::ZelFullScreenAdsBase {
public:
    std::vector<std::string> calls;
    bool rvReady = false;
    bool pageReady = false;
    bool fuScReady = false;
    // The accessors below return references to these fields, so a handler added through
    // RvResultAc() is reached when the test invokes rvResult.
    ZelAction<bool> rvResult{ZelActionInit::Empty};
    ZelAction<> rvClosed{ZelActionInit::Empty};
    ZelAction<bool> fuScResult{ZelActionInit::Empty};
    ZelAction<> fuScClosed{ZelActionInit::Empty};

    // Adds 1 for each exact match: with InitBanner, ShowBanner, ShowBanner recorded,
    // Count("ShowBanner") is 2. Readiness queries are not recorded, so they can't be counted this
    // way.
    int Count(const std::string& pCall) const {
        int n = 0;
        for (const auto& c : calls) n += c == pCall;
        return n;
    }

    float bannerHeight() override { return 0; }
    void InitBanner() override { calls.push_back("InitBanner"); }
    void ShowBanner() override { calls.push_back("ShowBanner"); }
    void HideBanner() override { calls.push_back("HideBanner"); }
    void DestroyBanner() override { calls.push_back("DestroyBanner"); }
    void InitPageAds() override { calls.push_back("InitPageAds"); }
    void RequestPageAds() override { calls.push_back("RequestPageAds"); }
    bool IsPageAdsReady() override { return pageReady; }
    void ShowPageAds() override { calls.push_back("ShowPageAds"); }
    void InitRvAds() override { calls.push_back("InitRvAds"); }
    bool IsRvReady() override { return rvReady; }
    void RequestRvAds() override { calls.push_back("RequestRvAds"); }
    void ShowRvAds() override { calls.push_back("ShowRvAds"); }
    ZelAction<bool>& RvResultAc() override { return rvResult; }
    ZelAction<>& RvClosedAc() override { return rvClosed; }
    void InitFuScAds() override { calls.push_back("InitFuScAds"); }
    bool IsFuScAdsReady() override { return fuScReady; }
    void RequestFuScAds() override { calls.push_back("RequestFuScAds"); }
    void ShowFuScAds() override { calls.push_back("ShowFuScAds"); }
    ZelAction<bool>& FuScResultAc() override { return fuScResult; }
    ZelAction<>& FuScClosedAc() override { return fuScClosed; }
};

// Every rewardVideoResultEvent and fullScreenAdsResultAc while it lives, with the frame it came in.
class AdResults {
public:
    struct Result {
        std::string key;
        bool rewarded;
        long long frame;
    };
    AdResults();
    ~AdResults();
    std::vector<Result> rv, fullScreen;
    int rvRefreshes = 0;
};

// Restores the shared ad values and the settings' ad switches when it goes.
class AdSwitches {
public:
    AdSwitches();
    ~AdSwitches();

private:
    bool m_Debug, m_Empty;
};

// Each handler is added under a pair of this object and the address of the member it fills, which
// keeps the three apart. The handlers capture this, so the object has to stay where it was built
// while it listens.
inline AdResults::AdResults() {
    ZelEvents::rewardVideoResultEvent.Add(this, &rv, [this](const AdsItemData& pData, bool pRewarded) {
        rv.push_back({pData.rvItemId, pRewarded, engine::Time::frameCount()});
    });
    ZelEvents::fullScreenAdsResultAc.Add(this, &fullScreen, [this](const AdsItemData& pData, bool pRewarded) {
        fullScreen.push_back({pData.rvItemId, pRewarded, engine::Time::frameCount()});
    });
    ZelEvents::refreshRvStatusEvent.Add(this, &rvRefreshes, [this] { ++rvRefreshes; });
}

// The pairs have to match those given to Add; a handler left registered would write into a
// destroyed object at the next event.
inline AdResults::~AdResults() {
    ZelEvents::rewardVideoResultEvent.Remove(this, &rv);
    ZelEvents::fullScreenAdsResultAc.Remove(this, &fullScreen);
    ZelEvents::refreshRvStatusEvent.Remove(this, &rvRefreshes);
}

inline AdSwitches::AdSwitches()
    : m_Debug(GlobalSettingData::Instance().isDebugMode), m_Empty(GlobalSettingData::Instance().IsEmptyPackage) {}

inline AdSwitches::~AdSwitches() {
    GlobalSettingData::Instance().isDebugMode = m_Debug;
    GlobalSettingData::Instance().IsEmptyPackage = m_Empty;
    // These three go back to fixed values, not to what they were when the guard was built, so a
    // test that needs other limits has to set them again after a guard ends.
    ZelEvents::RvFailedTimeLimit = 15;
    ZelEvents::PageAdsFailedTimeLimit = 15;
    ZelEvents::BannerAdEnable = true;
}
