#pragma once
#include "app/ZelAction.h"

namespace ZelAds {

// A rewarded-video provider. RequestRvAds is safe at any time and rate. A shown video reports
// its outcome through RvResultAc (true: reward earned) and then its close through RvClosedAc,
// both on the main thread.
class ZelRvAdsBase {
public:
    virtual ~ZelRvAdsBase() = default;
    virtual void InitRvAds() = 0;
    virtual bool IsRvReady() = 0;
    virtual void RequestRvAds() = 0;
    virtual void ShowRvAds() = 0;
    virtual ZelAction<bool>& RvResultAc() = 0;
    virtual ZelAction<>& RvClosedAc() = 0;
};

}  // namespace ZelAds
