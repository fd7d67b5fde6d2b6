/*
 * Answers run-time permission requests, either straight from the profile or through a dialog.
 * Request records the request, settles on an answer and passes it to Answer, or posts ShowDialog
 * to the main thread when the player has to choose. Both ways end in Answer, which records the
 * outcome and lets the "permissions" worker call the listener later. Only choices made in the
 * dialog are written to disk, and an "auto" request reads them back to decide whether to ask
 * again.
 */
#include "device/DevicePermissions.h"

#include <memory>
#include <optional>

#include "device/DeviceOverlay.h"
#include "device/DeviceSimulator.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/java/JavaParam.h"
#include "engine/java/JavaProxy.h"
#include "engine/java/JavaRegistry.h"
#include "engine/platform/Files.h"

namespace device {
namespace {

// These numbers go to the listener as they are, one for each requested permission.
constexpr int kGranted = 0, kDenied = 1, kDeniedForever = 2;

const char* AnswerName(int pAnswer) {
    return pAnswer == kGranted ? "granted" : pAnswer == kDenied ? "denied" : "denied_forever";
}

// The phone remembers what the player answered in its dialog, per installation (the data
// folder): granted permissions are not asked for again. Main thread only.
std::string RememberedFile() { return engine::Files::PersistentDataPath() + "/device_permissions.json"; }

// A file that is missing, unparsable or not a JSON object counts as no answers at all, so the
// player is simply asked again.
nlohmann::json Remembered() {
    const auto text = engine::Files::ReadAll(RememberedFile());
    if (!text) return nlohmann::json::object();
    std::string why;
    const std::optional<nlohmann::json> parsed = engine::JsonText::Parse(*text, why);
    return parsed && parsed->is_object() ? *parsed : nlohmann::json::object();
}

// Reads the whole file and writes it back, so answers about other permissions survive. A denial is
// stored as false, which AllGranted treats like an unknown name: the next "auto" request in a
// window asks again.
void Remember(const std::vector<std::string>& pNames, int pAnswer) {
    nlohmann::json remembered = Remembered();
    for (const std::string& name : pNames) remembered[name] = pAnswer == kGranted;
    // A failed write costs only the memory of the choice; the listener still gets its answer.
    if (!engine::Files::WriteAtomic(RememberedFile(), remembered.dump()))
        engine::Log::Warning("device: the permission answers could not be kept");
}

// One name without a stored true is enough to fail. An empty list passes, so an "auto" request for
// nothing is allowed without a dialog.
bool AllGranted(const std::vector<std::string>& pNames) {
    const nlohmann::json remembered = Remembered();
    for (const std::string& name : pNames)
        if (remembered.value(name, false) != true) return false;
    return true;
}

// The outcome is recorded and logged at once, while the listener hears it after pDelay seconds.
// One answer covers the whole request: three names granted give the listener [0, 0, 0].
void Answer(size_t pRequest, const std::vector<std::string>& pNames,
            const std::shared_ptr<engine::JavaProxy>& pListener, int pAnswer, double pDelay) {
    DeviceSimulator::RecordPermissionAnswer(pRequest, AnswerName(pAnswer));
    engine::Log::Info(std::string("device: permissions ") + AnswerName(pAnswer));
    DeviceSimulator::Worker("permissions").Schedule(pDelay, [pNames, pListener, pAnswer] {
        if (pListener) pListener->Call("onResult", pNames, std::vector<int>(pNames.size(), pAnswer));
    });
}

void ShowDialog(size_t pRequest, std::vector<std::string> pNames, std::shared_ptr<engine::JavaProxy> pListener) {
    std::string body;
    for (const std::string& name : pNames) body += "\xE2\x80\xA2 " + DevicePermissions::Describe(name) + "\n";
    const double tap = DeviceSimulator::Profile().Seconds("tap_delay", "", 0.15);
    // The captures are copies, since the dialog outlives this call. The choice is stored before
    // Answer schedules the callback, so a listener that asks again at once already finds it on
    // disk.
    auto choose = [pRequest, pNames, pListener, tap](int pAnswer) {
        DeviceOverlay::Close(DevicePermissions::DialogName);
        Remember(pNames, pAnswer);
        Answer(pRequest, pNames, pListener, pAnswer, tap);
    };
    DeviceOverlay::Dialog dialog;
    dialog.Name = DevicePermissions::DialogName;
    dialog.Title = "Allow BallSort to use these?";
    dialog.Body = body;
    // Grows by 44 units per permission. Two names give 250 + 88 + 90 = 428; the overlay's title,
    // button row and margins take 280 of that without a header, leaving 148 for the list.
    dialog.Height = 250 + 44.0f * float(pNames.size()) + 90;
    dialog.Buttons = {{"DevicePermissionDeny", "Deny", {0.2f, 0.45f, 0.85f, 1}, [choose] { choose(kDenied); }, true},
                      {"DevicePermissionAllow", "Allow", {0.2f, 0.45f, 0.85f, 1}, [choose] { choose(kGranted); }}};
    DeviceOverlay::Show(dialog);
}

void Request(const engine::JavaArgs& pArgs) {
    auto names = pArgs[1].As<std::vector<std::string>>();
    auto listener = pArgs[2].As<std::shared_ptr<engine::JavaProxy>>();
    // The returned value travels with the request to RecordPermissionAnswer, so an answer finds
    // its request even when others came in between.
    const size_t request = DeviceSimulator::RecordPermissionRequest(names);
    engine::Log::Info("device: permission request for " + std::to_string(names.size()) + " permissions");

    const nlohmann::json entry = DeviceSimulator::Profile().Entry("permissions");
    // The type is checked before get<std::string>(), which throws on other types; a missing or
    // non-string answer becomes "auto".
    std::string answer = entry.is_object() && entry.value("answer", nlohmann::json()).is_string()
                             ? entry["answer"].get<std::string>()
                             : "auto";
    const double delay = DeviceSimulator::Profile().Seconds("permissions", "delay", 0.4);
    // The || binds before the ?:, so either condition alone allows the request. A headless run
    // stops at the first one and doesn't read the stored answers.
    if (answer == "auto") answer = DeviceSimulator::Headless() || AllGranted(names) ? "allow" : "ask";
    if (answer == "allow") return Answer(request, names, listener, kGranted, delay);
    if (answer == "deny") return Answer(request, names, listener, kDenied, delay);
    if (answer == "deny_forever") return Answer(request, names, listener, kDeniedForever, delay);
    // An unknown word is logged and then treated as "ask", so a misspelt profile still leads to a
    // dialog.
    if (answer != "ask") engine::Log::Error("device: unknown permission answer \"" + answer + "\"; the dialog asks");
    // The dialog is a screen: it is built on the main thread whatever thread asked.
    // "ask" always shows it; "auto" only for what the player has not granted yet.
    engine::MainThreadQueue::Post([request, names, listener] { ShowDialog(request, names, listener); });
}

}  // namespace

// The order in this signature fixes the indices Request reads: activity 0, names 1, listener 2.
void DevicePermissions::Register() {
    engine::JavaRegistry::DefineClass(DeviceSimulator::PermissionClass);
    engine::JavaRegistry::AddStatic(
        DeviceSimulator::PermissionClass, "request",
        engine::JavaSignature{engine::JavaParam::ObjectOf(DeviceSimulator::ActivityClass),
                              engine::JavaType::StringArray,
                              engine::JavaParam::ProxyOf(DeviceSimulator::PermissionListener)},
        [](const engine::JavaArgs& pArgs) { Request(pArgs); });
}

std::string DevicePermissions::Describe(const std::string& pPermission) {
    static const std::pair<const char*, const char*> kWords[] = {
        {"android.permission.WRITE_EXTERNAL_STORAGE", "Save files to the phone's storage"},
        {"android.permission.READ_EXTERNAL_STORAGE", "Read files on the phone's storage"},
        {"android.permission.ACCESS_NETWORK_STATE", "See network connections"},
        {"android.permission.READ_PHONE_STATE", "Read the phone's status and identity"},
        {"android.permission.GET_TASKS", "See running apps"},
        {"android.permission.GET_ACCOUNTS", "Find accounts on the phone"},
        {"android.permission.REQUEST_INSTALL_PACKAGES", "Ask to install packages"},
        {"android.permission.ACCESS_COARSE_LOCATION", "Know your approximate location"},
    };
    for (const auto& [name, words] : kWords)
        if (pPermission == name) return words;
    // A permission outside the table is shown by its last part: "android.permission.CAMERA"
    // becomes "CAMERA". A name without a dot is shown whole.
    const auto dot = pPermission.rfind('.');
    return dot == std::string::npos ? pPermission : pPermission.substr(dot + 1);
}

}  // namespace device
