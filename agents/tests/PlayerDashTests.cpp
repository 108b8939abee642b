// The dash across a host and a client over a link with latency: the
// client's own agent dashes by its charges, and its pushes spawn hit effects
// the client predicts and the host confirms.

#include <map>
#include <set>

#include "AgentTestKit.h"
#include "agents/player/Dash.h"
#include "agents/player/PlayerAgent.h"
#include "core/hub/events/CombatEvents.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace Quillmoor::Agents::testing {
namespace {

constexpr const char* kDashingPlayer = "AgentsTest.DashingPlayer";
constexpr const char* kDashHit = "AgentsTest.DashHit";

// A player as the game builds it: the body on the tagged root, the collider
// on a child (the feet), the dash after the agent.
void BuildDashingPlayer(loom::GameObject& root) {
    root.SetTag("Player");
    root.AddComponent<loom::net::NetworkObject>();
    auto* body = root.AddComponent<loom::physics::Rigidbody2D>();
    // Without gravity and with rotation frozen, the body is moved only by walking, dashing and
    // contacts, and a push cannot turn it.
    body->SetGravityScale(0.0f);
    body->SetFreezeRotation(true);
    auto* feet = loom::GameObject::Create("Feet", &root);
    feet->AddComponent<loom::physics::CircleCollider2D>()->SetRadius(0.3f);
    root.AddComponent<loom::net::NetworkRigidbody2D>();
    auto* direction = root.AddComponent<AgentDirection>();
    auto* fsm = root.AddComponent<AgentFSM>();
    auto* agent = root.AddComponent<PlayerAgent>();
    // Agent and state machine refer to each other, so both components must exist before either
    // link is set. The state machine also needs the direction component added above.
    agent->SetAgentFSM(fsm);
    fsm->SetAgent(agent);
    fsm->SetAgentDirection(direction);
    agent->EnableMovement(body);
    auto* dash = root.AddComponent<Dash>();
    DashSettings charges;
    charges._dashSpeed = 10.0f;
    charges._dashTime = 0.15f;
    charges._dashDuration = 0.25f;
    charges._dashCooldown = 0.2f;
    charges._hasStack = true;
    charges._maxStackCount = 3;
    charges._stackCooldownDuration = 3.0f;
    // Both session kinds get the same values except for the charge count: 3 in the home space and
    // 1 in the main game. A dash that read the wrong set would run out after one press and fail
    // the three-charge test.
    dash->HomeSpaceDashSettings = charges;
    dash->MainGameDashSettings = charges;
    dash->MainGameDashSettings._maxStackCount = 1;
    dash->DashHitEffect = kDashHit;
    // Attached last, once the settings and the hit effect's template name are in place.
    dash->AttachTo(*agent);
}

struct PlayerDash : DevicesFixture {
    // What the client's device holds this frame.
    PlayerInputState controls;

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kDashingPlayer)) registry.Register(kDashingPlayer, BuildDashingPlayer);
        if (!registry.Has(kDashHit))
            registry.Register(kDashHit,
                              [](loom::GameObject& root) { root.AddComponent<loom::net::NetworkObject>(); });
        network.SetSeed(5);
        network.SetConditions({0.08, 0.01, 0.0});
        // Selects the home space settings with three charges, and is set before the peers start.
        gameSessionType = EGameSessionType::HomeSpace;
        beforeStart = [](size_t peer, loom::net::NetworkRunner& runner) {
            runner.gameObject()->AddComponent<loom::net::RunnerSimulatePhysics2D>();
            if (peer == 1) runner.SetProvideInput(true);
        };
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        // The source is installed with the client's device entered, so that the client's agent
        // reads the test's controls. It captures the fixture, which is why TearDown has to remove
        // it.
        auto in = devices->Enter(1);
        PlayerAgent::localControls = PlayerAgent::ControlsSource([this](PlayerInputState& out) {
            out = controls;
            return true;
        });
    }
    void TearDown() override {
        // Without devices there is nothing to enter and no controls source to remove.
        if (!devices) return;
        auto in = devices->Enter(1);
        PlayerAgent::localControls = PlayerAgent::ControlsSource();
    }
    loom::net::PlayerRef ClientPlayer() {
        auto in = devices->Enter(1);
        return peers[1].runner->localPlayer();
    }
    // Spawning is done on the host. Passing PlayerRef::None() as the owner gives a bystander that
    // no peer steers.
    loom::net::NetworkId SpawnPlayer(loom::net::PlayerRef owner, loom::Vector3 at) {
        auto in = devices->Enter(0);
        return peers[0]
            .runner->Spawn(kDashingPlayer, at, loom::Quaternion::identity(), owner, {}, std::nullopt, true)
            ->id();
    }
    // Does not enter the device itself; callers do that first, and the object must exist on that
    // peer.
    Dash* DashOf(size_t peer, loom::net::NetworkId id) {
        return peers[peer].runner->FindObject(id)->GetComponent<Dash>();
    }
    // Presses dash for a few frames (the move stick to the right), then
    // lets go and waits until the dash is over.
    void DashOnce() {
        controls.MoveDirection = {1.0f, 0.0f};
        controls.IsDashPressed = true;
        devices->RunFrames(4);
        controls.IsDashPressed = false;
        controls.MoveDirection = {};
        devices->RunFrames(40);
    }
    // Picks the effects by template name, because the runner's list also holds the players.
    std::vector<loom::net::NetworkObject*> HitEffects(size_t peer) {
        std::vector<loom::net::NetworkObject*> found;
        for (loom::net::NetworkObject* object : peers[peer].runner->objects())
            if (object->templateName() == kDashHit) found.push_back(object);
        return found;
    }
};

TEST_F(PlayerDash, ThreeChargesGiveThreeDashesAndTheFourthWaitsForTheRefill) {
    const loom::net::NetworkId id = SpawnPlayer(ClientPlayer(), {});
    devices->RunFrames(30);
    std::map<size_t, int> started;
    std::vector<Quillmoor::SubscriptionToken> tokens;
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // The hub is fetched inside each device's scope, giving one subscription per peer. An
        // event is also sent when a dash ends, so only those with isDashing set are counted.
        tokens.push_back(MessageHubSingleton::Instance()->Subscribe<Quillmoor::DashEvent>(
            [&started, peer](const Quillmoor::DashEvent& e) { started[peer] += e.isDashing ? 1 : 0; }));
    }
    // Three calls use up the three charges within 132 frames, before the first refill is due.
    for (int i = 0; i < 3; ++i) DashOnce();
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(started[peer], 3) << "peer " << peer << " saw three dashes";
        EXPECT_EQ(DashOf(peer, id)->StackCount(), 0);
    }
    DashOnce();
    {
        auto in = devices->Enter(0);
        // Only the host is checked here; the client's count is covered by the final check, where
        // both peers must stand at exactly 4.
        EXPECT_EQ(started[0], 3) << "no charge left: the fourth press is refused";
    }
    // The refill began with the first dash; about 3 s after it one charge is
    // back, and only one.
    devices->RunFrames(120);
    // The four calls took 176 frames and the wait adds 120, so the first press lies 296 frames
    // back. A count of 1 shows that charges return one at a time and not all three together.
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(DashOf(peer, id)->StackCount(), 1) << "peer " << peer;
    }
    DashOnce();
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(started[peer], 4) << "the returned charge dashes on peer " << peer;
        EXPECT_FALSE(DashOf(peer, id)->IsDashing());
        // Peers were subscribed in the order 0, 1, so the token's index is the peer's number. The
        // callbacks hold a reference to the local map and must be gone before it is.
        MessageHubSingleton::Instance()->Unsubscribe(tokens[peer]);
    }
}

// Feet have a radius of 0.3. Dashing along y = 0 sweeps up to 0.3 to either side, and the players
// at y = 0.4 and -0.4 reach in to 0.1, so both are touched. They stand 0.8 apart, more than two
// radii, and do not touch each other. The dead player lies right on the path.
TEST_F(PlayerDash, ADashThroughTwoLivingPlayersSpawnsTwoConfirmedEffectsAndNoneForTheDead) {
    const loom::net::NetworkId dasher = SpawnPlayer(ClientPlayer(), {});
    SpawnPlayer(loom::net::PlayerRef::None(), {0.75f, 0.4f, 0.0f});
    SpawnPlayer(loom::net::PlayerRef::None(), {0.75f, -0.4f, 0.0f});
    {
        const loom::net::NetworkId dead = SpawnPlayer(loom::net::PlayerRef::None(), {1.3f, 0.0f, 0.0f});
        auto in = devices->Enter(0);
        // Killed before any frame runs, so the player is already dead when the dash starts.
        peers[0].runner->FindObject(dead)->GetComponent<AgentFSM>()->Network_TriggerEvent(
            EAgentFSMEvent::Killed);
    }
    devices->RunFrames(30);
    controls.MoveDirection = {1.0f, 0.0f};
    controls.IsDashPressed = true;
    devices->RunFrames(3);
    controls.IsDashPressed = false;
    devices->RunFrames(60);

    std::set<uint32_t> hostKeys;
    {
        auto in = devices->Enter(0);
        const auto effects = HitEffects(0);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(effects.empty()) << "the dash touched the two living players";
        for (loom::net::NetworkObject* effect : effects) {
            ASSERT_TRUE(effect->predictionKey().has_value());
            // The key's first byte is the dasher's player id plus 0 or 1. For a dasher with id 2,
            // the effects start with 2 or 3.
            const int offset = effect->predictionKey()->Byte0 - ClientPlayer().playerId();
            EXPECT_TRUE(offset == 0 || offset == 1) << "the dasher's index plus the pushed player's place";
            hostKeys.insert(effect->predictionKey()->value());
        }
        // A set drops duplicates, so equal sizes mean that no two effects share a key.
        EXPECT_EQ(hostKeys.size(), effects.size()) << "every effect has its own key";
        std::set<uint8_t> firstBytes;
        for (loom::net::NetworkObject* effect : effects) firstBytes.insert(effect->predictionKey()->Byte0);
        // Counts distinct offsets, not effects: one player may be hit more than once, but exactly
        // two different players must appear.
        EXPECT_EQ(firstBytes.size(), 2u) << "two players pushed, two player offsets";
    }
    auto in = devices->Enter(1);
    const auto effects = HitEffects(1);
    // A prediction that found no match would leave an extra effect on the client, and so would a
    // confirmed one spawned beside its prediction.
    EXPECT_EQ(effects.size(), hostKeys.size()) << "the client's predictions were each matched once";
    // Once the host's effect is matched, the object no longer counts as predicted.
    for (loom::net::NetworkObject* effect : effects) EXPECT_FALSE(effect->isPredictedSpawn());
    EXPECT_FALSE(DashOf(1, dasher)->IsDashing());
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
