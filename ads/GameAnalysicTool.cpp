/*
 * Turns each step of an advertisement into one key and value pair and hands it to the analytics
 * manager. Rewarded and full-screen events carry as their value the place stored on the manager,
 * so that place has to be set before the ad is shown. The banner place is stored here at the
 * request and read back at the close.
 */
#include "ads/GameAnalysicTool.h"

#include "ads/ZelAnalysisManager.h"

namespace {

void Send(const std::string& pEvent, const std::string& pKey, const std::string& pValue) {
    if (ZelAnalysisManager* manager = ZelAnalysisManager::Instance) manager->SendEventByDic(pEvent, {{pKey, pValue}});
}

// Read at the moment of sending: if the place changes while a video plays, the later events carry
// the new one.
std::string RvPlace() { return ZelAnalysisManager::Instance ? ZelAnalysisManager::Instance->CurRvAdPlace : "None"; }

std::string FullScreenPlace() {
    return ZelAnalysisManager::Instance ? ZelAnalysisManager::Instance->CurFullScreenAdPlace : "None";
}

}  // namespace

void GameAnalysicTool::SendRequesetBannerEvent(const std::string& pName) {
    // Stored first because SendCloseBannerEvent reads it later; the request event itself doesn't
    // carry the place.
    if (ZelAnalysisManager::Instance) ZelAnalysisManager::Instance->CurBannerAdPlace = pName;
    Send("BannerAds", "Request", "Request");
}

void GameAnalysicTool::SendShowBannerEvent() { Send("BannerAds", "Loaded", "Loaded"); }

// The key is spelled as the reports have always received it.
void GameAnalysicTool::SendClickedBannerEvent() { Send("BannerAds", "Cliked", "Clicked"); }

void GameAnalysicTool::SendCloseBannerEvent() {
    Send("Banner_closed", "Position",
         ZelAnalysisManager::Instance ? ZelAnalysisManager::Instance->CurBannerAdPlace : "None");
}

void GameAnalysicTool::SendRvShowedEvent() { Send("RewardVideoAds", "Showed", RvPlace()); }

void GameAnalysicTool::SendRvResultEvent(bool pRes) {
    // The result picks the key, not the value: true sends "Rewarded" and false "NotReward", both
    // with the place.
    Send("RewardVideoAds", pRes ? "Rewarded" : "NotReward", RvPlace());
}

void GameAnalysicTool::SendRvClickEvent() { Send("RewardVideoAds", "Cliked", RvPlace()); }

void GameAnalysicTool::SendFuScPlayEvent() { Send("FullScreenAds", "Play", FullScreenPlace()); }

void GameAnalysicTool::SendFuScShowedEvent() { Send("FullScreenAds", "Showed", FullScreenPlace()); }

void GameAnalysicTool::SendFuScClickedEvent() { Send("FullScreenAds", "Clicked", FullScreenPlace()); }

void GameAnalysicTool::SendFuScSuccessEvent() { Send("FullScreenAds", "Complete", FullScreenPlace()); }

void GameAnalysicTool::SendFuScSkipedEvent() { Send("FullScreenAds", "Skiped", FullScreenPlace()); }
