/*
 * Runs a host and a client through the life of one shared player list: the host fills it and
 * places the players, the client reads the replicated counts, both draw players from the same
 * seed, one player leaves, and the manager is despawned. The blocks build on each other, so their
 * order matters. Entering a device decides which peer's singletons the code inside that scope
 * reaches, and the frames run between scopes carry the host's changes to the client.
 */
#include <algorithm>

#include "AgentTestKit.h"
#include "agents/player/PlayerManager.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/util/RNG.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Agents::testing {
namespace {

constexpr const char* kManager = "AgentsTest.PlayerManager";

struct PlayerManagers : DevicesFixture {
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The template registry is a singleton that outlives the fixture, so the template is
        // registered only if it isn't there yet.
        if (!registry.Has(kManager))
            registry.Register(kManager, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<PlayerManager>();
            });
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
    }
};

TEST_F(PlayerManagers, TheHostListsAndPlacesPlayersAndTheClientCountsThem) {
    const loom::Vector3 first{4, 5, 0};
    loom::net::NetworkId managerId;
    {
        auto in = devices->Enter(0);
        auto* manager = peers[0].runner->Spawn(kManager)->GetComponent<PlayerManager>();
        managerId = manager->object()->id();
        ASSERT_EQ(PlayerManager::Instance(), manager);
        // Two classes share the name PlayerManager. The unqualified one is the Agents class, and
        // the outer namespace's Instance() must return the same object.
        ASSERT_EQ(Quillmoor::PlayerManager::Instance(), manager)
            << "the connection managers count through it";
        const auto players = peers[0].runner->activePlayers();
        ASSERT_EQ(players.size(), 2u);
        for (auto player : players) {
            auto* agent = peers[0]
                              .runner->Spawn(kPlayer, {}, loom::Quaternion::identity(), player)
                              ->GetComponent<TestPlayerAgent>();
            manager->Server_AddPlayer(agent);
            peers[0].runner->SetPlayerObject(player, agent->object());
            // Only the client's player is killed. It stays in the list, so the client later
            // expects a count of 2 with 1 dead.
            if (player != peers[0].runner->localPlayer())
                agent->fsm()->Network_TriggerEvent(EAgentFSMEvent::Killed);
        }
        // Capturing starts after the spawns, so the error count covers the placement alone.
        loom::ScopedLogCapture log;
        manager->Server_PlacePlayers({first});
        EXPECT_EQ(log->Count(loom::LogLevel::Error), 1u) << "the second player shares the first position";
        for (auto player : players) {
            Agent* agent = nullptr;
            ASSERT_TRUE(manager->TryGetPlayer(player, agent));
            EXPECT_EQ(agent->transform()->position().x, first.x);
            EXPECT_EQ(agent->transform()->position().y, first.y);
        }
        EXPECT_EQ(manager->PlayerSpawnPositions.size(), 1u);
    }
    devices->RunFrames(20);
    {
        auto in = devices->Enter(1);
        PlayerManager* manager = PlayerManager::Instance();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetPlayerCount(), 2);
        EXPECT_EQ(Quillmoor::PlayerManager::Instance()->PlayerAgentCount(), 2);
        EXPECT_EQ(manager->GetDeadPlayerCount(), 1);
        loom::net::PlayerRef stranger;
        stranger.raw = 99;
        // The out pointer starts as a non-null dummy, never dereferenced, so the null check below
        // proves that a failed lookup clears it.
        Agent* agent = reinterpret_cast<Agent*>(manager);
        EXPECT_FALSE(manager->TryGetPlayer(stranger, agent));
        EXPECT_EQ(agent, nullptr);
    }
    {
        // Seeded alike, host and client draw the same players in the same order.
        std::vector<loom::net::PlayerRef> drawn;
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // Reseeding on each peer starts both sequences from the beginning. The host's eight
            // draws fill drawn[0..7] and the client's drawn[8..15].
            Common::Services::RNG::Set("same seed");
            PlayerManager* manager = PlayerManager::Instance();
            for (int i = 0; i < 8; ++i) {
                Agent* agent = manager->GetRandomPlayer_RNG();
                ASSERT_NE(agent, nullptr);
                drawn.push_back(agent->inputAuthority());
            }
            EXPECT_NE(manager->GetRandomPlayer_EngineRandom(), nullptr);
        }
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.begin() + 8, drawn.begin() + 8));
        // A count of 16 would mean that every draw gave the same player, in which case equal
        // halves would prove nothing about the order.
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), drawn[0]), 16) << "both players are drawn";
    }
    {
        // The client leaves: its agent goes from the list and the scene, once.
        auto in = devices->Enter(0);
        auto* manager = PlayerManager::Instance();
        int left = 0;
        auto* hub = MessageHubSingleton::Instance();
        auto token = hub->Subscribe<MessageHubEvents::PlayerManager_PlayerLeftEvent>(
            [&](const MessageHubEvents::PlayerManager_PlayerLeftEvent&) { ++left; });
        loom::net::PlayerRef client;
        for (auto player : peers[0].runner->activePlayers())
            if (player != peers[0].runner->localPlayer()) client = player;
        MessageHubEvents::PlayerLeftEvent leaving;
        leaving.Runner = peers[0].runner.Get();
        leaving.PlayerRef = client;
        hub->Publish(leaving);
        EXPECT_EQ(manager->GetPlayerCount(), 1);
        EXPECT_EQ(peers[0].runner->GetPlayerObject(client), nullptr);
        Agent* agent = nullptr;
        EXPECT_FALSE(manager->TryGetPlayer(client, agent));
        EXPECT_EQ(left, 1);
        leaving.Runner = nullptr;  // another runner's player: ignored
        hub->Publish(leaving);
        EXPECT_EQ(left, 1);
        // The handler holds a reference to the local counter, so it must be gone before this block
        // ends.
        hub->Unsubscribe(token);
    }
    {
        auto in = devices->Enter(0);
        peers[0].runner->Despawn(peers[0].runner->FindObject(managerId));
    }
    devices->RunFrames(5);
    for (std::size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_FALSE(PlayerManager::HasInstance()) << "peer " << peer;
        EXPECT_EQ(Quillmoor::PlayerManager::Instance(), nullptr) << "peer " << peer;
        // HasInstance() is asked before capturing begins, and the outer Instance() too, so the
        // message found here comes from the Agents accessor.
        loom::ScopedLogCapture log;
        EXPECT_EQ(PlayerManager::Instance(), nullptr);
        EXPECT_TRUE(log->Contains("PlayerManager Instance is null!"));
    }
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
