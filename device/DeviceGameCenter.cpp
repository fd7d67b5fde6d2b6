/*
 * Plays the login and exit conversations of a store SDK: Java-style calls come in, screens go up
 * on the main thread, and answers go back to a listener from the "gamecenter" worker. A login
 * takes its outcome from the profile and shares one LoginCall between the screen's buttons and the
 * automatic report, so both run through the same once-only gate. An exit waits out its delay on
 * the worker, then hops to the main thread for its dialog. Register has to run before a login,
 * since a login counts itself on the shared instance.
 */
#include "device/DeviceGameCenter.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "device/DeviceOverlay.h"
#include "device/DeviceSimulator.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaParam.h"
#include "engine/java/JavaProxy.h"
#include "engine/java/JavaRegistry.h"

namespace device {
namespace {

using nlohmann::json;

struct GameCenter {
    std::atomic<bool> agreed{false};
    // Number of the login whose screen is up; a screen of an older login is never closed by it.
    std::atomic<int> loginGeneration{0};
};
// Carries no data: a successful login just needs an object of AccountClass to hand to the
// listener.
struct Account {};

const engine::Color kStoreOrange{1.0f, 0.41f, 0.0f, 1};

std::shared_ptr<GameCenter>& Instance() {
    static std::shared_ptr<GameCenter> instance;
    return instance;
}
std::mutex& InstanceMutex() {
    static std::mutex mutex;
    return mutex;
}

// One login call: whichever answer comes first (the SDK by itself or a tap) is the only one.
struct LoginCall {
    std::shared_ptr<engine::JavaProxy> listener;
    int generation = 0;
    std::atomic<bool> answered{false};
};

// Delivers pCode to the listener after pDelay seconds. A final code claims the call here, when it
// is scheduled and not when it is delivered, so a later final code is dropped even while the first
// still waits. LoginRunning neither checks nor sets the claim, which leaves the call open for a
// tap on its screen.
void Report(const std::shared_ptr<LoginCall>& pCall, int pCode, double pDelay, bool pCloseScreen) {
    if (pCode != DeviceGameCenter::LoginRunning && pCall->answered.exchange(true)) return;
    DeviceSimulator::Worker("gamecenter").Schedule(pDelay, [pCall, pCode, pCloseScreen] {
        if (pCloseScreen) {
            const int generation = pCall->generation;
            // Overlay screens belong to the main thread, so the worker posts the closing. The
            // generation is compared there, at the last moment: if login 1 answers after login 2
            // has begun, 1 no longer equals 2 and the screen stays up.
            engine::MainThreadQueue::Post([generation] {
                if (Instance() && Instance()->loginGeneration == generation)
                    DeviceOverlay::Close(DeviceGameCenter::LoginScreen);
            });
        }
        DeviceSimulator::RecordLoginCode(pCode);
        // Stays a default-constructed object for every code but LoginOk, so a failed or cancelled
        // login passes no account.
        engine::JavaObject account;
        if (pCode == DeviceGameCenter::LoginOk)
            account = engine::JavaObject::Wrap(DeviceGameCenter::AccountClass, std::make_shared<Account>());
        if (pCall->listener) pCall->listener->Call("finishLoginProcess", pCode, account);
    });
}

// Runs on the main thread. Both buttons hold the LoginCall, which keeps it alive while the screen
// is up, and a tap only asks Report to close the screen, so the screen goes after the tap delay
// and not at once.
void ShowLoginScreen(const std::shared_ptr<LoginCall>& pCall) {
    const double tap = DeviceSimulator::Profile().Seconds("tap_delay", "", 0.15);
    DeviceOverlay::Dialog dialog;
    dialog.Name = DeviceGameCenter::LoginScreen;
    dialog.Header = "Game Center";
    dialog.HeaderColor = kStoreOrange;
    dialog.Title = "Welcome back";
    dialog.Body =
        "Signing in with the account on this phone, player 8027.\n\nYour progress and purchases stay with this "
        "account.";
    dialog.Height = 600;
    dialog.Buttons = {
        {"DeviceLoginCancel", "Cancel", kStoreOrange,
         [pCall, tap] { Report(pCall, DeviceGameCenter::LoginCancelled, tap, true); }, true},
        {"DeviceLoginOk", "Sign in", kStoreOrange,
         [pCall, tap] { Report(pCall, DeviceGameCenter::LoginOk, tap, true); }},
    };
    DeviceOverlay::Show(dialog);
}

// The outcome the profile gives this login call: a code, or none for a login that never answers.
std::optional<int> LoginOutcome(const json& pEntry, int pCall) {
    // A "login" entry that is missing or not an object counts as a login that succeeds, and so
    // does an empty list of codes.
    if (!pEntry.is_object()) return DeviceGameCenter::LoginOk;
    json codes = pEntry.value("codes", json::array({0}));
    // A single value is accepted in place of a list: "codes": -12 is read as [-12].
    if (!codes.is_array()) codes = json::array({codes});
    if (codes.empty()) return DeviceGameCenter::LoginOk;
    // pCall counts from 0 and is held at the last index. With codes [-12, 0], call 0 gives -12,
    // call 1 gives 0, and call 5 gives min(5, 1) = 1, so 0 again.
    const json& code = codes[std::min<size_t>(size_t(pCall), codes.size() - 1)];
    if (code.is_number_integer()) return code.get<int>();
    // Null is the intended way to ask for silence; a value such as 1.5 or "0" has the same effect
    // but is logged.
    if (!code.is_null())
        engine::Log::Error("device: login code " + code.dump() + " is not a whole number; it never answers");
    return std::nullopt;
}

void Login(const std::shared_ptr<engine::JavaProxy>& pListener) {
    DeviceSimulator::RecordLoginCall();
    const int number = DeviceSimulator::Profile().NextCall("login");
    const json entry = DeviceSimulator::Profile().Entry("login");
    const std::optional<int> code = LoginOutcome(entry, number);
    const double delay = DeviceSimulator::Profile().Seconds("login", "delay", 0.6);
    // Only the JSON value false hides the screen; a missing member or a value of another type
    // shows it.
    const bool screen = !entry.is_object() || entry.value("screen", json(true)) != json(false);
    engine::Log::Info("device: game-center login " + std::to_string(number + 1));

    auto call = std::make_shared<LoginCall>();
    call->listener = pListener;
    // The number is taken before the screen is posted, so from here on an older login can't close
    // the screen this one puts up.
    call->generation = ++Instance()->loginGeneration;
    // Posted before the report below is scheduled, because that report closes the screen through
    // the same queue.
    if (screen) engine::MainThreadQueue::Post([call] { ShowLoginScreen(call); });
    // Without a code, a tap on the screen is the one answer left; with the screen hidden as well,
    // the listener is never called.
    if (!code) return;
    // A login reported as already running leaves its screen up: the earlier login goes on.
    Report(call, *code, delay, screen && *code != DeviceGameCenter::LoginRunning);
}

// Runs on the main thread. The answered flag sits behind a shared_ptr because each button stores
// its own copy of the answer function, and the copies must agree that one tap has been taken.
void ShowExitDialog(const std::shared_ptr<engine::JavaProxy>& pListener) {
    const double tap = DeviceSimulator::Profile().Seconds("tap_delay", "", 0.15);
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto answer = [pListener, tap, answered](int pCode) {
        if (answered->exchange(true)) return;
        DeviceOverlay::Close(DeviceGameCenter::ExitDialog);
        DeviceSimulator::Worker("gamecenter").Schedule(tap, [pListener, pCode] {
            // The listener hears of the exit before the activity is finished. A null listener is
            // skipped, but a confirmed exit still finishes the activity.
            if (pListener) pListener->Call("onExit", pCode);
            if (pCode == DeviceGameCenter::ExitConfirmed) DeviceSimulator::FinishActivity();
        });
    };
    DeviceOverlay::Dialog dialog;
    dialog.Name = DeviceGameCenter::ExitDialog;
    dialog.Header = "Game Center";
    dialog.HeaderColor = kStoreOrange;
    dialog.Title = "Leave the game?";
    dialog.Body = "Your progress is saved. Come back any time to carry on where you stopped.";
    dialog.Height = 520;
    dialog.Buttons = {
        {"DeviceExitCancel", "Keep playing", kStoreOrange, [answer] { answer(DeviceGameCenter::ExitCancelled); }, true},
        {"DeviceExitConfirm", "Exit", kStoreOrange, [answer] { answer(DeviceGameCenter::ExitConfirmed); }},
    };
    DeviceOverlay::Show(dialog);
}

void AppExit(const std::shared_ptr<engine::JavaProxy>& pListener) {
    DeviceSimulator::RecordExitCall();
    engine::Log::Info("device: game-center exit dialog");
    const double delay = DeviceSimulator::Profile().Seconds("exit", "delay", 0.2);
    // The delay is spent on the worker so the caller isn't held up; the dialog itself must then be
    // built on the main thread.
    DeviceSimulator::Worker("gamecenter").Schedule(delay, [pListener] {
        engine::MainThreadQueue::Post([pListener] { ShowExitDialog(pListener); });
    });
}

}  // namespace

void DeviceGameCenter::Register() {
    using engine::JavaParam;
    using engine::JavaRegistry;
    {
        std::lock_guard lock(InstanceMutex());
        // Registering again starts afresh, with agreement unset and login numbers from 0.
        // getInstance looks the instance up on each call, so it hands out the new one.
        Instance() = std::make_shared<GameCenter>();
    }
    JavaRegistry::DefineClass(ClassName);
    JavaRegistry::DefineClass(AccountClass);
    JavaRegistry::AddStatic(ClassName, "getInstance", engine::JavaSignature{}, [](const engine::JavaArgs&) {
        std::lock_guard lock(InstanceMutex());
        return engine::JavaObject::Wrap(ClassName, Instance());
    });
    const JavaParam activity = JavaParam::ObjectOf(DeviceSimulator::ActivityClass);
    JavaRegistry::AddMethod<GameCenter>(ClassName, "onUserAgreed", engine::JavaSignature{activity},
                                        [](GameCenter& pSelf, const engine::JavaArgs&) {
                                            pSelf.agreed = true;
                                            engine::Log::Info("device: game center told the player agreed");
                                        });
    // The listener is argument 1 because the signature puts the activity first; the activity
    // itself is not needed here.
    JavaRegistry::AddMethod<GameCenter>(
        ClassName, "miLogin", engine::JavaSignature{activity, JavaParam::ProxyOf(LoginListener)},
        [](GameCenter&, const engine::JavaArgs& pArgs) { Login(pArgs[1].As<std::shared_ptr<engine::JavaProxy>>()); });
    JavaRegistry::AddMethod<GameCenter>(
        ClassName, "miAppExit", engine::JavaSignature{activity, JavaParam::ProxyOf(ExitListener)},
        [](GameCenter&, const engine::JavaArgs& pArgs) { AppExit(pArgs[1].As<std::shared_ptr<engine::JavaProxy>>()); });
}

}  // namespace device
