#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ray.h"

namespace engine {

// A view into the world from its object's position, looking along the object's forward
// (+z local) with its up (+y local); the object's scale is ignored. It covers the whole
// screen. Screen points are pixels with the origin at the top-left and y growing down.
// Camera space is left-handed like the world: x right, y up, z forward (depth).
class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    // Vertical view angle in degrees (perspective).
    float fieldOfView() const { return m_FieldOfView; }
    // The picture moved across the screen without turning the camera, in normalised device
    // units (1 moves it by half the screen's width or height; y up). Zero by default.
    Vector2 lensShift() const { return m_LensShift; }
    void SetLensShift(Vector2 pShift) { m_LensShift = pShift; }
    void SetFieldOfView(float pDegrees);
    float nearClipPlane() const { return m_Near; }
    void SetNearClipPlane(float pDistance);
    float farClipPlane() const { return m_Far; }
    void SetFarClipPlane(float pDistance);
    bool orthographic() const { return m_Orthographic; }
    void SetOrthographic(bool pOrthographic) { m_Orthographic = pOrthographic; }
    // Half the view height in world units (orthographic).
    float orthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float pSize);
    // Drawing order among cameras: lower draws first.
    float depth() const { return m_Depth; }
    void SetDepth(float pDepth) { m_Depth = pDepth; }
    // Layers this camera draws (bit n for layer n).
    int cullingMask() const { return m_CullingMask; }
    void SetCullingMask(int pMask) { m_CullingMask = pMask; }
    Color backgroundColor() const { return m_Background; }
    void SetBackgroundColor(Color pColor) { m_Background = pColor; }

    // Marks this camera as the scene's main camera.
    void SetMain(bool pMain) { m_Main = pMain; }
    bool isMain() const { return m_Main; }

    // Screen width over height.
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // World to camera space: the inverse of the object's position and rotation.
    Matrix4 worldToCameraMatrix() const;
    // Camera space to clip space, left-handed, depth mapped to -1..1.
    Matrix4 projectionMatrix() const;

    // The ray from the near plane through a screen point, in world space.
    Ray ScreenPointToRay(Vector2 pScreen) const;
    // A world point as screen pixels (x, y) and its depth z in world units in front of
    // the camera. A point behind the camera has a negative z and meaningless x, y.
    Vector3 WorldToScreenPoint(Vector3 pWorld) const;
    // The world point at screen pixels (x, y) and depth z in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 pScreen) const;

    // The first camera, in creation order, that is marked main, enabled and active; or null.
    static Camera* main();
    // Enabled, active cameras in drawing order (by depth, then creation).
    static std::vector<Camera*> allCameras();
    // The same into pOut, reusing its storage (for per-frame callers).
    static void AllCameras(std::vector<Camera*>& pOut);

private:
    float m_FieldOfView = 60;
    Vector2 m_LensShift{0, 0};
    float m_Near = 0.3f;
    float m_Far = 1000;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5;
    float m_Depth = 0;
    int m_CullingMask = ~0;
    Color m_Background{0.19f, 0.3f, 0.47f, 1};
    bool m_Main = false;
};

}  // namespace engine
