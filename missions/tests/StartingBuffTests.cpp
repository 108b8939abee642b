// The starting buff reaches every player agent, the remote players' too,
// because the state authority adds it.

#include <gtest/gtest.h>

#include <vector>

#include "combat/tests/BuffTestKit.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "missions/SetupSteps.h"

namespace Quillmoor::Missions::testing {
namespace {

using BuffTesting::BuffFixture;
using loom::net::GameMode;
using loom::net::testing::Peer;

// Starts a host and a client, spawns one agent owned by each, and lets both peers try to hand out
// the same buff. The client's call must add nothing and the host's must reach both agents; ten
// frames later both peers are asked for the buff on both agents.
struct StartingBuff : BuffFixture {
    Peer& host = MakePeer("Host");
    Peer& client = MakePeer("Client");
};

TEST_F(StartingBuff, TheAuthorityGivesItToEveryPlayerAndAClientGivesNothing) {
    ASSERT_TRUE(Start(host, GameMode::Host).ok);
    ASSERT_TRUE(Start(client, GameMode::Client).ok);
    Frames(10);
    loom::net::NetworkObject* hostAgent =
        host.runner->Spawn("BuffAgent", {}, loom::Quaternion::identity(), host.runner->localPlayer());
    loom::net::NetworkObject* clientAgent =
        host.runner->Spawn("BuffAgent", {}, loom::Quaternion::identity(), client.runner->localPlayer());
    Frames(10);
    // Each peer has its own copy of an agent, so agents are looked up by network id and not by the
    // host's pointers.
    const std::vector<loom::net::NetworkId> ids{hostAgent->id(), clientAgent->id()};
    auto agentsOn = [&](Peer& p) {
        std::vector<Agents::Agent*> out;
        for (auto id : ids)
            if (auto* o = p.runner->FindObject(id))
                out.push_back(o->GetComponent<BuffTesting::TestBuffAgent>());
        return out;
    };
    // With both agents known to the client, its result of 0 below cannot come from an empty list.
    ASSERT_EQ(agentsOn(client).size(), 2u);
    BuffTesting::RecordingEffect forever;
    // With no end to its effect, the buff is still there when it is counted ten frames later.
    forever._effectDuration = EffectSO::UNLIMITED_DURATION;
    BuffData* starting = AddBuff(9, false, {&forever});
    EXPECT_EQ(AddBuffToPlayerStep::Server_AddBuffToPlayers(client.runner.Get(), agentsOn(client), starting),
              0);
    EXPECT_EQ(AddBuffToPlayerStep::Server_AddBuffToPlayers(host.runner.Get(), agentsOn(host), starting), 2);
    Frames(10);
    for (Peer* p : {&host, &client})
        for (auto id : ids) {
            CharacterBuffController* buffs = ControllerOn(*p, id);
            ASSERT_NE(buffs, nullptr);
            EXPECT_EQ(buffs->Network_GetBuffCount(9), 1) << (p == &host ? "host" : "client");
        }
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
