/*
 * Registers the game's resource templates in a cleared registry, then loads or instantiates them
 * by path and inspects what comes back. Most tests walk the twelve ball and twelve container
 * skins, comparing meshes, materials and placements, down to single triangles for container glass.
 * Two more build the container and ball views from their templates and check colliders, animation
 * events and materials. The fixture's setup must run first, since every model and material here
 * comes from that registration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameAnimatorEvents.h"
#include "game/GameBallContainerControl.h"
#include "game/GameBallInfoControl.h"
#include "game/GameResources.h"
#include "support/EngineFixture.h"

using engine::Vector3;

namespace {

class GameResourcesTest : public EngineFixture {
protected:
    // The registry is cleared before registering, so a template left by an earlier test cannot
    // satisfy a lookup here. The engine is set up first, and TearDown undoes the two in the
    // opposite order.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Resources::Clear();
        RegisterGameResources();
    }
    void TearDown() override {
        engine::Resources::Clear();
        EngineFixture::TearDown();
    }

    // What a model draws: every renderer's mesh size and placement relative to the model root.
    static std::string Shape(engine::GameObject* pModel) {
        std::string out;
        for (auto* renderer : pModel->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            auto mesh = renderer->mesh();
            // Taking the root's position away lets copies standing in different places give the
            // same text.
            Vector3 p = renderer->transform()->position() - pModel->transform()->position();
            Vector3 e = renderer->transform()->localEulerAngles();
            // A renderer without a mesh still adds an entry, with zero size and a vertex count of
            // -1, so a missing mesh changes the text.
            Vector3 size = mesh ? mesh->bounds().size() : Vector3(0);
            char line[200];
            std::snprintf(line, sizeof line, "%d/%.2f,%.2f,%.2f@%.2f,%.2f,%.2f^%.0f,%.0f,%.0f;",
                          mesh ? mesh->vertexCount() : -1, size.x, size.y, size.z, p.x, p.y, p.z, e.x, e.y, e.z);
            out += line;
        }
        return out;
    }
};

}  // namespace

TEST_F(GameResourcesTest, PathsAreNumberedWithThreeDigits) {
    EXPECT_EQ(SkinModelPath("ball", 7), "_Balls/skin_ball_007");
    EXPECT_EQ(SkinModelPath("container", 12), "_Balls/skin_container_012");
    EXPECT_EQ(BallColorMaterialPath(14), "_Balls/skin_ball_color_014");
    EXPECT_EQ(WaterMaterialPath(8), "_Water/water_008");
}

TEST_F(GameResourcesTest, EveryPathIsRegisteredWithItsShading) {
    EXPECT_TRUE(engine::Resources::HasTemplate("_Balls/BallContainerControl"));
    EXPECT_TRUE(engine::Resources::HasTemplate("_Balls/BallInfoControl"));
    for (const char* type : {"ball", "container"})
        for (int i = 1; i <= 12; ++i) EXPECT_TRUE(engine::Resources::HasTemplate(SkinModelPath(type, i))) << type << i;
    for (int i = 1; i <= GameData::MaxBallColorAmount; ++i) {
        auto material = engine::Resources::LoadMaterial(BallColorMaterialPath(i));
        ASSERT_NE(material, nullptr) << i;
        EXPECT_EQ(material->shading(), engine::ShadingKind::Lit) << i;
    }
    // The number 15 makes a well-formed path with no material behind it, so the lookup must give
    // null and not some fallback.
    EXPECT_EQ(engine::Resources::LoadMaterial(BallColorMaterialPath(15)), nullptr);
    // Equal colours collapse into one entry, so eight entries at the end prove eight different
    // tints. Alpha is left out: two waters differing only in alpha would count as the same.
    std::set<std::vector<float>> tints;
    for (int i = 1; i <= 8; ++i) {
        auto material = engine::Resources::LoadMaterial(WaterMaterialPath(i));
        ASSERT_NE(material, nullptr) << i;
        EXPECT_EQ(material->shading(), engine::ShadingKind::Water) << i;
        engine::Color c = material->color();
        tints.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(tints.size(), 8u);
}

TEST_F(GameResourcesTest, SkinModelsAreDistinctAndContainersAreGlass) {
    for (const char* type : {"ball", "container"}) {
        std::set<std::string> shapes;
        for (int i = 1; i <= 12; ++i) {
            engine::GameObject* model = engine::Resources::Instantiate(SkinModelPath(type, i));
            ASSERT_NE(model, nullptr) << type << i;
            auto renderers = model->GetComponentsInChildren<engine::MeshRenderer>(true);
            ASSERT_FALSE(renderers.empty()) << type << i;
            // Set by a single glass part, so a container may mix glass with opaque parts, while
            // one glass part is enough to fail a ball.
            bool glass = false;
            for (auto* renderer : renderers) {
                EXPECT_NE(renderer->mesh(), nullptr) << type << i;
                glass = glass || renderer->sharedMaterial()->shading() == engine::ShadingKind::Glass;
            }
            EXPECT_EQ(glass, std::string(type) == "container") << type << i;
            shapes.insert(Shape(model));
        }
        // A skin that draws the same as another of its type adds nothing to the set, leaving fewer
        // than twelve.
        EXPECT_EQ(shapes.size(), 12u) << type;
    }
}

// A skin's meshes are made once, the first time its model is used (or at registration for the
// skins worn), and every later copy of the model draws those same meshes.
TEST_F(GameResourcesTest, EachSkinMakesItsMeshesOnceForAllItsCopies) {
    for (const char* type : {"ball", "container"})
        for (int i = 1; i <= 12; ++i) {
            engine::GameObject* first = engine::Resources::Instantiate(SkinModelPath(type, i));
            engine::GameObject* second = engine::Resources::Instantiate(SkinModelPath(type, i));
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            auto a = first->GetComponentsInChildren<engine::MeshRenderer>(true);
            auto b = second->GetComponentsInChildren<engine::MeshRenderer>(true);
            ASSERT_EQ(a.size(), b.size()) << type << i;
            // Compares the mesh pointers, not their contents: a second mesh with identical
            // vertices would fail. The size check above keeps the index valid for both lists.
            for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k]->mesh(), b[k]->mesh()) << type << i << " part " << k;
            // Shared meshes say nothing about where the parts sit, so the placements are compared
            // as well.
            EXPECT_EQ(Shape(first), Shape(second)) << type << i;
        }
}

// Container glass is one wall whose inner side the glass shader adds behind every pixel of the
// wall (not the lip, a flat foot or the floor over it): a wall facing the axis left in would be shaded twice, a triangle marked only at some
// corners would fade the inner side in across it, and a foot level with the ground or a stand
// shows in some pixels and not in others.
TEST_F(GameResourcesTest, ContainerGlassIsOneWallWithItsLipMarkedAndItsFootClearOfWhatItStandsOn) {
    for (int i = 1; i <= 12; ++i) {
        engine::GameObject* model = engine::Resources::Instantiate(SkinModelPath("container", i));
        ASSERT_NE(model, nullptr) << i;
        const auto renderers = model->GetComponentsInChildren<engine::MeshRenderer>(true);
        // Heights that a wall's foot must keep away from: the ground at 0 and the top of each part
        // of the model, the wall itself included.
        std::vector<float> tops{0.0f};  // the ground
        for (auto* renderer : renderers) tops.push_back(renderer->bounds().max().y);
        int walls = 0;
        for (auto* renderer : renderers) {
            const auto& material = *renderer->sharedMaterial();
            // Any positive _InnerWall selects the part as a wall, and the check below then demands
            // at least 1. A value of 0.5 is therefore reported and not silently skipped.
            if (material.shading() != engine::ShadingKind::Glass || material.GetFloat("_InnerWall") <= 0) continue;
            ++walls;
            EXPECT_GE(material.GetFloat("_InnerWall"), 1.0f) << i;
            const float foot = renderer->bounds().min().y;
            for (float top : tops) {
                // The gap must exceed 0.001 either way: with a stand top at 0.2, a foot at 0.2005
                // fails and one at 0.19 passes.
                EXPECT_GT(std::abs(foot - top), 1e-3f) << "skin " << i << " foot at " << foot;
            }
            for (auto mesh = renderer->mesh(); mesh; mesh = mesh->coarse) {
                ASSERT_EQ(mesh->uvs.size(), mesh->vertices.size()) << i;
                const float lipY = mesh->bounds().max().y;
                int lip = 0;
                // Three indices make a triangle. Adding 2 to t, and not subtracting from the
                // unsigned size, keeps an empty index list from wrapping round.
                for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
                    Vector3 a = mesh->vertices[mesh->indices[t]], b = mesh->vertices[mesh->indices[t + 1]],
                            c = mesh->vertices[mesh->indices[t + 2]];
                    Vector3 n = glm::cross(b - a, c - a);
                    // A triangle with almost no area has no usable direction, and normalizing its
                    // zero-length normal would divide by zero.
                    if (glm::length(n) < 1e-8f) continue;
                    n = glm::normalize(n);
                    const Vector3 centre = (a + b + c) / 3.0f;
                    float marks = 0;
                    for (int k = 0; k < 3; ++k) marks += mesh->uvs[mesh->indices[t + size_t(k)]].x;
                    // The u coordinate carries the mark, summed over the three corners. A sum of 1
                    // or 2 means that only some corners are marked.
                    ASSERT_TRUE(marks == 0 || marks == 3) << "skin " << i << " triangle " << t / 3;
                    // Below 0.9 the triangle leans more than about 26 degrees from flat, so it
                    // counts as wall. The sum is the horizontal part of the normal dotted with the
                    // offset from the axis: a centre at x 0.5 with normal (1,0,0) gives 0.5,
                    // outward, and the reversed normal gives -0.5.
                    if (std::abs(n.y) < 0.9f) {
                        EXPECT_GT(n.x * centre.x + n.z * centre.z, 0) << "skin " << i << ": a wall faces the axis";
                    }
                    if (marks == 0) {
                        // The lip, and a flat foot and the floor above it: drawn as they are.
                        EXPECT_GT(std::abs(n.y), 0.9f) << "skin " << i << ": a wall without its inner side";
                        // Only upward triangles at the very top of this mesh are lip; the unmarked
                        // foot and floor lie lower and are not counted.
                        if (n.y > 0.9f && std::abs(centre.y - lipY) < 1e-4f) ++lip;
                    }
                }
                EXPECT_GT(lip, 0) << "skin " << i;
            }
        }
        EXPECT_EQ(walls, 1) << "skin " << i;
    }
}

// A stand-in drawn for a small mesh must be the same shape: the same size, fewer triangles, and
// swapped in only below a size where its outline cannot stray by a pixel. The opaque pieces
// carry no flat triangles. On a fifteen-container board on a phone (trims about 50 to 58 pixels,
// balls 32 to 37) the default skins draw their stand-ins.
TEST_F(GameResourcesTest, StandInsKeepTheShapeOfWhatTheyStandFor) {
    int standIns = 0;
    for (const char* type : {"ball", "container"})
        for (int i = 1; i <= 12; ++i) {
            engine::GameObject* model = engine::Resources::Instantiate(SkinModelPath(type, i));
            ASSERT_NE(model, nullptr);
            for (auto* renderer : model->GetComponentsInChildren<engine::MeshRenderer>(true)) {
                SCOPED_TRACE(std::string(type) + std::to_string(i) + " " + renderer->gameObject()->name());
                auto mesh = renderer->mesh();
                ASSERT_NE(mesh, nullptr);
                // The comparison with zero is exact, so only triangles that have collapsed
                // completely fail, not merely thin ones. Glass is left out of this check.
                if (renderer->sharedMaterial()->shading() != engine::ShadingKind::Glass)
                    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
                        Vector3 a = mesh->vertices[mesh->indices[t]], b = mesh->vertices[mesh->indices[t + 1]],
                                c = mesh->vertices[mesh->indices[t + 2]];
                        ASSERT_NE(glm::cross(b - a, c - a), Vector3(0)) << "triangle " << t / 3 << " is flat";
                    }
                if (!mesh->coarse) continue;
                ++standIns;
                const engine::Mesh& coarse = *mesh->coarse;
                EXPECT_TRUE(coarse.IsValid());
                EXPECT_LT(coarse.triangleCount(), mesh->triangleCount());
                EXPECT_EQ(coarse.coarse, nullptr);
                Vector3 fine = mesh->bounds().size(), small = coarse.bounds().size();
                // Each axis may differ by 3 percent plus 0.0001, so an extent of 2 allows 0.0601.
                // The constant leaves room for rounding where an extent is zero.
                for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(small[axis], fine[axis], 0.03f * fine[axis] + 1e-4f);
                EXPECT_GT(mesh->coarseBelowPixels, 30);
                EXPECT_LT(mesh->coarseBelowPixels, 400);
            }
        }
    EXPECT_GT(standIns, 24);

    engine::GameObject* tube = engine::Resources::Instantiate(SkinModelPath("container", 1));
    engine::GameObject* ball = engine::Resources::Instantiate(SkinModelPath("ball", 1));
    for (engine::GameObject* model : {tube, ball})
        for (auto* renderer : model->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            if (renderer->sharedMaterial()->shading() == engine::ShadingKind::Glass) continue;
            auto mesh = renderer->mesh();
            ASSERT_NE(mesh->coarse, nullptr) << renderer->gameObject()->name();
            // The limits are the largest on-screen sizes given above, 37 for balls and 58 for
            // trims. The switch size must lie above them, or the full mesh would still be drawn at
            // that size.
            EXPECT_GT(mesh->coarseBelowPixels, model == ball ? 37 : 58) << renderer->gameObject()->name();
        }
}

TEST_F(GameResourcesTest, ContainerTemplateCatchesTapsAndRaisesItsFinishEvent) {
    engine::GameObject* parent = engine::GameObject::Create("Board");
    GameBallContainerControl* view =
        GameBallContainerControl::Create(std::make_shared<GameBallContainer>(), parent->transform());
    ASSERT_NE(view, nullptr);
    engine::GameObject* root = view->gameObject();
    EXPECT_EQ(root->layer(), 8);
    ASSERT_NE(root->GetComponent<engine::BoxCollider>(), nullptr);
    // Rays run along +z from z -20 at a low, middle and high point, so the collider must cover the
    // container's height. The mask 256 is 1 shifted left by 8, which admits only the layer checked
    // above.
    for (float y : {0.3f, 2.5f, 4.4f}) {
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::Raycast({{0, y, -20}, {0, 0, 1}}, hit, 1000, 256)) << y;
        EXPECT_EQ(hit.transform()->gameObject()->GetComponent<GameBallContainerControl>(), view) << y;
    }

    engine::Transform* node = root->transform()->Find("SelfAnim");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(view->SelfAnim, node->gameObject()->GetComponent<engine::Animator>());
    const engine::AnimatorState* pose = view->SelfAnim->GetState("Pose");
    ASSERT_NE(pose, nullptr);
    EXPECT_FALSE(pose->clip->loop());
    // Accepts a clip between 0.3 and 0.7 seconds.
    EXPECT_NEAR(pose->clip->length(), 0.5f, 0.2f);
    ASSERT_EQ(view->m_AnimEvents.Get(), node->gameObject()->GetComponent<GameAnimatorEvents>());

    std::vector<std::string> raised;
    view->m_AnimEvents->OnAnimEventAc.Add(nullptr, &raised, [&](const std::string& pKey) { raised.push_back(pKey); });
    // Idle frames come first, so an event raised merely by creating the container would be caught
    // before the finish animation is asked for.
    Frames(60);
    EXPECT_TRUE(raised.empty()) << "a new container rests";
    view->PlayFinishAnim(0, 0);
    Frames(60);
    // Comparing the whole list also catches an event raised twice. The 60 frames must outlast the
    // clip, or the list would still be empty and the node not yet at rest.
    EXPECT_EQ(raised, std::vector<std::string>{"ContainerFinishedAnim"});
    EXPECT_EQ(node->localScale(), Vector3(1)) << "the animation ends at rest";
    EXPECT_EQ(node->localPosition(), Vector3(0));
}

TEST_F(GameResourcesTest, BallTemplateCarriesTheBallView) {
    // Colour 6 must lead to the material numbered 006, the same object that the registry returns
    // for that path.
    GameBallInfoControl* ball = GameBallInfoControl::Create(GameBallInfo{6}, nullptr);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->gameObject()->name(), "_Balls/BallInfoControl");
    ASSERT_EQ(ball->CurMats.size(), 1u);
    EXPECT_EQ(ball->CurMats[0], engine::Resources::LoadMaterial("_Balls/skin_ball_color_006"));
}
