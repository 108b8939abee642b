/*
 * Drives item stacks and slot lists through adding, removing, dropping, tidying, restoring and
 * triggering, and checks the amounts, the leftovers and the events they give. The tests read a
 * list as short texts, such as "A10" for ten of item A and "-" for an empty slot, and compare the
 * fixture's event log where the announcements matter. Lists are built inside each test, while the
 * item definitions come from the fixture and are shared by the stacks made from them. The last
 * test leaves the fixture aside and reads item files from the content folder of the source tree.
 */
#include <fstream>
#include <iterator>

#include "core/data/DataAssetTypes.h"
#include "core/data/ItemDefinitions.h"
#include "inventory/CraftingManager.h"
#include "inventory/tests/InventoryTestSupport.h"
#include "platform/content/AssetTypes.h"

using namespace Quillmoor;
using namespace Quillmoor::test;

namespace {

using Item = APIInventorySchemaV2::Item;

// Makes one saved entry; the fields not set here keep their defaults.
Item Doc(const std::string& id, int32_t count, int32_t slot) {
    Item i;
    i.itemID = id;
    i.count = count;
    i.slotIndex = slot;
    return i;
}

class Lists : public ItemFixture {};

TEST_F(Lists, StacksClampEveryChangeButSetAndReportWhatTheyApplied) {
    // The first two numbers build the stack and the third is the change asked of it. For {8, 10,
    // 5} there is room for 2, so 2 is reported and the stack ends at 10. The last case would pass
    // Unlimited by one, so Unlimited - 1 is applied and the amount stops at the bound.
    struct Case {
        int32_t amount, max, change;
        int32_t expectedMax, expectedAmount, applied;
    } cases[] = {
        {3, 0, 0, ItemStack::Unlimited, 3, 0},  // maximum below 1 is unlimited
        {-5, 10, 0, 10, 0, 0},                  // negative amount holds 0
        {3, 10, -10, 10, 0, -3},                // taking more than held takes what is there
        {8, 10, 5, 10, 10, 2},                  // adding stops at the maximum
        {1, 0, ItemStack::Unlimited, ItemStack::Unlimited, ItemStack::Unlimited, ItemStack::Unlimited - 1},
    };
    for (const auto& c : cases) {
        ItemStack s(A, c.amount, c.max);
        EXPECT_EQ(s.MaxAmount(), c.expectedMax);
        // The change must come before the amount is read, because the expected amount is the one
        // after it. A change of 0 shows what the constructor alone made of its arguments, such as
        // -5 becoming 0.
        EXPECT_EQ(s.ChangeAmount(c.change), c.applied) << c.amount << " + " << c.change;
        EXPECT_EQ(s.Amount(), c.expectedAmount);
    }
    ItemStack s(A, 3, 10);
    // SetAmount does not hold to the maximum of 10, so code that needs the bound has to go through
    // ChangeAmount.
    s.SetAmount(40);
    EXPECT_EQ(s.Amount(), 40);
    EXPECT_EQ(s.DisplayAmount(), "40");
    // The flag sits on the definition, which the stacks of A share, so it is set after the plain
    // "40" was checked.
    A->_showMaxAmount = true;
    EXPECT_EQ(ItemStack(A, 3, 10).DisplayAmount(), "3/10");
}

TEST_F(Lists, AddingFillsSlotsInOrderAnnouncingEachAndReturnsWhatFitted) {
    InventoryList list("Backpack", EInventoryType::Backpack, 24);
    // With 10 to a stack, 25 becomes 10 + 10 + 5 in the first three slots. The return value is the
    // amount taken in, not the rest.
    EXPECT_EQ(list.TryToAddItem(A, 25), 25);
    EXPECT_EQ(Slots(list)[0], "A10");
    EXPECT_EQ(Slots(list)[1], "A10");
    EXPECT_EQ(Slots(list)[2], "A5");
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"Slot:Backpack:0", "Slot:Backpack:1", "Slot:Backpack:2"}));
    // Topping up visits the existing stacks first.
    log.events.clear();
    // The two full stacks take nothing and are announced all the same, so a slot event does not
    // prove that the amount changed. The 3 go to the third stack, from 5 to 8.
    EXPECT_EQ(list.TryToAddItem(A, 3), 3);
    EXPECT_EQ(Slots(list)[2], "A8");
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"Slot:Backpack:0", "Slot:Backpack:1", "Slot:Backpack:2"}));

    InventoryList full("Toolbar", EInventoryType::Toolbar, 2);
    full.TryToAddItem(B, 20);
    // 20 B filled both slots, so another item finds no empty slot and more B finds no stack with
    // room; 0 means nothing was taken.
    EXPECT_EQ(full.TryToAddItem(A, 5), 0);
    EXPECT_EQ(full.TryToAddItem(B, 5), 0);

    // A list that may grow appends slots.
    InventoryList growing("G", EInventoryType::Inventory, 1, false, false, true, false);
    // The one slot takes 10, and two slots are appended for the other 10 and 5, so the whole 25 is
    // reported as added.
    EXPECT_EQ(growing.TryToAddItem(A, 25), 25);
    EXPECT_EQ(Slots(growing), (std::vector<std::string>{"A10", "A10", "A5"}));

    // An item that keeps empty stacks gets one for an add of 0.
    InventoryList empty("E", EInventoryType::Inventory, 2);
    // The result is 0 although slot 0 now holds a stack, so the return value cannot tell whether a
    // stack was made.
    EXPECT_EQ(empty.TryToAddItem(Keeps, 0), 0);
    EXPECT_EQ(Slots(empty), (std::vector<std::string>{"K0", "-"}));
}

TEST_F(Lists, RemovingTakesFromTheLastStackAndANegativeChangeFromTheFirstOnly) {
    InventoryList list("Backpack", EInventoryType::Backpack, 4);
    list.TryToAddItem(A, 25);  // A10 A10 A5
    // The 7 are taken from the back: 5 empty the third slot and 2 come off the second, from 10 to
    // 8. The emptied slot stays in place as an empty one.
    EXPECT_EQ(list.RemoveItemAmount(A, 7), 7);
    EXPECT_EQ(Slots(list), (std::vector<std::string>{"A10", "A8", "-", "-"}));

    // The first stack gives its 10 and the remaining -2 is returned; the A8 behind it is left
    // alone. RemoveItemAmount would have gone on to the next stack.
    EXPECT_EQ(list.ChangeAmountByItem(A, -12), -2);
    EXPECT_EQ(Slots(list), (std::vector<std::string>{"-", "A8", "-", "-"}));
    // The A8 has room for 2, so 3 come back even though three slots are empty: this call opens no
    // new stack, unlike TryToAddItem.
    EXPECT_EQ(list.ChangeAmountByItem(A, 5), 3) << "what does not fit comes back";
    EXPECT_EQ(list.CheckItemAmount("A"), 10);
    EXPECT_EQ(list.GetItemIndexWithMostAmount("A"), 1);
    EXPECT_EQ(list.GetItemIndexWithMostAmount("B"), -1);

    // A list without empty slots removes an emptied slot; crafting keeps 0 stacks.
    InventoryList compact("C", EInventoryType::Inventory, 3, false, false, false);
    compact.TryToAddItem(A, 1);
    compact.TryToAddItem(B, 1);
    // Emptying slot 0 removes it, and B moves from index 1 to index 0. An index remembered from
    // before such a change may then point at another item.
    compact.ChangeAmountByIndex(0, -1, false);
    EXPECT_EQ(Slots(compact), (std::vector<std::string>{"B1", "-"}));
    InventoryList crafting("Crafting", EInventoryType::Crafting, 0);
    // The list starts with no slots, so the stack is appended; its maximum of 0 means unlimited.
    crafting.AppendSlot(std::make_shared<ItemStack>(A, 2, 0));
    crafting.ChangeAmountByIndex(0, -2, true);
    EXPECT_EQ(Slots(crafting), (std::vector<std::string>{"A0"}));
}

TEST_F(Lists, DropsMergeSwapOrMoveOneAndARefusedKindChangesNothing) {
    // Slot 0 starts with the target, the dragged stack holds `drag` of A, and `move` is how many
    // are dropped. In "same item partly fits" the target's 8 leave room for 2 of 5, so the slot
    // ends at A10 and the drag keeps A3. A dragAfter of "none" means the dragged stack is gone.
    struct Case {
        const char* name;
        std::vector<std::pair<ItemDataSO*, int32_t>> target;  // slot 0
        int32_t drag, move;
        std::string slotAfter, dragAfter;
    } cases[] = {
        {"same item adds", {{A, 4}}, 5, 5, "A9", "none"},
        {"same item partly fits", {{A, 8}}, 5, 5, "A10", "A3"},
        {"full target swaps", {{A, 10}}, 5, 5, "A5", "A10"},
        {"whole amount swaps with another item", {{B, 2}}, 5, 5, "A5", "B2"},
        {"whole amount into an empty slot", {}, 5, 5, "A5", "none"},
        {"partial into an empty slot moves one", {}, 5, 1, "A1", "A4"},
        {"partial onto another item moves nothing", {{B, 2}}, 5, 1, "B2", "A5"},
    };
    for (const auto& c : cases) {
        InventoryList list("L", EInventoryType::Inventory, 2);
        for (auto [item, amount] : c.target) list.AddNewItemByIndex(item, amount, 0);
        // DropItem changes this pointer: the stack may shrink, be exchanged for the slot's old
        // one, or become null. A new stack per case keeps the cases apart.
        StackSlot drag = std::make_shared<ItemStack>(A, c.drag, 10);
        // The result is true even for the last case, where nothing moves, so true does not mean
        // that an amount was transferred.
        EXPECT_TRUE(list.DropItem(0, nullptr, 0, drag, c.move)) << c.name;
        EXPECT_EQ(Slots(list)[0], c.slotAfter) << c.name;
        EXPECT_EQ(drag ? drag->ItemData()->ItemID() + std::to_string(drag->Amount()) : "none", c.dragAfter)
            << c.name;
    }
    InventoryList fuelOnly("F", EInventoryType::Inventory, 2, false, false, true, true,
                           std::vector{EItemType::FUEL});
    StackSlot drag = std::make_shared<ItemStack>(A, 5, 10);
    log.events.clear();
    // A is not of the one type this list takes. The refusal must leave the dragged stack, the slot
    // and the event log as they were, or the item would be lost or shown wrongly.
    EXPECT_FALSE(fuelOnly.DropItem(0, nullptr, 0, drag, 5));
    EXPECT_EQ(drag->Amount(), 5);
    EXPECT_EQ(Slots(fuelOnly)[0], "-");
    EXPECT_TRUE(log.events.empty());
}

TEST_F(Lists, TidyUpMergesInFirstSeenOrderWithOneWholeListEvent) {
    InventoryList list("Backpack", EInventoryType::Backpack, 5);
    list.AddNewItemByIndex(A, 3, 0);
    list.AddNewItemByIndex(B, 5, 1);
    list.AddNewItemByIndex(A, 9, 3);
    list.AddNewItemByIndex(Keeps, 0, 4);
    log.events.clear();
    // A was seen first, so its 3 + 9 = 12 become A10 and A2 ahead of B5. The stack of 0 is
    // dropped, although its item keeps empty stacks elsewhere.
    list.TidyUp();
    EXPECT_EQ(Slots(list), (std::vector<std::string>{"A10", "A2", "B5", "-", "-"}));
    // No slot events accompany the tidy-up, so a listener has to read the whole list again on this
    // one.
    EXPECT_EQ(log.events, (std::vector<std::string>{"TidyUp:Backpack"}));
}

TEST_F(Lists, StationListsAnnounceUnderTheirKindAndSelectableListsTheirSelection) {
    // Both lists carry the name X; without the kind in the event, listeners could not tell the
    // input's slot 0 from the output's.
    InventoryList input("X", EInventoryType::StationInput, 2);
    InventoryList output("X", EInventoryType::StationOutput, 2);
    InventoryList toolbar("Toolbar", EInventoryType::Toolbar, 2, false, true);
    input.TryToAddItem(A, 1);
    output.TryToAddItem(A, 1);
    toolbar.TryToAddItem(A, 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"Slot:X_StationInput:0", "Slot:X_StationOutput:0",
                                                    "Selected:Toolbar:0", "Slot:Toolbar:0"}));
}

TEST_F(Lists, DocumentsRestoreWithoutLosingAnItemAndSaveBackWhatDidNotFit) {
    InventoryList list("Toolbar", EInventoryType::Toolbar, 3);
    // 4 + 3 + 25 = 32 A come in. Slots 0 and 2 hold 10 each and B has slot 1, so 12 A find no
    // room; the list keeps them aside for the next save and does not count them as held.
    list.ConvertFromAPIInventoryList(
        {
            Doc("A", 4, 0), Doc("B", 2, 0),  // repeated slot: merged into the list
            Doc("A", 3, 7),                  // missing slot: merged as well
            Doc("B", -1, 2),                 // skipped
            Doc("B", -4, 2),                 // negative counts are skipped like -1
            Doc("GONE", 5, 2),               // unknown id: kept for the next save
            Doc("A", 25, 2),                 // more than the slot holds: the rest wherever it fits
        },
        data->GetAllItems());
    EXPECT_EQ(Slots(list), (std::vector<std::string>{"A10", "B2", "A10"}));
    EXPECT_EQ(list.CheckItemAmount("A"), 20);
    auto saved = list.ConvertToAPIInventoryList(Item::ItemType::inventory);
    int32_t a = 0, gone = 0;
    // One id may be saved in several entries, since the part without a slot is written too, so the
    // counts are summed by id.
    for (const auto& s : saved) {
        if (*s.itemID == "A") a += s.count;
        if (*s.itemID == "GONE") gone += s.count;
    }
    EXPECT_EQ(a, 32) << "4 + 3 + 25 A went in; all of them come back out";
    EXPECT_EQ(gone, 5);
    // Saving and restoring again gives the same slots and the same totals.
    InventoryList again("Toolbar", EInventoryType::Toolbar, 3);
    again.ConvertFromAPIInventoryList(saved, data->GetAllItems());
    EXPECT_EQ(Slots(again), Slots(list));
    // An equal number of entries shows that the part kept aside does not multiply with every save
    // and restore.
    EXPECT_EQ(again.ConvertToAPIInventoryList(Item::ItemType::inventory).size(), saved.size());
}

TEST_F(Lists, ATriggerSpendsOneAndARefusalGivesItBack) {
    FakeItemEffects effects;
    Inventory::LocalPlayerItemEffects::Instance = &effects;
    // The trigger looks for a usage of the asked type on the definition, so A needs one before the
    // toolbar can use it; its list of effects is empty.
    A->_itemUsages.push_back(ItemUsage{EItemUsageType::Use, {}});
    InventoryList toolbar("Toolbar", EInventoryType::Toolbar, 2, false, true);
    toolbar.TryToAddItem(A, 2);
    toolbar.Local_TriggerItemByIndex(EItemUsageType::Use, 0);
    EXPECT_EQ(Slots(toolbar)[0], "A1");
    EXPECT_EQ(log.Count("Consumed:A"), 1u);
    effects.applies = false;
    // One A is left when the effects refuse, so the stack has to be back in slot 0 as A1 and not
    // stay spent.
    toolbar.Local_TriggerItemByIndex(EItemUsageType::Use, 0);
    EXPECT_EQ(Slots(toolbar)[0], "A1") << "the refused use is given back";
    EXPECT_EQ(effects.asked.size(), 2u);
    // An item without that usage asks nothing and keeps its amount.
    toolbar.TryToAddItem(B, 1);
    toolbar.Local_TriggerItemByIndex(EItemUsageType::Use, 1);
    // The count is still 2, so a missing usage is noticed before anything is asked or spent.
    EXPECT_EQ(effects.asked.size(), 2u);
    EXPECT_EQ(Slots(toolbar)[1], "B1");
}

TEST_F(Lists, DefinitionsLogAMissingUsageAndBoundTheCarryingFactor) {
    ItemDataSO item;
    loom::ScopedLogCapture capture;
    // The definition has no usages, so there is nothing to pass the null context on to, and the
    // call ends with the log line.
    item.Network_TriggerItemUsage(EItemUsageType::Use, nullptr);
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Info, "No such ItemUsageType found: Use"));

    // One item gives the base factor 0.9, and a second multiplies it by 0.5 to 0.45. At 50 items
    // the product would be close to 0, so the minimum of 0.3 applies. A minimum above the base
    // wins as well, which is why 0.95 comes out for a single item.
    item._pickableItemMovementBaseSlowFactor = 0.9f;
    item._pickableItemMovementStackSlowFactor = 0.5f;
    item._pickableItemMovementMinimumSlowFactor = 0.3f;
    EXPECT_FLOAT_EQ(item.CalculatePickableItemMovementSlowFactor(1), 0.9f);
    EXPECT_FLOAT_EQ(item.CalculatePickableItemMovementSlowFactor(2), 0.45f);
    EXPECT_FLOAT_EQ(item.CalculatePickableItemMovementSlowFactor(50), 0.3f);
    item._pickableItemMovementMinimumSlowFactor = 0.95f;
    EXPECT_FLOAT_EQ(item.CalculatePickableItemMovementSlowFactor(1), 0.95f);

    UpgradeItemBehavior* behaviour = nullptr;
    EXPECT_FALSE(item.TryGetItemDataComponent(behaviour));
    EXPECT_EQ(behaviour, nullptr);
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty text and no error here, so a wrong name shows up
// later, when the asset is created or checked.
std::string Shipped(const std::string& file) {
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/Items/" + file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ShippedItems, ReadAsTheirTypesWithTheFieldsTheInventoryUses) {
    // Create finds a type by its name, so both registrations have to run before the first call.
    RegisterDataAssetTypes();
    RegisterInventoryAssetTypes();
    auto& types = loom::content::AssetTypes::Instance();
    auto fruit = types.Create("ItemDataSO", "Data/Items/FRUIT_002.json", Shipped("FRUIT_002.json"));
    // The cast checks that the name led to the right class, and the assertion after it stops the
    // test before a null pointer is used.
    auto* timed = dynamic_cast<ItemDataSO*>(fruit.get());
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(timed->ItemID(), "FRUIT_002");
    EXPECT_EQ(timed->ItemType(), EItemType::Fruit);
    EXPECT_FLOAT_EQ(timed->UseDuration(), 2.0f);
    EXPECT_NE(timed->FindItemUsage(EItemUsageType::Use), nullptr);
    auto reed = types.Create("ItemDataSO", "Data/Items/R_Reed.json", Shipped("R_Reed.json"));
    EXPECT_EQ(static_cast<ItemDataSO*>(reed.get())->StackAmountMax(), 10);

    auto recipe = types.Create("RecipeDataSO", "Data/Items/Recipe_Rope.json", Shipped("Recipe_Rope.json"));
    auto* rope = dynamic_cast<RecipeDataSO*>(recipe.get());
    ASSERT_NE(rope, nullptr);
    ASSERT_EQ(rope->Ingredients().size(), 2u);
    EXPECT_EQ(rope->Ingredients()[0].Amount, 2);
    EXPECT_EQ(rope->Ingredients()[1].Amount, 3);
    // The product is compared by key, so this test needs no resolver to load the rope item itself.
    EXPECT_EQ(rope->Product().ItemData.key(), "Data/Items/R_Rope.json");

    auto table =
        types.Create("OnChainItemTableSO", "Data/Items/OnChainItems.json", Shipped("OnChainItems.json"));
    EXPECT_EQ(static_cast<OnChainItemTableSO*>(table.get())->references.size(), 3u);
    auto loot = types.Create("LootDataSO", "Data/Items/Loot_Reed.json", Shipped("Loot_Reed.json"));
    EXPECT_EQ(static_cast<LootDataSO*>(loot.get())->LootCount(), 5);
}

}  // namespace
