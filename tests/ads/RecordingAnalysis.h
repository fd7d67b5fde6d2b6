/*
 * Writes each analytics call as one line of text, so a test can compare calls, their order and
 * their payloads as plain strings. Calls with a key go through Add; InitAnalysis and EndAnalysis
 * push their line directly and carry no log flag.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ZelAnalysisBase.h"
#include "engine/core/Component.h"

// An analytics back-end that records every call in one shared list, as
// "<call> <key> <payload as JSON> log=<0|1>".
class RecordingAnalysis : public engine::Component, public ZelAnalysis::ZelAnalysisBase {
public:
    // Shared by all instances and kept between tests, so a test has to clear it before counting.
    // Name tells the instances apart.
    static inline std::vector<std::string> Calls;
    std::string Name = "rec";

    void InitAnalysis() override { Calls.push_back(Name + " InitAnalysis"); }
    void SendEvent(const std::string& pKey, bool pLog) override { Add("SendEvent", pKey, nullptr, pLog); }
    void SendEventByValue(const std::string& pKey, const std::string& pValue, bool pLog) override {
        Add("SendEventByValue", pKey, pValue, pLog);
    }
    void SendEventByDic(const std::string& pKey, const std::map<std::string, std::string>& pDic, bool pLog) override {
        Add("SendEventByDic", pKey, nlohmann::json(pDic), pLog);
    }
    void EndAnalysis() override { Calls.push_back(Name + " EndAnalysis"); }
    void PageBegin(const std::string& pKey, bool pLog) override { Add("PageBegin", pKey, nullptr, pLog); }
    void PageEnd(const std::string& pKey, bool pLog) override { Add("PageEnd", pKey, nullptr, pLog); }

private:
    // A null payload is left out, while an empty map still prints as {}. Strings are dumped with
    // quotes: value v for key k gives: rec SendEventByValue k "v" log=1.
    void Add(const char* pCall, const std::string& pKey, const nlohmann::json& pPayload, bool pLog) {
        std::string line = Name + " " + pCall + " " + pKey;
        if (!pPayload.is_null()) line += " " + pPayload.dump();
        Calls.push_back(line + (pLog ? " log=1" : " log=0"));
    }
};
