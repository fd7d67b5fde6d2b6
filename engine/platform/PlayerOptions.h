#pragma once
#include <optional>
#include <string>

namespace engine {

// The desktop player's command-line options.
struct PlayerOptions {
    bool headless = false;
    std::optional<double> fixedDt;
    std::optional<long long> frames;
    std::string dataDir;
    std::string script;
    std::string screenshot;
    std::string logFile;
    std::string systemLanguage;
    // The phone simulator's profile (JSON); empty for a healthy phone.
    std::string deviceProfile;
    // Folder searched for resources before the packaged ones.
    std::string assetsOverlay;
    int windowWidth = 540;
    int windowHeight = 960;
    bool help = false;

    // Parses argv; on a bad option returns nullopt and sets pError.
    static std::optional<PlayerOptions> Parse(int pArgc, const char* const* pArgv, std::string& pError);
    static const char* Usage();
    // The frame time: --fixed-dt, else 1/60 when headless, else none (real clock).
    std::optional<double> FrameStep() const;
};

}  // namespace engine
