#pragma once
#include <map>
#include <string>
#include <vector>

#include "ads/ZelAnalysisBase.h"
#include "app/ZelBasicService.h"

// The only entry point of analytics: loads the back-ends from its templates as children of its
// object and fans every event out to all of them, in order. Keeps the ad place names the ad
// events carry. Lives on the service object for the whole process. Main thread only.
class ZelAnalysisManager : public ZelBasicService {
public:
    static inline ZelAnalysisManager* Instance = nullptr;

    // Resource paths of the templates that carry the back-ends.
    std::vector<std::string> AnalysisPrefabs{"DefaultAnalysisPrefab", "CustomAnalysisPrefab"};
    std::vector<ZelAnalysis::ZelAnalysisBase*> AnalysisBases;
    std::string CurBannerAdPlace = "None";
    std::string CurRvAdPlace = "None";
    std::string CurFullScreenAdPlace = "None";
    std::string CurPageAdPlace = "None";
    std::string CurFeedAdsPlace = "None";
    std::string CurPagePlace = "GameStartPage";

    // Loads and starts the back-ends; called once at boot.
    void InitService() override;

    void SendEvent(const std::string& pKey);
    void SendEventByValue(const std::string& pKey, const std::string& pValue);
    void SendEventByDic(const std::string& pKey, const std::map<std::string, std::string>& pDic);
    void SendPageBegin(const std::string& pKey);
    void SendPageEnd(const std::string& pKey);
    void EndAnalysis();

    void Awake() override;
    void OnDestroy() override;

private:
    void InitAnalysis();
    static bool LogEnabled();
};
