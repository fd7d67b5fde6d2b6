/*
 * Connects game requests, ad providers and the event hub. InitService collects the providers and
 * subscribes to their callbacks, Update counts down the load timers and polls readiness, and the
 * show methods pass control to a provider. A rewarded or full-screen video answers through two
 * callbacks: the result only stores a status code, and the close starts a routine that joins this
 * code with the remembered request and announces both. A tester's yes skips the provider and goes
 * straight to the event. The close paths also shorten the load timers that Update counts, so a
 * replacement is requested soon.
 */
#include "ads/ZelAdsManager.h"

#include "ads/ZelBannerBase.h"
#include "ads/ZelFeedAdsBase.h"
#include "ads/ZelFullScreenAdsBase.h"
#include "ads/ZelPageAdsBase.h"
#include "ads/ZelRvAdsBase.h"
#include "ads/ZelSplashAdsBase.h"
#include "app/ZelEvents.h"
#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "media/GameLocalization.h"
#include "ui/ZelConfirmPopup.h"
#include "ui/ZelTipMessage.h"

namespace {

bool EditorRun() { return engine::Application::platform() == engine::RuntimePlatform::Editor; }

// Counts pTimer down by pDt; true when it went below zero (exactly zero does not expire).
bool Expired(float& pTimer, float pDt) {
    // The timer is changed in place and stays negative until the caller reloads it. Starting at 1
    // with steps of 0.25, the fourth call reaches exactly 0 and returns false; the fifth reaches
    // -0.25 and returns true.
    pTimer -= pDt;
    return pTimer < 0;
}

}  // namespace

std::string ZelAdsManager::TipText(const std::string& pKey) { return GameLocalization::Get(pKey); }

void ZelAdsManager::InitService() {
    Instance = this;
    // A repeated call only takes Instance again; providers are not initialised and handlers not
    // added a second time.
    if (m_Inited) return;
    m_Inited = true;
    engine::GameObject* self = gameObject();

    curBanners = self->GetComponentsInChildren<ZelAds::ZelBannerBase>(true);
    for (ZelAds::ZelBannerBase* banner : curBanners) banner->InitBanner();

    curPageAds = self->GetComponentsInChildren<ZelAds::ZelPageAdsBase>(true);
    for (ZelAds::ZelPageAdsBase* page : curPageAds) page->InitPageAds();
    ZelEvents::pageAdsCloseEvent.Add<&ZelAdsManager::OnPageAdsClosedEvent>(this);
    // The first page request comes about a second after start; later ones follow the shared
    // interval, which the next line sets to 15 seconds.
    m_PageAdTime = 1;
    ZelEvents::PageAdsFailedTimeLimit = 15;

    curRvAds = self->GetComponentInChildren<ZelAds::ZelRvAdsBase>(true);
    m_RvAdsRequestTime = 1;
    m_RvAdsRefreshTime = 1;
    ZelEvents::RvFailedTimeLimit = 15;
    // There may be no rewarded-video provider among the children, so the pointer can stay null and
    // later uses test it too.
    if (curRvAds) {
        curRvAds->InitRvAds();
        curRvAds->RvClosedAc().Add<&ZelAdsManager::OnRvClosedEvent>(this);
        curRvAds->RvResultAc().Add<&ZelAdsManager::OnRvResultEvent>(this);
    }

    m_CurFullScreenAds = self->GetComponentsInChildren<ZelAds::ZelFullScreenAdsBase>(true);
    for (ZelAds::ZelFullScreenAdsBase* full : m_CurFullScreenAds) {
        full->InitFuScAds();
        full->FuScClosedAc().Add<&ZelAdsManager::OnFuScClosedEvent>(this);
        full->FuScResultAc().Add<&ZelAdsManager::OnFuScResultEvent>(this);
    }

    m_CurFeedAds = self->GetComponentsInChildren<ZelAds::ZelFeedAdsBase>(true);
    for (ZelAds::ZelFeedAdsBase* feed : m_CurFeedAds) feed->InitFeedAds();
    m_CurSplashAds = self->GetComponentsInChildren<ZelAds::ZelSplashAdsBase>(true);
    for (ZelAds::ZelSplashAdsBase* splash : m_CurSplashAds) splash->InitSplashAds();
}

void ZelAdsManager::OnDestroy() {
    // A newer manager may already have taken Instance, and its registration must survive the end
    // of this one.
    if (Instance == this) Instance = nullptr;
    if (!m_Inited) return;
    // The hub outlives this object in tests that rebuild the world.
    ZelEvents::pageAdsCloseEvent.Remove<&ZelAdsManager::OnPageAdsClosedEvent>(this);
}

void ZelAdsManager::Update() {
    const float dt = engine::Time::deltaTime();
    // Page ads have no enable switch, so this timer runs from the first frame. The interval is
    // read again at each expiry, so a changed limit takes effect at the next reload.
    if (Expired(m_PageAdTime, dt)) {
        m_PageAdTime = ZelEvents::PageAdsFailedTimeLimit;
        for (ZelAds::ZelPageAdsBase* page : curPageAds) page->RequestPageAds();
    }

    // While EnableRv is off, the short circuit leaves the timer untouched; it resumes from its old
    // value once the switch is turned on.
    if (EnableRv && Expired(m_RvAdsRequestTime, dt)) {
        m_RvAdsRequestTime = ZelEvents::RvFailedTimeLimit;
        if (curRvAds) curRvAds->RequestRvAds();
    }
    // Readiness is polled about once a second, and the event goes out only on a change. This runs
    // even with EnableRv off, so turning the switch off after a ready state is announced as well.
    if (Expired(m_RvAdsRefreshTime, dt)) {
        m_RvAdsRefreshTime = 1;
        const bool ready = IsRvReady();
        if (ready != m_RvAdsRewady) {
            m_RvAdsRewady = ready;
            ZelEvents::refreshRvStatusEvent.Invoke();
        }
    }

    // This timer starts at 0 and InitService doesn't set it, so the first frame with a positive
    // delta after enabling already sends a request.
    if (EnableFullScreenAd && Expired(m_FuScAdsRequestTime, dt)) {
        m_FuScAdsRequestTime = ZelEvents::FvFailedTimeLimit;
        for (ZelAds::ZelFullScreenAdsBase* full : m_CurFullScreenAds) full->RequestFuScAds();
    }
    if (Expired(m_FuScAdsRefreshTime, dt)) {
        m_FuScAdsRefreshTime = 1;
        const bool ready = IsFuScAdsReady();
        if (ready != m_FuScAdsReady) {
            m_FuScAdsReady = ready;
            ZelEvents::refreshFuScreenAdsStatusEvent.Invoke();
        }
    }

    if (EnableFeedAds && Expired(m_FeedAdsTime, dt)) {
        m_FeedAdsTime = ZelEvents::FeedAdsFailedTimeLimit;
        for (ZelAds::ZelFeedAdsBase* feed : m_CurFeedAds) feed->RequestFeedAds();
    }
}

void ZelAdsManager::ShowBanner() {
    for (ZelAds::ZelBannerBase* banner : curBanners) banner->ShowBanner();
}

void ZelAdsManager::HideBanner() {
    for (ZelAds::ZelBannerBase* banner : curBanners) banner->HideBanner();
}

bool ZelAdsManager::IsPageAdsReady() const {
    for (ZelAds::ZelPageAdsBase* page : curPageAds)
        if (page->IsPageAdsReady()) return true;
    return false;
}

void ZelAdsManager::ShowPageAds() {
    for (ZelAds::ZelPageAdsBase* page : curPageAds) {
        if (!page->IsPageAdsReady()) continue;
        // Set before the call: if the provider reported the close from inside ShowPageAds, setting
        // it afterwards would leave the flag stuck at true.
        m_IsPageAdsPlaying = true;
        page->ShowPageAds();
        return;
    }
}

void ZelAdsManager::OnPageAdsClosedEvent() {
    m_IsPageAdsPlaying = false;
    // The next page ad is requested almost at once, and the interval drops back to 15 seconds if
    // failures had lengthened it.
    m_PageAdTime = 0.05f;
    ZelEvents::PageAdsFailedTimeLimit = 15;
}

bool ZelAdsManager::IsRvReady() const {
    if (!EnableRv) return false;
    const GlobalSettingData& settings = GlobalSettingData::Instance();
    // Both modes count as ready without a provider, because ShowRewardVideo can answer them
    // without an ad. EnableRv is tested first and overrides them.
    if (settings.isDebugMode || settings.IsEmptyPackage) return true;
    if (!curRvAds) return false;
    return curRvAds->IsRvReady();
}

void ZelAdsManager::ShowRewardVideo(const AdsItemData& pRvItem) {
    // The provider callbacks carry no request, so RvResultRoutine takes it from here.
    m_CurRvItem = pRvItem;
    const GlobalSettingData& settings = GlobalSettingData::Instance();
    // Tested before debug mode, so an empty package grants the reward at once and never opens the
    // tester's popup.
    if (settings.IsEmptyPackage) {
        PlayRewardVideo(pRvItem, true);
        return;
    }
    if (!settings.isDebugMode && !EditorRun()) {
        PlayRewardVideo(pRvItem, false);
        return;
    }
    ZelConfirmPopup* popup = ZelConfirmPopup::ShowPop(ZelConfirmPopup::TemplatePath, true);
    if (!popup) {
        // Without the tester's popup nobody could answer; the request ends unrewarded.
        engine::Log::Warning("ShowRewardVideo: the tester's yes/no popup could not open; not rewarded");
        ZelEvents::rewardVideoResultEvent.Invoke(pRvItem, false);
        return;
    }
    // The answer comes after this method has returned, so the lambda holds its own copy of the
    // item instead of the caller's reference.
    popup->resAc.Add(this, &m_CurRvItem, [this, pRvItem](bool pGranted) { PlayRewardVideo(pRvItem, pGranted); });
}

// pGranted means the reward is already decided, not that a video has played. A tester's no on a
// device therefore goes on to the real provider, while in an editor run it ends unrewarded.
void ZelAdsManager::PlayRewardVideo(const AdsItemData& pRvItem, bool pGranted) {
    if (pGranted) {
        ZelEvents::rewardVideoResultEvent.Invoke(pRvItem, true);
        return;
    }
    if (EditorRun()) {
        ZelEvents::rewardVideoResultEvent.Invoke(pRvItem, false);
        return;
    }
    if (!curRvAds) {
        engine::Log::Error("ShowRewardVideo 无广告平台配置!");
        ZelEvents::rewardVideoResultEvent.Invoke(pRvItem, false);
        return;
    }
    if (curRvAds->IsRvReady()) {
        // Clears an outcome left by an earlier video. It has to precede ShowRvAds, or a result
        // reported during that call would be lost.
        m_RvClosedStatus = 0;
        curRvAds->ShowRvAds();
        return;
    }
    ZelTipMessage::Show(TipText("txt_rv_tip_not_ready"));
    curRvAds->RequestRvAds();
}

void ZelAdsManager::TryRequestRvAd() {
    if (curRvAds)
        curRvAds->RequestRvAds();
    else
        engine::Log::Error("TryRequestRvAd 无广告平台配置!");
}

// Only records the outcome; the game hears of it after the close, from RvResultRoutine.
void ZelAdsManager::OnRvResultEvent(bool pResult) { m_RvClosedStatus = pResult ? 2 : 3; }

void ZelAdsManager::OnRvClosedEvent() { StartRoutine(RvResultRoutine()); }

engine::Routine ZelAdsManager::RvResultRoutine() {
    // A provider may report the outcome after the close: it gets two seconds of grace.
    float remaining = 2;
    // A result that came before the close skips this loop. Otherwise, with frames of 0.5 seconds,
    // remaining falls from 2 to 0 in four passes and the wait is given up.
    while (m_RvClosedStatus == 0) {
        remaining -= engine::Time::deltaTime();
        co_await engine::WaitEndOfFrame{};
        if (remaining <= 0) break;
    }
    co_await engine::WaitEndOfFrame{};
    co_await engine::WaitEndOfFrame{};
    // The status is read after the two extra frames, so an outcome arriving during them still
    // counts. Status 0 (none came) and 3 both give false.
    const bool rewarded = m_CurRvItem.has_value() && m_RvClosedStatus == 2;
    const AdsItemData item = m_CurRvItem.value_or(AdsItemData{});
    // State is reset and the item copied before the event, because a handler may ask for the next
    // video and overwrite both.
    m_RvClosedStatus = 0;
    m_RvAdsRequestTime = 0.1f;
    m_RvAdsRefreshTime = 0.1f;
    ZelEvents::RvFailedTimeLimit = 15;
    ZelEvents::rewardVideoResultEvent.Invoke(item, rewarded);
}

bool ZelAdsManager::IsFuScAdsReady() const {
    if (!EnableFullScreenAd) return false;
    // Debug mode is ready without a provider, but only when full-screen ads are enabled.
    if (GlobalSettingData::Instance().isDebugMode) return true;
    for (ZelAds::ZelFullScreenAdsBase* full : m_CurFullScreenAds)
        if (full->IsFuScAdsReady()) return true;
    return false;
}

void ZelAdsManager::ShowFullScreenAds(const AdsItemData& pItem) {
    // Returning before the item is stored keeps the request of the running video intact for its
    // result.
    if (m_IsFuScAdsPlaying) return;
    m_CurFuScItem = pItem;
    if (!GlobalSettingData::Instance().isDebugMode) {
        PlayFullScreen(pItem, false);
        return;
    }
    ZelConfirmPopup* popup = ZelConfirmPopup::ShowPop(ZelConfirmPopup::TemplatePath, true);
    if (!popup) {
        engine::Log::Warning("ShowFullScreenAds: the tester's yes/no popup could not open");
        PlayFullScreen(pItem, false);
        return;
    }
    popup->resAc.Add(this, &m_CurFuScItem, [this, pItem](bool pGranted) { PlayFullScreen(pItem, pGranted); });
}

void ZelAdsManager::PlayFullScreen(const AdsItemData& pItem, bool pGranted) {
    if (pGranted) {
        ZelEvents::fullScreenAdsResultAc.Invoke(pItem, true);
        return;
    }
    for (ZelAds::ZelFullScreenAdsBase* full : m_CurFullScreenAds) {
        if (!full->IsFuScAdsReady()) continue;
        // Set before the show call so that it already blocks further requests while the provider
        // starts; FuScResultRoutine clears it.
        m_IsFuScAdsPlaying = true;
        full->ShowFuScAds();
        return;
    }
}

void ZelAdsManager::OnFuScResultEvent(bool pResult) { m_FuScAdsStatus = pResult ? 2 : 3; }

void ZelAdsManager::OnFuScClosedEvent() { StartRoutine(FuScResultRoutine()); }

// Waits for a late outcome in the same way as RvResultRoutine, on the full-screen fields.
engine::Routine ZelAdsManager::FuScResultRoutine() {
    float remaining = 2;
    while (m_FuScAdsStatus == 0) {
        remaining -= engine::Time::deltaTime();
        co_await engine::WaitEndOfFrame{};
        if (remaining <= 0) break;
    }
    co_await engine::WaitEndOfFrame{};
    co_await engine::WaitEndOfFrame{};
    const bool rewarded = m_CurFuScItem.has_value() && m_FuScAdsStatus == 2;
    const AdsItemData item = m_CurFuScItem.value_or(AdsItemData{});
    m_FuScAdsStatus = 0;
    m_FuScAdsRequestTime = 1;
    // Cleared before the event; otherwise a handler that starts another full-screen video would be
    // turned away by the guard in ShowFullScreenAds.
    m_IsFuScAdsPlaying = false;
    ZelEvents::fullScreenAdsResultAc.Invoke(item, rewarded);
}

bool ZelAdsManager::IsFeedAdsReady() const {
    if (!EnableFeedAds) return false;
    // Debug mode counts here only in an editor run; on a device the providers decide.
    if (GlobalSettingData::Instance().isDebugMode && EditorRun()) return true;
    for (ZelAds::ZelFeedAdsBase* feed : m_CurFeedAds)
        if (feed->IsFeedAdsReady()) return true;
    return false;
}

void ZelAdsManager::ShowFeedAds() {
    for (ZelAds::ZelFeedAdsBase* feed : m_CurFeedAds) {
        if (!feed->IsFeedAdsReady()) continue;
        feed->ShowFeedAds();
        return;
    }
}

void ZelAdsManager::HideFeedAds() {
    // Nothing records which provider was shown, so all of them are told to hide.
    for (ZelAds::ZelFeedAdsBase* feed : m_CurFeedAds) feed->HideFeedAds();
}

void ZelAdsManager::ShowSplashAds() {
    // An editor run shows no splash ad and reports nothing to the caller.
    if (EditorRun()) return;
    for (ZelAds::ZelSplashAdsBase* splash : m_CurSplashAds) {
        if (!splash->IsSplashAdsReady()) continue;
        splash->ShowSplashAds();
        return;
    }
}

void ZelAdsManager::HideSplashAds() {
    for (ZelAds::ZelSplashAdsBase* splash : m_CurSplashAds) splash->HideSplashAds();
}
