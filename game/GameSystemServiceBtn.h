#pragma once
#include <string>

#include "ui/ZelCommButtonView.h"

// Which page a GameSystemServiceBtn opens.
enum class SystemBtnType { PrivacyPolicy = 0, Service = 1 };

// A button that opens the privacy-policy or the service-agreement page in the system browser.
class GameSystemServiceBtn : public ZelCommButtonView {
public:
    static constexpr const char* PrivacyPolicyUrl = "https://ballsort.example/privacy-policy";
    static constexpr const char* ServiceUrl = "https://ballsort.example/service-agreement";

    SystemBtnType m_CurBtnType = SystemBtnType::PrivacyPolicy;

    // Opens the page of m_CurBtnType; any other value does nothing.
    void OnBtnClickEvent() override;
    // The page openers every screen shares.
    static void OpenPolicyPage();
    static void OpenServicePage();
};
