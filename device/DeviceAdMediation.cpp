/*
 * Plays the part of an ad SDK behind the Java bridge: it registers the SDK's classes, answers
 * loads, draws made-up ads and reports to the game's listeners. A load picks an outcome from the
 * device profile and later hands an ad to the listener; showing that ad builds a screen of engine
 * UI objects, whose buttons send further reports. Listener calls run on the SDK worker and screens
 * are built on the main thread. The shared State records slots and shown ads for the snapshot.
 * Register has to run before the game uses the classes.
 */
#include "device/DeviceAdMediation.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/DeviceAdScreen.h"
#include "device/DeviceButton.h"
#include "device/DeviceOverlay.h"
#include "device/DeviceSimulator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/java/JavaClass.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaParam.h"
#include "engine/java/JavaProxy.h"
#include "engine/java/JavaRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace device {
namespace {

using engine::Color;
using engine::GameObject;
using engine::JavaArgs;
using engine::JavaObject;
using engine::JavaRegistry;
using engine::JavaValue;
using engine::Vector2;
using nlohmann::json;

constexpr const char* kSdk = "com.xiaomi.ad.mediation.mimonew.MiMoNewSdk";
constexpr const char* kSdkConfig = "com.xiaomi.ad.mediation.mimonew.MIMOAdSdkConfig";
constexpr const char* kAdConfig = "com.xiaomi.ad.mediation.MMAdConfig";
constexpr const char* kDisplayManager = "com.mltad.smp.views.NativeAdManager";
constexpr const char* kContainer = "android.view.ViewGroup";
constexpr const char* kError = "com.xiaomi.ad.mediation.MMAdError";
constexpr const char* kList = "java.util.ArrayList";
constexpr const char* kReward = "com.xiaomi.ad.mediation.rewardvideoad.RewardItem";
constexpr const char* kInitListener = "com.xiaomi.ad.mediation.internal.config.IMediationConfigInitListener";

// Overlay names, used both to create a screen and to close it, so the builders and the close
// callbacks must use the same one.
constexpr const char* kRewardedScreen = "DeviceAd";
constexpr const char* kInterstitialScreen = "DeviceInterstitial";
constexpr const char* kBannerScreen = "DeviceBanner";

// The values index the table in Info, so a new kind needs its row at the same position there and
// an entry in kKinds.
enum class Kind { Banner, Rewarded, Interstitial, FullScreen };

// What differs between the kinds, so that Load and RegisterLoaders can be written once.
// profileList is the profile key of the load outcomes; the two method names are called on the load
// listener.
struct KindInfo {
    // The full-screen kind uses the same text as the plain interstitial, so the records of shown
    // ads don't tell those two apart.
    const char* snapshotKind;
    const char* profileList;
    const char* loaderClass;
    const char* adClass;
    const char* loadListener;
    const char* loadedMethod;
    const char* errorMethod;
    // The load answers with a list of ads instead of one ad.
    bool listResult;
};

const KindInfo& Info(Kind pKind) {
    static const KindInfo kInfo[] = {
        {"banner", "banner", "com.xiaomi.ad.mediation.bannermimo.MMAdBanner",
         "com.xiaomi.ad.mediation.bannermimo.MMBannerAd",
         "com.xiaomi.ad.mediation.bannermimo.MMAdBanner$BannerAdListener", "onBannerAdLoaded", "onBannerAdLoadError",
         true},
        {"rewarded", "rv", "com.xiaomi.ad.mediation.rewardvideoad.MMAdRewardVideo",
         "com.xiaomi.ad.mediation.rewardvideoad.MMRewardVideoAd",
         "com.xiaomi.ad.mediation.rewardvideoad.MMAdRewardVideo$RewardVideoAdListener", "onRewardVideoAdLoaded",
         "onRewardVideoAdLoadError", false},
        {"interstitial", "interstitial", "com.xiaomi.ad.mediation.interstitialad.MMAdInterstitial",
         "com.xiaomi.ad.mediation.interstitialad.MMInterstitialAd",
         "com.xiaomi.ad.mediation.interstitialad.MMAdInterstitial$InsertAdListener", "onInsertAdLoaded",
         "onInsertAdLoadError", true},
        {"interstitial", "fullscreen", "com.xiaomi.ad.mediation.fullscreeninterstitial.MMAdFullScreenInterstitial",
         "com.xiaomi.ad.mediation.fullscreeninterstitial.MMFullScreenInterstitialAd",
         "com.xiaomi.ad.mediation.fullscreeninterstitial.MMAdFullScreenInterstitial$FullScreenInterstitialAdListener",
         "onFullScreenInterstitialAdLoaded", "onFullScreenInterstitialAdLoadError", false},
    };
    return kInfo[static_cast<int>(pKind)];
}

// RegisterLoaders and AllClasses walk this list; a kind left out would get no Java classes.
constexpr Kind kKinds[] = {Kind::Banner, Kind::Rewarded, Kind::Interstitial, Kind::FullScreen};

// Stand-in objects behind the Java handles.
struct Plain {
    // Names the object, for handles such as the configs that carry no other data.
    std::string text;
};
// Made by the Java constructor of a loader class: the class gives the kind, the second argument
// the slot id.
struct Loader {
    Kind kind;
    std::string sid;
};
// Shared by the Java handle, the queued work and the callbacks of the screen, so it lives until
// the last of them lets go.
struct Ad {
    Kind kind;
    std::string sid;
    int id = 0;
    // Set through setInteractionListener for the two video kinds. Banners and plain interstitials
    // get their listener as an argument of show and leave this null.
    std::shared_ptr<engine::JavaProxy> listener;
    // Atomic because destroy sets it on the calling thread while ShowBannerStrip reads it on the
    // main thread.
    std::atomic<bool> destroyed{false};
    // Lets showAd accept a video ad once only.
    std::atomic<bool> shown{false};
};
struct AdList {
    std::vector<JavaObject> items;
};
struct AdError {
    int code;
    std::string message;
};

// Loads finish on the SDK worker while screens run on the main thread, so everything but banner is
// read and written under mutex. It is not recursive: don't call SetSlot, AddShown, SetShown or
// Outcome with it held.
struct State {
    std::mutex mutex;
    // Slot id to its latest state, such as loading, loaded, showing or closed.
    std::map<std::string, std::string> slots;
    // One record per ad shown, in order. Records are only appended until Register or Unregister
    // empties the list, so an index keeps naming the same record in between.
    json shown = json::array();
    // Kept beside banner so that Snapshot can read it under the mutex without touching main thread
    // data.
    bool bannerVisible = false;
    // Per outcome list of the profile: the list last read and the next call's number.
    std::map<std::string, std::pair<std::string, int>> calls;
    // Goes on counting when Register clears the rest, so an ad from before and one from after
    // don't share an id.
    int nextId = 1;
    // Main thread only: the banner on screen.
    std::shared_ptr<Ad> banner;
};
State& S() {
    static State state;
    return state;
}

// Lays the profile's entry over the defaults key by key: a list given there replaces the default
// list whole. It is built anew at each call, so a changed profile counts from the next load or
// show.
json AdsEntry() {
    json merged = DeviceAdMediation::Defaults();
    const json entry = DeviceSimulator::Profile().Entry("ads");
    if (entry.is_object())
        for (const auto& [key, value] : entry.items()) merged[key] = value;
    return merged;
}

// pDefault steps in when the profile gives something other than a number of zero or more, for
// example -1 or a string.
double Seconds(const std::string& pKey, double pDefault) {
    const json entry = AdsEntry();
    auto it = entry.find(pKey);
    return it != entry.end() && it->is_number() && it->get<double>() >= 0 ? it->get<double>() : pDefault;
}

// The outcome of the next call counted under the profile list pList; the last one repeats. A
// list that changed starts counting again.
std::string Outcome(const std::string& pList, const std::string& pDefault) {
    // A bare value counts as a list of one.
    json list = AdsEntry().value(pList, json::array({pDefault}));
    if (!list.is_array()) list = json::array({list});
    if (list.empty()) return pDefault;
    int call = 0;
    {
        std::lock_guard lock(S().mutex);
        auto& [seen, next] = S().calls[pList];
        if (seen != list.dump()) {
            seen = list.dump();
            next = 0;
        }
        call = next++;
    }
    // With no_fill and fill in the list, calls 0, 1 and 2 give no_fill, fill and fill: index 2 is
    // held to the list's size minus one, which is 1. An entry that is no string gives the default.
    const json& value = list[std::min<size_t>(size_t(call), list.size() - 1)];
    return value.is_string() ? value.get<std::string>() : pDefault;
}

void SetSlot(const std::string& pSid, const std::string& pState) {
    std::lock_guard lock(S().mutex);
    S().slots[pSid] = pState;
}

// Returns the record's index, which the caller keeps so that SetShown can enter the final outcome
// later.
size_t AddShown(Kind pKind, const std::string& pSid) {
    std::lock_guard lock(S().mutex);
    S().shown.push_back({{"kind", Info(pKind).snapshotKind}, {"slot", pSid}, {"outcome", "showing"}});
    return S().shown.size() - 1;
}

void SetShown(size_t pIndex, const std::string& pOutcome) {
    std::lock_guard lock(S().mutex);
    // An index kept from before the list was emptied may lie past the end; it is then ignored.
    if (pIndex < S().shown.size()) S().shown[pIndex]["outcome"] = pOutcome;
}

// Keeps what follows the last dot of the class name, which gives text such as MMBannerAd{slot=7,
// id=3}.
std::string AdText(const Ad& pAd) {
    return std::string(Info(pAd.kind).adClass).substr(std::string(Info(pAd.kind).adClass).rfind('.') + 1) +
           "{slot=" + pAd.sid + ", id=" + std::to_string(pAd.id) + "}";
}

// The ad's kind picks the Java class of its handle, and so the methods the game can call on it.
JavaObject Wrap(const std::shared_ptr<Ad>& pAd) { return JavaObject::Wrap(Info(pAd->kind).adClass, pAd); }

JavaObject Error(int pCode, const std::string& pMessage) {
    return JavaObject::Wrap(kError, std::make_shared<AdError>(AdError{pCode, pMessage}));
}

std::string ClickUrl(const Ad& pAd) {
    return "https://ads.example.com/click?slot=" + pAd.sid + "&ad=" + std::to_string(pAd.id);
}

// One worker serves both the load answers and the listener calls, so a listener must not expect to
// be on the main thread.
DeviceWorker& Sdk() { return DeviceSimulator::Worker("admediation"); }

// Calls pListener.pMethod(pArgs) on the SDK's thread pDelay seconds from now.
void Report(const std::shared_ptr<engine::JavaProxy>& pListener, double pDelay, const std::string& pMethod,
            JavaArgs pArgs) {
    // An ad may be shown without a listener; its reports are then dropped.
    if (!pListener) return;
    // Listener and arguments are captured by value, so they last until the report is made even if
    // the screen that caused it is gone.
    Sdk().Schedule(pDelay, [pListener, pMethod, pArgs] { pListener->CallWith(pMethod, pArgs); });
}

// The pause between a close tap and the listener hearing of it, with 0.15 seconds as the fallback.
double TapDelay() { return DeviceSimulator::Profile().Seconds("tap_delay", "", 0.15); }

// ---- Screens -------------------------------------------------------------------------------

engine::SpriteHandle Shape(const std::string& pQuery, Vector2 pSize, engine::Vector4 pBorder = {0, 0, 0, 0}) {
    return engine::Sprite::Create(pQuery, "sdf:" + pQuery, pSize, pBorder);
}

// Both anchors are the same point, so pSize is the object's real size whatever the parent
// measures, and pPosition is an offset from that point. Anchor {1, 1} with position {-48, -52}
// means 48 left of and 52 below the parent's top right corner.
GameObject* Placed(const std::string& pName, engine::Transform* pParent, Vector2 pPosition, Vector2 pSize,
                   Vector2 pAnchor = {0.5f, 0.5f}) {
    GameObject* go = GameObject::CreateUI(pName, pParent);
    go->rectTransform()->SetAnchors(pAnchor, pAnchor);
    go->rectTransform()->SetAnchoredPosition(pPosition);
    go->rectTransform()->SetSizeDelta(pSize);
    return go;
}

// Touches are off unless asked for, so decoration doesn't take a tap meant for the button beneath
// it. A null sprite serves for a plain coloured area.
engine::Image* Fill(GameObject* pObject, engine::SpriteHandle pSprite, Color pColor, bool pTouchable = false,
                    bool pSliced = false) {
    auto* image = pObject->AddComponent<engine::Image>();
    image->SetSprite(std::move(pSprite));
    image->SetType(pSliced ? engine::ImageType::Sliced : engine::ImageType::Simple);
    image->SetColor(pColor);
    image->SetRaycastTarget(pTouchable);
    return image;
}

engine::Text* Label(GameObject* pObject, const std::string& pText, int pSize, Color pColor,
                    engine::TextAnchor pAlign = engine::TextAnchor::MiddleCenter) {
    auto* text = pObject->AddComponent<engine::Text>();
    text->SetText(pText);
    text->SetFontSize(pSize);
    text->SetColor(pColor);
    text->SetAlignment(pAlign);
    text->SetWrap(false);
    text->SetRaycastTarget(false);
    return text;
}

// The colour goes on the pill itself and the text on a child 16 units narrower. Callers that need
// the text later find it with GetComponentInChildren. The pill takes no touches until Tappable
// turns them on.
GameObject* Pill(const std::string& pName, engine::Transform* pParent, Vector2 pPosition, Vector2 pSize, Color pFill,
                 const std::string& pText, int pTextSize, Color pInk, Vector2 pAnchor = {0.5f, 0.5f}) {
    GameObject* pill = Placed(pName, pParent, pPosition, pSize, pAnchor);
    // The shape is 96 wide with borders of 44, so only the 8 in the middle stretch and the round
    // ends keep their form.
    Fill(pill, Shape("roundrect?r=-1&shadow=4&sy=-2", {96, 96}, {44, 44, 44, 44}), pFill, false, true);
    Label(Placed("Label", pill->transform(), {0, 0}, {pSize.x - 16, pSize.y}), pText, pTextSize, pInk);
    return pill;
}

// Turns on the touch target that Pill leaves off, so the image has to be added before this call.
DeviceButton* Tappable(GameObject* pObject, std::function<void()> pOnClick) {
    if (auto* image = pObject->GetComponent<engine::Image>()) image->SetRaycastTarget(true);
    auto* button = pObject->AddComponent<DeviceButton>();
    button->OnClick = std::move(pOnClick);
    return button;
}

// A round close button with a cross.
GameObject* CloseButton(const std::string& pName, engine::Transform* pParent, Vector2 pPosition, float pSize,
                        Color pFill, Color pInk, Vector2 pAnchor, std::function<void()> pOnClick) {
    GameObject* close = Placed(pName, pParent, pPosition, {pSize, pSize}, pAnchor);
    Fill(close, Shape("circle?shadow=3", {64, 64}), pFill, true);
    // The cross takes 42 percent of the button: 25.2 units in one of 60.
    Fill(Placed("Cross", close->transform(), {0, 0}, {pSize * 0.42f, pSize * 0.42f}), Shape("cross", {32, 32}), pInk);
    Tappable(close, std::move(pOnClick));
    return close;
}

// The small "Ad" mark every ad carries.
void AdMark(engine::Transform* pParent, Vector2 pPosition, Vector2 pAnchor, float pScale = 1) {
    // pScale applies to the box and the text but not to the position. At 0.7 the mark is 44.8 by
    // 23.8 and the text size 15.4 is cut to 15.
    Pill("AdMark", pParent, pPosition, {64 * pScale, 34 * pScale}, {0, 0, 0, 0.45f}, "Ad",
         static_cast<int>(22 * pScale), {1, 1, 1, 0.95f}, pAnchor);
}

// The advertised app's icon: a rounded square in its colour with its emblem.
void AppIcon(engine::Transform* pParent, Vector2 pPosition, float pSize, Color pColor, const std::string& pEmblem,
             Vector2 pAnchor = {0.5f, 0.5f}) {
    GameObject* icon = Placed("AppIcon", pParent, pPosition, {pSize, pSize}, pAnchor);
    Fill(icon, Shape("roundrect?r=22&shadow=4&grad=0.25&gloss=0.3", {96, 96}), pColor);
    // The outline is joined with a question mark or an ampersand, depending on whether the emblem
    // already has options: circle becomes circle?outline=3, and star?n=5 becomes
    // star?n=5&outline=3, each followed by the outline colour.
    Fill(Placed("Emblem", icon->transform(), {0, 0}, {pSize * 0.55f, pSize * 0.55f}),
         Shape(pEmblem + (pEmblem.find('?') == std::string::npos ? "?" : "&") + "outline=3&oc=ffffffff", {64, 64}),
         {1, 1, 1, 1});
}

// Closes a screen of the same name first, so a second show replaces the first. Full-screen ads go
// in as the last sibling, on top, and the banner as the first, under the other overlays.
GameObject* NewScreen(const std::string& pName, bool pOnTop) {
    DeviceOverlay::Close(pName);
    GameObject* root = GameObject::CreateUI(pName, DeviceOverlay::Layer());
    if (pOnTop)
        root->transform()->SetAsLastSibling();
    else
        root->transform()->SetAsFirstSibling();
    return root;
}

const Color kWhite{1, 1, 1, 1};
const Color kInk{0.12f, 0.13f, 0.16f, 1};
const Color kSoft{0.42f, 0.44f, 0.50f, 1};
const Color kInstall{0.16f, 0.69f, 0.36f, 1};

// The rewarded video: a full-screen playing ad with its countdown, the advertised app below.
DeviceAdScreen* BuildRewarded(const std::shared_ptr<Ad>& pAd, float pSeconds, std::function<void()> pClose,
                              std::function<void()> pClick) {
    GameObject* root = NewScreen(kRewardedScreen, true);
    root->rectTransform()->StretchFull();
    // Touchable though it has no action, so that a tap beside the ad lands here and not on what is
    // behind.
    Fill(root, nullptr, {0.03f, 0.03f, 0.05f, 1}, true);
    engine::Transform* r = root->transform();

    GameObject* video = Placed("Video", r, {0, 90}, {720, 860});
    Fill(video, Shape("roundrect?r=0&grad=0.45", {64, 64}), {0.24f, 0.56f, 0.96f, 1});
    // The hills are placed 460 and 470 below the middle of a picture that ends at 430, so the mask
    // is what cuts off their lower parts.
    video->AddComponent<engine::Mask>();
    engine::Transform* v = video->transform();
    Fill(Placed("Sun", v, {190, 250}, {210, 210}), Shape("circle?grad=0.3&gloss=0.3", {128, 128}),
         {1.0f, 0.85f, 0.30f, 1});
    Fill(Placed("Hill", v, {-150, -460}, {700, 280}), Shape("circle?grad=0.2", {128, 128}), {0.30f, 0.76f, 0.36f, 1});
    Fill(Placed("Hill2", v, {260, -470}, {600, 240}), Shape("circle?grad=0.2", {128, 128}), {0.22f, 0.66f, 0.30f, 1});
    const Color bubbles[] = {
        {0.98f, 0.36f, 0.52f, 1}, {0.99f, 0.62f, 0.20f, 1}, {0.62f, 0.40f, 0.95f, 1}, {0.20f, 0.80f, 0.86f, 1}};
    const Vector2 at[] = {{-220, 120}, {-80, 40}, {70, 130}, {-170, -70}, {10, -90}, {170, -10}};
    // Six bubbles share four colours: i % 4 gives bubbles 4 and 5 the first two again.
    for (int i = 0; i < 6; ++i)
        Fill(Placed("Bubble" + std::to_string(i), v, at[i], {120, 120}),
             Shape("circle?outline=5&oc=ffffffcc&gloss=0.5&shadow=6", {96, 96}), bubbles[i % 4]);
    Fill(Placed("Heart", v, {250, 60}, {90, 90}), Shape("heart?shadow=4&gloss=0.4", {64, 64}),
         {0.98f, 0.30f, 0.40f, 1});
    Label(Placed("Title", v, {0, -180}, {680, 90}), "Bubble Garden", 70, kWhite);
    Label(Placed("Tagline", v, {0, -250}, {680, 50}), "Pop bubbles, grow flowers!", 32, {1, 1, 1, 0.9f});

    AdMark(r, {52, -52}, {0, 1});
    // Starts with an empty text, which is handed to DeviceAdScreen below as its countdown.
    GameObject* timer = Pill("Countdown", r, {-205, -52}, {220, 56}, {0, 0, 0, 0.55f}, "", 26, kWhite, {1, 1});
    CloseButton("DeviceAdClose", r, {-48, -52}, 60, {0, 0, 0, 0.55f}, kWhite, {1, 1}, std::move(pClose));

    GameObject* card = Placed("AppCard", r, {0, 140}, {680, 190}, {0.5f, 0});
    Fill(card, Shape("roundrect?r=28&shadow=10&sy=-4", {112, 112}, {40, 40, 40, 40}), kWhite, true, true);
    engine::Transform* c = card->transform();
    AppIcon(c, {90, 0}, 120, {0.24f, 0.56f, 0.96f, 1}, "circle", {0, 0.5f});
    Label(Placed("Name", c, {-30, 28}, {280, 50}, {0.5f, 0.5f}), "Bubble Garden", 34, kInk,
          engine::TextAnchor::MiddleLeft);
    Label(Placed("Rating", c, {-30, -24}, {280, 40}, {0.5f, 0.5f}), "4.8 stars  Free", 24, kSoft,
          engine::TextAnchor::MiddleLeft);
    GameObject* install = Pill("DeviceAdClick", c, {-110, 0}, {180, 78}, kInstall, "Install", 32, kWhite, {1, 0.5f});
    Tappable(install, std::move(pClick));

    // The close button is there from the start, so the viewer can leave before the time is up. The
    // screen is returned because ShowRewarded needs it to tell an early close from a finished one
    // and to add its own OnFinished.
    auto* screen = root->AddComponent<DeviceAdScreen>();
    screen->Remaining = pSeconds;
    screen->Countdown = timer->GetComponentInChildren<engine::Text>();
    screen->CountdownFormat = "Reward in {0} s";
    screen->FinishedText = "Reward earned";
    (void)pAd;
    return screen;
}

// A full-screen interstitial card whose close button appears after pCloseAfter seconds.
DeviceAdScreen* BuildInterstitial(float pCloseAfter, std::function<void()> pClose, std::function<void()> pClick) {
    GameObject* root = NewScreen(kInterstitialScreen, true);
    root->rectTransform()->StretchFull();
    Fill(root, nullptr, {0, 0, 0, 0.72f}, true);
    engine::Transform* r = root->transform();
    GameObject* card = Placed("Card", r, {0, 0}, {620, 940});
    Fill(card, Shape("roundrect?r=36&shadow=16&sy=-6", {112, 112}, {40, 40, 40, 40}), kWhite, true, true);
    engine::Transform* c = card->transform();
    GameObject* art = Placed("Art", c, {0, -300}, {620, 600}, {0.5f, 1});
    Fill(art, Shape("roundrect?r=36&grad=0.4", {112, 112}, {40, 40, 40, 40}), {0.99f, 0.55f, 0.22f, 1}, false, true);
    engine::Transform* a = art->transform();
    Fill(Placed("Plate", a, {0, -20}, {300, 300}),
         Shape("circle?outline=14&oc=f4e9dcff&shadow=10&gloss=0.3", {128, 128}), kWhite);
    const Vector2 hearts[] = {{-200, 180}, {210, 150}, {-170, -170}, {190, -190}};
    for (int i = 0; i < 4; ++i)
        Fill(Placed("Heart" + std::to_string(i), a, hearts[i], {80, 80}), Shape("heart?gloss=0.4", {64, 64}),
             {1, 0.9f, 0.9f, 0.95f});
    Fill(Placed("Star", a, {0, -20}, {150, 150}), Shape("star?n=5&inner=0.5&gloss=0.4&shadow=4", {96, 96}),
         {1.0f, 0.78f, 0.18f, 1});
    AdMark(a, {48, -40}, {0, 1});
    Label(Placed("Title", c, {0, -650}, {560, 70}, {0.5f, 1}), "Cozy Kitchen", 54, kInk);
    Label(Placed("Tagline", c, {0, -715}, {560, 44}, {0.5f, 1}), "Cook, decorate and serve with friends", 28, kSoft);
    GameObject* play = Pill("DeviceAdClick", c, {0, 90}, {420, 96}, kInstall, "Play now", 38, kWhite, {0.5f, 0});
    Tappable(play, std::move(pClick));

    // The waiting number and the close button share one spot and size. The number is hidden by
    // OnFinished below, which leaves the corner to the button.
    GameObject* wait = Pill("CloseWait", c, {-44, -44}, {56, 56}, {0, 0, 0, 0.45f}, "", 26, kWhite, {1, 1});
    GameObject* close =
        CloseButton("DeviceAdClose", c, {-44, -44}, 56, {0, 0, 0, 0.45f}, kWhite, {1, 1}, std::move(pClose));
    auto* screen = root->AddComponent<DeviceAdScreen>();
    // Both get the same value, so the number runs out just when the close button is due.
    screen->Remaining = pCloseAfter;
    screen->CloseAfter = pCloseAfter;
    screen->CloseButton = close;
    screen->Countdown = wait->GetComponentInChildren<engine::Text>();
    screen->CountdownFormat = "{0}";
    // A weak reference, since the pill may be gone by the time the callback runs.
    engine::Weak<GameObject> waitRef = wait;
    screen->OnFinished = [waitRef] {
        if (GameObject* w = waitRef.Get()) w->SetActive(false);
    };
    return screen;
}

// The banner strip along the bottom of the screen.
void BuildBanner(std::function<void()> pClose, std::function<void()> pClick) {
    GameObject* root = NewScreen(kBannerScreen, false);
    auto* rect = root->rectTransform();
    // Anchored to both lower corners with a size delta of 0 across, the strip is as wide as its
    // parent. The pivot at the bottom makes its 124 units reach upwards from the edge.
    rect->SetAnchors({0, 0}, {1, 0});
    rect->SetPivot({0.5f, 0});
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta({0, 124});
    Fill(root, Shape("rect?shadow=8&sy=4", {64, 64}, {12, 12, 12, 12}), kWhite, true, true);
    engine::Transform* r = root->transform();
    AppIcon(r, {76, 0}, 92, {0.36f, 0.30f, 0.86f, 1}, "star?n=5&inner=0.5", {0, 0.5f});
    // With the pivot moved to the left, 140 is where the box starts, whatever its width.
    Label(Placed("Name", r, {140, 20}, {330, 44}, {0, 0.5f}), "Word Voyage", 32, kInk, engine::TextAnchor::MiddleLeft)
        ->rectTransform()
        ->SetPivot({0, 0.5f});
    Label(Placed("Tagline", r, {140, -22}, {330, 36}, {0, 0.5f}), "Daily word puzzles, free", 23, kSoft,
          engine::TextAnchor::MiddleLeft)
        ->rectTransform()
        ->SetPivot({0, 0.5f});
    GameObject* open =
        Pill("DeviceBannerClick", r, {-150, 0}, {150, 70}, {0.20f, 0.52f, 0.96f, 1}, "Open", 30, kWhite, {1, 0.5f});
    Tappable(open, std::move(pClick));
    AdMark(r, {30, -16}, {0, 1}, 0.7f);
    CloseButton("DeviceBannerClose", r, {-40, 0}, 44, {0.90f, 0.90f, 0.92f, 1}, kSoft, {1, 0.5f}, std::move(pClose));
}

// ---- SDK calls -----------------------------------------------------------------------------

void Load(const Loader& pLoader, const std::shared_ptr<engine::JavaProxy>& pListener) {
    const KindInfo& info = Info(pLoader.kind);
    // Drawn when load is called, not when the answer is due, so overlapping loads of one kind take
    // successive entries of its list in the order of the calls.
    const std::string outcome = Outcome(info.profileList, "fill");
    // Copied because the scheduled work must not lean on pLoader, a reference that may no longer
    // hold by then.
    const std::string sid = pLoader.sid;
    const Kind kind = pLoader.kind;
    SetSlot(sid, "loading");
    engine::Log::Info("device: " + std::string(info.snapshotKind) + " load for slot " + sid + " (" + outcome + ")");
    // The slot stays at loading and the listener hears nothing, so the game has to cope with a
    // load that gets no answer.
    if (outcome == "never") return;
    const double delay = outcome == "timeout" ? Seconds("timeout_delay", 6.0) : Seconds("load_delay", 1.2);
    Sdk().Schedule(delay, [kind, sid, outcome, pListener] {
        const KindInfo& k = Info(kind);
        // Each call makes a separate ad with its own id, so the outcome twice hands the game two
        // different ads for one load.
        auto makeAd = [kind, sid] {
            auto ad = std::make_shared<Ad>();
            ad->kind = kind;
            ad->sid = sid;
            std::lock_guard lock(S().mutex);
            ad->id = S().nextId++;
            return ad;
        };
        // Shapes the answer to the kind: banner and plain interstitial listeners get a list with
        // one ad or none, the other two get the ad itself or a null value.
        auto loaded = [&](const std::shared_ptr<Ad>& pAd) {
            JavaValue result;
            if (k.listResult)
                result =
                    JavaObject::Wrap(kList, std::make_shared<AdList>(AdList{pAd ? std::vector<JavaObject>{Wrap(pAd)}
                                                                                : std::vector<JavaObject>{}}));
            else if (pAd)
                result = Wrap(pAd);
            pListener->CallWith(k.loadedMethod, {result});
        };
        if (outcome == "fill" || outcome == "race" || outcome == "twice") {
            SetSlot(sid, "loaded");
            loaded(makeAd());
            // The error follows on the same thread, right after the ad was delivered, and the slot
            // keeps saying loaded.
            if (outcome == "race") pListener->CallWith(k.errorMethod, {Error(-3, "callback after a finished request")});
            if (outcome == "twice") loaded(makeAd());
        } else if (outcome == "empty") {
            SetSlot(sid, "empty");
            loaded(nullptr);
        } else {
            // no_fill gives 204, timeout -2 and anything else -100, so an outcome text not known
            // here acts as a network error.
            const int code = outcome == "no_fill" ? 204 : outcome == "timeout" ? -2 : -100;
            const std::string message = outcome == "no_fill"   ? "no ad to fill the request"
                                        : outcome == "timeout" ? "request timed out"
                                                               : "network unavailable";
            SetSlot(sid, outcome == "no_fill" || outcome == "timeout" ? outcome : "network_error");
            pListener->CallWith(k.errorMethod, {Error(code, message)});
        }
    });
}

// A rewarded video is shown: its screen, its countdown and the SDK's reports in the order the
// profile's "rv_show" outcome gives.
void ShowRewarded(const std::shared_ptr<Ad>& pAd) {
    // In a normal run with default times, the listener hears onAdShown after 0.2 seconds,
    // onAdReward and onAdVideoComplete when the 15 second countdown ends, and onAdClosed 0.15
    // seconds after the close tap.
    const std::string outcome = Outcome("rv_show", "normal");
    const size_t record = AddShown(Kind::Rewarded, pAd->sid);
    SetSlot(pAd->sid, "showing");
    engine::Log::Info("device: rewarded video on slot " + pAd->sid + " (" + outcome + ")");
    const JavaObject self = Wrap(pAd);
    // Taken once, when the video opens; a listener set after that doesn't change who hears about
    // this showing.
    auto listener = pAd->listener;
    // onClose is needed to build the screen but must also ask that screen whether it finished. It
    // therefore holds an empty reference, which is filled once BuildRewarded returns.
    auto screenRef = std::make_shared<engine::Weak<DeviceAdScreen>>();
    auto closed = std::make_shared<bool>(false);
    auto onClose = [pAd, self, listener, outcome, record, screenRef, closed] {
        // Only the first tap counts. The flag sits behind a shared pointer, so copies of the
        // callback see the same one.
        if (std::exchange(*closed, true)) return;
        DeviceAdScreen* screen = screenRef->Get();
        // Asked before the overlay is closed, while the screen can still answer.
        const bool finished = screen && screen->Finished();
        DeviceOverlay::Close(kRewardedScreen);
        SetSlot(pAd->sid, "closed");
        const double tap = TapDelay();
        // The ad goes away and the slot is closed, but the listener gets neither a skip nor a
        // close; only the record tells.
        if (outcome == "no_close") {
            SetShown(record, "closed_unreported");
            return;
        }
        // An early close is reported as a skip and then a close. Both have the same delay, so the
        // skip is scheduled first. After a playback error the skip is left out and the close alone
        // is reported.
        if (!finished && outcome != "error") Report(listener, tap, "onAdVideoSkipped", {self});
        Report(listener, tap, "onAdClosed", {self});
        // The late reward comes 0.1 seconds after the close, so at 0.25 seconds by default, and
        // carries a null item in place of a reward object. A video closed early earns none.
        if (outcome == "reward_after_close" && finished) Report(listener, tap + 0.1, "onAdReward", {self, JavaValue()});
        if (outcome == "double_close") Report(listener, tap + 0.1, "onAdClosed", {self});
        SetShown(record, outcome == "error"                ? "error"
                         : !finished                       ? "closed_early"
                         : outcome == "reward_after_close" ? "reward_after_close"
                                                           : "rewarded");
    };
    auto onClick = [pAd, self, listener] {
        DeviceSimulator::RecordUrl(ClickUrl(*pAd));
        Report(listener, 0.05, "onAdClicked", {self});
    };
    DeviceAdScreen* screen = BuildRewarded(pAd, static_cast<float>(Seconds("rv_seconds", 15)), onClose, onClick);
    *screenRef = screen;
    // With reward_after_close only the completion is reported here, since onClose sends the
    // reward. After an error nothing is.
    screen->OnFinished = [self, listener, outcome] {
        if (outcome == "error") return;
        if (outcome != "reward_after_close")
            Report(listener, 0, "onAdReward",
                   {self, JavaObject::Wrap(kReward, std::make_shared<Plain>(Plain{"reward"}))});
        Report(listener, 0, "onAdVideoComplete", {self});
    };
    Report(listener, 0.2, "onAdShown", {self});
    if (outcome == "error") {
        Report(listener, 1.0, "onAdError", {self, Error(-500, "video playback failed")});
        // The picture stops; only the close is left.
        screen->Remaining = 1e9f;
        // With the countdown set a billion seconds long, the video can't finish, so no reward
        // follows and the close is recorded as error. The new format has no {0}, so no number is
        // shown.
        screen->FinishedText.clear();
        screen->CountdownFormat = "Video unavailable";
    }
}

// An interstitial is shown (plain when pPlain, else the video kind).
void ShowInterstitial(const std::shared_ptr<Ad>& pAd, const std::shared_ptr<engine::JavaProxy>& pListener,
                      bool pPlain) {
    // Both interstitial kinds draw from this one list, so a plain and a video showing advance the
    // same count, although their loads are counted apart.
    const std::string outcome = Outcome("interstitial_show", "normal");
    const size_t record = AddShown(pAd->kind, pAd->sid);
    SetSlot(pAd->sid, "showing");
    engine::Log::Info("device: interstitial on slot " + pAd->sid + " (" + outcome + ")");
    const JavaObject self = Wrap(pAd);
    // The plain listener's methods take no ad, while those of the video kind take it as first
    // argument. A render failure is thus sent as code and message to the one, and as ad, code and
    // message to the other.
    auto args = [pPlain, self](JavaArgs pRest) {
        if (!pPlain) pRest.insert(pRest.begin(), self);
        return pRest;
    };
    // No screen is built, so the failure is the only thing the listener hears of this showing.
    if (outcome == "render_fail") {
        SetShown(record, "render_fail");
        Report(pListener, 0.3, "onAdRenderFail", args({3001, "the creative could not be drawn"}));
        return;
    }
    auto closed = std::make_shared<bool>(false);
    auto onClose = [pAd, pListener, pPlain, outcome, record, args, closed] {
        if (std::exchange(*closed, true)) return;
        DeviceOverlay::Close(kInterstitialScreen);
        SetSlot(pAd->sid, "closed");
        SetShown(record, outcome == "no_close" ? "closed_unreported" : "closed");
        // The screen is gone and the slot closed by now; this outcome only holds back the report.
        if (outcome == "no_close") return;
        Report(pListener, TapDelay(), pPlain ? "onAdDismissed" : "onAdClosed", args({}));
    };
    auto onClick = [pAd, pListener, args] {
        DeviceSimulator::RecordUrl(ClickUrl(*pAd));
        Report(pListener, 0.05, "onAdClicked", args({}));
    };
    DeviceAdScreen* screen = BuildInterstitial(static_cast<float>(Seconds("close_after", 3)), onClose, onClick);
    if (!pPlain) {
        // BuildInterstitial already uses OnFinished to hide the waiting number, so the new
        // callback runs the old one first. Replacing it outright would leave the number on screen.
        auto hide = screen->OnFinished;
        screen->OnFinished = [hide, pListener, self] {
            if (hide) hide();
            Report(pListener, 0, "onAdVideoComplete", {self});
        };
    }
    Report(pListener, 0.2, pPlain ? "onAdShow" : "onAdShown", args({}));
}

void ShowBannerStrip(const std::shared_ptr<Ad>& pAd, const std::shared_ptr<engine::JavaProxy>& pListener) {
    // show is queued for the main thread, so the ad may have been destroyed before its turn came.
    if (pAd->destroyed) return;
    const size_t record = AddShown(Kind::Banner, pAd->sid);
    SetSlot(pAd->sid, "showing");
    auto onClose = [pAd, pListener, record] {
        // Ignores a banner that has since been replaced, closed or destroyed, so its button can't
        // take down the current one.
        if (S().banner != pAd) return;
        DeviceOverlay::Close(kBannerScreen);
        S().banner.reset();
        {
            std::lock_guard lock(S().mutex);
            S().bannerVisible = false;
        }
        SetShown(record, "closed");
        SetSlot(pAd->sid, "closed");
        Report(pListener, TapDelay(), "onAdDismissed", {});
    };
    auto onClick = [pAd, pListener] {
        DeviceSimulator::RecordUrl(ClickUrl(*pAd));
        Report(pListener, 0.05, "onAdClicked", {});
    };
    BuildBanner(onClose, onClick);
    // From here on onClose and DestroyAd recognise this ad as the one on screen.
    S().banner = pAd;
    {
        std::lock_guard lock(S().mutex);
        S().bannerVisible = true;
    }
    Report(pListener, 0.1, "onAdShow", {});
}

void DestroyAd(const std::shared_ptr<Ad>& pAd) {
    // Only the first call acts, as the game may call both destroy and onDestroy. For the two video
    // kinds the flag is enough: showAd refuses the ad from then on.
    if (pAd->destroyed.exchange(true)) return;
    if (pAd->kind != Kind::Banner) return;
    // banner and the overlay belong to the main thread, while destroy may be called from another.
    // Destroying a banner that isn't the one on screen changes nothing there.
    engine::MainThreadQueue::Post([pAd] {
        if (S().banner != pAd) return;
        DeviceOverlay::Close(kBannerScreen);
        S().banner.reset();
        std::lock_guard lock(S().mutex);
        S().bannerVisible = false;
        for (auto& entry : S().shown)
            if (entry["kind"] == "banner" && entry["outcome"] == "showing") entry["outcome"] = "destroyed";
    });
}

// Gives null for an argument that wasn't passed, which Report takes as no listener.
std::shared_ptr<engine::JavaProxy> ProxyArg(const JavaArgs& pArgs, size_t pIndex) {
    return pIndex < pArgs.size() ? pArgs[pIndex].As<std::shared_ptr<engine::JavaProxy>>() : nullptr;
}

// What Unregister removes. It has to name every class that Register defines, or one would stay
// behind. The fixed names are listed in both places; the loader and ad classes come from kKinds.
std::vector<std::string> AllClasses() {
    std::vector<std::string> names{DeviceAdMediation::AdContextClass,
                                   kSdk,
                                   kSdkConfig,
                                   kAdConfig,
                                   kDisplayManager,
                                   kContainer,
                                   kError,
                                   kList,
                                   kReward};
    for (Kind k : kKinds) {
        names.push_back(Info(k).loaderClass);
        names.push_back(Info(k).adClass);
    }
    return names;
}

// Registers what the kinds have in common in one loop, then the show methods, which differ.
// Methods that queue work take the JavaObject instead of an Ad reference, as they need the shared
// pointer to keep the ad alive until the main thread gets to it.
void RegisterLoaders() {
    using engine::JavaParam;
    const JavaParam activity = JavaParam::ObjectOf(DeviceSimulator::ActivityClass);
    for (Kind kind : kKinds) {
        const KindInfo& info = Info(kind);
        JavaRegistry::DefineClass(info.loaderClass);
        JavaRegistry::DefineClass(info.adClass);
        // Each class captures its own kind by value, so Load learns from the object which kind was
        // asked for.
        JavaRegistry::AddConstructor(info.loaderClass, engine::JavaSignature{activity, engine::JavaType::String},
                                     [kind](const JavaArgs& pArgs) {
                                         return std::make_shared<Loader>(Loader{kind, pArgs[1].As<std::string>()});
                                     });
        // Accepted and ignored: the loader is ready once constructed.
        JavaRegistry::AddMethod<Loader>(info.loaderClass, "onCreate", engine::JavaSignature{},
                                        [](Loader&, const JavaArgs&) {});
        JavaRegistry::AddMethod<Loader>(
            info.loaderClass, "load",
            engine::JavaSignature{JavaParam::ObjectOf(kAdConfig), JavaParam::ProxyOf(info.loadListener)},
            [](Loader& pSelf, const JavaArgs& pArgs) { Load(pSelf, ProxyArg(pArgs, 1)); });
        JavaRegistry::AddMethod<Ad>(info.adClass, "toString", engine::JavaSignature{},
                                    [](Ad& pSelf, const JavaArgs&) { return AdText(pSelf); });
        for (const char* gone : {"destroy", "onDestroy"})
            JavaRegistry::AddMethod(info.adClass, gone, engine::JavaSignature{},
                                    [](const JavaObject& pSelf, const JavaArgs&) { DestroyAd(pSelf.As<Ad>()); });
    }
    JavaRegistry::AddMethod(Info(Kind::Banner).adClass, "show",
                            engine::JavaSignature{JavaParam::ProxyOf(
                                "com.xiaomi.ad.mediation.bannermimo.MMBannerAd$AdBannerActionListener")},
                            [](const JavaObject& pSelf, const JavaArgs& pArgs) {
                                auto ad = pSelf.As<Ad>();
                                auto listener = ProxyArg(pArgs, 0);
                                // The Java call returns before the strip is there; ad and listener
                                // are held by the queued task until it runs.
                                engine::MainThreadQueue::Post([ad, listener] { ShowBannerStrip(ad, listener); });
                            });
    JavaRegistry::AddMethod(Info(Kind::Interstitial).adClass, "show",
                            engine::JavaSignature{JavaParam::ProxyOf(
                                "com.xiaomi.ad.mediation.interstitialad.MMInterstitialAd$AdInsertActionListener")},
                            [](const JavaObject& pSelf, const JavaArgs& pArgs) {
                                auto ad = pSelf.As<Ad>();
                                auto listener = ProxyArg(pArgs, 0);
                                // true marks the plain kind, whose listener calls carry no ad.
                                engine::MainThreadQueue::Post([ad, listener] { ShowInterstitial(ad, listener, true); });
                            });
    struct Video {
        Kind kind;
        const char* listener;
    };
    for (Video video : {Video{Kind::Rewarded,
                              "com.xiaomi.ad.mediation.rewardvideoad.MMRewardVideoAd$RewardVideoAdInteractionListener"},
                        Video{Kind::FullScreen,
                              "com.xiaomi.ad.mediation.fullscreeninterstitial.MMFullScreenInterstitialAd$"
                              "FullScreenInterstitialAdInteractionListener"}}) {
        const char* cls = Info(video.kind).adClass;
        JavaRegistry::AddMethod<Ad>(cls, "setInteractionListener",
                                    engine::JavaSignature{JavaParam::ProxyOf(video.listener)},
                                    [](Ad& pSelf, const JavaArgs& pArgs) { pSelf.listener = ProxyArg(pArgs, 0); });
        JavaRegistry::AddMethod(cls, "showAd", engine::JavaSignature{activity},
                                [kind = video.kind](const JavaObject& pSelf, const JavaArgs&) {
                                    auto ad = pSelf.As<Ad>();
                                    // Checked on the caller's thread, so the exception goes back
                                    // to the Java call itself. exchange lets just one of two
                                    // competing calls through, and a destroyed ad is turned away
                                    // before shown is set.
                                    if (ad->destroyed || ad->shown.exchange(true))
                                        throw engine::JavaException("the ad was shown or destroyed already");
                                    engine::MainThreadQueue::Post([ad, kind] {
                                        if (kind == Kind::Rewarded)
                                            ShowRewarded(ad);
                                        else
                                            ShowInterstitial(ad, ad->listener, false);
                                    });
                                });
    }
}

}  // namespace

// The fallback for keys the profile leaves out, and the list of keys it can set.
json DeviceAdMediation::Defaults() {
    return json{
        // 0: the SDK starts; any other number is the code of a failed start.
        {"init", 0},
        {"init_delay", 0.3},
        // Seconds from a load to its answer, and of a load that times out.
        {"load_delay", 1.2},
        {"timeout_delay", 6.0},
        // Per load call of each kind: "fill", "no_fill", "network_error", "timeout", "empty"
        // (loaded with nothing), "race" (loaded, then an error for the same load), "twice"
        // (loaded two times), "never" (no answer). The last one repeats.
        {"banner", json::array({"fill"})},
        {"rv", json::array({"fill"})},
        {"interstitial", json::array({"fill"})},
        {"fullscreen", json::array({"fill"})},
        // Per rewarded video shown: "normal", "reward_after_close", "error" (fails while
        // playing), "no_close" (the close is never reported), "double_close".
        {"rv_show", json::array({"normal"})},
        // Per interstitial shown: "normal", "render_fail", "no_close".
        {"interstitial_show", json::array({"normal"})},
        // Length of a rewarded video, and seconds before an interstitial can be closed.
        {"rv_seconds", 15.0},
        {"close_after", 3.0},
    };
}

void DeviceAdMediation::Register() {
    using engine::JavaParam;
    {
        // Nothing of an earlier run is left in the snapshot, and the outcome lists count from
        // their first entry again. banner is reset outside this lock because it belongs to the
        // main thread, which is where Register has to run.
        std::lock_guard lock(S().mutex);
        S().slots.clear();
        S().shown = json::array();
        S().bannerVisible = false;
        S().calls.clear();
    }
    S().banner.reset();
    for (const std::string& c : {std::string(AdContextClass), std::string(kSdk), std::string(kSdkConfig),
                                 std::string(kAdConfig), std::string(kDisplayManager), std::string(kContainer),
                                 std::string(kError), std::string(kList), std::string(kReward)})
        JavaRegistry::DefineClass(c);
    const JavaParam activity = JavaParam::ObjectOf(DeviceSimulator::ActivityClass);

    // Passes on the activity held by the host class, read at each call and not kept here.
    JavaRegistry::AddStatic(AdContextClass, "getActivity", engine::JavaSignature{}, [](const JavaArgs&) {
        return engine::JavaClass(DeviceSimulator::HostClass).GetStatic<JavaObject>("currentActivity");
    });
    JavaRegistry::AddStatic(AdContextClass, "runOnUiThread",
                            engine::JavaSignature{JavaParam::ProxyOf("java.lang.Runnable")}, [](const JavaArgs& pArgs) {
                                auto task = ProxyArg(pArgs, 0);
                                // The task goes to a worker named ui, not to the engine's main
                                // thread queue, and the call returns without waiting for it.
                                DeviceSimulator::Worker("ui").Schedule(0, [task] {
                                    if (task) task->Call("run");
                                });
                            });

    // The two flags are accepted but not kept.
    JavaRegistry::AddConstructor(kSdkConfig, engine::JavaSignature{engine::JavaType::Bool, engine::JavaType::Bool},
                                 [](const JavaArgs&) { return std::make_shared<Plain>(Plain{"MIMOAdSdkConfig"}); });
    JavaRegistry::AddStatic(kSdk, "init",
                            engine::JavaSignature{activity, engine::JavaType::String, engine::JavaType::String,
                                                  JavaParam::ObjectOf(kSdkConfig), JavaParam::ProxyOf(kInitListener)},
                            [](const JavaArgs& pArgs) {
                                auto listener = ProxyArg(pArgs, 4);
                                // Any whole number other than 0 makes the start fail with that
                                // number as its code; a value that is no whole number counts as a
                                // good start. Both answers come after init_delay, so the call
                                // itself returns first.
                                const json code = AdsEntry().value("init", json(0));
                                engine::Log::Info("device: ad mediation starts for app " + pArgs[1].As<std::string>());
                                if (code.is_number_integer() && code.get<int>() != 0)
                                    Report(listener, Seconds("init_delay", 0.3), "onFailed", {code.get<int>()});
                                else
                                    Report(listener, Seconds("init_delay", 0.3), "onSuccess", {});
                            });

    JavaRegistry::AddConstructor(kAdConfig, engine::JavaSignature{},
                                 [](const JavaArgs&) { return std::make_shared<Plain>(Plain{"MMAdConfig"}); });
    JavaRegistry::AddMethod<Plain>(kAdConfig, "setBannerContainer",
                                   engine::JavaSignature{JavaParam::ObjectOf(kContainer)},
                                   [](Plain&, const JavaArgs&) {});
    // The activity is not kept, since the screens hang on the device overlay.
    for (const char* setter : {"setBannerActivity", "setRewardVideoActivity", "setInsertActivity"})
        JavaRegistry::AddMethod<Plain>(kAdConfig, setter, engine::JavaSignature{activity},
                                       [](Plain&, const JavaArgs&) {});
    JavaRegistry::AddStatic(kDisplayManager, "getAdDisplayManager", engine::JavaSignature{}, [](const JavaArgs&) {
        // Made once per process, so repeated calls give handles to the same object. The banner
        // container below works the same way.
        static auto manager = std::make_shared<Plain>(Plain{"NativeAdManager"});
        return JavaObject::Wrap(kDisplayManager, manager);
    });
    JavaRegistry::AddMethod<Plain>(kDisplayManager, "getBannerContainer", engine::JavaSignature{activity},
                                   [](Plain&, const JavaArgs&) {
                                       static auto container = std::make_shared<Plain>(Plain{"BannerContainer"});
                                       return JavaObject::Wrap(kContainer, container);
                                   });
    JavaRegistry::AddMethod<AdError>(kError, "toString", engine::JavaSignature{}, [](AdError& pSelf, const JavaArgs&) {
        return "MMAdError{errorCode=" + std::to_string(pSelf.code) + ", errorMessage='" + pSelf.message + "'}";
    });
    JavaRegistry::AddMethod<AdList>(kList, "size", engine::JavaSignature{}, [](AdList& pSelf, const JavaArgs&) {
        return static_cast<int>(pSelf.items.size());
    });
    JavaRegistry::AddMethod<AdList>(
        kList, "get", engine::JavaSignature{engine::JavaType::Int}, [](AdList& pSelf, const JavaArgs& pArgs) {
            const int index = pArgs[0].As<int>();
            // An index outside the list, including 0 in the empty list of an empty load, reaches
            // the game as a Java exception and not as a bad read.
            if (index < 0 || index >= static_cast<int>(pSelf.items.size()))
                throw engine::JavaException("Index " + std::to_string(index) + " out of bounds for length " +
                                            std::to_string(pSelf.items.size()));
            return pSelf.items[size_t(index)];
        });
    JavaRegistry::AddMethod<AdList>(kList, "toString", engine::JavaSignature{}, [](AdList& pSelf, const JavaArgs&) {
        std::string text = "[";
        for (size_t i = 0; i < pSelf.items.size(); ++i) text += (i ? ", " : "") + pSelf.items[i].ToString();
        return text + "]";
    });
    RegisterLoaders();
    // The function is stored, not its result, so the ads part of the snapshot is made when it is
    // asked for.
    DeviceSimulator::SetSnapshotKey("ads", [] { return Snapshot(); });
}

// Resets banner, so like Register it belongs on the main thread. The classes go first, then the
// records they filled; the ad id counter is left as it is.
void DeviceAdMediation::Unregister() {
    for (const std::string& c : AllClasses()) JavaRegistry::RemoveClass(c);
    S().banner.reset();
    std::lock_guard lock(S().mutex);
    S().slots.clear();
    S().shown = json::array();
    S().bannerVisible = false;
    S().calls.clear();
}

json DeviceAdMediation::Snapshot() {
    std::lock_guard lock(S().mutex);
    json slots = json::object();
    // Copied under the lock, so the caller gets the state of one moment, which later loads and
    // shows don't alter.
    for (const auto& [sid, state] : S().slots) slots[sid] = state;
    return {{"slots", slots}, {"shown", S().shown}, {"banner_visible", S().bannerVisible}};
}

}  // namespace device
