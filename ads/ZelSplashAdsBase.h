/*
 * Pure interface that lets the ad manager set up, test, show and hide splash ads without knowing
 * the provider.
 */
#pragma once

namespace ZelAds {

// A splash ad provider.
class ZelSplashAdsBase {
public:
    virtual ~ZelSplashAdsBase() = default;
    virtual void InitSplashAds() = 0;
    virtual bool IsSplashAdsReady() = 0;
    virtual void RequestSplashAds() = 0;
    virtual void ShowSplashAds() = 0;
    virtual void HideSplashAds() = 0;
};

}  // namespace ZelAds
