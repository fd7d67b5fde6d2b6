/*
 * Turns a click into a banner show or hide, ignored without an ad manager.
 */
#include "ads/ZelAdsBtnBanner.h"

#include "ads/ZelAdsManager.h"

void ZelAdsBtnBanner::OnBtnClickEvent() {
    ZelAdsManager* ads = ZelAdsManager::Instance;
    if (!ads) return;
    if (ShowOrHide)
        ads->ShowBanner();
    else
        ads->HideBanner();
}
