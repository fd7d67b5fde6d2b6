#include "device/DeviceProfile.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "device/DeviceAdMediation.h"
#include "engine/core/JsonText.h"

namespace device {

using nlohmann::json;

json DeviceProfile::Defaults() {
    return json{
        // "auto": the player answers the dialog in a window; headless runs allow at once.
        // Also "ask", "allow", "deny" and "deny_forever".
        {"permissions", {{"answer", "auto"}, {"delay", 0.4}}},
        // Per login call, the code the SDK reports (the last one repeats); null never answers.
        // With "screen" the login screen shows and a returning player is logged in by itself
        // after "delay" seconds.
        {"login", {{"codes", json::array({0})}, {"delay", 0.6}, {"screen", true}}},
        // The exit dialog appears after "delay" seconds.
        {"exit", {{"delay", 0.2}}},
        // Time from a tap on a simulator screen to the SDK's callback.
        {"tap_delay", 0.15},
        // "safe_area": {"left", "top", "right", "bottom"}: the edges of the display the phone
        // covers, in pixels; left out, none.
        // The ad-mediation SDK: a healthy phone with good fill (entries in DeviceAdMediation).
        {"ads", DeviceAdMediation::Defaults()},
    };
}

void DeviceProfile::Reset() {
    std::lock_guard lock(m_Mutex);
    m_Data = Defaults();
    m_Calls.clear();
}

bool DeviceProfile::Load(const std::string& pPath, std::string& pError) {
    std::ifstream in(pPath, std::ios::binary);
    if (!in) {
        pError = "device profile " + pPath + ": can't be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    const std::optional<json> read = engine::JsonText::Parse(text.str(), why);
    const json parsed = read ? *read : json();
    if (!parsed.is_object()) {
        pError = "device profile " + pPath + ": not a JSON object; a healthy phone is simulated";
        return false;
    }
    if (!Merge(parsed, pError)) {
        pError = "device profile " + pPath + ": " + pError;
        return false;
    }
    return true;
}

bool DeviceProfile::Merge(const json& pPatch, std::string& pError) {
    if (!pPatch.is_object()) {
        pError = "the device profile change must be a JSON object";
        return false;
    }
    std::lock_guard lock(m_Mutex);
    for (const auto& [key, value] : pPatch.items()) {
        if (value.is_object() && m_Data[key].is_object()) {
            // Whole members are replaced, so a new list of per-call outcomes never mixes with the old.
            for (const auto& [member, inner] : value.items()) m_Data[key][member] = inner;
        } else {
            m_Data[key] = value;
        }
        m_Calls.erase(key);
    }
    return true;
}

json DeviceProfile::Entry(const std::string& pKey) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Data.find(pKey);
    return it == m_Data.end() ? json() : *it;
}

int DeviceProfile::NextCall(const std::string& pKey) {
    std::lock_guard lock(m_Mutex);
    return m_Calls[pKey]++;
}

double DeviceProfile::Seconds(const std::string& pKey, const std::string& pMember, double pDefault) const {
    json entry = Entry(pKey);
    const json* value = &entry;
    if (!pMember.empty()) {
        if (!entry.is_object() || !entry.contains(pMember)) return pDefault;
        value = &entry[pMember];
    }
    return value->is_number() && value->get<double>() >= 0 ? value->get<double>() : pDefault;
}

}  // namespace device
