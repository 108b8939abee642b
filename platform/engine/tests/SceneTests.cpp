/*
 * Checks how scenes are loaded, replaced, searched and unloaded through the engine's scene
 * manager. The fixture registers two scenes by name with builder functions that fill them when
 * they are loaded, and marker values tell which scene a found object came from. Some effects of a
 * load show at once, such as the new active scene, while replaced objects are gone only after a
 * frame has run, so the tests mind where they step the engine.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

using namespace loom;

namespace {

class Marker : public Component {
public:
    LOOM_COMPONENT(Marker)
    int value = 0;
};

// The options are built by a lambda called on the spot, because the engine member needs them in
// the initialiser list and the clock has to be put into them first.
struct Scenes : ::testing::Test {
    Scenes()
        : engine([] {
              EngineOptions o;
              o.clock = std::make_unique<ManualClock>();
              return o;
          }()) {
        engine.scenes().RegisterScene(
            "Home", [](Scene& s) { GameObject::Create("HomeThing", &s)->AddComponent<Marker>()->value = 1; });
        engine.scenes().RegisterScene(
            "Game", [](Scene& s) { GameObject::Create("GameThing", &s)->AddComponent<Marker>()->value = 2; });
    }
    Engine engine;
};

// Loading a scene makes it active first and then reports it as loaded. Reports of unloading come
// later: the starting scene "Untitled" is replaced by Home, yet its event follows the one for
// loading Game.
TEST_F(Scenes, SingleLoadKeepsPersistentObjectsAndRaisesEvents) {
    auto& sm = engine.scenes();
    std::vector<std::string> events;
    sm.activeSceneChanged.Connect([&](Scene* a, Scene* b) {
        events.push_back("active:" + (a ? a->name() : "-") + ">" + (b ? b->name() : "-"));
    });
    sm.sceneLoaded.Connect([&](Scene* s, LoadSceneMode) { events.push_back("loaded:" + s->name()); });
    sm.sceneUnloaded.Connect([&](Scene* s) { events.push_back("unloaded:" + s->name()); });

    Scene* home = sm.LoadScene("Home");
    ASSERT_NE(home, nullptr);
    auto* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Marker>()->value = 9;
    // Takes the object out of the fate of Home, which is replaced below.
    GameObject::DontDestroyOnLoad(keeper);
    Handle<GameObject> homeThing(home->FindByName("HomeThing"));
    ASSERT_TRUE(homeThing);

    Scene* game = sm.LoadScene("Game");
    EXPECT_EQ(sm.GetActiveScene(), game);
    EXPECT_EQ(sm.GetSceneByName("Home"), nullptr) << "an unloaded scene stops being found at once";
    engine.RunFrames(1);
    // The handle was taken while the object lived and turns false once it is destroyed, where a
    // raw pointer would dangle.
    EXPECT_FALSE(homeThing);
    Handle<GameObject> k(keeper);
    EXPECT_TRUE(k);
    EXPECT_EQ(sm.FindFirstObjectOfType<Marker>()->value, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"active:Untitled>Home", "loaded:Home", "active:Home>Game",
                                                "loaded:Game", "unloaded:Untitled", "unloaded:Home"}));
}

// A search on a scene stays within it, while the same search on the manager covers both peers: one
// marker in each, two together.
TEST_F(Scenes, PeersScenesNeverSeeEachOther) {
    auto& sm = engine.scenes();
    Scene* a = sm.CreateScene("PeerA");
    Scene* b = sm.CreateScene("PeerB");
    GameObject::Create("X", a)->AddComponent<Marker>()->value = 1;
    GameObject::Create("Y", b)->AddComponent<Marker>()->value = 2;
    EXPECT_EQ(a->FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(a->FindFirstObjectOfType<Marker>()->value, 1);
    EXPECT_EQ(b->FindFirstObjectOfType<Marker>()->value, 2);
    EXPECT_EQ(a->FindByName("Y"), nullptr);
    EXPECT_EQ(sm.FindObjectsOfType<Marker>().size(), 2u);
}

// Moving a root takes its child along, so the marker on the child is found in the new scene.
TEST_F(Scenes, RootsMoveToAnotherLoadedSceneWithTheirChildren) {
    auto& sm = engine.scenes();
    Scene* a = sm.CreateScene("PeerA");
    Scene* b = sm.CreateScene("PeerB");
    GameObject* root = GameObject::Create("Root", a);
    GameObject* child = GameObject::Create("Child", a);
    child->SetParent(root, false);
    child->AddComponent<Marker>()->value = 3;
    ASSERT_TRUE(sm.MoveGameObjectToScene(root, b));
    EXPECT_EQ(root->scene(), b);
    EXPECT_EQ(child->scene(), b);
    EXPECT_EQ(a->FindByName("Root"), nullptr);
    EXPECT_EQ(b->FindFirstObjectOfType<Marker>()->value, 3);
    // Only live roots, only into loaded scenes.
    ScopedLogCapture log;
    EXPECT_FALSE(sm.MoveGameObjectToScene(child, a));
    EXPECT_FALSE(sm.MoveGameObjectToScene(root, nullptr));
    ASSERT_TRUE(sm.UnloadScene(a));
    // The scene is refused as soon as UnloadScene has returned, with no frame run in between.
    EXPECT_FALSE(sm.MoveGameObjectToScene(root, a));
    EXPECT_EQ(root->scene(), b);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "MoveGameObjectToScene"));
}

// A failed load returns null, names the scene in the log and leaves an active scene in place.
TEST_F(Scenes, UnknownSceneIsAClearError) {
    ScopedLogCapture log;
    EXPECT_EQ(engine.scenes().LoadScene("Nowhere"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Nowhere"));
    EXPECT_NE(engine.scenes().GetActiveScene(), nullptr);
}

}  // namespace
