// Two clients of one shared hub as separate devices: each spawns its own hub
// avatar as its input authority; every peer files both avatars by player,
// and a client's leaving drops its entry on the other.

#include <gtest/gtest.h>

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/SessionEvents.h"
#include "core/net/SocialHubPlayers.h"
#include "core/services/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/RunnerCallbacks.h"
#include "social/hub/SocialHubManager.h"
#include "social/hub/SocialHubPlayer.h"
#include "social/hub/SocialHubScene.h"

using namespace Quillmoor;

namespace {

// What the runner host does with a leave: the hub session's leave event.
struct HubLeaves final : loom::net::RunnerCallbacks {
    // Republishes the runner's leave as a PlayerLeftEvent on the message hub, where the manager
    // picks it up. The session type has to be SocialHub: a leave from a home space or a main game
    // keeps the avatar's entry.
    void OnPlayerLeft(loom::net::NetworkRunner& runner, loom::net::PlayerRef player) override {
        MessageHubEvents::PlayerLeftEvent e;
        e.Runner = &runner;
        e.PlayerRef = player;
        e.GameSessionType = EGameSessionType::SocialHub;
        MessageHubSingleton::Instance()->Publish(e);
    }
};

// Each device has its own logger, message hub, manager, runner and avatar table; the network is
// what they share. Code that touches one client holds the guard from Enter(i) for its scope.
struct SharedHub : ::testing::Test {
    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        RegisterSocialHubTemplates();
        devices = std::make_unique<loom::testing::Devices>(2);
        for (size_t i = 0; i < 2; ++i) {
            auto in = devices->Enter(i);
            SocialHubPlayers::Clear();
            loom::GameObject::Create("Logger")->AddComponent<Logger>();
            loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
            // The manager files avatars; its start waits for data that never comes.
            SocialHubManager::Services stubs;
            stubs.fetchGameDataLastUpdate = [this] { return gate.GetTask(); };
            // The stubs are in place before the manager is added below, so its start meets the
            // gated task.
            SocialHubManager::services = stubs;
            auto* scene = loom::Engine::Current().scenes().CreateScene("Hub" + std::to_string(i));
            loom::GameObject::Create("SocialHubManager", scene)->AddComponent<SocialHubManager>();
            runners[i] = loom::GameObject::Create("Runner", scene)->AddComponent<loom::net::NetworkRunner>();
            runners[i]->AddCallbacks(&leaves[i]);
            loom::net::StartGameArgs args;
            args.gameMode = loom::net::GameMode::Shared;
            // Both runners name the same session on the same network, which brings them together
            // as two players.
            args.sessionName = "dev_SocialHub_0";
            args.scene = scene;
            args.network = &network;
            auto start = runners[i]->StartGame(args);
            // The join needs frames, and RunFrame steps both devices. The cap of 300 turns a join
            // that does not finish into a failed assertion instead of a hang.
            for (int f = 0; f < 300 && !start.IsCompleted(); ++f) devices->RunFrame();
            ASSERT_TRUE(start.IsCompleted() && start.Result().ok) << "client " << i;
        }
        devices->RunFrames(10);
    }
    void TearDown() override {
        // Members are destroyed in reverse order of declaration, so leaves and gate would go
        // before devices. Resetting here ends the devices while the callbacks registered with the
        // runners and the gate still exist.
        devices.reset();
        loom::Log::SetStderrEnabled(true);
    }
    void SpawnOwnAvatar(size_t i, const std::string& name) {
        auto in = devices->Enter(i);
        // The local player is passed as input authority, the key under which every peer files the
        // avatar. The names are set in the spawn callback, so they belong to the record from the
        // start.
        runners[i]->Spawn(
            kSocialHubPlayerTemplate, {}, loom::Quaternion::identity(), runners[i]->localPlayer(),
            [name](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                object.gameObject()->GetComponent<SocialHubPlayer>()->SetNames(name, name + "!");
            });
    }

    loom::net::InProcessNetwork network;  // outlives the devices
    std::unique_ptr<loom::testing::Devices> devices;
    loom::Handle<loom::net::NetworkRunner> runners[2];
    HubLeaves leaves[2];
    loom::TaskCompletionSource<void> gate;
};

}  // namespace

TEST_F(SharedHub, EachClientHoldsBothAvatarsByPlayerAndALeaveDropsTheEntry) {
    SpawnOwnAvatar(0, "ann");
    SpawnOwnAvatar(1, "ben");
    devices->RunFrames(30);
    loom::net::PlayerRef players[2];
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices->Enter(i);
        players[i] = runners[i]->localPlayer();
    }
    // The table is keyed by player, so equal refs would fold both avatars into one entry and void
    // the checks below.
    ASSERT_NE(players[0], players[1]);
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices->Enter(i);
        ISocialHubPlayer* ann = SocialHubPlayers::Find(players[0]);
        ISocialHubPlayer* ben = SocialHubPlayers::Find(players[1]);
        ASSERT_NE(ann, nullptr) << "client " << i;
        ASSERT_NE(ben, nullptr) << "client " << i;
        EXPECT_EQ(ann->Username(), "ann") << "client " << i;
        EXPECT_EQ(ben->DisplayName(), "ben!") << "client " << i;
        EXPECT_EQ(SocialHubPlayers::Players().size(), 2u) << "client " << i;
    }
    {
        // The inner block gives up client 1's guard before the frames run. Shutdown is not
        // awaited; the 120 frames give the leave time to reach client 0.
        auto in = devices->Enter(1);
        runners[1]->Shutdown();
    }
    devices->RunFrames(120);
    auto in = devices->Enter(0);
    EXPECT_FALSE(SocialHubPlayers::Contains(players[1])) << "the leaver's entry goes";
    EXPECT_TRUE(SocialHubPlayers::Contains(players[0]));
}
