/*
 * Draws one level button in the look of its state and passes its clicks on. StateOf compares the
 * level's number with the stored one, and ShowState paints the child objects Face and Label and
 * picks one mark. The click event carries the item's own object, so a listener can tell which item
 * was hit.
 */
#include "game/GameStartPopItem.h"

#include "app/GameEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UiPalette.h"

namespace {
constexpr engine::Color kLockedFace{0.74f, 0.71f, 0.68f, 1};
constexpr engine::Color kLockedLabel{1, 1, 1, 0.85f};
}  // namespace

GameLevelItemState GameStartPopItem::StateOf(int pLevel, int pCurrentLevel) {
    if (pLevel < pCurrentLevel) return GameLevelItemState::Passed;
    if (pLevel == pCurrentLevel) return GameLevelItemState::Current;
    return GameLevelItemState::Locked;
}

void GameStartPopItem::OnBtnClickEvent() {
    ZelCommButtonView::OnBtnClickEvent();
    GameEvents::ClickLevelItem.Invoke(gameObject());
}

engine::GameObject* GameStartPopItem::Face() const {
    engine::Transform* face = transform()->Find("Face");
    return face ? face->gameObject() : nullptr;
}

void GameStartPopItem::ShowState(GameLevelItemState pState) {
    // Stored before the lookup, so state() is right even for a template without a Face.
    m_State = pState;
    engine::GameObject* face = Face();
    if (!face) return;
    if (auto* image = face->GetComponent<engine::Image>())
        image->SetColor(pState == GameLevelItemState::Passed    ? UiPalette::Confirm
                        : pState == GameLevelItemState::Current ? UiPalette::Reward
                                                                : kLockedFace);
    if (engine::Transform* label = face->transform()->Find("Label"))
        if (auto* text = label->gameObject()->GetComponent<engine::Text>())
            text->SetColor(pState == GameLevelItemState::Locked ? kLockedLabel : UiPalette::Label);
    // The order matches GameLevelItemState, whose value is the index: Current is 1, so Glow is
    // shown while Check and Lock are hidden.
    const char* marks[] = {"Check", "Glow", "Lock"};
    for (int i = 0; i < 3; ++i)
        if (engine::Transform* mark = face->transform()->Find(marks[i]))
            mark->gameObject()->SetActive(i == int(pState));
}
