// The mission scene's fan-out: services on every peer, behaviour trees and
// path-finding on the state authority only, the static notifications last;
// the stand-alone projectile spawners by faction; the single-player pause.

#include "AgentTestKit.h"
#include "agents/AgentManager.h"
#include "agents/AgentTemplates.h"
#include "agents/PauseService.h"
#include "agents/SessionRuntimeData.h"
#include "core/hub/events/MissionEvents.h"
#include "net/Session.h"
#include "platform/bt/BehaviorManager.h"
#include "platform/engine/Time.h"

namespace Quillmoor::Agents::testing {
namespace {

using loom::net::GameMode;
using Networking::NetworkGlobal;

// Being both a component and a spawner, it can reach the global by two ways, as a reference handed
// over and as a component found on the same object, which is what the check for double listing
// needs. The only reaction it records besides ticks is the permission for proxy prediction.
class TestProjectileSpawner final : public loom::Component, public IProjectileSpawner {
public:
    Faction* faction = nullptr;
    bool proxyPrediction = false;
    int ticks = 0;
    Faction* GetFaction() override { return faction; }
    void Local_AllowProxyPrediction() override { proxyPrediction = true; }
    void OnBeforeSpawned(AgentSpawnData&) override {}
    void OnLateBeforeSpawned(AgentSpawnData&) override {}
    void OnSpawned(bool) override {}
    void OnSpawned() override {}
    void OnFixedUpdate() override { ++ticks; }
    void OnRender() override {}
    void OnDespawned() override {}
};

// Runs a host and a client in one process: peer 0 is the host and holds the state authority, peer
// 1 is the proxy.
struct GlobalFanOut : DevicesFixture {
    void SetUp() override {
        StartPeers({GameMode::Host, GameMode::Client});
        // The id is kept instead of a pointer because each peer has its own copy of the object,
        // and the id is what names it on any of them.
        globalId = Spawn(0, kGlobal)->id();
        // Gives the spawned object time to reach the client; the tests read it there straight
        // away.
        devices->RunFrames(10);
    }
    loom::net::NetworkId globalId;
};

TEST_F(GlobalFanOut, TheServerTicksServicesTreesAndPathsAProxyOnlyServicesAndTheNotification) {
    std::array<int, 2> notified{};
    std::array<int, 2> rendered{};
    for (size_t i = 0; i < 2; ++i) {
        // While this guard lives, the static calls answer for peer i, so Instance() and the events
        // below belong to that peer. It has to be a named variable: a temporary would leave the
        // peer again at the end of the statement.
        auto in = devices->Enter(i);
        ASSERT_NE(NetworkGlobal::Instance(), nullptr) << "peer " << i;
        // The index is captured by value, since the loop variable is gone by the time the handler
        // runs; the counters are captured by reference so that the test can read them.
        NetworkGlobal::OnFixedUpdate().Connect([&notified, i] { ++notified[i]; });
        NetworkGlobal::OnRender().Connect([&rendered, i] { ++rendered[i]; });
    }
    std::array<double, 2> pathTime{};
    std::array<int, 2> serviceTicks{};
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices->Enter(i);
        // The set-up frames have already ticked both peers, so starting values are taken here and
        // the checks look at the growth over the next thirty frames.
        pathTime[i] = loom::pathfinding::PathfindingSystem::For(peers[i].scene)->simulationTime();
        serviceTicks[i] = NetworkGlobal::Instance()->gameObject()->GetComponent<TestGlobalService>()->ticks;
    }
    devices->RunFrames(30);
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices->Enter(i);
        auto* global = NetworkGlobal::Instance();
        auto* service = global->gameObject()->GetComponent<TestGlobalService>();
        EXPECT_GT(service->ticks, serviceTicks[i]) << "peer " << i << " ticks its services";
        EXPECT_GT(service->renders, 0);
        EXPECT_GT(notified[i], 0) << "peer " << i;
        EXPECT_GT(rendered[i], 0) << "peer " << i;
        auto* manager = loom::bt::BehaviorManager::ForScene(peers[i].scene);
        // Manual mode is expected on the proxy too: there the trees must not advance by themselves
        // either, although no one steps them.
        EXPECT_EQ(manager->updateMode(), loom::bt::UpdateMode::Manual);
        const double stepped =
            loom::pathfinding::PathfindingSystem::For(peers[i].scene)->simulationTime() - pathTime[i];
        if (i == 0) {
            EXPECT_GT(stepped, 0.0) << "the state authority steps the path agents";
            EXPECT_FLOAT_EQ(loom::pathfinding::PathfindingSystem::For(peers[i].scene)->timeStep(),
                            1.0f / 60.0f);
        } else {
            // An exact comparison is right here. A clock that was never stepped gives the same
            // value twice, and the difference is then exactly zero.
            EXPECT_EQ(stepped, 0.0) << "a proxy never steps them";
        }
        EXPECT_EQ(global->HasStateAuthorityNoted(), i == 0);
    }
    // Services in list order: the spawner first (a reference), then the rest.
    auto in = devices->Enter(1);
    // Read on the client, as services are listed on a peer without state authority as well.
    const auto services = NetworkGlobal::Services();
    ASSERT_EQ(services.size(), 2u) << "a service both referenced and found is listed once";
    // Both sides are compared as the interface type, because an object with several bases can have
    // a different address for each of them.
    EXPECT_EQ(services[0],
              static_cast<Networking::INetworkGlobalService*>(NetworkGlobal::CharacterSpawner()));
}

TEST_F(GlobalFanOut, TheStaticReferencesReadNoneOnceTheSceneIsGone) {
    {
        // The inner block closes the guard before frames are run, so that the device loop does not
        // start from inside a peer. The same peer is entered afresh for the checks.
        auto in = devices->Enter(0);
        ASSERT_NE(NetworkGlobal::CharacterSpawner(), nullptr);
        ASSERT_NE(NetworkGlobal::GlobalRunner(), nullptr);
        peers[0].runner->Despawn(peers[0].runner->FindObject(globalId));
    }
    // Lets the despawn run its course. Afterwards the static accessors must give null and an empty
    // list, not pointers into the destroyed object.
    devices->RunFrames(2);
    auto again = devices->Enter(0);
    EXPECT_EQ(NetworkGlobal::Instance(), nullptr);
    EXPECT_EQ(NetworkGlobal::CharacterSpawner(), nullptr);
    EXPECT_EQ(NetworkGlobal::GlobalRunner(), nullptr);
    EXPECT_TRUE(NetworkGlobal::Services().empty());
}

TEST(NetworkGlobalSpawners, EachFactionGetsItsOwnSpawnerAndOthersTheEnemysAfterAnError) {
    loom::EngineOptions options;
    options.clock = std::make_unique<loom::ManualClock>();
    loom::Engine engine(std::move(options));
    // An error is expected further down, so its output is kept off the console; the last line of
    // the test switches it back on for the tests that follow.
    loom::Log::SetStderrEnabled(false);
    loom::GameObject::Create("Logger")->AddComponent<Logger>();
    FactionManager manager;
    // The manager is initialised before the first faction is registered with it.
    manager.OnEarlyInitialize();
    Faction* enemyFaction = manager.RegisterFaction("Enemy", ERelationship::Friendly, ERelationship::Hostile);
    Faction* playerFaction =
        manager.RegisterFaction("Player", ERelationship::Friendly, ERelationship::Neutral);
    Faction* ghostFaction =
        manager.RegisterFaction("FriendlyGhost", ERelationship::Friendly, ERelationship::Neutral);
    // The faction without a spawner of its own, used below to reach the fallback.
    Faction* obstacle = manager.RegisterFaction("Obstacle", ERelationship::Neutral, ERelationship::Neutral);

    loom::GameObject* root = nullptr;
    std::array<TestProjectileSpawner*, 3> spawners{};
    // The function captures local variables by reference while the registry is a singleton that
    // outlives this test, so the entry is removed as soon as the one object has been made. The
    // pointers it writes out are how the test gets at the components.
    loom::TemplateRegistry::Instance().Register("AgentsTest.SpawnerGlobal", [&](loom::GameObject& r) {
        r.AddComponent<loom::net::NetworkObject>();
        auto* global = r.AddComponent<NetworkGlobal>();
        for (size_t i = 0; i < 3; ++i) spawners[i] = r.AddComponent<TestProjectileSpawner>();
        spawners[0]->faction = enemyFaction;
        spawners[1]->faction = playerFaction;
        spawners[2]->faction = ghostFaction;
        global->SetProjectileSpawners(spawners[0], spawners[1], spawners[2]);
        root = &r;
    });
    loom::Instantiate("AgentsTest.SpawnerGlobal");
    loom::TemplateRegistry::Instance().Remove("AgentsTest.SpawnerGlobal");
    ASSERT_NE(root, nullptr);
    // No runner exists in this test, so proxy prediction is granted while the global is being set
    // up, without waiting for a network spawn.
    for (auto* spawner : spawners) EXPECT_TRUE(spawner->proxyPrediction);
    EXPECT_EQ(NetworkGlobal::GetStandaloneProjectileSpawner(playerFaction), spawners[1]);
    EXPECT_EQ(NetworkGlobal::GetStandaloneProjectileSpawner(ghostFaction), spawners[2]);
    // Capturing begins after the two lookups that succeed, so only the fallback's message is
    // looked for. The caller gets the enemy's spawner in that case and not null.
    loom::ScopedLogCapture log;
    EXPECT_EQ(NetworkGlobal::GetStandaloneProjectileSpawner(obstacle), spawners[0]);
    EXPECT_TRUE(log->Contains(
        "NetworkGlobal.GetStandaloneProjectileSpawner: Did not handle faction Obstacle! Returning "
        "enemy spawner as fallback..."));
    EXPECT_EQ(NetworkGlobal::Services().size(), 3u) << "each spawner once, though also found on the object";
    loom::Log::SetStderrEnabled(true);
}

// Adds nothing to the base but a suite name. Each test starts its own peers, since one needs a
// single-player runner and the others a host with a client.
struct SinglePlayerPause : DevicesFixture {};

TEST_F(SinglePlayerPause, PausesOnlyInAMissionAndCharactersFollow) {
    // Chosen before the peers start, so the single runner belongs to the home space at first; the
    // test moves it to the mission later.
    gameSessionType = EGameSessionType::HomeSpace;
    StartPeers({GameMode::Single});
    auto in = devices->Enter(0);
    Spawn(0, kGlobal);
    CharacterAgent* character = NetworkGlobal::CharacterSpawner()->SpawnCharacter(kCharacter, nullptr);
    ASSERT_NE(character, nullptr);
    // Keeps each event's value in order, so a doubled or missing event would show as well as a
    // wrong one.
    std::vector<bool> paused;
    MessageHubSingleton::Instance()->Subscribe<LocalGamePausedEvent>(
        [&](const LocalGamePausedEvent& e) { paused.push_back(e.isPause); });

    Networking::PauseService::TrySingleplayerPauseGame(true);
    EXPECT_TRUE(paused.empty()) << "nothing happens in the home space";
    EXPECT_EQ(loom::Time::timeScale(), 1.0f);

    // The same single-player runner changes from one session type to the other. Nothing else
    // differs between the refused pause and the accepted one, so it is the registered session type
    // that decides, not the game mode.
    Maps::Models::GameContext::RemoveGameSessionRunner(EGameSessionType::HomeSpace);
    Maps::Models::GameContext::AddGameSessionRunner(EGameSessionType::MainGame, peers[0].runner.Get());
    Networking::PauseService::TrySingleplayerPauseGame(true);
    EXPECT_EQ(paused, std::vector<bool>{true});
    // A pause has four effects: the event, a time scale of 0, a paused simulation on the runner
    // and the character's tree switched off. Resuming has to undo each of them, which the second
    // half checks one by one.
    EXPECT_EQ(loom::Time::timeScale(), 0.0f);
    EXPECT_TRUE(peers[0].runner->simulationPaused());
    EXPECT_FALSE(character->gameObject()->GetComponent<TestBehavior>()->treeOn)
        << "the server stops the tree";
    Networking::PauseService::TrySingleplayerPauseGame(false);
    EXPECT_EQ(paused, (std::vector<bool>{true, false}));
    EXPECT_EQ(loom::Time::timeScale(), 1.0f);
    EXPECT_FALSE(peers[0].runner->simulationPaused());
    EXPECT_TRUE(character->gameObject()->GetComponent<TestBehavior>()->treeOn);
}

TEST_F(SinglePlayerPause, TheSessionResetClearsThePortalOnlyOnTheAuthority) {
    StartPeers({GameMode::Host, GameMode::Client});
    std::array<int, 2> rounds{}, portals{};
    // The hooks are set before the session is spawned because the spawn itself causes the first
    // reset. They are set per peer, so each index counts that peer alone.
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices->Enter(i);
        Networking::SessionRuntimeData::SetRoundReset([&rounds, i] { ++rounds[i]; });
        Networking::SessionRuntimeData::SetPortalReset([&portals, i] { ++portals[i]; });
    }
    loom::TemplateRegistry::Instance().Register("AgentsTest.Session", [](loom::GameObject& r) {
        r.AddComponent<loom::net::NetworkObject>();
        r.AddComponent<Networking::SessionRuntimeData>();
    });
    auto id = Spawn(0, "AgentsTest.Session")->id();
    devices->RunFrames(10);
    EXPECT_EQ(rounds, (std::array<int, 2>{1, 1})) << "every peer resets when the session spawns";
    EXPECT_EQ(portals, (std::array<int, 2>{1, 0}));
    {
        auto in = devices->Enter(1);
        // Runs the same initialisation by hand on the client. Its round count goes from 1 to 2
        // while its portal count stays 0, so it is the missing authority that spares the portal,
        // not the way the call came about.
        peers[1].runner->FindObject(id)->GetComponent<Networking::SessionRuntimeData>()->Local_Init();
    }
    EXPECT_EQ(rounds, (std::array<int, 2>{1, 2}));
    EXPECT_EQ(portals, (std::array<int, 2>{1, 0})) << "a client leaves the portal record alone";
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices->Enter(i);
        // The hooks write into arrays local to this test. They are cleared on both peers before it
        // returns, or a later reset would write into dead memory.
        Networking::SessionRuntimeData::SetRoundReset(nullptr);
        Networking::SessionRuntimeData::SetPortalReset(nullptr);
    }
    loom::TemplateRegistry::Instance().Remove("AgentsTest.Session");
}

TEST_F(SinglePlayerPause, ARoomResetEmptiesTheAgentRegistryAndResetsTheRound) {
    StartPeers({GameMode::Host, GameMode::Client});
    RegisterAgentTemplates();
    int rounds = 0;
    {
        auto in = devices->Enter(0);
        // Only the host gets a hook, so the count is not mixed with resets on the client.
        Networking::SessionRuntimeData::SetRoundReset([&rounds] { ++rounds; });
    }
    loom::TemplateRegistry::Instance().Register("AgentsTest.RoomSession", [](loom::GameObject& r) {
        r.AddComponent<loom::net::NetworkObject>();
        r.AddComponent<Networking::Session>();
        r.AddComponent<Networking::SessionRuntimeData>();
    });
    auto* session = Spawn(0, "AgentsTest.RoomSession")->GetComponent<Networking::Session>();
    devices->RunFrames(5);
    {
        auto in = devices->Enter(0);
        // Spawning has already run the hook, so the count is taken as it stands and the two resets
        // are measured against it, one more for each.
        const int spawned = rounds;
        // A default entry is enough: the list only has to be non-empty for the reset to have
        // something to clear.
        AgentManager::PlayerAgentList().push_back({});
        session->ResetRoomState();
        EXPECT_TRUE(AgentManager::PlayerAgentList().empty());
        EXPECT_EQ(rounds, spawned + 1);
        session->ChangeMapResetRoomState();
        EXPECT_EQ(rounds, spawned + 2);
        Networking::SessionRuntimeData::SetRoundReset(nullptr);
    }
    loom::TemplateRegistry::Instance().Remove("AgentsTest.RoomSession");
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
