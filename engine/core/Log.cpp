/*
 * Writes each line to stderr, an optional file and the registered sinks. All settings live in one
 * shared state guarded by a mutex. Write prints under that lock, copies the sink table, then
 * releases the lock before calling the sinks.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool echo = true;
    int nextSink = 1;
    std::map<int, Log::Sink> sinks;
};
LogState& State() {
    // Built on first use, so logging also works during the construction of other static objects.
    static LogState s;
    return s;
}
}  // namespace

const char* Log::LevelName(LogLevel pLevel) {
    switch (pLevel) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Info(std::string_view pText) { Write(LogLevel::Info, pText); }
void Log::Warning(std::string_view pText) { Write(LogLevel::Warning, pText); }
void Log::Error(std::string_view pText) { Write(LogLevel::Error, pText); }

void Log::Write(LogLevel pLevel, std::string_view pText) {
    auto& s = State();
    // A string_view need not end in a null, which the %s below requires.
    std::string text(pText);
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.echo) {
            std::fprintf(stderr, "[%s] %s\n", LevelName(pLevel), text.c_str());
        }
        if (s.file) {
            std::fprintf(s.file, "[%s] %s\n", LevelName(pLevel), text.c_str());
            // Flushed per line, so that earlier lines are not lost in the buffer if the process
            // crashes.
            std::fflush(s.file);
        }
        sinks = s.sinks;
    }
    // Sinks run outside the lock so they may log themselves.
    for (auto& [id, sink] : sinks) sink(pLevel, text);
}

bool Log::SetFile(const std::string& pPath) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed before the new one is tried, so a failed open leaves no log file at
    // all.
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (pPath.empty()) return true;
    s.file = std::fopen(pPath.c_str(), "ab");
    return s.file != nullptr;
}

void Log::SetEcho(bool pEcho) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = pEcho;
}

int Log::AddSink(Sink pSink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids are not reused after removal, so a stale id cannot remove a newer sink.
    int id = s.nextSink++;
    s.sinks[id] = std::move(pSink);
    return id;
}

void Log::RemoveSink(int pId) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(pId);
}

}  // namespace engine
