/*
 * Runs a visible countdown on a debug button and then ends the process. OnTapRun is the entry: it
 * locks out repeats, switches UI input off and starts the Countdown routine with a randomly drawn
 * crash kind. The kind is drawn before the countdown, so the log line, the button text and the
 * final crash all agree on it.
 */
#include "ui/ZelCrashButton.h"

#include <random>
#include <string>

#include "data/GlobalSettingData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "media/GameLocalization.h"
#include "ui/ZelOnGUIDebug.h"

namespace {

constexpr int kCountdownFrom = 5;

engine::ForcedCrashCategory RandomKind() {
    // Seeded once and kept between calls. The distribution includes both bounds, hence count - 1
    // as the upper one.
    static std::mt19937 random{std::random_device{}()};
    constexpr std::size_t count = std::size(engine::AllForcedCrashCategories);
    return engine::AllForcedCrashCategories[std::uniform_int_distribution<std::size_t>(0, count - 1)(random)];
}

std::string CountdownText(engine::ForcedCrashCategory pKind, int pNumber) {
    return GameLocalization::Format(ZelCrashButton::CountdownKey,
                                    {engine::Application::CrashCategoryName(pKind), pNumber});
}

}  // namespace

ZelCrashButton::ZelCrashButton() {
    TapCount = 6;
    DurationCount = 0.8f;
}

void ZelCrashButton::Start() {
    if (auto* text = gameObject()->GetComponentInChildren<engine::Text>(true)) text->SetText("");
    gameObject()->SetActive(GlobalSettingData::Instance().isDebugMode);
}

void ZelCrashButton::OnTapRun() {
    // The flag is set once and not cleared again, so further tap runs cannot start a second
    // routine beside the first.
    if (m_CountingDown) return;
    m_CountingDown = true;
    // No touch may reach the UI while the countdown runs.
    if (engine::EventSystem* events = engine::EventSystem::current()) events->SetEnabled(false);
    StartRoutine(Countdown(RandomKind()));
}

engine::Routine ZelCrashButton::Countdown(engine::ForcedCrashCategory pKind) {
    const std::string kind = engine::Application::CrashCategoryName(pKind);
    ZelOnGUIDebug::Trace("crash test: " + kind + " in " + std::to_string(kCountdownFrom) + " s",
                         GameLocalization::Format(LogKey, {kind, kCountdownFrom}));
    auto* text = gameObject()->GetComponentInChildren<engine::Text>(true);
    // The text may sit on a part of the button that stays hidden until the countdown.
    if (text)
        for (engine::Transform* t = text->transform(); t && t != transform(); t = t->parent())
            t->gameObject()->SetActive(true);
    // Shows 5, 4, 3, 2, 1 and waits a second after each, so the lines below are reached after
    // about five seconds. Without a text the waits still run.
    for (int number = kCountdownFrom; number > 0; --number) {
        if (text) text->SetText(CountdownText(pKind, number));
        co_await engine::WaitSeconds{1.0f};
    }
    // This check precedes both ways of ending, so in the editor a replaced Crash is not called
    // either.
    if (engine::Application::platform() == engine::RuntimePlatform::Editor) co_return;
    if (Crash) {
        Crash(pKind);
    } else {
        engine::Application::ForceCrash(pKind);
    }
}
