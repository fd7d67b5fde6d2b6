/*
 * Turns argv into a PlayerOptions, reading left to right and stopping at the first argument it
 * can't accept. Numbers, the language name and the window size are checked here, while paths are
 * stored as given. Options are gathered in a local object, so a caller gets either a complete set
 * or nullopt with the reason in pError.
 */
#include "engine/platform/PlayerOptions.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "engine/platform/Application.h"

namespace engine {
namespace {
bool ParseDouble(const std::string& s, double& out) {
    try {
        // stod stops at the first character it can't use, so comparing used with the length
        // rejects "0.5s". Text without a number makes it throw, and NaN fails both range tests.
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && out > 0 && out < 10;
    } catch (...) {
        return false;
    }
}
bool ParseLong(const std::string& s, long long& out) {
    // from_chars reports overflow through ec instead of throwing, and an empty string is an error
    // too. Zero passes, so "--frames 0" is accepted.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}
}  // namespace

const char* PlayerOptions::Usage() {
    return "usage: ballsort [--headless] [--fixed-dt S] [--frames N] [--data-dir DIR] [--script FILE]\n"
           "                [--screenshot FILE] [--log FILE] [--system-language NAME] [--window WxH]\n"
           "                [--device FILE] [--assets-overlay DIR]\n";
}

std::optional<double> PlayerOptions::FrameStep() const {
    // An explicit step wins even when headless.
    if (fixedDt) return fixedDt;
    if (headless) return 1.0 / 60.0;
    return std::nullopt;
}

std::optional<PlayerOptions> PlayerOptions::Parse(int pArgc, const char* const* pArgv, std::string& pError) {
    PlayerOptions o;
    for (int i = 1; i < pArgc; ++i) {
        std::string a = pArgv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= pArgc) {
                pError = a + " needs a value";
                return false;
            }
            // Moving i here makes the loop skip the value, which is taken even if it starts with
            // dashes.
            out = pArgv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a later bad option still fails the whole call.
            o.help = true;
        } else if (a == "--fixed-dt") {
            double d = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseDouble(v, d)) {
                pError = "--fixed-dt needs a number of seconds above 0: " + v;
                return std::nullopt;
            }
            o.fixedDt = d;
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseLong(v, n)) {
                pError = "--frames needs a whole number: " + v;
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--log") {
            if (!value(o.logFile)) return std::nullopt;
        } else if (a == "--system-language") {
            if (!value(o.systemLanguage)) return std::nullopt;
            // Unknown is also the result for the literal name "Unknown", which is let through.
            if (Application::LanguageFromName(o.systemLanguage) == SystemLanguage::Unknown &&
                o.systemLanguage != "Unknown") {
                pError = "unknown language: " + o.systemLanguage;
                return std::nullopt;
            }
        } else if (a == "--device") {
            if (!value(o.deviceProfile)) return std::nullopt;
        } else if (a == "--assets-overlay") {
            if (!value(o.assetsOverlay)) return std::nullopt;
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            long long w = 0, h = 0;
            // "540x960" splits at index 3 into 540 and 960; "540x" fails because its second half
            // is empty. The bounds also guarantee that the casts to int below lose nothing.
            if (x == std::string::npos || !ParseLong(v.substr(0, x), w) || !ParseLong(v.substr(x + 1), h) || w < 64 ||
                h < 64 || w > 8192 || h > 8192) {
                pError = "--window needs WIDTHxHEIGHT (64 to 8192): " + v;
                return std::nullopt;
            }
            o.windowWidth = int(w);
            o.windowHeight = int(h);
        } else {
            pError = "unknown option: " + a;
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace engine
