#pragma once
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// Registers the level select's second path "_Popup/GameStartPopup", which the debug level
// select opens, once the level select "GameStartPopup" itself is registered (call it after
// the screens' templates).
void RegisterDebugTemplates();

// Builds the developer aids of the game screen under pHud (the screen's safe area): the
// level select "DebugSelectBtn" in the bottom-left corner, the wipe "DebugResetBtn", the
// store refresh "DebugGodBtn" and the crash test "DebugCrashBtn" in the row below the board,
// each showing itself only in a debug build, and in every build the hidden version display
// "VersionView" over the middle of the top bar and the version label "VersionText" under its
// right-hand end.
struct ZelDebugTools {
    engine::GameObject* levelSelect = nullptr;
    // The wipe, store refresh and crash test, in the row below the board.
    std::vector<engine::GameObject*> row;
};
ZelDebugTools BuildDebugTools(engine::Transform* pHud);
