/*
 * Opens the consent popup inside the game scene and turns the names of its buttons into actions.
 * The stored flag and the page links are those of GamePolicyServicePopup, so a consent given on
 * either screen counts for both.
 */
#include "app/GamePolicyPopup.h"

#include "app/GamePolicyServicePopup.h"
#include "game/GameManager.h"
#include "ui/ZelDialogManager.h"

GamePolicyPopup* GamePolicyPopup::Create() {
    // Null also means that there is no popup manager or that the new dialog lacks this component,
    // so callers can't read it as consent.
    if (GamePolicyServicePopup::m_PolicyAgreed() || !ZelDialogManager::Instance) return nullptr;
    engine::GameObject* root = ZelDialogManager::Instance->CreateNewDialog(TemplatePath, false, true);
    return root ? root->GetComponent<GamePolicyPopup>() : nullptr;
}

void GamePolicyPopup::OpenPolicyPage() { GamePolicyServicePopup::OpenPolicyPage(); }
void GamePolicyPopup::OpenServicePage() { GamePolicyServicePopup::OpenServicePage(); }
void GamePolicyPopup::OpenXiaoMiServicePage() { GamePolicyServicePopup::OpenXiaoMiServicePage(); }

void GamePolicyPopup::ProcessStart() { ZelPopupBase::ProcessStart(); }

void GamePolicyPopup::ClosePopup() { ZelPopupBase::ClosePopup(); }

void GamePolicyPopup::ClickChildBtn(const std::string& pName) {
    if (pName == "PolicyBtn") {
        OpenPolicyPage();
    } else if (pName == "ServiceBtn") {
        OpenServicePage();
    } else if (pName == "CancelBtn") {
        // The popup isn't closed here, and without a GameManager the click does nothing.
        if (GameManager::Instance) GameManager::Instance->ProcessBackKeyEvent();
    } else if (pName == "AgreeBtn") {
        GamePolicyServicePopup::SetPolicyAgreed(1);
        ClosePopup();
    } else {
        ZelPopupBase::ClickChildBtn(pName);
    }
}

bool GamePolicyPopup::ProcessBackKeyEvent() { return false; }
