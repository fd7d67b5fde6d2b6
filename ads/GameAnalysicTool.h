#pragma once
#include <string>

// The advertisement events with their fixed names and payloads, so that every sender sends
// them alike. Each sends one attribute pair through the analytics manager; nothing happens
// before the manager exists.
class GameAnalysicTool {
public:
    // "BannerAds" "Request" -> "Request"; the banner place becomes pName first.
    static void SendRequesetBannerEvent(const std::string& pName);
    static void SendShowBannerEvent();
    static void SendClickedBannerEvent();
    static void SendCloseBannerEvent();
    static void SendRvShowedEvent();
    static void SendRvResultEvent(bool pRes);
    static void SendRvClickEvent();
    static void SendFuScPlayEvent();
    static void SendFuScShowedEvent();
    static void SendFuScClickedEvent();
    static void SendFuScSuccessEvent();
    static void SendFuScSkipedEvent();
};
