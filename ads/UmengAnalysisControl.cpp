/*
 * Starts the analytics client and passes events and page marks to it as static Java calls.
 * InitAnalysis comes first, since the sending methods don't look whether the client was started.
 * In the editor the client isn't called, but the log lines are still written. A Java exception
 * ends in CallClient, so the callers never see one.
 */
#include "ads/UmengAnalysisControl.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/java/JavaClass.h"
#include "engine/java/JavaException.h"
#include "engine/platform/Application.h"

namespace {

bool EditorRun() { return engine::Application::platform() == engine::RuntimePlatform::Editor; }

// Calls the client; a missing client or a failing call is logged once and never reaches the
// game.
template <class... A>
void CallClient(const char* pMethod, A&&... pArgs) {
    try {
        // The class is looked up inside the try, so a missing class ends in the same catch as a
        // failing call.
        engine::JavaClass(UmengAnalysisControl::ClientClass).CallStatic<void>(pMethod, std::forward<A>(pArgs)...);
    } catch (const engine::JavaException& error) {
        // A static in a template exists once for each instantiation, so calls with other argument
        // types, such as a key alone or a key with two lists, have their own first warning.
        static bool reported = false;
        if (!reported)
            engine::Log::Warning(std::string("UmengAnalysisControl: the client call failed: ") + error.what());
        reported = true;
    }
}

}  // namespace

UmengAnalysisControl::Config UmengAnalysisControl::CurrentConfig() {
    if (ConfigSource) return ConfigSource();
    GlobalSettingData& settings = GlobalSettingData::Instance();
    Config config;
    config.channel = settings.CurChanelId();
    // There are three outcomes: without an "Umeng" object appId stays unset, an object without a
    // text "appId" gives an empty string, and otherwise the id is taken. InitAnalysis returns
    // silently on the first and logs an error on the second.
    if (const std::optional<nlohmann::json> umeng = settings.HasDataByKey("Umeng")) {
        const auto appId = umeng->find("appId");
        config.appId = appId != umeng->end() && appId->is_string() ? appId->get<std::string>() : std::string();
    }
    return config;
}

void UmengAnalysisControl::InitAnalysis() {
    const Config config = CurrentConfig();
    if (!config.appId) return;
    if (config.appId->empty()) {
        engine::Log::Error(std::string("Umeng") + " SDK id 为空，功能未开启");
        return;
    }
    engine::Log::Info("UmengAnalysisControl: analytics on, channel " + config.channel);
    // AppKey and ChannelId are filled in after this test, so an editor run leaves them as they
    // were.
    if (EditorRun()) return;
    AppKey = *config.appId;
    ChannelId = config.channel;
    const bool log = GlobalSettingData::Instance().EnableAnalysisLog;
    CallClient("init", AppKey, ChannelId);
    CallClient("setLogEnabled", log);
}

void UmengAnalysisControl::SendEvent(const std::string& pKey, bool pLog) {
    if (!EditorRun()) CallClient("onEvent", pKey);
    if (pLog) engine::Log::Info("UmengAnalysisControl -> SendEvent: " + nlohmann::json{{pKey, ""}}.dump());
}

void UmengAnalysisControl::SendEventByValue(const std::string& pKey, const std::string& pValue, bool pLog) {
    if (!EditorRun()) CallClient("onEvent", pKey, pValue);
    if (pLog) engine::Log::Info("UmengAnalysisControl -> SendEventByValue: " + nlohmann::json{{pKey, pValue}}.dump());
}

void UmengAnalysisControl::SendEventByDic(const std::string& pKey, const std::map<std::string, std::string>& pDic,
                                          bool pLog) {
    if (!EditorRun()) {
        std::vector<std::string> keys, values;
        // The map is split into two lists in the same order, so keys[i] belongs to values[i]:
        // {"a": "1", "b": "2"} becomes ["a", "b"] and ["1", "2"].
        for (const auto& [key, value] : pDic) {
            keys.push_back(key);
            values.push_back(value);
        }
        CallClient("onEventObject", pKey, keys, values);
    }
    if (pLog) {
        nlohmann::json attributes(pDic);
        engine::Log::Info("UmengAnalysisControl -> SendEventByDic: " + nlohmann::json{{pKey, attributes}}.dump());
    }
}

void UmengAnalysisControl::PageBegin(const std::string& pKey, bool pLog) {
    if (!EditorRun()) CallClient("onPageStart", pKey);
    if (pLog) engine::Log::Info("UmengAnalysisControl -> PageBegin: " + pKey);
}

void UmengAnalysisControl::PageEnd(const std::string& pKey, bool pLog) {
    if (!EditorRun()) CallClient("onPageEnd", pKey);
    if (pLog) engine::Log::Info("UmengAnalysisControl -> PageEnd: " + pKey);
}

void UmengAnalysisControl::RegisterTemplates() {
    engine::Resources::RegisterTemplate("DefaultAnalysisPrefab", [](engine::Transform* pParent) {
        engine::GameObject* go = engine::GameObject::Create("DefaultAnalysisPrefab", pParent);
        go->AddComponent<UmengAnalysisControl>();
        return go;
    });
}
