#pragma once
#include "ui/ZelCommButtonView.h"

// A button that shows (ShowOrHide) or hides the banner.
class ZelAdsBtnBanner : public ZelCommButtonView {
public:
    bool ShowOrHide = true;
    void OnBtnClickEvent() override;
};
