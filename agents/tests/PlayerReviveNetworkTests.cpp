// Reviving across a host and a client over a link with latency: the
// client's cat and the host's cat revive a downed third player, stacking
// and unstacking on its timer, and every peer sees the same finish.

#include <optional>
#include <vector>

#include "AgentTestKit.h"
#include "agents/AgentTemplates.h"
#include "agents/player/InteractPrompts.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "agents/revive/AgentReviveControllers.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/net/NetworkTransform.h"

namespace Quillmoor::Agents::testing {
namespace {

constexpr const char* kMissionCat = "AgentsTest.MissionCat";
constexpr const char* kReviveTestPlayers = "AgentsTest.RevivePlayerManager";

// Sets up three cats in a row, one for each peer's player and one between them without an owner,
// and then downs the middle one. A test holds a button by writing to the controls of a peer and
// reads the outcome through snapshots taken on either peer.
struct PlayerReviveNetwork : DevicesFixture {
    // What each device's player holds this frame.
    PlayerInputState controls[2];
    loom::net::NetworkId clientCat = 0, hostCat = 0, downed = 0;

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kMissionCat)) registry.Register(kMissionCat, BuildPlayerAgent);
        network.SetSeed(3);
        network.SetConditions({0.08, 0.01, 0.0});
        gameSessionType = EGameSessionType::MainGame;
        beforeStart = [](size_t, loom::net::NetworkRunner& runner) {
            runner.gameObject()->AddComponent<loom::net::RunnerSimulatePhysics2D>();
            // Both peers provide input, because each has a cat of its own that can revive.
            runner.SetProvideInput(true);
        };
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // The peer index is captured by value because the loop variable is gone when the
            // source is called. The controls are read through the fixture at each call, so a
            // change in the test counts from the next read.
            PlayerAgent::localControls = PlayerAgent::ControlsSource([this, peer](PlayerInputState& out) {
                out = controls[peer];
                return true;
            });
        }
        clientCat = SpawnPlayer(LocalPlayer(1), {0.0f, 0.0f, 0.0f});
        hostCat = SpawnPlayer(LocalPlayer(0), {1.2f, 0.0f, 0.0f});
        // Without an owner no player's input drives this cat. At 0.6 it is equally far from the
        // cats at 0 and 1.2, so both can reach it.
        downed = SpawnPlayer(loom::net::PlayerRef::None(), {0.6f, 0.0f, 0.0f});
        devices->RunFrames(30);
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // Each device has its own hub, so the event is published once on each peer, after the
            // spawns have had time to arrive.
            MessageHubSingleton::Instance()->Publish(
                Quillmoor::MessageHubEvents::GameManagerCompletedLoadingEvent{});
        }
        KillDowned();
    }
    void TearDown() override {
        if (!devices) return;
        for (size_t peer : {0u, 1u}) {
            // The control sources point into this fixture, so they are removed before it is
            // destroyed.
            auto in = devices->Enter(peer);
            PlayerAgent::localControls = PlayerAgent::ControlsSource();
        }
    }
    loom::net::PlayerRef LocalPlayer(size_t peer) {
        auto in = devices->Enter(peer);
        return peers[peer].runner->localPlayer();
    }
    loom::net::NetworkId SpawnPlayer(loom::net::PlayerRef owner, loom::Vector3 at) {
        auto in = devices->Enter(0);
        return peers[0]
            .runner->Spawn(kMissionCat, at, loom::Quaternion::identity(), owner, {}, std::nullopt, true)
            ->id();
    }
    // Takes the middle cat down through its health on the host and then runs frames, so that its
    // state machine reacts and the client learns of it. It can be called again after a revive,
    // since it refills the hit points before emptying them.
    void KillDowned() {
        {
            auto in = devices->Enter(0);
            // No room player gives this test's cats their hit points.
            auto* agent = peers[0].runner->FindObject(downed)->GetComponent<PlayerAgent>();
            agent->PlayerHealth().InitHealth(100, 100);
            agent->PlayerHealth().Network_SetCurrentHP(0);
            // The health is written between frames, so the state is saved explicitly before the
            // next frame runs.
            agent->SaveNetworkState();
        }
        devices->RunFrames(20);
    }
    // The downed player's revive state on a peer (read inside its device).
    AgentBeingRevivedController& Downed(size_t peer) {
        return *peers[peer].runner->FindObject(downed)->GetComponent<AgentBeingRevivedController>();
    }
    bool DownedIsAlive(size_t peer) {
        auto in = devices->Enter(peer);
        return peers[peer].runner->FindObject(downed)->GetComponent<AgentFSM>()->Network_IsInState(
            EAgentState::Alive);
    }
    // A snapshot by value stays usable after the device's scope has closed and can be compared
    // with later ones.
    struct Seen {
        int32_t count = 0, start = 0, finish = 0, tick = 0;
        bool beingRevived = false;
    };
    Seen Look(size_t peer) {
        auto in = devices->Enter(peer);
        AgentBeingRevivedController& d = Downed(peer);
        return {d.RevivingCount(), d.StartBeingRevivedTick(), d.FinishBeingRevivedTick(),
                peers[peer].runner->tick(), d.IsBeingRevived()};
    }
    // Runs frames until the downed player is up on the host, noting the
    // finish tick each peer saw last while the revive ran and the host's
    // tick before and at the frame it came up.
    struct Finish {
        // A finish tick stays empty if that peer never saw the revive running.
        std::optional<int32_t> seenFinish[2];
        int32_t hostTickBefore = 0, hostTickAfter = 0;
        bool done = false;
    };
    // Looks at the host before and after each frame, so the moment of the revive is known to
    // within one frame. If the limit is reached first, done stays false.
    Finish RunUntilRevived(int maxFrames) {
        Finish result;
        for (int f = 0; f < maxFrames; ++f) {
            const Seen before = Look(0);
            devices->RunFrame();
            for (size_t peer : {0u, 1u}) {
                const Seen now = Look(peer);
                // The tick is noted only while the revive runs, so whatever the controller holds
                // afterwards can't replace it.
                if (now.beingRevived) result.seenFinish[peer] = now.finish;
            }
            if (DownedIsAlive(0)) {
                result.hostTickBefore = before.tick;
                result.hostTickAfter = Look(0).tick;
                result.done = true;
                break;
            }
        }
        // The loop stops as soon as the host is done. These extra frames let the client catch up
        // before a test asks for its view.
        devices->RunFrames(30);
        return result;
    }
};

TEST_F(PlayerReviveNetwork, TwoRevivesStackAndUnstackAndTheReviveEndsOnTheSameTickEverywhere) {
    ASSERT_FALSE(DownedIsAlive(0));
    controls[1].IsRevivePressed = true;
    // The button goes from the client's input to the host, which starts the revive, so the frames
    // must cover the trip over the link.
    devices->RunFrames(30);
    const Seen solo = Look(0);
    ASSERT_TRUE(solo.beingRevived) << "the client's held button starts the revive on the host";
    EXPECT_EQ(solo.count, 1);
    EXPECT_EQ(solo.finish - solo.start, 300) << "5 s at 60 ticks a second";

    controls[0].IsRevivePressed = true;
    devices->RunFrames(20);
    const Seen stacked = Look(0);
    EXPECT_EQ(stacked.count, 2) << "the host's cat stacks on the same timer";
    // The timer is shared: with 280 ticks left when the second cat joins, about 140 would remain.
    // The finish moves earlier while the revive goes on.
    EXPECT_LT(stacked.finish, solo.finish) << "a second reviver halves what is left";
    // The finish must still lie ahead, or there would be no running revive left to unstack from
    // below.
    EXPECT_GT(stacked.finish, stacked.tick);

    controls[0].IsRevivePressed = false;
    devices->RunFrames(20);
    const Seen unstacked = Look(0);
    EXPECT_EQ(unstacked.count, 1) << "letting go unstacks, it does not cancel";
    EXPECT_TRUE(unstacked.beingRevived);
    EXPECT_GT(unstacked.finish, stacked.finish) << "one reviver left: the rest takes longer again";

    // A whole solo revive takes 300 ticks and part of it is already done, so 400 frames leave room
    // to spare.
    const Finish end = RunUntilRevived(400);
    ASSERT_TRUE(end.done) << "the client kept its button down until the end";
    ASSERT_TRUE(end.seenFinish[0] && end.seenFinish[1]);
    EXPECT_EQ(*end.seenFinish[1], *end.seenFinish[0]) << "the client saw the host's finish tick";
    EXPECT_LT(end.hostTickBefore, *end.seenFinish[0]);
    // The finish tick must lie after the tick before the last frame and no later than the one
    // after it. A range is used because the host is only looked at between frames.
    EXPECT_GE(end.hostTickAfter, *end.seenFinish[0]) << "the host revived at the finish tick";
    EXPECT_TRUE(DownedIsAlive(1)) << "the client shows the revived player alive";
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_FALSE(Downed(peer).IsBeingRevived()) << "peer " << peer;
        EXPECT_EQ(Downed(peer).RevivingCount(), 0) << "peer " << peer;
    }
}

// Each peer's reviver in range sees the hold button over the downed cat;
// once the revive runs, every peer shows the bar draining and the aura.
TEST_F(PlayerReviveNetwork, BothPeersShowTheButtonToTheirReviverAndTheBarWhileTheReviveRuns) {
    devices->RunFrames(5);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        ASSERT_NE(Downed(peer)._reviveInteractUI, nullptr);
        // Each peer's own cat stands in range, so the button shows on both although nobody has
        // pressed it yet.
        EXPECT_TRUE(Downed(peer)._reviveInteractUI->_interactButton->activeSelf()) << "peer " << peer;
        EXPECT_FALSE(Downed(peer)._reviveUI->IsShown()) << "peer " << peer;
    }
    controls[1].IsRevivePressed = true;
    devices->RunFrames(30);
    float fills[2] = {0.0f, 0.0f};
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        ReviveUI* bar = Downed(peer)._reviveUI;
        EXPECT_TRUE(bar->IsShown()) << "peer " << peer;
        EXPECT_TRUE(bar->_reviveBar->activeSelf()) << "peer " << peer;
        fills[peer] = bar->ShownFill();
        // About 30 of the 300 ticks have passed at most, which leaves a fill near 0.9. Below 1
        // shows that the bar has begun to drain.
        EXPECT_GT(fills[peer], 0.8f) << "peer " << peer;
        EXPECT_LT(fills[peer], 1.0f) << "peer " << peer;
    }
    // Another 60 ticks take about a fifth of the bar, enough for both peers to show a clear drop.
    devices->RunFrames(60);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_LT(Downed(peer)._reviveUI->ShownFill(), fills[peer]) << "the bar drains on peer " << peer;
    }
    // When the last reviver lets go the count falls to zero and the revive is cancelled, unlike
    // the step from two to one, which only lengthens it.
    controls[1].IsRevivePressed = false;
    devices->RunFrames(30);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_FALSE(Downed(peer).IsBeingRevived());
        EXPECT_FALSE(Downed(peer)._reviveUI->IsShown())
            << "the only reviver let go: back to dead on peer " << peer;
        EXPECT_EQ(Downed(peer)._reviveAura->LastTrigger(), ReviveAura::CANCEL) << "peer " << peer;
    }
}

TEST_F(PlayerReviveNetwork, AnIdleFormerReviverDoesNotCancelAnotherPlayersSoloRevive) {
    controls[1].IsRevivePressed = true;
    // The client's cat carries out one complete revive first, which makes it a former reviver of
    // this player.
    ASSERT_TRUE(RunUntilRevived(400).done);
    controls[1].IsRevivePressed = false;
    devices->RunFrames(20);
    KillDowned();

    // The client's cat, which revived this player before, now stands idle
    // and asks to stop every tick; the host's cat revives alone.
    controls[0].IsRevivePressed = true;
    devices->RunFrames(30);
    const Seen solo = Look(0);
    ASSERT_TRUE(solo.beingRevived);
    EXPECT_EQ(solo.count, 1);
    const Finish end = RunUntilRevived(400);
    EXPECT_TRUE(end.done) << "the idle player's stops never reached this revive";
    // A change in the number of revivers would move the finish, so the tick read early must still
    // stand at the end.
    EXPECT_EQ(*end.seenFinish[0], solo.finish) << "nobody unstacked or cancelled it";
    EXPECT_TRUE(DownedIsAlive(1));
}

// An advert's revive names no reviver agent: the host's local player is
// revived by the fixed id alone, and it ends as a solo revive everywhere.
TEST_F(PlayerReviveNetwork, TheLocalPlayerIsRevivedByAReviverWithoutAnAgent) {
    {
        auto in = devices->Enter(0);
        // Without a player manager there is no local player to look up, and the call leaves the
        // downed cat alone.
        AgentBeingRevivedController::Network_StartOrStackLocalPlayerBeingRevived(
            12345678);  // no player manager
        EXPECT_FALSE(Downed(0).IsBeingRevived());
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kReviveTestPlayers))
            registry.Register(kReviveTestPlayers, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<PlayerManager>();
            });
        auto* players = peers[0].runner->Spawn(kReviveTestPlayers)->GetComponent<PlayerManager>();
        // The downed cat has no owner, so it is entered by hand as the host's local player. The
        // next call finds it through the manager.
        players->AssignLocalPlayer(peers[0].runner->localPlayer(),
                                   peers[0].runner->FindObject(downed)->GetComponent<PlayerAgent>());
        AgentBeingRevivedController::Network_StartOrStackLocalPlayerBeingRevived(12345678);
        EXPECT_TRUE(Downed(0).IsBeingRevived());
        EXPECT_EQ(Downed(0).RevivingCount(), 1);
    }
    // No button is held on either peer, so this revive runs on by itself, and the idle cats in
    // range don't stop it.
    EXPECT_TRUE(RunUntilRevived(400).done);
    EXPECT_TRUE(DownedIsAlive(1));
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
