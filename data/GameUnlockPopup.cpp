/*
 * Runs the skin unlock screen: two sliding pages of tiles, a button that buys a random ball skin,
 * and a rewarded video that pays coins. ProcessStart reads prices, places the pages, creates the
 * tiles and subscribes to events. A purchase blocks input, saves its result, and only then plays
 * the draw across the locked tiles. Pages change by button, by drag or by the scroll view, and all
 * three end in ApplyTab. handleBackEvent gates taps, drags and closing, while
 * refreshStoreItemEvent brings price and tip up to date.
 */
#include "data/GameUnlockPopup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>
#include <string_view>

#include "ads/ZelAdsBtnRv.h"
#include "app/GameEvents.h"
#include "app/ZelEvents.h"
#include "data/GameData.h"
#include "data/GameUnlockPopItem.h"
#include "data/ZelKeys.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Tweens.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "media/GameLocalization.h"
#include "ui/ComFlyIconTool.h"
#include "ui/ZelCommButtonView.h"
#include "ui/ZelScrollRectHelper.h"

namespace {

// Seconds the pages take to slide to the chosen one.
constexpr float kPageMoveTime = 0.3f;
// Coins of the rewarded video reach the balance after this many seconds.
constexpr float kCoinArrivalDelay = 0.6f;
constexpr const char* kPoseState = "Pose";
// The coin burst of a rewarded video: 5 to 7 coins spread up to 80 units around the video
// button, each setting off after 0.1 to 0.3 s.
constexpr int kMinBurstCoins = 5;
constexpr int kMaxBurstCoins = 7;
constexpr float kBurstSpread = 80;
constexpr float kBurstMinDelay = 0.1f;
constexpr float kBurstMaxDelay = 0.3f;

// Accepts text only if all of it is one int after trimming: " +12" gives 12, while "12a", an empty
// cell or a number too large for int gives nothing.
std::optional<int> ParseInt(std::string_view pText) {
    while (!pText.empty() && (pText.front() == ' ' || pText.front() == '\t')) pText.remove_prefix(1);
    while (!pText.empty() && (pText.back() == ' ' || pText.back() == '\t' || pText.back() == '\r'))
        pText.remove_suffix(1);
    // from_chars takes a minus sign but no plus sign, so the plus is removed by hand.
    if (pText.starts_with('+')) pText.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(pText.data(), pText.data() + pText.size(), value);
    if (pText.empty() || ec != std::errc() || end != pText.data() + pText.size()) return std::nullopt;
    return value;
}

}  // namespace

GameUnlockPopup::GameUnlockPopup() : m_TabTypeDic{{0, GameData::BallType}, {1, GameData::ContainerType}} {}

// One generator serves every instance of the popup. It is seeded from the device on first use, and
// SeedRandom restarts it so that a sequence of draws can be repeated.
std::mt19937& GameUnlockPopup::Random() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

void GameUnlockPopup::SeedRandom(std::uint32_t pSeed) { Random().seed(pSeed); }

// Looks for the key in column 0 and takes the value from column 1. A missing key or a cell that is
// not an integer yields pFallback.
int GameUnlockPopup::ReadTableSetting(const std::string& pKey, int pFallback) {
    const GameGldBase& table = GameData::Instance().LevelGld_1_100;
    const int row = table.GetStartIndex(pKey, 0);
    if (row < 0) return pFallback;
    const std::string cell = table.Cell(row, 1);
    if (const auto value = ParseInt(cell)) return *value;
    engine::Log::Warning("level table setting \"" + pKey + "\" is not an integer: \"" + cell + "\"; using " +
                         std::to_string(pFallback));
    return pFallback;
}

float GameUnlockPopup::RandomAnimDuration(float pStep, int pLockedCount) {
    // Written as a negated comparison so that NaN is rejected too; a result of 0 means no
    // animation.
    if (!(pStep > 0) || !std::isfinite(pStep)) return 0;
    // The time allows one step per locked skin plus one, and at least six steps. With a step of
    // 0.1 and 3 locked skins, 0.4 is raised to 0.6; with 9 locked skins it is 1.0, subject to the
    // upper bound.
    const float wanted = pStep * static_cast<float>(pLockedCount + 1);
    const float least = pStep * 6;
    // The lower bound wins when a long step puts it above the upper one.
    if (wanted < least) return least;
    return std::min(wanted, MaxRandomAnimTime);
}

void GameUnlockPopup::ProcessStart() {
    ZelPopupBase::ProcessStart();
    // Each field is its own fallback, so a setting absent from the table keeps the value it had.
    // Both are read before InitUis, which shows them.
    GldUnlockBallCost = ReadTableSetting("Unlock Ball Price", GldUnlockBallCost);
    RvRewardCoin = ReadTableSetting("Wathch Rv Reward", RvRewardCoin);
    m_EventSystem = engine::EventSystem::current();
    if (engine::Canvas* canvas = engine::Canvas::Find(gameObject()))
        m_RootPanelRectTrans = canvas->rootCanvas()->gameObject()->rectTransform();
    else
        engine::Log::Warning("GameUnlockPopup is not under a canvas; its pages take the popup's own width");
    if (engine::Transform* page = ContainerUiParent.Get()) {
        engine::Vector3 at = page->localPosition();
        // The container page sits one root width to the right of the origin, which is the distance
        // SelectTab slides for page 1.
        at.x = RootWidth();
        page->SetLocalPosition(at);
    }
    if (engine::Image* button = UnlockBtn.Get()) {
        // The normal look has to be saved before InitUis runs, because that may already turn the
        // button grey.
        m_NormalMat = button->material();
        m_NormalColor = button->color();
    }
    if (ZelScrollRectHelper* scroll = PageScroll.Get()) {
        // The handler is added after InitScroll, so a page change raised by this setup does not
        // reach OnPageScrolled.
        scroll->InitScroll(m_CurTab);
        scroll->curItemChangeAc.Add<&GameUnlockPopup::OnPageScrolled>(this);
        m_PageScrollAttached = true;
    }
    InitUis();
    SelectTab(m_CurTab);
    if (auto* video = dynamic_cast<ZelAdsBtnRv*>(RvBtn.Get())) video->OnRewardAc.Add<&GameUnlockPopup::OnRvRewardEvent>(this);
    ZelEvents::refreshStoreItemEvent.Add<&GameUnlockPopup::UpdateUis>(this);
    m_Subscribed = true;
}

// Measured on each call rather than stored, so a slide uses the current width. The root canvas
// comes first, then the popup's own rectangle, and 0 if neither exists.
float GameUnlockPopup::RootWidth() const {
    if (engine::RectTransform* root = m_RootPanelRectTrans.Get()) return root->rect().width;
    if (engine::RectTransform* own = gameObject()->rectTransform()) return own->rect().width;
    return 0;
}

void GameUnlockPopup::InitUis() {
    // Only ball tiles are remembered, because the random unlock draws from this list. Container
    // tiles are just created under their grid.
    AllBallItems.clear();
    if (engine::Transform* grid = BallGridTrans.Get())
        for (int skin : m_BallSkinOrders)
            if (GameUnlockPopItem* item = GameUnlockPopItem::Create(skin, GameData::BallType, grid))
                AllBallItems.emplace_back(item);
    if (engine::Transform* grid = ContainerGridTrans.Get())
        for (int skin = 1; skin <= GameData::MaxContainerSkins; ++skin)
            GameUnlockPopItem::Create(skin, GameData::ContainerType, grid);
    if (engine::Text* text = RvRewardText.Get()) text->SetText("+" + ZelKeys::GetStringStr(RvRewardCoin));
    UpdateUis();
    UpdateCoins();
}

void GameUnlockPopup::UpdateUis() {
    const GameData& data = GameData::Instance();
    const int unlocked = data.UnlockedSkinCount(GameData::BallType);
    // The table price applies with one skin unlocked, and each further skin adds a step. With a
    // price of 100 and a step of 50, one skin gives 100 and three give 200.
    UnlockCostCoin = unlocked * PriceStep + GldUnlockBallCost - PriceStep;
    if (engine::Text* text = UnlockPriceText.Get()) text->SetText(ZelKeys::GetStringStr(UnlockCostCoin));
    // Comes after the price is set, because the button's look compares the balance with
    // UnlockCostCoin.
    UpdateUnlockBtnLook();
    if (engine::GameObject* tip = NewContainerTip.Get()) tip->SetActive(data.HaveNewContainer());
}

void GameUnlockPopup::UpdateCoins() {
    if (engine::Text* text = TotalCoinsText.Get())
        text->SetText(ZelKeys::GetStringStr(GameData::Instance().CurCoins()));
    UpdateUnlockBtnLook();
}

// Sets the look only. The checks that stop a purchase are made again on the tap, for coins, and in
// the routine, for skins left to unlock.
void GameUnlockPopup::UpdateUnlockBtnLook() {
    const GameData& data = GameData::Instance();
    const bool allOwned = data.UnlockedSkinCount(GameData::BallType) > GameData::MaxBallSkins - 1;
    const bool tooFewCoins = data.CurCoins() < UnlockCostCoin;
    engine::Image* button = UnlockBtn.Get();
    if (!button) return;
    const bool disabled = allOwned || tooFewCoins;
    button->SetMaterial(disabled ? GrayMat : m_NormalMat);
    button->SetColor(disabled ? engine::Color{0.8f, 0.8f, 0.8f, 1} : m_NormalColor);
}

void GameUnlockPopup::PlayCoinsPose() {
    engine::Text* text = TotalCoinsText.Get();
    if (!text) return;
    // The balance's shake is part of the art; without it the screen just goes on.
    if (auto* animator = text->gameObject()->GetComponentInParent<engine::Animator>())
        if (animator->HasState(kPoseState)) animator->Play(kPoseState, 0, 0.0f);
}

void GameUnlockPopup::ClickChildBtn(const std::string& pName) {
    // Names other than these three go to the base class, and do so before the handleBackEvent test
    // below.
    const bool own = pName == "UnlockBtn" || pName == "NextBtn" || pName == "PreBtn";
    if (!own) {
        ZelPopupBase::ClickChildBtn(pName);
        return;
    }
    // While showing, closing or unlocking the screen takes no taps: a second buy during the
    // animation would pay twice.
    if (!handleBackEvent) return;
    if (pName == "UnlockBtn") {
        if (GameData::Instance().CurCoins() < UnlockCostCoin) {
            PlayCoinsPose();
            return;
        }
        // Blocked before the routine starts, since the routine first waits for the end of the
        // frame and another tap could arrive in between.
        BlockInput(true);
        StartRoutine(RandomUnlockRoutine());
    } else if (pName == "NextBtn") {
        SelectTab(1);
    } else {
        SelectTab(0);
    }
}

// Switches three things together: taps, drags and closing through handleBackEvent, all UI input
// through the event system, and m_Unlocking, which tells OnDestroy that input must be restored.
// Every way out of the unlock routine has to call it with false.
void GameUnlockPopup::BlockInput(bool pBlock) {
    m_Unlocking = pBlock;
    handleBackEvent = !pBlock;
    if (engine::EventSystem* events = m_EventSystem.Get()) events->SetEnabled(!pBlock);
}

// Buys one random locked ball skin. The result is chosen and stored first, and the running frame
// afterwards is only a show that ends on it.
engine::Routine GameUnlockPopup::RandomUnlockRoutine() {
    co_await engine::WaitEndOfFrame{};

    // Weak references, because tiles can be destroyed while the routine waits between jumps.
    std::vector<engine::Weak<GameUnlockPopItem>> locked;
    for (const auto& weak : AllBallItems)
        if (GameUnlockPopItem* item = weak.Get())
            if (!item->IsUnlocked) locked.push_back(weak);
    // With nothing left to unlock the routine ends before any coins are taken, and gives input
    // back.
    if (locked.empty()) {
        BlockInput(false);
        co_return;
    }

    const int count = static_cast<int>(locked.size());
    const int finalPos = std::uniform_int_distribution<int>(0, count - 1)(Random());
    // Type and number are copied, so the closing events can be raised even if the tile itself has
    // gone by then.
    const std::string type = locked[finalPos]->SelfType;
    const int skin = locked[finalPos]->SelfIndex;
    GameData& data = GameData::Instance();
    // Skin and payment are stored before the first animation wait, so a popup destroyed midway
    // loses neither.
    data.SetCurSkinByType(type, skin);
    data.UnlockSkin(type, skin);
    // Must come before refreshStoreItemEvent: that event runs UpdateUis, which raises
    // UnlockCostCoin to the price of the next skin.
    data.AddCoins(-UnlockCostCoin);
    UpdateCoins();
    ZelEvents::refreshStoreItemEvent.Invoke();

    // A single locked skin leaves nothing to draw between, so the animation is skipped.
    float remaining = count >= 2 ? RandomAnimDuration(RandomAnimTime, count) : 0.0f;
    if (count >= 2 && remaining <= 0)
        engine::Log::Warning("GameUnlockPopup: RandomAnimTime " + std::to_string(RandomAnimTime) +
                             " is not a positive step; the new skin shows without the animation");
    std::vector<int> pool;
    while (remaining > 0) {
        // Positions are drawn from the pool without putting them back, so each locked tile lights
        // once before any lights again. An empty pool is refilled with all of them.
        if (pool.empty()) {
            pool.resize(count);
            std::iota(pool.begin(), pool.end(), 0);
        }
        // Counted down before the wait, so a duration of 0.6 with a step of 0.1 gives about six
        // jumps.
        remaining -= RandomAnimTime;
        const std::size_t place = std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(Random());
        const int position = pool[place];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(place));
        if (GameUnlockPopItem* item = locked[position].Get())
            GameEvents::SetUnlockItemSelectUiAc.Invoke(item->SelfType, item->SelfIndex);
        // The last jump settles at once when it already shows the new skin.
        if (remaining > 0 || position != finalPos) co_await engine::WaitSeconds{RandomAnimTime};
    }

    // Puts the frame on the new skin wherever the random jumps ended.
    GameEvents::SetUnlockItemSelectUiAc.Invoke(type, skin);
    // Makes the ball tiles re-read the store, which replaces the new skin's lock cover with its
    // icon.
    GameEvents::SelectUnlockItemAc.Invoke(type, skin);
    BlockInput(false);
}

void GameUnlockPopup::SelectTab(int pIndex) {
    if (pIndex < 0 || pIndex >= m_MaxPage || !m_TabTypeDic.count(pIndex)) {
        // Limited by both the page count and the known types, so with two of each, 5 becomes 1 and
        // -1 becomes 0.
        const int clamped = std::clamp(pIndex, 0, std::max(0, std::min<int>(m_MaxPage, m_TabTypeDic.size()) - 1));
        engine::Log::Warning("GameUnlockPopup has no page " + std::to_string(pIndex) + "; opening page " +
                             std::to_string(clamped));
        pIndex = clamped;
    }
    // Title and m_CurTab change at once, without waiting for the slide; the completion handler
    // below reads m_CurTab.
    ApplyTab(pIndex);
    // The slide takes over from a glide the scroll view may have started.
    if (ZelScrollRectHelper* scroll = PageScroll.Get()) scroll->checkSpeed = false;
    if (engine::Transform* pages = PageUiRoot.Get()) {
        // Ends a slide still under way, so two tweens do not pull the pages to different places.
        engine::Tweens::Kill(pages);
        // The slide can outlast the popup, so the handler checks a weak reference instead of using
        // this.
        engine::Weak<GameUnlockPopup> self = this;
        // Pages move left as the number grows: with a root width of 1080, page 1 rests at -1080.
        engine::Tweens::MoveLocalX(pages, -(RootWidth() * static_cast<float>(pIndex)), kPageMoveTime)
            .SetEase(engine::Ease::OutQuad)
            .OnComplete([self] {
                GameUnlockPopup* popup = self.Get();
                ZelScrollRectHelper* scroll = popup ? popup->PageScroll.Get() : nullptr;
                if (!scroll) return;
                // Bringing the scroll view to the current page may report a page change. The flag
                // makes OnPageScrolled ignore it, since the page is already applied.
                popup->m_SyncingPageScroll = true;
                scroll->InitScroll(popup->m_CurTab);
                popup->m_SyncingPageScroll = false;
            });
    }
}

void GameUnlockPopup::ApplyTab(int pIndex) {
    // Page 1 holds the containers, so opening it counts as having seen the new one. The mark is
    // cleared before the event, because UpdateUis reads it to hide the tip.
    if (pIndex == 1) {
        GameData::Instance().SetHaveNewContainer(false);
        ZelEvents::refreshStoreItemEvent.Invoke();
    }
    m_CurTab = pIndex;
    const auto type = m_TabTypeDic.find(pIndex);
    if (engine::Text* title = PageNameText.Get(); title && type != m_TabTypeDic.end())
        title->SetText(GameLocalization::Get("txt_unlock_title_" + type->second));
}

// The scroll view is already moving the pages here, so a running slide is stopped and only the
// page state is applied. Calling SelectTab instead would start a second movement.
void GameUnlockPopup::OnPageScrolled(int pIndex) {
    if (m_SyncingPageScroll || pIndex < 0 || pIndex >= m_MaxPage || !m_TabTypeDic.count(pIndex)) return;
    if (engine::Transform* pages = PageUiRoot.Get()) engine::Tweens::Kill(pages);
    ApplyTab(pIndex);
}

bool GameUnlockPopup::OverPageScroll(engine::Vector2 pScreen) const {
    ZelScrollRectHelper* scroll = PageScroll.Get();
    if (!scroll) return false;
    // What the press really hit: a button drawn over the pages keeps its own drag.
    const auto hits = engine::EventSystem::RaycastAll(pScreen);
    engine::GameObject* top = hits.empty() ? nullptr : hits.front().gameObject();
    return top && (top == scroll->gameObject() || top->transform()->IsChildOf(scroll->transform()));
}

void GameUnlockPopup::Update() {
    // A finger moving the pages holds them: no slide runs under it.
    if (ZelScrollRectHelper* scroll = PageScroll.Get())
        if (engine::ScrollRect* view = scroll->scrollRect.Get(); view && view->dragging())
            if (engine::Transform* pages = PageUiRoot.Get()) engine::Tweens::Kill(pages);
    // Stops new drags and page changes while input is blocked; the check above still runs.
    if (!handleBackEvent) return;
    const engine::Vector2 pointer = engine::Input::mousePosition();
    if (engine::Input::GetMouseButtonDown(0)) {
        StartDragPos = {pointer.x, pointer.y, 0};
        // A drag that starts on the pages belongs to the paged scroll view.
        m_InDrag = !OverPageScroll(pointer);
    }
    if (!engine::Input::GetMouseButton(0) || !m_InDrag) return;
    const float dx = pointer.x - StartDragPos.x;
    // At either end the neighbour clamps to the current page, so the comparisons below fail and
    // the drag does nothing: on page 0, previous is 0 too.
    const int previous = std::clamp(m_CurTab - 1, 0, m_MaxPage - 1);
    const int next = std::clamp(m_CurTab + 1, 0, m_MaxPage - 1);
    int target = -1;
    // A drag to the left makes dx negative and brings the next page. It must exceed m_DragDis in
    // either direction.
    if (dx < -m_DragDis && m_CurTab < next)
        target = next;
    else if (dx > m_DragDis && previous < m_CurTab)
        target = previous;
    if (target < 0) return;
    // One press turns one page at most; the next press sets the flag again.
    m_InDrag = false;
    SelectTab(target);
}

// Only the flying coins are made here; the balance is changed by OnRvRewardEvent. If the parent,
// the button or the text is missing, the burst is skipped and the reward still counts.
void GameUnlockPopup::SpawnCoinBurst() {
    engine::Transform* parent = transform()->parent();
    ZelCommButtonView* from = RvBtn.Get();
    engine::Text* to = TotalCoinsText.Get();
    if (!parent || !from || !to) return;
    std::mt19937& random = Random();
    const int count = std::uniform_int_distribution<int>(kMinBurstCoins, kMaxBurstCoins)(random);
    std::uniform_real_distribution<float> offset(-kBurstSpread, kBurstSpread);
    std::uniform_real_distribution<float> delay(kBurstMinDelay, kBurstMaxDelay);
    // The start is converted to the parent's local space, so the random offsets are in its units.
    // The end stays a world position, which IsWorldEndPos marks.
    const engine::Vector3 start = parent->InverseTransformPoint(from->transform()->position());
    for (int i = 0; i < count; ++i) {
        ComFlyIconTool* coin = ComFlyIconTool::Create(parent);
        if (!coin) return;
        const float dx = offset(random);
        const float dy = offset(random);
        coin->StartPos = start + engine::Vector3(dx, dy, 0);
        coin->EndPos = to->transform()->position();
        coin->IsWorldEndPos = true;
        coin->MoveDelayTime = delay(random);
        coin->StartFly();
    }
}

void GameUnlockPopup::OnRvRewardEvent(bool pIsRewad) {
    if (!pIsRewad) return;
    SpawnCoinBurst();
    // Delays only the shake and the refreshed balance text, so that they fall in with the flying
    // coins.
    engine::Tweens::DelayedCall(this, kCoinArrivalDelay, [this] {
        PlayCoinsPose();
        UpdateCoins();
    });
    // The store is credited right away, without waiting for the animation.
    GameData::Instance().AddCoins(RvRewardCoin);
}

void GameUnlockPopup::DetachPageScroll() {
    // Both closing and destroying the popup come through here; the flag turns the second call into
    // a no-op.
    if (!m_PageScrollAttached) return;
    if (ZelScrollRectHelper* scroll = PageScroll.Get())
        scroll->curItemChangeAc.Remove<&GameUnlockPopup::OnPageScrolled>(this);
    m_PageScrollAttached = false;
}

void GameUnlockPopup::ClosePopup() {
    // Also refuses to close during an unlock, because BlockInput clears this flag.
    if (!handleBackEvent) return;
    if (m_Subscribed) {
        ZelEvents::refreshStoreItemEvent.Remove<&GameUnlockPopup::UpdateUis>(this);
        if (auto* video = dynamic_cast<ZelAdsBtnRv*>(RvBtn.Get())) video->OnRewardAc.Remove<&GameUnlockPopup::OnRvRewardEvent>(this);
    }
    // Tells OnDestroy that the handlers are already gone, so a popup that was closed first does
    // not remove them twice.
    m_Subscribed = false;
    DetachPageScroll();
    ZelPopupBase::ClosePopup();
}

void GameUnlockPopup::OnDestroy() {
    // Destroyed without closing (a scene change): nothing may call back into the screen, and
    // the input switched off by an unfinished unlock comes back.
    if (m_Subscribed) {
        ZelEvents::refreshStoreItemEvent.Remove<&GameUnlockPopup::UpdateUis>(this);
        if (auto* video = dynamic_cast<ZelAdsBtnRv*>(RvBtn.Get())) video->OnRewardAc.Remove<&GameUnlockPopup::OnRvRewardEvent>(this);
    }
    m_Subscribed = false;
    DetachPageScroll();
    // The event system is shared with the rest of the UI and can outlive this popup, so leaving it
    // off would keep later screens from taking input.
    if (m_Unlocking)
        if (engine::EventSystem* events = m_EventSystem.Get()) events->SetEnabled(true);
    m_Unlocking = false;
    ZelPopupBase::OnDestroy();
}
