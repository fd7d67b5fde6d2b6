/*
 * Turns broadcast show and hide requests into fades and slides of one UI group. Awake fills in
 * unset targets and subscribes four handlers; these filter by name and pass on to SetAlpha or
 * Move. Both animate through the engine's tweens and end in the same touch-blocking switch, so the
 * later of two overlapping requests decides whether touches are blocked.
 */
#include "ui/ZelCanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "app/ZelEvents.h"
#include "data/ZelKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Tweens.h"
#include "engine/ui/CanvasGroup.h"

namespace {
// Animation times that are not a number or negative run as instant changes.
float Seconds(float pTime) { return std::isfinite(pTime) ? std::max(0.0f, pTime) : 0.0f; }
}  // namespace

void ZelCanvasGroup::Awake() {
    if (!SelfCanvas.Get()) SelfCanvas = gameObject()->GetComponent<engine::CanvasGroup>();
    if (!MoveRoot.Get()) MoveRoot = transform();
    ZelEvents::SetCanvasAlphaAc.Add<&ZelCanvasGroup::OnSetCanvasAlpha>(this);
    ZelEvents::SetListCanvasAlphaAc.Add<&ZelCanvasGroup::OnSetListCanvasAlpha>(this);
    ZelEvents::MoveCanvasAc.Add<&ZelCanvasGroup::OnMoveCanvas>(this);
    ZelEvents::MoveListCanvasAc.Add<&ZelCanvasGroup::OnMoveListCanvas>(this);
    // Marks the subscriptions as made, so that OnDestroy removes them once and skips the work for
    // a component that never woke.
    m_Attached = true;
}

void ZelCanvasGroup::OnDestroy() {
    if (!m_Attached) return;
    ZelEvents::SetCanvasAlphaAc.Remove<&ZelCanvasGroup::OnSetCanvasAlpha>(this);
    ZelEvents::SetListCanvasAlphaAc.Remove<&ZelCanvasGroup::OnSetListCanvasAlpha>(this);
    ZelEvents::MoveCanvasAc.Remove<&ZelCanvasGroup::OnMoveCanvas>(this);
    ZelEvents::MoveListCanvasAc.Remove<&ZelCanvasGroup::OnMoveListCanvas>(this);
    m_Attached = false;
}

// The shared name matches here but not in Listed, where a group must be listed by its own
// SelfName.
bool ZelCanvasGroup::Named(const std::string& pName) const { return pName == SelfName || pName == ZelKeys::AllCanvas; }

bool ZelCanvasGroup::Listed(const std::vector<std::string>& pNames) const {
    return std::find(pNames.begin(), pNames.end(), SelfName) != pNames.end();
}

void ZelCanvasGroup::OnSetCanvasAlpha(const std::string& pName, bool pRaycast, float pValue, float pAnimTime) {
    if (Named(pName)) SetAlpha(pRaycast, pValue, pAnimTime);
}

void ZelCanvasGroup::OnSetListCanvasAlpha(const std::vector<std::string>& pNames, bool pRaycast, float pValue,
                                          float pAnimTime) {
    if (Listed(pNames)) SetAlpha(pRaycast, pValue, pAnimTime);
}

void ZelCanvasGroup::OnMoveCanvas(const std::string& pName, bool pShow, float pAnimTime) {
    if (Named(pName)) Move(pShow, pAnimTime);
}

void ZelCanvasGroup::OnMoveListCanvas(const std::vector<std::string>& pNames, bool pShow, float pAnimTime) {
    if (Listed(pNames)) Move(pShow, pAnimTime);
}

void ZelCanvasGroup::SetBlocking(bool pBlock) {
    if (engine::CanvasGroup* group = SelfCanvas.Get()) group->SetBlocksRaycasts(pBlock);
}

void ZelCanvasGroup::SetAlpha(bool pRaycast, float pValue, float pAnimTime) {
    engine::CanvasGroup* group = SelfCanvas.Get();
    if (!group) return;
    // A fade still running is stopped first; otherwise two tweens would drive the same alpha
    // towards different values.
    engine::Tweens::Kill(group);
    engine::Tween fade = engine::Tweens::Alpha(group, pValue, Seconds(pAnimTime));
    if (pRaycast) {
        // The callback holds a weak handle because the component may be destroyed before the fade
        // ends; it then does nothing.
        engine::Weak<ZelCanvasGroup> self = this;
        fade.OnComplete([self] {
            if (ZelCanvasGroup* canvas = self.Get()) canvas->SetBlocking(true);
        });
    } else {
        group->SetBlocksRaycasts(false);
    }
}

void ZelCanvasGroup::Move(bool pShow, float pAnimTime) {
    engine::Transform* root = MoveRoot.Get();
    if (!root) return;
    // Slides are stopped by their root and fades by their canvas group, so the two kinds can run
    // side by side.
    engine::Tweens::Kill(root);
    if (pShow) {
        engine::Weak<ZelCanvasGroup> self = this;
        engine::Tweens::MoveLocal(root, ShowPos, Seconds(pAnimTime)).SetEase(ShowEase).OnComplete([self] {
            if (ZelCanvasGroup* canvas = self.Get()) canvas->SetBlocking(true);
        });
    } else {
        // Blocking is dropped before the slide starts, so a departing group does not hold up
        // touches while it is still visible.
        SetBlocking(false);
        engine::Tweens::MoveLocal(root, HidePos, Seconds(pAnimTime)).SetEase(HideEase);
    }
}
