/*
 * Turns a recipe list into crafting slots and keeps each slot's amount at the number of crafts the
 * backpack and toolbar allow. Init pairs slot i with recipe i and subscribes to inventory changes;
 * a relevant change runs CheckAvailableRecipe, which recounts the recipes. CraftItem relies on
 * that count, spends the ingredients and adds the product. The index pairing between
 * _recipeDataList and the slots is shared by all of this, so the recipe list must not be reordered
 * after Init.
 */
#include "inventory/CraftingManager.h"

#include <algorithm>
#include <optional>

#include "backend/player/PlayerInventoryData.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/AudioService.h"
#include "inventory/InventoryManager.h"

namespace Quillmoor {

void RegisterInventoryAssetTypes() {
    static const bool registered = [] {
        loom::content::AssetTypes::Instance().RegisterDataAsset<RecipeDataSO>("RecipeDataSO");
        loom::content::AssetTypes::Instance().RegisterDataAsset<OnChainItemTableSO>("OnChainItemTableSO");
        return true;
    }();
    (void)registered;
}

namespace Inventory {

void CraftingManager::Init(InventoryManager* inventoryManager, InventoryList* craftingInventoryList) {
    RegisterInventoryAssetTypes();
    // The stored list doubles as the mark of a finished setup: a second pass would append the
    // recipes again and subscribe twice.
    if (_inventoryList) return;
    _inventoryManager = inventoryManager;
    _inventoryList = craftingInventoryList;
    if (!_inventoryManager || !_inventoryList) return;
    if (auto* hub = MessageHubSingleton::Instance()) {
        _tokenList.push_back(
            hub->Subscribe<UpdateInventoryItemUIEvent>([this](UpdateInventoryItemUIEvent& e) {
                // Recounts publish under "Crafting", so this filter also keeps a recount from
                // starting another one.
                if (e.InventoryId == "Backpack" || e.InventoryId == "Toolbar") CheckAvailableRecipe();
            }));
        _tokenList.push_back(hub->Subscribe<CompleteUpdateFromServer>(
            [this](CompleteUpdateFromServer&) { CheckAvailableRecipe(); }));
    }
    for (const RecipeDataSO* recipe : _recipeDataList) {
        const ItemDataSO* product = recipe ? recipe->Product().ItemData.Get() : nullptr;
        // A null recipe still gets a slot, because skipping it would shift later slots away from
        // their recipes.
        _inventoryList->AppendSlot(std::make_shared<RecipeStack>(product, 0, recipe));
    }
    CheckAvailableRecipe();
}

void CraftingManager::CheckAvailableRecipe() {
    if (!_inventoryList || !_inventoryManager) return;
    for (int32_t i = 0; i < static_cast<int32_t>(_recipeDataList.size()) && i < _inventoryList->SlotCount();
         ++i) {
        const RecipeDataSO* recipe = _recipeDataList[static_cast<size_t>(i)];
        // Stays unset until an ingredient has been counted, so a null recipe or one without
        // ingredients ends at 0. With 7 and 6 held and 2 and 3 needed, the ingredients allow 3 and
        // 2 crafts, and the slot shows 2.
        std::optional<int32_t> count;
        for (const auto& ingredient : recipe ? recipe->Ingredients() : std::vector<ItemAmountPair>{}) {
            const ItemDataSO* item = ingredient.ItemData.Get();
            const int64_t held =
                item ? static_cast<int64_t>(
                           _inventoryManager->GetItemAmountInInventory("Backpack", item->ItemID())) +
                           _inventoryManager->GetItemAmountInInventory("Toolbar", item->ItemID())
                     : 0;
            if (ingredient.Amount < 1 || held < ingredient.Amount) {
                count = 0;
                break;
            }
            const int32_t allows =
                static_cast<int32_t>(std::min<int64_t>(held / ingredient.Amount, ItemStack::Unlimited));
            count = count ? std::min(*count, allows) : allows;
        }
        StackSlot slot = _inventoryList->SlotAt(i);
        if (!slot) continue;
        // ChangeAmountByIndex takes a difference: going from 5 possible crafts to 2 passes -3.
        _inventoryList->ChangeAmountByIndex(i, count.value_or(0) - slot->Amount(), false);
        if (auto* hub = MessageHubSingleton::Instance())
            hub->Publish(UpdateInventoryItemUIEvent{"Crafting", i, slot});
    }
}

bool CraftingManager::ProductFits(const RecipeDataSO& recipe) const {
    const ItemDataSO* product = recipe.Product().ItemData.Get();
    if (!product) return false;
    // Summed in 64 bits because several empty slots of an unlimited item could overflow 32. With a
    // stack limit of 10, two empty slots and a stack with space for 3 give a room of 23.
    int64_t room = 0;
    for (const char* id : {"Toolbar", "Backpack"}) {
        InventoryList* list = _inventoryManager->GetInventoryList(id);
        if (!list) continue;
        const int64_t max = product->StackAmountMax() < 1 ? ItemStack::Unlimited : product->StackAmountMax();
        for (const auto& slot : list->Items()) {
            if (!slot) {
                room += max;
            } else if (slot->IsItemEqual(product->ItemID())) {
                room += slot->AvailableSpace();
            }
        }
    }
    // Slots the ingredients would empty are not counted: a craft that only
    // fits in them waits for room rather than risk losing its product.
    return room >= recipe.Product().Amount;
}

void CraftingManager::CraftItem(int32_t index, bool isShiftKey) {
    if (!_inventoryList || !_inventoryManager) return;
    StackSlot slot = _inventoryList->SlotAt(index);
    if (!slot || index >= static_cast<int32_t>(_recipeDataList.size())) return;
    // Read before the loop, since removing ingredients can trigger a recount that rewrites this
    // slot's amount. A null recipe counts as 0, so the check below also guards the dereference of
    // recipe.
    const int32_t n = slot->Amount();
    if (n < 1) return;
    const RecipeDataSO* recipe = _recipeDataList[static_cast<size_t>(index)];
    AudioService::PostEvent("Play_OpenSettings");
    const int32_t repeats = isShiftKey ? n : 1;
    for (int32_t r = 0; r < repeats; ++r) {
        // The ingredients are only spent on a product that has a place to go.
        if (!ProductFits(*recipe)) break;
        for (const auto& ingredient : recipe->Ingredients())
            _inventoryManager->RemoveItemFromBackpackAndToolBar(ingredient.ItemData.Get(), ingredient.Amount);
        _inventoryManager->AddItemToToolbarOrBackpack(recipe->Product().ItemData.Get(),
                                                      recipe->Product().Amount);
    }
}

void CraftingManager::OnDestroy() {
    // The handlers capture this, so they have to be gone before the component is.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

}  // namespace Inventory
}  // namespace Quillmoor
