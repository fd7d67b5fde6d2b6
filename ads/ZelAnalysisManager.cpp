/*
 * Builds a list of analytics back-ends and repeats each event to all of them. Awake settles which
 * instance is live, and InitService then fills the list that the send methods walk. While the list
 * is empty, events are dropped without a message. The log switch is read from the settings at each
 * send, so a change applies from the next event.
 */
#include "ads/ZelAnalysisManager.h"

#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"

void ZelAnalysisManager::Awake() {
    // A second copy removes itself and leaves Instance alone; the test in OnDestroy then keeps the
    // first one registered.
    if (Instance && Instance != this) {
        Destroy(this);
        return;
    }
    Instance = this;
}

void ZelAnalysisManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void ZelAnalysisManager::InitService() { InitAnalysis(); }

void ZelAnalysisManager::InitAnalysis() {
    // Missing templates are skipped. This step must precede the search below, which finds the
    // back-ends among the new children.
    for (const std::string& path : AnalysisPrefabs)
        if (engine::Resources::HasTemplate(path)) engine::Resources::Instantiate(path, transform());
    AnalysisBases.clear();
    // The back-end interface is not an engine component, so each component is cast to it; those
    // that don't implement it give null and are passed over.
    for (engine::Component* component : gameObject()->GetComponentsInChildren<engine::Component>(true))
        if (auto* base = dynamic_cast<ZelAnalysis::ZelAnalysisBase*>(component)) AnalysisBases.push_back(base);
    if (AnalysisBases.empty()) {
        engine::Log::Error("ZelAnalysisManager -> InitAnalysis: 未发现事件组件，注意检查预设");
        return;
    }
    for (ZelAnalysis::ZelAnalysisBase* base : AnalysisBases) base->InitAnalysis();
}

bool ZelAnalysisManager::LogEnabled() { return GlobalSettingData::Instance().EnableAnalysisLog; }

void ZelAnalysisManager::SendEvent(const std::string& pKey) {
    const bool log = LogEnabled();
    for (auto* base : AnalysisBases) base->SendEvent(pKey, log);
}

void ZelAnalysisManager::SendEventByValue(const std::string& pKey, const std::string& pValue) {
    const bool log = LogEnabled();
    for (auto* base : AnalysisBases) base->SendEventByValue(pKey, pValue, log);
}

void ZelAnalysisManager::SendEventByDic(const std::string& pKey, const std::map<std::string, std::string>& pDic) {
    const bool log = LogEnabled();
    for (auto* base : AnalysisBases) base->SendEventByDic(pKey, pDic, log);
}

void ZelAnalysisManager::SendPageBegin(const std::string& pKey) {
    const bool log = LogEnabled();
    for (auto* base : AnalysisBases) base->PageBegin(pKey, log);
}

void ZelAnalysisManager::SendPageEnd(const std::string& pKey) {
    const bool log = LogEnabled();
    for (auto* base : AnalysisBases) base->PageEnd(pKey, log);
}

void ZelAnalysisManager::EndAnalysis() {
    for (auto* base : AnalysisBases) base->EndAnalysis();
}
