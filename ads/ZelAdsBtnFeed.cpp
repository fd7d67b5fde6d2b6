/*
 * Turns a click into a feed-ad show or hide, ignored without an ad manager.
 */
#include "ads/ZelAdsBtnFeed.h"

#include "ads/ZelAdsManager.h"

void ZelAdsBtnFeed::OnBtnClickEvent() {
    ZelAdsManager* ads = ZelAdsManager::Instance;
    if (!ads) return;
    if (ShowOrHide)
        ads->ShowFeedAds();
    else
        ads->HideFeedAds();
}
