// The language resources as the localization reads them: the multi-language table
// ("GameLocalization") before a line "#dictionary#", the one-language dictionary after it.
// Every key each form yields is looked up and filled as a composite format, since the texts'
// placeholders come from the files too. The first byte picks the phone's language.
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "data/GameByteReader.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "fuzz/FuzzSupport.h"
#include "media/GameLocalization.h"

namespace {

void LookUpEvery(const std::string& pKey) {
    GameLocalization::Get(pKey);
    GameLocalization::Format(pKey, {7, "text", 2.5, -1234567});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    if (pSize == 0) return 0;
    const auto language = static_cast<engine::SystemLanguage>(pData[0] % 21);
    const auto [table, dictionary] = fuzz::SplitAt(fuzz::Text(pData + 1, pSize - 1), "#dictionary#\n");
    const std::string tableText(table), dictionaryText(dictionary);

    // The table form: every language the table names, every key in each.
    engine::Prefs::DeleteAll();
    GameLocalization::Reset();
    GameLocalization::loadFunction = [&](const std::string& pName) -> std::optional<std::string> {
        if (pName == GameLocalization::TableResource) return tableText;
        return std::nullopt;
    };
    engine::Application::SetSystemLanguage(language);
    for (const std::string& name : std::vector<std::string>(GameLocalization::knownLanguages())) {
        GameLocalization::SetLanguage(name);
        for (const auto& [key, texts] : GameLocalization::dictionary()) LookUpEvery(key);
    }

    // The dictionary form: the resource of the phone's language, or English.
    engine::Prefs::DeleteAll();
    GameLocalization::Reset();
    GameLocalization::loadFunction = [&](const std::string& pName) -> std::optional<std::string> {
        if (pName == GameLocalization::TableResource) return std::nullopt;
        return dictionaryText;
    };
    GameLocalization::InitLanguage();
    for (const auto& [key, text] : GameByteReader(std::optional<std::string>(dictionaryText)).ReadDictionary())
        LookUpEvery(key);
    GameLocalization::loadFunction = nullptr;
    return 0;
}
