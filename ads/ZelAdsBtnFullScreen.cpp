/*
 * Forwards each click to the ad manager, if there is one, without checking readiness.
 */
#include "ads/ZelAdsBtnFullScreen.h"

#include "ads/AdsItemData.h"
#include "ads/ZelAdsManager.h"

void ZelAdsBtnFullScreen::OnBtnClickEvent() {
    if (ZelAdsManager* ads = ZelAdsManager::Instance) ads->ShowFullScreenAds(AdsItemData(FullScreenAdsKey, 1));
}
