#pragma once

namespace ZelAds {

// A feed (native) ad provider.
class ZelFeedAdsBase {
public:
    virtual ~ZelFeedAdsBase() = default;
    virtual void InitFeedAds() = 0;
    virtual bool IsFeedAdsReady() = 0;
    virtual void RequestFeedAds() = 0;
    virtual void ShowFeedAds() = 0;
    virtual void HideFeedAds() = 0;
};

}  // namespace ZelAds
