#pragma once
#include <string>

#include "ui/ZelPopupBase.h"

// The in-scene consent popup: the same choice as the start scene's screen, as a popup of the
// game scene. "CancelBtn" asks for the store's exit flow; the back key leaves it open.
class GamePolicyPopup : public ZelPopupBase {
public:
    static constexpr const char* TemplatePath = "GamePolicyPopup";

    // None when consent was given; otherwise the popup opened through the popup manager.
    static GamePolicyPopup* Create();
    static void OpenPolicyPage();
    static void OpenServicePage();
    static void OpenXiaoMiServicePage();

    void ProcessStart() override;
    void ClosePopup() override;
    // "PolicyBtn", "ServiceBtn", "CancelBtn" (the level controller's back-key action), "AgreeBtn".
    void ClickChildBtn(const std::string& pName) override;
    // False: the back key passes on and the popup stays.
    bool ProcessBackKeyEvent() override;
};
