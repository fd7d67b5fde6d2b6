#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ads/ZelAnalysisBase.h"
#include "engine/core/Component.h"

// The analytics back-end of the Umeng service: starts its client with the application key and
// channel id of the platform configuration and forwards every event to it through the Java
// bridge. The key is never logged.
class UmengAnalysisControl : public engine::Component, public ZelAnalysis::ZelAnalysisBase {
public:
    // The Java class of the analytics client.
    static constexpr const char* ClientClass = "com.ballsort.analytics.AnalyticsAgent";

    // What the platform configuration holds for the service: the "Umeng" object's "appId"
    // (absent when the platform has no "Umeng" object) and the drawn channel id.
    struct Config {
        std::optional<std::string> appId;
        std::string channel;
    };
    // Replaces the platform configuration as the source (tests).
    static inline std::function<Config()> ConfigSource;
    // The configuration in use: the platform configuration's, or ConfigSource's when set.
    static Config CurrentConfig();

    std::string AppKey;
    std::string ChannelId;

    void InitAnalysis() override;
    void SendEvent(const std::string& pKey, bool pLog) override;
    void SendEventByValue(const std::string& pKey, const std::string& pValue, bool pLog) override;
    void SendEventByDic(const std::string& pKey, const std::map<std::string, std::string>& pDic, bool pLog) override;
    void EndAnalysis() override {}
    void PageBegin(const std::string& pKey, bool pLog) override;
    void PageEnd(const std::string& pKey, bool pLog) override;

    // Registers the back-end templates "DefaultAnalysisPrefab" (this back-end) and
    // "CustomAnalysisPrefab" (none in this game).
    static void RegisterTemplates();
};
