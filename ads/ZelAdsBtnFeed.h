#pragma once
#include "ui/ZelCommButtonView.h"

// A button that shows (ShowOrHide) or hides the feed ad.
class ZelAdsBtnFeed : public ZelCommButtonView {
public:
    bool ShowOrHide = true;
    void OnBtnClickEvent() override;
};
