#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ads/ZelAdsStatus.h"
#include "app/IBackEventLister.h"
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/GameBallContainer.h"

namespace engine {
class Camera;
class GameObject;
class ParticleSystem;
class PointerEventData;
class Renderer;
class Text;
class Transform;
}  // namespace engine

class GameBallContainerControl;
class GameBallInfoControl;
class AdsItemData;
class GameOperationControl;
class ZelAdsBtnRv;
class ZelCommButtonView;

// The controller of the game scene: chooses the level's board, builds its views, applies
// the selection rules to presses and drags, detects a won level and keeps the play-time
// counters. Reached by other components through Instance.
class GameManager : public engine::Component, public IBackEventLister {
public:
    // The live controller; set when it starts, cleared only when that controller is destroyed.
    static inline GameManager* Instance = nullptr;

    // Physics layer masks and ray length of the board's ray casts.
    static constexpr int ContainerLayerMask = 1 << 8;
    static constexpr int DragPlaneLayerMask = 1 << 9;
    static constexpr float RayDistance = 1000.0f;
    // Stored level number the random-level record belongs to.
    static constexpr const char* LastRandomLevelKey = "LastRandomLevelIndex";

    int FullScreenAdsDuration = 90;
    float FuScAdsTime = 0;
    int m_AdEnableLevel = 2;
    float m_TimeCount = 0;
    float m_BannerTime = 0;
    // The banner as the pacing sees it.
    ZelAdsStatus m_BannerStatus = ZelAdsStatus::InRequest;

    // Scene references, set by the scene builder.
    engine::Transform* ModelParent = nullptr;
    GameOperationControl* operationControl = nullptr;
    engine::Text* CurLevelTitle = nullptr;
    engine::Transform* GroundTrans = nullptr;
    engine::Renderer* WaterRender = nullptr;
    engine::GameObject* UnlockBtnTip = nullptr;
    engine::GameObject* DebugSelectBtn = nullptr;
    // The other developer buttons below the board; they move with DebugSelectBtn.
    std::vector<engine::GameObject*> DebugToolButtons;
    // The skip-level button (a rewarded-video button): its reward skips the level.
    ZelCommButtonView* RvSkipBtn = nullptr;
    engine::ParticleSystem* FinishParticle = nullptr;
    // The scene's auto banner, switched on by the first banner request.
    engine::GameObject* AutoBanner = nullptr;
    // The "level complete" ribbon the win sequence shows before the result screen.
    engine::GameObject* WinBanner = nullptr;

    GameBoard AllBallContainers;
    int WaterMaterialAmount = 8;
    // Boards built so far by this controller; picks the next water material.
    int CurWaterMatIndex = 0;
    std::vector<engine::Weak<GameBallContainerControl>> m_AllContainerCtrl;
    engine::Camera* m_MainCam = nullptr;
    engine::Weak<GameBallContainerControl> CurSelectContainer;
    int CurPlayLevel = 1;
    engine::Weak<GameBallInfoControl> DraggedBall;

    // Builds the board of CurPlayLevel and its views; an empty board is logged and leaves the
    // previous views in place.
    void CreateModels();
    // Plays level tLevel from its start.
    void OnSelectLevelEvent(int tLevel);
    // Acts on the main-screen buttons by name; other names are ignored.
    void OnBtnClickEvent(const std::string& pName);
    // Shows the level number in the title.
    void UpdateUis();
    // Shows or hides the hint badge of the skin-unlock button and paces its animation.
    void OnRefreshUis();
    // Plays the badge's "Pose" state and schedules itself again 5 to 20 s later.
    void PlayUnlockBtnAnim();
    // Once every container view is finished: reports the level, stores the next one and starts
    // the win sequence (ignored while one runs).
    void CheckAllFinished();
    // The four "LevelFinished" events of the level just played (won, or skipped with a video).
    void SendLevelFinished(bool pByRv);
    // The four session events ("GameLogin" or "GameLogout"): session count, total time, coins
    // and played time.
    void SendSessionEvents(const std::string& pEvent);
    // True from a won level until its result screen has closed.
    bool IsShowingFinishEffect() const { return m_ShowingFinishEffect; }
    // Stores CurPlayLevel + 1 as the level to play next; CurPlayLevel stays.
    void MoveToNextLevel();
    // The level after pLevel: at least 1, and the last level number stays the last.
    static int NextLevelAfter(int pLevel);
    // Switches touch input on or off by scaling the input surface.
    void SetOperationStatus(bool pStatus);
    // True while the input surface is at full size (touch input on).
    bool OperationStatus() const;
    // True while no popup is open.
    bool enableOperation() const;
    // The back key, offered after every newer listener (open popups): reports it handled.
    bool ProcessBackKeyEvent() override;
    // The interstitial of a level change or reset under the placement key pKey: none on the
    // first levels, after a video watched on the result screen, or sooner than
    // FullScreenAdsDuration after the previous one.
    void ShowFullScreenAds(const std::string& pKey);
    // The first banner request: state InRequest and a banner asked for.
    void RequestFirstBanner();
    void OnBannerShowEvent();
    // A closed banner leaves the bottom of the screen free again.
    void OnBannerClosedEvent();
    // How far the bottom buttons rise while a banner is up: their own margin from the screen's
    // edge then lies above the phone's banner strip (124 UI units high).
    static constexpr float BannerStripHeight = 110.0f;
    void OnBannerFailedEvent();
    // Hub handlers that report the ads' progress to analytics.
    void OnBannerClickedEvent();
    void OnRvShowedEvent();
    void OnRvClickedEvent();
    void OnRvResultEvent(const AdsItemData& pData, bool pRes);
    void OnFuScShowedEvent();
    void OnFuScClickedEvent();
    void OnFuScSkipedEvent();
    void OnPageAdsClosed();
    void OnFullScreenAdsReward(const AdsItemData& pData, bool pRes);
    // Reward of the skip button: a granted video finishes the level without result screen or coins.
    void OnSkipRvResultEvent(bool pReward);
    // Writes the current board to the tutorial record.
    void SaveFtueProgress();
    // A press at screen point pPos (pixels, top-left origin): applies the selection rules to the
    // container under it. Releases are ignored.
    void ProcessPressEvent(bool pDown, engine::Vector2 pPos);
    void OnPressEvent(bool pDown, engine::PointerEventData& pData);
    // Drag phases 0 begin, 1 move, 2 end: the lifted ball follows the finger and lands on the
    // container under it at the end, or drops back.
    void OnDragEvent(int pStatus, engine::PointerEventData& pData);
    // Index of the selected container view in board order, or -1.
    int SelectedIndex() const;

    // The board for random level pLevel, replayed from its record while the level is the same.
    GameBoard GetDataByRandom(int pLevel);
    // A new random board of pTotalCount containers of which pEmptyCount are empty.
    static GameBoard GetDataByNum(int pTotalCount, int pEmptyCount);
    // Restarts the random source of the generator and of the hint pacing from pSeed (tests).
    static void SeedRandom(std::uint32_t pSeed);
    std::string m_RandomLevelRecordFilePath() const;
    std::string m_FtueRecordFilePath() const;
    int m_LastRandomLevel() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    static std::mt19937& Random();
    engine::Routine PrepareRoutine();
    // Win sequence: burst, containers replaying their finish three times, then the result
    // screen; ends when the screen is gone.
    engine::Routine ShowFinishEffect();
    void ShowWinBanner();
    // Opens the popup of template pPath when it exists; a missing one is logged.
    void OpenPopup(const std::string& pPath);
    static void SetUiInput(bool pEnabled);
    // The board of level pLevel from the tutorial record, the level tables or the generator.
    GameBoard ChooseBoard(int pLevel);
    // The container view whose collider is under screen point pPos, or null.
    GameBallContainerControl* ContainerAt(engine::Vector2 pPos) const;
    void ApplyWaterMaterial();
    void PlaceGround(int pContainerCount);
    int UnlockedBallSkinCount() const;
    // Enables interstitials and, beyond the ad-enable level, the banner and rewarded videos.
    void EnableAdsAtStart();
    void UpdateBanner();
    // "FullScreenAds" with pKey -> the board's place, then the "Play" event: sent just before
    // an interstitial is shown.
    void SendFullScreenPlacement(const std::string& pKey);
    bool m_Subscribed = false;
    bool m_ShowingFinishEffect = false;
    engine::Weak<ZelAdsBtnRv> m_SkipButton;
    void LiftBottomButtons(bool pLifted);
    bool m_BottomButtonsLifted = false;
    engine::Weak<GameOperationControl> m_SubscribedControl;
};
