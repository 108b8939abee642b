// Scene switches of a session: the authority's active scene reaches every
// peer, scene-placed objects get the same ids everywhere, and state and
// calls for them wait until a peer has attached them.

#include "NetTestKit.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkSceneManager.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;

namespace {

// Tests that run several network runners, mostly inside one process, and check how a scene switch
// spreads from the authority to the other peers. The fixture registers two scenes with identical
// contents and starts runners that carry a scene manager. A test then switches scene on the
// authority, advances frames by hand and compares object ids, scene pointers and object counts
// between peers. A switch finishes over later frames, so the checks for readiness come after the
// frames have run. Calls received by crates are gathered in this list, which all runners of the
// process share.
std::vector<std::string> g_calls;

// The object the test scenes place. Its counter shows whether state reaches a peer, and its RPC
// shows whether calls do.
class Crate : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Crate)
    Networked<int32_t> _network_ticks{this, "_network_ticks"};
    Rpc<int32_t> RPC_Open{this, "RPC_Open", RpcSources::StateAuthority, RpcTargets::All,
                          [this](const RpcInfo&, int32_t v) {
                              // The runner's object name goes into the entry because all peers
                              // append to the same list. Without it a call that ran twice on one
                              // peer would look like one call on each of two.
                              g_calls.push_back(runner()->gameObject()->name() + " " + std::to_string(v));
                          }};

protected:
    void FixedUpdateNetwork() override {
        // A peer without authority leaves the counter alone, so a value above zero on a client
        // must have come over the network.
        if (HasStateAuthority()) _network_ticks = _network_ticks + 1;
    }
};

struct Scenes : NetFixture {
    Scenes() {
        // The list is global and outlives the fixture, so entries of an earlier test would
        // otherwise show up in the next one's comparison.
        g_calls.clear();
        // Both scenes share this builder, so names and creation order match in every copy. After a
        // switch, only the scene's name and the objects' ids tell Arena from Cellar.
        auto build = [](Scene& s) {
            for (const char* name : {"CrateA", "CrateB"}) {
                GameObject* go = GameObject::Create(name, &s);
                go->AddComponent<NetworkObject>();
                go->AddComponent<Crate>();
            }
        };
        engine.scenes().RegisterScene("Arena", build);
        engine.scenes().RegisterScene("Cellar", build);
    }
    // The scene manager is added to the runner's own object before the start, because it is handed
    // over in the start arguments. Tests fetch it later with GetComponent.
    StartGameResult StartWithScenes(Peer& p, GameMode mode) {
        auto args = Args(p, mode);
        args.sceneManager = p.runner->gameObject()->AddComponent<NetworkSceneManagerBase>();
        return Start(p, args);
    }
    // Keeps the order of the runner's object list, so comparing two results checks that the peers
    // agree on order as well as on ids.
    static std::vector<NetworkId> Ids(Peer& p) {
        std::vector<NetworkId> out;
        for (NetworkObject* o : p.runner->objects()) out.push_back(o->id());
        return out;
    }
};

TEST_F(Scenes, TheAuthoritysSceneReachesEveryPeerWithTheSameObjectIds) {
    // Latency, jitter and loss together: the scene change, the object state and the call below all
    // have to get through an unreliable link.
    net.SetConditions({0.1, 0.02, 0.05});
    auto& server = MakePeer("Server");
    auto& client = MakePeer("Client");
    ASSERT_TRUE(StartWithScenes(server, GameMode::Server).ok);
    ASSERT_TRUE(StartWithScenes(client, GameMode::Client).ok);
    auto* manager = server.runner->gameObject()->GetComponent<NetworkSceneManagerBase>();
    // Two runners share this process here. The test with a lone runner expects false from the same
    // query.
    EXPECT_TRUE(manager->isMultiplePeer());
    EXPECT_FALSE(server.runner->SetActiveScene("Nowhere"));
    {
        ScopedLogCapture log;
        EXPECT_FALSE(client.runner->SetActiveScene("Arena"));  // not the authority
    }
    ASSERT_TRUE(server.runner->SetActiveScene("Arena"));
    // SetActiveScene only begins the switch. Readiness is expected a few frames later, so reading
    // objects() right here would be too early.
    EXPECT_FALSE(server.runner->isSceneReady());
    Frames(3);
    ASSERT_TRUE(server.runner->isSceneReady());
    ASSERT_EQ(server.runner->objects().size(), 2u);
    // Sent before the client has the scene: waits for it there.
    server.runner->objects()[0]->GetComponent<Crate>()->RPC_Open(7);
    Frames(60);
    EXPECT_TRUE(client.runner->isSceneReady());
    EXPECT_EQ(client.runner->activeScene(), server.runner->activeScene());
    // The client built its crates itself from the registered scene, so equal ids mean both sides
    // numbered their own copies alike.
    EXPECT_EQ(Ids(client), Ids(server));
    // Each runner has its own copy of the scene.
    EXPECT_NE(client.runner->scene(), server.runner->scene());
    EXPECT_EQ(client.runner->scene()->name(), "Arena");
    Crate* mine = client.runner->objects()[0]->GetComponent<Crate>();
    // Only the server increments the counter. The bound of 30 after 60 frames leaves room for
    // latency and loading, yet fails if updates stop soon after the client attaches the crate.
    EXPECT_GT(mine->_network_ticks.Get(), 30);
    // Exact equality also rules out a lost or repeated call: one entry per peer, the server's
    // first, in spite of the packet loss.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ServerRunner 7", "ClientRunner 7"}));

    // A second switch replaces the objects; a late joiner lands in it too.
    std::vector<NetworkId> before = Ids(server);
    ASSERT_TRUE(server.runner->SetActiveScene("Cellar"));
    Frames(60);
    // The runner is checked before it is used again, and the recorded events are printed if it has
    // gone, which tells why the session ended.
    ASSERT_TRUE(client.runner) << ::testing::PrintToString(client.recorder->events);
    ASSERT_TRUE(server.runner) << ::testing::PrintToString(server.recorder->events);
    auto& late = MakePeer("Late");
    ASSERT_TRUE(StartWithScenes(late, GameMode::Client).ok);
    Frames(60);
    EXPECT_EQ(Ids(client), Ids(server));
    EXPECT_EQ(Ids(late), Ids(server));
    // Cellar has the same object names as Arena, yet its ids must differ, so that something
    // addressed to an old crate cannot be taken for a new one.
    EXPECT_NE(Ids(server), before);
    EXPECT_EQ(late.runner->scene()->name(), "Cellar");
    EXPECT_EQ(late.runner->objects().size(), 2u);
}

TEST_F(Scenes, WhatArrivesWhileAPeerLoadsWaitsInItsTemporarySceneAndMovesIn) {
    Template("Loot", [](GameObject& root) { root.AddComponent<NetworkObject>(); });
    // Steady latency without jitter or loss keeps the client a fixed distance behind the server,
    // so the moment when it holds the loot but is still loading can be observed.
    net.SetConditions({0.05, 0.0, 0.0});
    auto& server = MakePeer("Server");
    auto& client = MakePeer("Client");
    ASSERT_TRUE(StartWithScenes(server, GameMode::Server).ok);
    ASSERT_TRUE(StartWithScenes(client, GameMode::Client).ok);
    // Counts over the whole engine, not per runner, so zero means that neither peer left a
    // temporary scene loaded. Each name test adds 0 or 1.
    auto temporaries = [&] {
        int n = 0;
        for (Scene* s : engine.scenes().LoadedScenes()) n += s->name().ends_with("(temporary)");
        return n;
    };
    // Every object of a runner lives in that runner's scene, none in the
    // other's.
    auto expectHome = [&](const char* when) {
        for (Peer* p : {&server, &client}) {
            ASSERT_TRUE(p->runner) << when;
            for (NetworkObject* o : p->runner->objects())
                EXPECT_EQ(o->gameObject()->scene(), p->runner->scene())
                    << when << " " << o->gameObject()->name();
        }
    };

    // The second pass starts from a loaded scene that already holds loot, where the first starts
    // from the peers' initial scenes.
    for (const char* next : {"Arena", "Cellar"}) {
        ASSERT_TRUE(server.runner->SetActiveScene(next));
        // The server spawns while it loads; the spawn reaches the client
        // while the client loads (it follows the scene change in order).
        ASSERT_TRUE(server.runner->isInTemporaryScene());
        NetworkId loot = server.runner->Spawn("Loot")->id();
        EXPECT_EQ(server.runner->FindObject(loot)->gameObject()->scene(), server.runner->temporaryScene());
        // The overlap of holding the loot and still loading lasts a short while, so it is looked
        // for after every single frame. Without this flag the test could pass without the client
        // ever having waited.
        bool clientWaited = false;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            NetworkObject* mine = client.runner->FindObject(loot);
            if (mine && client.runner->isInTemporaryScene()) {
                clientWaited = true;
                EXPECT_EQ(mine->gameObject()->scene(), client.runner->temporaryScene()) << next;
            }
        }
        EXPECT_TRUE(clientWaited) << next;
        for (Peer* p : {&server, &client}) {
            ASSERT_TRUE(p->runner->isSceneReady()) << next;
            EXPECT_FALSE(p->runner->isInTemporaryScene()) << next;
            EXPECT_EQ(p->runner->scene()->name(), next);
            // The loot and the scene's two crates.
            EXPECT_EQ(p->runner->objects().size(), 3u) << next;
            ASSERT_TRUE(p->runner->FindObject(loot)) << next;
        }
        EXPECT_NE(server.runner->scene(), client.runner->scene());
        expectHome(next);
        EXPECT_EQ(temporaries(), 0) << next;
    }
    // A switch overtaken by the next one leaves no copy of its scene behind.
    ASSERT_TRUE(server.runner->SetActiveScene("Arena"));
    // No frame runs between the two calls, so the switch to Arena is still under way when Cellar
    // replaces it.
    ASSERT_TRUE(server.runner->SetActiveScene("Cellar"));
    Frames(60);
    for (Peer* p : {&server, &client}) {
        ASSERT_TRUE(p->runner->isSceneReady());
        EXPECT_EQ(p->runner->scene()->name(), "Cellar");
        // Two crates and nothing else: the loot spawned during the earlier switches must have gone
        // with the scene it had moved into.
        EXPECT_EQ(p->runner->objects().size(), 2u);
    }
    for (Scene* s : engine.scenes().LoadedScenes()) EXPECT_NE(s->name(), "Arena");
    EXPECT_EQ(temporaries(), 0);
    expectHome("after an overtaken switch");

    // A runner that stops while it waits leaves no temporary scene behind.
    ASSERT_TRUE(server.runner->SetActiveScene("Arena"));
    // Confirms that the shutdown below really hits a runner that is waiting; if the switch had
    // finished already, the count of zero would prove nothing.
    ASSERT_TRUE(server.runner->isInTemporaryScene());
    server.runner->Shutdown();
    Frames(3);
    EXPECT_EQ(temporaries(), 0);
}

TEST_F(Scenes, ASinglePeerRunnerLivesInTheSceneThatReplacedItsOwn) {
    auto& lone = MakePeer("Lone");
    lone.runner->gameObject()->AddComponent<RunnerSimulatePhysics2D>();
    // In this mode the loaded scene replaces the old one, so the runner's object has to live
    // outside it or it would be destroyed by its own switch.
    GameObject::DontDestroyOnLoad(lone.runner->gameObject());
    ASSERT_TRUE(StartWithScenes(lone, GameMode::Single).ok);
    auto* manager = lone.runner->gameObject()->GetComponent<NetworkSceneManagerBase>();
    EXPECT_FALSE(manager->isMultiplePeer());
    ASSERT_TRUE(lone.runner->SetActiveScene("Arena"));
    // The old scene and its physics world go while the runner keeps ticking.
    Frames(10);
    ASSERT_TRUE(lone.runner->isSceneReady());
    Scene* arena = engine.scenes().GetSceneByName("Arena");
    ASSERT_NE(arena, nullptr);
    // The runner adopts the engine's loaded scene itself rather than a copy, unlike the peers that
    // share a process.
    EXPECT_EQ(lone.runner->scene(), arena);
    // Physics must follow the switch too: a runner still holding the old scene's world would
    // simulate a world that is gone.
    EXPECT_EQ(lone.runner->GetPhysicsScene2D(), physics::PhysicsWorld::Find(arena));
    EXPECT_EQ(lone.runner->objects().size(), 2u);
}

// A zone a loaded scene places: counts the triggers that enter it.
class Zone : public Component, public physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(Zone)
    int entered = 0;
    void OnTriggerEnter2D(physics::Collider2D*) override { ++entered; }
};

// Keeps despawned instances parked under an object of the persistent scene
// and hands them out again as roots, as a session's pool does.
struct ParkingPool : NetworkObjectProvider {
    // Takes the instance parked last and falls back to the default provider when none is parked. A
    // reused instance is detached and made active again, but it is not moved to the session's
    // scene here; the test expects the spawn to do that.
    GameObject* AcquireInstance(NetworkRunner& runner, const AcquireInfo& info) override {
        if (!parked.empty()) {
            GameObject* go = parked.back().Get();
            parked.pop_back();
            go->transform()->SetParent(nullptr, false);
            go->SetActive(true);
            return go;
        }
        return DefaultObjectProvider().AcquireInstance(runner, info);
    }
    // Parks every instance, whatever the flag says. Since the lot hangs under the runner's
    // persistent object, a parked instance belongs to the persistent scene and not to the one it
    // was spawned into.
    void ReleaseInstance(NetworkRunner&, GameObject* instance, bool) override {
        instance->SetActive(false);
        instance->transform()->SetParent(lot->transform(), false);
        parked.emplace_back(instance);
    }
    Handle<GameObject> lot;
    std::vector<Handle<GameObject>> parked;
};

TEST_F(Scenes, WhatARunnerSpawnsTouchesTheZonesOfTheSceneItSwitchedTo) {
    engine.scenes().RegisterScene("Meadow", [](Scene& s) {
        GameObject* zone = GameObject::Create("Zone", &s);
        // The walkers spawn at this same point, so a sensor of radius 0.25 starts well inside the
        // zone's 1.5 and needs no movement to touch it.
        zone->transform()->SetPosition({3, 0, 0});
        auto* circle = zone->AddComponent<physics::CircleCollider2D>();
        circle->SetRadius(1.5f);
        circle->SetIsTrigger(true);
        zone->AddComponent<Zone>();
    });
    Template("Walker", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        // Without gravity the walker stays where it was spawned instead of falling out of the zone
        // while frames run.
        root.AddComponent<physics::Rigidbody2D>()->SetGravityScale(0.0f);
        // The collider sits on a child of the body, so parking and reuse have to carry the whole
        // hierarchy into the right physics world, not just the root.
        GameObject* feet = GameObject::Create("Feet", &root);
        auto* sensor = feet->AddComponent<physics::CircleCollider2D>();
        sensor->SetRadius(0.25f);
        sensor->SetIsTrigger(true);
    });
    // The session's runner lives with the persistent objects, as the
    // process's handler of sessions keeps it.
    auto& lone = MakePeer("Walkers");
    lone.runner->gameObject()->AddComponent<RunnerSimulatePhysics2D>();
    GameObject::DontDestroyOnLoad(lone.runner->gameObject());
    ParkingPool pool;
    pool.lot = GameObject::Create("Lot", lone.runner->gameObject());
    auto args = Args(lone, GameMode::Single);
    args.sceneManager = lone.runner->gameObject()->AddComponent<NetworkSceneManagerBase>();
    args.objectProvider = &pool;
    ASSERT_TRUE(Start(lone, args).ok);
    ASSERT_TRUE(lone.runner->SetActiveScene("Meadow"));
    Frames(10);
    ASSERT_TRUE(lone.runner->isSceneReady());
    Scene* meadow = engine.scenes().GetSceneByName("Meadow");
    ASSERT_NE(meadow, nullptr);
    Zone* zone = meadow->FindFirstObjectOfType<Zone>();
    ASSERT_NE(zone, nullptr);
    // The first walker is made afresh, the second comes out of the pool.
    for (int walk = 1; walk <= 2; ++walk) {
        SCOPED_TRACE(walk);
        NetworkObject* walker =
            lone.runner->Spawn("Walker", {3, 0, 0}, Quaternion::identity(), PlayerRef::None());
        ASSERT_NE(walker, nullptr);
        EXPECT_EQ(walker->gameObject()->scene(), meadow);
        Frames(5);
        // The count grows by exactly one per walk: 1 after the fresh walker, 2 after the pooled
        // one. A pooled walker whose collider stayed in another scene's physics world would leave
        // it at 1.
        EXPECT_EQ(zone->entered, walk) << "the feet entered the scene's zone";
        lone.runner->Despawn(walker);
        Frames(2);
    }
    // The first despawn parks one instance, the second spawn takes it out and the second despawn
    // parks it again. Two parked instances would mean the second walker had been made afresh.
    EXPECT_EQ(pool.parked.size(), 1u);
}

TEST_F(Scenes, AnActiveSceneNoPeerOwnsMakesWayForThePeersCopies) {
    auto& server = MakePeer("Server");
    auto& client = MakePeer("Client");
    ASSERT_TRUE(StartWithScenes(server, GameMode::Server).ok);
    ASSERT_TRUE(StartWithScenes(client, GameMode::Client).ok);
    // The process opened the session's scene before any runner: nobody's.
    Scene* opened = engine.scenes().LoadScene("Arena", LoadSceneMode::Additive);
    ASSERT_TRUE(engine.scenes().SetActiveScene(opened));
    // A handle rather than a pointer, because the crate is expected to be destroyed with its
    // scene; the handle then tests false.
    Handle<GameObject> crate(opened->GetRootGameObjects().front());
    ASSERT_TRUE(server.runner->SetActiveScene("Arena"));
    Frames(10);
    ASSERT_TRUE(server.runner->isSceneReady() && client.runner->isSceneReady());
    EXPECT_FALSE(crate);
    std::vector<Scene*> copies;
    for (Scene* s : engine.scenes().LoadedScenes(false)) {
        if (s->name() == "Arena") copies.push_back(s);
    }
    // One copy for each runner. A third would be the scene opened by hand, still loaded beside
    // them.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(server.runner->scene(), client.runner->scene());
    // The peers' own scenes were never unloaded under them.
    EXPECT_EQ(server.runner->objects().size(), 2u);
    EXPECT_EQ(client.runner->objects().size(), 2u);
}

TEST_F(Scenes, SceneReferencesResolveAgainstTheBuiltInList) {
    // This runner is never started: the manager's lookups and loads are called directly, without a
    // session.
    auto& server = MakePeer("Server");
    auto* manager = server.runner->gameObject()->AddComponent<NetworkSceneManagerBase>();
    SceneRef ref;
    EXPECT_TRUE(manager->TryGetSceneRef("Cellar", ref));
    std::string path;
    EXPECT_TRUE(manager->TryGetScenePath(ref, path));
    EXPECT_EQ(path, "Cellar");
    EXPECT_FALSE(manager->TryGetSceneRef("Attic", ref));
    EXPECT_FALSE(manager->TryGetScenePath(SceneRef::None(), path));
    // A reference can carry an index and still name no scene, so the lookup has to check the range
    // as well as None.
    EXPECT_FALSE(manager->TryGetScenePath(SceneRef::FromIndex(99), path));
    EXPECT_FALSE(SceneRef::FromIndex(-1).IsValid());
    EXPECT_EQ(SceneRef::FromIndex(3).AsIndex(), 3);
    // A switch to no scene reports no objects at once.
    bool reported = false;
    auto task =
        manager->SwitchScene(SceneRef::None(), SceneRef::None(),
                             [&](const std::vector<NetworkObject*>& objs) { reported = objs.empty(); });
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_TRUE(reported);
    // A reference without a path fails the load with the documented text.
    auto load = manager->LoadSceneAsync(SceneRef::FromIndex(99), {}, {});
    Frames(1);
    ASSERT_TRUE(load.IsCompleted());
    try {
        // The load does not throw when it is called. Its error is kept in the task and thrown
        // here, where the result is read.
        load.Result();
        ADD_FAILURE() << "expected an error";
    } catch (const InvalidOperationError& e) {
        EXPECT_EQ(std::string(e.what()), "Not going to load [Scene 99]: unable to find the scene name");
    }
}

}  // namespace

// One runner per device: a late joiner's first scene replaces every scene it
// had, and what the session already holds reaches it meanwhile. It keeps
// all of it, in the scene it loaded.
TEST_F(Scenes, ALateJoinerOnItsOwnDeviceKeepsWhatTheSessionHeldBeforeItsScene) {
    Template("Loot", [](GameObject& root) { root.AddComponent<NetworkObject>(); });
    // Declared before the devices so that it is destroyed after them: the runners living on those
    // devices hold a pointer to it.
    InProcessNetwork network;
    auto devices = std::make_unique<loom::testing::Devices>(2);
    Handle<NetworkRunner> runners[2];
    NetworkId loot = 0;
    for (size_t i = 0; i < 2; ++i) {
        // Makes this device's engine the current one while the variable lives, so the scenes and
        // objects created in this pass of the loop belong to device i.
        auto in = devices->Enter(i);
        auto build = [](Scene& s) {
            GameObject* go = GameObject::Create("Crate", &s);
            go->AddComponent<NetworkObject>();
            go->AddComponent<Crate>();
        };
        Engine::Current().scenes().RegisterScene("Arena", build);
        Scene* lobby = Engine::Current().scenes().CreateScene("Lobby");
        GameObject* object = GameObject::Create(i == 0 ? "Host" : "Joiner");
        GameObject::DontDestroyOnLoad(object);
        runners[i] = object->AddComponent<NetworkRunner>();
        StartGameArgs args;
        args.gameMode = i == 0 ? GameMode::Host : GameMode::Client;
        args.sessionName = "LateJoin";
        args.scene = lobby;
        args.network = &network;
        args.sceneManager = object->AddComponent<NetworkSceneManagerBase>();
        auto start = runners[i]->StartGame(args);
        // Frames run on all devices, since a joining client needs the host to answer. The limit of
        // 300 turns a start that never completes into a failed assertion instead of a hang.
        for (int f = 0; f < 300 && !start.IsCompleted(); ++f) devices->RunFrame();
        ASSERT_TRUE(start.IsCompleted() && start.Result().ok) << i;
        // Runs in the host's pass, before the joiner's runner exists, so both the switch to Arena
        // and the loot are already part of the session when the second pass joins.
        if (i == 0) {
            ASSERT_TRUE(runners[0]->SetActiveScene("Arena"));
            devices->RunFrames(10);
            loot = runners[0]->Spawn("Loot")->id();
            devices->RunFrames(5);
        }
    }
    devices->RunFrames(60);
    auto in = devices->Enter(1);
    NetworkRunner& joiner = *runners[1];
    ASSERT_TRUE(joiner.isSceneReady());
    ASSERT_NE(joiner.scene(), nullptr);
    EXPECT_EQ(joiner.scene()->name(), "Arena");
    EXPECT_FALSE(joiner.isInTemporaryScene());
    // The host's player object is none here: the loot and the scene's crate.
    ASSERT_NE(joiner.FindObject(loot), nullptr) << "the loot spawned before the join";
    EXPECT_EQ(joiner.FindObject(loot)->gameObject()->scene(), joiner.scene());
    // One loot and one crate: this test's Arena builds a single crate, not the two of the
    // fixture's version.
    EXPECT_EQ(joiner.objects().size(), 2u);
    for (Scene* s : Engine::Current().scenes().LoadedScenes())
        EXPECT_FALSE(s->name().ends_with("(temporary)"));
    // Each runner is shut down with its own device entered, because the device entered above is
    // the joiner's and would be the wrong one for the host.
    for (size_t i = 0; i < 2; ++i) {
        auto on = devices->Enter(i);
        runners[i]->Shutdown();
    }
}
