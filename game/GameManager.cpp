/*
 * Runs the ball-sorting level screen: it picks a board, builds its views, turns touches into ball
 * moves, and handles the win, the next level, adverts and popups. Start subscribes to the event
 * hubs and launches PrepareRoutine, which builds the first board; OnDestroy undoes the
 * subscriptions. Records in AllBallContainers and views in m_AllContainerCtrl describe the same
 * board and are replaced together by CreateModels. CurPlayLevel is the level on screen, while
 * GameData's current level is the stored progress, which moves on first when a level is won. A
 * level change arrives through SelectLevelAc or the skip button and ends in CreateModels.
 */
#include "game/GameManager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

#include "ads/AdsItemData.h"
#include "ads/GameAnalysicTool.h"
#include "ads/ZelAdsBtnRv.h"
#include "ads/ZelAdsManager.h"
#include "ads/ZelAnalysisManager.h"
#include "ads/ZelPlatformSdkManager.h"
#include "app/GameEvents.h"
#include "app/ZelBackEventService.h"
#include "app/ZelEvents.h"
#include "data/GameData.h"
#include "data/GlobalSettingData.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Tweens.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Files.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "game/GameBallContainerControl.h"
#include "game/GameBallInfoControl.h"
#include "game/GameOperationControl.h"
#include "game/GameResultPopup.h"
#include "media/GameLocalization.h"
#include "media/GameSoundBank.h"
#include "media/ZelSoundManager.h"
#include "ui/ZelDialogManager.h"

namespace {

// One name serves RegisterMethod, Invoke, IsInvoking and CancelInvoke, so the pending call can be
// found and cancelled again.
constexpr const char* kPlayUnlockBtnAnim = "PlayUnlockBtnAnim";
// Both record names start with a slash because they are appended directly to the persistent data
// path.
constexpr const char* kRandomLevelRecordFile = "/rlrec.rec";
constexpr const char* kFtueRecordFile = "/ftrec.rec";
// Win sequence: every container replays its finish kFinishReplays times, kFinishReplayGap
// apart, after its own random delay; the result screen opens kFinishEffectTime after the win.
constexpr int kFinishReplays = 3;
constexpr float kFinishReplayGap = 0.33f;
constexpr float kFinishMinDelay = 0.05f;
// With the longest delay, the third replay starts at 0.5 + 2 * 0.33 = 1.16 seconds, well before
// the banner starts to shrink at 1.8 seconds. Keep that margin when changing these times.
constexpr float kFinishMaxDelay = 0.5f;
constexpr float kFinishEffectTime = 2.0f;
// The "level complete" ribbon pops in just after the burst and shrinks away before the screen.
constexpr float kBannerDelay = 0.15f;
constexpr float kBannerInTime = 0.35f;
constexpr float kBannerOutTime = 0.2f;

// A record file read as a board; nullopt (logged) when it is unreadable, not a board or empty.
std::optional<GameBoard> ReadBoardRecord(const std::string& pPath) {
    auto text = engine::Files::ReadAll(pPath);
    if (!text) return std::nullopt;
    auto board = GameBallContainer::BoardFromJson(*text);
    if (!board) return std::nullopt;
    // A board that parses but has no containers counts as unreadable, so the callers fall back to
    // the level table or a new board instead of handing CreateModels a board it refuses.
    if (board->empty()) {
        engine::Log::Error("Board record " + pPath + " holds no container");
        return std::nullopt;
    }
    return board;
}

// The integer of a table cell with optional surrounding blanks; nullopt otherwise.
std::optional<int> ParseInt(std::string_view pText) {
    while (!pText.empty() && (pText.front() == ' ' || pText.front() == '\t')) pText.remove_prefix(1);
    while (!pText.empty() && (pText.back() == ' ' || pText.back() == '\t')) pText.remove_suffix(1);
    int value = 0;
    // from_chars neither throws nor skips blanks, which is why they are trimmed first. The end
    // pointer must reach the end of the text, so " 200 " gives 200 while "200g" gives nullopt; an
    // empty cell and a number too large for int give nullopt as well.
    const auto [end, ec] = std::from_chars(pText.data(), pText.data() + pText.size(), value);
    if (pText.empty() || ec != std::errc() || end != pText.data() + pText.size()) return std::nullopt;
    return value;
}

// The base price of a ball skin from the settings rows of the first level table.
std::optional<int> UnlockBallPrice() {
    const GameGldBase& table = GameData::Instance().LevelGld_1_100;
    const int row = table.GetStartIndex("Unlock Ball Price", 0);
    // Without the settings row there is no price, and OnRefreshUis then doesn't show the tip on
    // account of coins. This case is silent; only a cell that isn't an integer is logged.
    if (row < 0) return std::nullopt;
    const std::string cell = table.Cell(row, 1);
    auto price = ParseInt(cell);
    if (!price) engine::Log::Warning("\"Unlock Ball Price\" is not an integer: \"" + cell + "\"");
    return price;
}

// Draws from pMin up to but not including pMax; pMin must not be greater than pMax.
float UniformSeconds(std::mt19937& pRandom, float pMin, float pMax) {
    return std::uniform_real_distribution<float>(pMin, pMax)(pRandom);
}

// Uniform index into a list of pSize entries (pSize > 0).
std::size_t PickIndex(std::mt19937& pRandom, std::size_t pSize) {
    // The distribution includes both bounds, hence pSize - 1. A size of zero would wrap round to
    // the largest index, so callers must make sure that the list has entries.
    return std::uniform_int_distribution<std::size_t>(0, pSize - 1)(pRandom);
}

}  // namespace

// One generator is shared by board making, effect delays and button animation, so each draw shifts
// the results of the later ones. It is created on first use, seeded from the system, and has no
// lock, so it must stay on one thread.
std::mt19937& GameManager::Random() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

// After a fixed seed the same sequence of calls draws the same numbers, which makes a generated
// board repeatable.
void GameManager::SeedRandom(std::uint32_t pSeed) { Random().seed(pSeed); }

void GameManager::Awake() {
    // Developer aids show only in a debug build.
    if (DebugSelectBtn) DebugSelectBtn->SetActive(GlobalSettingData::Instance().isDebugMode);
    // Has to be registered before OnRefreshUis schedules the animation, since Invoke refers to it
    // by name only.
    RegisterMethod(kPlayUnlockBtnAnim, [this] { PlayUnlockBtnAnim(); });
}

void GameManager::Start() {
    // On the Xiaomi channel the boot has logged in already; elsewhere the store logs in now.
    if (GlobalSettingData::Instance().CurPlatformType() != MultiPlatformType::XiaoMi)
        if (ZelPlatformSdkManager* sdk = ZelPlatformSdkManager::Instance) {
            sdk->Init();
            sdk->Login();
        }
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
    FullScreenAdsDuration = 0;
    if (!operationControl) operationControl = gameObject()->GetComponentInChildren<GameOperationControl>(true);
    Instance = this;
    m_MainCam = engine::Camera::main();
    engine::Input::SetMultiTouchEnabled(false);

    // Each Add below has a matching Remove in OnDestroy with the same hub and method. A new
    // subscription needs both, and a method added to two hubs, such as OnBannerFailedEvent, has to
    // be removed from both.
    ZelEvents::uiButtonClickEvent.Add<&GameManager::OnBtnClickEvent>(this);
    if (operationControl) {
        operationControl->OnPressEvent.Add<&GameManager::OnPressEvent>(this);
        operationControl->OnDragEvent.Add<&GameManager::OnDragEvent>(this);
        // Remembers the very control that was subscribed to, so OnDestroy unsubscribes from that
        // one even if operationControl has been changed since, and skips it if it has been
        // destroyed.
        m_SubscribedControl = operationControl;
    } else {
        engine::Log::Error("GameManager: the scene has no input surface; the board takes no touches");
    }
    GameEvents::SelectLevelAc.Add<&GameManager::OnSelectLevelEvent>(this);
    ZelEvents::refreshStoreItemEvent.Add<&GameManager::OnRefreshUis>(this);
    ZelEvents::BannerShowEvent.Add<&GameManager::OnBannerShowEvent>(this);
    ZelEvents::BannerClosedEvent.Add<&GameManager::OnBannerClosedEvent>(this);
    ZelEvents::BannerFailedEvent.Add<&GameManager::OnBannerFailedEvent>(this);
    ZelEvents::BannerNotInitEvent.Add<&GameManager::OnBannerFailedEvent>(this);
    ZelEvents::fullScreenAdsResultAc.Add<&GameManager::OnFullScreenAdsReward>(this);
    ZelEvents::pageAdsCloseEvent.Add<&GameManager::OnPageAdsClosed>(this);
    ZelEvents::BannerClickEvent.Add<&GameManager::OnBannerClickedEvent>(this);
    ZelEvents::RvShowedEvent.Add<&GameManager::OnRvShowedEvent>(this);
    ZelEvents::RvClickEvent.Add<&GameManager::OnRvClickedEvent>(this);
    ZelEvents::rewardVideoResultEvent.Add<&GameManager::OnRvResultEvent>(this);
    ZelEvents::FullScreenAdsShowedEvent.Add<&GameManager::OnFuScShowedEvent>(this);
    ZelEvents::PageAdsShowedEvent.Add<&GameManager::OnFuScShowedEvent>(this);
    ZelEvents::FullScreenAdsClickdEvent.Add<&GameManager::OnFuScClickedEvent>(this);
    ZelEvents::PageAdsClickdEvent.Add<&GameManager::OnFuScClickedEvent>(this);
    ZelEvents::FullScreenAdsSkipEvent.Add<&GameManager::OnFuScSkipedEvent>(this);
    if (auto* skip = dynamic_cast<ZelAdsBtnRv*>(RvSkipBtn)) {
        skip->OnRewardAc.Add<&GameManager::OnSkipRvResultEvent>(this);
        m_SkipButton = skip;
    }
    // Tells OnDestroy that there are handlers to remove; a controller destroyed before Start has
    // none.
    m_Subscribed = true;
    if (ZelBackEventService* backKeys = ZelBackEventService::Instance) backKeys->AddListener(this);

    SendSessionEvents("GameLogin");
    if (ZelSoundManager* sound = ZelSoundManager::Instance) {
        // The settings say whether a sound is on and the call asks whether it is muted, hence the
        // negation. Muting comes before PlaySound, so music switched off isn't heard even briefly.
        sound->MuteSoundByLayer(SoundLayer::Music, !GameData::Instance().EnableBgMusic());
        // The effects switch is restored the same way, or effects switched off would sound
        // again after every restart.
        sound->MuteSoundByLayer(SoundLayer::Main, !GameData::Instance().EnableEffectMusic());
        sound->PlaySound(GameSoundBank::kMusicPath, SoundLayer::Music, true, nullptr, 0.4f, 0.0f);
    }

    // The board is built by a routine because the tutorial and the adverts must wait until the
    // board has been through a frame.
    StartRoutine(PrepareRoutine());
}

void GameManager::OnApplicationQuit() { SendSessionEvents("GameLogout"); }

// Sends one event per figure under the same event name, at login and again at quit, so the two
// sets can be compared. The figure's name is part of the value, as in "Coin_120".
void GameManager::SendSessionEvents(const std::string& pEvent) {
    ZelAnalysisManager* analysis = ZelAnalysisManager::Instance;
    if (!analysis) return;
    const GameData& data = GameData::Instance();
    analysis->SendEventByValue(pEvent, "SessionNum_" + std::to_string(data.SessionNum()));
    analysis->SendEventByValue(pEvent, "TotalTime_" + std::to_string(data.TotalTime()));
    analysis->SendEventByValue(pEvent, "Coin_" + std::to_string(data.CurCoins()));
    analysis->SendEventByValue(pEvent, "PlayedTime_" + std::to_string(GameData::PlayedTime));
}

void GameManager::OnDestroy() {
    // Cleared only while it still points here, so a controller that has already taken over keeps
    // its place.
    if (Instance == this) Instance = nullptr;
    if (ZelBackEventService* backKeys = ZelBackEventService::Instance) backKeys->RemoveListener(this);
    if (!m_Subscribed) return;
    // The hubs outlive the scene; a handler left behind would call into a destroyed controller.
    ZelEvents::uiButtonClickEvent.Remove<&GameManager::OnBtnClickEvent>(this);
    GameEvents::SelectLevelAc.Remove<&GameManager::OnSelectLevelEvent>(this);
    ZelEvents::refreshStoreItemEvent.Remove<&GameManager::OnRefreshUis>(this);
    ZelEvents::BannerShowEvent.Remove<&GameManager::OnBannerShowEvent>(this);
    ZelEvents::BannerClosedEvent.Remove<&GameManager::OnBannerClosedEvent>(this);
    ZelEvents::BannerFailedEvent.Remove<&GameManager::OnBannerFailedEvent>(this);
    ZelEvents::BannerNotInitEvent.Remove<&GameManager::OnBannerFailedEvent>(this);
    ZelEvents::fullScreenAdsResultAc.Remove<&GameManager::OnFullScreenAdsReward>(this);
    ZelEvents::pageAdsCloseEvent.Remove<&GameManager::OnPageAdsClosed>(this);
    ZelEvents::BannerClickEvent.Remove<&GameManager::OnBannerClickedEvent>(this);
    ZelEvents::RvShowedEvent.Remove<&GameManager::OnRvShowedEvent>(this);
    ZelEvents::RvClickEvent.Remove<&GameManager::OnRvClickedEvent>(this);
    ZelEvents::rewardVideoResultEvent.Remove<&GameManager::OnRvResultEvent>(this);
    ZelEvents::FullScreenAdsShowedEvent.Remove<&GameManager::OnFuScShowedEvent>(this);
    ZelEvents::PageAdsShowedEvent.Remove<&GameManager::OnFuScShowedEvent>(this);
    ZelEvents::FullScreenAdsClickdEvent.Remove<&GameManager::OnFuScClickedEvent>(this);
    ZelEvents::PageAdsClickdEvent.Remove<&GameManager::OnFuScClickedEvent>(this);
    ZelEvents::FullScreenAdsSkipEvent.Remove<&GameManager::OnFuScSkipedEvent>(this);
    if (ZelAdsBtnRv* skip = m_SkipButton.Get()) skip->OnRewardAc.Remove<&GameManager::OnSkipRvResultEvent>(this);
    if (GameOperationControl* control = m_SubscribedControl.Get()) {
        control->OnPressEvent.Remove<&GameManager::OnPressEvent>(this);
        control->OnDragEvent.Remove<&GameManager::OnDragEvent>(this);
    }
    m_Subscribed = false;
}

engine::Routine GameManager::PrepareRoutine() {
    // Starts the advert timer at the full interval, so the first advert needn't wait for it; the
    // next frame's time takes it past the limit that ShowFullScreenAds checks.
    FuScAdsTime = static_cast<float>(FullScreenAdsDuration);
    CurPlayLevel = GameData::Instance().CurLevel();
    // A result screen that never closed (quit or killed) left its level's coins unpaid.
    GameResultPopup::SettlePendingReward();
    // Comes after the pending reward is settled, so the unlock tip is judged on a balance that
    // already includes those coins.
    OnRefreshUis();
    SetOperationStatus(true);
    // The board must exist before the tutorial opens, as the tutorial's hand points at containers.
    // Waiting for the end of the frame lets the new objects settle first.
    CreateModels();
    co_await engine::WaitEndOfFrame{};
    GameData& data = GameData::Instance();
    // The step is an index into FtueStepList, so a step equal to the list's size means that the
    // tutorial is finished: with 12 steps, 0 to 11 still open the popup and 12 doesn't.
    if (CurPlayLevel == 1 && data.CurFtueStep() < static_cast<int>(data.FtueStepList.size())) OpenPopup("GameFtuePopup");
    co_await engine::WaitSeconds{0.1f};
    EnableAdsAtStart();
}

// Full-screen adverts are switched on at every level, though ShowFullScreenAds has its own level
// check. Banner and reward video wait until the player is past m_AdEnableLevel; a player still
// below it gets them later, from ShowFinishEffect and MoveToNextLevel.
void GameManager::EnableAdsAtStart() {
    ZelAdsManager* ads = ZelAdsManager::Instance;
    if (ads) ads->EnableFullScreenAd = true;
    if (CurPlayLevel <= m_AdEnableLevel) return;
    RequestFirstBanner();
    if (ads) ads->EnableRv = true;
}

void GameManager::RequestFirstBanner() {
    engine::Log::Info("RequestBanner Level_" + std::to_string(m_AdEnableLevel));
    GameAnalysicTool::SendRequesetBannerEvent("Level_" + std::to_string(m_AdEnableLevel));
    // While the status is InRequest, UpdateBanner sends nothing more; only the show or failure
    // events move it on.
    m_BannerStatus = ZelAdsStatus::InRequest;
    if (ZelAdsManager* ads = ZelAdsManager::Instance) ads->ShowBanner();
    if (AutoBanner) AutoBanner->SetActive(true);
}

// A small state machine run each frame. A failure becomes ShouldShow with a five-second countdown,
// and when that has run out the banner is requested again, so a lasting failure leads to one try
// about every five seconds rather than one per frame.
void GameManager::UpdateBanner() {
    m_BannerTime -= engine::Time::deltaTime();
    if (m_BannerStatus == ZelAdsStatus::LoadFailed) {
        m_BannerStatus = ZelAdsStatus::ShouldShow;
        m_BannerTime = 5;
    } else if (m_BannerStatus == ZelAdsStatus::ShouldShow && m_BannerTime < 0) {
        m_BannerStatus = ZelAdsStatus::InRequest;
        m_BannerTime = 5;
        if (ZelAdsManager* ads = ZelAdsManager::Instance) ads->ShowBanner();
    }
}

void GameManager::OnBannerShowEvent() {
    m_BannerStatus = ZelAdsStatus::Loaded;
    GameAnalysicTool::SendShowBannerEvent();
    LiftBottomButtons(true);
}

void GameManager::OnBannerClickedEvent() { GameAnalysicTool::SendClickedBannerEvent(); }

void GameManager::OnRvShowedEvent() { GameAnalysicTool::SendRvShowedEvent(); }

void GameManager::OnRvClickedEvent() { GameAnalysicTool::SendRvClickEvent(); }

// Every outcome is reported, whichever button asked for the video.
void GameManager::OnRvResultEvent(const AdsItemData&, bool pRes) { GameAnalysicTool::SendRvResultEvent(pRes); }

void GameManager::OnFuScShowedEvent() { GameAnalysicTool::SendFuScShowedEvent(); }

void GameManager::OnFuScClickedEvent() { GameAnalysicTool::SendFuScClickedEvent(); }

void GameManager::OnFuScSkipedEvent() { GameAnalysicTool::SendFuScSkipedEvent(); }

void GameManager::SendFullScreenPlacement(const std::string& pKey) {
    engine::Log::Info("FullScreenAds " + pKey);
    if (ZelAnalysisManager* analysis = ZelAnalysisManager::Instance)
        analysis->SendEventByDic("FullScreenAds", {{pKey, analysis->CurFullScreenAdPlace}});
    GameAnalysicTool::SendFuScPlayEvent();
}

void GameManager::OnBannerClosedEvent() { LiftBottomButtons(false); }

void GameManager::LiftBottomButtons(bool pLifted) {
    // The banner strip lies along the bottom of the screen; the buttons there stay above it.
    if (pLifted == m_BottomButtonsLifted) return;
    // The buttons are moved by an offset from where they stand, not to a fixed place, so this flag
    // must change with each move. Without it two show events in a row would lift them twice, and
    // one close event would bring them only half way back.
    m_BottomButtonsLifted = pLifted;
    const float dy = pLifted ? BannerStripHeight : -BannerStripHeight;
    // A copy of the list, so adding the two extra buttons doesn't make the member grow with each
    // call. Null entries are allowed and skipped in the loop.
    std::vector<engine::GameObject*> buttons = DebugToolButtons;
    buttons.push_back(RvSkipBtn ? RvSkipBtn->gameObject() : nullptr);
    buttons.push_back(DebugSelectBtn);
    for (engine::GameObject* button : buttons)
        if (button)
            if (engine::RectTransform* rect = button->rectTransform())
                rect->SetAnchoredPosition(rect->anchoredPosition() + engine::Vector2{0, dy});
}

void GameManager::OnBannerFailedEvent() { m_BannerStatus = ZelAdsStatus::LoadFailed; }

// The interval restarts when the advert closes, not only when it was asked for, so time spent
// looking at it doesn't count toward the next one.
void GameManager::OnPageAdsClosed() { FuScAdsTime = 0; }

void GameManager::OnFullScreenAdsReward(const AdsItemData&, bool) { FuScAdsTime = 0; }

// Shows an advert only past m_AdEnableLevel, when no reward video has been watched since the flag
// was last cleared, and when more than FullScreenAdsDuration seconds have gone by. The time
// comparison is strict, so two calls within one frame can't both show one: the first sets the
// timer to zero.
void GameManager::ShowFullScreenAds(const std::string& pKey) {
    if (CurPlayLevel <= m_AdEnableLevel || GameData::Instance().HaveWatchedRv) return;
    if (FuScAdsTime <= static_cast<float>(FullScreenAdsDuration)) return;
    ZelAdsManager* ads = ZelAdsManager::Instance;
    const MultiPlatformType platform = GlobalSettingData::Instance().CurPlatformType();
    if (platform == MultiPlatformType::XiaoMi || platform == MultiPlatformType::Oppo || platform == MultiPlatformType::Vivo) {
        SendFullScreenPlacement(pKey);
        if (ads) ads->ShowPageAds();
    } else {
        // Readiness is checked before the placement is reported, so an advert that isn't loaded is
        // neither counted nor resets the timer, and the next occasion can try again.
        if (!ads || !ads->IsFuScAdsReady()) return;
        SendFullScreenPlacement(pKey);
        ads->ShowFullScreenAds(AdsItemData(pKey, 1));
    }
    FuScAdsTime = 0;
}

// The order matters: the report and MoveToNextLevel both read CurPlayLevel and need the skipped
// level, so it is updated only afterwards. A skipped level goes straight to the next board,
// without the win sequence and without storing a reward.
void GameManager::OnSkipRvResultEvent(bool pReward) {
    if (!pReward) return;
    SendLevelFinished(true);
    MoveToNextLevel();
    // Read back from GameData, because MoveToNextLevel changes only the stored level and leaves
    // CurPlayLevel alone.
    CurPlayLevel = GameData::Instance().CurLevel();
    CreateModels();
}

void GameManager::Update() {
    GameData& data = GameData::Instance();
    const float dt = engine::Time::deltaTime();
    m_TimeCount += dt;
    // Play time is kept in whole minutes: each time the counter passes 60 seconds, the total and
    // the session's figure grow by one. The adds saturate, so a huge stored total stays at its
    // limit instead of overflowing.
    if (m_TimeCount > 60.0f) {
        m_TimeCount = 0;
        data.SetTotalTime(GameData::SaturatingAdd(data.TotalTime(), 1));
        GameData::PlayedTime = GameData::SaturatingAdd(GameData::PlayedTime, 1);
    }
    data.LevelPlayedTime += dt;
    FuScAdsTime += dt;
    UpdateBanner();
    // A developer shortcut: every desktop player has a keyboard, so it answers in debug builds only.
    if (GlobalSettingData::Instance().isDebugMode && engine::Input::GetKeyDown("R")) {
        MoveToNextLevel();
        OpenPopup(GameResultPopup::TemplatePath);
    }
}

// Sources are tried in order: a random board past the last table level, the saved tutorial board
// for level 1 while the tutorial is unfinished, then the level table. For a level below 1 an empty
// table result is passed on, and CreateModels refuses it.
GameBoard GameManager::ChooseBoard(int pLevel) {
    GameData& data = GameData::Instance();
    if (pLevel > data.m_MaxLevel) return GetDataByRandom(pLevel);
    if (pLevel == 1) {
        // Once the tutorial is done the record is ignored even if the file still exists, so level
        // 1 comes from the table again.
        const bool tutorialFinished = data.CurFtueStep() >= static_cast<int>(data.FtueStepList.size());
        if (!tutorialFinished && engine::Files::Exists(m_FtueRecordFilePath())) {
            if (auto board = ReadBoardRecord(m_FtueRecordFilePath())) return *board;
            engine::Log::Warning("Tutorial record " + m_FtueRecordFilePath() +
                                 " can't be read as a board; level 1 comes from the level table");
        }
    }
    GameBoard board = data.GetContainerByLevel(pLevel);
    // A level the tables lost (a gap in the numbers, rows skipped as unreadable) would leave the
    // player on a board that can never be built; it is played as a random level instead.
    if (board.empty() && pLevel >= 1) {
        engine::Log::Warning("Level " + std::to_string(pLevel) + " has no rows in the level tables; it is played as a random level");
        return GetDataByRandom(pLevel);
    }
    return board;
}

// Replaces the whole board. The new one is chosen before anything old is touched, so a failure
// leaves the running game as it was. Start, restart, skip and level selection all come through
// here, with CurPlayLevel set beforehand.
void GameManager::CreateModels() {
    GameBoard board = ChooseBoard(CurPlayLevel);
    if (board.empty()) {
        // The previous board stays with its views, so records and views keep matching.
        engine::Log::Error("柱子数量不足！注意检查数据！");
        return;
    }
    AllBallContainers = std::move(board);

    GameData& data = GameData::Instance();
    // Time and moves restart with the board, so SendLevelFinished must run before this to report
    // the level just played.
    data.LevelPlayedTime = 0;
    data.LevelPlayedStep = 0;
    // Full-screen ad events name the level on whose board they happen.
    if (ZelAnalysisManager* analysis = ZelAnalysisManager::Instance)
        analysis->CurFullScreenAdPlace = "Level_" + std::to_string(CurPlayLevel);
    UpdateUis();
    ApplyWaterMaterial();

    for (auto& weak : m_AllContainerCtrl) {
        GameBallContainerControl* view = weak.Get();
        if (!view) continue;
        // Destruction waits for the end of the frame; the old board's animations end now, so
        // none of them finishes later on and switches input off over the new board.
        for (engine::Transform* node : view->gameObject()->GetComponentsInChildren<engine::Transform>(true)) {
            // The transform and its game object are separate targets a tween can be bound to, so
            // both are cleared for each node.
            engine::Tweens::Kill(node);
            engine::Tweens::Kill(node->gameObject());
        }
        // Out of ModelParent at once: new views are named by their index among its children.
        view->transform()->SetParent(nullptr, true);
        engine::Object::Destroy(view->gameObject());
    }
    // Both refer to views of the old board, and a press on the new one must not be taken as the
    // second half of an old move.
    CurSelectContainer = nullptr;
    DraggedBall = nullptr;
    // A ball in flight on the old board held input off; its view is gone, so nothing else
    // would switch it back on.
    SetOperationStatus(true);

    const int count = static_cast<int>(AllBallContainers.size());
    PlaceGround(count);

    m_AllContainerCtrl.clear();
    const auto& layouts = data.ContainerPosDic;
    // Layouts are looked up by container count, limited to 3 to 15: a board of 2 takes the first
    // two places of the layout for 3, and a board of 18 uses the layout for 15.
    const auto layout = layouts.find(std::clamp(count, 3, 15));
    if (count > 15)
        engine::Log::Error("Level " + std::to_string(CurPlayLevel) + " has " + std::to_string(count) +
                           " containers; containers past the 15th have no place and stand at the board's centre");
    for (int i = 0; i < count; ++i) {
        GameBallContainerControl* view = GameBallContainerControl::Create(AllBallContainers[i], ModelParent);
        // A view that can't be made is left out, so the view list ends up shorter than the
        // records; CheckAllFinished looks for exactly that.
        if (!view) continue;
        m_AllContainerCtrl.emplace_back(view);
        if (layout != layouts.end() && i < static_cast<int>(layout->second.size()))
            view->transform()->SetLocalPosition(layout->second[i]);
    }
}

void GameManager::ApplyWaterMaterial() {
    // Keeps the remainder below from dividing by zero when the amount is set to 0 or less.
    const int amount = std::max(1, WaterMaterialAmount);
    // Cycles through the materials, numbered from 1: with an amount of 3, successive boards get
    // water_001, water_002, water_003 and then water_001 again.
    const int k = CurWaterMatIndex % amount + 1;
    char path[32];
    std::snprintf(path, sizeof path, "_Water/water_%03d", k);
    // Counted on before loading, so a missing material is tried once and the next board goes on to
    // the following one.
    ++CurWaterMatIndex;
    auto material = engine::Resources::LoadMaterial(path);
    if (!material) {
        engine::Log::Warning(std::string("Water material ") + path + " is missing; the water keeps its look");
        return;
    }
    if (!WaterRender) return;
    for (engine::Renderer* renderer : WaterRender->gameObject()->GetComponentsInChildren<engine::Renderer>(true))
        renderer->SetSharedMaterials({material->Clone()});
}

void GameManager::PlaceGround(int pContainerCount) {
    if (!GroundTrans) return;
    // Boards of up to 10 containers keep the normal ground; from 11 on it is enlarged, lowered and
    // shifted along z.
    if (pContainerCount > 10) {
        GroundTrans->SetLocalPosition({0.0f, -0.78f, 3.6f});
        GroundTrans->SetLocalScale({1.0f, 1.34152f, 1.5f});
    } else {
        GroundTrans->SetLocalPosition({0.0f, -0.5660396f, 0.0f});
        GroundTrans->SetLocalScale({1.0f, 1.0f, 1.0f});
    }
}

void GameManager::OnSelectLevelEvent(int tLevel) {
    CurPlayLevel = tLevel;
    CreateModels();
}

void GameManager::OnBtnClickEvent(const std::string& pName) {
    ZelAnalysisManager* analysis = ZelAnalysisManager::Instance;
    if (pName == "SettingBtn") {
        if (analysis) analysis->SendEvent("Main_SettingBtn_Clicked");
        OpenPopup("GameSettingPopup");
    } else if (pName == "SelectLevelBtn") {
        OpenPopup("GameStartPopup");
    } else if (pName == "ResetBtn" || pName == "SettingResetBtn") {
        if (analysis) analysis->SendEvent(pName == "ResetBtn" ? "Main_ResetBtn_Clicked" : "Setting_ResetBtn_Clicked");
        // A restarted random level gets its stored board back, since GetDataByRandom finds the
        // record for the same level. The board is rebuilt before the advert, so the placement
        // names the current level.
        CreateModels();
        ShowFullScreenAds(pName == "ResetBtn" ? "Main_ResetBtn" : "Setting_ResetBtn");
    } else if (pName == "UnlockBallBtn") {
        OpenPopup("GameUnlockPopup");
    }
}

void GameManager::OpenPopup(const std::string& pPath) {
    // Without the template the dialog manager would leave an empty stand-in object behind.
    if (!engine::Resources::HasTemplate(pPath)) {
        engine::Log::Warning("popup \"" + pPath + "\" is not available; the button does nothing");
        return;
    }
    if (!ZelDialogManager::Instance) {
        engine::Log::Warning("popup \"" + pPath + "\" can't open: the scene has no dialog manager");
        return;
    }
    ZelDialogManager::Instance->CreateNewDialog(pPath, false, true);
}

void GameManager::UpdateUis() {
    if (CurLevelTitle) CurLevelTitle->SetText(std::to_string(CurPlayLevel));
}

int GameManager::UnlockedBallSkinCount() const { return GameData::Instance().UnlockedSkinCount(GameData::BallType); }

// Shows the unlock tip when there is a new container or when the coins reach the price of the next
// ball skin, and keeps its animation chain running only while the tip is shown.
void GameManager::OnRefreshUis() {
    const GameData& data = GameData::Instance();
    const int unlocked = UnlockedBallSkinCount();
    bool show = data.HaveNewContainer();
    if (unlocked <= GameData::MaxBallSkins - 1 && !show) {
        const auto price = UnlockBallPrice();
        // Each skin already unlocked beyond the first adds 50 to the base price. With 3 unlocked
        // and a base of 200, the tip needs 2 * 50 + 200 = 300 coins. A missing price leaves the
        // tip off.
        show = price && data.CurCoins() >= GameData::SaturatingAdd((unlocked - 1) * 50, *price);
    }
    if (UnlockBtnTip) UnlockBtnTip->SetActive(show);
    if (!show) {
        CancelInvoke(kPlayUnlockBtnAnim);
    } else if (!IsInvoking(kPlayUnlockBtnAnim)) {
        // One pending call at a time: every refresh while shown must not start another chain.
        Invoke(kPlayUnlockBtnAnim, UniformSeconds(Random(), 1.0f, 4.0f));
    }
}

void GameManager::PlayUnlockBtnAnim() {
    if (UnlockBtnTip)
        if (auto* animator = UnlockBtnTip->GetComponentInParent<engine::Animator>()) animator->Play("Pose", 0, 0.0f);
    // Schedules itself again after 5 to 20 seconds, so the animation repeats until OnRefreshUis
    // cancels the pending call.
    Invoke(kPlayUnlockBtnAnim, UniformSeconds(Random(), 5.0f, 20.0f));
}

void GameManager::CheckAllFinished() {
    // An empty board isn't a win, and neither is one with fewer views than records, because a
    // container without a view can't be checked.
    if (m_AllContainerCtrl.empty() || m_AllContainerCtrl.size() < AllBallContainers.size()) return;
    for (const auto& weak : m_AllContainerCtrl) {
        const GameBallContainerControl* view = weak.Get();
        if (!view || !view->IsFinished()) return;
    }
    // Once the win sequence is running, a further call must not report the level, store a reward
    // or move on a second time.
    if (m_ShowingFinishEffect) return;
    SendLevelFinished(false);
    // Kept before the level moves on, so a player stopped before the result screen pays still
    // gets the coins at the next start.
    GameResultPopup::StorePendingReward(GameResultPopup::DrawRewardCoin(GameResultPopup::DefaultRewardCoin));
    // Advances the stored level only; CurPlayLevel keeps naming the finished one until the next
    // level is selected.
    MoveToNextLevel();
    m_ShowingFinishEffect = true;
    StartRoutine(ShowFinishEffect());
}

// Sends four values under the level's name: session, seconds, moves and the reason, "Rv" for a
// skip by video or "Played" for a win. It reads CurPlayLevel and the level counters, so it has to
// run before either is changed.
void GameManager::SendLevelFinished(bool pByRv) {
    const GameData& data = GameData::Instance();
    ZelAnalysisManager* analysis = ZelAnalysisManager::Instance;
    if (!analysis) return;
    const std::string level = "Level_" + std::to_string(CurPlayLevel);
    const std::string values[] = {
        GameLocalization::FormatText("{0}_{1}", {"SessionNum", data.SessionNum()}),
        GameLocalization::FormatText("{0}_{1:F0}", {"UsedTime", data.LevelPlayedTime}),
        GameLocalization::FormatText("{0}_{1}", {"StepNum", data.LevelPlayedStep}),
        GameLocalization::FormatText("{0}_{1}", {"Reason", pByRv ? "Rv" : "Played"}),
    };
    for (const std::string& value : values) analysis->SendEventByDic("LevelFinished", {{level, value}});
}

// Switches the whole event system, so buttons and the board's touch surface are affected together.
// Each call with false needs a later one with true.
void GameManager::SetUiInput(bool pEnabled) {
    if (engine::EventSystem* events = engine::EventSystem::current()) events->SetEnabled(pEnabled);
}

// Plays the win sequence in steps: effects and banner with input off, then the result screen, then
// a wait until that screen is gone, and last the adverts for the level change.
engine::Routine GameManager::ShowFinishEffect() {
    if (FinishParticle) FinishParticle->Play(true);
    if (ZelSoundManager* sound = ZelSoundManager::Instance) sound->PlaySound(GameSoundBank::kWinPath, SoundLayer::Main);
    SetUiInput(false);
    std::mt19937& random = Random();
    for (const auto& weak : m_AllContainerCtrl) {
        GameBallContainerControl* view = weak.Get();
        if (!view) continue;
        view->EnableShake = false;
        const float delay = UniformSeconds(random, kFinishMinDelay, kFinishMaxDelay);
        // Bound to the view, so a board rebuilt meanwhile drops the pending replays.
        for (int i = 0; i < kFinishReplays; ++i)
            engine::Tweens::DelayedCall(view, delay + kFinishReplayGap * static_cast<float>(i),
                                        [view] {
                                            GameData::Instance().ProcessShake(view->name());
                                            view->PlayFinishAnim(0, 0);
                                        });
    }
    ShowWinBanner();
    // The two waits add up to kFinishEffectTime: 1.8 seconds with the banner standing, then 0.2
    // while it shrinks, so the screen opens 2 seconds after the win.
    co_await engine::WaitSeconds{kFinishEffectTime - kBannerOutTime};
    if (WinBanner) engine::Tweens::Scale(WinBanner->transform(), engine::Vector3(0.6f), kBannerOutTime).SetEase(engine::Ease::InBack);
    co_await engine::WaitSeconds{kBannerOutTime};
    if (WinBanner) WinBanner->SetActive(false);

    // Input must be back before the result screen opens, or its buttons couldn't be pressed.
    SetUiInput(true);
    // A weak reference turns null when the popup is destroyed, and the wait below uses that as the
    // sign that the player has closed it.
    engine::Weak<GameResultPopup> screen;
    if (engine::Resources::HasTemplate(GameResultPopup::TemplatePath) && ZelDialogManager::Instance) {
        engine::GameObject* root = ZelDialogManager::Instance->CreateNewDialog(GameResultPopup::TemplatePath, false, true);
        if (root) screen = root->GetComponent<GameResultPopup>();
    }
    if (!screen.Get()) {
        // Without a result screen nothing would start the next level; start it here.
        engine::Log::Error("the result screen could not open; going on to the next level");
        GameEvents::SelectLevelAc.Invoke(GameData::Instance().CurLevel());
    }
    // A named awaiter: g++ 12 destroys a temporary awaiter holding a lambda twice.
    const engine::WaitUntil screenGone{[screen] { return screen.Get() == nullptr; }};
    // If no screen was opened, the condition holds from the start and the routine goes straight
    // on.
    co_await screenGone;

    if (CurPlayLevel == m_AdEnableLevel) RequestFirstBanner();
    ShowFullScreenAds("LevelChanged");
    // Cleared after the advert call, which reads it: a video watched during the level spares the
    // player this one advert, and the next level starts afresh.
    GameData::Instance().HaveWatchedRv = false;
    m_ShowingFinishEffect = false;
}

int GameManager::NextLevelAfter(int pLevel) {
    // Adding one to the largest int would overflow, so the level stays there. The lower limit
    // turns a bad number into a playable one: -5 gives 1, and 7 gives 8.
    if (pLevel >= INT_MAX) return INT_MAX;
    return std::max(1, pLevel + 1);
}

void GameManager::ShowWinBanner() {
    if (!WinBanner) return;
    WinBanner->SetActive(true);
    engine::Transform* t = WinBanner->transform();
    // Set small before the tween starts, because the tween grows from the current scale and the
    // banner may still have the size left by the last win. OutBack goes slightly past full size
    // and settles, about half a second after the win.
    t->SetLocalScale(engine::Vector3(0.2f));
    engine::Tweens::Scale(t, engine::Vector3(1.0f), kBannerInTime).SetDelay(kBannerDelay).SetEase(engine::Ease::OutBack);
}

void GameManager::MoveToNextLevel() {
    const int next = NextLevelAfter(CurPlayLevel);
    GameData::Instance().SetCurLevel(next);
    if (next >= m_AdEnableLevel)
        if (ZelAdsManager* ads = ZelAdsManager::Instance) ads->EnableRv = true;
}

// Input is switched off by shrinking the touch surface to a hundredth rather than disabling it.
// OperationStatus reads the state back from that scale, so nothing else should scale this object.
void GameManager::SetOperationStatus(bool pStatus) {
    if (!operationControl) return;
    const float scale = pStatus ? 1.0f : 0.01f;
    operationControl->transform()->SetLocalScale({scale, scale, scale});
}

bool GameManager::OperationStatus() const {
    return operationControl && operationControl->transform()->localScale().x >= 1.0f;
}

// Without a dialog manager no popup can be open, so operation is allowed.
bool GameManager::enableOperation() const { return !ZelDialogManager::Instance || !ZelDialogManager::Instance->hasPopup(); }

bool GameManager::ProcessBackKeyEvent() {
    if (ZelPlatformSdkManager* sdk = ZelPlatformSdkManager::Instance) sdk->Exit();
    // Answering true keeps the key here; the tutorial popup answers false so that the key gets
    // this far.
    return true;
}

// Stores the board as it stands now; ChooseBoard reads it back for level 1 until the tutorial is
// finished. The step itself is kept separately in GameData.
void GameManager::SaveFtueProgress() {
    const std::string path = m_FtueRecordFilePath();
    if (!engine::Files::WriteAtomic(path, GameBallContainer::BoardToJson(AllBallContainers)))
        engine::Log::Error("Could not write the tutorial record " + path);
}

// Finds the container under a screen point by a ray limited to the container layer. Gives null
// when there is no camera, nothing is hit, or the object hit has no container control on it.
GameBallContainerControl* GameManager::ContainerAt(engine::Vector2 pPos) const {
    engine::Camera* camera = m_MainCam ? m_MainCam : engine::Camera::main();
    if (!camera) return nullptr;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(pPos), hit, RayDistance, ContainerLayerMask))
        return nullptr;
    return hit.collider->gameObject()->GetComponent<GameBallContainerControl>();
}

// The first press lifts a ball and the second decides: the same container toggles it, a full one
// shakes and sends it back, and another takes it. Only fullness is checked here, not colour.
// Unlike dragging, it doesn't ask enableOperation, so a press passed on while a popup is open
// still reaches the board.
void GameManager::ProcessPressEvent(bool pDown, engine::Vector2 pPos) {
    if (!pDown) return;
    GameBallContainerControl* pressed = ContainerAt(pPos);
    if (!pressed) return;
    GameBallContainerControl* selected = CurSelectContainer.Get();

    if (!selected) {
        if (pressed->AllBalls.empty()) return;
        // A ball that is up without being the remembered selection is just lowered, so it takes
        // another press to select it.
        if (pressed->SelfContainer->IsSelect) {
            pressed->SetFirstBallUpDown(false);
            return;
        }
        pressed->SetFirstBallUpDown(true);
        CurSelectContainer = pressed;
        return;
    }
    if (pressed == selected) {
        const bool lifted = selected->SelfContainer->IsSelect;
        selected->SetFirstBallUpDown(!lifted);
        CurSelectContainer = lifted ? nullptr : selected;
        return;
    }
    // The selection ends whatever the outcome, so the next press starts a new move.
    CurSelectContainer = nullptr;
    if (pressed->IsFull()) {
        pressed->PlayFullShake();
        selected->SetFirstBallUpDown(false);
        return;
    }
    // A selection without a ball (a hand-edited record) has nothing to move.
    if (!selected->AllBalls.empty()) pressed->MoveBall(selected);
    // MoveBall has taken the ball away, so the source is marked as not lifted; otherwise the next
    // press on it would be taken for a lowering.
    selected->SelfContainer->IsSelect = false;
}

void GameManager::OnPressEvent(bool pDown, engine::PointerEventData& pData) { ProcessPressEvent(pDown, pData.position()); }

// A status of 0 picks up the lifted ball, 2 drops it, and other values only move it. A ball must
// have been lifted by a press first, as a drag without a selection is ignored.
void GameManager::OnDragEvent(int pStatus, engine::PointerEventData& pData) {
    if (!enableOperation()) return;
    if (pStatus == 0) {
        GameBallContainerControl* selected = CurSelectContainer.Get();
        DraggedBall = selected && !selected->AllBalls.empty() ? selected->AllBalls.back() : nullptr;
    }
    GameBallInfoControl* ball = DraggedBall.Get();
    GameBallContainerControl* selected = CurSelectContainer.Get();
    if (!ball || !selected) return;

    engine::Camera* camera = m_MainCam ? m_MainCam : engine::Camera::main();
    if (!camera) return;
    engine::RaycastHit hit;
    // The ray goes to the drag plane's layer, so the ball follows the finger in x and z over gaps
    // between containers too, while its height stays at the lifted position. On a miss it stays
    // where it was.
    if (engine::Physics::Raycast(camera->ScreenPointToRay(pData.position()), hit, RayDistance, DragPlaneLayerMask))
        ball->transform()->SetPosition({hit.point.x, selected->UpPosY, hit.point.z});
    if (pStatus != 2) return;

    GameBallContainerControl* target = ContainerAt(pData.position());
    CurSelectContainer = nullptr;
    if (target && target != selected && target->IsFull()) target->PlayFullShake();
    if (target && target != selected && !target->IsFull()) {
        target->MoveBall(selected);
        selected->SelfContainer->IsSelect = false;
        return;
    }
    // Reached when the ball is dropped on nothing, on its own container or on a full one: it goes
    // back down into the container it came from.
    selected->SetFirstBallUpDown(false);
}

// The index is into the view list, and -1 means no selection. It matches the record's index as
// long as each record got its view.
int GameManager::SelectedIndex() const {
    const GameBallContainerControl* selected = CurSelectContainer.Get();
    if (!selected) return -1;
    for (std::size_t i = 0; i < m_AllContainerCtrl.size(); ++i)
        if (m_AllContainerCtrl[i].Get() == selected) return static_cast<int>(i);
    return -1;
}

std::string GameManager::m_RandomLevelRecordFilePath() const {
    return engine::Files::PersistentDataPath() + kRandomLevelRecordFile;
}

std::string GameManager::m_FtueRecordFilePath() const { return engine::Files::PersistentDataPath() + kFtueRecordFile; }

// Zero means that no random level has been stored yet; NextLevelAfter gives 1 or more, so a level
// reached by playing doesn't match it.
int GameManager::m_LastRandomLevel() const { return engine::Prefs::GetInt(LastRandomLevelKey, 0); }

// Returns the stored board when it was made for the same level, so a restart or a new session
// meets the same puzzle; otherwise it draws a new one and stores it. Only one random board is kept
// at a time.
GameBoard GameManager::GetDataByRandom(int pLevel) {
    const std::string path = m_RandomLevelRecordFilePath();
    if (engine::Files::Exists(path) && pLevel == m_LastRandomLevel()) {
        if (auto board = ReadBoardRecord(path)) return *board;
        engine::Log::Warning("Random-level record " + path + " can't be read as a board; level " +
                             std::to_string(pLevel) + " gets a new board");
    }
    std::mt19937& random = Random();
    const int total = std::uniform_int_distribution<int>(10, 15)(random);
    const float u = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
    // One board in five has a single empty container; the rest have two, which leaves more room to
    // move balls. With 12 containers and 2 empty, 10 are filled.
    const int empty = u < 0.2f ? 1 : 2;
    GameBoard board = GetDataByNum(total, empty);
    // The board is on disk before the number names it, so a failed write never makes an older
    // board replay as this level's.
    if (!engine::Files::WriteAtomic(path, GameBallContainer::BoardToJson(board))) {
        engine::Log::Error("Could not write the random-level record " + path);
        // With the file gone, the next request for this level draws a new board, although its
        // number is still stored below.
        engine::Files::Delete(path);
    }
    engine::Prefs::SetInt(LastRandomLevelKey, pLevel);
    return board;
}

GameBoard GameManager::GetDataByNum(int pTotalCount, int pEmptyCount) {
    GameBoard board;
    if (pTotalCount <= 0) {
        if (pTotalCount < 0) engine::Log::Error("GetDataByNum: negative container count " + std::to_string(pTotalCount));
        return board;
    }
    for (int i = 0; i < pTotalCount; ++i) board.push_back(std::make_shared<GameBallContainer>());
    // The copied list shares its containers with the board, so filling them here fills the board
    // itself, and erasing an entry only marks that container to stay empty.
    std::vector<std::shared_ptr<GameBallContainer>> fill = board;

    std::mt19937& random = Random();
    // Limited to the container count, so the erasing loop never draws from an empty list.
    const int empty = std::clamp(pEmptyCount, 0, pTotalCount);
    if (empty != pEmptyCount)
        engine::Log::Error("GetDataByNum: " + std::to_string(pEmptyCount) + " empty containers asked of " +
                           std::to_string(pTotalCount) + "; using " + std::to_string(empty));
    for (int i = 0; i < empty; ++i) fill.erase(fill.begin() + static_cast<std::ptrdiff_t>(PickIndex(random, fill.size())));
    // Every filled container needs a colour of its own.
    if (static_cast<int>(fill.size()) > GameData::MaxBallColorAmount) {
        engine::Log::Error("GetDataByNum: " + std::to_string(fill.size()) + " filled containers but only " +
                           std::to_string(GameData::MaxBallColorAmount) + " colours; the rest stay empty");
        while (static_cast<int>(fill.size()) > GameData::MaxBallColorAmount)
            fill.erase(fill.begin() + static_cast<std::ptrdiff_t>(PickIndex(random, fill.size())));
    }

    std::vector<int> colours;
    for (int c = 1; c <= GameData::MaxBallColorAmount; ++c) colours.push_back(c);
    std::vector<int> pool;
    for (std::size_t i = 0; i < fill.size(); ++i) {
        const std::size_t pick = PickIndex(random, colours.size());
        // Each filled container contributes one full set of a colour not used before. The pool
        // therefore holds exactly as many balls as there are places to fill, and can't run out in
        // the loop below.
        pool.insert(pool.end(), GameData::MaxBallNumInContainer, colours[pick]);
        colours.erase(colours.begin() + static_cast<std::ptrdiff_t>(pick));
    }

    int previous = -1;
    for (std::size_t i = 0; i < fill.size(); ++i) {
        // In the first two containers no ball has the colour of the one before it. The last colour
        // carries over from the first container to the second; the others are filled by plain
        // chance.
        const bool noRepeat = i < 2;
        auto& balls = fill[i]->AllBalls;
        while (static_cast<int>(balls.size()) < GameData::MaxBallNumInContainer) {
            std::size_t pick = PickIndex(random, pool.size());
            // Drawing again until the colour differs; when only the previous colour is left
            // (tiny boards) it has to be taken.
            if (noRepeat && std::any_of(pool.begin(), pool.end(), [previous](int c) { return c != previous; }))
                while (pool[pick] == previous) pick = PickIndex(random, pool.size());
            const int colour = pool[pick];
            balls.push_back(GameBallInfo{colour});
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
            if (noRepeat) previous = colour;
        }
    }
    return board;
}
