/*
 * Checks the decisions made before anything reaches the GPU: which pass an item falls in, how each
 * pass is ordered, which contact shadows lie on the ground, when meshes are uploaded again, and in
 * what order passes and triangles are drawn. Most tests build a RenderQueue by hand, call Sort
 * with a view matrix and read back the opaque and transparent lists as lists of ids. The scene
 * tests fill the queue from components instead, and share the one World, which they reset around
 * each test. The mesh cache is driven with plain integers, and the device tests run without a
 * window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/FacingOrder.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/MeshCache.h"
#include "engine/render/gl/RenderQueue.h"
#include "engine/render/gl/Renderer3D.h"

using namespace engine;

namespace {

// Items identified by their bounds centre x, so orders read as lists of numbers.
std::vector<float> Xs(const std::vector<DrawItem>& pItems) {
    std::vector<float> xs;
    for (const DrawItem& item : pItems) xs.push_back(item.bounds.center.x);
    return xs;
}

// The id goes into x because the views used here measure depth along z, so an id never changes the
// order it is there to show. A negative pQueue means the shading's default queue; zero and above
// are taken as given.
DrawItem Item(float pId, float pZ, ShadingKind pShading, int pQueue = -1, int pSortingOrder = 0) {
    DrawItem item;
    item.bounds.center = {pId, 0, pZ};
    item.shading = pShading;
    item.queue = pQueue >= 0 ? pQueue : Material::DefaultQueue(pShading);
    item.sortingOrder = pSortingOrder;
    return item;
}

// Glass and Water belong to the transparent pass even at the opaque queue, so their shading
// outweighs the number. Lit and Unlit follow the queue: the same Lit shading is opaque at
// OpaqueQueue and transparent at TransparentQueue.
TEST(RenderQueueTest, PassOfShadingAndQueue) {
    struct Case {
        ShadingKind shading;
        int queue;
        RenderPass pass;
    };
    const Case cases[] = {
        {ShadingKind::Lit, Material::OpaqueQueue, RenderPass::Opaque},
        {ShadingKind::Unlit, Material::OpaqueQueue, RenderPass::Opaque},
        {ShadingKind::Ground, Material::OpaqueQueue, RenderPass::Opaque},
        {ShadingKind::Lit, Material::TransparentQueue, RenderPass::Transparent},
        {ShadingKind::Unlit, Material::TransparentQueue + 50, RenderPass::Transparent},
        {ShadingKind::Transparent, Material::TransparentQueue, RenderPass::Transparent},
        {ShadingKind::Glass, Material::OpaqueQueue, RenderPass::Transparent},
        {ShadingKind::Water, Material::OpaqueQueue, RenderPass::Transparent},
        {ShadingKind::Particle, Material::TransparentQueue, RenderPass::Transparent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderQueue::PassOf(c.shading, c.queue), c.pass) << int(c.shading) << " at queue " << c.queue;
}

TEST(RenderQueueTest, OrdersEachPassForTheView) {
    RenderQueue q;
    q.Add(Item(1, 5, ShadingKind::Lit));
    q.Add(Item(2, 1, ShadingKind::Lit));
    q.Add(Item(3, 9, ShadingKind::Ground));
    q.Add(Item(4, 2, ShadingKind::Glass));
    q.Add(Item(5, 8, ShadingKind::Glass));
    q.Add(Item(6, 5, ShadingKind::Particle));
    q.Add(Item(7, 1, ShadingKind::Water));
    // Under an identity view, depth is z itself. Opaque items go front to back: ids 2, 1, 3 lie at
    // depths 1, 5, 9. The ground gets its place by depth like the rest, as the reversed view shows
    // by putting it first.
    q.Sort(Matrix4(1.0f));
    EXPECT_EQ(Xs(q.Opaque()), (std::vector<float>{2, 1, 3}));
    // Water first however near, then the rest back to front.
    EXPECT_EQ(Xs(q.Transparent()), (std::vector<float>{7, 5, 6, 4}));

    // Seen from the other side (a camera turned round), depths reverse.
    q.Sort(glm::scale(Matrix4(1.0f), Vector3(-1, 1, -1)));
    // Depths are now -9, -5 and -1 for ids 3, 1 and 2, so the nearest is still first. The same
    // queue is sorted a second time without being refilled: an earlier order must not leak into a
    // new view.
    EXPECT_EQ(Xs(q.Opaque()), (std::vector<float>{3, 1, 2}));
    EXPECT_EQ(Xs(q.Transparent()), (std::vector<float>{7, 4, 6, 5}));
}

TEST(RenderQueueTest, QueueAndSortingOrderComeBeforeDepth) {
    RenderQueue q;
    q.Add(Item(1, 1, ShadingKind::Lit, 2100));
    q.Add(Item(2, 9, ShadingKind::Lit, 2000));
    q.Add(Item(3, 9, ShadingKind::Glass, 3000, 1));
    q.Add(Item(4, 1, ShadingKind::Glass, 3000, 0));
    q.Add(Item(5, 1, ShadingKind::Water, 3100));
    q.Add(Item(6, 4, ShadingKind::Lit, 2000));
    q.Add(Item(7, 4, ShadingKind::Lit, 2000));
    // The keys are queue, then sorting order, then depth. Opaque id 2 at depth 9 precedes id 1 at
    // depth 1, because 2000 comes before 2100.
    q.Sort(Matrix4(1.0f));
    // Equal depth keeps the order of addition.
    EXPECT_EQ(Xs(q.Opaque()), (std::vector<float>{6, 7, 2, 1}));
    // By depth alone id 3 (9) would come before id 4 (1), but sorting order 0 goes before 1. Water
    // at queue 3100 ends up last, so an explicit higher queue outweighs the lead water has by
    // default.
    EXPECT_EQ(Xs(q.Transparent()), (std::vector<float>{4, 3, 5}));
}

TEST(RenderQueueTest, MaterialDecidesShadingAndQueue) {
    Material glass("g", ShadingKind::Glass);
    Material late("l", ShadingKind::Lit);
    late.SetRenderQueue(Material::TransparentQueue + 10);
    RenderQueue q;
    // Both items claim to be Lit at the opaque queue, which contradicts the materials set on them.
    // Add has to take shading and queue from the material when there is one, so the material must
    // be set before the item is added.
    DrawItem a = Item(1, 0, ShadingKind::Lit);
    a.material = &glass;
    DrawItem b = Item(2, 0, ShadingKind::Lit);
    b.material = &late;
    q.Add(a);
    q.Add(b);
    // Nothing has been sorted, so the items still stand in the order they were added and can be
    // read by index.
    ASSERT_EQ(q.Transparent().size(), 2u);
    EXPECT_EQ(q.Transparent()[0].shading, ShadingKind::Glass);
    EXPECT_EQ(q.Transparent()[1].queue, Material::TransparentQueue + 10);
}

// The World is a single shared instance. Resetting it before and after keeps renderers of one test
// out of the counts of another, since the tests here pass Renderer::All() to the queue.
class RenderSceneTest : public ::testing::Test {
protected:
    void SetUp() override { World::Get().Reset(); }
    void TearDown() override { World::Get().Reset(); }

    // Null is accepted for the mesh and for entries of the material list, so that tests can build
    // renderers with nothing to draw.
    static MeshRenderer* Add(const char* pName, Vector3 pAt, std::shared_ptr<Mesh> pMesh,
                             std::vector<std::shared_ptr<Material>> pMaterials) {
        GameObject* go = GameObject::Create(pName);
        go->transform()->SetPosition(pAt);
        go->AddComponent<MeshFilter>(std::move(pMesh));
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterials(std::move(pMaterials));
        return r;
    }
    static std::shared_ptr<Material> M(ShadingKind pShading) { return std::make_shared<Material>("m", pShading); }
    std::shared_ptr<Mesh> m_Box = std::make_shared<Mesh>(Mesh::Box());
};

// Six objects give two items: the first gives one for Lit and one for Glass, skipping the null
// slot between them. The others drop out for being inactive, disabled, without a mesh, with an
// empty mesh, or on layer 3, whose bit the mask clears.
TEST_F(RenderSceneTest, RenderersGiveOneItemPerDrawableMaterial) {
    Add("both", {0, 0, 0}, m_Box, {M(ShadingKind::Lit), nullptr, M(ShadingKind::Glass)});
    Add("hidden", {1, 0, 0}, m_Box, {M(ShadingKind::Lit)})->gameObject()->SetActive(false);
    Add("off", {2, 0, 0}, m_Box, {M(ShadingKind::Lit)})->SetEnabled(false);
    Add("meshless", {3, 0, 0}, nullptr, {M(ShadingKind::Lit)});
    Add("empty", {4, 0, 0}, std::make_shared<Mesh>(), {M(ShadingKind::Lit)});
    Add("culled", {5, 0, 0}, m_Box, {M(ShadingKind::Lit)})->gameObject()->SetLayer(3);
    RenderQueue q;
    q.AddRenderers(Renderer::All(), ~(1 << 3));
    ASSERT_EQ(q.Opaque().size(), 1u);
    ASSERT_EQ(q.Transparent().size(), 1u);
    EXPECT_EQ(q.Opaque()[0].mesh, m_Box);
    EXPECT_EQ(q.Transparent()[0].shading, ShadingKind::Glass);
    // The item carries the object's placement, and its bounds are in world space.
    EXPECT_FLOAT_EQ(q.Opaque()[0].model[3][0], 0.0f);
    // The default box is one unit wide and the object is not scaled, hence a half-width of 0.5.
    EXPECT_FLOAT_EQ(q.Opaque()[0].bounds.extents.x, 0.5f);

    // Starting again from an empty queue with every layer let through, the count is the two items
    // from before plus the one on layer 3.
    q.Clear();
    q.AddRenderers(Renderer::All(), ~0);
    EXPECT_EQ(q.Size(), 3u);
}

TEST_F(RenderSceneTest, LiveParticleSystemsAreTransparentItems) {
    GameObject* go = GameObject::Create("burst");
    go->transform()->SetPosition({0, 3, 0});
    auto* p = go->AddComponent<ParticleSystem>();
    p->main().playOnAwake = false;
    // With no steady rate, the burst of 10 at time 0 is the sole source of particles, so whether
    // anything is alive depends just on the system having been played and advanced.
    p->emission() = {.enabled = true, .rateOverTime = 0, .bursts = {{0, 10}}};
    auto systems = std::vector<ParticleSystem*>{p, GameObject::Create("none")->AddComponent<ParticleSystem>()};
    RenderQueue q;
    q.AddParticleSystems(systems, ~0);
    EXPECT_EQ(q.Size(), 0u) << "nothing is alive before playing";

    p->Play();
    p->Simulate(0.1f);
    q.AddParticleSystems(systems, ~0);
    // The second system was never played and has no live particles, so it adds no item: one item
    // stands for a whole system, not for each particle.
    ASSERT_EQ(q.Transparent().size(), 1u);
    const DrawItem& item = q.Transparent()[0];
    EXPECT_EQ(item.particles, p);
    EXPECT_EQ(item.shading, ShadingKind::Particle);
    EXPECT_GT(item.bounds.center.y, 2.0f) << "bounds follow the particles in world space";
}

TEST(ContactShadowTest, DiscsUnderObjectsStandingOnTheGround) {
    auto mesh = std::make_shared<Mesh>(Mesh::Box());
    auto item = [&](Vector3 pCenter, Vector3 pExtents, ShadingKind pShading) {
        DrawItem d;
        d.mesh = mesh;
        d.bounds = {pCenter, pExtents};
        d.shading = pShading;
        d.queue = Material::DefaultQueue(pShading);
        return d;
    };
    RenderQueue q;
    EXPECT_TRUE(q.ContactShadows(8).empty()) << "no ground, no shadows";

    // The slab is centred at -0.5 with a half-height of 0.5, so its top is at y 0 and heights
    // below are measured from there. It reaches 10 units each way in x and z.
    q.Add(item({0, -0.5f, 0}, {10, 0.5f, 10}, ShadingKind::Ground));
    q.Add(item({1, 1, 2}, {0.5f, 1, 0.5f}, ShadingKind::Lit));       // standing on it
    q.Add(item({-3, 3, 0}, {0.4f, 0.4f, 0.4f}, ShadingKind::Lit));    // 2.6 above it
    q.Add(item({5, 9, 0}, {0.4f, 0.4f, 0.4f}, ShadingKind::Lit));     // too high
    q.Add(item({30, 1, 0}, {0.4f, 1, 0.4f}, ShadingKind::Lit));       // beside the ground
    q.Add(item({2, 0, 0}, {0.4f, 1, 0.4f}, ShadingKind::Lit));        // sunk into it
    q.Add(item({0, 1, 0}, {3, 1, 3}, ShadingKind::Water));            // not a solid
    // At most 8 discs, for objects up to 4 units above the ground. The second object's underside
    // is at 3 - 0.4 = 2.6 and still counts; the third's, at 8.6, does not. The sunk one has its
    // underside at -1, below the top, and gets no disc.
    auto shadows = q.ContactShadows(8, 4.0f);
    ASSERT_EQ(shadows.size(), 2u);
    EXPECT_FLOAT_EQ(shadows[0].x, 1);
    EXPECT_FLOAT_EQ(shadows[0].z, 2);
    EXPECT_FLOAT_EQ(shadows[0].strength, 1);
    EXPECT_FLOAT_EQ(shadows[0].groundY, 0);
    EXPECT_GT(shadows[1].strength, 0);
    EXPECT_LT(shadows[1].strength, 0.5f);
    EXPECT_GT(shadows[1].radius, 0.4f) << "a raised object's shadow spreads";

    q.Add(item({-1, 1, -2}, {0.5f, 1, 0.5f}, ShadingKind::Glass));
    // The glass was added last yet comes second, ahead of the raised object. The discs are ranked,
    // not listed in order of addition, which is why the indices shift here.
    auto withGlass = q.ContactShadows(8, 4.0f);
    ASSERT_EQ(withGlass.size(), 3u);
    EXPECT_FLOAT_EQ(withGlass[1].x, -1);
    EXPECT_GT(withGlass[1].strength, 0.3f);
    EXPECT_LT(withGlass[1].strength, 1.0f) << "glass lets light through";

    // The limit cuts the list after ranking, so the disc that survives is the one that led the
    // longer lists.
    ASSERT_EQ(q.ContactShadows(1).size(), 1u);
    EXPECT_FLOAT_EQ(q.ContactShadows(1)[0].x, 1) << "the largest is kept";
}

// Discs merge when their centres nearly coincide on the same ground material at the same height.
// The result keeps the first disc's place and takes the largest radius and the largest strength
// separately: 0.7 comes from the first disc and 1.0 from the third, a pair none of the inputs had.
// The disc at 1.5 stays apart, as 1.5 is more than the two radii of 0.7 together. Results follow
// the order in which their first disc appeared.
TEST(ContactShadowTest, StackedDiscsMergeIntoTheDarkestWidest) {
    Material groundA, groundB;
    auto disc = [](float pX, float pZ, float pRadius, float pStrength, const Material* pGround, float pY = 0) {
        ContactShadow c;
        c.x = pX;
        c.z = pZ;
        c.radius = pRadius;
        c.strength = pStrength;
        c.groundY = pY;
        c.groundMaterial = pGround;
        return c;
    };
    auto merged = RenderQueue::MergeStacked({
        disc(0, 0, 0.7f, 0.6f, &groundA),       // a container's glass
        disc(0.05f, 0, 0.45f, 0.9f, &groundA),  // a ball inside it, nearly on its centre
        disc(0, 0.02f, 0.68f, 1.0f, &groundA),  // the container's foot
        disc(1.5f, 0, 0.7f, 0.6f, &groundA),    // the next container: apart
        disc(0, 0, 0.7f, 0.3f, &groundB),       // same spot, another ground
        disc(0, 0, 0.7f, 0.3f, &groundA, 2),    // same spot, a higher top of the same ground
    });
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_FLOAT_EQ(merged[0].x, 0);
    EXPECT_FLOAT_EQ(merged[0].radius, 0.7f);
    EXPECT_FLOAT_EQ(merged[0].strength, 1.0f);
    EXPECT_FLOAT_EQ(merged[1].x, 1.5f);
    EXPECT_EQ(merged[2].groundMaterial, &groundB);
    EXPECT_FLOAT_EQ(merged[3].groundY, 2);
    EXPECT_TRUE(RenderQueue::MergeStacked({}).empty());
}

TEST(ContactShadowTest, DiscsKnowTheGroundTheyFallOn) {
    auto mesh = std::make_shared<Mesh>(Mesh::Box());
    Material ground("ground", ShadingKind::Ground);
    RenderQueue q;
    DrawItem g;
    g.mesh = mesh;
    g.material = &ground;
    g.shading = ShadingKind::Ground;
    g.bounds = {{0, -0.5f, 0}, {4, 0.5f, 3}};
    q.Add(g);
    DrawItem ball;
    // No shading is set on the ball, so it keeps the item's default, which must count as a solid
    // for a disc to appear. Its underside, 0.5 - 0.5 = 0, rests exactly on the slab's top.
    ball.mesh = mesh;
    ball.bounds = {{1, 0.5f, 1}, {0.5f, 0.5f, 0.5f}};
    q.Add(ball);
    auto shadows = q.ContactShadows(8);
    ASSERT_EQ(shadows.size(), 1u);
    // The material is compared by address. The disc also carries the slab's bounds, here from -4
    // to 4 in x and -3 to 3 in z.
    EXPECT_EQ(shadows[0].groundMaterial, &ground);
    EXPECT_FLOAT_EQ(shadows[0].ground.min().x, -4);
    EXPECT_FLOAT_EQ(shadows[0].ground.max().z, 3);
}

// Entries are plain numbers standing for GPU buffers; the counters record uploads and frees.
class MeshCacheTest : public ::testing::Test {
protected:
    int* Get(const std::shared_ptr<Mesh>& pMesh) {
        return m_Cache.Get(pMesh, [this](const Mesh&) { return ++m_Made; }, m_Release);
    }
    MeshCache<int> m_Cache;
    int m_Made = 0;
    std::vector<int> m_Released;
    MeshCache<int>::Release m_Release = [this](int& pEntry) { m_Released.push_back(pEntry); };
};

TEST_F(MeshCacheTest, UploadsOncePerMeshAndFreesWhenItIsGone) {
    auto a = std::make_shared<Mesh>(Mesh::Box());
    auto b = std::make_shared<Mesh>(Mesh::Box());
    EXPECT_EQ(*Get(a), 1);
    EXPECT_EQ(*Get(a), 1);
    EXPECT_EQ(*Get(b), 2) << "equal contents, another mesh";
    EXPECT_EQ(Get(nullptr), nullptr);
    EXPECT_EQ(m_Cache.Size(), 2u);

    // Both meshes are still held by the test, so there is nothing to collect. Once b is reset, its
    // entry, number 2, is released while a's stays.
    EXPECT_EQ(m_Cache.Collect(m_Release), 0u);
    b.reset();
    EXPECT_EQ(m_Cache.Collect(m_Release), 1u);
    EXPECT_EQ(m_Released, std::vector<int>{2});

    // Clear releases entries whose mesh is still alive too: a is held to the end, and its entry 1
    // follows 2 in the list.
    m_Cache.Clear(m_Release);
    EXPECT_EQ(m_Released, (std::vector<int>{2, 1}));
    EXPECT_EQ(m_Cache.Size(), 0u);
}

TEST_F(MeshCacheTest, ChangedGeometryIsUploadedAgain) {
    auto mesh = std::make_shared<Mesh>(Mesh::Box());
    EXPECT_EQ(*Get(mesh), 1);
    *mesh = Mesh::Sphere();
    // The mesh object and its address are the same as before; just its contents were replaced. The
    // cache has to notice that, upload again as 2 and release the outdated entry 1. The further
    // Get must then find 2 without another upload.
    EXPECT_EQ(*Get(mesh), 2);
    EXPECT_EQ(m_Released, std::vector<int>{1});
    EXPECT_EQ(*Get(mesh), 2);
}

// Software rasterizers get the edge filter, and everything else multisampling, including an empty
// or null name. The Radeon name contains "LLVM 15.0.6" just as the llvmpipe one does, so a match
// on "LLVM" alone would put a hardware driver in the wrong group.
TEST(GlDeviceTest, EdgeSmoothingFollowsTheRenderer) {
    using S = GlDevice::Smoothing;
    const std::pair<const char*, S> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", S::Filter},
        {"softpipe", S::Filter},
        {"Google SwiftShader", S::Filter},
        {"Mali-G78", S::Multisample},
        {"Adreno (TM) 650", S::Multisample},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", S::Multisample},
        {"", S::Multisample},
        {nullptr, S::Multisample},
    };
    for (const auto& [renderer, expected] : cases)
        EXPECT_EQ(GlDevice::PreferredSmoothing(renderer), expected) << (renderer ? renderer : "(none)");
}

TEST(GlDeviceTest, PassesRunByOrderThenAddition) {
    // Added in the order ui, scene, popup, sky. Sorting by order number puts sky (ten below the
    // scene) first, and the two overlay passes, equal in order, stay as they were added.
    std::vector<int> ids{GlDevice::AddPass(GlDevice::kOverlayPass, "test ui", [] {}),
                         GlDevice::AddPass(GlDevice::kScenePass, "test scene", [] {}),
                         GlDevice::AddPass(GlDevice::kOverlayPass, "test popup", [] {}),
                         GlDevice::AddPass(GlDevice::kScenePass - 10, "test sky", [] {})};
    std::vector<std::string> ours;
    // The pass list belongs to the device and may hold passes registered elsewhere, so the prefix
    // picks out those of this test.
    for (const std::string& name : GlDevice::PassOrder())
        if (name.rfind("test ", 0) == 0) ours.push_back(name);
    for (int id : ids) GlDevice::RemovePass(id);
    EXPECT_EQ(ours, (std::vector<std::string>{"test sky", "test scene", "test ui", "test popup"}));
    auto left = GlDevice::PassOrder();
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const std::string& n) { return n.rfind("test ", 0) == 0; }));
}

// Relies on no GL device being available in the process. Even with the renderer installed, a
// drawable box and a registered pass, a frame must then run no pass, upload no mesh and give no
// pixels to read.
TEST(GlDeviceTest, HeadlessFramesDrawNothing) {
    World::Get().Reset();
    Renderer3D::Install();
    bool ran = false;
    int id = GlDevice::AddOverlayPass([&ran] { ran = true; });
    GameObject* box = GameObject::Create("box");
    box->AddComponent<MeshFilter>(std::make_shared<Mesh>(Mesh::Box()));
    box->AddComponent<MeshRenderer>(std::make_shared<Material>("m", ShadingKind::Lit));
    World::Get().Frame(1.0f / 60);
    GlDevice::DrawFrame();
    // The pass captures a local variable by reference, so it has to be gone before this function
    // returns, or a later frame could call into a dead stack frame.
    GlDevice::RemovePass(id);
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    EXPECT_FALSE(GlDevice::Available());
    EXPECT_FALSE(ran);
    EXPECT_FALSE(GlDevice::ReadFrame(pixels, w, h));
    EXPECT_EQ(Renderer3D::CachedMeshCount(), 0);
    World::Get().Reset();
}

}  // namespace

// Glass is drawn in one call with its far side first: every triangle once, those facing away
// from the eye (by the GL's winding rule) before those facing it, each side in the mesh's order.
TEST(FacingOrderTest, FarSideFirstThenNearSideEachInMeshOrder) {
    const Mesh box = Mesh::Box({2, 2, 2});
    // In the box's own space the eye must lie beyond the faces along all three axes, so that
    // exactly three are seen. For the first case it is at (-2, 3, -5) against faces at 1 and -1,
    // which shows the -x, +y and -z faces.
    const Vector3 eye(-2, 3, 0);
    struct Case {
        const char* name;
        Matrix4 model;
        bool mirrored;
    };
    const Matrix4 placed = glm::translate(Matrix4(1.0f), Vector3(0, 0, 5));
    const Case cases[] = {
        {"placed", placed, false},
        {"turned and scaled", glm::rotate(placed, 0.7f, Vector3(0, 1, 0)) * glm::scale(Matrix4(1.0f), Vector3(1, 2, 0.5f)), false},
        // Mirrored, the triangles are wound the other way round on screen: what the eye sees
        // is what the GL takes for the back.
        {"mirrored", glm::scale(placed, Vector3(-1, 1, 1)), true},
    };
    for (const Case& c : cases) {
        // Which faces the eye sees, from the box's face normals (not the triangles' winding).
        const Vector3 local = Vector3(glm::inverse(c.model) * Vector4(eye, 1.0f));
        std::vector<std::uint32_t> farSide, nearSide;
        for (std::size_t t = 0; t < box.indices.size(); t += 3) {
            const Vector3 n = box.normals[box.indices[t]];
            // The box is 2 wide, so a face's unit normal is also the position of its centre, and
            // local - n points from that centre to the eye. For the -x face and the eye at (-2, 3,
            // -5) this is (-1, 3, -5), whose product with the normal is 1: seen. Another box size
            // would break this shortcut.
            const bool seen = glm::dot(n, local - n) > 0.0f;
            auto& side = seen != c.mirrored ? nearSide : farSide;
            side.insert(side.end(), box.indices.begin() + std::ptrdiff_t(t), box.indices.begin() + std::ptrdiff_t(t + 3));
        }
        // Three faces of two triangles each give 18 indices. The box has 36, so the far side then
        // holds 18 as well.
        ASSERT_EQ(nearSide.size(), 18u) << c.name << ": three faces seen";
        std::vector<std::uint32_t> expected = farSide;
        expected.insert(expected.end(), nearSide.begin(), nearSide.end());
        std::vector<std::uint32_t> out = {7, 7, 7};  // appended to what is there
        facingorder::FarSideFirst(box, c.model, eye, out);
        expected.insert(expected.begin(), {7, 7, 7});
        EXPECT_EQ(out, expected) << c.name;
    }
}

TEST(RenderQueueTest, CoarseStandInIsDrawnBelowItsScreenSize) {
    // A ball 1 unit across asks for its stand-in below 40 pixels; seen at 60 degrees on a
    // target 1000 pixels tall it spans 1.732 / distance * 500 pixels (43 at 20, 35 at 25).
    auto coarsest = std::make_shared<Mesh>(Mesh::Geosphere(0.5f, 0));
    auto coarse = std::make_shared<Mesh>(Mesh::Geosphere(0.5f, 1));
    coarse->coarse = coarsest;
    coarse->coarseBelowPixels = 20;
    auto fine = std::make_shared<Mesh>(Mesh::Geosphere(0.5f, 2));
    fine->coarse = coarse;
    fine->coarseBelowPixels = 40;
    const Matrix4 projection = glm::perspectiveLH_NO(glm::radians(60.0f), 1.0f, 0.3f, 1000.0f);
    struct Case {
        float distance;
        float scale;
        const Mesh* drawn;
    };
    const Case cases[] = {
        {20, 1, fine.get()},      // 43 pixels
        {25, 1, coarse.get()},    // 35 pixels
        {25, 2, fine.get()},      // scaled up: 69 pixels
        {100, 1, coarsest.get()}, // 9 pixels: below the stand-in's own limit too
    };
    for (const Case& c : cases) {
        RenderQueue q;
        DrawItem item = Item(0, c.distance, ShadingKind::Lit);
        item.mesh = fine;
        // The matrix carries scale but no position; the distance is in the centre of the bounds.
        // The scaled case shows that the size on screen has to include the model's scale.
        item.model = glm::scale(Matrix4(1.0f), Vector3(c.scale));
        q.Add(item);
        // ChooseDetail is given the projection and the target's height but no view, so the view
        // has to come in through Sort first.
        q.Sort(Matrix4(1.0f));
        q.ChooseDetail(projection, 1000);
        // At distance 100 the ball spans about 9 pixels, under 40 and then under 20, so the choice
        // must walk two links. At 25 it stops after one, since 35 is not under 20.
        EXPECT_EQ(q.Opaque()[0].mesh.get(), c.drawn) << "at " << c.distance << ", scale " << c.scale;
    }
}
