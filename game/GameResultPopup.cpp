/*
 * Runs the screen shown after a won level: it shows the coin reward, moves the container progress
 * bar on and sees that the reward is paid once. ProcessStart loads the settings and picks the coin
 * or the gift layout, and ProcessShowFinished starts the fill sequence. A rewarded video then
 * either multiplies the coins or opens the gift; without one, DestroyPopup pays the plain reward.
 * m_NeedAddCoin tells whether payment is still due, and the stored pending reward lets a later
 * call settle a win whose screen was cut short. SetBusy counts running sequences and keeps input
 * and closing blocked until the last one ends.
 */
#include "game/GameResultPopup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "ads/ZelAdsBtnRv.h"
#include "app/GameEvents.h"
#include "app/ZelEvents.h"
#include "data/ComParse.h"
#include "data/GameData.h"
#include "data/GameUnlockPopItem.h"
#include "data/ZelKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/Tweens.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "media/GameLocalization.h"
#include "ui/ComFlyIconTool.h"
#include "ui/UiPalette.h"
#include "ui/ZelCommButtonView.h"

namespace {

// Row names looked up in the level table; they must match its text exactly, and the value is read
// from column 1 of the row found.
constexpr const char* kCoinGainKey = "Coin Gain Per Level";
constexpr const char* kFillSpeedKey = "Unlock Container F";
// Local y of the continue line with and without the multiplier button under the coins.
constexpr float kContinueYWithButton = -115;
constexpr float kContinueYWithoutButton = -70;
// Both ends are inclusive, and the same range serves the real factor and the numbers flashed
// before it.
constexpr int kMinFactor = 2;
constexpr int kMaxFactor = 10;
// 15 steps of 0.1 s make the number shuffle last about 1.5 s.
constexpr int kShuffleSteps = 15;
constexpr float kShuffleStep = 0.1f;
// Coins of a gift when every container skin is already unlocked.
constexpr int kMinGiftCoins = 17;
constexpr int kMaxGiftCoins = 249;
// The closing coin burst.
constexpr int kMinBurstCoins = 5;
constexpr int kMaxBurstCoins = 7;
constexpr float kBurstSpread = 80;
constexpr float kBurstMinDelay = 0.1f;
constexpr float kBurstMaxDelay = 0.4f;

// Returns a view into the caller's text, so that text must outlive the result. A carriage return
// is dropped at the end only, never at the front.
std::string_view Trimmed(std::string_view pText) {
    while (!pText.empty() && (pText.front() == ' ' || pText.front() == '\t')) pText.remove_prefix(1);
    while (!pText.empty() && (pText.back() == ' ' || pText.back() == '\t' || pText.back() == '\r'))
        pText.remove_suffix(1);
    return pText;
}

// The whole trimmed text must be a number: " 15 " gives 15, while "15x", "+15", an empty text or a
// value too large for int gives nullopt. Callers can therefore tell a bad setting from a real 0.
std::optional<int> ParseInt(std::string_view pText) {
    pText = Trimmed(pText);
    int value = 0;
    const auto [end, ec] = std::from_chars(pText.data(), pText.data() + pText.size(), value);
    if (pText.empty() || ec != std::errc() || end != pText.data() + pText.size()) return std::nullopt;
    return value;
}

// "15" -> 15; "10,20" -> uniform 10..20 inclusive (bounds in either order); nullopt otherwise.
std::optional<int> ParseCoinGain(std::string_view pText, std::mt19937& pRandom) {
    const auto comma = pText.find(',');
    if (comma == std::string_view::npos) return ParseInt(pText);
    const auto low = ParseInt(pText.substr(0, comma));
    // Only the first comma splits, so "10,20,30" leaves "20,30" as the upper bound, which fails to
    // parse and rejects the whole setting.
    const auto high = ParseInt(pText.substr(comma + 1));
    if (!low || !high) return std::nullopt;
    // The distribution requires its lower bound first, hence the min and max: "20,10" draws from
    // 10 to 20.
    return std::uniform_int_distribution<int>(std::min(*low, *high), std::max(*low, *high))(pRandom);
}

// Both ends can be drawn; pMin must not exceed pMax.
int UniformInt(std::mt19937& pRandom, int pMin, int pMax) { return std::uniform_int_distribution<int>(pMin, pMax)(pRandom); }

float UniformFloat(std::mt19937& pRandom, float pMin, float pMax) {
    return std::uniform_real_distribution<float>(pMin, pMax)(pRandom);
}

// Like the helpers below, accepts null, so a widget missing from the layout is skipped and the
// rest of the screen still works.
void SetShown(engine::GameObject* pObject, bool pShown) {
    if (pObject) pObject->SetActive(pShown);
}

// The parent object of a text, shown or hidden with it.
engine::GameObject* ParentOf(engine::Text* pText) {
    if (!pText || !pText->transform()->parent()) return nullptr;
    return pText->transform()->parent()->gameObject();
}

void SetText(engine::Text* pText, const std::string& pValue) {
    if (pText) pText->SetText(pValue);
}

void SetAlpha(engine::CanvasGroup* pGroup, float pAlpha) {
    if (pGroup) pGroup->SetAlpha(pAlpha);
}

// A stand-in icon of a container skin whose picture is not packaged: a tinted tube.
engine::SpriteHandle PlaceholderContainerIcon() {
    return UiPalette::Sdf("roundrect?r=40&outline=6&oc=ffffffcc&gloss=0.4", {90, 160});
}

}  // namespace

// One generator for the whole program, seeded from the system on first use. Coin amounts, factors,
// skins and burst positions all draw from it, so an added or removed draw shifts every later
// result under a fixed seed.
std::mt19937& GameResultPopup::Random() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

void GameResultPopup::SeedRandom(std::uint32_t pSeed) { Random().seed(pSeed); }

void GameResultPopup::ProcessStart() {
    ZelPopupBase::ProcessStart();
    GameData& data = GameData::Instance();
    // The game data already points at the level to play next, the one DestroyPopup announces, so
    // the level just won is one less.
    CurLevel = data.CurLevel() - 1;

    EnableRvBtn = true;
    if (ZelCommButtonView* button = RvMultiCoinBtn.Get()) button->gameObject()->SetActive(EnableRvBtn);
    if (engine::Transform* line = ContinueUiTrans.Get()) {
        engine::Vector3 at = line->localPosition();
        at.y = EnableRvBtn ? kContinueYWithButton : kContinueYWithoutButton;
        line->SetLocalPosition(at);
    }

    // Must come before the title, the coin text and the progress sum below, because it sets
    // RewardCoin and GiftFillSpeed.
    ReadSettings();
    SetText(LevelTitleText.Get(),
            GameLocalization::FormatText("{0} {1}", {GameLocalization::Get("txt_mainpage_title"), CurLevel}));
    SetShown(CenterUiParent.Get(), true);
    UpdateUis();

    Subscribe();
    // Kept so that the event system turned off by a sequence is the very one turned on again.
    m_EventSystem = engine::EventSystem::current();

    // Both are in range (progress 0..99, speed 0..100), so the sum can't overflow.
    m_CurProgress = data.UnlockContainerProgress();
    // The clamp also covers a speed ReadSettings left untouched because the table has no row for
    // it. Example: progress 90 and speed 25 give 115, so the gift layout is chosen, the bar is
    // drawn up to 100 and 15 is stored for the next level. With progress 60 the sum is 85, and the
    // coin layout is used.
    m_ToProgress = m_CurProgress + std::clamp(GiftFillSpeed, 0, 100);
    const int shown = std::clamp(m_CurProgress, 0, 100);
    if (engine::Image* bar = FillPrgressImage.Get()) bar->SetFillAmount(static_cast<float>(shown) / 100.0f);
    SetText(FillProgressText.Get(), GameLocalization::Format("txt_percent", {shown}));

    // The groups start invisible; ShowFillEffect and ShowUnlockEffect fade them in when their turn
    // comes.
    SetAlpha(GainCoinCanvas.Get(), 0);
    SetAlpha(GainGiftCanvas.Get(), 0);
    SetAlpha(GainGiftTextCanvas.Get(), 0);
    SetAlpha(UnlockCanvas.Get(), 0);
    // The amount paid if the screen closes without a video; the reward sequences replace it with
    // what they pay.
    m_FinalRewardCoin = RewardCoin;

    // Exactly 100 counts as full and leads to the gift.
    if (m_ToProgress >= 100) {
        SetShown(GainCoinUiParent.Get(), false);
        SetShown(GainGiftParent.Get(), true);
    } else {
        SetShown(GainCoinUiParent.Get(), true);
        SetShown(GainGiftParent.Get(), false);
        SetShown(ParentOf(MultiFactorText.Get()), false);
        SetShown(ParentOf(MultiGainText.Get()), false);
        if (engine::Transform* line = ContinueUiTrans.Get()) line->gameObject()->SetActive(true);
        if (ZelCommButtonView* button = RvMultiCoinBtn.Get()) button->gameObject()->SetActive(true);
    }
}

// Draws the level's coins from the table. A missing row or an unreadable cell is logged and gives
// pFallback, so a faulty table never stops the win from paying. A range draws anew on each call,
// which is why the result is stored and not drawn again.
int GameResultPopup::DrawRewardCoin(int pFallback) {
    const GameGldBase& table = GameData::Instance().LevelGld_1_100;
    const int coinRow = table.GetStartIndex(kCoinGainKey, 0);
    if (coinRow < 0) {
        engine::Log::Warning(std::string("level table has no \"") + kCoinGainKey + "\"; the level pays " +
                             std::to_string(pFallback));
        return pFallback;
    }
    const std::string cell = table.Cell(coinRow, 1);
    if (const auto coins = ParseCoinGain(cell, Random())) return *coins;
    engine::Log::Warning(std::string("level table setting \"") + kCoinGainKey + "\" is not an integer or \"min,max\": \"" +
                         cell + "\"; the level pays " + std::to_string(pFallback));
    return pFallback;
}

void GameResultPopup::StorePendingReward(int pCoins) {
    // ReadPending rejects amounts of zero or less, so nothing is stored for them and an older
    // entry is removed.
    if (pCoins <= 0) {
        ClearPendingReward();
        return;
    }
    // One value, so the amount and the balance it belongs to are written together.
    engine::Prefs::SetString(PendingRewardKey,
                             std::to_string(pCoins) + "," + std::to_string(GameData::Instance().CurCoins()));
}

namespace {
// The coins owed and the coin balance at the moment they were stored. With 340 coins owned, a
// reward of 15 is stored as "15,340".
struct PendingEntry {
    int coins;
    int balance;
};

// Gives nullopt alike for a missing key, a missing comma, a part that is not a number and an
// amount that is not positive. SettlePendingReward checks the key itself first, to tell "nothing
// stored" from "unreadable".
std::optional<PendingEntry> ReadPending() {
    if (!engine::Prefs::HasKey(GameResultPopup::PendingRewardKey)) return std::nullopt;
    const std::string text = engine::Prefs::GetString(GameResultPopup::PendingRewardKey);
    const auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto coins = ParseInt(std::string_view(text).substr(0, comma));
    const auto balance = ParseInt(std::string_view(text).substr(comma + 1));
    if (!coins || !balance || *coins <= 0) return std::nullopt;
    return PendingEntry{*coins, *balance};
}
}  // namespace

// Only looks: the entry stays stored and its balance is not compared, unlike in
// SettlePendingReward.
std::optional<int> GameResultPopup::PendingReward() {
    if (const auto entry = ReadPending()) return entry->coins;
    return std::nullopt;
}

void GameResultPopup::ClearPendingReward() { engine::Prefs::DeleteKey(PendingRewardKey); }

// Pays a reward whose screen never got to pay it and returns the coins added, or 0. With "15,340"
// stored and 340 coins owned it pays 15; with 355 owned the balance has moved, so it pays nothing.
// The entry is removed in either case.
int GameResultPopup::SettlePendingReward() {
    if (!engine::Prefs::HasKey(PendingRewardKey)) return 0;
    const auto entry = ReadPending();
    // Removed after reading but before any of the returns below, so an unreadable or outdated
    // entry is not met again at the next call.
    ClearPendingReward();
    if (!entry) {
        engine::Log::Warning("the stored reward of the last won level is unreadable and is dropped");
        return 0;
    }
    GameData& data = GameData::Instance();
    // A balance that moved means the screen paid and was stopped before it could forget the
    // reward: paying again would pay twice.
    if (data.CurCoins() != entry->balance) return 0;
    data.AddCoins(entry->coins);
    engine::Log::Info("paid the " + std::to_string(entry->coins) + " coins of the last won level");
    return entry->coins;
}

// Sets RewardCoin and GiftFillSpeed. The values they hold on entry act as defaults: RewardCoin is
// the fallback of the draw, and GiftFillSpeed stays as it is when the table has no row for it.
void GameResultPopup::ReadSettings() {
    // The win stored the level's reward; a screen opened without a win draws and stores it.
    if (const auto pending = PendingReward()) {
        RewardCoin = *pending;
    } else {
        RewardCoin = DrawRewardCoin(RewardCoin);
        StorePendingReward(RewardCoin);
    }
    const GameGldBase& table = GameData::Instance().LevelGld_1_100;
    const int fillRow = table.GetStartIndex(kFillSpeedKey, 0);
    if (fillRow >= 0) {
        GiftFillSpeed = ComParse::PercentToInt(table.Cell(fillRow, 1));
        // The bar only fills: a negative speed would store a negative progress.
        if (GiftFillSpeed < 0) {
            engine::Log::Warning(std::string("level table setting \"") + kFillSpeedKey + "\" is negative; using 0");
            GiftFillSpeed = 0;
        }
        // More than a full bar per level can't be shown and would overflow the sum.
        if (GiftFillSpeed > 100) {
            engine::Log::Warning(std::string("level table setting \"") + kFillSpeedKey + "\" is above 100%; using 100%");
            GiftFillSpeed = 100;
        }
    } else {
        engine::Log::Warning(std::string("level table has no \"") + kFillSpeedKey + "\"; the bar fills by " +
                             std::to_string(GiftFillSpeed));
    }
}

// The fill waits for the opening to finish, so the bar does not move while the screen is still
// appearing.
void GameResultPopup::ProcessShowFinished() {
    ZelPopupBase::ProcessShowFinished();
    StartRoutine(ShowFillEffect());
}

// Animates the bar from the old to the new progress, reveals the gift or the coins and stores the
// new progress. Input returns partway through, but closing stays refused until SetBusy(false) at
// the end, so the progress is stored before the player can close the screen.
engine::Routine GameResultPopup::ShowFillEffect() {
    SetBusy(true);
    co_await engine::WaitSeconds{0.1f};

    const float from = static_cast<float>(std::clamp(m_CurProgress, 0, 100));
    const float to = static_cast<float>(std::clamp(m_ToProgress, 0, 100));
    // The tweens hold weak references, because the widgets may be gone before a tween ends.
    engine::Weak<engine::Image> bar = FillPrgressImage;
    engine::Weak<engine::Text> label = FillProgressText;
    engine::Tweens::Value(this, from, to, 0.4f, [bar](float pValue) {
        if (engine::Image* image = bar.Get()) image->SetFillAmount(pValue / 100.0f);
    });
    engine::Tweens::Value(this, from, to, 0.6f, [label](float pValue) {
        if (engine::Text* text = label.Get())
            text->SetText(GameLocalization::Format("txt_percent", {static_cast<int>(std::lround(pValue))}));
    });
    // Shorter than both tweens, so the next step begins while the bar and the percentage are still
    // finishing.
    co_await engine::WaitSeconds{0.3f};

    // Only the fill holds input off here; a video sequence that started meanwhile keeps it off.
    const bool alone = m_Animating == 1;
    if (m_ToProgress >= 100) {
        engine::Weak<engine::CanvasGroup> giftText = GainGiftTextCanvas;
        engine::Weak<GameResultPopup> self = this;
        engine::Tweens::Alpha(GainGiftCanvas.Get(), 1, 0.3f).OnComplete([self, giftText] {
            // The gift text starts 1.7 s after the gift itself is fully visible. The popup is
            // checked first, since it may have been destroyed by then.
            if (self.Get()) engine::Tweens::Alpha(giftText.Get(), 1, 0.3f).SetDelay(1.7f);
        });
        if (alone) SetEventSystem(true);
    } else {
        // Input comes back before the 2 s wait, so the multiplier button can be used at once while
        // the plain coins appear later.
        if (alone) SetEventSystem(true);
        co_await engine::WaitSeconds{2.0f};
        engine::Tweens::Alpha(GainCoinCanvas.Get(), 1, 0.3f);
    }

    // A full bar wraps whether or not the gift is claimed.
    GameData::Instance().SetUnlockContainerProgress(m_ToProgress % 100);
    // As long as the fade just started, so closing becomes possible once the coins or the gift are
    // fully visible.
    co_await engine::WaitSeconds{0.3f};
    SetBusy(false);
}

// A video that ends without a reward is still recorded as watched but changes nothing else. A
// reward is accepted only while the screen is fully shown and its coins are unpaid.
void GameResultPopup::OnRvCoinEvent(bool pReward) {
    GameData::Instance().HaveWatchedRv = true;
    if (!pReward) return;
    if (!m_NeedAddCoin || State() != ZelPopupState::Shown) {
        engine::Log::Warning("GameResultPopup: multiplier reward ignored, the coins of this screen are already settled");
        return;
    }
    StartRoutine(GetMoreCointByRv());
}

// Draws the factor and pays first, then plays the shuffle purely as a show. A reward of 15 with
// factor 4 pays 60, which replaces the 15 and is not added to it.
engine::Routine GameResultPopup::GetMoreCointByRv() {
    std::mt19937& random = Random();
    if (engine::Text* gain = GainCointText.Get())
        if (auto* group = gain->gameObject()->GetComponentInParent<engine::CanvasGroup>())
            engine::Tweens::Alpha(group, 0, 0.25f);
    if (engine::Transform* line = ContinueUiTrans.Get()) line->gameObject()->SetActive(false);
    if (ZelCommButtonView* button = RvMultiCoinBtn.Get()) button->gameObject()->SetActive(false);
    SetShown(ParentOf(MultiFactorText.Get()), true);
    SetBusy(true);

    const int factor = UniformInt(random, kMinFactor, kMaxFactor);
    // Keeps DestroyPopup from paying again; m_FinalRewardCoin stays above zero there, so the coin
    // burst still plays.
    m_NeedAddCoin = false;
    m_FinalRewardCoin = factor * RewardCoin;
    // Paid before the pending entry is cleared: if the game stops in between, the moved balance
    // keeps SettlePendingReward from paying a second time.
    GameData::Instance().AddCoins(m_FinalRewardCoin);
    ClearPendingReward();

    std::vector<int> pool;
    for (int i = 0; i < kShuffleSteps; ++i) {
        // Numbers are drawn from a pool without putting them back. The nine values 2 to 10 each
        // appear once in the first nine steps, then the pool is refilled for the remaining six. A
        // number can repeat directly only where the pool is refilled.
        if (pool.empty())
            for (int f = kMinFactor; f <= kMaxFactor; ++f) pool.push_back(f);
        const std::size_t pick = std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random);
        SetText(MultiFactorText.Get(), std::to_string(pool[pick]));
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
        co_await engine::WaitSeconds{kShuffleStep};
    }

    // The shuffle may have stopped on any number, so the factor really paid is written last and
    // stays for a second.
    SetText(MultiFactorText.Get(), std::to_string(factor));
    SetText(MultiGainText.Get(), ZelKeys::GetStringStr(m_FinalRewardCoin));
    co_await engine::WaitSeconds{1.0f};

    SetShown(ParentOf(MultiFactorText.Get()), false);
    SetShown(ParentOf(MultiGainText.Get()), true);
    if (engine::Transform* line = ContinueUiTrans.Get()) {
        line->gameObject()->SetActive(true);
        if (auto* text = line->gameObject()->GetComponentInChildren<engine::Text>(true))
            text->SetText(GameLocalization::Get("txt_result_tap_continue"));
    }
    SetBusy(false);
}

void GameResultPopup::OnRvGiftEvent(bool pReward) {
    GameData::Instance().HaveWatchedRv = true;
    if (!pReward) return;
    if (!m_NeedAddCoin || State() != ZelPopupState::Shown) {
        engine::Log::Warning("GameResultPopup: gift reward ignored, the coins of this screen are already settled");
        return;
    }
    // Settled at once, so a second reward arriving before the sequence pays is refused too.
    m_NeedAddCoin = false;
    // From here DestroyPopup no longer pays, so the sequence has to; its SetBusy keeps the screen
    // from being closed by the player before it has.
    StartRoutine(ShowUnlockEffect());
}

// Opens the gift: a random locked container skin plus the level's coins or, when no skin is left,
// a larger coin draw in place of them. The coins are paid before the reveal fades in.
engine::Routine GameResultPopup::ShowUnlockEffect() {
    SetBusy(true);
    SetShown(CenterUiParent.Get(), false);
    SetShown(GainGiftParent.Get(), false);
    if (engine::CanvasGroup* unlock = UnlockCanvas.Get()) {
        unlock->gameObject()->SetActive(true);
        unlock->SetAlpha(0);
    }
    co_await engine::WaitEndOfFrame{};

    GameData& data = GameData::Instance();
    // Skin ids start at 1 and include MaxContainerSkins. Collecting the locked ones first gives
    // each the same chance and makes a duplicate impossible.
    std::vector<int> locked;
    for (int skin = 1; skin <= GameData::MaxContainerSkins; ++skin)
        if (!data.IsSkinUnlocked(GameData::ContainerType, skin)) locked.push_back(skin);

    std::mt19937& random = Random();
    if (locked.empty()) {
        SetShown(UnlockedTipUi.Get(), false);
        // Replaces the level's reward: with a reward of 15 and a draw of 120, the player gets 120,
        // not 135.
        m_FinalRewardCoin = UniformInt(random, kMinGiftCoins, kMaxGiftCoins);
        SetText(UnlockCoinText.Get(), "+" + ZelKeys::GetStringStr(m_FinalRewardCoin));
    } else {
        data.SetHaveNewContainer(true);
        SetText(UnlockCoinText.Get(), "+" + ZelKeys::GetStringStr(RewardCoin));
        const int skin = locked[std::uniform_int_distribution<std::size_t>(0, locked.size() - 1)(random)];
        data.UnlockSkin(GameData::ContainerType, skin);
        // The new skin is put to use at once, without a visit to the store.
        data.SetCurSkinByType(GameData::ContainerType, skin);
        if (engine::Image* icon = UnlockIconImage.Get()) {
            engine::SpriteHandle sprite =
                engine::Resources::Load<engine::Sprite>(GameUnlockPopItem::IconPath(GameData::ContainerType, skin));
            if (sprite) {
                // White removes a tint left on the image, so the picture keeps its own colours.
                icon->SetColor(engine::Color::White());
            } else {
                // The picture comes with the art; until then a tube in the skin's colour stands in.
                sprite = PlaceholderContainerIcon();
                icon->SetColor(UiPalette::Action);
            }
            icon->SetSprite(sprite);
            icon->SetNativeSize();
        }
        // Sent after the unlock and the skin change, so listeners that read the game data see the
        // new state.
        ZelEvents::refreshStoreItemEvent.Invoke();
        m_FinalRewardCoin = RewardCoin;
    }

    // Both outcomes are paid here, in the same order as in GetMoreCointByRv: coins first, then the
    // pending entry.
    data.AddCoins(m_FinalRewardCoin);
    ClearPendingReward();
    engine::Tweens::Alpha(UnlockCanvas.Get(), 1, 0.3f);
    co_await engine::WaitSeconds{0.3f};
    SetBusy(false);
}

// The background button is handled here and goes through the ClosePopup below with its busy check;
// other names are left to the base class.
void GameResultPopup::ClickChildBtn(const std::string& pName) {
    if (pName == "GrayBgBtn") {
        ClosePopup();
        return;
    }
    ZelPopupBase::ClickChildBtn(pName);
}

void GameResultPopup::ClosePopup() {
    // Refused while a sequence runs: the screen stays open and keeps answering its buttons.
    if (!handleBackEvent) return;
    // A video reward arriving while the screen closes finds no listener, so it can't start a
    // sequence. An unpaid reward is still paid in DestroyPopup.
    Unsubscribe();
    // Remembers where the coin text stands before the base class starts closing, as the start of
    // the burst DestroyPopup creates.
    if (engine::Text* gain = GainCointText.Get()) m_BurstFrom = gain->transform()->position();
    ZelPopupBase::ClosePopup();
}

// The last point at which the reward is paid. The state check stops a second call from repeating
// the burst, the payment and the events.
void GameResultPopup::DestroyPopup() {
    if (State() == ZelPopupState::Destroyed) return;
    Unsubscribe();
    // A final reward of zero skips the burst, the payment and the refresh, but the next level is
    // still announced below.
    if (m_FinalRewardCoin > 0) {
        SpawnCoinBurst();
        // Still true only if no video reward was accepted; otherwise the coins are already in the
        // balance and just the burst is played.
        if (m_NeedAddCoin) {
            m_NeedAddCoin = false;
            GameData::Instance().AddCoins(m_FinalRewardCoin);
            ClearPendingReward();
        }
        ZelEvents::refreshStoreItemEvent.Invoke();
    }
    GameEvents::SelectLevelAc.Invoke(GameData::Instance().CurLevel());
    ZelPopupBase::DestroyPopup();
}

// Sends a few coin icons from the reward text towards the parent of the manager's UnlockBtnTip. It
// is only a show: the count is 5 to 7 whatever the reward, and returning early for a missing
// object costs the player no coins.
void GameResultPopup::SpawnCoinBurst() {
    engine::Transform* parent = transform()->parent();
    engine::Text* gain = GainCointText.Get();
    GameManager* manager = GameManager::Instance;
    if (!gain || !manager || !manager->UnlockBtnTip || !manager->UnlockBtnTip->transform()->parent()) return;
    const engine::Vector3 target = manager->UnlockBtnTip->transform()->parent()->position();
    // The remembered position is missing when the screen is destroyed without ClosePopup; the
    // text's present position serves then.
    const engine::Vector3 world = m_BurstFrom.value_or(gain->transform()->position());
    // The start is converted into the parent's local space, while the target stays in world space
    // and is marked so by IsWorldEndPos.
    const engine::Vector3 from = parent ? parent->InverseTransformPoint(world) : world;
    std::mt19937& random = Random();
    const int count = UniformInt(random, kMinBurstCoins, kMaxBurstCoins);
    for (int i = 0; i < count; ++i) {
        ComFlyIconTool* icon = ComFlyIconTool::Create(parent);
        if (!icon) return;
        // Each icon starts up to 80 units away on either axis and with its own delay, so the coins
        // don't fly as one.
        icon->StartPos = from + engine::Vector3(UniformFloat(random, -kBurstSpread, kBurstSpread),
                                                UniformFloat(random, -kBurstSpread, kBurstSpread), 0);
        icon->EndPos = target;
        icon->IsWorldEndPos = true;
        icon->MoveDelayTime = UniformFloat(random, kBurstMinDelay, kBurstMaxDelay);
        icon->StartFly();
    }
}

// Also runs on refreshStoreItemEvent. It shows the plain reward, not the multiplied one, which has
// its own text.
void GameResultPopup::UpdateUis() { SetText(GainCointText.Get(), "+" + ZelKeys::GetStringStr(RewardCoin)); }

// Every true needs one matching false. If a video sequence starts during the fill, the count goes
// to 2; the fill's end brings it to 1 and input stays off, and only the second end restores it.
void GameResultPopup::SetBusy(bool pBusy) {
    if (pBusy) {
        ++m_Animating;
        handleBackEvent = false;
        SetEventSystem(false);
        return;
    }
    if (m_Animating > 0) --m_Animating;
    if (m_Animating > 0) return;
    // Closing is allowed again only if the screen is still shown; one that is already closing
    // stays blocked.
    handleBackEvent = State() == ZelPopupState::Shown;
    SetEventSystem(true);
}

void GameResultPopup::SetEventSystem(bool pEnabled) {
    if (engine::EventSystem* events = m_EventSystem.Get()) events->SetEnabled(pEnabled);
    // Noted even when the event system is gone, so OnDestroy knows whether input was left off.
    m_EventSystemOff = !pEnabled;
}

// The flag prevents double registration, which Unsubscribe's single removal would not balance. A
// button that is not a ZelAdsBtnRv gets no handler and so brings no reward.
void GameResultPopup::Subscribe() {
    if (m_Subscribed) return;
    ZelEvents::refreshStoreItemEvent.Add<&GameResultPopup::UpdateUis>(this);
    if (auto* multi = dynamic_cast<ZelAdsBtnRv*>(RvMultiCoinBtn.Get())) multi->OnRewardAc.Add<&GameResultPopup::OnRvCoinEvent>(this);
    if (auto* gift = dynamic_cast<ZelAdsBtnRv*>(RvGiftBtn.Get())) gift->OnRewardAc.Add<&GameResultPopup::OnRvGiftEvent>(this);
    m_Subscribed = true;
}

// Called from ClosePopup, DestroyPopup and OnDestroy, whichever comes first; the flag makes the
// later calls do nothing. A handler added in Subscribe needs its removal here.
void GameResultPopup::Unsubscribe() {
    if (!m_Subscribed) return;
    ZelEvents::refreshStoreItemEvent.Remove<&GameResultPopup::UpdateUis>(this);
    if (auto* multi = dynamic_cast<ZelAdsBtnRv*>(RvMultiCoinBtn.Get())) multi->OnRewardAc.Remove<&GameResultPopup::OnRvCoinEvent>(this);
    if (auto* gift = dynamic_cast<ZelAdsBtnRv*>(RvGiftBtn.Get())) gift->OnRewardAc.Remove<&GameResultPopup::OnRvGiftEvent>(this);
    m_Subscribed = false;
}

void GameResultPopup::OnDestroy() {
    Unsubscribe();
    // A screen destroyed mid-sequence must not leave the whole UI without input.
    if (m_EventSystemOff) SetEventSystem(true);
    ZelPopupBase::OnDestroy();
}
