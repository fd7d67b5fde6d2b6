#pragma once
#include <map>
#include <string>

namespace ZelAnalysis {

// A back-end of the analytics manager. pLog asks it to also write the event to the log.
class ZelAnalysisBase {
public:
    virtual ~ZelAnalysisBase() = default;
    // Starts the back-end.
    virtual void InitAnalysis() = 0;
    // An event without payload.
    virtual void SendEvent(const std::string& pKey, bool pLog) = 0;
    // An event with one text label.
    virtual void SendEventByValue(const std::string& pKey, const std::string& pValue, bool pLog) = 0;
    // An event with attributes.
    virtual void SendEventByDic(const std::string& pKey, const std::map<std::string, std::string>& pDic,
                                bool pLog) = 0;
    // Stops the back-end.
    virtual void EndAnalysis() = 0;
    // A screen became visible.
    virtual void PageBegin(const std::string& pKey, bool pLog) = 0;
    // A screen was left.
    virtual void PageEnd(const std::string& pKey, bool pLog) = 0;
};

}  // namespace ZelAnalysis
