#pragma once
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

// Registers the popup templates of the framework ("ZelConfirmPopup") with the resources.
void RegisterPopupTemplates();

// The standard popup skeleton: a full-screen root, the dimming background "bg" (Image and
// CanvasGroup), the content group "Content" (blocks no raycasts until the popup is shown), a
// rounded panel "Panel" centred in it and the title text "Title" at the panel's top.
struct ZelPopupFrame {
    // Inactive until FinishPopupFrame, so the popup component can be set up before it wakes.
    engine::GameObject* Root = nullptr;
    engine::CanvasGroup* Bg = nullptr;
    engine::CanvasGroup* Content = nullptr;
    engine::GameObject* Panel = nullptr;
    engine::Text* Title = nullptr;
};

// Builds the skeleton named pName under pParent with a panel of pPanelSize UI units. With
// pOwnCanvas the root carries a canvas of its own, so it also shows at the scene root. The
// title shows the text of pTitleKey; with no key it starts empty for the screen to fill.
ZelPopupFrame BuildPopupFrame(const std::string& pName, engine::Transform* pParent, engine::Vector2 pPanelSize,
                              const std::string& pTitleKey, bool pOwnCanvas = false);

// A rounded common button named pName with a centred label (the text of pLabelKey), placed at pPosition (UI units from
// its parent's centre). A click first calls ClickChildBtn(pChildName) on the popup above it
// when pChildName is given, then broadcasts pBroadcastName.
engine::GameObject* BuildPopupButton(engine::Transform* pParent, const std::string& pName, const std::string& pLabelKey,
                                     engine::Vector2 pPosition, engine::Vector2 pSize, engine::Color pColor,
                                     const std::string& pBroadcastName, const std::string& pChildName = "");

// Adds the popup component T to the frame's root, links its background and content groups,
// lets pConfigure set its fields and activates the root (T wakes now). Returns T.
template <class T>
T* FinishPopupFrame(const ZelPopupFrame& pFrame, const std::function<void(T&)>& pConfigure = {}) {
    T* popup = pFrame.Root->AddComponent<T>();
    popup->bgCanvas = pFrame.Bg;
    popup->scaleParent = pFrame.Content;
    if (pConfigure) pConfigure(*popup);
    pFrame.Root->SetActive(true);
    return popup;
}
