/*
 * Records ad outcomes raised through the static ZelEvents, and puts global ad settings back when a
 * test ends. Both helpers work by scope, so they must live as long as the test that relies on
 * them.
 */
#include "AdsTestSupport.h"

#include "engine/core/Time.h"

// Each listener is keyed by this object and the member it fills; the destructor must remove the
// same pairs, as the static events outlive the object.
AdResults::AdResults() {
    ZelEvents::rewardVideoResultEvent.Add(this, &rv, [this](const AdsItemData& pData, bool pRewarded) {
        rv.push_back({pData.rvItemId, pRewarded, engine::Time::frameCount()});
    });
    ZelEvents::fullScreenAdsResultAc.Add(this, &fullScreen, [this](const AdsItemData& pData, bool pRewarded) {
        fullScreen.push_back({pData.rvItemId, pRewarded, engine::Time::frameCount()});
    });
    ZelEvents::refreshRvStatusEvent.Add(this, &rvRefreshes, [this] { ++rvRefreshes; });
}

AdResults::~AdResults() {
    ZelEvents::rewardVideoResultEvent.Remove(this, &rv);
    ZelEvents::fullScreenAdsResultAc.Remove(this, &fullScreen);
    ZelEvents::refreshRvStatusEvent.Remove(this, &rvRefreshes);
}

AdSwitches::AdSwitches()
    : m_Debug(GlobalSettingData::Instance().isDebugMode), m_Empty(GlobalSettingData::Instance().IsEmptyPackage) {}

AdSwitches::~AdSwitches() {
    GlobalSettingData::Instance().isDebugMode = m_Debug;
    GlobalSettingData::Instance().IsEmptyPackage = m_Empty;
    // The limits and the banner switch return to fixed values, not to those found at construction.
    ZelEvents::RvFailedTimeLimit = 15;
    ZelEvents::PageAdsFailedTimeLimit = 15;
    ZelEvents::BannerAdEnable = true;
}
