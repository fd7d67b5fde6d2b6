#pragma once
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace device {

// How the simulated phone behaves: one JSON object whose top-level entries belong to the
// stand-ins ("permissions", "login", "exit", ...). Entries left out keep the defaults of a
// healthy phone. Each entry may list per-call outcomes; the stand-in asks for the n-th call's
// outcome with NextCall. Thread-safe.
class DeviceProfile {
public:
    // The defaults of a healthy phone.
    static nlohmann::json Defaults();

    // Back to the defaults, call counters cleared.
    void Reset();
    // Reads a profile file over the defaults; false with pError (the file, the reason) when it
    // can't be read or is not a JSON object, in which case the defaults stay.
    bool Load(const std::string& pPath, std::string& pError);
    // Merges pPatch (a JSON object) into the profile; each top-level entry it names starts
    // counting its calls again. False with pError when pPatch is not an object.
    bool Merge(const nlohmann::json& pPatch, std::string& pError);

    // A copy of the entry pKey (null when absent).
    nlohmann::json Entry(const std::string& pKey) const;
    // Counts one call of pKey and returns its number, from 0.
    int NextCall(const std::string& pKey);
    // A number member of an entry, or pDefault when missing or not a number.
    double Seconds(const std::string& pKey, const std::string& pMember, double pDefault) const;

private:
    mutable std::mutex m_Mutex;
    nlohmann::json m_Data = Defaults();
    std::map<std::string, int> m_Calls;
};

}  // namespace device
