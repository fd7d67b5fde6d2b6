/*
 * Keeps the consent flag in the preferences and runs the start scene's consent screen on top of
 * it. Create makes the screen only while the flag is unset, Start picks the layout for the
 * channel, and the buttons arrive by name in ClickChildBtn. The static methods need no screen, so
 * the in-scene popup uses them too.
 */
#include "app/GamePolicyServicePopup.h"

#include "data/GlobalSettingData.h"
#include "engine/core/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"

// A missing key reads as 0, so a fresh install counts as not agreed; so does any stored value
// other than 1, such as 2.
bool GamePolicyServicePopup::m_PolicyAgreed() { return engine::Prefs::GetInt(PolicyAgreedKey, 0) == 1; }

void GamePolicyServicePopup::SetPolicyAgreed(int pValue) { engine::Prefs::SetInt(PolicyAgreedKey, pValue); }

void GamePolicyServicePopup::OpenPolicyPage() {
    engine::Application::OpenURL(GlobalSettingData::Instance().PolicyPageUrl);
}

void GamePolicyServicePopup::OpenServicePage() {
    engine::Application::OpenURL(GlobalSettingData::Instance().ServicePageUrl);
}

void GamePolicyServicePopup::OpenXiaoMiServicePage() {
    engine::Application::OpenURL(GlobalSettingData::Instance().XiaoMiPrivacyPageUrl);
}

GamePolicyServicePopup* GamePolicyServicePopup::Create(engine::Transform* pParent) {
    if (m_PolicyAgreed()) return nullptr;
    engine::GameObject* root = engine::Resources::Instantiate(TemplatePath, pParent);
    return root ? root->GetComponent<GamePolicyServicePopup>() : nullptr;
}

void GamePolicyServicePopup::Start() {
    const bool xiaoMi = GlobalSettingData::Instance().CurPlatformType() == MultiPlatformType::XiaoMi;
    // Exactly one layout is left active; an element that is empty or already destroyed is skipped.
    if (engine::GameObject* general = gamePolicyType[0].Get()) general->SetActive(!xiaoMi);
    if (engine::GameObject* store = gamePolicyType[1].Get()) store->SetActive(xiaoMi);
}

void GamePolicyServicePopup::ClickChildBtn(const std::string& pName) {
    if (pName == "PolicyBtn") {
        OpenPolicyPage();
    } else if (pName == "ServiceBtn") {
        OpenServicePage();
    } else if (pName == "CancelBtn") {
        engine::Application::Quit();
    } else if (pName == "AgreeBtn") {
        // From here on Create returns null, so the screen doesn't come back.
        SetPolicyAgreed(1);
        ClosePopup();
    } else if (pName == "XiaoMiSever") {
        OpenXiaoMiServicePage();
    }
}

void GamePolicyServicePopup::ClosePopup() { engine::Object::Destroy(gameObject()); }
