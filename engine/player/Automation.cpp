/*
 * Plays a script of JSON commands, one object a line, by feeding pointer and key input and waiting
 * on time, frames or objects. Loading fills a command list; from then on BeforeFrame and
 * AfterFrame must be called in turn around each frame. They share a position in the list and a
 * stage within the current step: BeforeFrame starts steps and feeds input, AfterFrame moves on
 * those that needed the frame to see that input. The first failed step stops the script where it
 * stands.
 */
#include "engine/player/Automation.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/player/SceneQuery.h"
#include "engine/player/StateSnapshot.h"

namespace engine {
namespace {
using nlohmann::json;

// The order matters: an object holding two of these keys runs as the one listed first. Other keys,
// such as "timeout" beside "wait_for", are read as that command's options.
const char* const kCommands[] = {"wait", "frames", "tap",     "down",     "move",      "up",   "drag",
                                 "key",  "wait_for", "wait_gone", "dump", "screenshot", "quit"};

// A local static is built at the first call, so commands can be registered during static
// initialisation of other files, whatever order that runs in.
std::map<std::string, Automation::Command>& ExtraCommands() {
    static std::map<std::string, Automation::Command> commands;
    return commands;
}

std::string CommandName(const json& c) {
    for (const char* k : kCommands)
        if (c.contains(k)) return k;
    // Built-in names are matched first, so an added command can't replace one of them.
    for (const auto& [key, command] : ExtraCommands())
        if (c.contains(key)) return key;
    return "";
}

// Finds an active object from a text or from {"name": ..., "index": ...}. A text is tried as a
// plain name first, so a name that itself holds a slash still works, and as a path after that.
// Anything else gives null.
GameObject* FindTarget(const json& pTarget) {
    if (pTarget.is_string()) {
        std::string s = pTarget.get<std::string>();
        if (GameObject* g = World::Get().FindActiveByName(s)) return g;
        if (s.find('/') != std::string::npos) {
            GameObject* g = World::Get().FindByPath(s);
            return g && g->activeInHierarchy() && !g->IsDestroyRequested() ? g : nullptr;
        }
        return nullptr;
    }
    if (pTarget.is_object() && pTarget.contains("name") && pTarget["name"].is_string()) {
        int index = 0;
        if (auto it = pTarget.find("index"); it != pTarget.end()) {
            // The upper bound keeps the cast to int within range.
            if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000000) return nullptr;
            index = static_cast<int>(it->get<long long>());
        }
        return World::Get().FindActiveByName(pTarget["name"].get<std::string>(), index);
    }
    return nullptr;
}

// Anything but a number gives -1, so one "< 0" check at the caller rejects wrong types and
// negative times alike.
double Seconds(const json& v) { return v.is_number() ? v.get<double>() : -1; }
}  // namespace

void Automation::RegisterCommand(const std::string& pKey, Command pCommand) {
    ExtraCommands()[pKey] = std::move(pCommand);
}

void Automation::UnregisterCommand(const std::string& pKey) { ExtraCommands().erase(pKey); }

bool Automation::Load(const std::string& pPath, std::string& pError) {
    std::ifstream in(pPath, std::ios::binary);
    if (!in) {
        pError = "can't read the script " + pPath;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str(), pError);
}

// Replaces any loaded script and starts from its first step. Added commands must be registered
// before this call, or their lines are refused as unknown. Arguments are not checked here but when
// the step runs.
bool Automation::LoadText(const std::string& pText, std::string& pError) {
    m_Commands.clear();
    m_Lines.clear();
    m_Index = 0;
    m_Stage = 0;
    m_Failed = false;
    std::istringstream in(pText);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and # lines count too, so the number matches the line in the script's text.
        ++number;
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string why;
        std::optional<json> c = JsonText::Parse(line, why);
        if (!c || !c->is_object() || CommandName(*c).empty()) {
            pError = "script line " + std::to_string(number) + " is not a known command: " + JsonText::Excerpt(line);
            return false;
        }
        m_Commands.push_back(std::move(*c));
        m_Lines.push_back(number);
    }
    return true;
}

std::string Automation::Describe() const {
    if (m_Index >= m_Commands.size()) return "end of script";
    return "line " + std::to_string(m_Lines[m_Index]) + " " + JsonText::Brief(m_Commands[m_Index]);
}

// The index stays on the failed step, so Describe names it; m_Failed then keeps both frame calls
// from doing anything more.
void Automation::Fail(const std::string& pWhy) {
    m_Failed = true;
    m_Error = Describe() + ": " + pWhy;
    Log::Error("automation step failed: " + m_Error);
}

void Automation::Next() {
    ++m_Index;
    m_Stage = 0;
}

bool Automation::TargetPresent(const json& pTarget) { return FindTarget(pTarget) != nullptr; }

// An array is taken as a screen point as it stands; any other target must be an active object,
// whose point is looked up now and not followed afterwards.
bool Automation::ResolveTarget(const json& pTarget, Vector2& pOut, std::string& pError) {
    if (pTarget.is_array()) {
        if (pTarget.size() == 2 && pTarget[0].is_number() && pTarget[1].is_number()) {
            pOut = {pTarget[0].get<float>(), pTarget[1].get<float>()};
            return true;
        }
        pError = "a screen point is [x, y]";
        return false;
    }
    GameObject* g = FindTarget(pTarget);
    if (!g) {
        pError = "no active object " + JsonText::Brief(pTarget);
        return false;
    }
    auto p = SceneQuery::ScreenPoint(g);
    if (!p) {
        pError = "the object " + JsonText::Brief(pTarget) + " has no place on the screen";
        return false;
    }
    pOut = *p;
    return true;
}

void Automation::BeforeFrame() {
    // A step whose arguments have the wrong shape fails like any other step, never aborts.
    try {
        RunDueCommands();
    } catch (const json::exception& e) {
        Fail(std::string("malformed arguments: ") + e.what());
    }
}

void Automation::RunDueCommands() {
    // In this loop "continue" starts the next step within the same frame, while "return" leaves
    // the current step waiting for the frame to run. Steps that need no frame therefore run back
    // to back.
    while (!m_Failed && m_Index < m_Commands.size()) {
        const json& c = m_Commands[m_Index];
        std::string name = CommandName(c);
        const json& arg = c[name];
        std::string err;
        if (name == "wait") {
            if (m_Stage == 0) {
                if (Seconds(arg) < 0) return Fail("wait needs seconds");
                m_StartTime = Time::time();
                m_Stage = 1;
            }
            // The small allowance absorbs rounding: a wait of 1 ends at 0.9999999999999999 elapsed
            // instead of costing one more frame.
            if (Time::time() - m_StartTime >= Seconds(arg) - 1e-9) {
                Next();
                continue;
            }
            return;
        }
        if (name == "frames") {
            if (m_Stage == 0) {
                if (!arg.is_number_integer() || arg.get<long long>() < 0) return Fail("frames needs a count");
                m_FramesLeft = arg.get<long long>();
                m_Stage = 1;
            }
            // AfterFrame does the counting. With 2, the step returns here before two frames, and
            // the next command starts ahead of the third; with 0 it starts at once.
            if (m_FramesLeft <= 0) {
                Next();
                continue;
            }
            return;
        }
        // A tap presses in one frame (stage 1) and releases in the next (stage 3), so the game
        // sees both states. The release goes to the point found at the press, even if the object
        // has moved since. The other three take a single frame.
        if (name == "tap" || name == "down" || name == "move" || name == "up") {
            if (m_Stage == 0) {
                if (!ResolveTarget(arg, m_From, err)) return Fail(err);
                Input::FeedPointerPosition(m_From);
                if (name == "tap" || name == "down") Input::FeedPointerButton(true);
                if (name == "up") Input::FeedPointerButton(false);
                m_Stage = 1;
            } else if (m_Stage == 2) {
                Input::FeedPointerPosition(m_From);
                Input::FeedPointerButton(false);
                m_Stage = 3;
            }
            return;
        }
        if (name == "drag") {
            if (m_Stage == 0) {
                if (!arg.is_object() || !arg.contains("from") || !arg.contains("to"))
                    return Fail("drag needs from and to");
                if (arg.contains("seconds") && Seconds(arg["seconds"]) < 0)
                    return Fail("drag seconds must be a number of seconds");
                // Both ends are found before the press, so a missing target fails the step without
                // leaving the button held down.
                if (!ResolveTarget(arg["from"], m_From, err) || !ResolveTarget(arg["to"], m_To, err)) return Fail(err);
                Input::FeedPointerPosition(m_From);
                Input::FeedPointerButton(true);
                m_StartTime = Time::time();
                m_Stage = 1;
                return;
            }
            if (m_Stage == 1) {
                double s = arg.contains("seconds") ? Seconds(arg["seconds"]) : 0.3;
                // The share of the way covered: 0.15 s into the default 0.3 s gives 0.5, the
                // midpoint. Zero seconds goes straight to the end, which also avoids dividing by
                // zero.
                double f = s <= 0 ? 1.0 : std::min(1.0, (Time::time() - m_StartTime) / s);
                Input::FeedPointerPosition(m_From + (m_To - m_From) * float(f));
                // The release waits for the next frame, so the pointer spends a frame at the end
                // point while still pressed.
                if (f >= 1.0) m_Stage = 2;
                return;
            }
            if (m_Stage == 2) {
                Input::FeedPointerPosition(m_To);
                Input::FeedPointerButton(false);
                m_Stage = 3;
            }
            return;
        }
        if (name == "key") {
            if (!arg.is_string()) return Fail("key needs a key name");
            if (m_Stage == 0) {
                Input::FeedKey(arg.get<std::string>(), true);
                m_Stage = 1;
            } else if (m_Stage == 2) {
                Input::FeedKey(arg.get<std::string>(), false);
                m_Stage = 3;
            }
            return;
        }
        if (name == "wait_for" || name == "wait_gone") {
            double timeout = c.contains("timeout") ? Seconds(c["timeout"]) : 10.0;
            if (timeout < 0) return Fail(name + " timeout must be a number of seconds");
            if (m_Stage == 0) {
                m_StartTime = Time::time();
                m_Stage = 1;
            }
            bool present = TargetPresent(arg);
            // Checked ahead of the timeout, so a condition met in a late frame still passes, and
            // one that already holds costs no frame.
            if (present == (name == "wait_for")) {
                Next();
                continue;
            }
            if (Time::time() - m_StartTime > timeout)
                return Fail(name == "wait_for" ? "the object did not appear in time" : "the object did not go in time");
            return;
        }
        if (name == "dump") {
            if (!arg.is_string() || !StateSnapshot::WriteTo(arg.get<std::string>()))
                return Fail("could not write the snapshot");
            Next();
            continue;
        }
        if (name == "screenshot") {
            if (!arg.is_string()) return Fail("screenshot needs a file name");
            // Having no window is no failure: the same script can run on without one.
            if (!m_Platform || !m_Platform->HasWindow())
                Log::Warning("screenshot skipped: the player has no window");
            else if (!m_Platform->Screenshot(arg.get<std::string>()))
                return Fail("could not write the screenshot");
            Next();
            continue;
        }
        if (name == "quit") {
            // The loop carries on after asking to quit, so steps behind this one still run until
            // one has to wait.
            Application::Quit();
            Next();
            continue;
        }
        auto extra = ExtraCommands().find(name);
        if (extra != ExtraCommands().end()) {
            // An added command gets one call and must finish within it; false fails the step, with
            // its own error text when it gave one.
            if (!extra->second(arg, err)) return Fail(err.empty() ? name + " failed" : err);
            Next();
            continue;
        }
        return Fail("unknown command");
    }
}

// Closes the frame for the step BeforeFrame left waiting. Stage 1 means the press was seen and
// stage 3 the release; steps not named here move on in RunDueCommands.
void Automation::AfterFrame() {
    if (m_Failed || m_Index >= m_Commands.size()) return;
    std::string name = CommandName(m_Commands[m_Index]);
    if (name == "frames") {
        --m_FramesLeft;
    } else if (name == "tap" || name == "key") {
        if (m_Stage == 1)
            m_Stage = 2;
        else if (m_Stage == 3)
            Next();
    } else if (name == "down" || name == "move" || name == "up") {
        if (m_Stage == 1) Next();
    } else if (name == "drag") {
        if (m_Stage == 3) Next();
    }
}

}  // namespace engine
