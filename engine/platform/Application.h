#pragma once
#include <functional>
#include <string>

namespace engine {

enum class RuntimePlatform { Android, DesktopPlayer, Editor };

// The device languages the game tells apart; Unknown for anything else.
enum class SystemLanguage {
    Unknown, English, Chinese, ChineseSimplified, ChineseTraditional, French, German, Italian, Japanese,
    Korean, Portuguese, Russian, Spanish, Dutch, Arabic, Turkish, Polish, Swedish, Thai, Vietnamese, Indonesian
};

// The kinds of forced crash the crash-test tool can trigger.
enum class ForcedCrashCategory { AccessViolation, FatalError, Abort, PureVirtualFunction };

// The running application: platform, language, version, frame rate, quitting, URLs.
class Application {
public:
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform pPlatform);
    static bool isMobilePlatform() { return platform() == RuntimePlatform::Android; }

    // Whether the player shows a window (false for headless runs and tests).
    static bool hasWindow();
    static void SetHasWindow(bool pHasWindow);

    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage pLanguage);
    // Language from a name such as "English" or "ChineseTraditional"; Unknown when not known.
    static SystemLanguage LanguageFromName(const std::string& pName);
    static std::string LanguageName(SystemLanguage pLanguage);
    // Language from a POSIX locale such as "zh_CN.UTF-8".
    static SystemLanguage LanguageFromLocale(const std::string& pLocale);

    static std::string version();
    static int targetFrameRate();
    static void SetTargetFrameRate(int pFps);

    // Requests a quit: at the end of the frame every component gets its quit step, then the
    // player exits cleanly.
    static void Quit();
    static bool quitRequested();
    static void ClearQuitRequest();

    // Opens an http or https URL in the system browser (xdg-open, started without a shell).
    // Anything else is refused and logged. Returns whether a browser was started.
    static bool OpenURL(const std::string& pUrl);
    // Replaces the launcher (tests, the phone simulator); the default is StartBrowser.
    // An empty function restores the default.
    static void SetUrlOpener(std::function<bool(const std::string&)> pOpener);
    // The default launcher: starts xdg-open with pUrl as its one argument, without a shell.
    static bool StartBrowser(const std::string& pUrl);

    // Crashes the process on purpose (crash reporting tests).
    [[noreturn]] static void ForceCrash(ForcedCrashCategory pCategory);
    static bool ParseCrashCategory(const std::string& pName, ForcedCrashCategory& pOut);
};

}  // namespace engine
