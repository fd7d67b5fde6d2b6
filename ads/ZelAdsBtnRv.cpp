/*
 * Builds and runs a button with two looks, switched by whether the ad manager has a rewarded
 * video. Dress wraps an existing button's children as the ready look and adds the waiting one.
 * From Start until destruction the button follows two hub events: one refreshes the looks, the
 * other brings video results. A click either shows a video or, if allowed, requests one, and the
 * result returns later through the hub, matched by RvKey.
 */
#include "ads/ZelAdsBtnRv.h"

#include <algorithm>
#include <vector>

#include "ads/AdsItemData.h"
#include "ads/ZelAdsManager.h"
#include "ads/ZelAnalysisManager.h"
#include "app/ZelEvents.h"
#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "ui/UiBuild.h"
#include "ui/UiPalette.h"
#include "ui/ZelTipMessage.h"

namespace {

constexpr engine::Color kWaitingFill{0.66f, 0.67f, 0.70f, 1};
constexpr engine::Color kWaitingInk{1, 1, 1, 0.9f};

bool ManagerRvReady() { return ZelAdsManager::Instance && ZelAdsManager::Instance->IsRvReady(); }

// A small video camera: a rounded body with a lens triangle on its right.
void BuildVideoMark(engine::Transform* pParent, engine::Vector2 pPosition, float pHeight, engine::Color pColor) {
    // All parts scale with pHeight: at 40 the frame is 60 by 40, the body 38 by 28 shifted 7.2
    // left, and the lens 20 by 24 shifted 20 right.
    engine::GameObject* mark = UiBuild::Placed("VideoMark", pParent, pPosition, {pHeight * 1.5f, pHeight});
    UiBuild::AddImage(
        UiBuild::Placed("Body", mark->transform(), {-pHeight * 0.18f, 0}, {pHeight * 0.95f, pHeight * 0.7f}),
        UiPalette::Sdf("roundrect?r=8", {64, 48}), pColor);
    UiBuild::AddImage(UiBuild::Placed("Lens", mark->transform(), {pHeight * 0.5f, 0}, {pHeight * 0.5f, pHeight * 0.6f}),
                      UiPalette::Sdf("triangle", {32, 32}), pColor);
}

}  // namespace

ZelAdsBtnRv* ZelAdsBtnRv::Dress(engine::GameObject* pButton, engine::Vector2 pSize, const std::string& pKey) {
    engine::Transform* root = pButton->transform();
    // Listed before EnableUi is created; otherwise the new container would be among the children
    // moved into itself.
    std::vector<engine::Transform*> children = root->children();

    engine::GameObject* ready = UiBuild::Stretched("EnableUi", root);
    for (engine::Transform* child : children) child->SetParent(ready->transform(), false);

    // The waiting look covers the whole button in grey, so the reward can't read as on offer.
    engine::GameObject* waiting = UiBuild::Stretched("DisableUi", root);
    UiBuild::AddImage(waiting, UiPalette::ButtonSprite(), kWaitingFill, false, engine::ImageType::Sliced);
    // The mark takes 42% of the button's height, up to 40. For a 300 by 100 button, 42 is capped
    // to 40, which puts the mark at x -102 and leaves a label 204 wide, shifted 36 right.
    const float markHeight = std::min(40.0f, pSize.y * 0.42f);
    BuildVideoMark(waiting->transform(), {-pSize.x / 2 + markHeight * 1.2f, 0}, markHeight, kWaitingInk);
    engine::GameObject* label =
        UiBuild::Placed("Label", waiting->transform(), {markHeight * 0.9f, 0}, {pSize.x - markHeight * 2.4f, pSize.y});
    UiBuild::AddLocalizedText(label, "txt_rv_btn_waiting", static_cast<int>(std::min(28.0f, pSize.y * 0.28f)),
                              kWaitingInk);
    // The ready look shows until Start calls UpdateUis.
    waiting->SetActive(false);

    auto* button = pButton->AddComponent<ZelAdsBtnRv>();
    button->buttonName = pButton->name();
    button->RvKey = pKey;
    // A placed button reports its request key as its place unless the screen names another.
    button->AnalysisKey = pKey;
    button->EnableUi = ready;
    button->DisableUi = waiting;
    return button;
}

void ZelAdsBtnRv::Start() {
    // The event only tells of later refreshes, so the current state is read once here.
    UpdateUis();
    ZelEvents::rewardVideoResultEvent.Add<&ZelAdsBtnRv::OnRvResultEvent>(this);
    ZelEvents::refreshRvStatusEvent.Add<&ZelAdsBtnRv::UpdateUis>(this);
    m_Listening = true;
}

void ZelAdsBtnRv::ProcessDestroy() {
    // A button destroyed before Start never subscribed, so there is nothing to remove.
    if (m_Listening) {
        ZelEvents::rewardVideoResultEvent.Remove<&ZelAdsBtnRv::OnRvResultEvent>(this);
        ZelEvents::refreshRvStatusEvent.Remove<&ZelAdsBtnRv::UpdateUis>(this);
        m_Listening = false;
    }
    ZelCommButtonView::ProcessDestroy();
}

void ZelAdsBtnRv::UpdateUis() {
    const bool ready = ManagerRvReady();
    // Both looks are weak references, and a button not built by Dress may lack them, so each is
    // checked by itself.
    if (engine::GameObject* on = EnableUi.Get()) on->SetActive(ready);
    if (engine::GameObject* off = DisableUi.Get()) off->SetActive(!ready);
}

void ZelAdsBtnRv::OnBtnClickEvent() {
    // The click names the place that the following video events report.
    if (ZelAnalysisManager* analysis = ZelAnalysisManager::Instance) {
        analysis->CurRvAdPlace = AnalysisKey;
        analysis->SendEventByDic("RewardVideoAds", {{"RvBtnClicked", analysis->CurRvAdPlace}});
    }
    // Stored on every click, even when no video is ready.
    GameData::CurRvPlace = RvPlace;
    GameData::CurRvType = RvType;
    // Read once, so the value given to OnRvClickAc matches the branch taken; true also means a
    // manager was found.
    const bool ready = ManagerRvReady();
    if (ready) {
        OnRvClickAc.Invoke(true);
        ZelAdsManager::Instance->ShowRewardVideo(AdsItemData(RvKey, 1));
        return;
    }
    OnRvClickAc.Invoke(false);
    // The flag gates the request as well as the tip: when it is off, a click without a ready video
    // only reports false.
    if (!ClickFailedTip) return;
    if (ZelAdsManager::Instance) ZelAdsManager::Instance->TryRequestRvAd();
    ZelTipMessage::Show(ZelAdsManager::TipText("txt_rv_tip_not_ready"));
}

void ZelAdsBtnRv::OnRvResultEvent(const AdsItemData& pData, bool isReward) {
    // The hub sends each result to every listening button, so buttons sharing a key all react to
    // it.
    if (pData.rvItemId != RvKey) return;
    OnRewardAc.Invoke(isReward);
    // The store refresh is raised after OnRewardAc, so its handlers see what that callback
    // changed.
    if (isReward)
        ZelEvents::refreshStoreItemEvent.Invoke();
    else if (ShowFailedTip)
        ZelTipMessage::Show(ZelAdsManager::TipText("txt_rv_tip_play_failed"));
}
