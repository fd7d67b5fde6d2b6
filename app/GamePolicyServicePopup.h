#pragma once
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

// The start scene's consent screen: the privacy policy and service agreement the player must
// accept before the game starts for the first time. A plain screen (no animation, no back key,
// not tracked by the popup manager): "AgreeBtn" stores the consent and removes it, "CancelBtn"
// quits the application, the link buttons open the pages in the system browser.
class GamePolicyServicePopup : public engine::Component {
public:
    // Template path and object name of the screen.
    static constexpr const char* TemplatePath = "GamePolicyServicePopup";
    // Stored consent flag: given when it holds exactly 1.
    static constexpr const char* PolicyAgreedKey = "GamePolicyAgreed";

    // The general layout (element 0) and the one of the Xiaomi channel (element 1).
    std::array<engine::Weak<engine::GameObject>, 2> gamePolicyType;

    // Whether consent was given (the stored flag equals 1).
    static bool m_PolicyAgreed();
    // Stores pValue as the consent flag.
    static void SetPolicyAgreed(int pValue);

    // Open the privacy-policy, service-agreement and store-privacy pages in the system browser.
    static void OpenPolicyPage();
    static void OpenServicePage();
    static void OpenXiaoMiServicePage();

    // None when consent was given; otherwise a copy of the template under pParent.
    static GamePolicyServicePopup* Create(engine::Transform* pParent);

    // The screen's buttons: "PolicyBtn", "ServiceBtn", "CancelBtn", "AgreeBtn", "XiaoMiSever".
    void ClickChildBtn(const std::string& pName);
    // Removes the screen at the end of the frame, without animation.
    void ClosePopup();

private:
    // Shows the layout of the current channel.
    void Start() override;
};
