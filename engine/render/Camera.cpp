/*
 * Converts between world space and screen pixels, and keeps a list of living cameras from which
 * the main one and the drawing order are found. A point goes through the view matrix, then the
 * projection, then the divide by w and the scaling to pixels; ScreenToWorldPoint undoes those
 * steps in reverse, and rays are built from it. Both directions read the screen size at the time
 * of the call. The list is shared and unlocked, and each camera adds itself on construction and
 * removes itself on destruction.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"

namespace engine {

namespace {
// Never freed: cameras may outlive any static at process exit.
std::vector<Camera*>& Registry() {
    static auto* cameras = new std::vector<Camera*>();
    return *cameras;
}

// A camera can still be listed while it has no object or is waiting to be destroyed, so both are
// ruled out before the active state is asked for.
bool Usable(const Camera* pCamera) {
    GameObject* go = pCamera->gameObject();
    return go && !pCamera->IsDestroyRequested() && !go->IsDestroyRequested() && pCamera->isActiveAndEnabled();
}
}  // namespace

Camera::Camera() { Registry().push_back(this); }

Camera::~Camera() { std::erase(Registry(), this); }

void Camera::SetFieldOfView(float pDegrees) {
    // Written as a negated range test so that NaN, which fails every comparison, is caught too. A
    // value of 200 becomes 179, while NaN and infinity become 60.
    if (!(pDegrees >= 0.01f && pDegrees <= 179.0f)) {
        Log::Warning("camera field of view must lie in 0.01..179 degrees, got " + std::to_string(pDegrees));
        pDegrees = std::clamp(std::isfinite(pDegrees) ? pDegrees : 60.0f, 0.01f, 179.0f);
    }
    m_FieldOfView = pDegrees;
}

void Camera::SetNearClipPlane(float pDistance) {
    // The negated comparison rejects NaN along with zero and negative values; the far plane and
    // orthographic size use the same form.
    if (!(pDistance > 0)) {
        Log::Warning("camera near clip plane must be positive, got " + std::to_string(pDistance));
        pDistance = 0.01f;
    }
    m_Near = pDistance;
}

void Camera::SetFarClipPlane(float pDistance) {
    if (!(pDistance > 0)) {
        Log::Warning("camera far clip plane must be positive, got " + std::to_string(pDistance));
        pDistance = 1000.0f;
    }
    m_Far = pDistance;
}

void Camera::SetOrthographicSize(float pSize) {
    if (!(pSize > 0)) {
        Log::Warning("camera orthographic size must be positive, got " + std::to_string(pSize));
        pSize = 5.0f;
    }
    m_OrthographicSize = pSize;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
// A height of 0 counts as 1, which avoids a division by zero.
float Camera::aspect() const { return float(pixelWidth()) / float(std::max(1, pixelHeight())); }

Matrix4 Camera::worldToCameraMatrix() const {
    Transform* t = transform();
    if (!t) return Matrix4(1.0f);
    return glm::inverse(glm::translate(Matrix4(1.0f), t->position()) * glm::mat4_cast(t->rotation()));
}

Matrix4 Camera::projectionMatrix() const {
    // Keep the far plane beyond the near one so the matrix stays invertible.
    float farPlane = std::max(m_Far, m_Near * 1.001f);
    if (m_Orthographic) {
        // Size is half the height: 5 at an aspect of 2 shows an area 20 wide and 10 high.
        float h = m_OrthographicSize, w = h * aspect();
        Matrix4 ortho = glm::orthoLH_NO(-w, w, -h, h, m_Near, farPlane);
        // Clip w is 1 in this projection, so adding to the translation column shifts the picture
        // directly.
        ortho[3][0] += m_LensShift.x;
        ortho[3][1] += m_LensShift.y;
        return ortho;
    }
    Matrix4 perspective = glm::perspectiveLH_NO(glm::radians(m_FieldOfView), aspect(), m_Near, farPlane);
    // Clip w is the depth, so an offset scaled by depth moves every point by the same share of the screen.
    perspective[2][0] += m_LensShift.x;
    perspective[2][1] += m_LensShift.y;
    return perspective;
}

Vector3 Camera::WorldToScreenPoint(Vector3 pWorld) const {
    Vector4 view = worldToCameraMatrix() * Vector4(pWorld, 1.0f);
    Vector4 clip = projectionMatrix() * view;
    float w = clip.w;
    // A point level with the camera has w near 0. Holding w at 1e-7 or beyond, with its sign kept,
    // prevents a division by zero.
    if (std::fabs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;
    Vector2 ndc(clip.x / w, clip.y / w);
    // Device y points up and pixel y down, hence 1 - y. On an 800x600 screen (0, 0) maps to (400,
    // 300) and (-1, 1) to (0, 0). The z returned is view depth, not clip depth, which is what
    // ScreenToWorldPoint expects.
    return {(ndc.x + 1.0f) * 0.5f * float(pixelWidth()), (1.0f - ndc.y) * 0.5f * float(pixelHeight()), view.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 pScreen) const {
    Vector2 ndc(pScreen.x / float(pixelWidth()) * 2.0f - 1.0f, 1.0f - pScreen.y / float(pixelHeight()) * 2.0f);
    Matrix4 proj = projectionMatrix();
    // Undo the projection's x and y scale (and, in perspective, the divide by depth).
    float scale = m_Orthographic ? 1.0f : pScreen.z;
    // Both projections add the shift after scaling, so it must come off before the scale is
    // divided out.
    ndc -= m_LensShift;
    Vector3 view(ndc.x / proj[0][0] * scale, ndc.y / proj[1][1] * scale, pScreen.z);
    return Vector3(glm::inverse(worldToCameraMatrix()) * Vector4(view, 1.0f));
}

Ray Camera::ScreenPointToRay(Vector2 pScreen) const {
    // Two points under the same pixel, one unit apart in depth, give the direction. This works for
    // both projections: in orthographic mode they differ only in depth.
    Vector3 onNear = ScreenToWorldPoint(Vector3(pScreen, m_Near));
    Vector3 beyond = ScreenToWorldPoint(Vector3(pScreen, m_Near + 1.0f));
    return Ray(onNear, beyond - onNear);
}

Camera* Camera::main() {
    for (Camera* c : Registry())
        if (c->m_Main && Usable(c)) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    AllCameras(out);
    return out;
}

void Camera::AllCameras(std::vector<Camera*>& pOut) {
    pOut.clear();
    for (Camera* c : Registry())
        if (Usable(c)) pOut.push_back(c);
    // The stable sort keeps cameras of equal depth in creation order.
    std::stable_sort(pOut.begin(), pOut.end(), [](Camera* a, Camera* b) { return a->m_Depth < b->m_Depth; });
}

}  // namespace engine
