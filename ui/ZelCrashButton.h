#pragma once
#include <functional>

#include "engine/core/Routine.h"
#include "engine/platform/Application.h"
#include "ui/ZelTapRunButton.h"

// The debug build's crash test: a run of eight quick taps (pauses under 0.8 s) switches UI
// input off, picks one of the engine's forced-crash kinds at random and counts down from 5
// on the button's text, one second a number; then the process crashes for real. In the
// engine's editor the countdown simply ends. Shows itself on its first frame only in a
// debug build, with its text empty.
class ZelCrashButton : public ZelTapRunButton {
public:
    // What ends the process; the engine's forced crash unless replaced (tests).
    using CrashFunction = std::function<void(engine::ForcedCrashCategory)>;
    static inline CrashFunction Crash;
    // Text of the countdown: {0} the crash kind's name, {1} the seconds left.
    static constexpr const char* CountdownKey = "txt_debug_crash_countdown";
    // The on-screen log's line when the countdown starts: {0} the kind, {1} the seconds.
    static constexpr const char* LogKey = "txt_debug_crash_log";

    ZelCrashButton();

    // True from the firing tap on; the countdown runs once.
    bool IsCountingDown() const { return m_CountingDown; }

    void Start() override;

protected:
    void OnTapRun() override;

private:
    engine::Routine Countdown(engine::ForcedCrashCategory pKind);
    bool m_CountingDown = false;
};
