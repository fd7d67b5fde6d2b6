/*
 * Opens one of two fixed web pages on a click, chosen by m_CurBtnType; the static openers can also
 * be called without a button.
 */
#include "game/GameSystemServiceBtn.h"

#include "engine/platform/Application.h"

void GameSystemServiceBtn::OnBtnClickEvent() {
    if (m_CurBtnType == SystemBtnType::Service)
        OpenServicePage();
    else if (m_CurBtnType == SystemBtnType::PrivacyPolicy)
        OpenPolicyPage();
}

void GameSystemServiceBtn::OpenPolicyPage() { engine::Application::OpenURL(PrivacyPolicyUrl); }

void GameSystemServiceBtn::OpenServicePage() { engine::Application::OpenURL(ServiceUrl); }
