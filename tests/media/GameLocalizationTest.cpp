/*
 * Checks how texts are chosen, parsed, formatted and shown. The first lookup after a reset turns
 * the system language into a resource name, reads that resource through the load function and
 * keeps its entries; later lookups use what was kept. The fixture swaps in a load function that
 * serves strings from a map and counts reads, so tests can tell caching and fallback apart. Other
 * tests load a comma-separated table with one column per language, or add a view that puts a key's
 * text into a label or image. The localization state is static, so each test starts from a reset.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "media/GameLocalization.h"
#include "media/GameUILocalizeView.h"
#include "support/EngineFixture.h"

namespace {

using engine::SystemLanguage;

// Language resources served from memory, with a count of reads per name.
class LocalizationFixture : public EngineFixture {
protected:
    // The system language is saved before a test can change it. A reset leaves the load function
    // in place, which is why tests can reset in mid-run and still read from the map.
    void SetUp() override {
        EngineFixture::SetUp();
        m_System = engine::Application::systemLanguage();
        engine::Prefs::DeleteAll();
        GameLocalization::Reset();
        GameLocalization::loadFunction = [this](const std::string& pName) -> std::optional<std::string> {
            // Counted before the search, so a read of a missing resource shows up as well; the
            // fallback tests rely on that.
            ++reads[pName];
            auto it = files.find(pName);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
    }
    void TearDown() override {
        // The installed function captures this fixture, so it has to go before the fixture does.
        GameLocalization::loadFunction = nullptr;
        GameLocalization::Reset();
        engine::Prefs::DeleteAll();
        engine::Application::SetSystemLanguage(m_System);
        EngineFixture::TearDown();
    }
    // One resource per game resource name whose only text names it.
    void ServeEveryLanguage() {
        // Looking up "who" then returns the name of the resource that was loaded, for example
        // "language_fr".
        for (const char* name : {"language_en", "language_zh_hans", "language_ja", "language_ko", "language_ru",
                                 "language_fr", "language_it", "language_de", "language_es", "language_pt"})
            files[name] = std::string("who = ") + name + "\n";
    }

    std::map<std::string, std::string> files;
    std::map<std::string, int> reads;

private:
    SystemLanguage m_System = SystemLanguage::English;
};

TEST_F(LocalizationFixture, TheSystemLanguagePicksTheResourceAndTheGameLanguage) {
    struct Case {
        SystemLanguage system;
        const char* resource;
        GameLanguage language;
    };
    // All three Chinese settings share one resource, and languages without one of their own, such
    // as Dutch, get the English resource and English as the game language.
    const Case cases[] = {
        {SystemLanguage::English, "language_en", GameLanguage::English},
        {SystemLanguage::Chinese, "language_zh_hans", GameLanguage::ChineseSimplified},
        {SystemLanguage::ChineseSimplified, "language_zh_hans", GameLanguage::ChineseSimplified},
        {SystemLanguage::ChineseTraditional, "language_zh_hans", GameLanguage::ChineseSimplified},
        {SystemLanguage::Japanese, "language_ja", GameLanguage::Japanese},
        {SystemLanguage::Korean, "language_ko", GameLanguage::Korean},
        {SystemLanguage::Russian, "language_ru", GameLanguage::Russia},
        {SystemLanguage::French, "language_fr", GameLanguage::French},
        {SystemLanguage::Italian, "language_it", GameLanguage::Italien},
        {SystemLanguage::German, "language_de", GameLanguage::German},
        {SystemLanguage::Spanish, "language_es", GameLanguage::Spanish},
        {SystemLanguage::Portuguese, "language_pt", GameLanguage::Portuguese},
        {SystemLanguage::Dutch, "language_en", GameLanguage::English},
        {SystemLanguage::Arabic, "language_en", GameLanguage::English},
        {SystemLanguage::Unknown, "language_en", GameLanguage::English},
    };
    ServeEveryLanguage();
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::Application::LanguageName(c.system));
        // Without the reset, the first case's texts would stay loaded and every later case would
        // see them.
        GameLocalization::Reset();
        engine::Application::SetSystemLanguage(c.system);
        // The lookup has to come first: it triggers the load that sets the game language and
        // stores the resource name checked below.
        EXPECT_EQ(GameLocalization::Get("who"), c.resource);
        EXPECT_EQ(GameLocalization::gameLanguage, c.language);
        EXPECT_EQ(engine::Prefs::GetString("Language"), c.resource);
    }
}

TEST_F(LocalizationFixture, TheStoredLanguageDoesNotOverrideTheSystemLanguage) {
    ServeEveryLanguage();
    // This value is written by a load but does not steer the next one, so German stored here loses
    // to the Korean system setting.
    engine::Prefs::SetString("Language", "language_de");
    engine::Application::SetSystemLanguage(SystemLanguage::Korean);
    EXPECT_EQ(GameLocalization::Get("who"), "language_ko");
}

TEST_F(LocalizationFixture, TheResourceIsReadOnceAndNotAgainWhenTheSystemLanguageChanges) {
    ServeEveryLanguage();
    engine::Application::SetSystemLanguage(SystemLanguage::French);
    for (int i = 0; i < 5; ++i) GameLocalization::Get("who");
    // French is already loaded by now, so the change has no effect until a reset; the zero count
    // for German confirms that nothing was even tried.
    engine::Application::SetSystemLanguage(SystemLanguage::German);
    EXPECT_EQ(GameLocalization::Get("who"), "language_fr");
    EXPECT_EQ(reads["language_fr"], 1);
    EXPECT_EQ(reads["language_de"], 0);
}

TEST_F(LocalizationFixture, DictionaryLookups) {
    // Each line tests one parsing rule: a byte order mark before a comment, trimming around key
    // and text, a split at the first equals sign only, a written \n turned into a line break, a
    // carriage return dropped, and a repeated key whose later text wins.
    files["language_en"] =
        "\xEF\xBB\xBF// a comment line\n"
        "plain = Hello\n"
        "  spaced   =   Hi there  \n"
        "both = Desktop\n"
        "both Mobile = Phone\n"
        "eq = a = b\n"
        "lines = one\\ntwo\r\n"
        "later = first\n"
        "later = second\n"
        "no equals sign here\n"
        "= no key\n"
        "count = {0:D3} of {1}\n";
    struct Case {
        const char* key;
        const char* text;
    };
    // A " Mobile" entry outranks the plain key, so "both" gives "Phone". A key without an entry
    // comes back unchanged, which is also how the comment line proves that it was not stored.
    const Case cases[] = {
        {"plain", "Hello"},    {"spaced", "Hi there"}, {"both", "Phone"},           {"eq", "a = b"},
        {"lines", "one\ntwo"}, {"later", "second"},    {"missing", "missing"},
        {"// a comment line", "// a comment line"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameLocalization::Get(c.key), c.text) << c.key;
    // D3 pads 7 to "007", while a string value goes in as it is. On the next line the key has no
    // entry, so the key itself serves as the format.
    EXPECT_EQ(GameLocalization::Format("count", {7, "ten"}), "007 of ten");
    EXPECT_EQ(GameLocalization::Format("unknown {0}", {3}), "unknown 3");
    EXPECT_TRUE(GameLocalization::Exists("both"));
    EXPECT_FALSE(GameLocalization::Exists("missing"));
}

TEST_F(LocalizationFixture, CompositeFormats) {
    struct Case {
        const char* format;
        std::vector<GameFormatArg> values;
        GameLanguage language;
        const char* text;
    };
    // Halves round away from zero, so 2.5 gives "3", but 1.005f is stored slightly below 1.005 and
    // gives "1.00". N0 groups digits with the game language's separator. A placeholder with no
    // matching value, no number or no closing brace is left as written, and doubled braces become
    // single ones.
    const Case cases[] = {
        {"{0}_{1}", {"SessionNum", 3}, GameLanguage::English, "SessionNum_3"},
        {"{0}_{1:F0}", {"UsedTime", 95.6}, GameLanguage::English, "UsedTime_96"},
        {"{0:F0}", {2.5}, GameLanguage::English, "3"},
        {"{0:F2}", {1.005f}, GameLanguage::English, "1.00"},
        {"_Water/water_{0:D3}", {7}, GameLanguage::English, "_Water/water_007"},
        {"{0:N0}", {1234567}, GameLanguage::English, "1,234,567"},
        {"{0:N0}", {1234567}, GameLanguage::German, "1.234.567"},
        {"{0:N0}", {1234}, GameLanguage::French, "1\u00A0234"},
        {"{0:N0}", {-999}, GameLanguage::English, "-999"},
        {"{{literal}} {0}", {1}, GameLanguage::English, "{literal} 1"},
        {"{2} {x} {0", {1}, GameLanguage::English, "{2} {x} {0"},
    };
    for (const Case& c : cases) {
        // Set directly because FormatText takes the format itself rather than a key; only the
        // digit separators depend on the language here.
        GameLocalization::gameLanguage = c.language;
        EXPECT_EQ(GameLocalization::FormatText(c.format, c.values), c.text) << c.format;
    }
}

TEST_F(LocalizationFixture, AMissingOrBrokenLanguageFallsBackToEnglishOnceWithOneLine) {
    struct Case {
        const char* name;
        std::optional<std::string> french;
        const char* problem;
    };
    // Four ways for a resource to be unusable. The byte E9 followed by a line break is not valid
    // UTF-8, and C3 at the very end is a lead byte whose second byte never comes.
    const Case cases[] = {
        {"missing", std::nullopt, "is missing"},
        {"not UTF-8", std::string("txt = caf\xE9\n"), "is not UTF-8 text"},
        {"no entries", std::string("// only a comment\n\n"), "holds no text"},
        {"cut in a character", std::string("txt = caf\xC3"), "is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the loaded texts and the read counts are cleared, so the counts of one below belong
        // to this case alone.
        GameLocalization::Reset();
        reads.clear();
        files.clear();
        files["language_en"] = "txt = English text\n";
        if (c.french) files["language_fr"] = *c.french;
        engine::Application::SetSystemLanguage(SystemLanguage::French);
        LogCapture log;
        // Four lookups but one read of each resource: the failed French load is remembered
        // together with its English replacement.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(GameLocalization::Get("txt"), "English text");
        EXPECT_EQ(reads["language_fr"], 1);
        EXPECT_EQ(reads["language_en"], 1);
        int errors = 0;
        for (auto& [level, line] : log.lines)
            if (level == engine::LogLevel::Error) {
                // Only error lines are counted, and the exact wording is compared, so a second
                // report from a later lookup would fail the test.
                ++errors;
                EXPECT_EQ(line, std::string("GameLocalization: the language resource language_fr ") + c.problem +
                                    "; using language_en");
            }
        EXPECT_EQ(errors, 1);
    }
}

TEST_F(LocalizationFixture, WithoutAnyResourceKeysShowAsThemselves) {
    // Nothing is served in this test, so both the Japanese resource and the English fallback are
    // missing. The second lookup must not try again, hence the single read below.
    engine::Application::SetSystemLanguage(SystemLanguage::Japanese);
    LogCapture log;
    EXPECT_EQ(GameLocalization::Get("txt_btn_yes"), "txt_btn_yes");
    EXPECT_EQ(GameLocalization::Get("txt_btn_yes"), "txt_btn_yes");
    EXPECT_TRUE(log.Contains("language_en is missing; texts show their keys"));
    EXPECT_EQ(reads["language_ja"], 1);
}

TEST_F(LocalizationFixture, TableSelectsAColumnAndFallsBackToTheDictionaryForOtherKeys) {
    // Besides plain rows this holds a row without a French cell, a quoted key containing a comma,
    // doubled quotes that stand for one, a row without a key, a row with a key only, and a
    // repeated key.
    files["GameLocalization"] =
        "Key,English,French\n"
        "hello,Hello,Bonjour\n"
        "short,Only English\n"
        "both,Desktop,Bureau\n"
        "both Mobile,Phone,Portable\n"
        "\"quoted, key\",\"A, B\",\"C \"\"D\"\"\"\n"
        ",ignored,ignored\n"
        "lonely\n"
        "hello,Hi,Salut\n";
    LogCapture log;
    ASSERT_TRUE(GameLocalization::LoadCSV(files["GameLocalization"]));
    EXPECT_TRUE(log.Contains("Localization key 'hello' is already present"));
    EXPECT_EQ(GameLocalization::mLanguages, (std::vector<std::string>{"English", "French"}));
    // The header row is stored as an entry too, under "KEY" in capitals, with the language names
    // as its cells.
    EXPECT_EQ(GameLocalization::mDictionary.at("KEY"), GameLocalization::mLanguages);
    EXPECT_EQ(GameLocalization::mDictionary.count(""), 0u);
    EXPECT_EQ(GameLocalization::mDictionary.count("lonely"), 0u);

    GameLocalization::localizationHasBeenSet = true;
    GameLocalization::SetLanguage("French");
    // Columns are counted from zero after the key column, so English is 0 and French is 1.
    EXPECT_EQ(GameLocalization::mLanguageIndex, 1);
    EXPECT_EQ(engine::Prefs::GetString("Language"), "French");
    struct Case {
        const char* key;
        const char* text;
    };
    // "hello" gives "Salut" because the later row wins despite the logged complaint. "short" has
    // no French cell and shows its key instead of borrowing the English text.
    for (const Case& c : {Case{"hello", "Salut"}, Case{"both", "Portable"}, Case{"quoted, key", "C \"D\""},
                          Case{"short", "short"}, Case{"absent", "absent"}})
        EXPECT_EQ(GameLocalization::Get(c.key), c.text) << c.key;
    GameLocalization::SetLanguage("English");
    EXPECT_EQ(GameLocalization::Get("short"), "Only English");
}

TEST_F(LocalizationFixture, TableRefusesNoBytesAndAOneCellHeader) {
    EXPECT_FALSE(GameLocalization::LoadCSV(std::nullopt));
    // A header needs at least one language beside the key column; a refused table leaves the
    // dictionary empty.
    EXPECT_FALSE(GameLocalization::LoadCSV(std::string("Key\nhello\n")));
    EXPECT_FALSE(GameLocalization::LoadCSV(std::string("")));
    EXPECT_TRUE(GameLocalization::mDictionary.empty());
}

TEST_F(LocalizationFixture, KnownLanguagesComeFromThePackagedTableWhenThereIsOne) {
    // No table is loaded by hand here: asking for the known languages reads the resource of this
    // name through the load function.
    files["GameLocalization"] = "Key,English,German\nhello,Hello,Hallo\n";
    EXPECT_EQ(GameLocalization::knownLanguages(), (std::vector<std::string>{"English", "German"}));
}

// A UI text bound to a key, on an object that is active from the start.
engine::Text* BoundText(const std::string& pKey, std::vector<std::string> pSuffixes = {}) {
    auto* go = engine::GameObject::CreateUI("Label");
    auto* text = go->AddComponent<engine::Text>();
    // Set before the view is added, because on an active object the view replaces the text while
    // it is being added; doing it afterwards would overwrite the result.
    text->SetText("template");
    go->AddComponent<GameUILocalizeView>(pKey, std::move(pSuffixes));
    return text;
}

TEST_F(LocalizationFixture, ViewShowsTheKeysTextWhenFirstEnabledOnly) {
    files["language_en"] = "title = Skins\nA = first\nB = second\ntemplate = from template\n";
    engine::Text* text = BoundText("title");
    EXPECT_EQ(text->text(), "Skins");
    Frames(1);
    text->SetText("changed");
    // Switching the object off and on enables the view a second time, and the text set by hand
    // must survive that.
    text->gameObject()->SetActive(false);
    text->gameObject()->SetActive(true);
    EXPECT_EQ(text->text(), "changed");

    EXPECT_EQ(BoundText("")->text(), "from template");
    EXPECT_EQ(BoundText("unknown")->text(), "unknown");
}

TEST_F(LocalizationFixture, ViewOnAnImageShowsTheSpriteTheTextNames) {
    files["language_en"] = "flag = Icons/flag_en\n";
    // The looked-up text is a resource path, so the sprite must be registered under exactly that
    // path before the view is added.
    engine::Resources::Register<engine::Sprite>(
        "Icons/flag_en", std::make_shared<engine::Sprite>(*engine::Sprite::Create("flag_en", "flag_en.png", {64, 32})));
    auto* go = engine::GameObject::CreateUI("Flag");
    auto* image = go->AddComponent<engine::Image>();
    go->AddComponent<GameUILocalizeView>("flag");
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(image->sprite()->Name, "flag_en");
    // The sprite is 64 by 32, so the rectangle has to come out wider than it is tall.
    EXPECT_GT(go->rectTransform()->size().x, go->rectTransform()->size().y);
}

TEST_F(LocalizationFixture, ViewSuffixesAreChosenAtRandomAndKeptOnTheKey) {
    files["language_en"] = "tipA = text A\ntipB = text B\n";
    std::map<std::string, int> seen;
    // A fixed seed makes the 40 draws repeatable, so the check that both suffixes turn up cannot
    // fail by chance.
    GameUILocalizeView::SeedRandom(5);
    for (int i = 0; i < 40; ++i) {
        engine::Text* text = BoundText("tip", {"A", "B"});
        auto* view = text->gameObject()->GetComponent<GameUILocalizeView>();
        // The chosen suffix is appended to the view's own key, "tip" becoming "tipA" or "tipB", so
        // the key tells which text to expect.
        ASSERT_TRUE(view->key == "tipA" || view->key == "tipB") << view->key;
        EXPECT_EQ(text->text(), view->key == "tipA" ? "text A" : "text B");
        ++seen[view->key];
    }
    EXPECT_GT(seen["tipA"], 0);
    EXPECT_GT(seen["tipB"], 0);
}

}  // namespace

TEST_F(LocalizationFixture, PackagedLevelLabelsAndVersionLinesReadNaturally) {
    // Dropping the fixture's function sends reads to the packaged resources; the map is empty in
    // this test.
    GameLocalization::loadFunction = nullptr;
    struct Case {
        SystemLanguage system;
        std::string key;
        std::vector<GameFormatArg> values;
        std::string expected;
    };
    // Values are placed by index, so a translation may reorder them: the English countdown shows
    // the number before the cause, the Chinese one after it. The level 1200 appears without a
    // digit separator.
    const std::vector<Case> cases = {
        {SystemLanguage::ChineseSimplified, "txt_level_item", {12}, "第12关"},
        {SystemLanguage::ChineseTraditional, "txt_level_item", {3}, "第3关"},
        {SystemLanguage::English, "txt_level_item", {12}, "Level 12"},
        {SystemLanguage::Dutch, "txt_level_item", {1200}, "Level 1200"},
        {SystemLanguage::German, "txt_setting_version", {"1.4.2"}, "Version 1.4.2"},
        {SystemLanguage::Japanese, "txt_setting_version", {"1.4.2"}, "バージョン 1.4.2"},
        {SystemLanguage::English, "txt_start_version", {"1.4.2", 17, "Android", "ohayoo_main"},
         "v1.4.2 build 17 Android ohayoo_main"},
        {SystemLanguage::English, "txt_debug_version_line", {"1.4.2", 17, "Android", "ohayoo_main"},
         "v1.4.2 build17 Android ohayoo_main"},
        {SystemLanguage::ChineseSimplified, "txt_debug_crash_countdown", {"Abort", 5},
         "即将强制崩溃！原因：Abort 倒计时：5"},
        {SystemLanguage::English, "txt_debug_crash_countdown", {"Abort", 3}, "Forced crash in 3! Cause: Abort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        GameLocalization::Reset();
        engine::Application::SetSystemLanguage(c.system);
        EXPECT_EQ(GameLocalization::Format(c.key, c.values), c.expected);
    }
}
