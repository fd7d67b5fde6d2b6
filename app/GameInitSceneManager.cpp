/*
 * Runs the boot as one routine, from consent through permissions, splash and store login to the
 * loading of the game scene. The platform chooses the steps: Ohayoo skips consent and permissions,
 * and only XiaoMi logs in. Two values are changed from outside while the routine waits: the splash
 * handlers rewrite m_SplashAdsTime, and the store login raises gameIsStart. Phase is static, which
 * lets GameBootSnapshot report the current step.
 */
#include "app/GameInitSceneManager.h"

#include "ads/ZelAdsManager.h"
#include "ads/ZelPlatformSdkManager.h"
#include "app/GamePermissionRequest.h"
#include "app/GamePolicyServicePopup.h"
#include "app/ZelEvents.h"
#include "app/ZelMainController.h"
#include "data/GameData.h"
#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/ui/Text.h"
#include "game/GameScene.h"
#include "media/GameLocalization.h"

void GameInitSceneManager::Start() { StartRoutine(ProcessStartGame()); }

// If the object goes away during the splash wait, the hub must not keep handlers that point to it.
void GameInitSceneManager::OnDestroy() { RemoveSplashHandlers(); }

engine::Routine GameInitSceneManager::ProcessStartGame() {
    Phase = BootPhase::Consent;
    GameData::gameIsStart = true;
    co_await engine::WaitEndOfFrame{};

    GlobalSettingData& settings = GlobalSettingData::Instance();
    const MultiPlatformType platform = settings.CurPlatformType();
    const bool editor = engine::Application::platform() == engine::RuntimePlatform::Editor;
    if (platform != MultiPlatformType::Ohayoo) {
        // Lowered here so that the login step has something to wait for; on other platforms it
        // stays true.
        if (platform == MultiPlatformType::XiaoMi) GameData::gameIsStart = false;
        // The weak handle doesn't keep the popup alive, so the wait ends once the popup is gone.
        engine::Weak<GamePolicyServicePopup> consent(GamePolicyServicePopup::Create(CanvasParent.Get()));
        const engine::WaitWhile consentShown{[consent] { return consent.Get() != nullptr; }};
        co_await consentShown;
        if (platform != MultiPlatformType::iOS && !editor) {
            Phase = BootPhase::Permissions;
            // The answer is not awaited: boot goes on, and Phase stays at Permissions until the
            // splash step begins.
            GamePermissionRequest::Request(platform == MultiPlatformType::XiaoMi
                                               ? GamePermissionRequest::XiaoMiPermissions()
                                               : GamePermissionRequest::CommonPermissions());
        }
    }

    engine::Resources::Instantiate(GameStartRoot);
    if (engine::Text* version = VersionText.Get()) {
        const MultiPlatformItem* item = settings.CurPlatform();
        version->SetText(GameLocalization::Format(
            VersionKey, {engine::Application::version(), item ? item->bundleVersionCode : 0,
                         ExtensionMethods::GetVersionPlatform(platform), ZelMainController::BootChanelId}));
    }
    co_await engine::WaitSeconds{0.5f};

    Phase = BootPhase::Splash;
    // Added before the ad is asked for, so a report sent during ShowSplashAds is not missed.
    AddSplashHandlers();
    // No provider serves splash ads, so without a report the wait keeps its initial length.
    if (ZelAdsManager* ads = ZelAdsManager::Instance) ads->ShowSplashAds();
    // The handlers can rewrite this countdown while it runs. After a loaded report sets it to 8,
    // frames of 0.5 seconds take sixteen passes; a failure or close cuts it to 0.1.
    while (m_SplashAdsTime > 0) {
        m_SplashAdsTime -= engine::Time::deltaTime();
        co_await engine::WaitFrame{};
    }
    RemoveSplashHandlers();
    co_await engine::WaitSeconds{0.1f};

    if (platform == MultiPlatformType::XiaoMi) {
        Phase = BootPhase::Login;
        if (ZelPlatformSdkManager* sdk = ZelPlatformSdkManager::Instance) {
            // Init tells the SDK that the privacy terms were accepted, so it follows the consent
            // step and precedes Login.
            sdk->Init();
            sdk->Login();
        }
        const engine::WaitUntil loggedIn{[] { return GameData::gameIsStart; }};
        co_await loggedIn;
    }
    co_await engine::WaitSeconds{0.1f};

    Phase = BootPhase::Loading;
    engine::World::Get().LoadScene(GameSceneIndex);
}

// Serves both the loaded and the showed event, so the 8 seconds start again when the ad appears.
void GameInitSceneManager::OnSplashLoadedEvent() { m_SplashAdsTime = 8.0f; }
void GameInitSceneManager::OnSplashFailedEvent(const std::string&) { m_SplashAdsTime = 0.1f; }
void GameInitSceneManager::OnSplashClosedEvent() { m_SplashAdsTime = 0.1f; }

void GameInitSceneManager::AddSplashHandlers() {
    // The flag pairs adding with removing: a repeated add does nothing, and removal is harmless
    // both after the splash step and in OnDestroy.
    if (m_SplashHandlers) return;
    m_SplashHandlers = true;
    ZelEvents::SplashAdsLoadedEvent.Add<&GameInitSceneManager::OnSplashLoadedEvent>(this);
    ZelEvents::SplashAdsShowedEvent.Add<&GameInitSceneManager::OnSplashLoadedEvent>(this);
    ZelEvents::SplashAdsFailedEvent.Add<&GameInitSceneManager::OnSplashFailedEvent>(this);
    ZelEvents::SplashAdsClosedEvent.Add<&GameInitSceneManager::OnSplashClosedEvent>(this);
}

void GameInitSceneManager::RemoveSplashHandlers() {
    if (!m_SplashHandlers) return;
    m_SplashHandlers = false;
    ZelEvents::SplashAdsLoadedEvent.Remove<&GameInitSceneManager::OnSplashLoadedEvent>(this);
    ZelEvents::SplashAdsShowedEvent.Remove<&GameInitSceneManager::OnSplashLoadedEvent>(this);
    ZelEvents::SplashAdsFailedEvent.Remove<&GameInitSceneManager::OnSplashFailedEvent>(this);
    ZelEvents::SplashAdsClosedEvent.Remove<&GameInitSceneManager::OnSplashClosedEvent>(this);
}
