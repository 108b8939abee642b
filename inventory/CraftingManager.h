#pragma once
// Recipes as the slots of a crafting list: each slot's amount is how often
// its recipe can be made from the backpack and toolbar, kept current while
// they change. Crafting takes the ingredients (backpack first) and puts the
// product into the toolbar or backpack.
//
// Main thread only.

#include <string>
#include <vector>

#include "core/data/ItemDefinitions.h"
#include "core/hub/SubscriptionToken.h"
#include "inventory/InventoryList.h"
#include "platform/engine/Component.h"

namespace Quillmoor {

struct ItemAmountPair {
    AssetRef<ItemDataSO> ItemData;
    int32_t Amount = 0;
    static void Reflect(Fields<ItemAmountPair>& f) {
        f.Add("ItemData", &ItemAmountPair::ItemData).Add("Amount", &ItemAmountPair::Amount);
    }
};

class RecipeDataSO : public DataAsset {
public:
    std::string _recipeId;
    ItemAmountPair _product;
    std::vector<ItemAmountPair> _ingredients;
    const std::string& RecipeID() const { return _recipeId; }
    const ItemAmountPair& Product() const { return _product; }
    const std::vector<ItemAmountPair>& Ingredients() const { return _ingredients; }
    static void Reflect(Fields<RecipeDataSO>& f) {
        f.Inherit<DataAsset>()
            .Add("_recipeId", &RecipeDataSO::_recipeId)
            .Add("_product", &RecipeDataSO::_product)
            .Add("_ingredients", &RecipeDataSO::_ingredients);
    }
};

// The configured table on-chain id → item definition.
struct OnChainItemReferenceRow {
    std::string OnChainId;
    AssetRef<ItemDataSO> ReferenceItem;
    static void Reflect(Fields<OnChainItemReferenceRow>& f) {
        f.Add("OnChainId", &OnChainItemReferenceRow::OnChainId)
            .Add("ReferenceItem", &OnChainItemReferenceRow::ReferenceItem);
    }
};
class OnChainItemTableSO : public DataAsset {
public:
    std::vector<OnChainItemReferenceRow> references;
    static void Reflect(Fields<OnChainItemTableSO>& f) {
        f.Inherit<DataAsset>().Add("references", &OnChainItemTableSO::references);
    }
};

// Makes the recipe and on-chain table types known to the content system (once).
void RegisterInventoryAssetTypes();

// A crafting slot: an unlimited stack of the product whose amount is the
// number of crafts possible.
class RecipeStack : public ItemStack {
public:
    RecipeStack(const ItemDataSO* item, int32_t amount, const RecipeDataSO* recipe)
        : ItemStack(item, amount, Unlimited), _recipeData(recipe) {}
    const RecipeDataSO* RecipeData() const { return _recipeData; }
    std::string DisplayName() const { return ItemData() ? ItemData()->DisplayName() : std::string(); }
    std::string Description() const {
        return (ItemData() ? ItemData()->Description() : std::string()) + "\n\nRequired Materials:";
    }
    Inventory::Models::EItemType ItemType() const {
        return ItemData() ? ItemData()->ItemType() : Inventory::Models::EItemType::Currency;
    }
    loom::render::Sprite* DisplayIcon() const { return ItemData() ? ItemData()->DisplayIcon() : nullptr; }
    std::string DisplayAmount() const override {
        return Amount() < 1 ? std::string() : std::to_string(Amount());
    }

private:
    const RecipeDataSO* _recipeData;
};

namespace Inventory {

class InventoryManager;

class CraftingManager : public loom::Component {
public:
    LOOM_COMPONENT(CraftingManager)
    std::vector<const RecipeDataSO*> _recipeDataList;

    // Starts following the backpack and toolbar; the recipes are added to the
    // list once, a second call changes nothing.
    void Init(InventoryManager* inventoryManager, InventoryList* craftingInventoryList);
    void CheckAvailableRecipe();
    // Crafts recipe `index` once, or as often as it could be crafted when the
    // craft started with the shift key. A craft whose product does not fit
    // into the toolbar and backpack is not made.
    void CraftItem(int32_t index, bool isShiftKey);

protected:
    void OnDestroy() override;

private:
    bool ProductFits(const RecipeDataSO& recipe) const;

    InventoryList* _inventoryList = nullptr;
    InventoryManager* _inventoryManager = nullptr;
    TokenList _tokenList;
};

}  // namespace Inventory
}  // namespace Quillmoor
