#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

namespace engine {

class Camera;
class GridLayoutGroup;
class RectTransform;

// How a canvas is placed. Screen-space canvases cover the screen; a camera-bound canvas is
// laid out and hit-tested like an overlay (the camera only matters for drawing). World-space
// canvases keep their own transform and take no pointer events.
enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// The root of a UI tree. A root screen-space canvas sizes its rectangle to the screen in UI
// units (screen pixels / scaleFactor) and places it so that its world space is screen pixels
// with the origin at the bottom-left, y up; canvas-local space has its origin at the screen
// centre. Nested canvases draw and take hits with their parent unless they override sorting.
class Canvas : public Component {
public:
    RenderMode renderMode() const { return m_RenderMode; }
    void SetRenderMode(RenderMode pMode);

    // Order among canvases, higher on top; read from a root canvas or one overriding sorting.
    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int pOrder) { m_SortingOrder = pOrder; }
    // A nested canvas with this on sorts by its own sortingOrder instead of its parent's.
    bool overrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool pOverride) { m_OverrideSorting = pOverride; }
    // The order this canvas really sorts by: its own when root or overriding, else its parent's.
    int EffectiveSortingOrder() const;

    // No enabled canvas above this one.
    bool isRootCanvas() const;
    // The root canvas of this canvas's tree (this one when it is a root).
    Canvas* rootCanvas() const;
    // Nearest enabled canvas at or above pObject; null when it is not under a canvas.
    static Canvas* Find(const GameObject* pObject);

    // Screen pixels per UI unit: from an enabled CanvasScaler on the root canvas, else the value set here.
    float scaleFactor() const;
    void SetScaleFactor(float pScale);
    // Sprite pixels that make one UI unit at scale 1 (from the scaler when there is one).
    float referencePixelsPerUnit() const;
    void SetReferencePixelsPerUnit(float pValue);

    // The camera drawing a camera-bound canvas (kept weakly; null when unset or gone).
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* pCamera);

    // Screen pixels (origin top-left) to this canvas's local space (UI units, y up) and back.
    Vector2 ScreenToCanvas(Vector2 pScreen) const;
    Vector2 CanvasToScreen(Vector2 pCanvas) const;

    // Sizes and places a root screen-space canvas's rectangle for the current screen.
    void UpdateRootRect();
    // Brings every root canvas rectangle and every layout group up to date now. The layout
    // phase of each frame does this on its own.
    static void ForceUpdateCanvases();
    // The enabled canvases, in the order they were enabled.
    static std::vector<Canvas*> AllCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class GridLayoutGroup;
    // Layout groups join the per-frame layout step while they are enabled.
    static void TrackLayoutGroup(GridLayoutGroup* pGroup, bool pTrack);

    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    int m_SortingOrder = 0;
    bool m_OverrideSorting = false;
    float m_ScaleFactor = 1;
    float m_ReferencePixelsPerUnit = 100;
    Weak<Camera> m_WorldCamera;
};

}  // namespace engine
