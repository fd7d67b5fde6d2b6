// The app-info text as the platform configuration reads it (the packaged "appInfo" JSON): the
// current platform's object, its "Umeng" and "UnionAd" members and the weighted channel draw.
// The first byte picks the platform the build is packaged for; the rest is the app-info text.
#include <cstdlib>
#include <string>

#include "data/GlobalSettingData.h"
#include "engine/core/TextAssets.h"
#include "engine/platform/Prefs.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    static const bool ready = [] {
        fuzz::QuietLog();
        std::filesystem::create_directories(fuzz::ScratchFolder() + "/assets");
        engine::TextAssets::SetRoot(fuzz::ScratchFolder() + "/assets");
        return true;
    }();
    (void)ready;
    if (pSize == 0) return 0;
    static const char* const kPlatforms[] = {"XiaoMi", "Oppo", "Vivo", "GooglePlay", "EmptyPack", "QuTouTiao"};
    const std::string platform = kPlatforms[pData[0] % std::size(kPlatforms)];
    fuzz::WriteFile(fuzz::ScratchFolder() + "/assets/GlobalSettingData.json",
                    R"({"allPlatformItems": [{"curPlatform": ")" + platform + R"(", "isSelected": true}]})");
    fuzz::WriteFile(fuzz::ScratchFolder() + "/assets/appInfo.json", fuzz::Text(pData + 1, pSize - 1));

    engine::Prefs::DeleteAll();
    GlobalSettingData::Unload();
    GlobalSettingData& settings = GlobalSettingData::Instance();
    settings.AppInfoData();
    settings.CurPlatformData();
    settings.HasDataByKey("Umeng");
    settings.HasDataByKey("UnionAd");
    // A draw that picks a channel stores it, and the next start reads the same channel back. Rates
    // that add up to less than the draw's range may pick nothing; that start has no channel and
    // the next one draws again.
    const std::string channel = settings.CurChanelId();
    GlobalSettingData::Unload();
    if (!channel.empty() && GlobalSettingData::Instance().CurChanelId() != channel) std::abort();
    return 0;
}
