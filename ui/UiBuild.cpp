/*
 * Wraps the repeated steps of building UI in code: create an object in its parent, then add an
 * image, a text or a canvas to it. The functions keep no state and return what they made, so
 * callers can go on adjusting it.
 */
#include "ui/UiBuild.h"

#include <utility>

#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "media/GameUILocalizeView.h"

using engine::GameObject;
using engine::Vector2;

GameObject* UiBuild::Stretched(const std::string& pName, engine::Transform* pParent) {
    GameObject* go = GameObject::CreateUI(pName, pParent);
    go->rectTransform()->StretchFull();
    return go;
}

GameObject* UiBuild::Placed(const std::string& pName, engine::Transform* pParent, Vector2 pPosition, Vector2 pSize,
                            Vector2 pAnchor) {
    GameObject* go = GameObject::CreateUI(pName, pParent);
    engine::RectTransform* rect = go->rectTransform();
    // With both anchors at one point the size delta is the full size. The pivot keeps its default,
    // and pPosition places that pivot, not a corner.
    rect->SetAnchors(pAnchor, pAnchor);
    rect->SetAnchoredPosition(pPosition);
    rect->SetSizeDelta(pSize);
    return go;
}

engine::Image* UiBuild::AddImage(GameObject* pObject, engine::SpriteHandle pSprite, engine::Color pColor,
                                 bool pTouchable, engine::ImageType pType) {
    auto* image = pObject->AddComponent<engine::Image>();
    // Moves the handle to avoid a copy, so pSprite must not be used after this line.
    image->SetSprite(std::move(pSprite));
    image->SetType(pType);
    image->SetColor(pColor);
    image->SetRaycastTarget(pTouchable);
    return image;
}

engine::Text* UiBuild::AddText(GameObject* pObject, const std::string& pText, int pSize, engine::Color pColor,
                               engine::TextAnchor pAlignment) {
    auto* text = pObject->AddComponent<engine::Text>();
    text->SetText(pText);
    text->SetFontSize(pSize);
    text->SetColor(pColor);
    text->SetAlignment(pAlignment);
    text->SetWrap(false);
    // Lets touches pass through a caption to the button under it.
    text->SetRaycastTarget(false);
    return text;
}

engine::Text* UiBuild::AddLocalizedText(GameObject* pObject, const std::string& pKey, int pSize, engine::Color pColor,
                                        engine::TextAnchor pAlignment) {
    // The key itself is the first text, until the localizing component added next replaces it.
    engine::Text* text = AddText(pObject, pKey, pSize, pColor, pAlignment);
    pObject->AddComponent<GameUILocalizeView>(pKey);
    return text;
}

void UiBuild::AddScaledCanvas(GameObject* pObject, int pSortingOrder) {
    pObject->AddComponent<engine::Canvas>()->SetSortingOrder(pSortingOrder);
    auto* scaler = pObject->AddComponent<engine::CanvasScaler>();
    scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
    // Every position on such a canvas is in these units. A 1080x1920 screen allows factors of 1080
    // / 760 = 1.42 and 1920 / 1280 = 1.5; the smaller one is used, so the width fits exactly and
    // some height is left over.
    scaler->SetReferenceResolution({GameCanvasReferenceWidth, GameCanvasReferenceHeight});
    // The whole reference area stays in view: tall phones fit its width, tablets and landscape
    // windows its height.
    scaler->SetScreenMatchMode(engine::ScreenMatchMode::Expand);
}
