#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ease.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Object.h"

namespace engine {
class CanvasGroup;
class Transform;
}  // namespace engine

// A UI group that fades or slides when a notification names it (ZelEvents::SetCanvasAlphaAc,
// SetListCanvasAlphaAc, MoveCanvasAc, MoveListCanvasAc). A single-name notification reaches it
// by SelfName or by "AllCanvas"; a list notification only by SelfName. Touches are let through
// as soon as a group starts leaving and blocked again only once it has fully arrived.
class ZelCanvasGroup : public engine::Component {
public:
    // Name the notifications address.
    std::string SelfName;
    // Group whose alpha and touch blocking change; the one on this object when not set.
    engine::Weak<engine::CanvasGroup> SelfCanvas;
    // Object that slides; this object when not set.
    engine::Weak<engine::Transform> MoveRoot;
    // Local positions of the shown and hidden group.
    engine::Vector3 ShowPos{0, 0, 0};
    engine::Vector3 HidePos{0, 0, 0};
    engine::Ease ShowEase = engine::Ease::OutQuad;
    engine::Ease HideEase = engine::Ease::OutQuad;

    // Fades to pValue over pAnimTime seconds; with pRaycast touches are blocked once it ends,
    // otherwise they pass at once.
    void SetAlpha(bool pRaycast, float pValue, float pAnimTime);
    // Slides to ShowPos (pShow; touches blocked once it ends) or to HidePos (touches pass at
    // once) over pAnimTime seconds.
    void Move(bool pShow, float pAnimTime);

    void Awake() override;
    void OnDestroy() override;

private:
    void OnSetCanvasAlpha(const std::string& pName, bool pRaycast, float pValue, float pAnimTime);
    void OnSetListCanvasAlpha(const std::vector<std::string>& pNames, bool pRaycast, float pValue, float pAnimTime);
    void OnMoveCanvas(const std::string& pName, bool pShow, float pAnimTime);
    void OnMoveListCanvas(const std::vector<std::string>& pNames, bool pShow, float pAnimTime);
    bool Named(const std::string& pName) const;
    bool Listed(const std::vector<std::string>& pNames) const;
    void SetBlocking(bool pBlock);

    bool m_Attached = false;
};
