#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/MathTypes.h"

namespace engine {

class PlatformBackend;

// Runs an automation script (JSON Lines, one command per line) against the running player:
// taps, drags, keys, waits, snapshots and screenshots. The player calls BeforeFrame and
// AfterFrame around every frame.
class Automation {
public:
    // An extra command, carried out at once with its argument; false (with pError) fails the step.
    using Command = std::function<bool(const nlohmann::json& pArg, std::string& pError)>;
    // Makes {"pKey": ...} a command of every script read from now on (a later registration
    // under the same key replaces it). Main thread only.
    static void RegisterCommand(const std::string& pKey, Command pCommand);
    static void UnregisterCommand(const std::string& pKey);

    // Reads the script; false (with pError) when the file can't be read.
    bool Load(const std::string& pPath, std::string& pError);
    // Parses script text directly (tests).
    bool LoadText(const std::string& pText, std::string& pError);
    void SetPlatform(PlatformBackend* pPlatform) { m_Platform = pPlatform; }

    // Carries out the commands due before the next frame and feeds its input.
    void BeforeFrame();
    // Looks at the frame that just ran.
    void AfterFrame();

    bool Finished() const { return !m_Failed && m_Index >= m_Commands.size(); }
    bool Failed() const { return m_Failed; }
    const std::string& Error() const { return m_Error; }

    // The screen point of a target (object name, {"name","index"}, path or [x, y]).
    static bool ResolveTarget(const nlohmann::json& pTarget, Vector2& pOut, std::string& pError);
    // Whether the target names an active object (wait_for / wait_gone).
    static bool TargetPresent(const nlohmann::json& pTarget);

private:
    void Fail(const std::string& pWhy);
    void RunDueCommands();
    void Next();
    std::string Describe() const;

    std::vector<nlohmann::json> m_Commands;
    std::vector<int> m_Lines;
    size_t m_Index = 0;
    int m_Stage = 0;
    double m_StartTime = 0;
    long long m_FramesLeft = 0;
    Vector2 m_From{}, m_To{};
    bool m_Failed = false;
    std::string m_Error;
    PlatformBackend* m_Platform = nullptr;
};

}  // namespace engine
