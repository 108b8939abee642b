// The spectator view between a host and a client: the client's player goes
// down, its camera cycles the round's three agents with interact, and the
// revive brings it back to the client's own agent.

#include <gtest/gtest.h>

#include <set>

#include "agents/AgentTemplates.h"
#include "agents/player/InputActionBased.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerInputAction.h"
#include "agents/player/PlayerManager.h"
#include "agents/tests/AgentTestKit.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkTransform.h"
#include "ui/camera/CameraFollow.h"

namespace Quillmoor::test {
namespace {

using Agents::PlayerAgent;
using Agents::testing::DevicesFixture;
using loom::net::GameMode;

constexpr const char* kCat = "UiTest.SpectatedCat";
constexpr const char* kPlayers = "UiTest.SpectatedPlayers";

struct SpectatorView : DevicesFixture {
    // Ids are kept instead of pointers because each peer has its own copy of every cat. Agent()
    // turns an id into the copy of the peer in question.
    loom::net::NetworkId clientCat = 0, hostCat = 0, aiCat = 0;
    // The camera and the input exist only in the client's scene, so they are used with peer 1
    // entered.
    Cameras::BasicCameraFollow* camera = nullptr;
    Agents::PlayerInputAction* input = nullptr;

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kCat)) registry.Register(kCat, Agents::BuildPlayerAgent);
        if (!registry.Has(kPlayers))
            registry.Register(kPlayers, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
        // Must be set before StartPeers, which hands each runner to it.
        beforeStart = [](size_t, loom::net::NetworkRunner& runner) {
            runner.gameObject()->AddComponent<loom::net::RunnerSimulatePhysics2D>();
            runner.SetProvideInput(true);
        };
        StartPeers({GameMode::Host, GameMode::Client});
        clientCat = SpawnCat(LocalPlayer(1), {0, 0, 0});
        hostCat = SpawnCat(LocalPlayer(0), {3, 0, 0});
        // No player owns this cat. It is added to the manager as an AI below and still counts as
        // an agent that can be watched.
        aiCat = SpawnCat(loom::net::PlayerRef::None(), {6, 0, 0});
        loom::net::NetworkId players = 0;
        {
            auto in = devices->Enter(0);
            auto* object = peers[0].runner->Spawn(kPlayers);
            players = object->id();
            auto* manager = object->GetComponent<Agents::PlayerManager>();
            manager->Server_AddPlayer(Agent(0, clientCat));
            manager->Server_AddPlayer(Agent(0, hostCat));
            manager->Server_AddCatAI(Agent(0, aiCat));
            // Health is set directly on the host's copies, and each change is followed by
            // SaveNetworkState, as in SetClientHP.
            for (auto id : {clientCat, hostCat, aiCat}) {
                Agent(0, id)->PlayerHealth().InitHealth(100, 100);
                Agent(0, id)->SaveNetworkState();
            }
        }
        // Gives the spawned objects time to reach the client. The block below uses the result of
        // FindObject at once, so they must be there by then.
        devices->RunFrames(30);
        {
            auto in = devices->Enter(1);
            auto* manager = peers[1].runner->FindObject(players)->GetComponent<Agents::PlayerManager>();
            // The local player is assigned before the camera is made, so the camera finds it from
            // its first frame on.
            manager->AssignLocalPlayer(LocalPlayer(1), Agent(1, clientCat));
            input =
                loom::GameObject::Create("Input", peers[1].scene)->AddComponent<Agents::PlayerInputAction>();
            camera = loom::GameObject::Create("CameraFollow", peers[1].scene)
                         ->AddComponent<Cameras::BasicCameraFollow>();
        }
        devices->RunFrames(5);
    }
    loom::net::PlayerRef LocalPlayer(size_t peer) {
        auto in = devices->Enter(peer);
        return peers[peer].runner->localPlayer();
    }
    // Spawning is done on the host whoever the owner is. The returned id is valid on both peers
    // once the object has arrived.
    loom::net::NetworkId SpawnCat(loom::net::PlayerRef owner, loom::Vector3 at) {
        auto in = devices->Enter(0);
        return peers[0]
            .runner->Spawn(kCat, at, loom::Quaternion::identity(), owner, {}, std::nullopt, true)
            ->id();
    }
    // Does not enter the device itself, so the caller must already hold the scope for the same
    // peer. The object must exist there, as the result of FindObject is not checked.
    PlayerAgent* Agent(size_t peer, loom::net::NetworkId id) {
        return peers[peer].runner->FindObject(id)->GetComponent<PlayerAgent>();
    }
    // The client's drawn transform of an agent, which is what the camera is expected to follow
    // there, not the root of the object.
    loom::Transform* Drawn(loom::net::NetworkId id) {
        auto in = devices->Enter(1);
        return Agent(1, id)->InterpolationTarget();
    }
    // The host sets the value and the client only learns of it through the network, hence the 20
    // frames before the caller looks at the camera.
    void SetClientHP(int32_t hp) {
        {
            auto in = devices->Enter(0);
            Agent(0, clientCat)->PlayerHealth().Network_SetCurrentHP(hp);
            Agent(0, clientCat)->SaveNetworkState();
        }
        devices->RunFrames(20);
    }
    // One press that lasts one frame. It is released again before the return, so the next call
    // counts as a new press. The scope closes before RunFrames, since running the frames is not
    // done as a single peer.
    loom::Transform* Interact() {
        {
            auto in = devices->Enter(1);
            input->SetInteractPressed(true);
        }
        devices->RunFrames(1);
        auto in = devices->Enter(1);
        input->SetInteractPressed(false);
        return camera->followTarget();
    }
};

TEST_F(SpectatorView, TheDownedClientCyclesItsThreeAgentsAndComesBackOnRevive) {
    SetClientHP(0);
    {
        auto in = devices->Enter(1);
        ASSERT_TRUE(camera->isFollowOtherPlayers()) << "the client's player is down";
    }
    // Elements of a braced list are evaluated from left to right, so seen[0] to seen[3] are the
    // targets in the order of the presses.
    const std::vector<loom::Transform*> seen = {Interact(), Interact(), Interact(), Interact()};
    const std::set<loom::Transform*> all = {Drawn(clientCat), Drawn(hostCat), Drawn(aiCat)};
    // The order of the cycle is left open. Three presses that hit one agent twice would give a set
    // of two and not match.
    EXPECT_EQ(std::set<loom::Transform*>(seen.begin(), seen.begin() + 3), all) << "each agent once";
    EXPECT_EQ(seen[3], seen[0]) << "and round again";
    // Two sets that both held null would still be equal, so null is ruled out on its own.
    EXPECT_EQ(all.count(nullptr), 0u);

    SetClientHP(100);
    // Held to the end of the test because Agent(1, ...) below needs the client entered.
    auto in = devices->Enter(1);
    EXPECT_FALSE(camera->isFollowOtherPlayers());
    EXPECT_EQ(camera->followTarget(), Agent(1, clientCat)->InterpolationTarget())
        << "back on the client's own agent";
}

}  // namespace
}  // namespace Quillmoor::test
