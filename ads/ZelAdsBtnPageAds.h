#pragma once
#include "ui/ZelCommButtonView.h"

// A button that shows an interstitial when one is ready, and does nothing otherwise.
class ZelAdsBtnPageAds : public ZelCommButtonView {
public:
    void OnBtnClickEvent() override;
};
