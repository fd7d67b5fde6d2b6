#include "ui/ZelPopupTemplates.h"

#include "engine/core/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UiBuild.h"
#include "ui/UiPalette.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelConfirmPopup.h"
#include "ui/ZelIphoneXAdaptor.h"
#include "ui/ZelPanelFitter.h"
#include "ui/ZelPopupBase.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

// Sort order of a popup that carries its own canvas: above the game's canvas.
constexpr int kOwnCanvasSortingOrder = 100;

GameObject* BuildConfirmPopup(engine::Transform* pParent) {
    ZelPopupFrame frame =
        BuildPopupFrame(ZelConfirmPopup::TemplatePath, pParent, {560, 380}, "txt_confirm_title", true);
    engine::Transform* panel = frame.Panel->transform();
    BuildPopupButton(panel, "NoBtn", "txt_btn_no", {-130, -100}, {220, 96}, UiPalette::Cancel, "BaseClosePop");
    BuildPopupButton(panel, "YesBtn", "txt_btn_yes", {130, -100}, {220, 96}, UiPalette::Confirm, "BaseClosePop", "YesBtn");
    FinishPopupFrame<ZelConfirmPopup>(frame, [](ZelConfirmPopup& pPopup) { pPopup.popupKey = "ZelConfirmPopup"; });
    return frame.Root;
}

}  // namespace

ZelPopupFrame BuildPopupFrame(const std::string& pName, engine::Transform* pParent, Vector2 pPanelSize,
                              const std::string& pTitleKey, bool pOwnCanvas) {
    ZelPopupFrame frame;
    frame.Root = UiBuild::Stretched(pName, pParent);
    frame.Root->SetActive(false);
    if (pOwnCanvas) UiBuild::AddScaledCanvas(frame.Root, kOwnCanvasSortingOrder);

    // The background takes every touch, so nothing under the popup reacts while it is open.
    GameObject* bg = UiBuild::Stretched("bg", frame.Root->transform());
    UiBuild::AddImage(bg, nullptr, UiPalette::Dim, true);
    frame.Bg = bg->AddComponent<engine::CanvasGroup>();

    // The dimming covers the whole screen; what the popup shows keeps clear of notches.
    GameObject* content = UiBuild::Stretched("Content", frame.Root->transform());
    content->AddComponent<ZelIphoneXAdaptor>();
    frame.Content = content->AddComponent<engine::CanvasGroup>();
    frame.Content->SetBlocksRaycasts(false);

    frame.Panel = UiBuild::Placed("Panel", content->transform(), {0, 0}, pPanelSize);
    frame.Panel->AddComponent<ZelPanelFitter>();
    UiBuild::AddImage(frame.Panel, UiPalette::PanelSprite(), UiPalette::Panel, true, engine::ImageType::Sliced);

    GameObject* title =
        UiBuild::Placed("Title", frame.Panel->transform(), {0, -80}, {pPanelSize.x - 60, 90}, {0.5f, 1.0f});
    // A screen that writes its own title passes no key.
    frame.Title = pTitleKey.empty() ? UiBuild::AddText(title, "", 44, UiPalette::Title)
                                    : UiBuild::AddLocalizedText(title, pTitleKey, 44, UiPalette::Title);
    return frame;
}

GameObject* BuildPopupButton(engine::Transform* pParent, const std::string& pName, const std::string& pLabelKey,
                             Vector2 pPosition, Vector2 pSize, Color pColor, const std::string& pBroadcastName,
                             const std::string& pChildName) {
    GameObject* button = UiBuild::Placed(pName, pParent, pPosition, pSize);
    UiBuild::AddImage(button, UiPalette::ButtonSprite(), pColor, true, engine::ImageType::Sliced);
    UiBuild::AddLocalizedText(UiBuild::Stretched("Label", button->transform()), pLabelKey, 40, UiPalette::Label);

    auto* view = button->AddComponent<ZelCommButtonView>();
    view->buttonName = pBroadcastName;
    if (!pChildName.empty()) {
        view->handleEvent = true;
        // The popup is found at click time: it is added to the root after its buttons are built.
        view->targetEvent.push_back([button, pChildName] {
            if (auto* popup = button->GetComponentInParent<ZelPopupBase>()) popup->ClickChildBtn(pChildName);
        });
    }
    return button;
}

void RegisterPopupTemplates() { engine::Resources::RegisterTemplate(ZelConfirmPopup::TemplatePath, BuildConfirmPopup); }
