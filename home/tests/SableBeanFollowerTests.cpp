// The companion creature in a mission room and in the social hub: the host
// spawns one per room player, its tree runs only there, and every peer draws
// it with the room player's look, facing its owner; an owner keeps one
// companion; in the hub it waits for its owner's agent and hub player.

#include <gtest/gtest.h>

#include "agents/player/PlayerManager.h"
#include "agents/tests/AgentTestKit.h"
#include "core/hub/events/CombatEvents.h"
#include "home/companion/SableBean.h"
#include "home/companion/SableBeanDisplay.h"
#include "home/scene/HomeScene.h"
#include "home/tests/HomeDevice.h"
#include "net/NetworkTemplates.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Home::testing {
namespace {

constexpr const char* kRoom = "HomeTest.BeanRoom";
constexpr const char* kManager = "HomeTest.BeanPlayerManager";

// The two shared registrations run on every call. The check on kRoom covers both test templates,
// since they are registered together.
void RegisterRoomTemplates() {
    Networking::RegisterNetworkTemplates();
    RegisterHomeSceneTemplates();
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kRoom)) return;
    registry.Register(kRoom, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Networking::Session>();
    });
    registry.Register(kManager, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Agents::PlayerManager>();
    });
}

// Peers are compared by network id because each runner has its own object for it. Null means that
// the runner does not know the id or that the object has no SableBean.
SableBean* BeanOf(loom::net::NetworkRunner& runner, loom::net::NetworkId id) {
    loom::net::NetworkObject* o = runner.FindObject(id);
    return o ? o->gameObject()->GetComponent<SableBean>() : nullptr;
}

// Null covers two cases: the tree has no such variable, or its handle points at nothing.
loom::GameObject* TargetOf(SableBean& bean) {
    const auto* value =
        bean._behaviorTree->GetVariableValue<loom::Handle<loom::GameObject>>(SableBean::kTargetGameObject);
    return value ? value->Get() : nullptr;
}

// Device 0 is the host and device 1 the client. The same index ties a device to its player and
// that player's agent, so players[1] owns agents[1].
struct BeanRoom : Agents::testing::DevicesFixture {
    std::vector<std::unique_ptr<HomeDevice>> homes;
    loom::net::PlayerRef players[2];
    loom::net::NetworkId agents[2];

    void SetUp() override {
        RegisterRoomTemplates();
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        for (size_t d = 0; d < 2; ++d) {
            auto in = devices->Enter(d);
            // Each HomeDevice is made inside the scope of its own device, and TearDown enters that
            // scope again to destroy it.
            homes.push_back(std::make_unique<HomeDevice>());
            players[d] = peers[d].runner->localPlayer();
        }
        Spawn(0, kRoom);
        // These frames let the spawned room reach the client before players and agents are added.
        devices->RunFrames(10);
        {
            auto in = devices->Enter(0);
            loom::net::RunnerCallbacks* callbacks = Networking::Session::Instance();
            // The client's join is reported to the host's session by hand, through the callback
            // interface.
            callbacks->OnPlayerJoined(*peers[0].runner, players[1]);
            auto* manager = peers[0].runner->Spawn(kManager)->GetComponent<Agents::PlayerManager>();
            for (size_t p = 0; p < 2; ++p) {
                // The agents stand at x 0 and x 2, both at y 0. That height is what the facing
                // check further down depends on.
                auto* agent = peers[0].runner->Spawn(Agents::testing::kPlayer, {2.0f * p, 0, 0},
                                                     loom::Quaternion::identity(), players[p]);
                // The agent is added to the manager as well as spawned, so that a companion can
                // find it by its player.
                manager->Server_AddPlayer(agent->GetComponent<Agents::Agent>());
                agents[p] = agent->id();
            }
        }
        devices->RunFrames(10);
    }
    void TearDown() override {
        // The loop runs over the homes that were made, not over a fixed two, so it also fits a
        // SetUp that stopped early.
        for (size_t d = 0; d < homes.size(); ++d) {
            auto in = devices->Enter(d);
            homes[d].reset();
        }
    }
    // Spawns on the host with the owner as input authority. At y -1 the companion is below both
    // agents. A failed spawn gives a default id, which the caller can still pass on.
    loom::net::NetworkId SpawnBean(loom::net::PlayerRef owner) {
        auto in = devices->Enter(0);
        auto* bean =
            peers[0].runner->Spawn(kHomeSableBeanTemplate, {0, -1, 0}, loom::Quaternion::identity(), owner);
        return bean ? bean->id() : loom::net::NetworkId{};
    }
};

TEST_F(BeanRoom, EachRoomPlayersCompanionFollowsItsOwnerRunsItsTreeOnlyOnTheHostAndLooksAlikeOnBothPeers) {
    // The two looks fill different slots, so a companion drawn with the other player's look would
    // fail the comparison.
    PlayerSableBeanDisplayData looks[2];
    looks[0].B = "B2";
    looks[0].H = "H9";
    looks[1].B = "B1";
    looks[1].T = "T1";
    looks[1].F = "F3";
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices->Enter(d);
        // Each player sets the look on that player's own device, with 0 beside it, which is why
        // the level-0 display is expected below.
        Networking::Session::Instance()
            ->GetRoomPlayer(players[d])
            ->SetPlayerSableBeanDisplayData(looks[d], 0);
    }
    // The client's look must have reached the host, and the host's the client, before the
    // companions are spawned. The later frames carry the companions themselves over.
    devices->RunFrames(10);
    loom::net::NetworkId beans[2] = {SpawnBean(players[0]), SpawnBean(players[1])};
    devices->RunFrames(10);

    for (size_t p = 0; p < 2; ++p) {
        for (size_t d = 0; d < 2; ++d) {
            auto in = devices->Enter(d);
            SableBean* bean = BeanOf(*peers[d].runner, beans[p]);
            ASSERT_NE(bean, nullptr) << "companion " << p << " on device " << d;
            // The owner is looked up on the same peer as the companion, since a target must be
            // that peer's own object and not the host's.
            loom::net::NetworkObject* owner = peers[d].runner->FindObject(agents[p]);
            ASSERT_NE(owner, nullptr);
            EXPECT_EQ(bean->InputAuthority(), players[p]);
            EXPECT_EQ(TargetOf(*bean), owner->gameObject()) << "the tree's variables are set on every peer";
            EXPECT_EQ(bean->_behaviorTree->enabled(), d == 0) << "companion " << p << " device " << d;
            EXPECT_EQ(bean->_behaviorTree->isRunning(), d == 0);
            const PlayerSableBeanDisplayData& shown = bean->_SableBeanData->displayData;
            EXPECT_EQ(shown.B, looks[p].B) << "device " << d;
            EXPECT_EQ(shown.H, looks[p].H);
            EXPECT_EQ(shown.T, looks[p].T);
            EXPECT_EQ(shown.F, looks[p].F);
            EXPECT_TRUE(bean->_SableBeanDisplay->level0Display->activeSelf()) << "level 0 is below 10";
            EXPECT_FALSE(bean->_SableBeanDisplay->normalDisplay->activeSelf());
        }
    }

    // Facing follows the owner on each peer: below it, the companion shows its back.
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices->Enter(d);
        // Companion 1 is at y -1 and its owner at y 0, so the owner is above it and the front is
        // turned away on both peers.
        EXPECT_FALSE(BeanOf(*peers[d].runner, beans[1])->_SableBeanDisplay->IsFront()) << "device " << d;
    }
}

TEST_F(BeanRoom, AnOwnerKeepsOneCompanionAndOneWithoutAnAgentIsLoggedAndLeftAlone) {
    const loom::net::NetworkId first = SpawnBean(players[1]);
    // The first companion gets a few frames to exist on both peers, so its later absence means it
    // was removed.
    devices->RunFrames(5);
    const loom::net::NetworkId second = SpawnBean(players[1]);
    const loom::net::NetworkId host = SpawnBean(players[0]);
    devices->RunFrames(10);
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices->Enter(d);
        EXPECT_EQ(peers[d].runner->FindObject(first), nullptr) << "the older one went, device " << d;
        EXPECT_NE(BeanOf(*peers[d].runner, second), nullptr);
        EXPECT_NE(BeanOf(*peers[d].runner, host), nullptr) << "another owner's companion stays";
    }

    loom::net::PlayerRef stranger;
    // No agent was spawned for the raw value 7, and the same number shows up in the expected log
    // line.
    stranger.raw = 7;
    // The capture has to be in place before the spawn, or the message would be written before
    // anyone listens.
    loom::ScopedLogCapture log;
    const loom::net::NetworkId lost = SpawnBean(stranger);
    devices->RunFrames(5);
    EXPECT_TRUE(log->Contains("SableBean.Spawned: Cannot find [Player:7]!"));
    auto in = devices->Enter(0);
    SableBean* bean = BeanOf(*peers[0].runner, lost);
    ASSERT_NE(bean, nullptr);
    EXPECT_EQ(TargetOf(*bean), nullptr);
    EXPECT_TRUE(bean->_SableBeanData->displayData.B.empty());
    EXPECT_TRUE(bean->_behaviorTree->isRunning()) << "the tree still starts on the state authority";
}

// Runs a hub on one host. The map stands for the hub players that exist, keyed by the raw player
// value, and a test adds an entry to make one appear.
struct BeanHub : Agents::testing::DevicesFixture {
    std::unique_ptr<HomeDevice> home;
    std::map<int32_t, SocialHubPlayerLook> hubPlayers;

    void SetUp() override {
        RegisterRoomTemplates();
        gameSessionType = EGameSessionType::SocialHub;
        StartPeers({loom::net::GameMode::Host});
        auto in = devices->Enter(0);
        home = std::make_unique<HomeDevice>();
        // The companion asks this hook for its owner's level and look. An empty result means that
        // the hub player is not there yet.
        SableBean::socialHubPlayer =
            [this](loom::net::PlayerRef player) -> std::optional<SocialHubPlayerLook> {
            auto it = hubPlayers.find(player.raw);
            if (it == hubPlayers.end()) return std::nullopt;
            return it->second;
        };
    }
    void TearDown() override {
        // The hook is static and captures this fixture, so it must be cleared before the fixture
        // goes away.
        SableBean::socialHubPlayer = nullptr;
        auto in = devices->Enter(0);
        home.reset();
    }
};

TEST_F(BeanHub, ACompanionSpawnedBeforeItsOwnerWaitsForTheOwnersAgentAndHubPlayerAndIgnoresOthers) {
    auto in = devices->Enter(0);
    loom::net::NetworkRunner& runner = *peers[0].runner;
    const loom::net::PlayerRef owner = runner.localPlayer();
    loom::net::PlayerRef other;
    other.raw = owner.raw + 1;
    auto* manager = runner.Spawn(kManager)->GetComponent<Agents::PlayerManager>();
    // No frame runs in this test, so each check relies on Spawn and Publish having done their work
    // when they return.
    auto* beanObject = runner.Spawn(kHomeSableBeanTemplate, {}, loom::Quaternion::identity(), owner);
    SableBean* bean = beanObject->gameObject()->GetComponent<SableBean>();
    EXPECT_EQ(TargetOf(*bean), nullptr);

    auto* hub = MessageHubSingleton::Instance();
    auto* stranger = runner.Spawn(Agents::testing::kPlayer, {}, loom::Quaternion::identity(), other);
    hub->Publish(MessageHubEvents::PlayerAgentSpawnedEvent{stranger});
    // The entry goes in before the event, so a companion that wrongly reacted would find B9 and
    // show it.
    hubPlayers[other.raw] = {12, PlayerSableBeanDisplayData{"B9", "", "", "", ""}};
    hub->Publish(SocialHubPlayerSpawnedEvent{stranger});
    EXPECT_EQ(TargetOf(*bean), nullptr) << "another player's agent changes nothing";
    EXPECT_TRUE(bean->_SableBeanData->displayData.B.empty()) << "another hub player changes nothing";

    auto* own = runner.Spawn(Agents::testing::kPlayer, {}, loom::Quaternion::identity(), owner);
    // The agent is in the manager before its event goes out, so a companion that looks it up on
    // the event can find it.
    manager->Server_AddPlayer(own->gameObject()->GetComponent<Agents::Agent>());
    hub->Publish(MessageHubEvents::PlayerAgentSpawnedEvent{own});
    EXPECT_EQ(TargetOf(*bean), own->gameObject());
    // Here the values follow the struct's own order, with IB second and H last. Level 11 is past
    // the limit of 10, so the normal display comes on.
    hubPlayers[owner.raw] = {11, PlayerSableBeanDisplayData{"B2", "IB1", "", "F1", "H9"}};
    hub->Publish(SocialHubPlayerSpawnedEvent{own});
    EXPECT_EQ(bean->_SableBeanData->displayData.B, "B2");
    EXPECT_EQ(bean->_SableBeanData->displayData.H, "H9");
    EXPECT_TRUE(bean->_SableBeanDisplay->normalDisplay->activeSelf()) << "level 11";

    // A companion spawned once both exist takes them at once and waits for nothing.
    auto* later = runner.Spawn(kHomeSableBeanTemplate, {}, loom::Quaternion::identity(), owner);
    SableBean* again = later->gameObject()->GetComponent<SableBean>();
    EXPECT_EQ(TargetOf(*again), own->gameObject());
    EXPECT_EQ(again->_SableBeanData->displayData.IB, "IB1");
    EXPECT_EQ(runner.FindObject(beanObject->id()), nullptr) << "the owner keeps the newer one";
}

}  // namespace
}  // namespace Quillmoor::Home::testing
