#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/MultiPlatformItem.h"
#include "data/MultiPlatformType.h"

// The build's packaged settings, loaded from the resource "GlobalSettingData" (JSON): the
// selected platform, the debug switches, the page addresses and the name of the app-info
// text, which carries per platform the channel ids with their weights and the SDK keys. Also
// draws this installation's channel id once and keeps it in the stored settings. Missing or
// broken configuration is logged and the features concerned stay off; the game still starts.
// Store credentials are never written to the log. Main thread only.
class GlobalSettingData {
public:
    // Resource path of the packaged settings.
    static constexpr const char* AssetPath = "GlobalSettingData";
    // Stored keys of the drawn channel and of the platform it was drawn under.
    static constexpr const char* ChanelIdKey = "GameCurChanelId";
    static constexpr const char* LastSelectPlatformKey = "LastSelectPlatform";

    // The loaded settings: on first use reads the packaged asset and prepares it for running.
    static GlobalSettingData& Instance();
    // Forgets the loaded settings; the next Instance() reads the asset again (tests, overlays).
    static void Unload();
    // A record read from the settings JSON; members left out keep the defaults of a new
    // record, members of the wrong type are logged and skipped.
    static GlobalSettingData FromJson(const nlohmann::json& pJson);

    // Where the channel draw takes its number from 0 to 100; the default is uniform.
    using DrawSource = std::function<int()>;
    static void SetDrawSource(DrawSource pSource);

    // Display language of the build (not read by the game).
    std::string CurLanguage = "ChineseSimplified";
    // Debug build: debug buttons and developer shortcuts answer.
    bool isDebugMode = false;
    // The on-screen debug log.
    bool EnableGUIDebug = false;
    // A build without ads: rewarded videos count as ready and granted.
    bool IsEmptyPackage = false;
    // The analytics calls' log switch.
    bool EnableAnalysisLog = false;
    // One item per configured platform; the first selected one is built.
    std::vector<MultiPlatformItem> allPlatformItems{{MultiPlatformType::iOS, false}, {MultiPlatformType::GooglePlay, true}};
    // Resource path of the app-info JSON.
    std::string AppInfoTxt = "appInfo";
    // The pages the consent screens open.
    std::string PolicyPageUrl = "https://ballsort.example.com/privacy-policy.html";
    std::string ServicePageUrl = "https://ballsort.example.com/service-agreement.html";
    std::string XiaoMiPrivacyPageUrl = "https://gamecenter.example.com/sdk-privacy/zh_CN.html";

    // Clears the caches; in an editor run also forgets a channel drawn under another platform.
    void InitForRunning();
    // The first selected platform item; null when none is selected.
    const MultiPlatformItem* CurPlatform();
    // The selected platform; EmptyPack (logged once) when none is selected.
    MultiPlatformType CurPlatformType();
    // The parsed app-info JSON; null (logged) when it is missing or not a JSON object.
    const nlohmann::json* AppInfoData();
    // The app-info member of the current platform; null (logged) when there is none.
    const nlohmann::json* CurPlatformData();
    // The member pKey of the current platform's object; nullopt (logged) when it is missing.
    std::optional<nlohmann::json> HasDataByKey(const std::string& pKey);
    // This installation's channel id: the stored one, else a weighted draw that is stored.
    std::string CurChanelId();

private:
    std::string CurPlatformName();
    static std::string LastSelectPlatform();
    static void SetLastSelectPlatform(const std::string& pName);

    bool m_AppInfoLoaded = false;
    std::shared_ptr<nlohmann::json> m_AppInfoData;
    bool m_CurPlatformCached = false;
    std::optional<size_t> m_CurPlatformIndex;
    bool m_NoPlatformLogged = false;
};
