#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

// The on-screen log of a debug build: the latest lines of developer messages drawn over
// everything, top-left, below a 100 pixel margin. Only with EnableGUIDebug of the packaged
// settings; otherwise a message goes to the engine's error log. The log's object survives
// scene loads and lives until HideLog.
class ZelOnGUIDebug : public engine::Component {
public:
    // Name of the object the log lives on.
    static constexpr const char* ObjectName = "ZelOnGUIDebug";
    // More texts than this are trimmed on the next message, so the list keeps at most one more.
    static constexpr std::size_t MaxMessages = 20;
    // Space left free at the top of the screen, in pixels.
    static constexpr float TopMargin = 100.0f;

    // The live log, or null.
    static ZelOnGUIDebug* Instance() { return m_Instance.Get(); }

    // The texts shown, oldest first.
    std::vector<std::string> MessageList;

    // Shows pMessage on the log (creating it when there is none), or writes it to the error log
    // while the on-screen log is switched off.
    static void Log(const std::string& pMessage);
    static void Log(const char* pMessage) { Log(std::string(pMessage ? pMessage : "")); }
    // Logs the text form of any value that can be streamed.
    template <class T>
    static void Log(const T& pMessage) {
        std::ostringstream text;
        text << pMessage;
        Log(text.str());
    }
    // A developer note: always an info line of the engine's log, and on the screen too while
    // the on-screen log is on.
    static void Trace(const std::string& pMessage);
    // The same, with pShown (the line in the player's language) on screen in place of pMessage.
    static void Trace(const std::string& pMessage, const std::string& pShown);
    // Removes the log; the next Log starts an empty one.
    static void HideLog();

    // Appends pMessage, first dropping the oldest text when the list holds more than MaxMessages.
    void AddMessage(const std::string& pMessage);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // Brings the drawn lines up to date with MessageList, one per non-empty text.
    void Redraw();
    engine::GameObject* NewLine(std::size_t pIndex);

    static inline engine::Weak<ZelOnGUIDebug> m_Instance;
    // Drawn lines, reused from one redraw to the next; those past the shown texts are hidden.
    std::vector<engine::GameObject*> m_LineObjects;
    bool m_Dirty = true;
    int m_ScreenHeight = 0;
};
