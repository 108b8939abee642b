// Pickable items and treasure chests between a host and two clients, each a
// device of its own: pickup, stacking and drop decided by the host and seen
// on every peer; requests for another player, from a non-carrier or from out
// of reach refused; random loot alike on every peer and each player
// collecting once.

#include <gtest/gtest.h>

#include "agents/player/PlayerManager.h"
#include "agents/tests/AgentTestKit.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/InventoryEvents.h"
#include "maps/pickables/PickableItem.h"
#include "maps/pickables/TreasureChest.h"
#include "maps/resources/ResourceComponents.h"

namespace Quillmoor::Maps {
namespace {

using Agents::testing::DevicesFixture;
using loom::net::GameMode;
using loom::net::PlayerRef;

// Runs a host and two clients in one process and checks that pickups, stacks, drops and chest loot
// come out alike on the three of them. Templates are registered under the names below, spawned on
// the host and then looked up on each peer by network id, since every peer holds its own copy of
// an object. Code that acts as a peer first enters that peer's device; the scope is closed again
// before frames are run, and frames have to run before another peer can show the result. Peer 0 is
// the host, and player[i] is the local player of peer i.
constexpr const char* kCarrier = "MapsTest.Carrier";
constexpr const char* kManager = "MapsTest.Players";
constexpr const char* kFruit = "MapsTest.Fruit";
constexpr const char* kCrate = "MapsTest.Crate";
constexpr const char* kFixedChest = "MapsTest.FixedChest";
constexpr const char* kRandomChest = "MapsTest.RandomChest";

// Definitions every device shares: a stackable fruit, a crate, and loot.
struct Items {
    ItemDataSO fruit, crate, gem, coin;
    LootDataSO catOnly, plain, first, second;
    Items() {
        fruit.itemId = "fruit";
        // One fruit slows to 0.9 and each further one multiplies by 0.8: two give 0.72, three
        // 0.576, and four would give 0.4608, which the minimum raises to 0.5.
        fruit._pickableItemMovementBaseSlowFactor = 0.9f;
        fruit._pickableItemMovementStackSlowFactor = 0.8f;
        fruit._pickableItemMovementMinimumSlowFactor = 0.5f;
        // The limit counts the carried fruit itself, so four more can join it.
        fruit._stackAmountMax = 5;
        crate.itemId = "crate";
        // Every chest is told that the local player owns no cat, so this entry drops out of the
        // fixed chest's loot.
        catOnly._requireNft = true;
        // The random-loot expectation compares the clients with the host and does not name an
        // entry, so it holds whichever of these two is drawn.
        first._lootChance = 1;
        second._lootChance = 3;
    }
};
Items& Shared() {
    // One static instance for the whole run: the templates keep raw pointers to its members and
    // the loot expectations compare addresses, so it has to outlive every fixture and be the same
    // object for every peer.
    static Items items;
    return items;
}

void RegisterTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // SetUp calls this before each test of the fixture, but the registry outlives a fixture. The
    // presence of kCarrier stands for the whole set, so a template added here has to be registered
    // after this check and together with the others.
    if (registry.Has(kCarrier)) return;
    RegisterMapResourceComponents();
    registry.Register(kCarrier, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Agents::AgentDirection>();
        root.AddComponent<Agents::AgentFSM>();
        root.AddComponent<Agents::testing::TestPlayerAgent>();
        root.AddComponent<Agents::PlayerPickupController>();
    });
    registry.Register(kManager, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<Agents::PlayerManager>();
    });
    // Returns the builder rather than running it. The inner lambda copies data and stackable
    // because it is called at each spawn, long after this call has returned.
    auto item = [](const ItemDataSO* data, bool stackable) {
        return [data, stackable](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            auto* pickable = root.AddComponent<PickableItem>();
            pickable->ItemData = data;
            pickable->_isStackable = stackable;
        };
    };
    registry.Register(kFruit, item(&Shared().fruit, true));
    registry.Register(kCrate, item(&Shared().crate, false));
    // The pool is copied into the builder for the same reason, and each chest then gets its own
    // copy of the list, with the pointers still leading to the shared definitions.
    auto chest = [](bool fixed, std::vector<const LootDataSO*> pool) {
        return [fixed, pool](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            auto* c = root.AddComponent<TreasureChest>();
            // Closed, then half a second of opening that ends ready to collect.
            auto controller = std::make_shared<loom::animation::AnimatorController>("Chest");
            controller->AddParameter("open", loom::animation::AnimatorParameterType::Trigger);
            // The event sits at 0.5 s, the very end of the clip, so a chest is already opened for
            // half a second before it is ready to collect. The test checks both sides of that gap.
            const int opening = controller->AddClip({"Open", 0.5f, false, {{0.5f, "ReadyToCollect", ""}}});
            // The condition names the trigger added above; the two strings have to agree or the
            // chest stays in Closed.
            controller->AddState("Closed").transitions.push_back(
                {"Open", {{loom::animation::ConditionMode::If, "open"}}});
            controller->AddState("Open", opening);
            c->_animator = root.AddComponent<loom::animation::Animator>();
            c->_animator->SetRuntimeAnimatorController(controller);
            c->_isLootItemsFixed = fixed;
            c->LootPool = pool;
            // Answers no on every peer, which makes the filtered loot list the same everywhere:
            // catOnly and plain leave plain.
            c->LocalPlayerOwnsCat = [] { return false; };
        };
    };
    registry.Register(kFixedChest, chest(true, {&Shared().catOnly, &Shared().plain}));
    registry.Register(kRandomChest, chest(false, {&Shared().first, &Shared().second}));
}

struct Pickables : DevicesFixture {
    // Builds the world in three steps: the host spawns the manager and an agent per player, frames
    // carry them to the clients, and then each peer's local player and event subscription are
    // recorded. The last step needs the peers connected, and the tests need the agents present.
    void SetUp() override {
        RegisterTemplates();
        StartPeers({GameMode::Host, GameMode::Client, GameMode::Client});
        {
            auto in = devices->Enter(0);
            auto& runner = *peers[0].runner;
            // The manager comes first because each agent is handed to it right after being
            // spawned.
            auto* players = runner.Spawn(kManager)->GetComponent<Agents::PlayerManager>();
            // Inside this loop player is a single PlayerRef and hides the fixture's vector of the
            // same name, which is still empty here.
            for (auto player : runner.activePlayers()) {
                auto* agent = runner.Spawn(kCarrier, {}, loom::Quaternion::identity(), player)
                                  ->GetComponent<Agents::Agent>();
                players->Server_AddPlayer(agent);
                runner.SetPlayerObject(player, agent->object());
            }
        }
        // Run with no device entered, so that host and clients all advance and the clients receive
        // the manager and the agents.
        devices->RunFrames(30);
        for (size_t i = 0; i < peers.size(); ++i) {
            // The message hub is looked up while peer i is entered, so each subscription hears the
            // events of its own device and collected[i] stays separate.
            auto in = devices->Enter(i);
            player.push_back(peers[i].runner->localPlayer());
            collected.emplace_back();
            // The handler goes through this and the index instead of a reference to the element,
            // because collected still grows in later rounds and may move its elements.
            tokens.push_back(MessageHubSingleton::Instance()->Subscribe<CollectedTreasureChestItemEvent>(
                [this, i](CollectedTreasureChestItemEvent& e) { collected[i].push_back(e); }));
        }
    }
    // Gives null both when the peer has no object with this id and when the object has no T; the
    // stacking test reads the null as "despawned". The device is left again on return, so a caller
    // that sends a request through the result enters the peer itself. Fetch the pointer anew after
    // running frames, as the object may be gone by then.
    template <class T>
    T* On(size_t peer, loom::net::NetworkId id) {
        auto in = devices->Enter(peer);
        loom::net::NetworkObject* object = peers[peer].runner->FindObject(id);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // Returns the id and not the object, because a pointer would be good for the host's copy
    // alone. The ten frames let the clients receive the object before a test asks them for it.
    loom::net::NetworkId SpawnOnHost(const char* name, loom::Vector3 at) {
        loom::net::NetworkId id;
        {
            auto in = devices->Enter(0);
            id = peers[0].runner->Spawn(name, at)->id();
        }
        devices->RunFrames(10);
        return id;
    }
    // Where the host sees peer p's agent.
    void MoveAgent(size_t p, loom::Vector3 at) {
        auto in = devices->Enter(0);
        Agents::Agent* agent = nullptr;
        // A fatal assertion leaves this helper but not the test that called it, so the test goes
        // on with the agent unmoved.
        ASSERT_TRUE(Agents::PlayerManager::Instance()->TryGetPlayer(player[p], agent));
        agent->transform()->SetPosition(at);
    }
    // The first index is the peer that looks, the second the player looked at. Null means that the
    // manager on that peer does not know the player.
    Agents::PlayerPickupController* ControllerOn(size_t peer, size_t p) {
        auto in = devices->Enter(peer);
        Agents::Agent* agent = nullptr;
        if (!Agents::PlayerManager::Instance()->TryGetPlayer(player[p], agent)) return nullptr;
        return agent->gameObject()->GetComponent<Agents::PlayerPickupController>();
    }
    // What the state authority's interaction does for peer p's player.
    void HostInteract(loom::net::NetworkId id, size_t p) {
        {
            auto in = devices->Enter(0);
            auto* target = peers[0].runner->FindObject(id);
            ASSERT_NE(target, nullptr);
            // A chest has no PickableItem: the lookup gives null, the cast of null stays null, and
            // the next line takes the chest instead.
            auto* interactable = dynamic_cast<Agents::IInteractable*>(target->GetComponent<PickableItem>());
            if (!interactable) interactable = target->GetComponent<TreasureChest>();
            // Both halves run on the host, the network one first, even when p is a client's
            // player. A pickup by the host's own player therefore passes through both in one go,
            // which is the case where it could be picked up and dropped at once.
            interactable->Network_OnInteract(peers[0].runner.Get(), player[p]);
            interactable->Local_OnInteract(player[p]);
        }
        devices->RunFrames(10);
    }
    std::vector<PlayerRef> player;
    std::vector<std::vector<CollectedTreasureChestItemEvent>> collected;
    std::vector<SubscriptionToken> tokens;
};

TEST(PickableSlowdown, TheFactorFallsByTheStackFactorPerItemDownToTheMinimum) {
    // Exactly the products of repeated multiplication: 0.4608 lies below the minimum.
    const ItemDataSO& fruit = Shared().fruit;
    for (const auto& [amount, factor] : std::vector<std::pair<int32_t, float>>{
             {1, 0.9f}, {2, 0.9f * 0.8f}, {3, 0.9f * 0.8f * 0.8f}, {4, 0.5f}})
        EXPECT_EQ(fruit.CalculatePickableItemMovementSlowFactor(amount), factor) << amount;
}

TEST_F(Pickables, APickupStackAndDropAreDecidedByTheHostAndSeenEverywhere) {
    // The agents stand at the origin where they were spawned, so the fruits are 0.3 and about 0.45
    // away, both within reach.
    const auto carried = SpawnOnHost(kFruit, {0.3f, 0, 0});
    const auto lying = SpawnOnHost(kFruit, {0.4f, 0.2f, 0});
    // A host's own pickup acts once: it is not undone in the same tick.
    HostInteract(carried, 0);
    for (size_t peer = 0; peer < 3; ++peer) {
        ASSERT_TRUE(On<PickableItem>(peer, carried)->IsBeingCarried()) << peer;
        EXPECT_EQ(On<PickableItem>(peer, carried)->CarryingPlayer(), player[0]);
        // Pointers are compared within one peer: the controller there must hold that peer's copy
        // of the item.
        EXPECT_EQ(ControllerOn(peer, 0)->ClientSidePickableItem(), On<PickableItem>(peer, carried)) << peer;
    }
    // A client asking to stack for the host's player is refused.
    {
        auto in = devices->Enter(1);
        // The request is sent from peer 1 but names the host's player, so sender and player do not
        // match.
        On<PickableItem>(1, lying)->RPC_ServerOnRequestStackItem(player[0]);
    }
    devices->RunFrames(10);
    // A stacked item is despawned, so its still being there shows the refusal.
    ASSERT_NE(On<PickableItem>(0, lying), nullptr);
    // The carrier's own peer (the host here) asks when it comes into range.
    {
        auto in = devices->Enter(0);
        On<PickableItem>(0, lying)->Local_OnEnterInteractRange(player[0]);
    }
    devices->RunFrames(10);
    for (size_t peer = 0; peer < 3; ++peer) {
        EXPECT_EQ(On<PickableItem>(peer, lying), nullptr) << peer << ": the stacked item is gone";
        EXPECT_EQ(On<PickableItem>(peer, carried)->CurrentStackAmount(), 2) << peer;
        auto in = devices->Enter(peer);
        EXPECT_FLOAT_EQ(On<PickableItem>(peer, carried)->CompoundMovementSlowFactor(), 0.72f);
    }
    // The drop: only the carrier may; then every peer sees it lying.
    HostInteract(carried, 1);
    EXPECT_TRUE(On<PickableItem>(0, carried)->IsBeingCarried()) << "a non-carrier cannot drop it";
    HostInteract(carried, 0);
    for (size_t peer = 0; peer < 3; ++peer) {
        EXPECT_FALSE(On<PickableItem>(peer, carried)->IsBeingCarried()) << peer;
        EXPECT_EQ(ControllerOn(peer, 0)->ClientSidePickableItem(), nullptr) << peer;
    }
}

TEST_F(Pickables, PickupsNeedReachAFreeItemAndAPlayerWithAnAgent) {
    const auto crate = SpawnOnHost(kCrate, {5, 5, 0});
    HostInteract(crate, 1);
    EXPECT_FALSE(On<PickableItem>(0, crate)->IsBeingCarried()) << "out of reach";
    {
        auto in = devices->Enter(0);
        // Calls the server method directly. Index 40 belongs to none of the three players, so no
        // agent can be found for it.
        On<PickableItem>(0, crate)->Server_PickupItem(PlayerRef::FromIndex(40), true);
    }
    devices->RunFrames(5);
    EXPECT_FALSE(On<PickableItem>(0, crate)->IsBeingCarried()) << "a player without an agent leaves it free";
    // Half a unit from the crate, where the agent was about 7 away before; nothing else changes
    // between the refused try and this one.
    MoveAgent(1, {5, 5.5f, 0});
    HostInteract(crate, 1);
    // Peer 2 is neither the host nor the carrier, so the state it shows has come over the network.
    ASSERT_TRUE(On<PickableItem>(2, crate)->IsBeingCarried());
    // Player 2 is brought within reach first, so that the refusal below can only come from the
    // crate being carried.
    MoveAgent(2, {5, 5, 0});
    {
        auto in = devices->Enter(0);
        On<PickableItem>(0, crate)->Server_PickupItem(player[2], true);
    }
    devices->RunFrames(5);
    EXPECT_EQ(On<PickableItem>(0, crate)->CarryingPlayer(), player[1]) << "a carried item is not taken again";
}

TEST_F(Pickables, AStackStaysWithinItsLimitAndDifferentItemsNeverStack) {
    const auto carried = SpawnOnHost(kFruit, {0.2f, 0, 0});
    const auto crate = SpawnOnHost(kCrate, {0.3f, 0, 0});
    HostInteract(carried, 1);
    // A client's request for its own player comes from its own peer.
    auto request = [&](loom::net::NetworkId id) {
        {
            auto in = devices->Enter(1);
            On<PickableItem>(1, id)->Local_OnEnterInteractRange(player[1]);
        }
        devices->RunFrames(10);
    };
    // Asked while the stack holds one fruit of five, so a full stack cannot be the reason for the
    // refusal.
    request(crate);
    EXPECT_NE(On<PickableItem>(0, crate), nullptr) << "not stackable";
    // Each fruit is spawned and asked for before the next one. The stack goes from 1 to 2, 3, 4
    // and 5 for k = 0 to 3, and the request for k = 4 meets a full stack. The farthest fruit lies
    // 0.5 from the agent.
    for (int k = 0; k < 5; ++k) request(SpawnOnHost(kFruit, {0.1f * static_cast<float>(k), 0.3f, 0}));
    // Five at most: the fifth extra fruit stays where it is.
    EXPECT_EQ(On<PickableItem>(2, carried)->CurrentStackAmount(), 5);
}

TEST_F(Pickables, ChestsOpenForPlayersInReachAndEveryPlayerCollectsOnce) {
    // The first chest is 0.4 from all three agents, the second is out of reach for each of them
    // until one is moved.
    const auto fixed = SpawnOnHost(kFixedChest, {0.4f, 0, 0});
    const auto random = SpawnOnHost(kRandomChest, {9, 9, 0});
    // A client naming another player, and one out of reach, are refused.
    {
        auto in = devices->Enter(1);
        // Sends the request directly, because it has to name a player other than the sender's own.
        On<TreasureChest>(1, fixed)->RPC_OpenChest(player[2]);
        On<TreasureChest>(1, random)->Local_OnInteract(player[1]);
    }
    devices->RunFrames(10);
    EXPECT_FALSE(On<TreasureChest>(0, fixed)->IsOpened());
    EXPECT_FALSE(On<TreasureChest>(0, random)->IsOpened());
    {
        auto in = devices->Enter(1);
        On<TreasureChest>(1, fixed)->Local_OnInteract(player[1]);
    }
    devices->RunFrames(10);
    for (size_t peer = 0; peer < 3; ++peer) {
        auto* chest = On<TreasureChest>(peer, fixed);
        ASSERT_TRUE(chest->IsOpened()) << peer;
        // The loot needing a cat is left out for players without one.
        EXPECT_EQ(chest->LootDataList(), std::vector<const LootDataSO*>{&Shared().plain}) << peer;
        // Opened and interactable are separate states: the trigger has fired, but the clip's
        // closing event has not arrived yet.
        EXPECT_FALSE(chest->Network_IsInteractable()) << peer << ": not before the opening has ended";
    }
    devices->RunFrames(40);
    for (size_t peer = 0; peer < 3; ++peer)
        EXPECT_TRUE(On<TreasureChest>(peer, fixed)->IsReadyToCollect()) << peer;
    // Every player collects once on their own peer, however often they ask.
    for (int round = 0; round < 2; ++round)
        for (size_t peer = 0; peer < 3; ++peer) {
            {
                // Six requests in all, two from each peer; the second round has to leave the
                // collected lists as they are.
                auto in = devices->Enter(peer);
                On<TreasureChest>(peer, fixed)->Local_OnInteract(player[peer]);
            }
            devices->RunFrames(10);
        }
    for (size_t peer = 0; peer < 3; ++peer) {
        // Fatal, since the next lines read element 0.
        ASSERT_EQ(collected[peer].size(), 1u) << peer;
        EXPECT_EQ(collected[peer][0].playerID, player[peer].playerId());
        EXPECT_EQ(collected[peer][0].lootDataList, std::vector<const LootDataSO*>{&Shared().plain});
    }
    // Random loot is drawn once by the host: every peer shows the same.
    MoveAgent(2, {9, 9.3f, 0});
    {
        auto in = devices->Enter(2);
        On<TreasureChest>(2, random)->Local_OnInteract(player[2]);
    }
    devices->RunFrames(10);
    const auto shown = On<TreasureChest>(0, random)->LootDataList();
    // Without this check two empty lists would compare equal below and the test would pass with no
    // loot drawn.
    ASSERT_EQ(shown.size(), 1u);
    for (size_t peer = 1; peer < 3; ++peer)
        EXPECT_EQ(On<TreasureChest>(peer, random)->LootDataList(), shown) << peer;
}

}  // namespace
}  // namespace Quillmoor::Maps
