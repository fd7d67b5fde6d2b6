/*
 * Checks readiness at click time; a missing ad manager counts as not ready.
 */
#include "ads/ZelAdsBtnPageAds.h"

#include "ads/ZelAdsManager.h"

void ZelAdsBtnPageAds::OnBtnClickEvent() {
    ZelAdsManager* ads = ZelAdsManager::Instance;
    if (ads && ads->IsPageAdsReady()) ads->ShowPageAds();
}
