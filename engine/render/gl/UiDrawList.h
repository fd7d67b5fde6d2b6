#pragma once
#include <vector>

#include "engine/core/MathTypes.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;

// One graphic to draw this frame.
struct UiDrawItem {
    Graphic* Target = nullptr;
    // The root canvas of the graphic's tree: its render mode and camera decide the projection.
    Canvas* RootCanvas = nullptr;
    // The sorting order of the canvas the graphic sorts with and its place in hierarchy order.
    int SortingOrder = 0;
    int Depth = 0;
    // Product of the canvas groups above (the graphic's own colour alpha not included).
    float GroupAlpha = 1;
    // Screen rectangle (pixels, origin top-left) the masks above leave visible.
    bool Clipped = false;
    Rect Clip{};
};

// The graphics of every canvas in drawing order, bottom first: by the sorting order of the
// canvas they sort with (a root canvas, or a nested canvas overriding sorting), then by
// hierarchy order. This is the exact reverse of the order pointer hits are tested in, so what
// is drawn on top is what takes the tap. Graphics faded out by their groups, clipped away
// entirely, or on a mask that hides its own graphic are left out. No graphics device needed.
class UiDrawList {
public:
    // Collects the graphics of the current scene.
    void Build();
    // The graphics of the last Build, bottom first.
    const std::vector<UiDrawItem>& items() const { return m_Items; }

private:
    struct Walk;
    void Visit(GameObject* pObject, Walk& pWalk, int pGroup, float pAlpha);

    std::vector<UiDrawItem> m_Items;
};

}  // namespace engine
