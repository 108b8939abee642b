#pragma once
// A slot inventory: slots that are empty or hold one stack, with an id, a
// kind, a fixed or growing number of slots, an optional selected slot and
// the item kinds that may be dropped into it. Every slot change is announced
// on the hub so an open screen can redraw that one slot; a tidy-up announces
// the whole list. The list owns its stacks; a drag moves a stack object out
// and back without copying it.
//
// Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/records/APIInventorySchemaV2.h"
#include "core/data/ItemDefinitions.h"
#include "inventory/InventoryEvents.h"
#include "inventory/ItemStack.h"

namespace Quillmoor {

namespace Inventory::Models {
enum class EInventoryType : int32_t {
    None = 0,
    Backpack = 1,
    Toolbar = 2,
    Inventory = 3,
    Crafting = 4,
    StationInput = 5,
    StationOutput = 6,
    WeaponInventoryPanel = 7,
    WeaponUpgradePanel = 8,
    COUNT = 9
};
std::string ToString(EInventoryType type);
}  // namespace Inventory::Models

class InventoryList {
public:
    using EInventoryType = Inventory::Models::EInventoryType;
    using EItemType = Inventory::Models::EItemType;
    using DocumentItem = APIInventorySchemaV2::Item;

    InventoryList(std::string inventoryId, EInventoryType inventoryType, int32_t defaultSlotCount,
                  bool isNetworked = false, bool isSelectable = false, bool isAllowEmptySlot = true,
                  bool isLimitNumberOfSlot = true,
                  std::optional<std::vector<EItemType>> allowedItemType = {});

    const std::string& InventoryId() const { return _inventoryId; }
    EInventoryType InventoryType() const { return _inventoryType; }
    const std::vector<StackSlot>& Items() const { return _itemStacks; }
    int32_t DefaultSlotCount() const { return _defaultSlotCount; }
    bool IsNetworked() const { return _isNetworked; }
    bool IsItemSelectable() const { return _isItemSelectable; }
    bool IsAllowEmptySlot() const { return _isAllowEmptySlot; }
    bool IsLimitNumberOfSlot() const { return _isLimitNumberOfSlot; }
    int32_t SelectedIndex() const { return _selectedIndex; }
    // Stores the index; a selectable list announces it.
    void SetSelectedIndex(int32_t index);
    int32_t ItemCount() const;
    StackSlot SelectedItem() const { return SlotAt(_selectedIndex); }
    // The content of slot `index`; none for an empty or missing slot.
    StackSlot SlotAt(int32_t index) const;
    int32_t SlotCount() const { return static_cast<int32_t>(_itemStacks.size()); }

    void UpdateInventoryItemUI(int32_t index);
    bool isItemVaildToDrop(const ItemStack& draggingItem) const;
    // Announces the use and asks the state authority to apply the item's
    // usage; one item leaves the slot with the request and comes back when
    // the request is refused.
    void Local_TriggerItemByIndex(Inventory::Models::EItemUsageType itemUsageType, int32_t index);

    void AddItemToIndex(StackSlot itemStack, int32_t index);
    int32_t TryToAddItem(const ItemDataSO* itemData, int32_t amount);
    int32_t AddItem(const std::string& itemId, int32_t amount);
    void AddNewItemByIndex(const ItemDataSO* itemData, int32_t amount, int32_t index);
    void AddNewItemByIndex(const std::string& itemId, int32_t amount, int32_t index);
    int32_t AddNewItem(const ItemDataSO* itemData, int32_t amount);
    bool DropItem(int32_t dragItemSourceIndex, InventoryList* dragItemSourceInventoryList, int32_t toIndex,
                  StackSlot& dragItem, int32_t moveAmount);
    StackSlot SwapDragItem(int32_t toIndex, StackSlot dragItem);
    int32_t CheckItemAmount(const std::string& itemId) const;
    int32_t GetItemIndexWithMostAmount(const std::string& itemId) const;
    bool IsValidItemIndex(int32_t itemIndex) const;
    int32_t RemoveItemAmount(const ItemDataSO* itemData, int32_t amount);
    void RemoveItemByIndex(int32_t index);
    int32_t ChangeAmountByIndex(int32_t index, int32_t amount, bool forceRemoveEmptyStack);
    int32_t ChangeAmountByItem(const ItemDataSO* itemData, int32_t amount);
    void TidyUp();
    void Clear();
    // Adds a slot holding `stack` at the end (lists that own fixed content,
    // such as the crafting list).
    void AppendSlot(StackSlot stack) { _itemStacks.push_back(std::move(stack)); }

    // Restores the list from the document's items. What the document puts on
    // a taken or missing slot is merged like a repeated slot; what fits
    // nowhere is kept aside (`Unplaced`) and saved back with the list.
    void ConvertFromAPIInventoryList(const std::vector<DocumentItem>& apiInventory,
                                     const std::vector<ItemDataSO*>& itemReference);
    void ConvertFromAPIInventoryList(
        const std::map<std::string, ResourceInventoryItem>& fruitResourceInventory,
        const std::vector<ItemDataSO*>& itemReference);
    std::vector<DocumentItem> ConvertToAPIInventoryList(DocumentItem::ItemType itemType) const;
    // Document entries the last restore could not place: they stay the
    // player's and go back out with the next save.
    const std::vector<DocumentItem>& Unplaced() const { return _unplaced; }

private:
    bool Fixed() const { return _isLimitNumberOfSlot; }
    void RemoveEmptied(int32_t index, bool force);

    std::string _inventoryId;
    EInventoryType _inventoryType;
    std::vector<StackSlot> _itemStacks;
    int32_t _defaultSlotCount;
    bool _isNetworked;
    bool _isItemSelectable;
    bool _isAllowEmptySlot;
    bool _isLimitNumberOfSlot;
    int32_t _selectedIndex = 0;
    std::optional<std::vector<EItemType>> allowedItemType;
    std::vector<DocumentItem> _unplaced;
    // Lets an answer arriving after the list is gone do nothing.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Quillmoor
