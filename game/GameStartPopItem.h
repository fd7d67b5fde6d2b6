#pragma once
#include "ui/ZelCommButtonView.h"

namespace engine {
class GameObject;
}

// How a level item shows its level against the stored current level.
enum class GameLevelItemState { Passed, Current, Locked };

// One level of the level select: a button that reports its own object on ClickLevelItem.
class GameStartPopItem : public ZelCommButtonView {
public:
    static constexpr const char* TemplatePath = "GameStartPopItem";

    // The state of level pLevel when pCurrentLevel is the stored current level: below it the
    // level is passed, at it current, above it not reached yet (still playable).
    static GameLevelItemState StateOf(int pLevel, int pCurrentLevel);

    // The common button's click, then ClickLevelItem with this item's object.
    void OnBtnClickEvent() override;
    // Colours the face and shows the mark of pState.
    void ShowState(GameLevelItemState pState);
    GameLevelItemState state() const { return m_State; }
    // The look drawn for the item; hidden while the item is scrolled out of view.
    engine::GameObject* Face() const;

private:
    GameLevelItemState m_State = GameLevelItemState::Locked;
};
