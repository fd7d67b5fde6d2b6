/*
 * Checks how the back-key service hands one key press to its registered listeners and how the
 * service object itself lives. Listeners are plain pointers in the order they were added, and an
 * event walks them from the newest to the oldest until one returns true. The tests read the walk
 * from a shared trace of ids and the registration from Listeners(). Listeners on the stack are
 * removed before they go out of scope, since the service outlives them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/IBackEventLister.h"
#include "app/ZelBackEventService.h"
#include "app/ZelServiceObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "support/EngineFixture.h"

namespace {

// Writes its id to a shared trace when asked and answers as told.
struct TraceLister : IBackEventLister {
    TraceLister(std::vector<int>* pTrace, int pId, bool pAnswer) : trace(pTrace), id(pId), answer(pAnswer) {}
    // Not owned; shared by the listeners of a test, so the order of its entries is the order of
    // the calls.
    std::vector<int>* trace;
    int id;
    bool answer;
    bool ProcessBackKeyEvent() override {
        trace->push_back(id);
        return answer;
    }
};

// A listener that is a scene component.
class ListerComponent : public engine::Component, public IBackEventLister {
public:
    int calls = 0;
    bool ProcessBackKeyEvent() override {
        ++calls;
        return true;
    }
};

class BackKeyTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The first service made becomes ZelBackEventService::Instance, which the test with a
        // second service relies on.
        m_Service = engine::GameObject::Create("Services")->AddComponent<ZelBackEventService>();
    }
    ZelBackEventService* m_Service = nullptr;
};

// With answers false, true, false the newest, id 2, declines, id 1 handles the key, and id 0 is
// not asked, which gives the trace 2, 1.
TEST_F(BackKeyTest, OffersTheKeyNewestFirstUntilOneHandlesIt) {
    struct Case {
        std::vector<bool> answers;  // oldest first
        std::vector<int> expected;  // ids called, in order
    };
    const Case cases[] = {
        {{}, {}},
        {{true}, {0}},
        {{true, true}, {1}},
        {{true, false}, {1, 0}},
        {{false, false, false}, {2, 1, 0}},
        {{false, true, false}, {2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int> trace;
        std::vector<TraceLister> listers;
        listers.reserve(c.answers.size());
        for (std::size_t i = 0; i < c.answers.size(); ++i) listers.emplace_back(&trace, int(i), c.answers[i]);
        // Addresses are handed out only after the vector has its final size, because growing it
        // would move the listeners and leave the service with stale pointers.
        for (auto& l : listers) m_Service->AddListener(&l);
        m_Service->ProcessBackEvent();
        EXPECT_EQ(trace, c.expected) << "with " << c.answers.size() << " listeners";
        // One service serves all the cases, so each must leave it empty before its listeners are
        // destroyed.
        for (auto& l : listers) m_Service->RemoveListener(&l);
        EXPECT_TRUE(m_Service->Listeners().empty());
    }
}

TEST_F(BackKeyTest, RemoveListenerDropsOnlyTheFirstOccurrence) {
    std::vector<int> trace;
    TraceLister a(&trace, 0, false), b(&trace, 1, false), absent(&trace, 2, false);
    m_Service->AddListener(&a);
    m_Service->AddListener(&b);
    m_Service->AddListener(&a);
    // From a, b, a the older a goes and b, a remains. Dropping the last occurrence would leave a,
    // b.
    m_Service->RemoveListener(&a);
    EXPECT_EQ(m_Service->Listeners(), (std::vector<IBackEventLister*>{&b, &a}));
    m_Service->RemoveListener(&absent);
    // A null listener is not stored, just as removing an unknown one changes nothing.
    m_Service->AddListener(nullptr);
    EXPECT_EQ(m_Service->Listeners(), (std::vector<IBackEventLister*>{&b, &a}));
}

TEST_F(BackKeyTest, TheEscapeKeyGoingDownRaisesOneBackEvent) {
    std::vector<int> trace;
    TraceLister a(&trace, 0, true);
    m_Service->AddListener(&a);
    Frames(1);
    EXPECT_TRUE(trace.empty());
    engine::Input::FeedKey("Escape", true);
    Frames(3);  // held down: one press
    // The release runs through a frame too, so the single trace entry shows that letting go raises
    // no event.
    engine::Input::FeedKey("Escape", false);
    Frames(1);
    EXPECT_EQ(trace, std::vector<int>{0});
    m_Service->RemoveListener(&a);
}

TEST_F(BackKeyTest, ADestroyedListenerThatNeverLeftIsSkipped) {
    std::vector<int> trace;
    TraceLister bottom(&trace, 0, true);
    m_Service->AddListener(&bottom);
    auto* gone = engine::GameObject::Create("Popup")->AddComponent<ListerComponent>();
    m_Service->AddListener(gone);
    // The destroyed listener was the newest and would be asked first. The event must get past it
    // to the one below, and its entry is gone from the list afterwards.
    engine::Object::DestroyImmediate(gone->gameObject());
    m_Service->ProcessBackEvent();
    EXPECT_EQ(trace, std::vector<int>{0});
    EXPECT_EQ(m_Service->Listeners(), std::vector<IBackEventLister*>{&bottom});
    m_Service->RemoveListener(&bottom);
}

TEST_F(BackKeyTest, ASecondServiceRemovesItself) {
    engine::GameObject* more = engine::GameObject::Create("More");
    more->AddComponent<ZelBackEventService>();
    EXPECT_EQ(ZelBackEventService::Instance, m_Service);
    // The surplus component gets a frame to disappear; its game object stays, so it can still be
    // queried.
    Frames(1);
    EXPECT_EQ(more->GetComponent<ZelBackEventService>(), nullptr);
    EXPECT_EQ(ZelBackEventService::Instance, m_Service);
}

// Has no fixture, so it resets the world itself at both ends. The service object has to outlive a
// scene load, but not a reset, which also clears Instance.
TEST(ServiceObject, IsCreatedOnceAndSurvivesSceneLoads) {
    engine::World::Get().Reset();
    engine::World::Get().RegisterScene(1, [] {});
    CreateServiceObject();
    CreateServiceObject();
    ZelBackEventService* service = ZelBackEventService::Instance;
    ASSERT_TRUE(service);
    EXPECT_EQ(service->gameObject()->name(), "ZelServiceObject");
    engine::World::Get().LoadSceneNow(1);
    EXPECT_EQ(ZelBackEventService::Instance, service);
    EXPECT_FALSE(service->IsDestroyed());
    engine::World::Get().Reset();
    EXPECT_EQ(ZelBackEventService::Instance, nullptr);
}

}  // namespace
