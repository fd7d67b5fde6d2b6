/*
 * Fills a scrolling grid with one button per level and reports the chosen level when the popup
 * goes. InitUis builds the items, sizes the content, starts listening and scrolls to the stored
 * level; from then on LateUpdate hides the faces outside the view. A click sets SelectedLevel and
 * closes the popup, and DestroyPopup sends that level through SelectLevelAc. Sibling order,
 * m_Items and level numbers must stay in step, since clicks, scrolling and culling work from
 * positions.
 */
#include "game/GameStartPopup.h"

#include <algorithm>
#include <cmath>

#include "app/GameEvents.h"
#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/GameStartPopItem.h"
#include "media/GameLocalization.h"

namespace {

std::string LevelLabel(int pLevel) { return GameLocalization::Format(GameStartPopup::ItemLabelKey, {pLevel}); }

// Rows of items kept drawn beyond each edge of the view, so that a fast scroll never shows a
// gap for the one frame before the next cull.
constexpr int kCullMarginRows = 1;

}  // namespace

void GameStartPopup::ProcessStart() {
    ZelPopupBase::ProcessStart();
    InitUis();
}

void GameStartPopup::InitUis() {
    const GameData& data = GameData::Instance();
    // Set before the GridParent check, so closing the popup hands over the stored level even when
    // no list could be built.
    SelectedLevel = data.CurLevel();
    engine::Transform* parent = GridParent.Get();
    if (!parent) {
        engine::Log::Error("GameStartPopup has no GridParent; the level list stays empty");
        return;
    }
    m_Items.clear();
    for (const auto& entry : data.AllLevelDic) {
        const int level = entry.first;
        engine::GameObject* copy = engine::Resources::Instantiate(GameStartPopItem::TemplatePath, parent);
        // Stops at the first failed copy instead of skipping it, because a gap would shift the
        // sibling positions that OnItemClicked turns into levels.
        if (!copy) break;
        copy->transform()->SetAsLastSibling();
        copy->SetName(std::string(GameStartPopItem::TemplatePath) + "_" + std::to_string(level));
        if (auto* text = copy->GetComponentInChildren<engine::Text>(true)) text->SetText(LevelLabel(level));
        if (auto* item = copy->GetComponent<GameStartPopItem>()) {
            item->ShowState(GameStartPopItem::StateOf(level, SelectedLevel));
            m_Items.emplace_back(item);
        }
    }
    // The content height must be set before ScrollToLevel, which limits the scroll by it.
    if (auto* grid = parent->gameObject()->GetComponent<engine::GridLayoutGroup>()) {
        grid->ApplyLayout();
        if (auto* rect = parent->gameObject()->rectTransform())
            rect->SetSizeDelta({rect->sizeDelta().x, grid->PreferredSize().y});
    }
    GameEvents::ClickLevelItem.Add<&GameStartPopup::OnItemClicked>(this);
    m_Listening = true;
    ScrollToLevel(SelectedLevel);
    CullItems();
}

void GameStartPopup::ScrollToLevel(int pLevel) {
    engine::Transform* parent = GridParent.Get();
    engine::ScrollRect* scroll = GridScroll.Get();
    if (!parent || !scroll) return;
    auto* grid = parent->gameObject()->GetComponent<engine::GridLayoutGroup>();
    engine::RectTransform* content = parent->gameObject()->rectTransform();
    engine::RectTransform* view = scroll->viewport();
    if (!grid || !content || !view) return;
    const int columns = std::max(1, grid->constraintCount());
    const float pitch = grid->cellSize().y + grid->spacing().y;
    // With 3 columns, level 8 has index 7 and row 2. For cells 100 high, spacing 20 and top
    // padding 10, the row's centre lies at 10 + 240 + 50 = 300, so a view 400 high is scrolled to
    // 100 if the content is long enough.
    const int index = std::clamp(pLevel - 1, 0, std::max(0, int(m_Items.size()) - 1));
    const float rowCentre = float(grid->padding().top) + float(index / columns) * pitch + grid->cellSize().y / 2;
    const float viewHeight = view->rect().height;
    const float most = std::max(0.0f, content->sizeDelta().y - viewHeight);
    scroll->StopMovement();
    content->SetAnchoredPosition({content->anchoredPosition().x, std::clamp(rowCentre - viewHeight / 2, 0.0f, most)});
}

void GameStartPopup::LateUpdate() { CullItems(); }

void GameStartPopup::CullItems() {
    engine::Transform* parent = GridParent.Get();
    engine::ScrollRect* scroll = GridScroll.Get();
    if (!parent || !scroll || m_Items.empty()) return;
    engine::RectTransform* content = parent->gameObject()->rectTransform();
    auto* grid = parent->gameObject()->GetComponent<engine::GridLayoutGroup>();
    engine::RectTransform* view = scroll->viewport();
    if (!content || !grid || !view) return;
    // The content hangs from the view's top: its anchored y is how far it is scrolled down.
    const float offset = content->anchoredPosition().y;
    // Culling is tried every frame, so an unchanged scroll position ends here. The start value of
    // m_CulledAtY lies far from any real offset, which lets the first call through.
    if (offset == m_CulledAtY) return;
    m_CulledAtY = offset;
    const int columns = std::max(1, grid->constraintCount());
    const float pitch = std::max(1.0f, grid->cellSize().y + grid->spacing().y);
    const float top = offset - float(grid->padding().top);
    // Scrolled to 100 with top padding 10, pitch 120 and a view 400 high, rows 0 to 4 are in view,
    // and the margin widens this to -1 to 5.
    const int firstRow = int(std::floor(top / pitch)) - kCullMarginRows;
    const int lastRow = int(std::floor((top + view->rect().height) / pitch)) + kCullMarginRows;
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        GameStartPopItem* item = m_Items[i].Get();
        if (!item) continue;
        const int row = int(i) / columns;
        const bool near = row >= firstRow && row <= lastRow;
        if (engine::GameObject* face = item->Face(); face && face->activeSelf() != near) face->SetActive(near);
    }
}

void GameStartPopup::OnItemClicked(engine::GameObject* tObj) {
    if (!tObj) return;
    SelectedLevel = tObj->transform()->GetSiblingIndex() + 1;
    ClosePopup();
}

void GameStartPopup::ClickChildBtn(const std::string& pName) {
    if (pName == "DebugUnlockContainers") {
        for (int i = 1; i <= GameData::MaxContainerSkins; ++i) GameData::Instance().UnlockSkin(GameData::ContainerType, i);
        return;
    }
    ZelPopupBase::ClickChildBtn(pName);
}

void GameStartPopup::Detach() {
    // Both DestroyPopup and OnDestroy come here, and m_Listening turns the second call into a
    // no-op.
    if (!m_Listening) return;
    GameEvents::ClickLevelItem.Remove<&GameStartPopup::OnItemClicked>(this);
    m_Listening = false;
}

void GameStartPopup::DestroyPopup() {
    // A repeated call must not send SelectLevelAc again.
    if (State() == ZelPopupState::Destroyed) return;
    Detach();
    GameEvents::SelectLevelAc.Invoke(SelectedLevel);
    ZelPopupBase::DestroyPopup();
}

void GameStartPopup::OnDestroy() {
    // Ends the listening also when the object goes without DestroyPopup, so the event keeps no
    // pointer to a dead popup.
    Detach();
    ZelPopupBase::OnDestroy();
}
