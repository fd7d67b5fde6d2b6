/*
 * Checks ray casts against box and sphere colliders in small scenes built from GameObjects. The
 * main test runs a table of cases: each builds its scene in the shared World, casts one ray and
 * compares the object hit, distance, point and normal with values worked out by hand. Two shorter
 * tests cover the list of all hits and degenerate input. Because the World is a single shared
 * instance, it must be emptied between scenes, or leftover colliders would be hit too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { World::Get().Reset(); }
    void TearDown() override { World::Get().Reset(); }

    // The collider is centred on the object, so the default size 1 reaches half a unit each way: a
    // box at z = 5 has its front face at 4.5, which is where the expected distances come from.
    static GameObject* Box(const std::string& pName, Vector3 pPosition, int pLayer, Vector3 pSize = Vector3(1)) {
        GameObject* go = GameObject::Create(pName);
        go->transform()->SetPosition(pPosition);
        go->SetLayer(pLayer);
        go->AddComponent<BoxCollider>(Vector3(0), pSize);
        return go;
    }
};

// One scene with the ray cast into it and the result it must give.
struct CastCase {
    const char* what;
    // Builds the scene; the ray runs from the origin along +z unless changed.
    std::function<void()> build;
    float maxDistance;
    int mask;
    const char* expected;  // name of the hit object; "" for no hit
    float distance;
    // Zero means the direction is not compared, either because nothing is hit or because the ray
    // meets an edge, where no single face decides it.
    Vector3 normal;
    Ray ray = Ray(Vector3(0), Vector3(0, 0, 1));
};

// SetLayer takes a layer number while a mask takes bits, so layer 8 corresponds to 1 << 8 = 256.
constexpr int Layer8 = 1 << 8;
constexpr int Layer9 = 1 << 9;

}  // namespace

TEST_F(PhysicsTest, RaycastFindsTheNearestVisibleCollider) {
    // Front faces lie at 4.5 and 9.5, on different layers, so a case can hide Near in some way and
    // expect Far at 9.5.
    auto nearAndFar = [] {
        Box("Near", {0, 0, 5}, 8);
        Box("Far", {0, 0, 10}, 9);
    };
    const Vector3 back(0, 0, -1);
    // Distances follow from the half size along the ray. Turning a {1, 1, 3} box by 90 degrees
    // moves its long side onto x, leaving 5 - 0.5 = 4.5. A unit box turned by 45 degrees shows an
    // edge at half its diagonal, 5 - 0.7071. A z scale of 4 gives 5 - 2 = 3, and a centre moved by
    // -2 gives 5 - 2 - 0.5 = 2.5.
    const CastCase cases[] = {
        {"nearest of two", nearAndFar, 1000, Physics::AllLayers, "Near", 4.5f, back},
        {"far one created first still loses", [] { Box("Far", {0, 0, 10}, 8); Box("Near", {0, 0, 5}, 8); },
         1000, Physics::AllLayers, "Near", 4.5f, back},
        {"mask leaves out the near layer", nearAndFar, 1000, Layer9, "Far", 9.5f, back},
        {"mask holds neither layer", nearAndFar, 1000, 1 << 3, "", 0, {}},
        {"beyond the maximum distance", nearAndFar, 4.4f, Physics::AllLayers, "", 0, {}},
        {"exactly at the maximum distance", nearAndFar, 4.5f, Physics::AllLayers, "Near", 4.5f, back},
        {"inactive object ignored", [=] { nearAndFar(); GameObject::Find("Near")->SetActive(false); },
         1000, Physics::AllLayers, "Far", 9.5f, back},
        {"inactive parent ignored",
         [=] {
             nearAndFar();
             GameObject* parent = GameObject::Create("Parent");
             GameObject::Find("Near")->transform()->SetParent(parent->transform());
             parent->SetActive(false);
         },
         1000, Physics::AllLayers, "Far", 9.5f, back},
        {"disabled collider ignored",
         [=] { nearAndFar(); GameObject::Find("Near")->GetComponent<BoxCollider>()->SetEnabled(false); },
         1000, Physics::AllLayers, "Far", 9.5f, back},
        {"destroyed collider ignored",
         [=] { nearAndFar(); Object::DestroyImmediate(GameObject::Find("Near")); },
         1000, Physics::AllLayers, "Far", 9.5f, back},
        {"ray starting inside a box skips it", [=] { nearAndFar(); Box("Around", {0, 0, 0}, 8, Vector3(2)); },
         1000, Physics::AllLayers, "Near", 4.5f, back},
        {"long box turned across the ray",
         [] { Box("Turned", {0, 0, 5}, 8, {1, 1, 3})->transform()->SetEulerAngles({0, 90, 0}); },
         1000, Physics::AllLayers, "Turned", 4.5f, back},
        {"box turned 45 degrees meets the ray at an edge",
         [] { Box("Turned", {0, 0, 5}, 8)->transform()->SetEulerAngles({0, 45, 0}); },
         1000, Physics::AllLayers, "Turned", 5 - 0.70710678f, Vector3(0)},
        {"scaled box", [] { Box("Scaled", {0, 0, 5}, 8)->transform()->SetLocalScale({1, 1, 4}); },
         1000, Physics::AllLayers, "Scaled", 3, back},
        {"box scaled by its parent, ray from the side",
         [] {
             GameObject* parent = GameObject::Create("Parent");
             parent->transform()->SetLocalScale({3, 1, 1});
             GameObject* box = Box("Child", {0, 0, 0}, 8);
             // Passing false keeps the child's local position, so it follows when the parent moves
             // to z = 5. The parent's x scale of 3 makes it reach from -1.5 to 1.5, and a ray from
             // x = -10 meets it after 8.5.
             box->transform()->SetParent(parent->transform(), false);
             parent->transform()->SetPosition({0, 0, 5});
         },
         1000, Physics::AllLayers, "Child", 8.5f, Vector3(-1, 0, 0), Ray(Vector3(-10, 0, 5), Vector3(1, 0, 0))},
        {"off-centre box centre",
         [] { Box("Shifted", {0, 0, 5}, 8)->GetComponent<BoxCollider>()->SetCenter({0, 0, -2}); },
         1000, Physics::AllLayers, "Shifted", 2.5f, back},
        {"sphere",
         [] {
             GameObject* go = GameObject::Create("Ball");
             go->transform()->SetPosition({0, 0, 6});
             go->AddComponent<SphereCollider>(Vector3(0), 1.0f);
         },
         1000, Physics::AllLayers, "Ball", 5, back},
        {"sphere takes its largest scale axis",
         [] {
             GameObject* go = GameObject::Create("Ball");
             go->transform()->SetPosition({0, 0, 6});
             // A sphere stays round under uneven scale and takes the largest axis: 0.5 * 3 = 1.5,
             // so the hit is at 6 - 1.5 = 4.5. The z scale of 2 would have given 5.
             go->transform()->SetLocalScale({1, 3, 2});
             go->AddComponent<SphereCollider>(Vector3(0), 0.5f);
         },
         1000, Physics::AllLayers, "Ball", 4.5f, back},
        {"ray passing beside a sphere",
         [] {
             GameObject* go = GameObject::Create("Ball");
             // The ray passes the centre at a distance of 1.2, more than the radius of 1, so it
             // misses.
             go->transform()->SetPosition({1.2f, 0, 6});
             go->AddComponent<SphereCollider>(Vector3(0), 1.0f);
         },
         1000, Physics::AllLayers, "", 0, {}},
        {"object behind the ray", [] { Box("Behind", {0, 0, -5}, 8); }, 1000, Physics::AllLayers, "", 0, {}},
    };
    for (const CastCase& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so each case has to clear the scene of the one
        // before.
        World::Get().Reset();
        c.build();
        RaycastHit hit;
        bool found = Physics::Raycast(c.ray, hit, c.maxDistance, c.mask);
        ASSERT_EQ(found, std::string(c.expected) != "");
        if (!found) {
            // A miss must leave the collider null.
            EXPECT_EQ(hit.collider, nullptr);
            continue;
        }
        ASSERT_NE(hit.collider, nullptr);
        EXPECT_EQ(hit.transform()->gameObject()->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        Vector3 expectedPoint = c.ray.GetPoint(c.distance);
        EXPECT_NEAR(glm::distance(hit.point, expectedPoint), 0, 1e-4f);
        if (c.normal != Vector3(0)) {
            EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0, 1e-4f);
        }
        // Checked for edge hits as well: whichever face is reported, the normal has unit length,
        // also under scaling.
        EXPECT_NEAR(glm::length(hit.normal), 1, 1e-4f);
    }
}

TEST_F(PhysicsTest, RaycastAllListsHitsNearestFirst) {
    Box("C", {0, 0, 9}, 8);
    Box("A", {0, 0, 3}, 8);
    Box("Other", {0, 0, 5}, 9);
    Box("B", {0, 0, 6}, 8);
    // The direction has length 2, but distances count in world units. C has its front face at 8.5,
    // just past the limit of 8.4; if the length counted, the ray would reach 16.8 and C would be
    // listed. Other is dropped by the mask, and A comes before B although C was created first.
    auto hits = Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 2}), 8.4f, Layer8);
    std::string order;
    for (const RaycastHit& h : hits) order += h.transform()->gameObject()->name();
    EXPECT_EQ(order, "AB");
}

TEST_F(PhysicsTest, ZeroDirectionOrFlatBoxHitsNothing) {
    Box("Near", {0, 0, 5}, 8);
    RaycastHit hit;
    // A zero vector cannot be normalized, so the cast has to report a miss instead of working with
    // invalid numbers.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 0}), hit));
    // A y scale of 0 flattens the box into the plane y = 0, in which the ray itself runs. It must
    // still count as a miss.
    GameObject::Find("Near")->transform()->SetLocalScale({1, 0, 1});
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
}
