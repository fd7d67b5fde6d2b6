#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlDevice.h"
#include "support/GlWindowFixture.h"

using namespace engine;

namespace {

// A board seen from above as the game shows it: a ground slab over wide water, balls and a glass
// standing on it with their contact shadows. Frames that draw only what changed must show what a
// whole frame shows.
class PartialRedrawTest : public GlWindowFixture {
protected:
    void SetUp() override { OpenWindow(160, 240); }

    GameObject* Add(const char* pName, Vector3 pAt, std::shared_ptr<Mesh> pMesh, std::shared_ptr<Material> pMaterial) {
        GameObject* go = GameObject::Create(pName);
        go->transform()->SetPosition(pAt);
        go->AddComponent<MeshFilter>(std::move(pMesh));
        go->AddComponent<MeshRenderer>(std::move(pMaterial));
        return go;
    }

    // The finished frame as the window has it before the swap, rows from the bottom.
    std::vector<unsigned char> WindowPixels() {
        std::vector<unsigned char> pixels(std::size_t(GlDevice::Width()) * std::size_t(GlDevice::Height()) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GlDevice::OverlayFramebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GlDevice::Width(), GlDevice::Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }
};

TEST_F(PartialRedrawTest, FramesDrawnInPartShowWhatAWholeFrameShows) {
    if (GlDevice::EdgeSmoothing() != GlDevice::Smoothing::Filter) GTEST_SKIP() << "only the edge-filter device draws in part";
    GameObject* cam = GameObject::Create("Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->SetMain(true);
    camera->SetBackgroundColor({0.55f, 0.7f, 0.85f, 1});
    cam->transform()->SetPosition({0, 9, -8});
    cam->transform()->SetRotation(glm::quat(Vector3(glm::radians(48.0f), 0, 0)));

    auto ground = std::make_shared<Material>("ground", ShadingKind::Ground);
    ground->SetColor({0.62f, 0.55f, 0.47f, 1});
    Add("Ground", {0, -0.5f, 0}, std::make_shared<Mesh>(Mesh::Box({9, 1, 10})), ground);
    auto water = std::make_shared<Material>("water", ShadingKind::Water);
    water->SetColor({0.3f, 0.65f, 0.85f, 0.8f});
    Add("Water", {0, -0.2f, 0}, std::make_shared<Mesh>(Mesh::Plane({60, 60}, 4)), water);
    auto sphere = std::make_shared<Mesh>(Mesh::Sphere(0.5f));
    auto red = std::make_shared<Material>("red", ShadingKind::Lit);
    red->SetColor({0.9f, 0.15f, 0.1f, 1});
    GameObject* flying = Add("Flying", {-2, 0.5f, -1}, sphere, red);
    GameObject* other = Add("Other", {2, 0.5f, 1}, sphere, red);
    auto glass = std::make_shared<Material>("glass", ShadingKind::Glass);
    glass->SetColor({0.9f, 0.95f, 1, 0.3f});
    Add("Glass", {0, 0.8f, 1.5f}, std::make_shared<Mesh>(Mesh::Box({1, 1.6f, 1})), glass);

    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"a ball moves", [&] { flying->transform()->SetPosition({-1, 1.2f, -0.5f}); }},
        {"a ball rises (its shadow fades where it was)", [&] { flying->transform()->SetPosition({-0.5f, 3.0f, 0}); }},
        {"a ball flies over the water", [&] { flying->transform()->SetPosition({0, 1.5f, -5.6f}); }},
        {"only the water moves", [] {}},
        {"a ball is hidden", [&] { other->SetActive(false); }},
        {"a ball shows again", [&] { other->SetActive(true); }},
        {"a colour changes", [&] { red->SetColor({0.2f, 0.7f, 0.2f, 1}); }},
        {"a named value changes", [&] { glass->SetFloat("_RimStrength", 1.4f); }},
    };
    World::Get().Frame(1.0f / 60);
    m_Window->Present();
    for (const Step& step : steps) {
        step.apply();
        World::Get().Frame(1.0f / 60);
        ASSERT_TRUE(GlDevice::FrameDrawn()) << step.what;
        float share = GlDevice::RedrawnShare();
        float seconds = GlDevice::Seconds();
        std::vector<unsigned char> part = WindowPixels();
        m_Window->Present();
        EXPECT_GT(share, 0.0f) << step.what;
        EXPECT_LT(share, 0.8f) << step.what << " is drawn in part";

        // The same picture drawn whole (no time passes).
        GlDevice::RequestRedraw();
        World::Get().Frame(0.0f);
        EXPECT_EQ(GlDevice::RedrawnShare(), 1.0f) << step.what;
        EXPECT_EQ(GlDevice::Seconds(), seconds) << step.what;
        std::vector<unsigned char> whole = WindowPixels();
        m_Window->Present();
        ASSERT_EQ(part.size(), whole.size());
        int differing = 0, worst = 0;
        for (std::size_t i = 0; i < part.size(); ++i) {
            int d = std::abs(int(part[i]) - int(whole[i]));
            worst = std::max(worst, d);
            if (d > 1) ++differing;
        }
        EXPECT_EQ(differing, 0) << step.what << ": largest difference " << worst;
    }
}

}  // namespace
