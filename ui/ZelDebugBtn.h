#pragma once
#include "ui/ZelCommButtonView.h"

// The debug build's level select: a click opens the level-select popup from the second
// path of its template. Shows itself, when created, only in a debug build.
class ZelDebugBtn : public ZelCommButtonView {
public:
    // The level select under the path the debug tools open it by.
    static constexpr const char* PopupPath = "_Popup/GameStartPopup";

    // Opens the level select through the popup manager, tracked; logged when it can't.
    void OnBtnClickEvent() override;

protected:
    void ProcessAwake() override;
};
