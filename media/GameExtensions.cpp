/*
 * Sends a vibration pattern to a Java plug-in and lets the game go on when that plug-in can't be
 * reached.
 */
#include "media/GameExtensions.h"

#include "engine/core/Log.h"
#include "engine/java/JavaClass.h"
#include "engine/java/JavaException.h"
#include "engine/java/JavaObject.h"
#include "engine/platform/Application.h"

void GameExtensions::SetVibratorAndroid(const std::string& objName, const std::vector<std::int64_t>& ls,
                                        std::int32_t index) {
    // The desktop player stands in for the phone; only an editor run has no vibrator.
    if (engine::Application::platform() == engine::RuntimePlatform::Editor) return;
    try {
        const engine::JavaObject plugin =
            engine::JavaClass(VibratorPluginClass).CallStatic<engine::JavaObject>("GetInstance", objName);
        // A null instance is skipped without a warning; only a thrown Java exception is reported.
        if (plugin) plugin.Call<void>("SetVibrator", ls, index);
    } catch (const engine::JavaException& e) {
        // Static, so the warning comes once per process, however often the game vibrates.
        static bool reported = false;
        if (!reported) engine::Log::Warning(std::string("vibration plug-in unavailable: ") + e.what());
        reported = true;
    }
}
