#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "data/GameData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameResources.h"
#include "support/EngineFixture.h"

namespace {

// Visits every vertex of a skin model as it stands in the view that wears it (the model's own
// turn included), with the ratio of its radius to that of the inner side behind it: more than 1
// on glass drawn as one wall whose inner side the shader adds ("_InnerWall"), else 1.
template <typename F>
void ForEachVertex(const std::string& pPath, F&& pVisit) {
    engine::GameObject* model = engine::Resources::Instantiate(pPath, nullptr);
    ASSERT_NE(model, nullptr) << pPath;
    for (engine::MeshFilter* filter : model->GetComponentsInChildren<engine::MeshFilter>(true)) {
        if (!filter->mesh()) continue;
        float ratio = 1;
        if (auto* renderer = filter->gameObject()->GetComponent<engine::MeshRenderer>())
            if (auto material = renderer->sharedMaterial(); material && material->shading() == engine::ShadingKind::Glass)
                ratio = std::max(1.0f, material->GetFloat("_InnerWall", 1.0f));
        for (const engine::Vector3& v : filter->mesh()->vertices) pVisit(filter->transform()->TransformPoint(v), ratio);
    }
    engine::Object::Destroy(model);
}

float Radial(const engine::Vector3& p) { return std::hypot(p.x, p.z); }

class SkinFitTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameResources();
    }
};

// Balls rest at heights 1 to 4 and are lifted to 5.5 through the top, so no ball skin may
// reach through the glass of any container skin at any height a ball passes.
TEST_F(SkinFitTest, EveryBallSkinFitsInsideEveryContainerSkin) {
    float widestBall[GameData::MaxBallSkins + 1] = {};
    float ballBottom = 0, ballTop = 0;
    for (int ball = 1; ball <= GameData::MaxBallSkins; ++ball)
        ForEachVertex(SkinModelPath(GameData::BallType, ball), [&](const engine::Vector3& p, float) {
            widestBall[ball] = std::max(widestBall[ball], Radial(p));
            ballBottom = std::min(ballBottom, p.y);
            ballTop = std::max(ballTop, p.y);
        });
    // The heights a ball's parts pass while resting in slots 1 to 4.
    const float low = 1.0f + ballBottom, high = 4.0f + ballTop;

    for (int container = 1; container <= GameData::MaxContainerSkins; ++container) {
        // The inner wall: the closest vertex to the axis among those at ball heights (or the
        // inner side behind it), leaving out the floor and anything on the axis itself.
        float inner = 1e9f;
        ForEachVertex(SkinModelPath(GameData::ContainerType, container), [&](const engine::Vector3& p, float pRatio) {
            if (p.y > low && p.y < high && Radial(p) > 0.05f) inner = std::min(inner, Radial(p) / pRatio);
        });
        for (int ball = 1; ball <= GameData::MaxBallSkins; ++ball)
            EXPECT_LT(widestBall[ball], inner) << "ball skin " << ball << " (radius " << widestBall[ball]
                                               << ") in container skin " << container << " (inner radius " << inner
                                               << ")";
    }
}

}  // namespace
