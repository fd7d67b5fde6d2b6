#pragma once
#include <string>

#include "engine/core/Object.h"
#include "ui/ZelCommButtonView.h"

namespace engine {
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

// One skin tile of the unlock screen: the skin's icon and name when unlocked, a lock cover
// when locked, and a selection frame on the skin in use. Tapping an unlocked tile that is
// not in use puts its skin in use and announces it.
class GameUnlockPopItem : public ZelCommButtonView {
public:
    // Template path and object name of a tile.
    static constexpr const char* TemplatePath = "GameUnlockPopItem";

    // Skin number, 1 to 12.
    int SelfIndex = 0;
    // Skin type, "ball" or "container".
    std::string SelfType;
    // The skin's icon, visible only when unlocked.
    engine::Weak<engine::Image> IconImage;
    // Selection frame.
    engine::Weak<engine::GameObject> SelectUi;
    // Lock cover, visible only when locked.
    engine::Weak<engine::Image> LockedUi;
    // Name "{type}_{number + 1}"; its text component stays off, its object shows when unlocked.
    engine::Weak<engine::Text> NameText;
    // Unlocked state as last read.
    bool IsUnlocked = false;

    // "_Balls/{type}_icon_{index:D3}".
    static std::string IconPath(const std::string& pType, int pIndex);
    // A copy of the tile template under pParent, initialised for skin pIndex of pType; null
    // (with an error line) when the template is missing.
    static GameUnlockPopItem* Create(int pIndex, const std::string& pType, engine::Transform* pParent);
    // Shows skin pIndex of pType and starts following the skin events.
    void Init(int pIndex, const std::string& pType);
    // Re-reads the skin in use and the unlocked state and shows them.
    void UpdateUis();
    // Handler of SelectUnlockItemAc: tiles of type pType refresh.
    void OnSelectEvent(const std::string& pType, int pIndex);
    // Handler of SetUnlockItemSelectUiAc: tiles of type pType show the frame only on skin pIndex.
    void OnSetSelectUiEvent(const std::string& pType, int pIndex);

    // An unlocked tile not in use puts its skin in use and raises SelectUnlockItemAc.
    void OnBtnClickEvent() override;

protected:
    // Stops following the skin events, then the base step.
    void ProcessDestroy() override;

private:
    void ShowIcon();
    bool m_Subscribed = false;
};
