/*
 * Tests how the packaged settings choose a platform and how that platform's app-info text yields a
 * channel id and keys. Instance keeps the record it loaded, so a test puts its texts in place,
 * calls Unload, and only then asks for Instance. A channel is drawn by weight once and kept in the
 * preferences, which is why loops over several configurations call Restart before each one. The
 * remaining tests feed broken, missing or deeply nested texts and check the fallback values and
 * log lines, including that no secret reaches the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GlobalSettingData.h"
#include "engine/core/TextAssets.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "support/GameFixture.h"

namespace {

// Settings and app-info texts laid over the packaged resources, as a build packaged with them.
class GlobalSettingDataTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::TextAssets::SetOverlayRoot(m_Overlay.path());
        GlobalSettingData::Unload();
    }
    // Overlay root, cached settings, draw source and platform are static state, so each is put
    // back here or the next test would inherit it.
    void TearDown() override {
        engine::TextAssets::SetOverlayRoot("");
        GlobalSettingData::Unload();
        GlobalSettingData::SetDrawSource({});
        engine::Application::SetPlatform(engine::RuntimePlatform::DesktopPlayer);
        GameFixture::TearDown();
    }
    // Packaged settings selecting pPlatform, and the app-info text pAppInfo.
    GlobalSettingData& Packaged(const std::string& pPlatform, const std::string& pAppInfo) {
        // The platform name is set into valid JSON, but pAppInfo is written as it stands, so a
        // caller can pass text that does not parse.
        m_Overlay.Write("GlobalSettingData.json",
                        R"({"allPlatformItems": [{"curPlatform": ")" + pPlatform + R"(", "isSelected": true}]})");
        m_Overlay.Write("appInfo.json", pAppInfo);
        // Without this, Instance would hand back the record loaded before the files were written.
        GlobalSettingData::Unload();
        return GlobalSettingData::Instance();
    }
    // Replaces the draw with a fixed number, which makes the weighted choice predictable. The
    // number is captured by value because the source outlives this call.
    static void DrawAlways(int pDraw) {
        GlobalSettingData::SetDrawSource([pDraw] { return pDraw; });
    }

    TempDir m_Overlay;
};

TEST_F(GlobalSettingDataTest, PackagedBuildSelectsXiaoMiWithItsChannelsAndCredentials) {
    // Nothing has been written to the overlay, so the packaged resources themselves are read.
    GlobalSettingData& settings = GlobalSettingData::Instance();
    ASSERT_NE(settings.CurPlatform(), nullptr);
    EXPECT_EQ(settings.CurPlatformType(), MultiPlatformType::XiaoMi);
    const nlohmann::json* info = settings.AppInfoData();
    ASSERT_NE(info, nullptr);
    for (const char* name : {"XiaoMi", "Oppo", "Vivo", "Ohayoo", "iOS", "GooglePlay", "EmptyPack"}) {
        ASSERT_TRUE(info->contains(name)) << name;
        const nlohmann::json& platform = (*info)[name];
        EXPECT_TRUE(platform["chanelIds"].is_array()) << name;
        for (const char* key : {"AppId", "AppKey", "AppSecret", "Umeng", "UnionAd"})
            EXPECT_TRUE(platform.contains(key)) << name << " " << key;
    }
    EXPECT_TRUE(info->at("PreLoadPrefabs").is_array());
}

// Weights are added up in list order, and the first channel whose running total reaches the draw
// wins. With 30 and 70, a draw of 30 still gives A and 31 gives B. Weights 20 and 20 total 40, so
// a draw of 41 chooses nothing. A draw of 0 gives the first channel even when its weight is 0.
TEST_F(GlobalSettingDataTest, ChannelDrawFollowsTheWeightsInOrder) {
    struct Case {
        const char* ids;
        int draw;
        std::string chosen;
    };
    const char* ab = R"([{"id": "A", "rate": 30}, {"id": "B", "rate": 70}])";
    const char* short20 = R"([{"id": "A", "rate": 20}, {"id": "B", "rate": 20}])";
    // A number written as text counts as that number, so A covers draws up to 50. B adds nothing,
    // and 51 falls to C.
    const char* texts = R"([{"id": "A", "rate": "50"}, {"id": "B", "rate": "half"}, {"id": "C", "rate": 50}])";
    const char* zero = R"([{"id": "A", "rate": 0}, {"id": "B", "rate": 100}])";
    const Case cases[] = {
        {ab, 0, "A"},       {ab, 30, "A"},     {ab, 31, "B"},      {ab, 100, "B"},
        {short20, 40, "B"}, {short20, 41, ""}, {short20, 100, ""}, {texts, 50, "A"},
        {texts, 51, "C"},   {texts, 100, "C"},  // "half" counts as 0
        {zero, 0, "A"},     {zero, 1, "B"},
    };
    for (const Case& c : cases) {
        // A channel stored by the previous case would be returned without a draw. The overlay root
        // is set again after the restart.
        Restart();
        engine::TextAssets::SetOverlayRoot(m_Overlay.path());
        DrawAlways(c.draw);
        GlobalSettingData& settings = Packaged("Oppo", std::string(R"({"Oppo": {"chanelIds": )") + c.ids + "}}");
        EXPECT_EQ(settings.CurChanelId(), c.chosen) << c.ids << " draw " << c.draw;
        EXPECT_EQ(engine::Prefs::GetString("GameCurChanelId"), c.chosen) << "an empty draw stores nothing";
        // The platform is recorded together with the channel, so a draw that chose nothing leaves
        // this key absent too.
        EXPECT_EQ(engine::Prefs::HasKey("LastSelectPlatform"), !c.chosen.empty());
        if (!c.chosen.empty()) {
            EXPECT_EQ(engine::Prefs::GetString("LastSelectPlatform"), "Oppo");
        }
    }
}

TEST_F(GlobalSettingDataTest, StoredChannelIsKeptWithoutDrawing) {
    int draws = 0;
    // The comma expression counts the call and then yields 10, which V1's weight of 100 covers.
    GlobalSettingData::SetDrawSource([&draws] { return ++draws, 10; });
    GlobalSettingData& settings = Packaged("Vivo", R"({"Vivo": {"chanelIds": [{"id": "V1", "rate": 100}]}})");
    EXPECT_EQ(settings.CurChanelId(), "V1");
    // Capturing starts after the first read, so the line checked below belongs to the second.
    LogCapture log;
    EXPECT_EQ(settings.CurChanelId(), "V1");
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(log.Contains("Chanel Id 已经存在 为[V1]"));
}

TEST_F(GlobalSettingDataTest, BrokenChannelConfigurationGivesPlaceholdersAndExactLines) {
    struct Case {
        std::string appInfo;
        std::string id;
        std::string line;
    };
    // Each stage of the lookup has its own placeholder: no channel key, a channel entry that is no
    // array, and no entry for the platform. Text that does not parse ends like a missing platform.
    const Case cases[] = {
        {R"({"Oppo": {"AppId": "1"}})", "None_EmptyChanelKey", "未发现平台[Oppo]的ChanelId配置，请检查appinfo文件！"},
        {R"({"Oppo": {"chanelIds": {"id": "A"}}})", "None_EmptyChanelArray",
         "平台[Oppo]的ChanelId配置不是数组，请检查appinfo文件！"},
        {R"({"Vivo": {}})", "None_EmptyPlatform", "未发现平台[Oppo]的配置，请检查appinfo文件！"},
        {R"(not json at all)", "None_EmptyPlatform", "未发现平台[Oppo]的配置，请检查appinfo文件！"},
    };
    for (const Case& c : cases) {
        Restart();
        engine::TextAssets::SetOverlayRoot(m_Overlay.path());
        LogCapture log;
        GlobalSettingData& settings = Packaged("Oppo", c.appInfo);
        EXPECT_EQ(settings.CurChanelId(), c.id) << c.appInfo;
        EXPECT_TRUE(log.Contains(c.line)) << c.appInfo;
        // A stored placeholder would be taken for a drawn channel on later reads and block the
        // draw.
        EXPECT_FALSE(engine::Prefs::HasKey("GameCurChanelId")) << "placeholders are never stored";
    }
}

TEST_F(GlobalSettingDataTest, DuplicateIdKeepsItsFirstWeight) {
    // The draw of 50 separates the outcomes: with A kept at 40 the total reaches 50 only at B,
    // whereas A at 60 or at 40 + 60 would have won.
    DrawAlways(50);
    LogCapture log;
    GlobalSettingData& settings = Packaged(
        "Oppo",
        R"({"Oppo": {"chanelIds": [{"id": "A", "rate": 40}, {"id": "A", "rate": 60}, {"id": "B", "rate": 60}]}})");
    EXPECT_EQ(settings.CurChanelId(), "B");
    EXPECT_TRUE(log.Contains("Chanel Id 出现重复，检查appinfo文件"));
}

TEST_F(GlobalSettingDataTest, MissingKeyIsLoggedAndAbsent) {
    GlobalSettingData& settings = Packaged("GooglePlay", R"({"GooglePlay": {"AppId": "g1"}})");
    LogCapture log;
    EXPECT_FALSE(settings.HasDataByKey("Umeng"));
    EXPECT_TRUE(log.Contains("当前平台[GooglePlay]未配置 Umeng 的key，功能未开启"));
    // The result is tested before it is dereferenced, since a missing key gives an empty one.
    ASSERT_TRUE(settings.HasDataByKey("AppId"));
    EXPECT_EQ(*settings.HasDataByKey("AppId"), "g1");
}

TEST_F(GlobalSettingDataTest, FirstSelectedItemIsThePlatform) {
    // Two items are marked as selected, so the order in the list decides and the later XiaoMi is
    // passed over.
    m_Overlay.Write("GlobalSettingData.json", R"({"allPlatformItems": [
        {"curPlatform": "Vivo", "isSelected": false}, {"curPlatform": "Oppo", "isSelected": true},
        {"curPlatform": "XiaoMi", "isSelected": true}]})");
    EXPECT_EQ(GlobalSettingData::Instance().CurPlatformType(), MultiPlatformType::Oppo);
}

TEST_F(GlobalSettingDataTest, BrokenSettingsOrAppInfoGiveOneClearErrorAndNoSecret) {
    struct Case {
        const char* settings;  // null: the file is missing
        const char* appInfo;
        const char* error;
    };
    // The third text breaks off after its secrets, so an error message that quoted its input would
    // expose them.
    const Case cases[] = {
        {nullptr, "{}", "the packaged settings \"GlobalSettingData\" are missing"},
        {"[1, 2", "{}", "the packaged settings \"GlobalSettingData\" are not a JSON object"},
        {R"({"allPlatformItems": [{"curPlatform": "XiaoMi", "isSelected": true}]})",
         R"({"XiaoMi": {"AppKey": "TOP-SECRET-KEY", "AppSecret": "TOP-SECRET" )",
         "the app-info text \"appInfo\" is not a JSON object"},
    };
    for (const Case& c : cases) {
        Restart();
        TempDir overlay;
        engine::TextAssets::SetOverlayRoot(overlay.path());
        if (c.settings) overlay.Write("GlobalSettingData.json", c.settings);
        overlay.Write("appInfo.json", c.appInfo);
        // Without packaged settings the record's defaults run; keep the packaged file out of reach.
        engine::TextAssets::SetRoot(overlay.path());
        // Unloading comes after both roots point at this case's directory, so the next Instance
        // reads from there.
        GlobalSettingData::Unload();
        LogCapture log;
        GlobalSettingData& settings = GlobalSettingData::Instance();
        // Called for what it logs; the returned data is not needed.
        settings.AppInfoData();
        EXPECT_TRUE(log.Contains(c.error)) << c.error;
        for (const auto& [level, line] : log.lines) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        if (!c.settings) {
            EXPECT_EQ(settings.CurPlatformType(), MultiPlatformType::GooglePlay) << "a new record's default";
        }
        // The shared root must leave this directory before overlay goes out of scope.
        engine::TextAssets::SetRoot(BALLSORT_ASSETS_DIR);
    }
}

TEST_F(GlobalSettingDataTest, DeeplyNestedSettingsOrAppInfoAreRefusedWithoutAQuote) {
    // The brackets balance, so the text is well-formed JSON and can be refused only for its depth.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string settings = R"({"allPlatformItems": [{"curPlatform": "XiaoMi", "isSelected": true}]})";
    const std::pair<std::string, std::string> cases[] = {
        {R"({"allPlatformItems": )" + deep + "}", "{}"},
        {settings, R"({"XiaoMi": {"AppKey": "TOP-SECRET-KEY", "Channels": )" + deep + "}}"},
    };
    for (const auto& [settingsText, appInfoText] : cases) {
        Restart();
        TempDir overlay;
        engine::TextAssets::SetOverlayRoot(overlay.path());
        overlay.Write("GlobalSettingData.json", settingsText);
        overlay.Write("appInfo.json", appInfoText);
        engine::TextAssets::SetRoot(overlay.path());
        GlobalSettingData::Unload();
        LogCapture log;
        GlobalSettingData::Instance().AppInfoData();
        EXPECT_TRUE(log.Contains("nested deeper than 64 levels"));
        for (const auto& [level, line] : log.lines) {
            // The input runs to 200000 brackets, so a short line shows that it was not copied into
            // the message.
            EXPECT_LT(line.size(), 300u);
            EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        }
        engine::TextAssets::SetRoot(BALLSORT_ASSETS_DIR);
    }
}

TEST_F(GlobalSettingDataTest, EditorRunForgetsAChannelDrawnUnderAnotherPlatform) {
    engine::Prefs::SetString("GameCurChanelId", "old");
    engine::Prefs::SetString("LastSelectPlatform", "Vivo");
    engine::Application::SetPlatform(engine::RuntimePlatform::Editor);
    // Loading alone triggers the comparison with LastSelectPlatform; no channel is asked for here.
    Packaged("Oppo", "{}");
    EXPECT_EQ(engine::Prefs::GetString("GameCurChanelId"), "");
    EXPECT_EQ(engine::Prefs::GetString("LastSelectPlatform"), "Oppo");

    Restart();
    engine::TextAssets::SetOverlayRoot(m_Overlay.path());
    // The same two values are seeded again, so the platform the program runs on is the only
    // difference from the first half.
    engine::Prefs::SetString("GameCurChanelId", "old");
    engine::Prefs::SetString("LastSelectPlatform", "Vivo");
    engine::Application::SetPlatform(engine::RuntimePlatform::DesktopPlayer);
    Packaged("Oppo", "{}");
    EXPECT_EQ(engine::Prefs::GetString("GameCurChanelId"), "old") << "a device run keeps the drawn channel";
}

// Some types have a display or version name that differs from their own, and the rest fall back to
// it. FromName matches case exactly and gives an empty result for an unknown name.
TEST(MultiPlatformTypeNames, DisplayAndVersionNames) {
    EXPECT_EQ(ExtensionMethods::GetName(MultiPlatformType::EmptyPack), "白包");
    EXPECT_EQ(ExtensionMethods::GetName(MultiPlatformType::P233), "233小游戏");
    EXPECT_EQ(ExtensionMethods::GetName(MultiPlatformType::XiaoMi), "XiaoMi");
    EXPECT_EQ(ExtensionMethods::GetVersionPlatform(MultiPlatformType::EmptyPack), "Empty");
    EXPECT_EQ(ExtensionMethods::GetVersionPlatform(MultiPlatformType::QuTouTiao), "QuTouTiao");
    EXPECT_EQ(ExtensionMethods::FromName("Ohayoo"), MultiPlatformType::Ohayoo);
    EXPECT_FALSE(ExtensionMethods::FromName("xiaomi"));
}

}  // namespace
