#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "ui/ZelPopupBase.h"

namespace engine {
class CanvasGroup;
class EventSystem;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

class ZelCommButtonView;

// The screen shown after a won level: pays the level's coins, fills the container-unlock bar,
// offers a rewarded video that multiplies the coins (2 to 10 times) or, once the bar is full,
// one that unlocks a random locked container skin. Closing flies coins to the unlock button
// and asks the level controller for the next level (GameEvents::SelectLevelAc).
//
// Coins are paid exactly once per screen: by the video branch that ran, else when it closes.
class GameResultPopup : public ZelPopupBase {
public:
    // Template path and object name of the screen.
    static constexpr const char* TemplatePath = "GameResultPopup";

    // Main block: title, coin amount, progress bar.
    engine::Weak<engine::GameObject> CenterUiParent;
    // Coin reward block (the multiplier button and its results) and the group fading it in.
    engine::Weak<engine::GameObject> GainCoinUiParent;
    engine::Weak<engine::CanvasGroup> GainCoinCanvas;
    // Rewarded-video button of the coin multiplier.
    engine::Weak<ZelCommButtonView> RvMultiCoinBtn;
    // The tap-to-continue line; its text is on it or a child.
    engine::Weak<engine::Transform> ContinueUiTrans;
    // Coins of a level when "Coin Gain Per Level" can't say.
    static constexpr int DefaultRewardCoin = 10;
    // Coins for this level; replaced at start by "Coin Gain Per Level".
    int RewardCoin = DefaultRewardCoin;
    // The finished level's number.
    int CurLevel = 1;
    // Whether the multiplier button is offered; set at start.
    bool EnableRvBtn = false;
    // Progress points per won level; replaced at start by "Unlock Container F".
    int GiftFillSpeed = 1;
    engine::Weak<engine::Text> LevelTitleText;
    // The coin amount "+{0}"; it or a parent carries a canvas group.
    engine::Weak<engine::Text> GainCointText;
    // The multiplier and the multiplied coins, each inside a parent shown or hidden.
    engine::Weak<engine::Text> MultiFactorText;
    engine::Weak<engine::Text> MultiGainText;
    // Filled progress bar (fill 0..1) and its percentage.
    engine::Weak<engine::Image> FillPrgressImage;
    engine::Weak<engine::Text> FillProgressText;
    // Gift block shown when the bar is full, its fade groups and its video button.
    engine::Weak<engine::GameObject> GainGiftParent;
    engine::Weak<engine::CanvasGroup> GainGiftCanvas;
    engine::Weak<engine::CanvasGroup> GainGiftTextCanvas;
    engine::Weak<ZelCommButtonView> RvGiftBtn;
    // Unlocked-skin block: its group, the skin icon, the coins paid and the new-skin tip.
    engine::Weak<engine::CanvasGroup> UnlockCanvas;
    engine::Weak<engine::Image> UnlockIconImage;
    engine::Weak<engine::Text> UnlockCoinText;
    engine::Weak<engine::GameObject> UnlockedTipUi;
    // The UI input dispatcher, switched off while the screen animates.
    engine::Weak<engine::EventSystem> m_EventSystem;
    // Unlock progress before and after this level, in percent points.
    int m_CurProgress = 0;
    int m_ToProgress = 0;
    // Coins shown flying at close.
    int m_FinalRewardCoin = 0;
    // Whether closing still has to pay m_FinalRewardCoin.
    bool m_NeedAddCoin = true;

    // Base start, then the level, the settings, the texts, the progress and the blocks.
    void ProcessStart() override;
    // Base step, then the progress fill.
    void ProcessShowFinished() override;
    // "GrayBgBtn" closes the screen; other names go to the base.
    void ClickChildBtn(const std::string& pName) override;
    // Detaches the screen's listeners and closes through the base; refused (listeners kept)
    // while the screen does not take close requests.
    void ClosePopup() override;
    // Coin burst, payment when no video paid, next level, then the base destroy. Runs once.
    void DestroyPopup() override;
    // Shows RewardCoin as "+{0}".
    void UpdateUis();
    // End of the multiplier video: marks a watched video; when rewarded (and nothing was paid
    // yet) pays factor × RewardCoin and shows the shuffle.
    void OnRvCoinEvent(bool pReward);
    // End of the gift video: marks a watched video; when rewarded (and nothing was paid yet)
    // unlocks a random locked container skin, or pays 17 to 249 coins when none is locked.
    void OnRvGiftEvent(bool pReward);

    // True while the fill, multiplier or gift sequence runs.
    bool IsAnimating() const { return m_Animating > 0; }

    // Stored key of the reward of a won level that no screen has paid yet: "coins,balance",
    // the balance being the coin count before the payment.
    static constexpr const char* PendingRewardKey = "PendingRewardCoin";
    // The coins of one won level from "Coin Gain Per Level"; pFallback (logged) when the
    // setting is missing or unreadable.
    static int DrawRewardCoin(int pFallback);
    // Keeps pCoins as the reward still to pay for the level just won (nothing for pCoins <= 0).
    static void StorePendingReward(int pCoins);
    // The reward still to pay, if one is stored.
    static std::optional<int> PendingReward();
    // Forgets the stored reward; called in the same step that pays it.
    static void ClearPendingReward();
    // At start, with no result screen open: pays a stored reward unless the coin balance shows
    // it was paid already, then forgets it. Returns the coins paid.
    static int SettlePendingReward();

    // The random source of the rewards, the shuffle and the coin burst.
    static std::mt19937& Random();
    // Restarts the random source from pSeed (tests).
    static void SeedRandom(std::uint32_t pSeed);

protected:
    void OnDestroy() override;

private:
    engine::Routine ShowFillEffect();
    engine::Routine GetMoreCointByRv();
    engine::Routine ShowUnlockEffect();
    // Switches UI input and the back key off (pBusy) or on for a running sequence.
    void SetBusy(bool pBusy);
    void SetEventSystem(bool pEnabled);
    void ReadSettings();
    void SpawnCoinBurst();
    void Subscribe();
    void Unsubscribe();

    int m_Animating = 0;
    // World position the coin burst starts from, taken before the closing animation moves it.
    std::optional<engine::Vector3> m_BurstFrom;
    bool m_Subscribed = false;
    // This screen switched the event system off and has not switched it back on.
    bool m_EventSystemOff = false;
};
