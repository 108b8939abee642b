// The player's movement across a host and a client over a link with
// latency, jitter and loss: the client's scripted keyboard drives its own
// agent, the host simulates it from the records that arrive, and both end
// where the other says.

#include <algorithm>
#include <fstream>
#include <sstream>

#include "AgentTestKit.h"
#include "agents/player/InputActionBased.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerInputAction.h"
#include "platform/engine/Transform.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedDevice.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace Quillmoor::Agents::testing {
namespace {

constexpr const char* kMovingPlayer = "AgentsTest.MovingPlayer";

// Reads the whole input asset from the source tree, so the test runs on the real bindings. A file
// that can't be opened gives an empty string.
std::string ShippedInputAsset() {
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Input/InputActionBased.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Peer 0 is the host and peer 1 the client. Only the client has a keyboard, so whatever moves the
// agent on the host must have come over the link. The input system is declared before the keyboard
// because the device is built on it.
struct PlayerNetworkMove : DevicesFixture {
    loom::input::InputSystem system;
    loom::input::ScriptedDevice keyboard{system};
    PlayerInputAction* controls = nullptr;
    double now = 0.0;

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kMovingPlayer))
            registry.Register(kMovingPlayer, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* body = root.AddComponent<loom::physics::Rigidbody2D>();
                // The scene is seen from above: without gravity, only input and contacts move the
                // body.
                body->SetGravityScale(0.0f);
                body->SetFreezeRotation(true);
                root.AddComponent<loom::physics::CircleCollider2D>()->SetRadius(0.3f);
                root.AddComponent<loom::net::NetworkRigidbody2D>();
                root.AddComponent<PlayerAgent>()->EnableMovement(body);
            });
        for (const char* d : {"Keyboard", "Mouse", "Gamepad", "Touchscreen"}) system.AddDevice(d);
        // The seed and the link's conditions are set before the peers start, so the connection
        // runs under them from its first message.
        network.SetSeed(11);
        network.SetConditions({0.1, 0.02, 0.05});
        gameSessionType = EGameSessionType::HomeSpace;
        // Both runners simulate physics, since the client predicts what the host computes, but
        // only the client provides input.
        beforeStart = [](size_t peer, loom::net::NetworkRunner& runner) {
            runner.gameObject()->AddComponent<loom::net::RunnerSimulatePhysics2D>();
            if (peer == 1) runner.SetProvideInput(true);
        };
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // The wall isn't a networked object, so each peer gets its own at the same place.
            // Without the client's copy, its prediction would run on past the point where the host
            // stops.
            auto* wall = loom::GameObject::Create("Wall", peers[peer].scene);
            wall->transform()->SetPosition({3.0f, 0.0f, 0.0f});
            // A height of 20 spans y from -10 to 10, so the agent can slide upwards along the wall
            // without coming round its end.
            wall->AddComponent<loom::physics::BoxCollider2D>()->SetSize({1.0f, 20.0f});
        }
        // This scope stays open to the end of SetUp, so the controls are created and hooked up
        // inside the client's device.
        auto in = devices->Enter(1);
        // The client's controls, as its device road sets them up.
        std::string error;
        auto actions =
            InputActionBased::FromJson(system, ShippedInputAsset(), "InputActionBased.json", &error);
        ASSERT_NE(actions, nullptr) << error;
        actions->PlayerActions().Enable();
        controls = loom::GameObject::Create("Controls", peers[1].scene)->AddComponent<PlayerInputAction>();
        controls->SetActions(std::move(actions));
        PlayerAgent::localControls = PlayerAgent::ControlsSource(&PlayerInputAction::ReadInstance);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped early, so the devices may not exist yet.
        if (!devices) return;
        auto in = devices->Enter(1);
        PlayerAgent::localControls = PlayerAgent::ControlsSource();
    }
    // One rendered frame everywhere, the client's keyboard read first.
    void Frame() {
        now += 1.0 / 60.0;
        // The input system is updated before the frame runs, so the key changes are there when the
        // client's agent reads its controls.
        system.Update(now);
        devices->RunFrame();
    }
    // The client's player reference is read inside its own device, and that scope closes before
    // the host's opens. The host then spawns the agent for that player, and the returned id finds
    // it on either peer.
    loom::net::NetworkId SpawnClientsAgent() {
        loom::net::PlayerRef clientPlayer;
        {
            auto in = devices->Enter(1);
            clientPlayer = peers[1].runner->localPlayer();
        }
        auto in = devices->Enter(0);
        return peers[0]
            .runner
            ->Spawn(kMovingPlayer, {}, loom::Quaternion::identity(), clientPlayer, {}, std::nullopt, true)
            ->id();
    }
    // Looks the object up by id in the peer's own scene, so the object must already have reached
    // that peer.
    loom::Vector3 Position(size_t peer, loom::net::NetworkId id) {
        auto in = devices->Enter(peer);
        return peers[peer].runner->FindObject(id)->transform()->position();
    }
};

TEST_F(PlayerNetworkMove, TheClientsKeysMoveItsAgentAndBothPeersAgreeAtTheWall) {
    const loom::net::NetworkId id = SpawnClientsAgent();
    // The spawn needs time to cross the link before Position can find the agent on the client.
    for (int i = 0; i < 30; ++i) Frame();

    keyboard.Press("<Keyboard>/d");
    float furthestClient = 0.0f, furthestHost = 0.0f;
    for (int i = 0; i < 300; ++i) {
        Frame();
        furthestClient = std::max(furthestClient, Position(1, id).x);
        furthestHost = std::max(furthestHost, Position(0, id).x);
    }
    // The furthest point is kept because a correction may pull an agent back. The limit lies just
    // short of 2.2, where the wall stops the body.
    EXPECT_GT(furthestHost, 2.1f) << "the host moved the client's agent from its records";
    EXPECT_GT(furthestClient, 2.1f) << "the client predicted its own agent";
    // The wall's face is at 2.5 and the body's radius 0.3.
    EXPECT_LT(Position(0, id).x, 2.2f + 0.02f) << "the wall stops it on the host";
    EXPECT_LT(Position(1, id).x, 2.2f + 0.02f) << "and on the client";

    keyboard.Release("<Keyboard>/d");
    keyboard.Press("<Keyboard>/w");
    for (int i = 0; i < 120; ++i) Frame();
    keyboard.Release("<Keyboard>/w");
    // With no key held and the body at rest, no input is left on its way, so both peers can be
    // compared closely.
    for (int i = 0; i < 180; ++i) Frame();  // the body comes to rest
    const loom::Vector3 host = Position(0, id);
    const loom::Vector3 client = Position(1, id);
    EXPECT_GT(host.y, 1.0f) << "W moved it up";
    EXPECT_NEAR(client.x, host.x, 1e-4f);
    EXPECT_NEAR(client.y, host.y, 1e-4f);
    auto in = devices->Enter(1);
    EXPECT_GT(peers[1].runner->stats().rollbacks, 10u) << "the client reconciled with the host along the way";
}

// A dash key pressed and let go between two frames never reads as down, yet
// the record of the tick after that frame carries it as held on the host.
TEST_F(PlayerNetworkMove, APressAndReleaseInsideOneFrameArrivesHeldForThatTick) {
    const loom::net::NetworkId id = SpawnClientsAgent();
    for (int i = 0; i < 30; ++i) Frame();
    PlayerAgent* hostAgent = nullptr;
    {
        auto in = devices->Enter(0);
        hostAgent = peers[0].runner->FindObject(id)->gameObject()->GetComponent<PlayerAgent>();
    }
    ASSERT_NE(hostAgent, nullptr);
    auto heldOnHost = [&] {
        auto in = devices->Enter(0);
        return hostAgent->Input().LastKnownInput().Dash();
    };
    // A quiet second first shows that dash isn't held by default, so a hold seen later comes from
    // the press.
    for (int i = 0; i < 60; ++i) {
        Frame();
        ASSERT_FALSE(heldOnHost()) << "nothing pressed yet, frame " << i;
    }

    // Both changes are queued before the next update, so no frame finds the key down.
    keyboard.Press("<Keyboard>/space").Release("<Keyboard>/space");
    int heldTicks = 0;
    bool releasedAgain = false;
    for (int i = 0; i < 60; ++i) {
        Frame();
        // This counts frames in which the host's latest record holds dash. Frames before the
        // record arrives are also not held, so a release counts only after a hold was seen.
        if (heldOnHost())
            ++heldTicks;
        else if (heldTicks > 0)
            releasedAgain = true;
    }
    EXPECT_GE(heldTicks, 1) << "the one-frame press reached the host";
    EXPECT_TRUE(releasedAgain) << "and the next records carry it released";
    auto in = devices->Enter(1);
    EXPECT_FALSE(controls->State().IsDashPressed) << "the flag lasted one frame only";
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
