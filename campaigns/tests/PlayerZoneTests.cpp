// Who stands in a zone, as every peer's listeners hear it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/OnTrigger2DCallbacks.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kCharacter;
using Agents::testing::kPlayer;
using Agents::testing::TestHealth;
using ::testing::ElementsAre;

// SpawnAll builds a player, a non-player character and a zone on the host. Tests then call the
// zone's trigger methods there, let the change spread with Settle, and compare what each peer's
// listener logged. An entry line names the agent, the agents inside and the targets inside, and
// ends in "all" when every target is in; "all out" is a line of its own.
struct PlayerZoneTest : ZoneFixture {
    Agents::Agent* player = nullptr;
    Agents::Agent* npc = nullptr;
    PlayerZone* zone = nullptr;
    std::string p, n;
    void SpawnAll(bool playerIsTarget) {
        auto* playerObject = Spawn(0, kPlayer, peers[0].runner->localPlayer());
        auto* npcObject = Spawn(0, kCharacter);
        auto* zoneObject = Spawn(0, kPlainZone);
        devices->RunFrames(5);
        auto in = devices->Enter(0);
        player = playerObject->gameObject()->GetComponent<Agents::Agent>();
        npc = npcObject->gameObject()->GetComponent<Agents::Agent>();
        zone = zoneObject->gameObject()->GetComponent<PlayerZone>();
        // Left out in some tests on purpose: with no targets, "all inside" and "none inside" both
        // hold at once.
        if (playerIsTarget) zone->SetupZoneTargetAgents({player});
        // The ids are kept as text because the expected log lines are built from them.
        p = Id(player);
        n = Id(npc);
    }
    void Settle() { devices->RunFrames(10); }
};

TEST_F(PlayerZoneTest, WithoutTargetsEveryChangeIsAllInAndAllOutAndOnlyFeetCount) {
    SpawnAll(false);
    {
        auto in = devices->Enter(0);
        // Both colliders belong to real agents and differ from counted ones by their tag alone.
        zone->TriggerEnter(Feet(player, "Untagged"));
        zone->TriggerEnter(Feet(npc, "Body"));
    }
    Settle();
    EXPECT_TRUE(TakeZoneLog(0).empty()) << "only the two foot tags count";
    {
        auto in = devices->Enter(0);
        zone->TriggerEnter(Feet(player));
        // A stay call adds an agent that is not yet listed, just as an enter call does.
        zone->TriggerStay(Feet(npc, "NPCFeet"));
    }
    Settle();
    // Both entered in one change: the same snapshot and all-in for each.
    const auto both = "in [" + p + "," + n + "] targets []";
    for (size_t peer : {0u, 1u}) {
        EXPECT_THAT(TakeZoneLog(peer), ElementsAre("enter " + p + " " + both + " all",
                                                   "enter " + n + " " + both + " all", "all out"))
            << "peer " << peer;
    }
}

TEST_F(PlayerZoneTest, TargetsAreTrackedAndAnAgentThatDiesInsideLeaves) {
    SpawnAll(true);
    loom::physics::Collider2D* npcFeet = nullptr;
    {
        auto in = devices->Enter(0);
        npcFeet = Feet(npc, "NPCFeet");
        zone->TriggerEnter(npcFeet);
    }
    Settle();
    // The player is the one target and is still outside, so the character's entry shows an empty
    // target list.
    EXPECT_THAT(TakeZoneLog(1), ElementsAre("enter " + n + " in [" + n + "] targets []", "all out"))
        << "a target outside keeps all-in false, and no target inside is all-out";
    // Empties the host's log, so that the later check on peer 0 begins with the player's entry.
    TakeZoneLog(0);
    {
        auto in = devices->Enter(0);
        zone->TriggerEnter(Feet(player));
        EXPECT_TRUE(zone->CheckIfAnyTargetAgentIsInTheZone());
    }
    Settle();
    // The agents inside are listed in order of entry, the character first. With the sole target
    // inside, the line ends in "all" and no "all out" follows.
    EXPECT_THAT(TakeZoneLog(1),
                ElementsAre("enter " + p + " in [" + n + "," + p + "] targets [" + p + "] all"));
    {
        auto in = devices->Enter(0);
        EXPECT_TRUE(zone->CheckIfAllTargetAgentsAreInTheZone());
        EXPECT_EQ(zone->GetPlayerInZone(), AgentList{player}) << "non-player characters are left out";
        // Health is set to zero without telling the zone. The next stay call notices it and takes
        // the agent out, and the enter call after it must not bring the agent back.
        npc->gameObject()->GetComponent<TestHealth>()->hp = 0;
        zone->TriggerStay(npcFeet);
        zone->TriggerEnter(npcFeet);  // a dead agent is not counted again
    }
    Settle();
    // Peer 0's log was last emptied before the player came in, so it holds two lines here. Peer
    // 1's was read in between, and its next check starts at the character's exit.
    EXPECT_THAT(TakeZoneLog(0),
                ElementsAre("enter " + p + " in [" + n + "," + p + "] targets [" + p + "] all",
                            "exit " + n + " in [" + p + "] targets [" + p + "]"));
    {
        auto in = devices->Enter(0);
        zone->TriggerExit(Feet(player));
    }
    Settle();
    // The character's exit leaves a target inside and so logs no "all out"; the player's exit
    // leaves none.
    EXPECT_THAT(TakeZoneLog(1), ElementsAre("exit " + n + " in [" + p + "] targets [" + p + "]",
                                            "exit " + p + " in [] targets []", "all out"));
}

TEST_F(PlayerZoneTest, TheRelayForwardsToContactTakersOnlyAndNamesTheOthers) {
    SpawnAll(false);
    auto in = devices->Enter(0);
    auto* root = loom::GameObject::Create("Room");
    auto* relayObject = loom::GameObject::Create("Trigger", root);
    auto* relay = relayObject->AddComponent<OnTrigger2DCallbacks>();
    auto* bystander = relayObject->AddComponent<loom::physics::CircleCollider2D>();
    // The collider cannot take contacts and the zone can. Validate counts the one unusable entry,
    // and the relayed enter still reaches the zone behind it in the list.
    relay->_callbackComponentList = {bystander, zone};
    EXPECT_EQ(relay->Validate(), 1);
    relay->OnTriggerEnter2D(Feet(player));
    // Read without running a frame: the host's own list changes within the call.
    EXPECT_EQ(zone->AgentsInZone(), AgentList{player});
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
