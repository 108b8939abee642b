// Item use in a mission between a host and a client, each on its own
// device: the client's character hands its fruit over when it spawns, the
// host's ledger decides every use the client's inventory asks for, and the
// client shows the host's count after a refusal.

#include "agents/AgentTemplates.h"
#include "agents/player/PlayerEffectController.h"
#include "agents/player/PlayerManager.h"
#include "agents/tests/AgentTestKit.h"
#include "backend/player/PlayerInventoryData.h"
#include "core/data/DataManager.h"
#include "core/data/EffectDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "inventory/InventoryManager.h"
#include "inventory/ItemEffectRequests.h"
#include "inventory/RoundItemLedger.h"
#include "inventory/tests/InventoryTestSupport.h"
#include "maps/tiles/ResourceDataSO.h"
#include "net/NetworkTemplates.h"
#include "net/RoomPlayer.h"
#include "net/context/GameContext.h"

namespace Quillmoor::Inventory {
namespace {

using Agents::PlayerEffectController;
using Models::EItemType;
using Models::EItemUsageType;

// Runs a host and a client as two devices and checks that the host's count, not the client's,
// decides which fruit is used. SetUp registers the templates, installs the ledger's static hooks
// and starts both peers; SpawnClientsCharacter then ties the client's inventory to its character
// through `through`. A use begins in ClientEats on the client and ends as an entry in `applied`
// when the item's effects are looked up. Peers answer each other only while frames run, so each
// request is followed by RunFrames before its outcome is checked. TearDown clears the hooks, which
// would otherwise reach into the next test.
constexpr const char* kLedgerPlayer = "InventoryTest.LedgerPlayer";
constexpr const char* kLedgerPlayers = "InventoryTest.LedgerPlayers";

// The local player character's item requests, as the player links make them.
struct ThroughCharacter final : IItemEffectRequests {
    // Null until SpawnClientsCharacter sets it. The request below uses it unchecked, so a test
    // spawns the character before it eats.
    PlayerEffectController* controller = nullptr;
    void RPC_TEMPORARY_TriggerItemUsageEffect(const std::string& itemId, EItemUsageType type,
                                              std::function<void(bool, int32_t)> answered) override {
        // The callback is passed on whole: the answer comes to the inventory from the controller,
        // and nothing is decided here.
        controller->Local_RequestItemUsageEffect(itemId, type, std::move(answered));
    }
};

// Shared setup of two peers. Enter makes a device the current one for as long as its return value
// lives, which is why many steps sit in their own small block.
struct RoundLedger : Agents::testing::DevicesFixture {
    // Indexes into `peers`; they must match the order of the modes given to StartPeers in SetUp.
    static constexpr size_t kHost = 0, kClient = 1;
    // Owned here and shared by both devices, whose DataManagers hold plain pointers. The
    // unique_ptr keeps each item at its address while the vector grows.
    std::vector<std::unique_ptr<ItemDataSO>> items;
    // Exists on the client alone; the host has a ledger but no inventory of its own in these
    // tests.
    InventoryManager* inventory = nullptr;
    ThroughCharacter through;
    std::vector<std::string> applied;  // on the host, in order
    // Network id of the client's character, set by SpawnClientsCharacter. Each peer finds its own
    // copy by it, so a pointer from one peer is not used on the other.
    loom::net::NetworkId id = 0;

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is a singleton that outlives the fixture, so from the second test on the
        // template is already there.
        if (!registry.Has(kLedgerPlayer))
            registry.Register(kLedgerPlayer, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::AgentDirection>();
                root.AddComponent<Agents::AgentFSM>();
                root.AddComponent<Agents::testing::TestPlayerAgent>();
                root.AddComponent<PlayerEffectController>();
            });
        if (!registry.Has(kLedgerPlayers))
            registry.Register(kLedgerPlayers, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
        // Comes before any character spawns, because the hand-over of the client's fruit is
        // triggered by the spawn.
        InstallRoundItemLedger();
        // The lookup of an item's effects serves as the record of a use. It returns no effects, so
        // a use leaves nothing behind but its entry in `applied`.
        PlayerEffectController::catalogue.itemUsageEffects = [this](const std::string& item, EItemUsageType) {
            applied.push_back(item);
            return std::vector<EffectSO*>{};
        };
        Networking::RegisterNetworkTemplates();
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        // One fruit with duration 0 and one that takes 2 seconds to eat, so both the immediate and
        // the delayed path are run.
        for (auto [name, duration] : {std::pair{"FRUIT_Instant", 0.0f}, std::pair{"FRUIT_Timed", 2.0f}}) {
            auto& item = items.emplace_back(std::make_unique<ItemDataSO>());
            item->itemId = name;
            item->_itemType = EItemType::Fruit;
            item->_useDuration = duration;
            item->_itemUsages.push_back(ItemUsage{EItemUsageType::Use, {}});
        }
        // Each device gets its own DataManager, since the host and the client both look items up
        // by id.
        for (size_t peer : {kHost, kClient}) {
            auto in = devices->Enter(peer);
            auto* data = loom::GameObject::Create("Data")->AddComponent<DataManager>();
            for (auto& item : items) data->_localItems.push_back(item.get());
        }
        auto in = devices->Enter(kClient);
        inventory = loom::GameObject::Create("Inventory")->AddComponent<InventoryManager>();
        // Points at a member of this fixture, so TearDown has to clear it, again with the client
        // entered.
        LocalPlayerItemEffects::Instance = &through;
    }
    void TearDown() override {
        // The lookup set in SetUp captures `this`; left in place it would point to a destroyed
        // fixture.
        PlayerEffectController::catalogue = {};
        PlayerEffectController::decideItemUse = nullptr;
        PlayerEffectController::localUsableItems = nullptr;
        PlayerEffectController::openItemCount = nullptr;
        PlayerEffectController::receiveItemHandOver = nullptr;
        Agents::RoomResetExtension = nullptr;
        Networking::RoomPlayer::serverFruitCount = nullptr;
        Networking::RoomPlayer::localFruitStacks = nullptr;
        auto in = devices->Enter(kClient);
        LocalPlayerItemEffects::Instance = nullptr;
    }
    // Spawns the character on the host for the client's player, then finds the client's copy and
    // connects `through` to it. The player reference has to be read on the client first, as only
    // that runner's localPlayer is the client.
    void SpawnClientsCharacter() {
        loom::net::PlayerRef client;
        {
            auto in = devices->Enter(kClient);
            client = peers[kClient].runner->localPlayer();
        }
        id = Spawn(kHost, kLedgerPlayer, client)->id();
        // Gives the spawn time to reach the client; without these frames FindObject below would
        // have no copy to return.
        devices->RunFrames(20);
        auto in = devices->Enter(kClient);
        through.controller = peers[kClient].runner->FindObject(id)->GetComponent<PlayerEffectController>();
    }
    // The ledger belongs to a runner, so it is looked up from the host's runner on each call.
    ItemUseLedger& HostLedger() { return RoundItemLedger::Of(*peers[kHost].runner).Ledger(); }
    loom::net::PlayerRef ClientPlayer() {
        auto in = devices->Enter(kClient);
        return peers[kClient].runner->localPlayer();
    }
    // The item must already have an entry, because the result of Find is not checked. An item
    // eaten down to zero keeps its entry and reads as 0. The parameter hides the fixture's `id`.
    int32_t ClientShows(const std::string& id) {
        auto in = devices->Enter(kClient);
        return inventory->FruitResourceItems().Find(id)->Amount();
    }
    // True says only that the client started the use, not that the host agreed: the refused use in
    // the first test returns true as well.
    bool ClientEats() {
        auto in = devices->Enter(kClient);
        return inventory->Local_TryUseSelectedFruit(true, nullptr);
    }
    // The client's account fetch: its fruit, as a document brings them.
    void ClientLoadsFruit(const std::map<std::string, int32_t>& fruit) {
        auto in = devices->Enter(kClient);
        auto document = std::make_shared<APIInventorySchemaV2>();
        // The section is optional, and it has to be filled in before it is dereferenced below.
        document->resource_inventories.emplace();
        for (const auto& [id, count] : fruit)
            (*document->resource_inventories)["Fruit"][id] = ResourceInventoryItem{id, count};
        // The event names the one section that the document carries, so the inventory is told just
        // what changed.
        inventory->OnInventoryListUpdateFromServer(InventoryListUpdateFromServerEvent{
            document, std::vector<APIInventorySchemaV2::InventoryType>{
                          APIInventorySchemaV2::InventoryType::resource_inventories}});
    }
};

// Follows one ledger through a whole round. The host's counts for instant and timed fruit go from
// 1/1 to 0/1 after the first use, stay there through the refusal, and reach 0/0 after the timed
// fruit.
TEST_F(RoundLedger, TheHostAppliesTheClientsHandedOverFruitAndRefusesOneMore) {
    ClientLoadsFruit({{"FRUIT_Instant", 1}, {"FRUIT_Timed", 1}});
    SpawnClientsCharacter();
    const int32_t client = ClientPlayer().playerId();
    {
        auto in = devices->Enter(kHost);
        EXPECT_EQ(HostLedger().Report(client),
                  (std::map<std::string, int32_t>{{"FRUIT_Instant", 1}, {"FRUIT_Timed", 1}}))
            << "handed over once, when the character spawned";
    }

    // The instant fruit is the selected one here, as the check of `applied` shows.
    ASSERT_TRUE(ClientEats());
    devices->RunFrames(20);
    EXPECT_EQ(applied, (std::vector<std::string>{"FRUIT_Instant"}));
    EXPECT_EQ(ClientShows("FRUIT_Instant"), 0);

    // The client believes it holds another: the host refuses it, and the
    // client shows the host's count again.
    {
        auto in = devices->Enter(kClient);
        // Changes the client's count alone. The host's ledger still says 0, which makes the two
        // disagree.
        inventory->SetItemAmountInResourceInventory("FRUIT_Instant", 1);
    }
    {
        auto in = devices->Enter(kHost);
        // Opened before the use, so that the warning logged while the frames run is caught.
        loom::ScopedLogCapture capture;
        ASSERT_TRUE(ClientEats());
        devices->RunFrames(20);
        auto host = devices->Enter(kHost);
        EXPECT_TRUE(capture->Contains(loom::LogLevel::Warning, "without holding one"));
    }
    // Still one entry: the refused use never got as far as the effect lookup.
    EXPECT_EQ(applied.size(), 1u) << "a third fruit with two handed over";
    EXPECT_EQ(ClientShows("FRUIT_Instant"), 0);

    // A fetch puts the timed fruit in front; eaten over its two seconds.
    {
        auto in = devices->Enter(kClient);
        auto document = std::make_shared<APIInventorySchemaV2>();
        document->resource_inventories.emplace();
        (*document->resource_inventories)["Fruit"]["FRUIT_Timed"] = ResourceInventoryItem{"FRUIT_Timed", 1};
        // Brings a single timed fruit. The ledger is not refilled by it; the use below is granted
        // from the 1 handed over at the spawn.
        inventory->OnInventoryListUpdateFromServer(InventoryListUpdateFromServerEvent{
            document, std::vector<APIInventorySchemaV2::InventoryType>{
                          APIInventorySchemaV2::InventoryType::resource_inventories}});
    }
    ASSERT_TRUE(ClientEats());
    // The use lasts two seconds, so it needs far more frames than the 20 that suffice for an
    // instant one.
    devices->RunFrames(200);
    EXPECT_EQ(applied, (std::vector<std::string>{"FRUIT_Instant", "FRUIT_Timed"}));
    {
        auto in = devices->Enter(kHost);
        EXPECT_EQ(HostLedger().Count(client, "FRUIT_Timed"), 0);
    }

    // At the round's end the client claims five; the host keeps its count.
    const loom::net::NetworkId roomPlayer = Spawn(kHost, "RoomPlayer", ClientPlayer())->id();
    // The room player must exist on the client before the client can report through it.
    devices->RunFrames(20);
    {
        auto in = devices->Enter(kClient);
        peers[kClient]
            .runner->FindObject(roomPlayer)
            ->GetComponent<Networking::RoomPlayer>()
            ->ClientUpdateFruitsToServer({{"FRUIT_Instant", 5}});
    }
    devices->RunFrames(20);
    auto in = devices->Enter(kHost);
    auto* reported = peers[kHost].runner->FindObject(roomPlayer)->GetComponent<Networking::RoomPlayer>();
    // Proves that the client's report arrived; without this check, the zeros below could not be
    // told from a claim that was never received.
    EXPECT_TRUE(reported->UpdatedFruitData());
    std::map<std::string, int32_t> fruits;
    for (const auto& [id, quantity] : reported->Server_Fruits()) fruits[id] = quantity.quantity;
    // The claimed 5 is replaced by the ledger's 0, and the timed fruit is listed although the
    // client did not mention it.
    EXPECT_EQ(fruits, (std::map<std::string, int32_t>{{"FRUIT_Instant", 0}, {"FRUIT_Timed", 0}}));
}

// The client's inventory arrives after its character spawned: the hand-over
// waits for it, once, and the fruit it brings can be eaten.
TEST_F(RoundLedger, AnInventoryLoadedAfterTheSpawnIsHandedOverThenAndItsFruitIsEaten) {
    // The reverse order of the first test: the character is there before any fruit is loaded.
    SpawnClientsCharacter();
    const int32_t client = ClientPlayer().playerId();
    {
        auto in = devices->Enter(kHost);
        EXPECT_TRUE(HostLedger().Report(client).empty())
            << "nothing handed over before the inventory is there";
    }
    ClientLoadsFruit({{"FRUIT_Instant", 2}});
    devices->RunFrames(20);
    {
        auto in = devices->Enter(kHost);
        EXPECT_EQ(HostLedger().Report(client), (std::map<std::string, int32_t>{{"FRUIT_Instant", 2}}));
    }
    ASSERT_TRUE(ClientEats());
    devices->RunFrames(20);
    EXPECT_EQ(applied, (std::vector<std::string>{"FRUIT_Instant"}));
    // Two handed over less one eaten leaves 1 on the client, the same count the host is checked
    // for below.
    EXPECT_EQ(ClientShows("FRUIT_Instant"), 1);

    // A later fetch hands nothing over again: the host's count stands.
    ClientLoadsFruit({{"FRUIT_Instant", 9}});
    devices->RunFrames(20);
    auto in = devices->Enter(kHost);
    // With a second hand-over this would be 9 or more; 1 shows that the fetch changed only the
    // client's side.
    EXPECT_EQ(HostLedger().Count(client, "FRUIT_Instant"), 1);
}

// First runs a table of quests against one bush on the host, then uses a fruit with an empty
// ledger, once in a mission and once in a home space.
TEST_F(RoundLedger,
       DropsTheHostSawCollectedCountForEveryPlayerLessTheQuestsShareAndAResetOrAHomeSpaceCountsNothing) {
    SpawnClientsCharacter();
    const int32_t client = ClientPlayer().playerId();
    Maps::ResourceDataSO bush;
    test::ItemResolver resolver;
    {
        auto in = devices->Enter(kHost);
        loom::AssetResolver::SetCurrent(&resolver);
        auto* players = peers[kHost].runner->Spawn(kLedgerPlayers)->GetComponent<Agents::PlayerManager>();
        // Puts the character among the manager's players; collections are credited to those, not
        // to every spawned character.
        players->Server_AddPlayer(peers[kHost].runner->FindObject(id)->GetComponent<Agents::Agent>());
        // Two fruit and two stones the drops name; only the fruit are usable,
        // both are kept for the round's end.
        ItemDataSO stone;
        stone.itemId = "R_Flint";
        stone._itemType = EItemType::CommonReward;
        // Holds plain pointers, one of them to the local `stone`, so the resolver is taken out
        // again before this block ends.
        resolver.assets = {{"FRUIT_Instant", items[0].get()}, {"R_Flint", &stone}};
        for (const char* key : {"FRUIT_Instant", "R_Flint"}) {
            Maps::ItemDrop drop;
            drop.itemData = loom::AssetRef<ItemDataSO>(key);
            drop.ItemCount = 2;
            bush.ItemDrops.push_back(drop);
        }
        // The quest is asked once per drop with the count from before the
        // collection (a quest that needs 3 of an item of which 2 were
        // collected takes 1 of these 2); what it leaves is every player's.
        struct Share {
            const char* what;
            std::function<int32_t(const std::string&, int32_t)> amountLeft;
            int32_t fruitKept, stonesKept;
            std::vector<std::string> asked;
        };
        std::vector<std::string> asked;
        auto quest = [&asked](const char* needs, int32_t collectedBefore, int32_t required) {
            return [&asked, needs, collectedBefore, required](const std::string& id, int32_t amount) {
                asked.push_back(id);
                return id == needs ? amount + collectedBefore - required : amount;
            };
        };
        // In the order of the bush's drops, since the comparison with `asked` is by position.
        const std::vector<std::string> both = {"FRUIT_Instant", "R_Flint"};
        for (const Share& c : {Share{"no quest", nullptr, 2, 2, {}},
                               Share{"a quest takes one fruit", quest("FRUIT_Instant", 2, 3), 1, 2, both},
                               Share{"a quest takes both fruit", quest("FRUIT_Instant", 0, 3), 0, 2, both},
                               Share{"a met quest takes none", quest("FRUIT_Instant", 3, 3), 2, 2, both},
                               Share{"a quest takes one stone", quest("R_Flint", 2, 3), 2, 1, both}}) {
            asked.clear();
            RoundItemLedger::amountLeftAfterQuest = c.amountLeft;
            CreditCollectedResource(*peers[kHost].runner, "SpaceRuinsCrop", &bush);
            // A static hook, cleared right after the one collection so that it cannot affect the
            // next case.
            RoundItemLedger::amountLeftAfterQuest = nullptr;
            const auto report = HostLedger().Report(client);
            // When a quest takes both fruit the report may lack the item or hold 0; either passes.
            EXPECT_EQ(report.count("FRUIT_Instant") ? report.at("FRUIT_Instant") : 0, c.fruitKept) << c.what;
            EXPECT_EQ(report.count("R_Flint"), 0u) << c.what << ": a stone is not usable";
            std::map<std::string, int32_t> kept = {{"R_Flint", c.stonesKept}};
            // CollectedItems is compared as a whole map and must have no entry for an item of
            // which nothing was kept.
            if (c.fruitKept) kept["FRUIT_Instant"] = c.fruitKept;
            EXPECT_EQ(RoundItemLedger::Of(*peers[kHost].runner).CollectedItems(client), kept) << c.what;
            EXPECT_EQ(ServerCollectedItems(*peers[kHost].runner, ClientPlayer()), kept)
                << c.what << ": the round's end reports what the player kept";
            EXPECT_EQ(asked, c.asked) << c.what << ": asked about each drop, as a device asks";
            EXPECT_EQ(ServerCollectedResources(*peers[kHost].runner, ClientPlayer()),
                      (std::map<std::string, int32_t>{{"SpaceRuinsCrop", 1}}))
                << c.what << ": the bush counts however much the quest takes";
            // The next map of the room starts from nothing.
            ASSERT_TRUE(Agents::RoomResetExtension);
            // Also separates the cases: without the reset the second one would find 2 + 1 = 3
            // fruit instead of 1.
            Agents::RoomResetExtension(*peers[kHost].runner);
            EXPECT_TRUE(HostLedger().Report(client).empty());
            EXPECT_TRUE(RoundItemLedger::Of(*peers[kHost].runner).CollectedItems(client).empty());
            // An empty map, not nullopt: the runner is still a mission and has a report, with
            // nothing in it.
            EXPECT_EQ(ServerCollectedResources(*peers[kHost].runner, ClientPlayer()),
                      (std::map<std::string, int32_t>{}));
        }
        loom::AssetResolver::SetCurrent(nullptr);
    }
    // With the ledger empty, a mission runner refuses the use; the same
    // runner as a home space applies it uncounted.
    struct Case {
        bool mission;
        std::vector<std::string> applied;
    };
    // The mission comes first because the home space case re-registers the runner and does not put
    // it back.
    for (const Case& c : {Case{true, {}}, Case{false, {"FRUIT_Instant"}}}) {
        applied.clear();
        if (!c.mission) {
            auto in = devices->Enter(kHost);
            // The runner and its ledger stay the same; only the session type it is registered
            // under changes, and that decides whether uses are counted.
            Maps::Models::GameContext::RemoveGameSessionRunner(EGameSessionType::MainGame);
            Maps::Models::GameContext::AddGameSessionRunner(EGameSessionType::HomeSpace,
                                                            peers[kHost].runner.Get());
        }
        {
            auto in = devices->Enter(kClient);
            // Gives the client a fruit to ask with while the ledger stays empty, so the outcome
            // depends on the session type alone.
            inventory->SetItemAmountInResourceInventory("FRUIT_Instant", 1);
        }
        ASSERT_TRUE(ClientEats());
        devices->RunFrames(20);
        EXPECT_EQ(applied, c.applied) << (c.mission ? "mission" : "home space");
    }
}

// A collection counts for the players whose characters are in the room
// then: one that comes in later is not reported the resources before it,
// and a home space reports nothing of its own.
TEST_F(RoundLedger, CollectedResourcesCountForThePlayersInTheRoomThenAndOnlyInAMission) {
    // The character is spawned but not yet added to a PlayerManager, which is what the first
    // collection below relies on.
    SpawnClientsCharacter();
    const loom::net::PlayerRef client = ClientPlayer();
    auto in = devices->Enter(kHost);
    loom::net::NetworkRunner& host = *peers[kHost].runner;
    auto* players = host.Spawn(kLedgerPlayers)->GetComponent<Agents::PlayerManager>();
    Maps::ResourceDataSO stone;  // drops nothing the ledger holds
    CreditCollectedResource(host, "VelkStone", &stone);
    EXPECT_EQ(ServerCollectedResources(host, client), (std::map<std::string, int32_t>{}))
        << "collected before the client's character came in";
    players->Server_AddPlayer(host.FindObject(id)->GetComponent<Agents::Agent>());
    for (const char* kind : {"VelkStone", "Glass", "VelkStone"}) CreditCollectedResource(host, kind, &stone);
    // No resource data at all: the kind is still counted, which brings Glass to 2 beside the two
    // VelkStone.
    CreditCollectedResource(host, "Glass", nullptr);
    EXPECT_EQ(ServerCollectedResources(host, client),
              (std::map<std::string, int32_t>{{"VelkStone", 2}, {"Glass", 2}}));
    EXPECT_TRUE(HostLedger().Report(client.playerId()).empty()) << "no item came with them";
    Maps::Models::GameContext::RemoveGameSessionRunner(EGameSessionType::MainGame);
    Maps::Models::GameContext::AddGameSessionRunner(EGameSessionType::HomeSpace, &host);
    CreditCollectedResource(host, "Glass", &stone);
    // Nullopt differs from the empty map expected earlier: that one is a report of nothing
    // collected, this one is no report.
    EXPECT_EQ(ServerCollectedResources(host, client), std::nullopt) << "a home space has no round report";
    EXPECT_EQ(ServerCollectedItems(host, client), std::nullopt);
}

// Needs no character and no host: the hook reads the inventory of the device that is entered.
TEST_F(RoundLedger, TheRoundsEndReportsThisPeersFruitStacksOnePerItem) {
    auto in = devices->Enter(kClient);
    inventory->AddItemToResourceInventory("FRUIT_Instant", 2);
    inventory->AddItemToResourceInventory("FRUIT_Timed", 1);
    // Stops the test here if the hook is unset, since calling an empty std::function throws.
    ASSERT_TRUE(Networking::RoomPlayer::localFruitStacks) << "installed with the ledger";
    std::map<std::string, int32_t> reported;
    for (const auto& stack : Networking::RoomPlayer::localFruitStacks()) {
        // Checked before the assignment, which would silently overwrite a second stack of the same
        // item.
        EXPECT_EQ(reported.count(stack.itemId), 0u) << "one stack per item id: " << stack.itemId;
        reported[stack.itemId] = stack.amount;
    }
    EXPECT_EQ(reported, (std::map<std::string, int32_t>{{"FRUIT_Instant", 2}, {"FRUIT_Timed", 1}}));
}

}  // namespace
}  // namespace Quillmoor::Inventory
