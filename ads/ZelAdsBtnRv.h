#pragma once
#include <string>

#include "app/ZelAction.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Object.h"
#include "ui/ZelCommButtonView.h"

class AdsItemData;

namespace engine {
class GameObject;
}  // namespace engine

// The rewarded-video button: shows its ready or not-ready look, plays a rewarded video when
// clicked and hands the outcome of videos carrying its RvKey to OnRewardAc. It never disables
// itself: a click while no video is ready asks for one and shows a tip.
class ZelAdsBtnRv : public ZelCommButtonView {
public:
    // Request key: sent with the request and matched against results.
    std::string RvKey = "DebugRvBtn";
    // Outcome of this button's video (true: reward earned).
    ZelAction<bool> OnRewardAc{ZelActionInit::NoOp};
    // Every click, with the readiness found at that moment.
    ZelAction<bool> OnRvClickAc{ZelActionInit::NoOp};
    // Shown while a video is ready / while none is.
    engine::Weak<engine::GameObject> EnableUi;
    engine::Weak<engine::GameObject> DisableUi;
    // Analytics place name of this button.
    std::string AnalysisKey;
    // Copied to the progress store on click.
    std::string RvPlace;
    std::string RvType;
    // A click while not ready requests a video and shows the not-ready tip.
    bool ClickFailedTip = true;
    // A not-rewarded outcome shows the play-failed tip.
    bool ShowFailedTip = true;

    // Turns the built button pButton (pSize UI units, its children the ready look) into a
    // rewarded-video button with key pKey: its children move under "EnableUi" and a greyed
    // "DisableUi" look with a waiting video mark is laid over it.
    static ZelAdsBtnRv* Dress(engine::GameObject* pButton, engine::Vector2 pSize, const std::string& pKey);

    // Shows the ready or not-ready look by the ad manager's readiness.
    void UpdateUis();
    // Hub handler of rewardVideoResultEvent: acts only on results carrying RvKey.
    void OnRvResultEvent(const AdsItemData& pData, bool isReward);
    void OnBtnClickEvent() override;

    void Start() override;

protected:
    void ProcessDestroy() override;

private:
    bool m_Listening = false;
};
