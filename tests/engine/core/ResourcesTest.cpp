/*
 * Checks what Resources hands back for registered templates, materials and meshes, and how a
 * renderer treats the materials it is given. Templates are builder functions that run for each
 * Instantiate and give a new object tree, while materials and meshes are shared pointers, handed
 * out as the same object on repeated loads. World and Resources are global, so the fixture empties
 * both before and after a test. It also gathers error messages, which lets a test ask for exactly
 * one error or for none.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    // The sink is added after the two resets, so m_Errors starts with what the test itself logs as
    // an error. The lambda holds a pointer to this fixture.
    void SetUp() override {
        World::Get().Reset();
        Resources::Clear();
        m_Sink = Log::AddSink([this](LogLevel pLevel, const std::string& pText) {
            if (pLevel == LogLevel::Error) m_Errors.push_back(pText);
        });
    }
    void TearDown() override {
        // The sink goes first because it writes into this fixture: it must not stay registered
        // once the fixture is gone, and the resets below can then log without adding to m_Errors.
        Log::RemoveSink(m_Sink);
        Resources::Clear();
        World::Get().Reset();
    }

    // A container-like template: a root with a renderer and a model child with two renderers.
    static void RegisterContainer(const std::string& pPath) {
        // The root is created straight under pParent, so the tree is already in place when it is
        // returned. Its renderers sit at three depths: a search over the whole tree finds 3, and 2
        // when Glass is left out.
        Resources::RegisterTemplate(pPath, [](Transform* pParent) {
            GameObject* root = GameObject::Create("Container", pParent);
            root->AddComponent<MeshRenderer>();
            GameObject* model = GameObject::Create("Model", root->transform());
            model->AddComponent<MeshRenderer>();
            GameObject::Create("Glass", model->transform())->AddComponent<MeshRenderer>();
            return root;
        });
    }

    // Handle from AddSink, needed to remove the same sink again.
    int m_Sink = 0;
    std::vector<std::string> m_Errors;
};

}  // namespace

TEST_F(ResourcesTest, InstantiateBuildsAFreshTreeUnderTheParent) {
    RegisterContainer("_Balls/BallContainerControl");
    EXPECT_TRUE(Resources::HasTemplate("_Balls/BallContainerControl"));
    EXPECT_FALSE(Resources::HasTemplate("_Balls/Other"));
    GameObject* parent = GameObject::Create("ModelParent");
    GameObject* a = Resources::Instantiate("_Balls/BallContainerControl", parent->transform());
    GameObject* b = Resources::Instantiate("_Balls/BallContainerControl", parent->transform());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Two calls gave two children, so the builder ran again instead of handing back the first
    // tree.
    EXPECT_EQ(parent->transform()->childCount(), 2);
    EXPECT_EQ(a->transform()->parent(), parent->transform());
    // Searching by the base type Renderer finds the MeshRenderer on Container, Model and Glass.
    EXPECT_EQ(a->GetComponentsInChildren<Renderer>().size(), 3u);
    // Without a parent argument the new tree stays at the top of the hierarchy.
    EXPECT_EQ(Resources::Instantiate("_Balls/BallContainerControl")->transform()->parent(), nullptr);
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(ResourcesTest, InstantiateFailuresLogAndReturnNull) {
    struct Case {
        const char* what;
        Resources::TemplateBuilder builder;  // null: nothing registered
        const char* fault;
    };
    // Three ways to end up without an object. Each must give null and one error naming both the
    // path and the cause; an exception from the builder must not reach the caller, and its text
    // becomes part of the message.
    const Case cases[] = {
        {"missing path", nullptr, "no template"},
        {"builder gives nothing", [](Transform*) -> GameObject* { return nullptr; }, "built no object"},
        {"builder throws", [](Transform*) -> GameObject* { throw std::runtime_error("bad model"); }, "bad model"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one path, so the builder of the row before has to go, and the emptied
        // error list makes the expected count of 1 hold per row.
        Resources::Clear();
        m_Errors.clear();
        if (c.builder) Resources::RegisterTemplate("_Popup/Broken", c.builder);
        EXPECT_EQ(Resources::Instantiate("_Popup/Broken"), nullptr);
        // ASSERT rather than EXPECT, because the next lines read m_Errors[0].
        ASSERT_EQ(m_Errors.size(), 1u);
        EXPECT_NE(m_Errors[0].find("_Popup/Broken"), std::string::npos) << m_Errors[0];
        EXPECT_NE(m_Errors[0].find(c.fault), std::string::npos) << m_Errors[0];
    }
}

TEST_F(ResourcesTest, InstantiateMovesARootBuiltElsewhereUnderTheParent) {
    Resources::RegisterTemplate("Loose", [](Transform*) {
        // This builder ignores the parent it is offered, so the object starts at the top level and
        // Instantiate has to attach it.
        GameObject* go = GameObject::Create("Loose");
        go->transform()->SetLocalPosition({1, 2, 3});
        return go;
    });
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* go = Resources::Instantiate("Loose", parent->transform());
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform()->parent(), parent->transform());
    // The local position survives the move, so (1, 2, 3) now counts from the parent at (10, 0, 0).
    // Keeping the world position instead would give a local position of (-9, 2, 3).
    EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 3));
}

TEST_F(ResourcesTest, AssetsAreSharedAndMadeOnce) {
    int made = 0;
    // The factory counts its runs: registering leaves made at 0, the first load brings it to 1,
    // and the second load reuses that result.
    Resources::RegisterMaterial("_Water/water_001", [&made] {
        ++made;
        return std::make_shared<Material>("water_001", ShadingKind::Water);
    });
    EXPECT_EQ(made, 0);
    auto first = Resources::LoadMaterial("_Water/water_001");
    auto second = Resources::LoadMaterial("_Water/water_001");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(first->isTransparent());

    auto mesh = std::make_shared<Mesh>(Mesh::Tube());
    // A finished object can be registered in place of a factory and comes back as the same
    // pointer.
    Resources::RegisterMesh("_Balls/tube", mesh);
    EXPECT_EQ(Resources::LoadMesh("_Balls/tube"), mesh);
    // Paths are kept apart by type, and missing ones read as null without an error.
    EXPECT_EQ(Resources::LoadMesh("_Water/water_001"), nullptr);
    EXPECT_EQ(Resources::LoadMaterial("_Balls/skin_ball_color_099"), nullptr);
    EXPECT_TRUE(Resources::Has<Material>("_Water/water_001"));
    EXPECT_FALSE(Resources::Has<Mesh>("_Water/water_001"));
    EXPECT_TRUE(m_Errors.empty());

    // Registering a path again replaces its entry even after the old material was loaded. The
    // pointers first and second still own the old one.
    auto replacement = std::make_shared<Material>("water_001b");
    Resources::RegisterMaterial("_Water/water_001", replacement);
    EXPECT_EQ(Resources::LoadMaterial("_Water/water_001"), replacement);
}

TEST_F(ResourcesTest, RendererMaterialIsAPrivateCopy) {
    auto asset = std::make_shared<Material>("skin_ball_color_003");
    asset->SetColor(Color{1, 0, 0, 1});
    asset->SetFloat("gloss", 0.5f);
    Resources::RegisterMaterial("_Balls/skin_ball_color_003", asset);
    auto shared = Resources::LoadMaterial("_Balls/skin_ball_color_003");

    GameObject* a = GameObject::Create("A");
    auto* ra = a->AddComponent<MeshRenderer>(shared);
    auto* rb = GameObject::Create("B")->AddComponent<MeshRenderer>(shared);
    EXPECT_EQ(ra->sharedMaterial(), asset);

    // The first material() call clones the asset into the slot and adds a suffix to the name.
    // Colour and floats come along as values, so the writes below must not show in the asset or in
    // the other renderer.
    auto own = ra->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, asset);
    EXPECT_EQ(own->name(), "skin_ball_color_003 (Instance)");
    EXPECT_EQ(own->color(), asset->color());
    EXPECT_FLOAT_EQ(own->GetFloat("gloss"), 0.5f);
    own->SetColor(Color{0, 0, 1, 1});
    own->SetFloat("gloss", 0.9f);
    EXPECT_EQ(asset->color(), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(asset->GetFloat("gloss"), 0.5f);
    EXPECT_EQ(rb->sharedMaterial(), asset);
    // The copy took the slot and later reads keep it.
    EXPECT_EQ(ra->sharedMaterial(), own);
    EXPECT_EQ(ra->material(), own);
    EXPECT_EQ(ra->materials(), std::vector<std::shared_ptr<Material>>{own});

    // A newly assigned shared material is copied again on the next read.
    ra->SetSharedMaterial(asset);
    auto again = ra->material();
    EXPECT_NE(again, asset);
    EXPECT_NE(again, own);

    auto* empty = GameObject::Create("Empty")->AddComponent<MeshRenderer>();
    // An empty slot has nothing to copy, so the result is null here and an empty list below.
    EXPECT_EQ(empty->material(), nullptr);
    EXPECT_TRUE(empty->materials().empty());
}

TEST_F(ResourcesTest, MaterialsOfEveryRendererInATreeCanBeReplaced) {
    RegisterContainer("Container");
    GameObject* root = Resources::Instantiate("Container");
    // Switching Glass off leaves two renderers for the default search, which skips inactive
    // objects. Passing true further down finds all three again.
    root->transform()->Find("Model/Glass")->gameObject()->SetActive(false);
    auto water = std::make_shared<Material>("water_002", ShadingKind::Water);
    auto ground = std::make_shared<Material>("ground", ShadingKind::Ground);

    auto active = root->GetComponentsInChildren<Renderer>();
    ASSERT_EQ(active.size(), 2u);
    // Clone() runs once per renderer, so each gets its own water in slot 0, while slot 1 holds the
    // same ground object in both.
    for (Renderer* r : active) r->SetSharedMaterials({water->Clone(), ground});
    for (Renderer* r : active) {
        ASSERT_EQ(r->materialCount(), 2);
        EXPECT_EQ(r->sharedMaterials()[1], ground);
        EXPECT_NE(r->sharedMaterials()[0], water);
    }
    EXPECT_NE(active[0]->sharedMaterials()[0], active[1]->sharedMaterials()[0]);
    EXPECT_EQ(root->GetComponentsInChildren<Renderer>(true).size(), 3u);

    // materials() copies every slot that is still shared.
    auto own = active[0]->materials();
    EXPECT_NE(own[1], ground);
    EXPECT_EQ(own[1]->shading(), ShadingKind::Ground);
}

TEST_F(ResourcesTest, MaterialParametersAndQueues) {
    Material m("glass", ShadingKind::Glass);
    EXPECT_EQ(m.renderQueue(), Material::TransparentQueue);
    m.SetShading(ShadingKind::Lit);
    EXPECT_FALSE(m.isTransparent());
    // A parameter that was not set reads as the given default, and a missing colour as white.
    EXPECT_FLOAT_EQ(m.GetFloat("missing", 7), 7);
    EXPECT_EQ(m.GetColor("rim"), Color::White());
    m.SetColor("rim", Color{0, 1, 0, 1});
    m.SetVector("scroll", {0.1f, 0, 0, 0});
    // The clone takes over the parameters set so far; changing them on the clone must leave the
    // values in m as they were.
    auto copy = m.Clone("copy");
    copy->SetColor("rim", Color::Clear());
    copy->SetVector("scroll", Vector4(1));
    EXPECT_EQ(m.GetColor("rim"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(m.GetVector("scroll"), Vector4(0.1f, 0, 0, 0));
    EXPECT_EQ(copy->name(), "copy");
    EXPECT_TRUE(copy->HasVector("scroll"));
}
