/*
 * Runs the inventory manager against server documents, rewards, chest loot, drags, weapon swaps,
 * fruit use, crafting and a table loaded from disk. The tests call the manager or publish on the
 * fixture's hub, then read the slots, the resource dictionaries and the order of the logged
 * events. Item uses go to whatever LocalPlayerItemEffects::Instance points at: a fake that answers
 * by a flag, or a link to an item use ledger that answers on a later frame. Anything replacing
 * that pointer must be in place before the use starts.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/content/AddressablesManager.h"
#include "core/data/DataAssetTypes.h"
#include "core/data/EffectDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "inventory/CraftingManager.h"
#include "inventory/InventoryManager.h"
#include "inventory/ItemUseLedger.h"
#include "inventory/tests/InventoryTestSupport.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Log.h"

using namespace Quillmoor;
using namespace Quillmoor::test;
using Quillmoor::Inventory::CraftingManager;
using Quillmoor::Inventory::InventoryManager;

namespace {

class Manager : public ItemFixture {
protected:
    // The base fixture comes first, since the manager needs what it sets up. One frame then lets
    // the manager start, and the log is cleared last so that a test sees the events of its own
    // steps alone.
    void SetUp() override {
        ItemFixture::SetUp();
        manager = loom::GameObject::Create("Inventory")->AddComponent<InventoryManager>();
        engine.RunFrame();
        backpack = manager->GetInventoryList("Backpack");
        toolbar = manager->GetInventoryList("Toolbar");
        Inventory::LocalPlayerItemEffects::Instance = &effects;
        log.events.clear();
    }
    // Undoes SetUp in reverse: the manager goes first, then the base fixture it was running on.
    void TearDown() override {
        loom::Object::Destroy(manager->gameObject());
        ItemFixture::TearDown();
    }
    // Hands the document straight to the manager's handler. `types` names the parts that changed;
    // a part that is filled in but not named must not be applied.
    void Update(std::vector<InventoryType> types, APIInventorySchemaV2 d) {
        manager->OnInventoryListUpdateFromServer(InventoryListUpdateFromServerEvent{
            std::make_shared<APIInventorySchemaV2>(std::move(d)), std::move(types)});
    }
    // Builds the nested form kind, then id, then entry. The id is both the key and a field of the
    // entry, so the two always agree here.
    static ResourceInventories Resources(std::string kind,
                                         std::vector<std::pair<std::string, int32_t>> entries) {
        ResourceInventories r;
        for (auto& [id, q] : entries) r[kind][id] = ResourceInventoryItem{id, q};
        return r;
    }
    InventoryManager* manager = nullptr;
    InventoryList* backpack = nullptr;
    InventoryList* toolbar = nullptr;
    FakeItemEffects effects;
};

TEST_F(Manager, DocumentUpdatesStartOnlyWithListsOrResourcesAndAnnounceInOrder) {
    APIInventorySchemaV2 d;
    d.fragment = std::map<std::string, int32_t>{{"F_Mirel_3", 2}, {"NoUnderscore", 4}};
    d.essence = std::map<std::string, int32_t>{{"E_Fire", 5}};
    // Fragments alone do not start an update, although the document holds them: no event is logged
    // and the dictionary stays empty. The same data is taken in further down, once lists and
    // resources come with it.
    Update({InventoryType::fragment}, d);
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(manager->FragmentResourceItems().empty());

    // Of the three entries, one has an amount of 0 and one has an id without a definition, so a
    // single fruit is left.
    d.resource_inventories = Resources("Fruit", {{"FRUIT_Timed", 3}, {"FRUIT_Instant", 0}, {"NOPE", 2}});
    // The lists are an optional part of the document, so the map has to be created before entries
    // are written through it.
    d.inventories.emplace();
    (*d.inventories)["Backpack"] = {APIInventorySchemaV2::Item{"A", 4, 2, {}, {}}};
    (*d.inventories)["atm-7"] = {APIInventorySchemaV2::Item{"B", 1, 0, {}, {}}};
    Update({InventoryType::inventories, InventoryType::resource_inventories, InventoryType::fragment,
            InventoryType::essence},
           d);
    // The slot events before these four are left out of the comparison. The subtraction needs at
    // least four logged events to be valid.
    std::vector<std::string> tail(log.events.end() - 4, log.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Check", "Complete", "Page", "Selected:Toolbar:0"}));
    EXPECT_EQ(backpack->SlotAt(2)->Amount(), 4);
    // The manager has no list of this name until the document brings one. It gets 24 slots, not a
    // size taken from its single entry.
    ASSERT_NE(manager->GetInventoryList("atm-7"), nullptr);
    EXPECT_EQ(manager->GetInventoryList("atm-7")->SlotCount(), 24);
    EXPECT_EQ(manager->FruitResourceItems().size(), 1u) << "0 and unknown entries are skipped";
    // The name between the underscores picks the definition, so F_Mirel_3 ends up under
    // FRAGMENT_Mirel, and E_Fire under ESSENCE_Fire.
    EXPECT_NE(manager->FragmentResourceItems().Find("FRAGMENT_Mirel"), nullptr);
    EXPECT_NE(manager->EssenceResourceItems().Find("ESSENCE_Fire"), nullptr);
}

TEST_F(Manager, RewardsFindTheirDictionaryAndSetAndAddGuardTheirAmounts) {
    Update({InventoryType::resource_inventories}, [&] {
        APIInventorySchemaV2 d;
        d.resource_inventories = Resources("Fruit", {{"FRUIT_Timed", 1}});
        return d;
    }());
    // A reward is added to what is held, 1 + 5 = 6, and does not replace it.
    manager->OnResourceInventoryListUpdateByItemID("FRUIT_Timed", 5);
    EXPECT_EQ(manager->FruitResourceItems().Find("FRUIT_Timed")->Amount(), 6);
    manager->OnResourceInventoryListUpdateByItemID("FRUIT_Instant", 2);
    EXPECT_EQ(manager->FruitResourceItems().size(), 2u);
    // The order matters because using the selected fruit takes the front entry; a reward for a new
    // fruit must not change which one is next.
    EXPECT_EQ(manager->FruitResourceItems().front().first, "FRUIT_Timed") << "insertion order is kept";
    manager->OnResourceInventoryListUpdateByItemID("EXP_001", 3);
    EXPECT_TRUE(manager->ExpResourceItems().empty()) << "rewards of EXP get no dictionary entry";
    manager->OnResourceInventoryListUpdateByItemID("FRUIT_Timed", 0);
    EXPECT_EQ(manager->FruitResourceItems().Find("FRUIT_Timed")->Amount(), 6);

    // Setting 0 is allowed and leaves the entry in the dictionary with nothing in it, while a
    // negative amount, tried at the end, is not stored.
    manager->SetItemAmountInResourceInventory("FRUIT_Timed", 0);
    EXPECT_EQ(manager->FruitResourceItems().Find("FRUIT_Timed")->Amount(), 0);
    manager->AddItemToResourceInventory("FRUIT_Timed", 0);
    EXPECT_EQ(manager->FruitResourceItems().Find("FRUIT_Timed")->Amount(), 0);
    // The direct call does create an entry for EXP, unlike the reward path above.
    manager->AddItemToResourceInventory("EXP_001", 4);
    EXPECT_EQ(manager->ExpResourceItems().Find("EXP_001")->Amount(), 4);
    manager->SetItemAmountInResourceInventory("FRUIT_Timed", -1);
    EXPECT_EQ(manager->FruitResourceItems().Find("FRUIT_Timed")->Amount(), 0);
}

TEST_F(Manager, CollectedItemsCapEntriesAtTheMaximumAndGoWhollyToThePlayerWithoutAHook) {
    // 1200 is split into a full entry of 999 and the remaining 201. The next 10 go to the entry
    // that still has room, giving 211, and open no third one.
    manager->AddCollectedDrops("Bush", {{A, 1200}});
    ASSERT_EQ(manager->CollectedItems().size(), 2u);
    EXPECT_EQ(manager->CollectedItems()[0].Amount, 999);
    EXPECT_EQ(manager->CollectedItems()[1].Amount, 201);
    manager->AddCollectedDrops("Bush", {{A, 10}});
    EXPECT_EQ(manager->CollectedItems()[1].Amount, 211);

    // A drop without an item is skipped, and the fruit goes into the fruit dictionary, where it
    // can be used.
    manager->AddCollectedDrops("Tree", {{Timed, 2}, {nullptr, 4}});
    EXPECT_EQ(manager->FruitResourceItems().Find("FRUIT_Timed")->Amount(), 2);
    EXPECT_EQ(log.Count("UseItem"), 1u);
    // The hook returns what is left for the player and is asked for each drop on its own: 2 gives
    // 0 and 3 gives 1, so the 2 fruit held become 3. Asked once for the sum of 5, it would have
    // left 3 more and made 5.
    manager->SetCollectedItemHook([](const std::string&, int32_t amount) { return amount - 2; });
    manager->AddCollectedDrops("Tree", {{Timed, 2}, {Timed, 3}});
    EXPECT_EQ(manager->FruitResourceItems().Find("FRUIT_Timed")->Amount(), 3);

    hub->Publish(MessageHubEvents::LeaveHomeSpaceEvent{});
    EXPECT_TRUE(manager->CollectedItems().empty());
}

TEST_F(Manager, ChestLootTopsUpThenFillsAndKeepsTheRestInTheGeneralInventory) {
    toolbar->AddNewItemByIndex(A, 5, 0);
    LootDataSO loot, empty;
    loot._lootItemData = AssetRef<ItemDataSO>("A");
    loot._lootCount = 30;
    // The loot without an item is passed over. Of the 30 A, 5 top up slot 0 and 25 fill the next
    // three slots as 10, 10 and 5, so the backpack gets none.
    hub->Publish(CollectedTreasureChestItemEvent{"Chest", {&empty, &loot}, 0});
    EXPECT_EQ(Slots(*toolbar), (std::vector<std::string>{"A10", "A10", "A10", "A5", "-", "-", "-", "-"}));
    EXPECT_EQ(backpack->ItemCount(), 0);

    // Full toolbar and backpack: the rest is returned, and chest loot goes
    // on into the general inventory.
    toolbar->TryToAddItem(B, 1000);
    backpack->TryToAddItem(B, 1000);
    // The return value is the part that did not fit, here all 7, the opposite of TryToAddItem,
    // which returns what was taken in.
    EXPECT_EQ(manager->AddItemToToolbarOrBackpack(C, 7), 7);
    loot._lootItemData = AssetRef<ItemDataSO>("C");
    loot._lootCount = 12;
    hub->Publish(CollectedTreasureChestItemEvent{"Chest", {&loot}, 0});
    EXPECT_EQ(manager->GetInventoryList("Inventory_1")->CheckItemAmount("C"), 12);
}

TEST_F(Manager, DragsMoveStackObjectsAndACancelMergesWhenTheSourceWasFilled) {
    backpack->AddNewItemByIndex(A, 6, 0);
    StackSlot original = backpack->SlotAt(0);
    // An amount of -1 takes the whole stack, and the object itself moves to the drag. Copying it
    // would break the comparisons with `original` here and after the drop.
    manager->StartDragItem("Backpack", 0, -1);
    EXPECT_EQ(manager->DragItem(), original) << "the whole stack object is dragged";
    EXPECT_EQ(backpack->SlotAt(0), nullptr);
    manager->DropItem("Toolbar", 3, -1);
    EXPECT_EQ(toolbar->SlotAt(3), original);
    EXPECT_EQ(log.events.back(), "Drag::0");

    // Taking 2 of the 6 splits the stack: 4 stay in the slot and the drag holds the other 2.
    manager->StartDragItem("Toolbar", 3, 2);
    EXPECT_EQ(toolbar->SlotAt(3)->Amount(), 4);
    EXPECT_EQ(log.events.back(), "Drag:A:2");
    toolbar->AddNewItemByIndex(B, 1, 3);  // nothing: the slot is taken
    // Clearing the slot throws away the 4 A left there, so the 2 being dragged are the last A when
    // B takes the slot.
    toolbar->RemoveItemByIndex(3);
    toolbar->AddNewItemByIndex(B, 1, 3);  // the source slot is filled meanwhile
    // Slot 3 now holds B, so the dragged A cannot go back to where it came from. The cancel has to
    // find another place in the toolbar, or the 2 would be lost.
    manager->CancelDragItem(true);
    EXPECT_FALSE(manager->IsDraggingItem());
    EXPECT_EQ(toolbar->CheckItemAmount("A"), 2) << "the dragged stack went elsewhere in its list";
    EXPECT_EQ(log.events.back(), "Drag::0");
}

TEST_F(Manager, OnChainItemsAreRebuiltFromTheirReferencesWithEveryListUpdate) {
    // The id chain-a is listed twice on purpose, with A before C, to show which reference counts.
    manager->onChainIdItemReferences = {{"chain-a", A}, {"chain-b", B}, {"chain-a", C}};
    auto onChain = [this] {
        // Each stack is written as id, amount, slash and maximum, so the check also covers the
        // maximum given to on-chain stacks.
        std::vector<std::string> out;
        for (const auto& s : manager->OnChainItems())
            out.push_back(s->ItemData()->ItemID() + std::to_string(s->Amount()) + "/" +
                          std::to_string(s->MaxAmount()));
        return out;
    };
    APIInventorySchemaV2 d;
    d.on_chain_inventory = std::map<std::string, int32_t>{{"chain-a", 3}, {"chain-b", -2}, {"unknown", 4}};
    Update({InventoryType::on_chain_inventory}, d);
    EXPECT_TRUE(manager->OnChainItems().empty()) << "no lists or resources in the update: nothing changes";

    // An empty resource part is enough to let the update through, which is why it is created
    // without entries.
    d.resource_inventories.emplace();
    Update({InventoryType::resource_inventories, InventoryType::on_chain_inventory}, d);
    EXPECT_EQ(onChain(), (std::vector<std::string>{"A3/2147483647"}))
        << "the first reference wins; a negative count and an id without a reference are skipped";

    d.on_chain_inventory = std::map<std::string, int32_t>{{"chain-b", 7}};
    Update({InventoryType::resource_inventories, InventoryType::on_chain_inventory}, d);
    EXPECT_EQ(onChain(), (std::vector<std::string>{"B7/2147483647"})) << "rebuilt, not appended";
    Update({InventoryType::resource_inventories}, d);
    EXPECT_EQ(onChain(), (std::vector<std::string>{"B7/2147483647"}))
        << "kept when the update does not name them";
}

TEST_F(Manager, AWeaponSwapExchangesCopiesWithTheTargetsFirstSlotAndAnnouncesBoth) {
    // The effect counts its triggers, so a second equip or a missing one shows in the number.
    struct Equip final : EffectSO {
        int triggered = 0;
        void Network_OnTrigger(IEffectContext&) override { ++triggered; }
    } equip;
    // The usage on A holds a key and not the effect itself, so the resolver has to know the key
    // before the swap triggers it.
    resolver.assets["equip-effect"] = &equip;
    A->_itemUsages.push_back(ItemUsage{EItemUsageType::Equip, {loom::AssetRef<EffectSO>("equip-effect")}});
    backpack->AddNewItemByIndex(A, 4, 2);
    toolbar->AddNewItemByIndex(B, 1, 0);
    // Holding the old stack keeps its memory in use, so a different address later really means a
    // different object.
    const StackSlot before = backpack->SlotAt(2);
    log.events.clear();
    // Slot 2 of the backpack trades places with slot 0 of the toolbar, so A4 and B1 change sides.
    // Each side is announced once, or a screen showing one of them would keep the old item.
    manager->Local_SwapWeaponItem("Backpack", 2, "Toolbar");
    EXPECT_EQ(Slots(*toolbar)[0], "A4");
    EXPECT_EQ(Slots(*backpack)[2], "B1");
    EXPECT_NE(toolbar->SlotAt(0), before) << "a copy, not the same stack object";
    EXPECT_EQ(toolbar->SlotAt(0)->MaxAmount(), A->StackAmountMax());
    EXPECT_EQ(log.Count("Slot:Toolbar:0"), 1u);
    EXPECT_EQ(log.Count("Slot:Backpack:2"), 1u);
    EXPECT_EQ(equip.triggered, 1) << "the weapon now first is equipped";

    // Into an empty first slot the source is left empty; an empty source,
    // or a list that does not exist, changes nothing.
    toolbar->RemoveItemByIndex(0);
    // The first swap left B1 in the backpack, and the toolbar's slot has just been cleared, so
    // this one moves B over and puts nothing back.
    manager->Local_SwapWeaponItem("Backpack", 2, "Toolbar");
    EXPECT_EQ(Slots(*toolbar)[0], "B1");
    EXPECT_EQ(Slots(*backpack)[2], "-");
    const auto lists = std::make_pair(Slots(*backpack), Slots(*toolbar));
    log.events.clear();
    manager->Local_SwapWeaponItem("Backpack", 2, "Toolbar");
    manager->Local_SwapWeaponItem("Backpack", 0, "Nowhere");
    EXPECT_EQ(std::make_pair(Slots(*backpack), Slots(*toolbar)), lists);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(equip.triggered, 1) << "B has no equip usage; nothing moved after it";
}

TEST_F(Manager, AnInstantFruitIsEatenAtOnceAndAnEmptyOneIsRefused) {
    manager->AddItemToResourceInventory("FRUIT_Instant", 3);
    // The fake answers within the call, so the spent fruit and both events can be checked without
    // running a frame.
    EXPECT_TRUE(manager->Local_TryUseSelectedFruit(true, nullptr));
    EXPECT_EQ(manager->FruitResourceItems().front().second->Amount(), 2);
    EXPECT_EQ(log.events, (std::vector<std::string>{"UseItem", "Consumed:FRUIT_Instant"}));
    EXPECT_EQ(effects.asked, (std::vector<std::string>{"FRUIT_Instant"}));

    effects.applies = false;
    // True means that the use was taken up, not that it had an effect: the refused fruit is back
    // and the count is still 2.
    EXPECT_TRUE(manager->Local_TryUseSelectedFruit(true, nullptr));
    EXPECT_EQ(manager->FruitResourceItems().front().second->Amount(), 2) << "a refused use is given back";

    manager->SetItemAmountInResourceInventory("FRUIT_Instant", 0);
    // The entry is still at the front with an amount of 0, so the amount has to be checked before
    // the effects are asked; the number of requests stays at 2.
    EXPECT_FALSE(manager->Local_TryUseSelectedFruit(true, nullptr));
    EXPECT_EQ(effects.asked.size(), 2u);
    EXPECT_TRUE(manager->Local_TryUseSelectedFruit(false, nullptr)) << "a stop without a use is taken";
}

TEST_F(Manager, ATimedFruitTakesEffectAfterItsDurationUnlessStopped) {
    manager->AddItemToResourceInventory("FRUIT_Timed", 3);
    std::vector<bool> progress;
    // The callback writes to a local list, and a timed use calls it again on a later frame, so the
    // list has to outlive the use.
    auto onUsing = [&](bool using_, const ItemDataSO*) { progress.push_back(using_); };

    EXPECT_TRUE(manager->Local_TryUseSelectedFruit(true, onUsing));
    EXPECT_FALSE(manager->Local_TryUseSelectedFruit(true, onUsing)) << "one use at a time";
    // The stop comes after 1 s, and the 2 s that follow go past the moment the first use would
    // have ended. A timer still running would have asked for the effect by then.
    engine.RunFrames(60, 1.0 / 60.0);
    EXPECT_TRUE(manager->Local_TryUseSelectedFruit(false, onUsing));
    engine.RunFrames(120, 1.0 / 60.0);
    EXPECT_TRUE(effects.asked.empty());
    EXPECT_EQ(manager->FruitResourceItems().front().second->Amount(), 3);
    EXPECT_EQ(log.events, (std::vector<std::string>{"UseLocal:true", "UseLocal:false"}));

    log.events.clear();
    EXPECT_TRUE(manager->Local_TryUseSelectedFruit(true, onUsing));
    // 130 frames are about 2.17 s, which is enough for the use to end on its own this time.
    engine.RunFrames(130, 1.0 / 60.0);
    EXPECT_EQ(effects.asked, (std::vector<std::string>{"FRUIT_Timed"}));
    EXPECT_EQ(manager->FruitResourceItems().front().second->Amount(), 2);
    // The use is reported as over before the effect is announced, so a listener does not see the
    // consumption while the item still counts as in use.
    EXPECT_EQ(log.events, (std::vector<std::string>{"UseLocal:true", "UseLocal:false", "UseItem",
                                                    "Consumed:FRUIT_Timed"}));
    // The first pair belongs to the stopped use and the second to the finished one; both ways of
    // ending must report false.
    EXPECT_EQ(progress, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(manager->IsUsingItem());
}

class Crafting : public Manager {
protected:
    // The base SetUp makes the manager that crafting is attached to. The recipe needs 2 A and 3 B
    // for 1 C, and it has to be in the list before Init, which appends a slot for each recipe.
    void SetUp() override {
        Manager::SetUp();
        recipe._product = ItemAmountPair{AssetRef<ItemDataSO>("C"), 1};
        recipe._ingredients = {ItemAmountPair{AssetRef<ItemDataSO>("A"), 2},
                               ItemAmountPair{AssetRef<ItemDataSO>("B"), 3}};
        crafting = manager->gameObject()->AddComponent<CraftingManager>();
        crafting->_recipeDataList = {&recipe};
        crafting->Init(manager, &list);
    }
    // The crafting component works through pointers to the recipe and the list, so the fixture
    // owns both and they outlast the test body.
    RecipeDataSO recipe;
    InventoryList list{"Crafting", EInventoryType::Crafting, 0};
    CraftingManager* crafting = nullptr;
};

TEST_F(Crafting, CountsFollowTheBackpackAndToolbarAndShiftCraftsTheCountFixedAtTheStart) {
    ASSERT_EQ(list.SlotCount(), 1);
    // While nothing can be crafted, the slot shows an empty text instead of a 0.
    EXPECT_EQ(list.SlotAt(0)->DisplayAmount(), "");
    backpack->TryToAddItem(A, 3);
    toolbar->TryToAddItem(A, 2);
    backpack->TryToAddItem(B, 7);
    // The scarcer ingredient decides: 3 + 2 = 5 A are enough for two crafts, and so are 7 B.
    EXPECT_EQ(list.SlotAt(0)->Amount(), 2);
    manager->GetInventoryList("Inventory_1")->TryToAddItem(A, 10);
    EXPECT_EQ(list.SlotAt(0)->Amount(), 2) << "the general inventory does not count";

    crafting->Init(manager, &list);
    EXPECT_EQ(list.SlotCount(), 1) << "a second Init appends nothing";

    // With true the whole count of 2 is crafted: 4 of the 5 A and 6 of the 7 B are spent, leaving
    // one of each and two C.
    crafting->CraftItem(0, true);
    EXPECT_EQ(backpack->CheckItemAmount("A") + toolbar->CheckItemAmount("A"), 1);
    EXPECT_EQ(backpack->CheckItemAmount("B"), 1);
    EXPECT_EQ(toolbar->CheckItemAmount("C") + backpack->CheckItemAmount("C"), 2);
    EXPECT_EQ(list.SlotAt(0)->Amount(), 0);
    // The count is 0 now, so a single craft makes nothing and the two C stay two.
    crafting->CraftItem(0, false);
    EXPECT_EQ(toolbar->CheckItemAmount("C") + backpack->CheckItemAmount("C"), 2);
}

TEST_F(Crafting, ACraftWhoseProductHasNoRoomSpendsNothing) {
    backpack->TryToAddItem(A, 2);
    backpack->TryToAddItem(B, 3);
    // The filler takes up all eight toolbar slots, and the next line does the same for the rest of
    // the backpack.
    toolbar->TryToAddItem(Keeps, 80);
    backpack->TryToAddItem(Keeps, 1000);
    ASSERT_EQ(list.SlotAt(0)->Amount(), 1);
    // Spending 2 A and 3 B would empty their slots, but the craft is still refused, so the room it
    // would free itself does not count. The check has to come before the ingredients are taken, or
    // they would be lost.
    crafting->CraftItem(0, false);
    EXPECT_EQ(backpack->CheckItemAmount("A"), 2);
    EXPECT_EQ(backpack->CheckItemAmount("B"), 3);
    EXPECT_EQ(list.SlotAt(0)->Amount(), 1);
}

TEST_F(Crafting, ARecipeStackDescribesItsMaterials) {
    // The cast relies on Init filling the crafting list with RecipeStack objects, which the list
    // hands out as plain stacks.
    EXPECT_EQ(static_cast<RecipeStack&>(*list.SlotAt(0)).Description(), "\n\nRequired Materials:");
}

}  // namespace

namespace {

// The host's side of item use: requests reach the ledger and the answer
// comes back a frame later, as a remote call's would.
struct HostLink : Inventory::IItemEffectRequests {
    // Must be set before the first request, because the answer is posted through it.
    loom::Engine* engine = nullptr;
    Inventory::ItemUseLedger ledger;
    std::vector<std::string> applied;
    // The ledger counts per player, so the hand-over and the uses have to name the same one.
    static constexpr int32_t kPlayer = 2;
    void RPC_TEMPORARY_TriggerItemUsageEffect(const std::string& itemId, EItemUsageType,
                                              std::function<void(bool, int32_t)> answered) override {
        // The id is captured by copy, since the caller's string may be gone when the posted work
        // runs. The link itself is captured by pointer, so it has to live until the frames have
        // run.
        engine->Post([this, itemId, answered] {
            const bool ok = ledger.TryUse(kPlayer, itemId);
            if (ok) applied.push_back(itemId);
            // The count is read after the use, so the answer carries what is left and not what was
            // there before.
            answered(ok, ledger.Count(kPlayer, itemId));
        });
    }
};

TEST_F(Manager, TheHostAppliesHandedOverFruitAndRefusesAUseBeyondThem) {
    HostLink host;
    host.engine = &engine;
    Inventory::LocalPlayerItemEffects::Instance = &host;
    manager->AddItemToResourceInventory("FRUIT_Instant", 1);
    manager->AddItemToResourceInventory("FRUIT_Timed", 1);
    EXPECT_TRUE(host.ledger.HandOver(HostLink::kPlayer, {{"FRUIT_Instant", 1}, {"FRUIT_Timed", 1}}));
    // The second hand-over is turned down as a whole: its 5 do not count, and the ledger stays at
    // one instant fruit. Otherwise a client could refill itself by sending its items again.
    EXPECT_FALSE(host.ledger.HandOver(HostLink::kPlayer, {{"FRUIT_Instant", 5}})) << "once per round";
    // The client believes it has one more than it handed over.
    manager->SetItemAmountInResourceInventory("FRUIT_Instant", 2);

    // The client spends one at once, from 2 to 1, while the ledger goes from 1 to 0 when the
    // posted request runs.
    EXPECT_TRUE(manager->Local_TryUseSelectedFruit(true, nullptr));
    engine.RunFrames(2);
    EXPECT_EQ(host.applied, (std::vector<std::string>{"FRUIT_Instant"}));

    // The capture has to be in place before the use, because the warning is logged while the
    // frames run.
    loom::ScopedLogCapture capture;
    EXPECT_TRUE(manager->Local_TryUseSelectedFruit(true, nullptr));
    engine.RunFrames(2);
    EXPECT_EQ(host.applied.size(), 1u) << "a third fruit with two handed over is refused";
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Warning, "without holding one"));
    // The client spent its last one for this use. Giving it back would show 1, but the refusal
    // brings the ledger's count, so 0 is shown.
    EXPECT_EQ(manager->FruitResourceItems().Find("FRUIT_Instant")->Amount(), 0)
        << "the client shows the host's count";

    // The timed fruit is next once the instant one is gone from the front.
    manager->SetItemAmountInResourceInventory("FRUIT_Instant", 0);
    // One handed over and one collected make 2, as none was used. The used-up fruit stays in the
    // report with 0; without its entry, the lookup below would throw.
    host.ledger.AddCollected(HostLink::kPlayer, "FRUIT_Timed", 1);
    EXPECT_EQ(host.ledger.Report(HostLink::kPlayer).at("FRUIT_Timed"), 2);
    EXPECT_EQ(host.ledger.Report(HostLink::kPlayer).at("FRUIT_Instant"), 0);
}

}  // namespace

namespace {

// The food table named by key, loaded when the manager starts; on-chain
// counts fetched before it become stacks when it arrives.
class FoodTable : public ItemFixture {
protected:
    // The order matters: the files are written first, then the content system reads them and its
    // resolver is installed, then the loader and the manager are made. The table key can be set
    // after the manager is added, because the manager starts on the next frame.
    void SetUp() override {
        ItemFixture::SetUp();
        RegisterDataAssetTypes();
        // The process id and the test's name keep test runs that go on at the same time out of
        // each other's folder. What an earlier run left under the same name is deleted next.
        folder = std::filesystem::temp_directory_path() /
                 ("quillmoor-food-table-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        // The catalog lists the bun as a dependency of the food table, so loading the table brings
        // in the item its rows refer to. Data/Nowhere.json has no entry here, which makes the
        // second row of the table fail.
        Write("catalog.json", R"({"assets": [
            {"key": "Data/Bun.json", "type": "ItemDataSO", "file": "Data/Bun.json"},
            {"key": "Data/Foods.json", "type": "OnChainItemTableSO", "file": "Data/Foods.json",
             "dependencies": ["Data/Bun.json"]}]})");
        Write("Data/Bun.json", R"({"name": "Bun", "itemId": "BUN_1", "_itemType": "EXPReward"})");
        Write("Data/Foods.json", R"({"name": "Foods", "references": [
            {"OnChainId": "7", "ReferenceItem": "Data/Bun.json"},
            {"OnChainId": "8", "ReferenceItem": "Data/Nowhere.json"}]})");
        // The cache lies inside the test's folder, so it disappears with it.
        content.Configure({folder.string(), {}, (folder / "cache").string()});
        content.InstallResolver();
        // This is a shared pointer to a member of the fixture, so TearDown has to reset it before
        // the fixture is gone.
        MyAddressables::AddressablesManager::SetContentSystem(&content);
        addressables =
            loom::GameObject::Create("Content")->AddComponent<MyAddressables::AddressablesManager>();
        manager = loom::GameObject::Create("Inventory")->AddComponent<InventoryManager>();
        manager->_onChainItemTableKey = "Data/Foods.json";
    }
    void TearDown() override {
        loom::Object::Destroy(manager->gameObject());
        loom::Object::Destroy(addressables->gameObject());
        // Objects marked for destruction are removed here, while the content system and the
        // resolver are still in place. Clearing those pointers first could leave the objects
        // without what they use on their way out.
        engine.FlushDestroyed();
        MyAddressables::AddressablesManager::SetContentSystem(nullptr);
        loom::AssetResolver::SetCurrent(nullptr);
        ItemFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    // The temporary stream closes at the end of its statement, so the file is complete on disk
    // before the next line reads it.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name) << text;
    }
    // Id and amount are joined without a separator, so 3 of BUN_1 reads "BUN_13" and 5 read
    // "BUN_15".
    std::vector<std::string> OnChain() const {
        std::vector<std::string> out;
        for (const auto& s : manager->OnChainItems())
            out.push_back(s->ItemData()->ItemID() + std::to_string(s->Amount()));
        return out;
    }

    std::filesystem::path folder;
    loom::content::ContentSystem content;
    MyAddressables::AddressablesManager* addressables = nullptr;
    InventoryManager* manager = nullptr;
};

TEST_F(FoodTable, CountsFetchedBeforeTheTableBecomeStacksOnceItLoadsAndUnknownIdsAreLoggedAndSkipped) {
    loom::ScopedLogCapture capture;
    APIInventorySchemaV2 d;
    // Without this empty part the update would be ignored, and the counts would not be kept for
    // later.
    d.resource_inventories.emplace();
    d.on_chain_inventory = std::map<std::string, int32_t>{{"7", 3}, {"9", 1}};
    // No frame has run yet, so the manager has not started and its table is not loaded. It has to
    // remember the counts, because the document is not sent again in this test.
    manager->OnInventoryListUpdateFromServer(InventoryListUpdateFromServerEvent{
        std::make_shared<APIInventorySchemaV2>(d),
        {InventoryType::resource_inventories, InventoryType::on_chain_inventory}});
    EXPECT_TRUE(OnChain().empty()) << "the table has not loaded yet";
    EXPECT_TRUE(manager->onChainIdItemReferences.empty());

    // The manager starts on the next frame and loads its table then.
    log.events.clear();
    // How many frames the load takes is not fixed, so the loop ends with the first stack. The
    // limit of 100 turns a load that does not finish into a failed check instead of an endless
    // test.
    for (int i = 0; i < 100 && OnChain().empty(); ++i) engine.RunFrame();
    EXPECT_EQ(OnChain(), std::vector<std::string>{"BUN_13"});
    // This has to be an assertion, since the next line reads the first reference.
    ASSERT_EQ(manager->onChainIdItemReferences.size(), 1u) << "the row without an item is left out";
    EXPECT_EQ(manager->onChainIdItemReferences[0].OnChainId, "7");
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Data/Nowhere.json"));
    EXPECT_TRUE(capture->Contains("the on-chain id 9 names no item"));
    // The log was cleared before the load, so this one event comes from the table's arrival and
    // not from the document.
    EXPECT_EQ(log.Count("Page"), 1u) << "the screens hear of the new stacks";

    // Later documents go through the table at once.
    d.on_chain_inventory = std::map<std::string, int32_t>{{"7", 5}};
    manager->OnInventoryListUpdateFromServer(InventoryListUpdateFromServerEvent{
        std::make_shared<APIInventorySchemaV2>(d),
        {InventoryType::resource_inventories, InventoryType::on_chain_inventory}});
    // No frame runs between the update and this check, so with the table loaded the new stack is
    // made within the call, and it replaces the old one.
    EXPECT_EQ(OnChain(), std::vector<std::string>{"BUN_15"});
}

}  // namespace
