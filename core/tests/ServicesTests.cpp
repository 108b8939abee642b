/*
 * Exercises the Global service host, the ObjectCache it creates, and the two singleton bases. A
 * recording service writes each of its passes to a journal, which lets the tests compare the order
 * of calls as plain text. The cache tests start a host first, then follow instances of the Spark
 * template between the pool, the active parent and the scene. Time and frames are stepped by hand,
 * because late initialisation, destruction and deferred returns depend on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/services/ObjectCache.h"
#include "core/services/Singleton.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"

using namespace Quillmoor;

namespace {

// Points at the calls vector of the running fixture, which sets it before a service can record;
// the services write through it without knowing the fixture.
std::vector<std::string>* journal = nullptr;

// Turns each pass into a line such as factions.tick, so one comparison covers both which service
// ran and when.
struct RecordingService : IGlobalService {
    explicit RecordingService(std::string n) : name(std::move(n)) {}
    void OnEarlyInitialize() override { journal->push_back(name + ".early"); }
    void OnLateInitialize() override { journal->push_back(name + ".late"); }
    void OnTick() override { journal->push_back(name + ".tick"); }
    void OnDeinitialize() override { journal->push_back(name + ".deinit"); }
    std::string name;
};

// Has no behaviour; it gives Spark a component through which an instance can be taken from the
// cache.
struct Marker : loom::Component {
    LOOM_COMPONENT(Marker)
};

struct ServicesTest : ::testing::Test {
    ServicesTest()
        : engine([] {
              loom::EngineOptions o;
              o.clock = std::make_unique<loom::ManualClock>();
              return o;
          }()) {
        journal = &calls;
        loom::TemplateRegistry::Instance().Register("Spark", [](loom::GameObject& root) {
            root.AddComponent<Marker>();
            loom::GameObject::Create("Glow", &root);
        });
        engine.scenes().RegisterScene("Home", [](loom::Scene&) {});
        engine.scenes().RegisterScene("Game", [](loom::Scene&) {});
        // A scene has to be active from the start, so that loading Game later counts as a change
        // of the active scene.
        engine.scenes().LoadScene("Home");
    }
    ~ServicesTest() override { loom::TemplateRegistry::Instance().Remove("Spark"); }
    // Starts a logger before the host, so the cache's messages arrive in the form that the tests
    // search for. The cache belongs to the host, so the pointer is good while the host lives.
    ObjectCache* StartHost() {
        auto* logger = loom::GameObject::Create("Logger")->AddComponent<Logger>();
        (void)logger;
        loom::GameObject::Create("Global")->AddComponent<Global>(&factions);
        return Global::ObjectCache();
    }
    std::vector<std::string> calls;
    // calls and factions are declared before the engine and so outlive it: a host that is
    // destroyed with the engine still calls OnDeinitialize, which writes to the journal.
    RecordingService factions{"factions"};
    loom::Engine engine;
    loom::ScopedLogCapture capture;
};

TEST_F(ServicesTest, HostRunsItsPassesInListOrderUnderTheFrameLoop) {
    loom::GameObject::Create("Global")->AddComponent<Global>(&factions);
    ASSERT_EQ(Global::Services().size(), 2u);
    EXPECT_EQ(Global::Services()[0], &factions);
    EXPECT_EQ(Global::Services()[1], Global::ObjectCache());
    EXPECT_EQ(Global::FactionManager(), &factions);
    // No frame has run yet, so the early pass happens while the component is being added.
    EXPECT_EQ(calls, (std::vector<std::string>{"factions.early"}));

    engine.RunFrames(2);
    // The late pass runs once, before the first tick, and both frames then tick.
    EXPECT_EQ(calls, (std::vector<std::string>{"factions.early", "factions.late", "factions.tick",
                                               "factions.tick"}));

    // A second host destroys itself and leaves the first one's services alone.
    auto* second = loom::GameObject::Create("Global copy");
    RecordingService other{"other"};
    second->AddComponent<Global>(&other);
    engine.RunFrame();
    EXPECT_EQ(Global::FactionManager(), &factions);
    // A single host is still ticking: the copy has neither started its own service nor shut down
    // the first one's.
    EXPECT_EQ(calls.back(), "factions.tick");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "factions.deinit"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "other.early"), 0);

    // The host survives a scene change and de-initialises when destroyed.
    engine.scenes().LoadScene("Game");
    engine.RunFrame();
    ASSERT_NE(Global::ObjectCache(), nullptr);
    // The cache sits on a child object of the host, so destroying its parent takes down the host
    // and the cache together.
    loom::Object::Destroy(Global::ObjectCache()->gameObject()->parent());
    engine.RunFrame();
    EXPECT_EQ(calls.back(), "factions.deinit");
    EXPECT_EQ(Global::ObjectCache(), nullptr);
}

TEST_F(ServicesTest, CacheReusesInstancesAndCreatesOnAnEmptyPoolWhenAsked) {
    ObjectCache* cache = StartHost();
    EXPECT_EQ(cache->gameObject()->name(), "ObjectCache");

    cache->Prepare("Spark", 2);
    loom::Transform* pool = cache->PoolParent("Spark");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->gameObject()->name(), "Pool:Spark");
    EXPECT_EQ(pool->childCount(), 2);

    std::vector<loom::GameObject*> taken;
    // Two instances were prepared, so the third call finds the pool empty and creates one, which
    // the last argument permits.
    for (int i = 0; i < 3; ++i) taken.push_back(cache->Get("Spark", true, true));
    for (auto* t : taken) {
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->activeSelf());
        EXPECT_EQ(t->parent(), cache->ActivePooledObjects()->gameObject());
    }
    EXPECT_EQ(pool->childCount(), 0);

    // Returned in this order, they become children 0, 1 and 2 of the pool, and the checks below
    // rely on that order.
    cache->ReturnRange(taken, true);
    EXPECT_EQ(pool->childCount(), 3);
    EXPECT_FALSE(taken[0]->activeSelf());

    // Returned active, it stays active and comes after the idle ones before it.
    loom::GameObject* first = cache->Get("Spark", true, false);
    EXPECT_EQ(first, taken[0]);
    cache->Return(first, false);
    EXPECT_TRUE(first->activeSelf());
    // Taking the first child left taken[1] and taken[2] in the pool, so the returned one lands at
    // index 2.
    EXPECT_EQ(pool->GetChild(2)->gameObject(), first);
    EXPECT_EQ(cache->Get("Spark", false, false), taken[1]);

    // Taking by a component of an instance names its template.
    Marker* marker = cache->Get<Marker>(taken[0]->GetComponent<Marker>(), true, false);
    // taken[1] has just been handed out, so taken[2] is now at the front. The component passed in
    // belongs to taken[0], which shows that it selects the template and not the instance.
    EXPECT_EQ(marker, taken[2]->GetComponent<Marker>());
}

TEST_F(ServicesTest, CacheRefusesWhatItCannotServe) {
    ObjectCache* cache = StartHost();
    // Drops the messages logged during start-up, so that a match below comes from the calls in
    // this test.
    capture->Clear();
    EXPECT_EQ(cache->Get("Spark", true, false), nullptr);
    EXPECT_TRUE(
        capture->Contains(loom::LogLevel::Error,
                          "[Game][Error] ObjectCache.Get: Prefab 'Spark' not available in cache, returning "
                          "null... [Debug Info] hasPool: False, hasPoolChildren: False"));
    // An empty name is refused even though creating is allowed.
    EXPECT_EQ(cache->Get("", true, true), nullptr);
    EXPECT_TRUE(capture->Contains("ObjectCache.Get: prefab null! Returning null..."));
    auto* stranger = loom::GameObject::Create("Stranger");
    // An object that belongs to no pool is not kept: it is logged and marked for destruction at
    // once.
    cache->Return(stranger, true);
    EXPECT_TRUE(stranger->IsDestroying());
    EXPECT_TRUE(capture->Contains("ObjectCache.Return: Cannot find pool parent of 'Stranger'!"));
}

// The scene change meets three instances: one active under the cache's own parent, one placed
// under a persistent holder, and one idle in the pool. The holder's is the one that must survive.
TEST_F(ServicesTest, ActiveSceneChangeEmptiesThePoolsButKeepsExplicitlyParentedInstances) {
    ObjectCache* cache = StartHost();
    cache->Prepare("Spark", 2);
    loom::GameObject* loose = cache->Get("Spark", true, false);
    auto* holder = loom::GameObject::Create("Holder");
    loom::GameObject::DontDestroyOnLoad(holder);
    loom::GameObject* held = cache->Get("Spark", holder->transform(), true, false);
    cache->Prepare("Spark", 1);
    // Handles turn false when their object is destroyed, so they can be tested after the frame
    // where raw pointers could not.
    loom::Handle<loom::GameObject> looseHandle(loose), heldHandle(held);

    engine.scenes().LoadScene("Game");
    EXPECT_EQ(cache->Get("Spark", false, false), nullptr);  // the idle one is going
    // Created before the frame that completes the destruction, so it must not be swept away with
    // the old instances.
    loom::GameObject* fresh = cache->Get("Spark", false, true);
    ASSERT_NE(fresh, nullptr);
    engine.RunFrame();
    EXPECT_FALSE(looseHandle);
    EXPECT_TRUE(heldHandle);
    loom::Transform* pool = cache->PoolParent("Spark");
    ASSERT_NE(pool, nullptr);
    cache->Return(fresh, true);
    // A count of one shows that the old idle instance is gone and that the new pool accepts the
    // return.
    EXPECT_EQ(pool->childCount(), 1);
}

TEST_F(ServicesTest, DeferredReturnComesBackThenCallsBack) {
    ObjectCache* cache = StartHost();
    cache->Prepare("Spark", 1);
    loom::GameObject* spark = cache->Get("Spark", true, false);
    std::vector<std::string> order;
    // The callback records the state it finds: returned proves that the object was back in the
    // pool before the call.
    cache->ReturnDeferred(spark, 0.5f, [&] { order.push_back(spark->activeSelf() ? "active" : "returned"); });
    engine.RunFrames(20, 0.02);  // 0.4 s
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(spark->activeSelf());
    // Ten more frames bring the total to 0.6 s, past the delay of 0.5 s.
    engine.RunFrames(10, 0.02);
    EXPECT_EQ(order, std::vector<std::string>{"returned"});
    EXPECT_EQ(spark->parent(), cache->PoolParent("Spark")->gameObject());
}

struct Lazy : Singleton<Lazy> {
    LOOM_COMPONENT(Lazy)
};
struct Kept : mirel::Manager::PersistentSingleton<Kept> {
    LOOM_COMPONENT(Kept)
    bool enabledFlag() const { return _enabled; }
};

TEST_F(ServicesTest, SingletonBases) {
    // No instance has been placed, so asking for one creates it on an object of its own in the
    // persistent scene.
    Lazy* lazy = Lazy::Instance();
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(lazy->gameObject()->name(), "Lazy (singleton)");
    EXPECT_EQ(Lazy::Instance(), lazy);
    EXPECT_TRUE(lazy->gameObject()->scene()->isPersistent());

    auto* placed = loom::GameObject::Create("Placed")->AddComponent<Kept>();
    EXPECT_EQ(Kept::Instance(), placed);
    EXPECT_TRUE(placed->enabledFlag());
    auto* copy = loom::GameObject::Create("Copy");
    copy->AddComponent<Kept>();
    // The second copy gives way to the first, and its whole object goes, not just the component.
    EXPECT_TRUE(copy->IsDestroying());
    EXPECT_EQ(Kept::Instance(), placed);
}

}  // namespace
