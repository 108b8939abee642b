// Item effects across a host and a client: triggered once on the host,
// replayed by every peer from its own position in the ring, and refused
// when a peer calls for a player that is not its own.

#include <map>
#include <string>
#include <vector>

#include "AgentTestKit.h"
#include "agents/player/PlayerEffectController.h"
#include "core/data/EffectDefinitions.h"
#include "core/data/ItemDefinitions.h"

namespace Quillmoor::Agents::testing {
namespace {

constexpr const char* kEffectPlayer = "AgentsTest.EffectPlayer";

// Both peers get the same instances from the catalogue, so simulated is a total over host and
// client, while shown is kept apart by runner. A total of 1 therefore means that one peer alone
// simulated the effect.
struct CountingEffect final : EffectSO {
    int simulated = 0;
    // The effect indices each runner showed, in order.
    std::map<loom::net::NetworkRunner*, std::vector<int>>* shown = nullptr;
    int index = 0;
    void Network_OnTrigger(IEffectContext&) override { ++simulated; }
    void Local_OnTrigger(IEffectContext& context) override { (*shown)[context.Runner()].push_back(index); }
};

struct PlayerEffects : DevicesFixture {
    // Creates ten default effects. The catalogue hands out their addresses, so the vector must not
    // be resized afterwards.
    std::vector<CountingEffect> effects{10};
    // Left out of the catalogue, whose lookup answers -1 for it.
    CountingEffect unregistered;
    std::map<loom::net::NetworkRunner*, std::vector<int>> shown;

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kEffectPlayer))
            registry.Register(kEffectPlayer, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<AgentDirection>();
                auto* effects = root.AddComponent<PlayerEffectController>();
                effects->_agentDirection = root.GetComponent<AgentDirection>();
            });
        for (int i = 0; i < 10; ++i) {
            effects[i].assetName = "effect" + std::to_string(i);
            effects[i].index = i;
            effects[i].shown = &shown;
        }
        unregistered.assetName = "stray";
        unregistered.shown = &shown;
        // The first two functions are inverses: effect to index, and index back to effect. Peers
        // can therefore pass an index along and find the effect again. The third lists the effects
        // of an item and usage, the fourth gives the effect shown while an item is in use.
        PlayerEffectController::catalogue = EffectCatalogue{
            [this](const EffectSO& e) {
                // Compares addresses, not contents, so an effect outside the vector gets -1
                // whatever its fields hold.
                for (int i = 0; i < 10; ++i)
                    if (&effects[i] == &e) return i;
                return -1;
            },
            [this](int32_t i) -> EffectSO* { return i >= 0 && i < 10 ? &effects[i] : nullptr; },
            [this](const std::string& item, EItemUsageType type) {
                std::vector<EffectSO*> out;
                // Other items and usages get an empty list, which makes such a request do nothing.
                if (item == "fruit" && type == EItemUsageType::Use)
                    out = {&effects[0], &effects[1], &effects[2]};
                return out;
            },
            [this](const std::string& item) -> EffectSO* { return item == "fruit" ? &effects[3] : nullptr; },
        };
        network.SetSeed(3);
        network.SetConditions({0.05, 0.01, 0.0});
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
    }
    void TearDown() override {
        // The catalogue's functions capture the fixture and the two hooks capture locals of single
        // tests. All are static, so they are cleared before those objects go away.
        PlayerEffectController::catalogue = {};
        PlayerEffectController::decideItemUse = nullptr;
        PlayerEffectController::receiveItemHandOver = nullptr;
    }
    // Returns the host's component and passes the id out, which the test needs to find the copy on
    // the client.
    PlayerEffectController* Spawn(loom::net::PlayerRef owner, loom::net::NetworkId& id) {
        auto in = devices->Enter(0);
        auto* object = peers[0].runner->Spawn(kEffectPlayer, {}, loom::Quaternion::identity(), owner);
        id = object->id();
        return object->GetComponent<PlayerEffectController>();
    }
    PlayerEffectController* On(size_t peer, loom::net::NetworkId id) {
        return peers[peer].runner->FindObject(id)->GetComponent<PlayerEffectController>();
    }
};

TEST_F(PlayerEffects, AClientsItemUseRunsOnceOnTheHostAndEveryPeerShowsIt) {
    loom::net::NetworkId id = 0;
    loom::net::PlayerRef client;
    {
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    Spawn(client, id);
    // The client can call through its own copy of the object only after that copy has arrived.
    devices->RunFrames(20);
    {
        auto in = devices->Enter(1);
        // Effects 0, 1 and 2 come from the first call and effect 3 from the last. The two calls
        // between them resolve to empty lists and must leave no trace in the shown order.
        On(1, id)->RPC_TEMPORARY_TriggerItemUsageEffect("fruit", EItemUsageType::Use);
        On(1, id)->RPC_TEMPORARY_TriggerItemUsageEffect("fruit", EItemUsageType::Equip);  // no such usage
        On(1, id)->RPC_TEMPORARY_TriggerItemUsageEffect("pebble", EItemUsageType::Use);   // no such item
        On(1, id)->RPC_TEMPORARY_OnStartUseItem("fruit");
    }
    devices->RunFrames(20);
    EXPECT_EQ(effects[0].simulated + effects[1].simulated + effects[2].simulated, 3)
        << "once each, in the simulation";
    EXPECT_EQ(effects[3].simulated, 1) << "the using effect";
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // Exact equality checks the order and also that neither peer showed an effect twice,
        // including the client that asked for it.
        EXPECT_EQ(shown[peers[peer].runner.Get()], (std::vector<int>{0, 1, 2, 3})) << "peer " << peer;
        EXPECT_TRUE(On(peer, id)->TEMPORARY_IsUsingItem());
    }
    {
        auto in = devices->Enter(1);
        On(1, id)->RPC_TEMPORARY_OnStopUseItem();
    }
    devices->RunFrames(20);
    // Only the host's state is checked after the stop.
    auto in = devices->Enter(0);
    EXPECT_FALSE(On(0, id)->TEMPORARY_IsUsingItem()) << "the stop frees the look direction again";
}

TEST_F(PlayerEffects, TenEffectsBetweenTwoFramesReplayFromTheRingAndAStrayEffectIsNotRecorded) {
    loom::net::NetworkId id = 0;
    PlayerEffectController* host = Spawn(loom::net::PlayerRef::None(), id);
    devices->RunFrames(10);
    {
        auto in = devices->Enter(0);
        // Captures the error that the stray effect is expected to log, so that it can be counted.
        loom::ScopedLogCapture log;
        // All ten triggers happen with no frame between them, so no peer can show the early ones
        // before they are overwritten.
        for (auto& e : effects) host->Network_TriggerEffect(e);
        host->Network_TriggerEffect(unregistered);
        EXPECT_EQ(log->Count(loom::LogLevel::Error), 1u);
        EXPECT_EQ(unregistered.simulated, 1) << "it still ran in the simulation";
        // The stray effect does not advance the count; a position without a usable index would be
        // replayed by every peer.
        EXPECT_EQ(host->EffectAccumulativeCount(), 10);
    }
    devices->RunFrames(10);
    // Positions 8 and 9 overwrote the slots of 0 and 1.
    const std::vector<int> expected{8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    // The ring has eight slots: position 8 lands in slot 0 and position 9 in slot 1. Replaying
    // positions 0 to 9 therefore reads 8 and 9 first, then 2 to 7, then 8 and 9 again. Ten effects
    // are still shown, but the first two are lost.
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(shown[peers[peer].runner.Get()], expected) << "peer " << peer;
    }
}

TEST_F(PlayerEffects, AClientCannotUseItemsOnAnotherPlayer) {
    loom::net::NetworkId id = 0;
    loom::net::PlayerRef hostPlayer;
    {
        auto in = devices->Enter(0);
        hostPlayer = peers[0].runner->localPlayer();
    }
    // The player belongs to the host, so every call the client makes on it below is for somebody
    // else.
    Spawn(hostPlayer, id);
    devices->RunFrames(20);
    int handedOver = 0;
    PlayerEffectController::receiveItemHandOver = [&](loom::net::NetworkRunner&, loom::net::PlayerRef,
                                                      const PlayerEffectController::UsableItems&) {
        ++handedOver;
    };
    {
        auto in = devices->Enter(1);
        // The captured messages are not examined; the refusal is judged by the state on the host
        // alone.
        loom::ScopedLogCapture log;
        On(1, id)->RPC_TEMPORARY_OnStartUseItem("fruit");
        On(1, id)->RPC_TEMPORARY_TriggerItemUsageEffect("fruit", EItemUsageType::Use);
        On(1, id)->RPC_HandOverUsableItems({"fruit"}, {9});
    }
    // Gives a call that was wrongly sent time to reach the host, otherwise the checks could pass
    // too early.
    devices->RunFrames(20);
    auto in = devices->Enter(0);
    EXPECT_FALSE(On(0, id)->TEMPORARY_IsUsingItem());
    for (auto& e : effects) EXPECT_EQ(e.simulated, 0);
    EXPECT_EQ(handedOver, 0) << "nobody hands items over for another player";
}

TEST_F(PlayerEffects, TheHostsDecisionOnAnItemUseReachesTheAskingDeviceInOrder) {
    loom::net::NetworkId id = 0;
    loom::net::PlayerRef client;
    {
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    Spawn(client, id);
    devices->RunFrames(20);
    // The host holds one fruit for the client: the first use applies, the
    // second is refused.
    int held = 1;
    std::vector<loom::net::PlayerRef> askedFor;
    // Traced with one fruit: the first request finds held = 1, lowers it to 0 and answers {true,
    // 0}; the second finds 0 and answers {false, 0}.
    PlayerEffectController::decideItemUse = [&](loom::net::NetworkRunner&, loom::net::PlayerRef player,
                                                const std::string&, EItemUsageType) {
        askedFor.push_back(player);
        if (held < 1) return PlayerEffectController::ItemUseDecision{false, 0};
        --held;
        return PlayerEffectController::ItemUseDecision{true, held};
    };
    std::vector<std::pair<bool, int32_t>> answers;
    {
        auto in = devices->Enter(1);
        // Both requests leave before a frame runs, so the second is not held back until the first
        // answer. This is what puts the order of the answers to the test.
        for (int i = 0; i < 2; ++i)
            On(1, id)->Local_RequestItemUsageEffect(
                "fruit", EItemUsageType::Use,
                [&answers](bool applied, int32_t left) { answers.emplace_back(applied, left); });
    }
    devices->RunFrames(20);
    EXPECT_EQ(answers, (std::vector<std::pair<bool, int32_t>>{{true, 0}, {false, 0}}));
    // The hook runs for the host's decision, yet it receives the client both times: the item is
    // charged to the player who owns the agent.
    EXPECT_EQ(askedFor, (std::vector<loom::net::PlayerRef>{client, client}))
        << "decided for the agent's player";
    EXPECT_EQ(effects[0].simulated, 1) << "the refused use triggers nothing";
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
