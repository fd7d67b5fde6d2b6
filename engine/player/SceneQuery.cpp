/*
 * Places scene objects on the screen by one of two routes: rectangles on a screen-space canvas go
 * to the UI helpers, while world-space canvases and 3D objects are projected through the main
 * camera. Each query answers nullopt for a null or destroyed object. Nothing is cached, so an
 * answer holds only for the current layout and camera.
 */
#include "engine/player/SceneQuery.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIUtility.h"

namespace engine {

namespace {

// A world point as seen by the main camera; nullopt without a camera or behind it.
std::optional<Vector2> Project(Vector3 pWorld) {
    Camera* camera = Camera::main();
    if (!camera) return std::nullopt;
    Vector3 screen = camera->WorldToScreenPoint(pWorld);
    // The z here is depth in front of the camera; at zero or below, x and y have no useful
    // meaning.
    if (screen.z <= 0) return std::nullopt;
    return Vector2(screen.x, screen.y);
}

}  // namespace

std::optional<Vector2> SceneQuery::ScreenPoint(const GameObject* pObject) {
    if (!pObject || pObject->IsDestroyed()) return std::nullopt;
    if (const RectTransform* rect = pObject->rectTransform()) {
        const Canvas* canvas = Canvas::Find(pObject);
        if (!canvas) return std::nullopt;
        if (canvas->rootCanvas()->renderMode() != RenderMode::WorldSpace) return UIUtility::ScreenCenter(rect);
        // A world-space canvas is a surface in the 3D scene: its rectangles are seen through the camera.
        Vector3 corners[4];
        // Corners 0 and 2 are diagonal, so half their sum is the centre: (0, 0) and (4, 2) give
        // (2, 1).
        rect->GetWorldCorners(corners);
        return Project((corners[0] + corners[2]) * 0.5f);
    }
    if (const Collider* collider = pObject->GetComponent<Collider>()) return Project(collider->bounds().center);
    return Project(pObject->transform()->position());
}

std::optional<Rect> SceneQuery::ScreenRect(const GameObject* pObject) {
    if (!pObject || pObject->IsDestroyed()) return std::nullopt;
    const RectTransform* rect = pObject->rectTransform();
    // An object without a rectangle leaves canvas null, so one test rejects both cases. The render
    // mode is read from the root canvas, not a nested one.
    const Canvas* canvas = rect ? Canvas::Find(pObject) : nullptr;
    if (!canvas || canvas->rootCanvas()->renderMode() == RenderMode::WorldSpace) return std::nullopt;
    return UIUtility::ScreenRect(rect);
}

std::optional<std::string> SceneQuery::ShownText(const GameObject* pObject) {
    if (!pObject || pObject->IsDestroyed()) return std::nullopt;
    if (const Text* text = pObject->GetComponent<Text>()) return text->text();
    return std::nullopt;
}

}  // namespace engine
