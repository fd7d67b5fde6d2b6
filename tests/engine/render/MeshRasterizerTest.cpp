/*
 * Renders small scenes of sphere meshes to an RGBA picture on the CPU side and judges the result
 * by reading single pixels. Each test builds a root object, hangs balls below it with Ball and
 * Paint, passes the root to MeshRasterizer::Render and looks up bytes with At. Coverage, depth
 * order, see-through materials and empty input are checked this way. The fixed viewing angles
 * matter to the depth test, which places its balls along Forward so that they line up in the
 * picture.
 */
#include "engine/render/MeshRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextureData.h"
#include "support/EngineFixture.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

class MeshRasterizerTest : public EngineFixture {
protected:
    static std::shared_ptr<engine::Material> Paint(Color pColor, engine::ShadingKind pKind = engine::ShadingKind::Lit) {
        auto material = std::make_shared<engine::Material>("Paint", pKind);
        material->SetColor(pColor);
        return material;
    }
    static GameObject* Ball(engine::Transform* pParent, Vector3 pAt, std::shared_ptr<engine::Material> pMaterial) {
        GameObject* go = GameObject::Create("Ball", pParent);
        go->transform()->SetLocalPosition(pAt);
        go->AddComponent<engine::MeshFilter>(std::make_shared<engine::Mesh>(engine::Mesh::Sphere(0.5f, 64, 32)));
        go->AddComponent<engine::MeshRenderer>(std::move(pMaterial));
        return go;
    }
    // Pixels are four bytes each, row after row without padding, so in a picture 128 wide the
    // pixel (2, 1) starts at byte (128 + 2) * 4 = 520. The coordinates are not range-checked.
    static const std::uint8_t* At(const engine::TextureData& pData, int pX, int pY) {
        return pData.Pixels.data() + (size_t(pY) * size_t(pData.Width) + size_t(pX)) * 4;
    }
    // The way the fixed view looks, as a world direction.
    static Vector3 Forward() {
        engine::MeshRasterizer::View view;
        float yaw = glm::radians(view.yawDegrees), pitch = glm::radians(view.pitchDegrees);
        // The three components form a unit vector, so multiplying it by a number gives a distance
        // in world units.
        return {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    }
};

}  // namespace

TEST_F(MeshRasterizerTest, SphereFillsItsDiscOnATransparentBackground) {
    GameObject* root = GameObject::Create("Root");
    // The ball sits away from the origin, so a disc in the middle of the picture shows that the
    // view is fitted to the object.
    Ball(root->transform(), {3, -2, 1}, Paint({0.2f, 0.6f, 1, 1}));
    engine::MeshRasterizer::View view;
    view.margin = 0.1f;
    auto picture = engine::MeshRasterizer::Render(root, 128, 128, view);
    ASSERT_TRUE(picture->valid());
    ASSERT_EQ(picture->Width, 128);
    ASSERT_EQ(picture->Height, 128);

    // Summing alpha as a fraction lets a partly covered edge pixel count for its share instead of
    // as a whole pixel.
    double covered = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) covered += At(*picture, x, y)[3] / 255.0;
    // With a margin of 0.1 on both sides the radius is 128 * 0.8 / 2 = 51.2 pixels. The disc
    // therefore begins near row 12.8, which leaves (64, 5) and (5, 64) outside it.
    double radius = 128 * (1 - 2 * view.margin) / 2;
    EXPECT_NEAR(covered, M_PI * radius * radius, 0.02 * M_PI * radius * radius);
    for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}, {64, 5}, {5, 64}})
        EXPECT_EQ(At(*picture, x, y)[3], 0) << x << "," << y;
    const std::uint8_t* centre = At(*picture, 64, 64);
    EXPECT_EQ(centre[3], 255);
    EXPECT_GT(centre[2], centre[0]) << "lit in the material's colour";
}

TEST_F(MeshRasterizerTest, NearerSurfaceHidesFartherOneWhateverTheDrawingOrder) {
    for (bool redFirst : {true, false}) {
        GameObject* root = GameObject::Create("Root");
        // Both balls lie on the view axis, four units apart with a radius of 0.5, so they cover
        // the same pixels without touching. Only the depth comparison can then decide the colour
        // in the middle.
        Vector3 near = -Forward() * 2.0f, far = Forward() * 2.0f;
        if (redFirst) {
            Ball(root->transform(), near, Paint({1, 0, 0, 1}));
            Ball(root->transform(), far, Paint({0, 0, 1, 1}));
        } else {
            Ball(root->transform(), far, Paint({0, 0, 1, 1}));
            Ball(root->transform(), near, Paint({1, 0, 0, 1}));
        }
        auto picture = engine::MeshRasterizer::Render(root, 64, 64);
        const std::uint8_t* centre = At(*picture, 32, 32);
        EXPECT_GT(centre[0], 150) << "red first: " << redFirst;
        EXPECT_LT(centre[2], centre[0] / 2) << "red first: " << redFirst;
        // The loop runs within one test, so this scene has to go before the next pass builds its
        // own.
        engine::Object::DestroyImmediate(root);
    }
}

TEST_F(MeshRasterizerTest, GlassLetsWhatIsBehindShowThrough) {
    GameObject* root = GameObject::Create("Root");
    Ball(root->transform(), {0, 0, 0}, Paint({1, 1, 1, 0.3f}, engine::ShadingKind::Glass));
    auto alone = engine::MeshRasterizer::Render(root, 64, 64);
    EXPECT_GT(At(*alone, 32, 32)[3], 40);
    EXPECT_LT(At(*alone, 32, 32)[3], 200) << "the middle of a glass ball is see-through";

    GameObject* inside = Ball(root->transform(), {0, 0, 0}, Paint({1, 0, 0, 1}));
    // Half scale gives the red ball a radius of 0.25, wholly inside the glass ball of 0.5.
    inside->transform()->SetLocalScale(Vector3(0.5f));
    auto filled = engine::MeshRasterizer::Render(root, 64, 64);
    const std::uint8_t* centre = At(*filled, 32, 32);
    EXPECT_EQ(centre[3], 255);
    EXPECT_GT(centre[0], centre[1] + 60) << "the red ball inside shows through";
}

TEST_F(MeshRasterizerTest, NothingToDrawGivesAnEmptyPicture) {
    GameObject* root = GameObject::Create("Empty");
    auto picture = engine::MeshRasterizer::Render(root, 16, 8);
    ASSERT_TRUE(picture->valid());
    EXPECT_EQ(picture->Width, 16);
    EXPECT_EQ(picture->Height, 8);
    // Starting at 3 and stepping by 4 visits just the alpha bytes.
    for (size_t i = 3; i < picture->Pixels.size(); i += 4) EXPECT_EQ(picture->Pixels[i], 0);
    // A zero size gives a picture that is not valid, while a null root still gives a valid one; in
    // both cases the returned pointer can be dereferenced.
    EXPECT_FALSE(engine::MeshRasterizer::Render(root, 0, 8)->valid());
    EXPECT_TRUE(engine::MeshRasterizer::Render(nullptr, 4, 4)->valid());
}
