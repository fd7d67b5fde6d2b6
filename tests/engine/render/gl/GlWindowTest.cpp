#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/PlayerOptions.h"
#include "engine/platform/Screen.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngFile.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlProgramCache.h"
#include "engine/render/gl/Renderer3D.h"
#include "support/GlWindowFixture.h"

using namespace engine;

namespace {

// Opens a real window; skipped where there is no display (as on CI without a virtual one).
class GlWindowTest : public GlWindowFixture {
protected:
    void SetUp() override {
        m_Width = Screen::width();
        m_Height = Screen::height();
        OpenWindow(96, 160);
    }
    void TearDown() override {
        GlWindowFixture::TearDown();
        Screen::SetSize(m_Width, m_Height);
    }

    // The pixel at (x, y) from the top-left of the last frame.
    const unsigned char* Pixel(int pX, int pY) const { return &m_Pixels[(size_t(pY) * size_t(m_FrameW) + size_t(pX)) * 4]; }
    void ReadFrame() { ASSERT_TRUE(GlDevice::ReadFrame(m_Pixels, m_FrameW, m_FrameH)); }

    std::vector<unsigned char> m_Pixels;
    int m_FrameW = 0, m_FrameH = 0;
    int m_Width = 0, m_Height = 0;
};

TEST_F(GlWindowTest, DrawsTheSceneAndWritesAScreenshot) {
    EXPECT_TRUE(GlDevice::Available());
    EXPECT_EQ(Screen::width(), GlDevice::Width());
    GameObject* cam = GameObject::Create("Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->SetMain(true);
    camera->SetBackgroundColor({0.2f, 0.4f, 0.8f, 1});
    // A red box filling the middle of the view, with clear glass in front of part of it.
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetPosition({0, 0, 6});
    box->AddComponent<MeshFilter>(std::make_shared<Mesh>(Mesh::Box({1.5f, 1.5f, 1.5f})));
    auto red = std::make_shared<Material>("red", ShadingKind::Unlit);
    red->SetColor({1, 0, 0, 1});
    box->AddComponent<MeshRenderer>(red);
    GameObject* glass = GameObject::Create("Glass");
    glass->transform()->SetPosition({0, -2, 4});
    glass->AddComponent<MeshFilter>(std::make_shared<Mesh>(Mesh::Sphere(0.8f)));
    glass->AddComponent<MeshRenderer>(std::make_shared<Material>("glass", ShadingKind::Glass));

    for (int i = 0; i < 2; ++i) {
        World::Get().Frame(1.0f / 60);
        m_Window->Present();
    }
    ReadFrame();
    const unsigned char* middle = Pixel(m_FrameW / 2, m_FrameH / 2);
    EXPECT_GT(middle[0], 240);
    EXPECT_LT(middle[1], 15);
    const unsigned char* top = Pixel(2, 2);
    const unsigned char* bottom = Pixel(2, m_FrameH - 3);
    EXPECT_GT(top[2], 150) << "the background is drawn from the camera's colour";
    EXPECT_GT(top[0] + top[1], bottom[0] + bottom[1]) << "lighter at the top";
    EXPECT_EQ(Renderer3D::CachedMeshCount(), 2);

    // The window gets the same frame (read from its back buffer before any swap).
    GlDevice::BlitToWindow();
    unsigned char shown[2][4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(m_FrameW / 2, m_FrameH / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, shown[0]);
    glReadPixels(2, m_FrameH - 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, shown[1]);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(shown[0][c], middle[c], 1) << "channel " << c;
        EXPECT_NEAR(shown[1][c], top[c], 1) << "channel " << c;
    }

    auto path = std::filesystem::temp_directory_path() / "ballsort_gl_window_test.png";
    ASSERT_TRUE(m_Window->Screenshot(path.string()));
    std::vector<std::uint8_t> image;
    int imageW = 0, imageH = 0;
    std::string error;
    ASSERT_TRUE(PngFile::Read(path.string(), image, imageW, imageH, error)) << error;
    EXPECT_EQ(imageW, m_FrameW);
    EXPECT_EQ(imageH, m_FrameH);
    std::filesystem::remove(path);

    // A resized window resizes the screen and the frame, and frames go on drawing.
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 120, 100);
    for (int i = 0; i < 50 && Screen::width() != 120; ++i) {
        SDL_Delay(10);
        m_Window->PumpEvents();
    }
    EXPECT_EQ(Screen::width(), 120);
    EXPECT_EQ(Screen::height(), 100);
    World::Get().Frame(1.0f / 60);
    ReadFrame();
    EXPECT_EQ(m_FrameW, 120);
    EXPECT_GT(Pixel(60, 50)[0], 240) << "the box stays in the middle";

    m_Window->Shutdown();
    EXPECT_FALSE(GlDevice::Available());
    EXPECT_EQ(Renderer3D::CachedMeshCount(), 0);
}

// The edge filter runs only around the scene's surfaces; everywhere else the picture is copied
// as it is, which is what the filter leaves there anyway: the frame equals one filtered whole.
TEST_F(GlWindowTest, EdgeFilterLimitedToSurfacesGivesTheWholeFiltersPicture) {
    if (GlDevice::EdgeSmoothing() != GlDevice::Smoothing::Filter) GTEST_SKIP() << "edges are not smoothed by the filter";
    GameObject* cam = GameObject::Create("Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->SetMain(true);
    camera->SetBackgroundColor({0.2f, 0.4f, 0.8f, 1});
    // A small turned box towards the top left and a lit ball towards the bottom right, so the
    // regions are placed off-centre and a flipped or shifted rectangle shows.
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetPosition({-1.2f, 2.2f, 8});
    box->transform()->SetRotation(glm::quat(Vector3(0.4f, 0.7f, 0.2f)));
    box->AddComponent<MeshFilter>(std::make_shared<Mesh>(Mesh::Box({1.0f, 1.0f, 1.0f})));
    auto red = std::make_shared<Material>("red", ShadingKind::Unlit);
    red->SetColor({1, 0, 0, 1});
    box->AddComponent<MeshRenderer>(red);
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({1.0f, -2.5f, 7});
    ball->AddComponent<MeshFilter>(std::make_shared<Mesh>(Mesh::Sphere(0.6f)));
    auto lit = std::make_shared<Material>("yellow", ShadingKind::Lit);
    lit->SetColor({0.9f, 0.8f, 0.1f, 1});
    ball->AddComponent<MeshRenderer>(lit);

    World::Get().Frame(1.0f / 60);
    m_Window->Present();
    ReadFrame();
    float limitedShare = GlDevice::SmoothedShare();
    std::vector<unsigned char> limited = m_Pixels;

    // The same frame again with the filter asked to run everywhere.
    int everywhere = GlDevice::AddPass(GlDevice::kScenePass + 1, "everywhere", [] { GlDevice::SmoothEverywhere(); },
                                       [] { return std::uint64_t(1); });
    World::Get().Frame(0.0f);
    m_Window->Present();
    ReadFrame();
    GlDevice::RemovePass(everywhere);
    EXPECT_EQ(GlDevice::SmoothedShare(), 1.0f);
    EXPECT_GT(limitedShare, 0.0f);
    EXPECT_LT(limitedShare, 0.5f) << "the filter ran around the two surfaces only";

    ASSERT_EQ(limited.size(), m_Pixels.size());
    int differing = 0, worst = 0;
    for (std::size_t i = 0; i < limited.size(); ++i) {
        int d = std::abs(int(limited[i]) - int(m_Pixels[i]));
        worst = std::max(worst, d);
        if (d > 1) ++differing;
    }
    EXPECT_EQ(differing, 0) << "largest difference " << worst;

    // The filter did smooth: some pixels on the box's outline lie between red and the background.
    int blended = 0;
    for (int y = 0; y < m_FrameH; ++y)
        for (int x = 0; x < m_FrameW; ++x) {
            const unsigned char* p = Pixel(x, y);
            if (p[0] > 60 && p[0] < 200 && p[2] > 30 && p[2] < 150) ++blended;
        }
    EXPECT_GT(blended, 0);
}

}  // namespace

// A frame is drawn only when the picture changes: the ambient clock runs on a while after the
// last change, then stops, and frames after that draw nothing; any change draws in its own
// frame, and a frame read back always shows the scene as it is.
TEST_F(GlWindowTest, DrawsOnlyWhenThePictureChanges) {
    GameObject* cam = GameObject::Create("Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->SetMain(true);
    camera->SetBackgroundColor({0.2f, 0.4f, 0.8f, 1});
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetPosition({0, 0, 6});
    box->AddComponent<MeshFilter>(std::make_shared<Mesh>(Mesh::Box({1.5f, 1.5f, 1.5f})));
    auto red = std::make_shared<Material>("red", ShadingKind::Unlit);
    red->SetColor({1, 0, 0, 1});
    box->AddComponent<MeshRenderer>(red);

    const float dt = 1.0f / 60;
    auto frame = [&] {
        World::Get().Frame(dt);
        m_Window->Present();
        return m_Window->FrameDrawn();
    };
    // Runs frames until one draws nothing; false when that takes more than 10 s of frames.
    auto settle = [&] {
        for (int i = 0; i < 600; ++i)
            if (!frame()) return true;
        return false;
    };
    EXPECT_TRUE(frame()) << "the first frame is drawn";
    ASSERT_TRUE(settle()) << "a still scene stops being drawn";
    float stopped = GlDevice::Seconds();
    long long drawn = GlDevice::FramesDrawn();
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(frame()) << "frame " << i << " at rest";
    EXPECT_EQ(GlDevice::FramesDrawn(), drawn);
    EXPECT_EQ(GlDevice::Seconds(), stopped) << "the ambient clock stays stopped at rest";

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a moved object", [&] { box->transform()->SetPosition({0.3f, 0, 6}); }},
        {"a material's colour", [&] { red->SetColor({0.9f, 0.1f, 0, 1}); }},
        {"a material's named value", [&] { red->SetFloat("_Glossiness", 0.2f); }},
        {"a hidden object", [&] { box->SetActive(false); }},
        {"a shown object", [&] { box->SetActive(true); }},
        {"the camera's background", [&] { camera->SetBackgroundColor({0.3f, 0.4f, 0.8f, 1}); }},
        {"a redraw request", [] { GlDevice::RequestRedraw(); }},
    };
    for (const Change& c : changes) {
        c.apply();
        float before = GlDevice::Seconds();
        EXPECT_TRUE(frame()) << c.what << " is drawn in its own frame";
        EXPECT_NEAR(GlDevice::Seconds() - before, dt, 1e-4f) << c.what << " wakes the ambient clock at full rate";
        EXPECT_TRUE(settle()) << c.what;
    }

    // Off to the side while nothing is drawn: the frame read back shows it where it is now.
    box->transform()->SetPosition({5, 0, 6});
    World::Get().Frame(dt);
    ReadFrame();
    const unsigned char* middle = Pixel(m_FrameW / 2, m_FrameH / 2);
    EXPECT_LT(middle[0], 150) << "the box has left the middle";
    EXPECT_GT(middle[2], 150) << "the background shows there";
}

// Lit copies of one mesh in one material are drawn in one call: a copy that moves is drawn where
// it now is, the copies that stand still stay drawn, and one that is hidden or shown again is
// left out or drawn.
TEST_F(GlWindowTest, SurfacesDrawnTogetherFollowTheirObjects) {
    GameObject* cam = GameObject::Create("Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->SetMain(true);
    camera->SetBackgroundColor({0.1f, 0.3f, 0.9f, 1});
    auto mesh = std::make_shared<Mesh>(Mesh::Box({0.8f, 0.8f, 0.8f}));
    auto red = std::make_shared<Material>("red", ShadingKind::Lit);
    red->SetColor({1, 0.05f, 0.05f, 1});
    std::vector<GameObject*> boxes;
    for (float x : {-1.2f, 0.0f, 1.2f}) {
        GameObject* box = GameObject::Create("Box");
        box->transform()->SetPosition({x, 1.5f, 6});
        box->AddComponent<MeshFilter>(mesh);
        box->AddComponent<MeshRenderer>(red);
        boxes.push_back(box);
    }
    // Red where a box is, the background's blue where none is, at a box's place in row pY.
    auto redAt = [&](float pX, float pY) {
        ReadFrame();
        Vector4 clip = camera->projectionMatrix() * camera->worldToCameraMatrix() * Vector4(pX, pY, 6, 1);
        int x = int((clip.x / clip.w * 0.5f + 0.5f) * float(m_FrameW));
        int y = int((0.5f - clip.y / clip.w * 0.5f) * float(m_FrameH));
        const unsigned char* p = Pixel(std::clamp(x, 0, m_FrameW - 1), std::clamp(y, 0, m_FrameH - 1));
        return p[0] > p[2] + 40;
    };
    auto frame = [&] {
        World::Get().Frame(1.0f / 60);
        m_Window->Present();
    };
    frame();
    for (float x : {-1.2f, 0.0f, 1.2f}) EXPECT_TRUE(redAt(x, 1.5f)) << x;
    EXPECT_FALSE(redAt(-1.2f, -1.5f));

    boxes[0]->transform()->SetPosition({-1.2f, -1.5f, 6});
    frame();
    EXPECT_FALSE(redAt(-1.2f, 1.5f)) << "the moved box has left";
    EXPECT_TRUE(redAt(-1.2f, -1.5f)) << "the moved box is drawn where it went";
    EXPECT_TRUE(redAt(0.0f, 1.5f)) << "a box that stood still";
    EXPECT_TRUE(redAt(1.2f, 1.5f)) << "a box that stood still";

    boxes[1]->SetActive(false);
    frame();
    EXPECT_FALSE(redAt(0.0f, 1.5f)) << "a hidden box";
    EXPECT_TRUE(redAt(-1.2f, -1.5f));
    EXPECT_TRUE(redAt(1.2f, 1.5f));
    boxes[1]->SetActive(true);
    boxes[2]->transform()->SetPosition({1.2f, -1.5f, 6});
    frame();
    EXPECT_TRUE(redAt(0.0f, 1.5f)) << "a box shown again";
    EXPECT_TRUE(redAt(1.2f, -1.5f));
    EXPECT_FALSE(redAt(1.2f, 1.5f));
}

// Copies of one mesh in different lit materials share a draw; each copy still shows its own
// material, exactly as it does when it is the only copy on screen.
TEST_F(GlWindowTest, CopiesOfOneMeshKeepTheirOwnMaterials) {
    GameObject* cam = GameObject::Create("Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->SetMain(true);
    camera->SetBackgroundColor({0.1f, 0.3f, 0.9f, 1});
    auto mesh = std::make_shared<Mesh>(Mesh::Sphere(0.5f));
    auto matte = std::make_shared<Material>("matte red", ShadingKind::Lit);
    matte->SetColor({0.9f, 0.1f, 0.1f, 1});
    matte->SetFloat("_Glossiness", 0.1f);
    auto metal = std::make_shared<Material>("metal green", ShadingKind::Lit);
    metal->SetColor({0.2f, 0.8f, 0.3f, 1});
    metal->SetFloat("_Metallic", 0.9f);
    metal->SetFloat("_Glossiness", 0.95f);
    auto glow = std::make_shared<Material>("glowing blue", ShadingKind::Lit);
    glow->SetColor({0.1f, 0.2f, 0.7f, 1});
    glow->SetColor("_EmissionColor", {0.3f, 0.1f, 0.0f, 1});
    glow->SetFloat("_RimStrength", 1.0f);
    glow->SetFloat("_Specular", 0.0f);
    // The fourth ball shares the first one's material; a box in the green one is a second mesh
    // (a draw of its own).
    auto box = std::make_shared<Mesh>(Mesh::Box({0.8f, 0.8f, 0.8f}));
    const std::shared_ptr<Mesh> meshes[] = {mesh, mesh, mesh, mesh, box};
    const std::shared_ptr<Material> materials[] = {matte, metal, glow, matte, metal};
    const Vector3 places[] = {{-1.2f, 1.0f, 6}, {0.0f, 1.0f, 6}, {1.2f, 1.0f, 6}, {-0.8f, -1.2f, 6}, {0.8f, -1.2f, 6}};
    std::vector<GameObject*> balls;
    for (int i = 0; i < 5; ++i) {
        GameObject* ball = GameObject::Create("Ball");
        ball->transform()->SetPosition(places[i]);
        ball->AddComponent<MeshFilter>(meshes[i]);
        ball->AddComponent<MeshRenderer>(materials[i]);
        balls.push_back(ball);
    }
    // The 7x7 pixels around where pPlace is seen.
    auto patch = [&](Vector3 pPlace) {
        World::Get().Frame(1.0f / 60);
        m_Window->Present();
        ReadFrame();
        Vector4 clip = camera->projectionMatrix() * camera->worldToCameraMatrix() * Vector4(pPlace, 1);
        int cx = int((clip.x / clip.w * 0.5f + 0.5f) * float(m_FrameW));
        int cy = int((0.5f - clip.y / clip.w * 0.5f) * float(m_FrameH));
        std::vector<unsigned char> out;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x) {
                const unsigned char* p = Pixel(std::clamp(x, 0, m_FrameW - 1), std::clamp(y, 0, m_FrameH - 1));
                out.insert(out.end(), p, p + 3);
            }
        return out;
    };
    std::vector<std::vector<unsigned char>> together;
    for (const Vector3& place : places) together.push_back(patch(place));
    EXPECT_GT(together[0][0], together[0][1] + 60) << "red";
    EXPECT_GT(together[1][1], together[1][0] + 30) << "green";
    EXPECT_NE(together[0], together[1]);
    EXPECT_NE(together[1], together[2]);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) balls[j]->SetActive(i == j);
        EXPECT_EQ(patch(places[i]), together[i]) << "copy " << i << " drawn alone";
    }
}

// A blended lit surface is drawn by itself with the program of the instanced copies: it lets what
// lies behind show through, and a mesh drawn both ways in one frame draws each copy as alone.
TEST_F(GlWindowTest, BlendedLitSurfaceSharesItsMeshWithInstancedCopies) {
    GameObject* cam = GameObject::Create("Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->SetMain(true);
    camera->SetBackgroundColor({0.1f, 0.3f, 0.9f, 1});
    auto mesh = std::make_shared<Mesh>(Mesh::Sphere(0.5f));
    auto opaque = std::make_shared<Material>("opaque", ShadingKind::Lit);
    opaque->SetColor({0.9f, 0.8f, 0.1f, 1});
    auto clear = std::make_shared<Material>("half clear", ShadingKind::Transparent);
    clear->SetColor({0.2f, 0.9f, 0.3f, 0.5f});
    auto red = std::make_shared<Material>("red", ShadingKind::Unlit);
    red->SetColor({1, 0, 0, 1});
    const Vector3 places[] = {{-1.1f, 1.0f, 6}, {1.1f, 1.0f, 6}, {0.0f, -1.0f, 6}};
    std::vector<GameObject*> objects;
    for (int i = 0; i < 3; ++i) {
        GameObject* ball = GameObject::Create("Ball");
        ball->transform()->SetPosition(places[i]);
        ball->AddComponent<MeshFilter>(mesh);
        ball->AddComponent<MeshRenderer>(i < 2 ? opaque : clear);
        objects.push_back(ball);
    }
    GameObject* box = GameObject::Create("Box behind");
    box->transform()->SetPosition({0.0f, -1.0f, 7.5f});
    box->AddComponent<MeshFilter>(std::make_shared<Mesh>(Mesh::Box({0.6f, 0.6f, 0.1f})));
    box->AddComponent<MeshRenderer>(red);
    objects.push_back(box);
    // The centre pixel of where pPlace is seen, after two frames.
    auto centre = [&](Vector3 pPlace) {
        for (int i = 0; i < 2; ++i) {
            World::Get().Frame(1.0f / 60);
            m_Window->Present();
        }
        ReadFrame();
        Vector4 clip = camera->projectionMatrix() * camera->worldToCameraMatrix() * Vector4(pPlace, 1);
        const unsigned char* p = Pixel(int((clip.x / clip.w * 0.5f + 0.5f) * float(m_FrameW)),
                                       int((0.5f - clip.y / clip.w * 0.5f) * float(m_FrameH)));
        return std::vector<unsigned char>(p, p + 3);
    };
    auto only = [&](std::initializer_list<int> pShown) {
        for (int i = 0; i < 4; ++i) objects[i]->SetActive(std::find(pShown.begin(), pShown.end(), i) != pShown.end());
    };
    only({0, 1, 2, 3});
    const std::vector<unsigned char> together[] = {centre(places[0]), centre(places[1]), centre(places[2])};
    only({2, 3});
    EXPECT_EQ(centre(places[2]), together[2]) << "the blended copy drawn without the instanced ones";
    only({0, 1});
    EXPECT_EQ(centre(places[0]), together[0]) << "the instanced copies drawn without the blended one";
    EXPECT_EQ(centre(places[1]), together[1]);
    only({2});
    std::vector<unsigned char> overBackground = centre(places[2]);
    only({3});
    std::vector<unsigned char> boxAlone = centre(places[2]);
    EXPECT_GT(together[2][0], overBackground[0] + 40) << "the red box shows through";
    EXPECT_NE(together[2], boxAlone) << "the surface is drawn over it";
    EXPECT_GT(together[2][1], boxAlone[1] + 40) << "in its own colour";
}

// The background, flat-coloured surfaces (opaque, and blended after the background) and contact
// shadows share one program: in one frame each still draws as its own kind.
TEST_F(GlWindowTest, PlainKindsInOneFrameEachDrawTheirOwn) {
    GameObject* cam = GameObject::Create("Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->SetMain(true);
    camera->SetBackgroundColor({0.55f, 0.7f, 0.85f, 1});
    cam->transform()->SetPosition({0, 9, -8});
    cam->transform()->SetRotation(glm::quat(Vector3(glm::radians(48.0f), 0, 0)));
    auto add = [](const char* pName, Vector3 pAt, Mesh pMesh, std::shared_ptr<Material> pMaterial) {
        GameObject* o = GameObject::Create(pName);
        o->transform()->SetPosition(pAt);
        o->AddComponent<MeshFilter>(std::make_shared<Mesh>(std::move(pMesh)));
        o->AddComponent<MeshRenderer>(std::move(pMaterial));
        return o;
    };
    auto ground = std::make_shared<Material>("ground", ShadingKind::Ground);
    ground->SetColor({0.62f, 0.55f, 0.47f, 1});
    add("Ground", {0, -0.5f, 0}, Mesh::Box({4, 1, 4}), ground);
    auto lit = std::make_shared<Material>("ball", ShadingKind::Lit);
    GameObject* caster = add("Ball", {0, 0.5f, 0}, Mesh::Sphere(0.5f), lit);
    auto red = std::make_shared<Material>("red", ShadingKind::Unlit);
    red->SetColor({1, 0, 0, 1});
    GameObject* opaque = add("Flat", {-1.3f, 0.3f, -1.3f}, Mesh::Box({0.6f, 0.6f, 0.6f}), red);
    auto clear = std::make_shared<Material>("half clear green", ShadingKind::Unlit);
    clear->SetColor({0, 1, 0, 0.5f});
    clear->SetRenderQueue(Material::TransparentQueue);
    // Off the ground, over the background: drawn after it, blended onto it.
    GameObject* blended = add("Clear", {0, 3.5f, 5.5f}, Mesh::Box({1.2f, 1.2f, 0.1f}), clear);
    auto at = [&](Vector3 pPlace) {
        Vector4 clip = camera->projectionMatrix() * camera->worldToCameraMatrix() * Vector4(pPlace, 1);
        const unsigned char* p = Pixel(int((clip.x / clip.w * 0.5f + 0.5f) * float(m_FrameW)),
                                       int((0.5f - clip.y / clip.w * 0.5f) * float(m_FrameH)));
        return std::vector<int>(p, p + 3);
    };
    const Vector3 flatAt{-1.3f, 0.3f, -1.3f}, clearAt{0, 3.5f, 5.45f}, shadowAt{0, 0, -0.35f};
    auto frame = [&] {
        for (int i = 0; i < 2; ++i) {
            World::Get().Frame(1.0f / 60);
            m_Window->Present();
        }
        ReadFrame();
    };
    frame();
    const std::vector<int> flat = at(flatAt), overBackground = at(clearAt), shaded = at(shadowAt);
    blended->SetActive(false);
    caster->SetActive(false);
    opaque->SetActive(false);
    frame();
    const std::vector<int> background = at(clearAt), bare = at(shadowAt);
    EXPECT_EQ(flat, (std::vector<int>{255, 0, 0})) << "the flat surface in its own colour";
    EXPECT_NEAR(overBackground[0], background[0] / 2, 2) << "half the background shows through";
    EXPECT_NEAR(overBackground[1], 128 + background[1] / 2, 2);
    EXPECT_NEAR(overBackground[2], background[2] / 2, 2);
    EXPECT_GT(background[2], 150) << "the background in the camera's colour";
    for (int c = 0; c < 3; ++c) EXPECT_LT(shaded[c], bare[c] - 8) << "the ground darkened by the contact shadow, channel " << c;
}

// A scene without 3D is drawn without the edge filter, straight into the window, and the frames
// after its first ready later ones one warm-up step at a time; a frame with 3D takes no step.
TEST_F(GlWindowTest, FramesWithout3DTakeWarmUpStepsAfterTheFirst) {
    const float dt = 1.0f / 60;
    auto frame = [&] {
        GlDevice::RequestRedraw();
        World::Get().Frame(dt);
        m_Window->Present();
    };

    frame();
    EXPECT_TRUE(GlDevice::LastFrameFlat());
    EXPECT_TRUE(GlDevice::WarmingUp()) << "the first frame is shown before any warm-up";
    ReadFrame();
    const unsigned char* plain = Pixel(m_FrameW / 2, m_FrameH / 2);
    EXPECT_NEAR(plain[0], 140, 2) << "without a camera the frame is a plain colour";
    EXPECT_NEAR(plain[2], 217, 2);
    // The filter's and the 3D pass's own steps first.
    for (int i = 0; i < 60 && GlDevice::WarmingUp(); ++i) frame();
    EXPECT_FALSE(GlDevice::WarmingUp()) << "the warm-up ends";

    // Its own counter: the device keeps the step for as long as it has work.
    auto counter = std::make_shared<int>(0);
    GlDevice::AddWarmUp([counter] { return ++*counter < 3; });
    const int& steps = *counter;
    frame();
    frame();
    EXPECT_EQ(steps, 2) << "one step a frame";

    GameObject* cam = GameObject::Create("Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->SetMain(true);
    camera->SetBackgroundColor({0.2f, 0.4f, 0.8f, 1});
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetPosition({0, 0, 6});
    box->AddComponent<MeshFilter>(std::make_shared<Mesh>(Mesh::Box({1.5f, 1.5f, 1.5f})));
    auto red = std::make_shared<Material>("red", ShadingKind::Unlit);
    red->SetColor({1, 0, 0, 1});
    box->AddComponent<MeshRenderer>(red);
    frame();
    frame();
    EXPECT_FALSE(GlDevice::LastFrameFlat());
    EXPECT_EQ(steps, 2) << "no warm-up while 3D is drawn";
    ReadFrame();
    const unsigned char* middle = Pixel(m_FrameW / 2, m_FrameH / 2);
    EXPECT_GT(middle[0], 200) << "the box is drawn";
    EXPECT_LT(middle[2], 60);

    cam->SetActive(false);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_TRUE(GlDevice::LastFrameFlat());
    EXPECT_EQ(steps, 3) << "a step that is done is not run again";
}

// Programs built by the first frame are written to the program cache after that frame is
// shown (the write and its sync would delay it): by the next frame, or by the device's closing
// when there is none.
TEST_F(GlWindowTest, ProgramCacheIsWrittenAfterTheFirstFrame) {
    if (!GlProgramCache::Active()) GTEST_SKIP() << "the driver offers no program binaries";
    const std::filesystem::path file = m_Data / "gl_programs.cache";
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>()->SetMain(true);
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetPosition({0, 0, 6});
    box->AddComponent<MeshFilter>(std::make_shared<Mesh>(Mesh::Box({1.5f, 1.5f, 1.5f})));
    box->AddComponent<MeshRenderer>(std::make_shared<Material>("red", ShadingKind::Unlit));
    auto frame = [&] {
        GlDevice::RequestRedraw();
        World::Get().Frame(1.0f / 60);
        m_Window->Present();
    };
    for (bool secondFrame : {false, true}) {
        SCOPED_TRACE(secondFrame ? "then a second frame" : "then the device closes");
        std::filesystem::remove(file);
        GlProgramCache::Reset();
        if (!m_Window) {
            engine::PlayerOptions options;
            options.windowWidth = 96;
            options.windowHeight = 160;
            m_Window = MakeSdlWindowBackend(options);
            ASSERT_TRUE(m_Window->Init(options));
        }
        frame();
        EXPECT_GT(GlProgramCache::EntryCount(), 0u) << "the frame built programs";
        EXPECT_FALSE(std::filesystem::exists(file)) << "written before the first frame was shown";
        if (secondFrame) {
            frame();
        } else {
            m_Window->Shutdown();
            m_Window.reset();
        }
        EXPECT_TRUE(std::filesystem::exists(file));
    }
}
