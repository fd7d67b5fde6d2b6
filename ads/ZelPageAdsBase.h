#pragma once

namespace ZelAds {

// An interstitial provider. RequestPageAds is safe at any time and rate: the provider ignores
// it while a request runs or an ad is loaded.
class ZelPageAdsBase {
public:
    virtual ~ZelPageAdsBase() = default;
    virtual void InitPageAds() = 0;
    virtual void RequestPageAds() = 0;
    virtual bool IsPageAdsReady() = 0;
    virtual void ShowPageAds() = 0;
};

}  // namespace ZelAds
