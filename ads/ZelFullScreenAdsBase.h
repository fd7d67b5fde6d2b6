#pragma once
#include "app/ZelAction.h"

namespace ZelAds {

// A full-screen video provider; reports like a rewarded-video provider.
class ZelFullScreenAdsBase {
public:
    virtual ~ZelFullScreenAdsBase() = default;
    virtual void InitFuScAds() = 0;
    virtual bool IsFuScAdsReady() = 0;
    virtual void RequestFuScAds() = 0;
    virtual void ShowFuScAds() = 0;
    virtual ZelAction<bool>& FuScResultAc() = 0;
    virtual ZelAction<>& FuScClosedAc() = 0;
};

}  // namespace ZelAds
