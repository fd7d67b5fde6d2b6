#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "ui/ZelPopupBase.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollRect;
class Transform;
}  // namespace engine

class GameStartPopItem;

// The level select: a scrolling grid with one item per level of the level tables, each showing
// its number and whether it is passed, current or not reached yet. Every level can be picked.
// When the popup goes it always hands a level to the level controller (SelectLevelAc): the
// picked one, or the stored current level when it was closed without a pick.
class GameStartPopup : public ZelPopupBase {
public:
    static constexpr const char* TemplatePath = "GameStartPopup";
    // An item's label; {0} is the level number.
    static constexpr const char* ItemLabelKey = "txt_level_item";

    // Parent of the level items (the scroll view's content) and the scroll view around it.
    engine::Weak<engine::Transform> GridParent;
    engine::Weak<engine::ScrollRect> GridScroll;
    // The level handed over when the popup goes.
    int SelectedLevel = 1;

    // The show animation, then the items.
    void ProcessStart() override;
    // "DebugUnlockContainers" unlocks every container skin; other names go to the base.
    void ClickChildBtn(const std::string& pName) override;
    // Hands SelectedLevel over, then the base.
    void DestroyPopup() override;
    // SelectedLevel = the stored level; one item per table level, in table order, labelled
    // "第{0}关"; listens to ClickLevelItem.
    void InitUis();
    // A level item was picked: its position among the items gives the level; closes the popup.
    void OnItemClicked(engine::GameObject* tObj);
    // Scrolls so that the row of level pLevel shows in the middle of the view (as far as the
    // grid's ends allow).
    void ScrollToLevel(int pLevel);

    // Items scrolled well out of view are not drawn.
    void LateUpdate() override;

protected:
    void OnDestroy() override;

private:
    void Detach();
    // Shows the faces of the items near the view and hides the others.
    void CullItems();

    std::vector<engine::Weak<GameStartPopItem>> m_Items;
    bool m_Listening = false;
    float m_CulledAtY = -1e9f;
};
