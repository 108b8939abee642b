// Progress climbs by the target agents inside, one step per interval, and
// completes exactly once at 100.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "campaigns/tests/CampaignsTestKit.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kCharacter;
using Agents::testing::kPlayer;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The rate list is shared with the zone through a pointer, so a test can change the rates in the
// middle of a run.
struct ZoneProgressTest : ZoneFixture {
    Agents::Agent* player = nullptr;
    Agents::Agent* npc = nullptr;
    ZoneProgress* zone = nullptr;
    std::shared_ptr<std::vector<float>> rates =
        std::make_shared<std::vector<float>>(std::vector<float>{1, 2, 3});
    // The agents are spawned first and given five frames, because the zone needs the player as its
    // target during its own spawn. The NPC is left out of the targets on purpose.
    void SpawnZone() {
        auto* playerObject = Spawn(0, kPlayer, peers[0].runner->localPlayer());
        auto* npcObject = Spawn(0, kCharacter);
        devices->RunFrames(5);
        Agents::Agent* target = nullptr;
        {
            auto in = devices->Enter(0);
            player = playerObject->gameObject()->GetComponent<Agents::Agent>();
            npc = npcObject->gameObject()->GetComponent<Agents::Agent>();
            target = player;
        }
        auto in = devices->Enter(0);
        // The callback looks the component up through its own argument, as the zone field is
        // assigned only after Spawn has returned.
        auto* zoneObject = peers[0].runner->Spawn(
            kProgressZone, loom::Vector3{}, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
            [&](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                auto* z = o.gameObject()->GetComponent<ZoneProgress>();
                z->SetupZoneTargetAgents({target});
                z->Server_SetupZoneProgress(0.5f, rates);
            });
        zone = zoneObject->gameObject()->GetComponent<ZoneProgress>();
    }
    std::vector<std::string> ProgressLines(size_t peer) {
        std::vector<std::string> lines;
        for (auto& line : TakeZoneLog(peer))
            if (line.rfind("progress", 0) == 0) lines.push_back(line);
        return lines;
    }
};

TEST_F(ZoneProgressTest, OnlyTargetAgentsRaiseTheProgressByTheirCountsRate) {
    SpawnZone();
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(zone->ProgressTickInterval(), 30) << "0.5 s at 60 ticks a second";
        zone->TriggerEnter(Feet(npc, "NPCFeet"));
    }
    // 60 frames cover two intervals of 30 ticks, long enough for a wrongly counted NPC to show up
    // in the log.
    devices->RunFrames(60);
    EXPECT_TRUE(ProgressLines(1).empty()) << "a non-target alone neither starts nor raises it";
    {
        auto in = devices->Enter(0);
        zone->TriggerEnter(Feet(player));
    }
    devices->RunFrames(60);
    auto lines = ProgressLines(1);
    // This must be an ASSERT, since the next lines index the first two entries.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "progress started");
    EXPECT_EQ(lines[1], "progress 1.000/100") << "one target inside gains the first rate";
    {
        auto in = devices->Enter(0);
        // The first line is the start and each later one a gain of 1, so three lines mean a
        // progress of 2.
        EXPECT_FLOAT_EQ(zone->CurrentProgress(), static_cast<float>(lines.size() - 1));
    }
}

TEST_F(ZoneProgressTest, ReachingAHundredCompletesOnceAndAStartAgainBeginsAtZero) {
    SpawnZone();
    *rates = {99.5f};
    // One collider is kept for the whole test, so that the exit and the second entry concern the
    // same feet as the first entry.
    auto* feet = [&] {
        auto in = devices->Enter(0);
        return Feet(player);
    }();
    {
        auto in = devices->Enter(0);
        zone->TriggerEnter(feet);
    }
    // 40 frames hold one 30-tick interval but not two, so progress stops at 99.5. The next step of
    // 2 would pass 100 and is logged as the completion alone.
    devices->RunFrames(40);
    *rates = {2.0f};  // the zone holds the caller's list itself
    devices->RunFrames(60);
    EXPECT_THAT(ProgressLines(1),
                ElementsAre("progress started", "progress 99.50/100", "progress completed"));
    {
        auto in = devices->Enter(0);
        EXPECT_FALSE(zone->ProgressStarted());
        zone->TriggerExit(feet);
    }
    devices->RunFrames(5);
    {
        auto in = devices->Enter(0);
        zone->TriggerEnter(feet);
    }
    devices->RunFrames(5);
    // Five frames are shorter than an interval, so no gain can follow the zero. The order in which
    // the start and the reset value arrive is left open.
    EXPECT_THAT(ProgressLines(1), UnorderedElementsAre("progress started", "progress 0.000/100"));
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
