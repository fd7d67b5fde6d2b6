#pragma once
#include <string>

#include "app/ZelAction.h"
#include "ui/ZelPopupBase.h"

// The yes/no popup. "YesBtn" records the choice and the same press closes the popup through
// the "BaseClosePop" broadcast; the answer reaches resAc once, after the hide animation: true
// only when "YesBtn" was pressed.
class ZelConfirmPopup : public ZelPopupBase {
public:
    // Template path and object name of the popup.
    static constexpr const char* TemplatePath = "ZelConfirmPopup";

    // Receives the answer once, after the hide animation.
    ZelAction<bool> resAc{ZelActionInit::Empty};
    // Set by "YesBtn".
    bool confirmed = false;

    // Opens the popup at pPath through the live popup manager, tracked; null when there is no
    // manager or the path yields no confirm popup. The caller adds its handler to resAc at once.
    static ZelConfirmPopup* ShowPop(const std::string& pPath, bool pNoParent);

    // "YesBtn" sets confirmed while the popup is shown; other names change nothing.
    void ClickChildBtn(const std::string& pName) override;
    // Delivers the answer, then destroys the popup.
    void DestroyPopup() override;
};
