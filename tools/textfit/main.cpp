// Lays out every text key of the game in every language in the place that shows it, with the
// game's own text layout and fonts, and fails on a text that runs past its box, a character no
// font draws, a key a language lacks, a raw key on a screen or a key without a place.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/GameByteReader.h"
#include "data/GameData.h"
#include "app/GameInitSceneManager.h"
#include "app/GamePolicyPopup.h"
#include "app/GamePolicyServicePopup.h"
#include "app/GameStartScene.h"
#include "data/GameUnlockPopup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/core/TextAssets.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/player/EngineSystems.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TextMetrics.h"
#include "game/GameFtuePopup.h"
#include "game/GameResultPopup.h"
#include "game/GameScene.h"
#include "game/GameSettingPopup.h"
#include "game/GameSetup.h"
#include "game/GameStartPopItem.h"
#include "game/GameStartPopup.h"
#include "media/GameLocalization.h"
#include "media/GameUILocalizeView.h"
#include "ui/ZelConfirmPopup.h"
#include "ui/ZelCrashButton.h"
#include "ui/ZelTipMessage.h"
#include "ui/ZelVersionView.h"
#include "ui/ZelVersionText.h"
#include "ui/UiBuild.h"

#include <nlohmann/json.hpp>

namespace {

using engine::SystemLanguage;

// One text on a screen and how its content is made from the current language's texts.
struct Place {
    // Not owned: it points into the World's objects, so it is valid only until the World is reset
    // at the end of main.
    engine::Text* text;
    // Ticked off against the English keys, so that a key without a place is found, and named in
    // the fault lines.
    std::string key;
    std::string where;
    // Called again for each language, long after the place was added, so it must hold its own
    // copies of what it uses and look the text up anew each time.
    std::function<std::string()> content;
};

// The device languages the game is checked in: every game language once.
const std::vector<SystemLanguage> kLanguages = {
    SystemLanguage::English,  SystemLanguage::ChineseSimplified, SystemLanguage::ChineseTraditional,
    SystemLanguage::Japanese, SystemLanguage::Korean,            SystemLanguage::Russian,
    SystemLanguage::French,   SystemLanguage::Italian,           SystemLanguage::German,
    SystemLanguage::Spanish,  SystemLanguage::Portuguese,
};

// The canvas scales of a 540x960 and a 1080x1920 screen: glyph sizes round differently.
const float kScales[] = {540.0f / GameCanvasReferenceWidth, 1920.0f / GameCanvasReferenceHeight};

// Walks up the parents and puts each name in front, giving a path such as "Canvas/Panel/Title"
// that tells apart the many texts sharing a name.
std::string PathOf(engine::GameObject* pObject) {
    std::string path = pObject->name();
    for (engine::Transform* t = pObject->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name() + "/" + path;
    return path;
}

// Gives the first match when several texts share the name, and null when none has it. To reach a
// particular one of several, pass a root nearer to it, as addUnder does.
engine::Text* Named(engine::GameObject* pRoot, const std::string& pName) {
    for (engine::Text* text : pRoot->GetComponentsInChildren<engine::Text>(true))
        if (text->gameObject()->name() == pName) return text;
    return nullptr;
}

std::unordered_map<std::string, std::string> KeysOf(const std::string& pResource) {
    return GameByteReader(engine::TextAssets::Load(pResource)).ReadDictionary();
}

// The texts a state snapshot lists as shown: none may be a raw key or hold a character that no
// font draws (it would show as a box).
int CheckSnapshot(const std::string& pPath, const std::string& pLanguage) {
    std::ifstream in(pPath);
    const nlohmann::json snapshot = nlohmann::json::parse(in, nullptr, false);
    // Parsing runs with exceptions off, so a missing or malformed file arrives here as a discarded
    // value. It gives exit code 2, apart from the 1 that stands for a failed check.
    if (snapshot.is_discarded() || !snapshot.contains("objects")) {
        std::fprintf(stderr, "textfit: %s is not a state snapshot\n", pPath.c_str());
        return 2;
    }
    const SystemLanguage language = engine::Application::LanguageFromName(pLanguage);
    // Without a language name the text metrics keep the language they have.
    if (!pLanguage.empty()) engine::TextMetrics::SetLanguage(language);
    engine::FontLibrary::Source source("", 32);
    if (!source.real()) {
        std::fprintf(stderr, "textfit: no font can be opened, so nothing can be checked\n");
        return 1;
    }
    int faults = 0, texts = 0;
    for (const auto& object : snapshot["objects"]) {
        // Objects without a string text are passed over and not counted, so a snapshot made of
        // nothing else ends in the "no text at all" fault below.
        if (!object.contains("text") || !object["text"].is_string()) continue;
        const std::string text = object["text"].get<std::string>();
        const std::string path = object.value("path", std::string("?"));
        ++texts;
        // With position 0, rfind is a starts-with test: "txt_percent" is caught, while a text
        // holding "txt_" further in is not.
        if (text.rfind("txt_", 0) == 0) {
            std::printf("textfit: FAIL %s shows the raw key %s\n", path.c_str(), text.c_str());
            ++faults;
        }
        for (char32_t c : engine::TextLayout::Decode(text)) {
            // Control characters, the space and the two no-break spaces (U+00A0 and U+202F) leave
            // nothing visible, so a font without a glyph for them is no fault.
            if (c <= 0x20 || c == 0xA0 || c == 0x202F) continue;
            if (!engine::FontLibrary::HasGlyph(source.font(), c)) {
                std::printf("textfit: FAIL %s shows U+%04X, which no font draws\n", path.c_str(), unsigned(c));
                ++faults;
            }
        }
    }
    // A snapshot without texts would otherwise pass, as the loop above would have found nothing
    // wrong.
    if (texts == 0) {
        std::printf("textfit: FAIL %s shows no text at all\n", pPath.c_str());
        ++faults;
    }
    if (faults) return 1;
    std::printf("textfit: %s: %d texts, every character drawn\n", pPath.c_str(), texts);
    return 0;
}

}  // namespace

// Builds both scenes and every popup once, gathers the places that show a text, then rewrites and
// measures all of them for each language. Faults are collected rather than stopping the run, so
// one run lists them all; only a set-up that can't be measured returns early. The last sweep looks
// for texts that no place covers and reports those with a lowercase Latin letter, so a bare
// "12/30" passes.
int main(int argc, char** argv) {
    // textfit --snapshot FILE [--language NAME]: checks the texts a running game showed.
    if (argc >= 3 && std::string(argv[1]) == "--snapshot") {
        engine::Log::SetEcho(false);
        // The argument count is tested before argv[3] and argv[4] are read; with fewer arguments
        // or another option the name is empty and no language is set.
        return CheckSnapshot(argv[2], argc >= 5 && std::string(argv[3]) == "--language" ? argv[4] : "");
    }
    engine::World::Get().Reset();
    engine::InstallEngineSystems();
    engine::Screen::SetSize(540, 960);
    engine::Prefs::DeleteAll();
    SetUpGame();
    // The start scene is built first and its canvas kept over the game scene's load; its boot
    // routine never runs, as no frame passes before the game scene replaces it.
    engine::World::Get().LoadSceneNow(StartSceneIndex);
    engine::GameObject* startCanvas = engine::GameObject::Find("Canvas");
    if (startCanvas) {
        // The new name keeps the later search for "Canvas" from finding this one in place of the
        // game scene's, as both exist from then on.
        startCanvas->SetName("StartCanvas");
        startCanvas->DontDestroyOnLoad();
    }
    const int scene = GameSceneIndex;
    GameData::Instance().SetCurLevel(5);
    engine::World::Get().LoadSceneNow(scene);
    engine::World::Get().Frame(1.0f / 60.0f);
    // Has to come before the popups are built, because the consent popup is placed under this
    // canvas.
    if (!startCanvas) {
        std::fprintf(stderr, "textfit: the start scene has no canvas\n");
        return 1;
    }

    if (!engine::TextMetrics::FontAvailable()) {
        std::fprintf(stderr, "textfit: no font can be opened, so nothing can be measured\n");
        return 1;
    }

    engine::GameObject* popupRoot = engine::GameObject::Find("PopupRoot");
    if (!popupRoot) {
        std::fprintf(stderr, "textfit: the game scene has no popup root\n");
        return 1;
    }
    // Every screen that shows texts, built once; their texts are rewritten per language.
    std::vector<engine::GameObject*> screens;
    // The step sets t to null, so the body runs once. It makes the game scene's canvas the first
    // entry of screens, which addUnder relies on when it starts its search at screens.front().
    for (engine::Transform* t = engine::GameObject::Find("Canvas")->transform(); t; t = nullptr)
        screens.push_back(t->gameObject());
    auto* result = engine::Resources::Instantiate(GameResultPopup::TemplatePath, popupRoot->transform());
    auto* unlock = engine::Resources::Instantiate(GameUnlockPopup::TemplatePath, popupRoot->transform());
    auto* confirm = engine::Resources::Instantiate(ZelConfirmPopup::TemplatePath);
    auto* toast = engine::Resources::Instantiate(ZelTipMessage::TemplatePath);
    auto* consent = engine::Resources::Instantiate(GamePolicyServicePopup::TemplatePath, startCanvas->transform());
    auto* policy = engine::Resources::Instantiate(GamePolicyPopup::TemplatePath, popupRoot->transform());
    auto* levels = engine::Resources::Instantiate(GameStartPopup::TemplatePath, popupRoot->transform());
    auto* item = engine::Resources::Instantiate(GameStartPopItem::TemplatePath, popupRoot->transform());
    auto* settings = engine::Resources::Instantiate(GameSettingPopup::TemplatePath, popupRoot->transform());
    auto* ftue = engine::Resources::Instantiate(GameFtuePopup::TemplatePath, popupRoot->transform());
    screens.push_back(startCanvas);
    // After this loop no entry of screens is null, so the code below uses them without asking
    // again.
    for (engine::GameObject* screen : {result, unlock, confirm, toast, consent, policy, levels, item, settings, ftue}) {
        if (!screen) {
            std::fprintf(stderr, "textfit: a screen template is missing\n");
            return 1;
        }
        screens.push_back(screen);
    }

    std::vector<Place> places;
    // Texts that already have a place. The consent popup sits under the start canvas and is also a
    // screen itself, so its texts are met twice; this set gives them one place. The final sweep
    // uses it to tell which texts came through a key.
    std::set<engine::Text*> bound;
    for (engine::GameObject* screen : screens)
        for (GameUILocalizeView* view : screen->GetComponentsInChildren<GameUILocalizeView>(true))
            if (auto* text = view->gameObject()->GetComponent<engine::Text>(); text && !bound.count(text)) {
                // A copy, so that the closure stays valid without the view.
                const std::string key = view->key;
                places.push_back({text, key, PathOf(text->gameObject()), [key] { return GameLocalization::Get(key); }});
                bound.insert(text);
            }
    // Texts the screens write from code.
    auto add = [&](engine::GameObject* pScreen, const std::string& pName, const std::string& pKey,
                   std::function<std::string()> pContent) {
        // Unlike the loop above, this doesn't ask whether the text is bound already: one text may
        // get several places, each with its own key and content.
        if (engine::Text* text = Named(pScreen, pName)) {
            places.push_back({text, pKey, PathOf(text->gameObject()), std::move(pContent)});
            bound.insert(text);
        } else {
            std::printf("textfit: FAIL no text \"%s\" on %s for %s\n", pName.c_str(), pScreen->name().c_str(),
                        pKey.c_str());
        }
    };
    // The title is measured with a four-digit number behind it, since the two share one line of
    // text.
    add(result, "Title", "txt_mainpage_title", [] {
        return GameLocalization::FormatText("{0} {1}", {GameLocalization::Get("txt_mainpage_title"), 9999});
    });
    // 100 is the widest whole percentage up to the full bar.
    add(result, "FillProgressText", "txt_percent", [] { return GameLocalization::Format("txt_percent", {100}); });
    for (const char* type : {"ball", "container"}) {
        const std::string key = std::string("txt_unlock_title_") + type;
        // Both keys land on the same Title. That works because every place sets its own content
        // right before it is measured.
        add(unlock, "Title", key, [key] { return GameLocalization::Get(key); });
    }
    // The start scene's version line with a long build number, platform and channel.
    add(startCanvas, "VersionText", GameInitSceneManager::VersionKey, [] {
        return GameLocalization::Format(GameInitSceneManager::VersionKey,
                                        {"10.12.3", 100123, "QuTouTiao", "xiaomi_gamecenter"});
    });
    add(settings, "VersionText", GameSettingPopup::VersionKey,
        [] { return GameLocalization::Format(GameSettingPopup::VersionKey, {"10.12.3"}); });
    // Level items carry the widest level number of the level tables.
    int lastLevel = 1;
    // Starts from 1, so an empty level table still gives a number to show.
    for (const auto& entry : GameData::Instance().AllLevelDic) lastLevel = std::max(lastLevel, entry.first);
    // Times ten plus 8 adds one digit to the highest level: 120 is measured as 1208, which leaves
    // room for the tables to grow.
    add(item, "Label", GameStartPopup::ItemLabelKey,
        [lastLevel] { return GameLocalization::Format(GameStartPopup::ItemLabelKey, {lastLevel * 10 + 8}); });
    // The key is copied into a string inside the closure, which then owns it.
    for (const char* key : {GameFtuePopup::LiftTipKey, GameFtuePopup::DropTipKey})
        add(ftue, "TipText", key, [key = std::string(key)] { return GameLocalization::Get(key); });
    // The debug tools write their texts under the game screen's HUD: the crash-test countdown
    // with the longest crash kind name, and the version line with a long platform and channel.
    auto addUnder = [&](const std::string& pParent, const std::string& pKey, std::function<std::string()> pContent) {
        // The parent is looked up first because "Text" alone would be ambiguous on the game
        // screen; add then searches only below that parent.
        engine::GameObject* parent = nullptr;
        std::vector<engine::Transform*> open{screens.front()->transform()};
        // Depth first with an explicit stack, ending at the first match. The child pushed last is
        // taken first, so among objects of the same name the one found need not be the first in
        // the hierarchy.
        while (!open.empty() && !parent) {
            engine::Transform* t = open.back();
            open.pop_back();
            if (t->gameObject()->name() == pParent) parent = t->gameObject();
            for (engine::Transform* child : t->children()) open.push_back(child);
        }
        if (parent) {
            add(parent, "Text", pKey, std::move(pContent));
        } else {
            std::printf("textfit: FAIL no \"%s\" on the game screen for %s\n", pParent.c_str(), pKey.c_str());
        }
    };
    // Length is counted in bytes and only a longer name replaces the current one, so the first of
    // equally long names stays.
    std::string longestKind;
    for (engine::ForcedCrashCategory kind : engine::AllForcedCrashCategories)
        if (engine::Application::CrashCategoryName(kind).size() > longestKind.size())
            longestKind = engine::Application::CrashCategoryName(kind);
    addUnder("CrashCountdown", ZelCrashButton::CountdownKey,
             [longestKind] { return GameLocalization::Format(ZelCrashButton::CountdownKey, {longestKind, 5}); });
    addUnder("VersionView", ZelVersionView::LineKey, [] {
        return GameLocalization::Format(ZelVersionView::LineKey, {"10.12.3", 100123, "QuTouTiao", "xiaomi_gamecenter"});
    });
    // The on-screen log's line of the crash test: one line across a 540-pixel-wide screen at
    // the log's text size for a 960-pixel-high one.
    engine::GameObject* logLine = engine::GameObject::CreateUI("ZelOnGUIDebug/Line0");
    // 540 less 16 leaves a box 524 wide. The object belongs to none of the screens, so the final
    // sweep doesn't visit it.
    logLine->rectTransform()->SetSizeDelta({540.0f - 16.0f, 30.0f});
    auto* logText = logLine->AddComponent<engine::Text>();
    logText->SetFontSize(19);
    // The path is written out by hand here, as the line stands alone and has no parents to walk.
    places.push_back({logText, ZelCrashButton::LogKey, "ZelOnGUIDebug/Line0", [longestKind] {
                          return GameLocalization::Format(ZelCrashButton::LogKey, {longestKind, 5});
                      }});
    for (const char* key : {"txt_rv_tip_not_ready", "txt_rv_tip_play_failed", "txt_tip_notenough_gold",
                            "txt_tip_notenough_gem"})
        add(toast, "Text", key, [key = std::string(key)] { return GameLocalization::Get(key); });

    int faults = 0;
    // Counts and goes on. The final exit code depends on this count, so a fault found from here on
    // has to be reported through it.
    auto fail = [&faults](const std::string& pLine) {
        std::printf("textfit: FAIL %s\n", pLine.c_str());
        ++faults;
    };

    // English is the yardstick for both the places and the other languages. An empty dictionary is
    // a fault in itself, because the loops over it would then have nothing to complain about.
    const auto english = KeysOf(GameLocalization::FallbackResource);
    if (english.empty()) fail(std::string(GameLocalization::FallbackResource) + " holds no text");
    // A set, since several places may show the same key and one is enough.
    std::set<std::string> placed;
    for (const Place& p : places) placed.insert(p.key);
    for (const auto& [key, text] : english)
        if (!placed.count(key)) fail("key " + key + " is shown nowhere the check knows of; give it a place");

    // Languages may share a text resource; its keys are then compared once, while the layout is
    // still checked for every language.
    std::set<std::string> checkedFiles;
    for (SystemLanguage system : kLanguages) {
        const std::string name = engine::Application::LanguageName(system);
        // The localization, the application's language and the text metrics are all switched
        // before any content is made; leaving one behind would measure one language's texts under
        // another's settings.
        GameLocalization::Reset();
        engine::Application::SetSystemLanguage(system);
        engine::TextMetrics::SetLanguage(system);
        const std::string resource = GameLocalization::ResourceName(GameLocalization::LanguageFor(system));
        if (checkedFiles.insert(resource).second) {
            const auto own = KeysOf(resource);
            for (const auto& [key, text] : english)
                if (!own.count(key)) fail(name + ": " + resource + " has no text for " + key);
            // The opposite direction is needed too: the check for places starts from the English
            // keys, so a key found only in this resource would go unnoticed there.
            for (const auto& [key, text] : own)
                if (!english.count(key)) fail(name + ": " + resource + " has " + key + ", which English lacks");
        }

        // The largest share of its box's width that a text takes in this language. It is only
        // reported, to show how near the texts come to the limit.
        float tightest = 0;
        std::string tightestWhere;
        for (const Place& p : places) {
            const std::string content = p.content();
            // A raw key gets this one fault and is not measured, as its size says nothing about
            // the real text.
            if (content.rfind("txt_", 0) == 0) {
                fail(name + ": " + p.where + " shows the raw key " + content);
                continue;
            }
            p.text->SetText(content);
            const engine::Vector2 box = p.text->gameObject()->rectTransform()->size();
            for (float scale : kScales) {
                const engine::TextLayoutResult layout = engine::TextMetrics::Layout(*p.text, scale);
                // Half a unit of slack for rounding of the glyph advances.
                const bool wide = layout.Size.x > box.x + 0.5f;
                // Height counts only once the text has wrapped. In a box 30 high, a single line of
                // 34 passes, while two such lines, 68 together, fail.
                const bool tall = layout.Lines.size() > 1 && layout.Size.y > box.y + 0.5f;
                if (wide || tall) {
                    // snprintf cuts a longer message to the buffer, so a long text may appear
                    // shortened in the report; the fault counts all the same.
                    char line[512];
                    std::snprintf(line, sizeof line,
                                  "%s: %s (%s) \"%s\" takes %.0f x %.0f in a %.0f x %.0f box at scale %.2f",
                                  name.c_str(), p.where.c_str(), p.key.c_str(), content.c_str(), layout.Size.x,
                                  layout.Size.y, box.x, box.y, scale);
                    fail(line);
                    // One report per place and language is enough, so the other scale is not tried
                    // after a failure.
                    break;
                }
                // Boxes without a width are left out, which also avoids dividing by zero. A text
                // that failed never gets here, so the share can pass 100% only by the half unit of
                // slack: 200.4 in a box of 200 gives 1.002.
                if (box.x > 0 && layout.Size.x / box.x > tightest) {
                    tightest = layout.Size.x / box.x;
                    tightestWhere = p.where + " (" + p.key + ")";
                }
            }
            // Opened at the first scale only: the question here is whether a glyph exists, not how
            // large it is.
            engine::FontLibrary::Source source(p.text->font(),
                                               engine::TextMetrics::PixelSize(p.text->fontSize(), kScales[0]));
            for (char32_t c : engine::TextLayout::Decode(content)) {
                if (c <= 0x20 || c == 0xA0 || c == 0x202F) continue;
                // Asked for every occurrence, so a missing character that appears three times in a
                // text counts as three faults.
                if (!engine::FontLibrary::HasGlyph(source.font(), c)) {
                    char line[256];
                    std::snprintf(line, sizeof line, "%s: %s (%s) U+%04X has no glyph in any font", name.c_str(),
                                  p.where.c_str(), p.key.c_str(), unsigned(c));
                    fail(line);
                }
            }
        }
        std::printf("textfit: %-18s %zu places, tightest %.0f%% of its width at %s\n", name.c_str(), places.size(),
                    tightest * 100, tightestWhere.c_str());
    }
    // Every text the screens show must have come through a key, but for the version label: the
    // build's version, the same in every language.
    for (engine::GameObject* screen : screens)
        for (engine::Text* text : screen->GetComponentsInChildren<engine::Text>(true))
            if (!bound.count(text) && !text->gameObject()->GetComponent<ZelVersionText>() &&
                text->text().find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
                fail("text \"" + text->text() + "\" at " + PathOf(text->gameObject()) + " has no key");

    // From here on the text pointers in places and bound must not be used; only the count of
    // faults is still read.
    engine::World::Get().Reset();
    if (faults) {
        std::printf("textfit: %d faults\n", faults);
        return 1;
    }
    std::printf("textfit: every text fits in every language\n");
    return 0;
}
