#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

// Phases of the boot as the state snapshot reports them.
enum class BootPhase { Consent, Permissions, Splash, Login, Loading };

// The start scene's boot routine: consent and permissions as the channel requires, the
// persistent service object, the splash wait, the store login on the Xiaomi channel and
// finally the game scene.
class GameInitSceneManager : public engine::Component {
public:
    // Template of the object that creates the service object once per process.
    std::string GameStartRoot = "ZelGameStartRoot";
    // Parent of the consent screen.
    engine::Weak<engine::Transform> CanvasParent;
    // Shows version, platform and channel once the channel is drawn; optional.
    engine::Weak<engine::Text> VersionText;
    // The version line's text: {0} version, {1} build number, {2} platform, {3} channel.
    static constexpr const char* VersionKey = "txt_start_version";
    // Remaining splash wait in seconds.
    float m_SplashAdsTime = 0.5f;

    // The phase the boot is in (Loading from the moment the game scene is asked for).
    static inline BootPhase Phase = BootPhase::Consent;

    // The boot routine, started on the first frame.
    engine::Routine ProcessStartGame();

    // Splash reports: a splash that loads or shows keeps the start scene up to 8 s; one that
    // fails or closes ends the wait 0.1 s later.
    void OnSplashLoadedEvent();
    void OnSplashFailedEvent(const std::string& pInfo);
    void OnSplashClosedEvent();

private:
    void Start() override;
    void OnDestroy() override;
    void AddSplashHandlers();
    void RemoveSplashHandlers();

    bool m_SplashHandlers = false;
};
