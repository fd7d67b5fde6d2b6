/*
 * Holds the application's process-wide settings in one static record, which the static getters and
 * setters share without locking. The platform, window flag and language start from fixed defaults
 * and change only through their setters. Around that record sit stateless helpers that translate
 * language names and locales, and code that starts a browser or crashes the process on request.
 * Quitting is a flag: Quit raises it and returns, and it stays up until ClearQuitRequest.
 */
#include "engine/platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {
struct AppState {
    RuntimePlatform platform = RuntimePlatform::DesktopPlayer;
    SystemLanguage language = SystemLanguage::English;
    int targetFrameRate = 60;
    bool quit = false;
    bool window = false;
    std::function<bool(const std::string&)> opener;
};
AppState& State() {
    static AppState s;
    return s;
}

// Searched in both directions, by LanguageFromName and LanguageName, so a new language needs a row
// here or it reads as Unknown both ways.
const std::pair<SystemLanguage, const char*> kLanguageNames[] = {
    {SystemLanguage::English, "English"},
    {SystemLanguage::Chinese, "Chinese"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified"},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional"},
    {SystemLanguage::French, "French"},
    {SystemLanguage::German, "German"},
    {SystemLanguage::Italian, "Italian"},
    {SystemLanguage::Japanese, "Japanese"},
    {SystemLanguage::Korean, "Korean"},
    {SystemLanguage::Portuguese, "Portuguese"},
    {SystemLanguage::Russian, "Russian"},
    {SystemLanguage::Spanish, "Spanish"},
    {SystemLanguage::Dutch, "Dutch"},
    {SystemLanguage::Arabic, "Arabic"},
    {SystemLanguage::Turkish, "Turkish"},
    {SystemLanguage::Polish, "Polish"},
    {SystemLanguage::Swedish, "Swedish"},
    {SystemLanguage::Thai, "Thai"},
    {SystemLanguage::Vietnamese, "Vietnamese"},
    {SystemLanguage::Indonesian, "Indonesian"},
    {SystemLanguage::Unknown, "Unknown"},
};

// A true result means the xdg-open process was started, not that a page was shown; its exit status
// is not looked at.
bool LaunchBrowser(const std::string& pUrl) {
    // The URL is one argument vector entry: no shell ever parses it.
    const char* argv[] = {"xdg-open", pUrl.c_str(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    // posix_spawnp returns the error number itself, so the message is built from rc and not from
    // errno.
    if (rc != 0) {
        Log::Warning(std::string("could not start xdg-open: ") + std::strerror(rc));
        return false;
    }
    // Reap it in the background so no zombie stays behind.
    std::signal(SIGCHLD, SIG_IGN);
    return true;
}

// While this constructor runs, the object's dynamic type is still PureBase, so the virtual call
// made through Call finds the pure function and not PureDerived's override. Calling Pure through a
// separate member keeps the dispatch virtual; ForceCrash relies on this.
struct PureBase {
    PureBase() { Call(); }
    void Call() { Pure(); }
    virtual void Pure() = 0;
    virtual ~PureBase() = default;
};
struct PureDerived : PureBase {
    void Pure() override {}
};
}  // namespace

RuntimePlatform Application::platform() { return State().platform; }
void Application::SetPlatform(RuntimePlatform pPlatform) { State().platform = pPlatform; }
bool Application::hasWindow() { return State().window; }
void Application::SetHasWindow(bool pHasWindow) { State().window = pHasWindow; }
SystemLanguage Application::systemLanguage() { return State().language; }
void Application::SetSystemLanguage(SystemLanguage pLanguage) { State().language = pLanguage; }

SystemLanguage Application::LanguageFromName(const std::string& pName) {
    // The match is exact and case-sensitive: "French" is found, "french" gives Unknown.
    for (auto& [lang, name] : kLanguageNames)
        if (pName == name) return lang;
    return SystemLanguage::Unknown;
}

std::string Application::LanguageName(SystemLanguage pLanguage) {
    for (auto& [lang, name] : kLanguageNames)
        if (lang == pLanguage) return name;
    return "Unknown";
}

SystemLanguage Application::LanguageFromLocale(const std::string& pLocale) {
    // Drops the encoding and modifier: "zh_TW.UTF-8" becomes "zh_TW" and then code "zh", while
    // "de_DE@euro" becomes "de_DE" and then "de". Without a separator the whole string is kept.
    std::string l = pLocale.substr(0, pLocale.find_first_of(".@"));
    // These locales name no language, so they fall back to English and not to Unknown.
    if (l.empty() || l == "C" || l == "POSIX") return SystemLanguage::English;
    std::string code = l.substr(0, l.find('_'));
    if (code == "zh") {
        // Chinese is the one language where the region matters. Bare "zh" and "zh_CN" come out as
        // simplified, and the plain Chinese value is not produced here.
        if (l == "zh_TW" || l == "zh_HK" || l == "zh_MO") return SystemLanguage::ChineseTraditional;
        return SystemLanguage::ChineseSimplified;
    }
    static const std::pair<const char*, SystemLanguage> codes[] = {
        {"en", SystemLanguage::English}, {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
        {"it", SystemLanguage::Italian}, {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},
        {"pt", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian}, {"es", SystemLanguage::Spanish},
        {"nl", SystemLanguage::Dutch},   {"ar", SystemLanguage::Arabic},     {"tr", SystemLanguage::Turkish},
        {"pl", SystemLanguage::Polish},  {"sv", SystemLanguage::Swedish},    {"th", SystemLanguage::Thai},
        {"vi", SystemLanguage::Vietnamese}, {"id", SystemLanguage::Indonesian},
    };
    for (auto& [c, lang] : codes)
        if (code == c) return lang;
    return SystemLanguage::Unknown;
}

std::string Application::version() { return BALLSORT_VERSION; }
int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int pFps) { State().targetFrameRate = pFps; }

void Application::Quit() { State().quit = true; }
bool Application::quitRequested() { return State().quit; }
void Application::ClearQuitRequest() { State().quit = false; }

bool Application::OpenURL(const std::string& pUrl) {
    bool web = pUrl.rfind("http://", 0) == 0 || pUrl.rfind("https://", 0) == 0;
    if (!web) {
        Log::Warning("only http and https addresses are opened: " + pUrl);
        return false;
    }
    auto& s = State();
    // An empty std::function tests false, which is how clearing the opener brings the default
    // launcher back. A custom opener only receives addresses that passed the scheme check above.
    return s.opener ? s.opener(pUrl) : LaunchBrowser(pUrl);
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> pOpener) { State().opener = std::move(pOpener); }

bool Application::StartBrowser(const std::string& pUrl) { return LaunchBrowser(pUrl); }

// Names must match exactly; pOut is left untouched when false is returned.
bool Application::ParseCrashCategory(const std::string& pName, ForcedCrashCategory& pOut) {
    static const std::pair<const char*, ForcedCrashCategory> names[] = {
        {"AccessViolation", ForcedCrashCategory::AccessViolation},
        {"FatalError", ForcedCrashCategory::FatalError},
        {"Abort", ForcedCrashCategory::Abort},
        {"PureVirtualFunction", ForcedCrashCategory::PureVirtualFunction},
    };
    for (auto& [n, c] : names)
        if (pName == n) {
            pOut = c;
            return true;
        }
    return false;
}

// Must not return to its caller, as it is declared noreturn. raise can come back if SIGSEGV is
// ignored or its handler returns, so the abort at the end catches any case that falls out of the
// switch.
void Application::ForceCrash(ForcedCrashCategory pCategory) {
    Log::Error("forced crash requested");
    switch (pCategory) {
        case ForcedCrashCategory::AccessViolation: std::raise(SIGSEGV); break;
        case ForcedCrashCategory::FatalError: std::terminate();
        case ForcedCrashCategory::Abort: std::abort();
        case ForcedCrashCategory::PureVirtualFunction: {
            // Constructing the object is what triggers the crash; nothing needs to be called on
            // it.
            PureDerived d;
            (void)d;
            break;
        }
    }
    std::abort();
}

}  // namespace engine
