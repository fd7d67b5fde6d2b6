#pragma once

// The load state of one ad slot, shared by the ad adapter, the auto banner and the level
// controller. The numbers are part of the contract (they show in logs and snapshots).
enum class ZelAdsStatus {
    // Nothing loaded and no request running; a request may start.
    ShouldShow = 0,
    // A load request (or, for interstitials, a show) is running.
    InRequest = 10,
    // An ad is loaded and can be shown.
    Loaded = 20,
    // The last load failed; a new request may start.
    LoadFailed = 31,
    // The last shown ad was closed.
    Closed = 41,
    // An ad is being shown.
    InPlay = 50,
};

// The state's name as logs and snapshots write it ("Loaded").
const char* ZelAdsStatusName(ZelAdsStatus pStatus);
