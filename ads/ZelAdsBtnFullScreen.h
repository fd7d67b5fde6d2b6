#pragma once
#include <string>

#include "ui/ZelCommButtonView.h"

// A button that asks for a full-screen video under its key.
class ZelAdsBtnFullScreen : public ZelCommButtonView {
public:
    std::string FullScreenAdsKey = "DebugFullScreen";
    void OnBtnClickEvent() override;
};
