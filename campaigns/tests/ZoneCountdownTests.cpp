// A countdown runs while the awaited agents stand inside, on the state
// authority, and every peer's listeners follow its state.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "campaigns/tests/CampaignsTestKit.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kPlayer;
using ::testing::ElementsAre;

// Peer 0 spawns the player and the zone and receives every trigger, while the log of peer 1 shows
// what the listeners of another peer were told.
struct ZoneCountdownTest : ZoneFixture {
    Agents::Agent* player = nullptr;
    ZoneCountdown* zone = nullptr;
    loom::physics::Collider2D* feet = nullptr;
    // The zone gets its flag and its single target only after five frames, once both objects
    // exist, and before any trigger is sent.
    void SpawnZone(bool interruptible) {
        auto* playerObject = Spawn(0, kPlayer, peers[0].runner->localPlayer());
        auto* zoneObject = Spawn(0, kCountdownZone);
        devices->RunFrames(5);
        auto in = devices->Enter(0);
        player = playerObject->gameObject()->GetComponent<Agents::Agent>();
        zone = zoneObject->gameObject()->GetComponent<ZoneCountdown>();
        zone->_interruptible = interruptible;
        zone->SetupZoneTargetAgents({player});
        feet = Feet(player);
    }
    // The device scope closes before the frames run, so the trigger call happens inside device 0
    // and the simulation outside it.
    void Step(bool enter, int frames = 10) {
        {
            auto in = devices->Enter(0);
            if (enter)
                zone->TriggerEnter(feet);
            else
                zone->TriggerExit(feet);
        }
        devices->RunFrames(frames);
    }
    // Taking the log also empties it, so each call returns just the lines since the previous one;
    // rfind at position 0 is a prefix test.
    std::vector<std::string> CountdownLines(size_t peer) {
        std::vector<std::string> lines;
        for (auto& line : TakeZoneLog(peer))
            if (line.rfind("countdown", 0) == 0) lines.push_back(line);
        return lines;
    }
};

TEST_F(ZoneCountdownTest, ACancelledCountdownRestartsFullAndAnEndedOneNeverRestarts) {
    SpawnZone(true);
    Step(true);
    Step(false);
    Step(true);
    for (size_t peer : {0u, 1u}) {
        EXPECT_THAT(CountdownLines(peer),
                    ElementsAre("countdown start 3", "countdown cancelled", "countdown start 3"))
            << "peer " << peer;
    }
    {
        // The full 3 s are 180 ticks. After the restart's 10 frames about 170 remain, while a
        // countdown resumed from the first start would be near 150, so the bound of 160 tells them
        // apart.
        auto in = devices->Enter(0);
        // The restart counts the whole length again from now.
        EXPECT_GT(*zone->Timer().RemainingTicks(*peers[0].runner), 180 - 20);
    }
    // 200 frames outlast the 180 ticks, and the loop above has already taken the earlier lines of
    // peer 1.
    devices->RunFrames(200);
    EXPECT_EQ(CountdownLines(1), std::vector<std::string>{"countdown end"});
    Step(false);
    Step(true);
    {
        auto in = devices->Enter(0);
        // The direct call is tried as well as the trigger, since both must leave the ended state
        // alone.
        zone->StartCountdown();
        EXPECT_EQ(zone->State(), CountdownTimerState::Ended);
    }
    devices->RunFrames(10);
    EXPECT_TRUE(CountdownLines(1).empty()) << "an ended countdown stays ended";
}

TEST_F(ZoneCountdownTest, WithoutInterruptionTheCountdownEndsWhenNobodyIsLeftInside) {
    SpawnZone(false);
    Step(true);
    // The player leaves after about 10 ticks; no cancelled line may appear while the remaining 170
    // run out.
    Step(false, 200);
    EXPECT_THAT(CountdownLines(1), ElementsAre("countdown start 3", "countdown end"));
}

TEST_F(ZoneCountdownTest, AnyOneTargetSufficesOrNoTargetsNeverStarts) {
    // Waiting for any one target with no targets at all: never starts.
    SpawnZone(true);
    {
        auto in = devices->Enter(0);
        zone->_requireAllTargetAgents = false;
        zone->SetupZoneTargetAgents({});
    }
    Step(true);
    EXPECT_TRUE(CountdownLines(1).empty());
    // Waiting for all of no targets: the next change starts it.
    {
        auto in = devices->Enter(0);
        zone->_requireAllTargetAgents = true;
    }
    // Even an exit counts as a change here: "all of none" holds with nobody inside.
    Step(false);
    EXPECT_THAT(CountdownLines(1), ElementsAre("countdown start 3"));
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
