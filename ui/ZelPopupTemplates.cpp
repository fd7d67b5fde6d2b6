#include "ui/ZelPopupTemplates.h"

#include "engine/Canvas.h"
#include "engine/CanvasScaler.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "game/GameScene.h"
#include "ui/UiPalette.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelConfirmPopup.h"
#include "ui/ZelPopupBase.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

// Sort order of a popup that carries its own canvas: above the game's canvas.
constexpr int kOwnCanvasSortingOrder = 100;

GameObject* Stretched(const std::string& pName, engine::Transform* pParent) {
    GameObject* go = GameObject::CreateUI(pName, pParent);
    go->rectTransform()->StretchFull();
    return go;
}

GameObject* Placed(const std::string& pName, engine::Transform* pParent, Vector2 pAnchor, Vector2 pPosition,
                   Vector2 pSize) {
    GameObject* go = GameObject::CreateUI(pName, pParent);
    engine::RectTransform* rect = go->rectTransform();
    rect->SetAnchors(pAnchor, pAnchor);
    rect->SetAnchoredPosition(pPosition);
    rect->SetSizeDelta(pSize);
    return go;
}

engine::Text* AddLabel(GameObject* pObject, const std::string& pText, int pSize, Color pColor) {
    auto* text = pObject->AddComponent<engine::Text>();
    text->SetText(pText);
    text->SetFontSize(pSize);
    text->SetColor(pColor);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    return text;
}

GameObject* BuildConfirmPopup(engine::Transform* pParent) {
    ZelPopupFrame frame =
        BuildPopupFrame(ZelConfirmPopup::TemplatePath, pParent, {560, 380}, "Are you sure?", true);
    engine::Transform* panel = frame.Panel->transform();
    BuildPopupButton(panel, "NoBtn", "No", {-130, -100}, {220, 96}, UiPalette::Cancel, "BaseClosePop");
    BuildPopupButton(panel, "YesBtn", "Yes", {130, -100}, {220, 96}, UiPalette::Confirm, "BaseClosePop", "YesBtn");
    FinishPopupFrame<ZelConfirmPopup>(frame, [](ZelConfirmPopup& pPopup) { pPopup.popupKey = "ZelConfirmPopup"; });
    return frame.Root;
}

}  // namespace

ZelPopupFrame BuildPopupFrame(const std::string& pName, engine::Transform* pParent, Vector2 pPanelSize,
                              const std::string& pTitle, bool pOwnCanvas) {
    ZelPopupFrame frame;
    frame.Root = Stretched(pName, pParent);
    frame.Root->SetActive(false);
    if (pOwnCanvas) {
        auto* canvas = frame.Root->AddComponent<engine::Canvas>();
        canvas->SetSortingOrder(kOwnCanvasSortingOrder);
        auto* scaler = frame.Root->AddComponent<engine::CanvasScaler>();
        scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({GameCanvasReferenceWidth, GameCanvasReferenceHeight});
        scaler->SetScreenMatchMode(engine::ScreenMatchMode::MatchWidthOrHeight);
        scaler->SetMatchWidthOrHeight(1.0f);
    }

    // The background takes every touch, so nothing under the popup reacts while it is open.
    GameObject* bg = Stretched("bg", frame.Root->transform());
    bg->AddComponent<engine::Image>()->SetColor(UiPalette::Dim);
    frame.Bg = bg->AddComponent<engine::CanvasGroup>();

    GameObject* content = Stretched("Content", frame.Root->transform());
    frame.Content = content->AddComponent<engine::CanvasGroup>();
    frame.Content->SetBlocksRaycasts(false);

    frame.Panel = Placed("Panel", content->transform(), {0.5f, 0.5f}, {0, 0}, pPanelSize);
    auto* panelImage = frame.Panel->AddComponent<engine::Image>();
    panelImage->SetSprite(UiPalette::PanelSprite());
    panelImage->SetType(engine::ImageType::Sliced);
    panelImage->SetColor(UiPalette::Panel);

    GameObject* title = Placed("Title", frame.Panel->transform(), {0.5f, 1.0f}, {0, -80}, {pPanelSize.x - 60, 90});
    frame.Title = AddLabel(title, pTitle, 44, UiPalette::Title);
    frame.Title->SetWrap(false);
    return frame;
}

GameObject* BuildPopupButton(engine::Transform* pParent, const std::string& pName, const std::string& pLabel,
                             Vector2 pPosition, Vector2 pSize, Color pColor, const std::string& pBroadcastName,
                             const std::string& pChildName) {
    GameObject* button = Placed(pName, pParent, {0.5f, 0.5f}, pPosition, pSize);
    auto* image = button->AddComponent<engine::Image>();
    image->SetSprite(UiPalette::ButtonSprite());
    image->SetType(engine::ImageType::Sliced);
    image->SetColor(pColor);
    GameObject* label = Stretched("Label", button->transform());
    AddLabel(label, pLabel, 40, UiPalette::Label)->SetWrap(false);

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
