#pragma once
#include "engine/core/Component.h"

namespace engine {

class GameObject;

// Fades and gates a whole UI subtree. Groups nest: alphas multiply and a group that blocks
// no raycasts makes everything below it untouchable, up to a group that ignores its parents.
// A disabled group has no effect.
class CanvasGroup : public Component {
public:
    // Opacity of the subtree, 0..1.
    float alpha() const { return m_Alpha; }
    // Clamped to 0..1; a value that is not a number is ignored (with a log line).
    void SetAlpha(float pAlpha);
    // Whether controls below may react to input (read by controls; hit tests ignore it).
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool pValue) { m_Interactable = pValue; }
    // Whether graphics below take pointer hits.
    bool blocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool pValue) { m_BlocksRaycasts = pValue; }
    // Whether this group ignores the groups above it.
    bool ignoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool pValue) { m_IgnoreParentGroups = pValue; }

    // Product of the alphas of the enabled groups at and above pObject.
    static float EffectiveAlpha(const GameObject* pObject);
    // False when an enabled group at or above pObject blocks no raycasts.
    static bool RaycastsAllowed(const GameObject* pObject);
    // False when an enabled group at or above pObject is not interactable.
    static bool InteractionAllowed(const GameObject* pObject);

private:
    float m_Alpha = 1;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

}  // namespace engine
