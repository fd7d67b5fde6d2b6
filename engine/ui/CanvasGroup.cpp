/*
 * Answers what the groups above an object mean for its opacity, hits and input. The three static
 * queries share one upward walk and differ only in what they gather and when they end it early.
 * Nothing is cached, so a changed group counts from the next query on.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Visits the enabled groups from pObject upward, stopping after one that ignores its parents
// or when pVisit answers false.
template <class Visit>
void ForEachGroup(const GameObject* pObject, Visit pVisit) {
    for (const GameObject* g = pObject; g; g = g->Parent()) {
        bool stop = false;
        // Several groups on one object all count, even when one ignores its parents; the stop
        // takes effect only after the whole object is done.
        for (CanvasGroup* group : g->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!pVisit(*group)) return;
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) return;
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float pAlpha) {
    // Clamping would let NaN through, as its comparisons are all false, and it would then spoil
    // every product below.
    if (std::isnan(pAlpha)) {
        Log::Warning("canvas group " + name() + ": alpha is not a number, keeping " + std::to_string(m_Alpha));
        return;
    }
    m_Alpha = std::clamp(pAlpha, 0.0f, 1.0f);
}

float CanvasGroup::EffectiveAlpha(const GameObject* pObject) {
    float alpha = 1;
    ForEachGroup(pObject, [&alpha](const CanvasGroup& g) {
        // Two nested groups at 0.5 give 0.25.
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::RaycastsAllowed(const GameObject* pObject) {
    bool allowed = true;
    ForEachGroup(pObject, [&allowed](const CanvasGroup& g) {
        // The first group that refuses settles the answer and ends the walk.
        allowed = g.blocksRaycasts();
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::InteractionAllowed(const GameObject* pObject) {
    bool allowed = true;
    ForEachGroup(pObject, [&allowed](const CanvasGroup& g) {
        allowed = g.interactable();
        return allowed;
    });
    return allowed;
}

}  // namespace engine
