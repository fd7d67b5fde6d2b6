#include "ui/ZelConfirmPopup.h"

#include "engine/core/GameObject.h"
#include "ui/ZelDialogManager.h"

ZelConfirmPopup* ZelConfirmPopup::ShowPop(const std::string& pPath, bool pNoParent) {
    if (!ZelDialogManager::Instance) return nullptr;
    return ZelDialogManager::Instance->CreatePopup<ZelConfirmPopup>(pPath, pNoParent);
}

void ZelConfirmPopup::ClickChildBtn(const std::string& pName) {
    if (pName == "YesBtn") {
        // Only a shown popup takes the choice: a press landing during the hide animation
        // after "NoBtn" must not turn the answer into yes.
        if (handleBackEvent) confirmed = true;
        return;
    }
    ZelPopupBase::ClickChildBtn(pName);
}

void ZelConfirmPopup::DestroyPopup() {
    if (State() == ZelPopupState::Destroyed) return;
    if (resAc.HasHandlers()) resAc.Invoke(confirmed);
    ZelPopupBase::DestroyPopup();
}
