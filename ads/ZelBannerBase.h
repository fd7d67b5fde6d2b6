#pragma once

namespace ZelAds {

// A banner provider as the ad manager drives it.
class ZelBannerBase {
public:
    virtual ~ZelBannerBase() = default;
    // Height of the banner strip in UI units.
    virtual float bannerHeight() = 0;
    virtual void InitBanner() = 0;
    // Puts a banner on screen (replacing the one shown) or reports why it can't.
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
};

}  // namespace ZelAds
