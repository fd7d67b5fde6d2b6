/*
 * Checks how a camera maps between world and screen, and which cameras the static lookups return.
 * Most tests use one pose, 45 degrees down at the origin, on a 540 by 960 screen whose centre is
 * (270, 480), so expected pixels can be worked out by hand. The round trip test projects a point,
 * maps it back, and then shoots a ray through the same pixel at a collider placed there. World and
 * Screen are shared by the whole process, so the fixture resets the world around each test and
 * restores the screen size.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cameras left over from another test would show up in main() and allCameras().
        World::Get().Reset();
        m_Width = Screen::width();
        m_Height = Screen::height();
        Screen::SetSize(540, 960);
    }
    void TearDown() override {
        World::Get().Reset();
        Screen::SetSize(m_Width, m_Height);
    }

    // A camera at (0, 10, -10) looking down at the origin.
    static Camera* BoardCamera(const char* pName = "Camera") {
        GameObject* go = GameObject::Create(pName);
        go->transform()->SetPosition({0, 10, -10});
        go->transform()->SetEulerAngles({45, 0, 0});
        return go->AddComponent<Camera>();
    }

    int m_Width = 0, m_Height = 0;
};

}  // namespace

TEST_F(CameraTest, ProjectsAlongItsForwardWithScreenYDown) {
    Camera* cam = BoardCamera();
    Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 270, 1e-3f);
    EXPECT_NEAR(centre.y, 480, 1e-3f);
    // The z of a screen point is its depth along the camera's forward axis: the origin is 10 below
    // and 10 ahead, so sqrt(100 + 100), about 14.14.
    EXPECT_NEAR(centre.z, std::sqrt(200.0f), 1e-4f);
    Vector3 right = cam->WorldToScreenPoint({1, 0, 0});
    EXPECT_GT(right.x, 270);
    EXPECT_NEAR(right.y, 480, 1e-3f);
    // Further along +z is further away and, seen from above, higher on the screen.
    Vector3 further = cam->WorldToScreenPoint({0, 0, 3});
    EXPECT_LT(further.y, 480);
    EXPECT_GT(further.z, centre.z);
    // This point lies on the view axis but behind the camera, at a depth of about -14.14; the sign
    // is how a caller can tell.
    EXPECT_LT(cam->WorldToScreenPoint({0, 20, -20}).z, 0);
}

TEST_F(CameraTest, VerticalFieldOfViewSpansTheScreenHeight) {
    GameObject* go = GameObject::Create("Camera");
    Camera* cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(90);
    // With a 90 degree view the top edge at depth d is d above the axis.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 4, 4}).y, 0, 1e-3f);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, -4, 4}).y, 960, 1e-3f);
    // The width follows from the aspect ratio: at depth 4 the right edge is 4 * 540 / 960 = 2.25
    // from the axis.
    EXPECT_NEAR(cam->WorldToScreenPoint({4 * 540.0f / 960.0f, 0, 4}).x, 540, 1e-3f);
}

TEST_F(CameraTest, ScreenPointsRoundTripThroughRaysAndColliders) {
    struct Setup {
        int width, height;
        bool orthographic;
        Vector2 shift;
    };
    // Covers portrait and landscape, perspective and orthographic, each projection with and
    // without a lens shift, so the inverse mapping has to undo every one of these.
    const Setup setups[] = {{540, 960, false, {0, 0}},
                            {1280, 720, false, {0, 0}},
                            {540, 960, true, {0, 0}},
                            {960, 540, false, {0.1f, -0.3f}},
                            {540, 960, true, {-0.2f, 0.25f}}};
    const Vector3 points[] = {{0, 0, 0}, {-4.96f, 0, -4}, {4.5f, 5.5f, 10.5f}, {2.48f, 1, 3}};
    for (const Setup& s : setups) {
        Screen::SetSize(s.width, s.height);
        for (Vector3 p : points) {
            SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << (s.orthographic ? " ortho" : "")
                                            << " point " << p.x << "," << p.y << "," << p.z);
            // Removes the camera and target of the previous pass, so the ray can't hit an old
            // sphere.
            World::Get().Reset();
            Camera* cam = BoardCamera();
            cam->SetOrthographic(s.orthographic);
            cam->SetOrthographicSize(12);
            cam->SetLensShift(s.shift);
            GameObject* target = GameObject::Create("Target");
            target->transform()->SetPosition(p);
            target->SetLayer(8);
            target->AddComponent<SphereCollider>(Vector3(0), 0.25f);

            Vector3 screen = cam->WorldToScreenPoint(p);
            EXPECT_GT(screen.z, 0);
            // ScreenToWorldPoint needs the depth that WorldToScreenPoint left in z; the pixel
            // alone would fit a whole line of points.
            EXPECT_NEAR(glm::distance(cam->ScreenToWorldPoint(screen), p), 0, 1e-3f);

            Ray ray = cam->ScreenPointToRay(Vector2(screen));
            EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
            RaycastHit hit;
            // The mask holds just bit 8, the layer given to the target above.
            ASSERT_TRUE(Physics::Raycast(ray, hit, 1000, 1 << 8));
            EXPECT_EQ(hit.transform(), target->transform());
            // The ray goes through the sphere's centre, so it meets the surface a radius short of it.
            EXPECT_NEAR(glm::distance(hit.point, p), 0.25f, 1e-3f);
        }
    }
}

TEST_F(CameraTest, LensShiftMovesEveryDepthByTheSameShareOfTheScreen) {
    Camera* cam = BoardCamera();
    const Vector3 near{1, 5, -4}, far{-2, 0, 9};
    const Vector3 nearBefore = cam->WorldToScreenPoint(near), farBefore = cam->WorldToScreenPoint(far);
    // A shift of 0.5 moves x by 0.5 * 270 = 135 pixels, and -0.25 moves y by 0.25 * 480 = 120.
    // Near and far points must move equally, which turning the camera would not do.
    cam->SetLensShift({0.5f, -0.25f});
    for (auto [point, before] : {std::pair{near, nearBefore}, std::pair{far, farBefore}}) {
        const Vector3 after = cam->WorldToScreenPoint(point);
        // Half the screen's width right, a quarter of its height down (screen y grows down).
        EXPECT_NEAR(after.x - before.x, 0.5f * 270, 1e-2f);
        EXPECT_NEAR(after.y - before.y, 0.25f * 480, 1e-2f);
        EXPECT_NEAR(after.z, before.z, 1e-4f);
    }
}

TEST_F(CameraTest, RayStartsOnTheNearPlane) {
    Camera* cam = BoardCamera();
    cam->SetNearClipPlane(0.5f);
    // The screen centre lies on the view axis, so the direction must equal forward and the origin
    // sits exactly the near distance in front of the camera.
    Ray ray = cam->ScreenPointToRay({270, 480});
    Vector3 forward = cam->transform()->forward();
    EXPECT_NEAR(glm::distance(ray.origin, cam->transform()->position() + forward * 0.5f), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(ray.direction, forward), 0, 1e-5f);
}

TEST_F(CameraTest, MainIsTheFirstUsableCameraMarkedMain) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* ui = BoardCamera("UiCamera");
    Camera* first = BoardCamera("Main1");
    Camera* second = BoardCamera("Main2");
    EXPECT_EQ(Camera::main(), nullptr);
    // Marked in reverse order on purpose: the camera created first wins, not the one marked first.
    second->SetMain(true);
    first->SetMain(true);
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // Enabled again before it is destroyed, so the empty result comes from the destruction. The
    // second camera can't step in because its object is still inactive.
    first->SetEnabled(true);
    Object::DestroyImmediate(first->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_FALSE(ui->isMain());
}

TEST_F(CameraTest, AllCamerasInDepthOrder) {
    Camera* a = BoardCamera("A");
    Camera* b = BoardCamera("B");
    Camera* c = BoardCamera("C");
    a->SetDepth(5);
    c->SetDepth(-1);
    b->SetEnabled(false);
    // Lower depths come first, so -1 precedes 5, and the disabled camera is left out.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{c, a}));
}
