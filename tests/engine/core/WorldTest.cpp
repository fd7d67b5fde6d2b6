/*
 * Checks the order of lifecycle steps, when creation and destruction take effect, and the searches
 * through the object tree. Recorder components write each step they get into one global list, so
 * the order across several objects can be compared as a whole. Creation calls Awake and OnEnable
 * at once on active objects, while Start waits for a frame, and destruction and LoadScene wait for
 * the end of one. The other tests cover parenting, rotations, scene changes and hierarchy order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Shared by all Recorders, so its order is the order of steps across objects. The fixture empties
// it for each test.
std::vector<std::string> g_Calls;

// Records every step it gets, tagged with its name.
class Recorder : public Component {
public:
    explicit Recorder(std::string pTag) : m_Tag(std::move(pTag)) {}
    void Awake() override { g_Calls.push_back(m_Tag + ".Awake"); }
    void OnEnable() override { g_Calls.push_back(m_Tag + ".OnEnable"); }
    void OnDisable() override { g_Calls.push_back(m_Tag + ".OnDisable"); }
    void Start() override { g_Calls.push_back(m_Tag + ".Start"); }
    void Update() override {
        // Noted before the callback runs, so whatever the callback sets off comes later in the
        // list.
        g_Calls.push_back(m_Tag + ".Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { g_Calls.push_back(m_Tag + ".LateUpdate"); }
    void OnDestroy() override { g_Calls.push_back(m_Tag + ".OnDestroy"); }
    std::function<void()> onUpdate;

private:
    std::string m_Tag;
};

class WorldTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Emptied after the base setup, so steps recorded during that setup do not count.
        g_Calls.clear();
    }
};
}  // namespace

TEST_F(WorldTest, LifecycleStepsRunInOrder) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>("a");
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Frames(2);
    // Destroyed between frames, so the object still gets a full third Update and LateUpdate before
    // OnDisable and OnDestroy.
    Object::Destroy(go);
    EXPECT_EQ(g_Calls.back(), "a.LateUpdate");  // destruction waits for the end of the frame
    Frames(1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate",
                                                 "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate",
                                                 "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(WorldTest, ComponentsCreatedDuringAFrameStartOnTheNextFrame) {
    auto* spawner = GameObject::Create("spawner")->AddComponent<Recorder>("s");
    bool spawned = false;
    spawner->onUpdate = [&] {
        if (spawned) return;
        spawned = true;
        GameObject::Create("late")->AddComponent<Recorder>("late");
    };
    Frames(1);
    // Drops the first frame's steps, among them the newcomer's Awake and OnEnable, to leave the
    // second frame alone in the list.
    g_Calls.clear();
    Frames(1);
    // The newcomer's first-frame step comes before any per-frame step of the new frame.
    std::vector<std::string> want{"late.Start", "s.Update", "late.Update", "s.LateUpdate", "late.LateUpdate"};
    EXPECT_EQ(g_Calls, want);
}

TEST_F(WorldTest, DestroyDuringUpdateIsDeferredAndWeakRefsReadNull) {
    auto* victim = GameObject::Create("victim");
    auto* child = GameObject::Create("child", victim->transform());
    auto* rec = victim->AddComponent<Recorder>("v");
    // The raw pointers dangle once the frame has run, so the checks go through these. The child
    // and the component must go together with the destroyed object.
    Weak<GameObject> weakVictim(victim), weakChild(child);
    Weak<Recorder> weakRec(rec);
    auto* killer = GameObject::Create("killer")->AddComponent<Recorder>("k");
    killer->onUpdate = [&] {
        if (GameObject* v = weakVictim.Get()) Object::Destroy(v);
    };
    Frames(1);
    EXPECT_FALSE(weakVictim);
    EXPECT_FALSE(weakChild);
    EXPECT_FALSE(weakRec);
    EXPECT_EQ(World::Get().FindActiveByName("victim"), nullptr);
    // It still got this frame's steps up to the end of the frame.
    auto count = std::count(g_Calls.begin(), g_Calls.end(), "v.LateUpdate");
    EXPECT_EQ(count, 1);
    // OnDestroy comes last, after the LateUpdate of the killer as well.
    EXPECT_EQ(g_Calls.back(), "v.OnDestroy");
}

TEST_F(WorldTest, InactiveObjectsGetNoStepsUntilActivated) {
    auto* parent = GameObject::Create("p");
    // The parent is off before the component is added, so even Awake is held back. It runs as soon
    // as the parent is switched on, without waiting for a frame.
    parent->SetActive(false);
    auto* go = GameObject::Create("c", parent->transform());
    go->AddComponent<Recorder>("c");
    Frames(2);
    EXPECT_TRUE(g_Calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    Frames(1);
    // Entries 0 and 1 are Awake and OnEnable from the activation.
    EXPECT_EQ(g_Calls[2], "c.Start");
    parent->SetActive(false);
    EXPECT_EQ(g_Calls.back(), "c.OnDisable");
    // The object's own switch was not touched; being under an inactive parent is enough.
    EXPECT_FALSE(go->activeInHierarchy());
}

TEST_F(WorldTest, FindsObjectsByNameIndexAndPath) {
    auto* root = GameObject::Create("Canvas");
    auto* a = GameObject::Create("Btn", root->transform());
    auto* b = GameObject::Create("Btn", root->transform());
    auto* deep = GameObject::Create("Label", b->transform());
    EXPECT_EQ(GameObject::Find("Btn"), a);
    EXPECT_EQ(World::Get().FindActiveByName("Btn", 1), b);
    // The first Btn has no Label, so the search must go on to the second object of the same name.
    EXPECT_EQ(World::Get().FindByPath("Canvas/Btn/Label"), deep);
    // Once the first Btn is inactive, a search by name passes over it and gives the second.
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("Btn"), b);
    EXPECT_EQ(deep->transform()->Path(), "Canvas/Btn/Label");
}

TEST_F(WorldTest, ReparentKeepsWorldPositionOnlyWhenAsked) {
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->transform()->SetLocalPosition({1, 2, 3});
    b->transform()->SetLocalPosition({1, 2, 3});
    a->transform()->SetParent(parent->transform(), true);
    b->transform()->SetParent(parent->transform(), false);
    // Keeping the world position leaves a at (1, 2, 3). For b the local values are kept, so the
    // parent's scale and offset apply: 10 + 2 * 1 = 12, 2 * 2 = 4 and 2 * 3 = 6.
    EXPECT_NEAR(glm::distance(a->transform()->position(), Vector3(1, 2, 3)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(b->transform()->position(), Vector3(12, 4, 6)), 0, 1e-4);
    EXPECT_EQ(parent->transform()->GetChild(0), a->transform());
    // Children are kept in the order they were attached, so b was at index 1 until now.
    b->transform()->SetAsFirstSibling();
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 0);
}

TEST_F(WorldTest, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 90, 0}, {10, 20, 30}, {300, 45, 180}};
    for (Vector3 e : cases) {
        Quaternion q = EulerToQuat(e);
        Quaternion back = EulerToQuat(QuatToEuler(q));
        // Compares rotations rather than angles, since different angles can describe the same
        // turn. q and -q are also the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4) << e.x << "," << e.y << "," << e.z;
    }
    // A quarter turn about y carries forward (z) onto right (x).
    Vector3 f = EulerToQuat({0, 90, 0}) * Vector3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-5);
}

TEST_F(WorldTest, SceneLoadReplacesAllButSurvivors) {
    World::Get().RegisterScene(0, [] { GameObject::Create("first"); });
    World::Get().RegisterScene(1, [] { GameObject::Create("second"); });
    // Takes effect at once, unlike LoadScene below, so the keeper is created with scene 0 already
    // in place.
    World::Get().LoadSceneNow(0);
    auto* keeper = GameObject::Create("keeper");
    keeper->DontDestroyOnLoad();
    World::Get().LoadScene(1);
    EXPECT_NE(GameObject::Find("first"), nullptr);  // not before the end of the frame
    Frames(1);
    EXPECT_EQ(GameObject::Find("first"), nullptr);
    EXPECT_NE(GameObject::Find("second"), nullptr);
    // The same pointer, so the object was carried over and not made again.
    EXPECT_EQ(GameObject::Find("keeper"), keeper);
    EXPECT_EQ(World::Get().ActiveScene(), 1);
}

TEST_F(WorldTest, LookupsOnChildrenAndParents) {
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid", root->transform());
    auto* leaf = GameObject::Create("leaf", mid->transform());
    auto* r = root->AddComponent<Recorder>("r");
    auto* l = leaf->AddComponent<Recorder>("l");
    // The search upwards begins with the object itself, so leaf finds its own component; mid has
    // none and climbs to root.
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), l);
    EXPECT_EQ(mid->GetComponentInParent<Recorder>(), r);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 2u);
    // This hides leaf too, although its own switch is still on. Passing true counts inactive
    // objects again.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
}

TEST_F(WorldTest, HierarchyOrderIsDepthFirstAndRefillsTheGivenList) {
    auto* a = GameObject::Create("a");
    auto* a1 = GameObject::Create("a1", a->transform());
    GameObject::Create("a1x", a1->transform());
    GameObject::Create("a2", a->transform());
    auto* b = GameObject::Create("b");
    GameObject::Create("b1", b->transform());
    GameObject::Create("c");
    Object::Destroy(b);
    // The frame carries out the destruction, which takes b1 along with b.
    Frames(1);
    auto names = [](const std::vector<GameObject*>& pObjects) {
        std::vector<std::string> out;
        for (GameObject* g : pObjects) out.push_back(g->name());
        return out;
    };
    // Each object is followed by its whole subtree before its next sibling, so a1x comes ahead of
    // a2.
    const std::vector<std::string> want{"a", "a1", "a1x", "a2", "c"};
    EXPECT_EQ(names(World::Get().AllObjectsInHierarchyOrder()), want);
    // Filled with stale entries on purpose: the result must be the five names alone, not eight.
    std::vector<GameObject*> kept{a, a, a};
    World::Get().AllObjectsInHierarchyOrder(kept);
    EXPECT_EQ(names(kept), want) << "the list is replaced, not appended to";
}
