/*
 * Reads the packaged settings once and answers which platform the build runs as, what the app-info
 * text says about it and which channel id it uses. Instance parses the JSON into a record and
 * resets its caches; the platform choice and the app-info document are then worked out on first
 * use and kept. CurPlatformName is the key that ties the parts together, selecting the app-info
 * block that HasDataByKey and CurChanelId read. Bad input is logged and replaced by defaults, null
 * or a marker text instead of an exception, and a drawn channel id is kept in Prefs.
 */
#include "data/GlobalSettingData.h"

#include <cctype>
#include <charconv>
#include <random>
#include <utility>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/TextAssets.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"

using nlohmann::json;

namespace {

// The one record lives in a function-local static, created on first use and so independent of the
// start-up order of other statics.
std::unique_ptr<GlobalSettingData>& Loaded() {
    static std::unique_ptr<GlobalSettingData> loaded;
    return loaded;
}

// Holds no function until SetDrawSource provides one; CurChanelId then falls back to DefaultDraw.
GlobalSettingData::DrawSource& Draw() {
    static GlobalSettingData::DrawSource source;
    return source;
}

// Both ends are included, so there are 101 possible draws. The generator is seeded once and
// continues from call to call.
int DefaultDraw() {
    static std::mt19937 random{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 100)(random);
}

// Parses JSON text without letting any of it into a message: a parse error reports only
// where it happened, since the text may hold store credentials.
// Anything but an object comes back as null, with pWhere saying why.
json ParseQuietly(const std::string& pText, std::string& pWhere) {
    // Nesting is bounded before parsing: a deep value would overflow the stack of any reader
    // that walks it.
    if (engine::JsonText::NestingDepth(pText, engine::JsonText::kDefaultMaxDepth) > engine::JsonText::kDefaultMaxDepth) {
        // Only the limit is reported, not the text, and the null result tells the caller to use
        // its fallback.
        pWhere = "nested deeper than " + std::to_string(engine::JsonText::kDefaultMaxDepth) + " levels";
        return json();
    }
    try {
        json parsed = json::parse(pText);
        // An array or a bare number is valid JSON too, but the readers look up keys, so it takes
        // the failure path.
        if (parsed.is_object()) return parsed;
        pWhere = "another value";
    } catch (const json::parse_error& e) {
        pWhere = "at byte " + std::to_string(e.byte);
    } catch (const std::exception&) {
        // This broader handler has to follow the parse_error one, which would otherwise never be
        // reached.
        pWhere = "in its structure";
    }
    return json();
}

// A missing key is normal and leaves pOut untouched without a message; a value that can't be
// converted is logged. Fill pOut with its default before calling.
template <class T>
void Read(const json& pJson, const char* pKey, T& pOut, const std::string& pWhat) {
    auto it = pJson.find(pKey);
    if (it == pJson.end()) return;
    try {
        // A failed conversion throws before the assignment, so the old value survives. Numbers
        // convert between kinds without throwing: 3.7 read into an int becomes 3.
        pOut = it->get<T>();
    } catch (const std::exception&) {
        engine::Log::Error(pWhat + ": \"" + pKey + "\" has the wrong type; the default is kept");
    }
}

// The decimal integer a weight text holds; 0 when it holds anything else.
int ParseRate(const json& pRate) {
    // Weights may be written as "30" or 30; a number is turned into text so that both take the
    // same path. Other kinds end up as 0.
    std::string text = pRate.is_string() ? pRate.get<std::string>() : pRate.is_number() ? pRate.dump() : "";
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    // Has to come before the substr call, which would throw on a start position that wasn't found.
    if (first == std::string::npos) return 0;
    text = text.substr(first, last - first + 1);
    // from_chars rejects a leading plus sign, so "+30" is stripped to "30" first. A minus sign is
    // accepted.
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "30%" and "10.5" give 0, as does a number too large for
    // int.
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// A numeric id becomes its digits, so 101 and "101" count as the same channel in the duplicate
// check.
std::string IdText(const json& pId) {
    if (pId.is_string()) return pId.get<std::string>();
    if (pId.is_null()) return "";
    return pId.dump();
}

}  // namespace

// A failed load also stores a record, made of defaults, so the file isn't read again and the error
// isn't repeated until Unload.
GlobalSettingData& GlobalSettingData::Instance() {
    auto& loaded = Loaded();
    if (loaded) return *loaded;
    const auto text = engine::TextAssets::Load(AssetPath);
    std::string where;
    json parsed;
    if (!text) {
        engine::Log::Error("GlobalSettingData: the packaged settings \"GlobalSettingData\" are missing; a new record's defaults are used");
    } else if ((parsed = ParseQuietly(*text, where)).is_null()) {
        engine::Log::Error("GlobalSettingData: the packaged settings \"GlobalSettingData\" are not a JSON object (" + where +
                           "); a new record's defaults are used");
    }
    // If the text was missing or unusable, parsed is still null here and FromJson returns an
    // untouched default record.
    loaded = std::make_unique<GlobalSettingData>(FromJson(parsed));
    loaded->InitForRunning();
    return *loaded;
}

// References and pointers obtained from the old record become invalid; the next Instance call
// loads anew.
void GlobalSettingData::Unload() { Loaded().reset(); }

// Passing an empty function brings back the default random draw.
void GlobalSettingData::SetDrawSource(DrawSource pSource) { Draw() = std::move(pSource); }

// Builds a record without touching Prefs or the running state; InitForRunning does that
// separately.
GlobalSettingData GlobalSettingData::FromJson(const json& pJson) {
    GlobalSettingData s;
    if (!pJson.is_object()) return s;
    const std::string what = "GlobalSettingData";
    Read(pJson, "CurLanguage", s.CurLanguage, what);
    Read(pJson, "isDebugMode", s.isDebugMode, what);
    Read(pJson, "EnableGUIDebug", s.EnableGUIDebug, what);
    Read(pJson, "IsEmptyPackage", s.IsEmptyPackage, what);
    Read(pJson, "EnableAnalysisLog", s.EnableAnalysisLog, what);
    Read(pJson, "AppInfoTxt", s.AppInfoTxt, what);
    Read(pJson, "PolicyPageUrl", s.PolicyPageUrl, what);
    Read(pJson, "ServicePageUrl", s.ServicePageUrl, what);
    Read(pJson, "XiaoMiPrivacyPageUrl", s.XiaoMiPrivacyPageUrl, what);
    auto items = pJson.find("allPlatformItems");
    if (items == pJson.end()) return s;
    if (!items->is_array()) {
        engine::Log::Error(what + ": \"allPlatformItems\" is not an array; the defaults are kept");
        return s;
    }
    // Once the key holds an array, it replaces the default items entirely, even when it is empty
    // or its entries are skipped.
    s.allPlatformItems.clear();
    for (const json& entry : *items) {
        if (!entry.is_object()) {
            engine::Log::Error(what + ": a platform item is not an object; skipped");
            continue;
        }
        std::string name;
        Read(entry, "curPlatform", name, what);
        auto type = ExtensionMethods::FromName(name);
        if (!type) {
            engine::Log::Error(what + ": unknown platform \"" + name + "\"; the item is skipped");
            continue;
        }
        bool selected = false;
        Read(entry, "isSelected", selected, what);
        // The remaining fields keep the item's own defaults unless the entry names them.
        MultiPlatformItem item(*type, selected);
        Read(entry, "foldout", item.foldout, what);
        Read(entry, "bundleId", item.bundleId, what);
        Read(entry, "bundleVersion", item.bundleVersion, what);
        Read(entry, "iconFolder", item.iconFolder, what);
        Read(entry, "scriptingDefs", item.scriptingDefs, what);
        Read(entry, "CompanyName", item.CompanyName, what);
        Read(entry, "ProductName", item.ProductName, what);
        Read(entry, "bundleVersionCode", item.bundleVersionCode, what);
        Read(entry, "targetSdk", item.targetSdk, what);
        // Signing passwords belong to the build machine, never to the packaged settings.
        s.allPlatformItems.push_back(std::move(item));
    }
    return s;
}

// The caches are cleared first because the platform name read below would otherwise come from the
// earlier selection. Call this again after changing allPlatformItems or AppInfoTxt.
void GlobalSettingData::InitForRunning() {
    m_AppInfoLoaded = false;
    m_AppInfoData.reset();
    m_CurPlatformCached = false;
    m_CurPlatformIndex.reset();
    if (engine::Application::platform() != engine::RuntimePlatform::Editor) return;
    // Switching platforms in the editor forgets the channel drawn under the earlier one.
    const std::string name = CurPlatformName();
    if (LastSelectPlatform() != name) {
        engine::Prefs::SetString(ChanelIdKey, "");
        SetLastSelectPlatform(name);
    }
}

// The first selected item wins. Finding none is remembered too, so the list is searched once until
// InitForRunning resets the flag.
const MultiPlatformItem* GlobalSettingData::CurPlatform() {
    if (!m_CurPlatformCached) {
        m_CurPlatformCached = true;
        for (size_t i = 0; i < allPlatformItems.size(); ++i)
            if (allPlatformItems[i].isSelected) {
                // An index, unlike a pointer, stays meaningful when the vector reallocates or the
                // record is copied.
                m_CurPlatformIndex = i;
                break;
            }
    }
    // The list is public and may have shrunk since the index was stored.
    if (!m_CurPlatformIndex || *m_CurPlatformIndex >= allPlatformItems.size()) return nullptr;
    return &allPlatformItems[*m_CurPlatformIndex];
}

MultiPlatformType GlobalSettingData::CurPlatformType() {
    if (const MultiPlatformItem* item = CurPlatform()) return item->curPlatform;
    // This is asked for often, so the error is logged once per record.
    if (!m_NoPlatformLogged) {
        m_NoPlatformLogged = true;
        engine::Log::Error("GlobalSettingData: no platform is selected; the build runs as EmptyPack");
    }
    return MultiPlatformType::EmptyPack;
}

std::string GlobalSettingData::CurPlatformName() { return ExtensionMethods::EnumName(CurPlatformType()); }

// Success and failure are both remembered: after a failed load this returns null without reading
// again. The document stays owned by the record.
const json* GlobalSettingData::AppInfoData() {
    if (!m_AppInfoLoaded) {
        m_AppInfoLoaded = true;
        const auto text = engine::TextAssets::Load(AppInfoTxt);
        std::string where;
        json parsed;
        if (!text)
            engine::Log::Error("GlobalSettingData: the app-info text \"" + AppInfoTxt + "\" is missing; platform features stay off");
        else if ((parsed = ParseQuietly(*text, where)).is_null())
            engine::Log::Error("GlobalSettingData: the app-info text \"" + AppInfoTxt + "\" is not a JSON object (" + where +
                               "); platform features stay off");
        else
            m_AppInfoData = std::make_shared<json>(std::move(parsed));
    }
    return m_AppInfoData.get();
}

const json* GlobalSettingData::CurPlatformData() {
    const std::string name = CurPlatformName();
    if (const json* info = AppInfoData()) {
        auto it = info->find(name);
        // An entry that isn't an object is treated like a missing one. The returned pointer leads
        // into the cached document and lasts as long as it does.
        if (it != info->end() && it->is_object()) return &*it;
    }
    engine::Log::Error("未发现平台[" + name + "]的配置，请检查appinfo文件！");
    return nullptr;
}

std::optional<json> GlobalSettingData::HasDataByKey(const std::string& pKey) {
    const json* platform = CurPlatformData();
    if (!platform) return std::nullopt;
    auto it = platform->find(pKey);
    // Returns a copy the caller may keep. A key whose value is JSON null still counts as
    // configured.
    if (it != platform->end()) return *it;
    engine::Log::Error("当前平台[" + CurPlatformName() + "]未配置 " + pKey + " 的key，功能未开启");
    return std::nullopt;
}

std::string GlobalSettingData::CurChanelId() {
    const std::string name = CurPlatformName();
    const std::string stored = engine::Prefs::GetString(ChanelIdKey, "");
    // A stored id wins over the configured weights, so the channel stays the same across runs and
    // later weight changes don't move it.
    if (!stored.empty()) {
        engine::Log::Info("Chanel Id 已经存在 为[" + stored + "]");
        SetLastSelectPlatform(name);
        return stored;
    }
    const json* platform = CurPlatformData();
    // The marker texts returned on these failures aren't stored, so a later call tries again once
    // the configuration is readable.
    if (!platform) return "None_EmptyPlatform";
    auto ids = platform->find("chanelIds");
    if (ids == platform->end()) {
        engine::Log::Error("未发现平台[" + name + "]的ChanelId配置，请检查appinfo文件！");
        return "None_EmptyChanelKey";
    }
    if (!ids->is_array()) {
        engine::Log::Error("平台[" + name + "]的ChanelId配置不是数组，请检查appinfo文件！");
        return "None_EmptyChanelArray";
    }
    std::vector<std::pair<std::string, int>> weights;
    for (const json& entry : *ids) {
        if (!entry.is_object()) continue;
        const std::string id = IdText(entry.value("id", json()));
        const int rate = ParseRate(entry.value("rate", json()));
        bool repeated = false;
        // The first entry with an id keeps its weight; a repeated one is dropped, not added to it.
        for (const auto& [known, weight] : weights) repeated = repeated || known == id;
        if (repeated) {
            engine::Log::Warning("Chanel Id 出现重复，检查appinfo文件");
            continue;
        }
        weights.emplace_back(id, rate);
    }
    const int r = Draw() ? Draw()() : DefaultDraw();
    // Wider than the int weights, so adding them up doesn't overflow.
    long long sum = 0;
    for (const auto& [id, weight] : weights) {
        sum += weight;
        // Picks the first entry whose running total reaches the draw. With weights 30 and 70,
        // draws 0 to 30 choose the first and 31 to 100 the second.
        if (sum >= r) {
            engine::Log::Info("随机到了 Chanel Id 为[" + id + "]");
            engine::Prefs::SetString(ChanelIdKey, id);
            SetLastSelectPlatform(name);
            return id;
        }
    }
    // Reached when the weights add up to less than the draw, such as 20 + 30 against 80, or when
    // the list is empty. Nothing is stored, so the next call draws again.
    return "";
}

std::string GlobalSettingData::LastSelectPlatform() { return engine::Prefs::GetString(LastSelectPlatformKey, ""); }

// Written by InitForRunning and CurChanelId, so that the editor can tell which platform the stored
// channel belongs to.
void GlobalSettingData::SetLastSelectPlatform(const std::string& pName) {
    engine::Prefs::SetString(LastSelectPlatformKey, pName);
}
