#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Process-wide log: every line goes to stderr, to the optional log file and to
// any capture sinks (tests). Texts are written byte-exact (UTF-8).
class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view pText);
    static void Warning(std::string_view pText);
    static void Error(std::string_view pText);
    static void Write(LogLevel pLevel, std::string_view pText);

    // Also append every line to this file ("" closes it). Returns false when it can't be opened.
    static bool SetFile(const std::string& pPath);
    // Turns the stderr copy on or off (tests keep it quiet).
    static void SetEcho(bool pEcho);
    // Adds a sink; returns its id for RemoveSink.
    static int AddSink(Sink pSink);
    static void RemoveSink(int pId);
    static const char* LevelName(LogLevel pLevel);
};

}  // namespace engine
