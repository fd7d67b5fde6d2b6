#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "ui/ZelPopupBase.h"

namespace engine {
class EventSystem;
class GameObject;
class Image;
class Material;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

class GameUnlockPopItem;
class ZelCommButtonView;
class ZelScrollRectHelper;

// The skin unlock screen: a ball page and a container page of skin items side by side under
// PageUiRoot, turned by the page buttons or a sideways drag. On the ball page coins buy a
// random locked ball skin, revealed after a selection frame jumped among the locked ones;
// tapping an unlocked item on either page puts that skin in use; a rewarded video pays coins.
class GameUnlockPopup : public ZelPopupBase {
public:
    // Template path and object name of the screen.
    static constexpr const char* TemplatePath = "GameUnlockPopup";
    // Coins added to the ball-skin price for every unlocked ball skin beyond the first.
    static constexpr int PriceStep = 50;
    // Upper bound of the random-unlock animation in seconds.
    static constexpr float MaxRandomAnimTime = 2.0f;

    // Price of the next ball skin, coins of the rewarded video ("+{0}"), coin balance, page title.
    engine::Weak<engine::Text> UnlockPriceText;
    engine::Weak<engine::Text> RvRewardText;
    engine::Weak<engine::Text> TotalCoinsText;
    engine::Weak<engine::Text> PageNameText;
    // Parent of both pages; moved sideways to switch pages.
    engine::Weak<engine::Transform> PageUiRoot;
    // The container page, placed one root width to the right of the ball page.
    engine::Weak<engine::Transform> ContainerUiParent;
    // The paged scroll view over the pages: a drag that starts on the pages moves them with
    // the finger and, released, lets them glide to the nearest page.
    engine::Weak<ZelScrollRectHelper> PageScroll;
    // Page switch buttons.
    engine::Weak<ZelCommButtonView> NextBtn;
    engine::Weak<ZelCommButtonView> PreBtn;
    // The rewarded-video button that pays RvRewardCoin.
    engine::Weak<ZelCommButtonView> RvBtn;
    // Grids of the ball and container items.
    engine::Weak<engine::Transform> BallGridTrans;
    engine::Weak<engine::Transform> ContainerGridTrans;
    // The buy button; it wears GrayMat when no ball skin is left to buy.
    engine::Weak<engine::Image> UnlockBtn;
    std::shared_ptr<engine::Material> GrayMat;
    // Marker shown while a newly won container skin has not been looked at.
    engine::Weak<engine::GameObject> NewContainerTip;
    // Pointer position (screen pixels) at the start of a drag.
    engine::Vector3 StartDragPos{0, 0, 0};
    // Open page: 0 ball, 1 container.
    int m_CurTab = 0;
    int m_MaxPage = 2;
    // Horizontal drag distance in screen pixels that turns the page.
    float m_DragDis = 5;
    bool m_InDrag = false;
    // Base ball-skin price; replaced at start by "Unlock Ball Price" of the level table.
    int GldUnlockBallCost = 10;
    // Price of the next ball skin; recomputed by UpdateUis.
    int UnlockCostCoin = 300;
    // Coins per rewarded video; replaced at start by "Wathch Rv Reward" of the level table.
    int RvRewardCoin = 200;
    // Step time of the random-unlock animation in seconds.
    float RandomAnimTime = 0.2f;
    // Skin type of each page.
    std::map<int, std::string> m_TabTypeDic;
    // The ball items in display order.
    std::vector<engine::Weak<GameUnlockPopItem>> AllBallItems;
    // Display order of the ball skins.
    std::array<int, 12> m_BallSkinOrders{1, 5, 12, 8, 3, 6, 4, 7, 11, 2, 10, 9};
    // The canvas root; its width is one page width.
    engine::Weak<engine::RectTransform> m_RootPanelRectTrans;
    // The UI input dispatcher, switched off while the random unlock runs.
    engine::Weak<engine::EventSystem> m_EventSystem;

    GameUnlockPopup();

    // Base start, then the table prices, the pages, the items and the subscriptions.
    void ProcessStart() override;
    // Creates the items of both pages and shows the prices and the balance.
    void InitUis();
    // Recomputes and shows the ball-skin price, greys the buy button when every ball skin is
    // unlocked or the coins are short, and shows the new-container marker.
    void UpdateUis();
    // Shows the coin balance (and the buy button's look that depends on it).
    void UpdateCoins();
    // The buy button looks disabled (GrayMat) when every ball skin is owned or the coins don't
    // reach the price; pressing it still answers as before.
    void UpdateUnlockBtnLook();
    // "UnlockBtn" buys a random ball skin (or shakes the balance when it is too low),
    // "NextBtn" and "PreBtn" turn the page; other names go to the base. Ignored unless the
    // screen takes input.
    void ClickChildBtn(const std::string& pName) override;
    // Opens page pIndex (0 ball, 1 container; other values are clamped with a warning); the
    // container page clears the new-container marker.
    void SelectTab(int pIndex);
    // The paged scroll view settled on page pIndex after a drag: that page becomes the open
    // one, as SelectTab makes it, while the view glides it into place.
    void OnPageScrolled(int pIndex);
    // Pays RvRewardCoin with a coin burst when pIsRewad; nothing otherwise.
    void OnRvRewardEvent(bool pIsRewad);
    // Detaches the screen's listeners and closes through the base; ignored while the screen
    // does not take close requests.
    void ClosePopup() override;

    // True while the random unlock runs.
    bool IsUnlocking() const { return m_Unlocking; }
    // Length of the jumping-frame animation for pLockedCount locked skins and step pStep:
    // pStep × (count + 1), at least six steps and at most MaxRandomAnimTime; 0 (no
    // animation) when the step is not a positive number.
    static float RandomAnimDuration(float pStep, int pLockedCount);
    // The integer in column 1 of the row of the first level table whose column 0 is pKey;
    // pFallback (with a warning) when the row is missing or the cell is no integer.
    static int ReadTableSetting(const std::string& pKey, int pFallback);
    // The random source of the unlock draws and the coin burst.
    static std::mt19937& Random();
    // Restarts the random source from pSeed (tests).
    static void SeedRandom(std::uint32_t pSeed);

    void Update() override;

protected:
    void OnDestroy() override;

private:
    engine::Routine RandomUnlockRoutine();
    void BlockInput(bool pBlock);
    // The page state of SelectTab without moving the pages.
    void ApplyTab(int pIndex);
    // Whether the pointer at pScreen is over the paged scroll view.
    bool OverPageScroll(engine::Vector2 pScreen) const;
    void DetachPageScroll();
    void PlayCoinsPose();
    void SpawnCoinBurst();
    float RootWidth() const;

    std::shared_ptr<engine::Material> m_NormalMat;
    // The buy button's own colour; a disabled button is drawn in grey (GrayMat only darkens).
    engine::Color m_NormalColor = engine::Color::White();
    bool m_Unlocking = false;
    bool m_Subscribed = false;
    bool m_PageScrollAttached = false;
    // The scroll view is being put on the page the buttons chose; its report is not a new choice.
    bool m_SyncingPageScroll = false;
};
