#pragma once
// The device's one keeper of what the local player holds as items: the slot
// inventories by id (backpack, toolbar, general inventory, stations), the
// on-chain items, eight resource inventories, the items collected since the
// home space was left, the drag between slots and the use of fruit. It is
// rebuilt from every inventory document update and hands its lists back to
// be saved; screens hear from it on the hub.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/records/APIInventorySchemaV2.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/SubscriptionToken.h"
#include "inventory/InventoryList.h"
#include "inventory/ResourceDictionary.h"
#include "maps/resources/ResourceInventory.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"

namespace Quillmoor {
struct InventoryListUpdateFromServerEvent;
struct SaveInventoryToServerEvent;
struct CollectedTreasureChestItemEvent;
}  // namespace Quillmoor

namespace Quillmoor::Inventory {

struct OnChainIdItemReference {
    std::string OnChainId;
    const ItemDataSO* ReferenceItem = nullptr;
};

class InventoryManager : public loom::Component, public Maps::ICollectedResourceInventory {
public:
    LOOM_COMPONENT(InventoryManager)
    static constexpr int32_t MAX_AMOUNT = 999;
    static constexpr int32_t DEFAULT_BACKPACK_SLOT_COUNT = 24;
    static constexpr int32_t DEFAULT_Toolbar_SLOT_COUNT = 8;
    using Lists = std::map<std::string, std::unique_ptr<InventoryList>>;
    using CollectionHook = std::function<int32_t(const std::string& itemId, int32_t amount)>;
    using OnUsingItem = std::function<void(bool, const ItemDataSO*)>;

    static InventoryManager* Instance() { return _instance; }

    std::vector<OnChainIdItemReference> onChainIdItemReferences;
    // The content key of the table of on-chain ids (`OnChainItemTableSO`);
    // when set, the manager loads it for the run once the content is up and
    // fills `onChainIdItemReferences` from it.
    std::string _onChainItemTableKey;

    // Queries.
    InventoryList* GetInventoryList(const std::string& inventoryId) const;
    int32_t GetItemAmountInInventory(const std::string& inventoryId, const std::string& itemId) const;
    const Lists& InventoryLists() const { return _inventoryLists; }
    const std::vector<std::shared_ptr<ItemStack>>& OnChainItems() const { return _onChainItems; }
    const ResourceDictionary& CommonResourceItems() const { return _commonResourceItems; }
    const ResourceDictionary& OriginResourceItems() const { return _originResourceItems; }
    const ResourceDictionary& FishyResourceItems() const { return _fishyResourceItems; }
    const ResourceDictionary& UtilitiesResourceItems() const { return _utilitiesResourceItems; }
    const ResourceDictionary& FruitResourceItems() const { return _fruitResourceItems; }
    const ResourceDictionary& FragmentResourceItems() const { return _fragmentResourceItems; }
    const ResourceDictionary& EssenceResourceItems() const { return _essenceResourceItems; }
    const ResourceDictionary& ExpResourceItems() const { return _expResourceItems; }
    const std::vector<InventoryItem>& CollectedItems() const { return _collectedToInventoryItems; }
    bool IsDraggingItem() const { return _dragItem != nullptr; }
    const StackSlot& DragItem() const { return _dragItem; }
    // Whether a slot inventory changed since its last successful save.
    bool HasUnsavedListChanges() const { return _changeCount != _savedChangeCount; }
    // Whether the account's resource inventories (the fruit among them) were
    // applied from a document at least once on this device.
    bool ResourceInventoriesLoaded() const { return _resourceInventoriesLoaded; }

    // Slot inventories.
    void RegisterATMInventory(const std::string& instanceId);
    void ClearBackpackAndToolbar();
    void ClearInventoryItems() { ClearBackpackAndToolbar(); }
    // Returns the part that fitted nowhere.
    int32_t AddItemToToolbarOrBackpack(const ItemDataSO* itemData, int32_t addAmount);
    int32_t AddItemToBackpackAndToolBar(const std::string& itemId, int32_t addAmount);
    void AddItemToInventoryList(const std::string& inventoryId, const ItemDataSO* itemData,
                                int32_t addAmount);
    bool TryAddItemToInventory(const std::string& inventoryId, const ItemDataSO* newItemData,
                               int32_t addAmount);
    int32_t ChangeItemAmount(const ItemDataSO* itemData, int32_t amount);
    void RemoveItemFromBackpackAndToolBar(const ItemDataSO* itemData, int32_t removeAmount);
    void OnPressedItemSlot(const std::string& inventoryId, int32_t index);
    void TriggerItemInUI(const std::string& inventoryId, int32_t index, bool isNetworked, bool isShiftKey);
    void Local_SwapWeaponItem(const std::string& inventoryID, int32_t inventoryIndex,
                              const std::string& targetInventoryID);
    void StartDragItem(const std::string& inventoryId, int32_t index, int32_t dragAmount);
    void DropItem(const std::string& toInventoryId, int32_t toIndex, int32_t dropAmount);
    void CancelDragItem(bool updateUI);
    void RequestDataFromUIView();

    // Resource inventories.
    void UpdateResourceInventories(const Nullable<ResourceInventories>& resourceInventories);
    void UpdateFragments(const Nullable<std::map<std::string, int32_t>>& fragments);
    void UpdateEssences(const Nullable<std::map<std::string, int32_t>>& essences);
    void OnResourceInventoryListUpdateByItemID(const std::string& itemID, int32_t quantity);
    void UpdateResourceInventoryItems(const std::vector<ResourceInventoryItem>* inventoryItems);
    void SetItemAmountInResourceInventory(const std::string& itemID, int32_t quantity);
    void AddItemToResourceInventory(const std::string& itemID, int32_t quantity);

    // Collection. `resourceData` is a map resource definition (its name and
    // item drops).
    template <class Resource>
    void Local_AddCollectedResourceToInventory(const Resource& resourceData) {
        std::vector<ItemAmount> drops;
        for (const auto& drop : resourceData.ItemDrops)
            drops.push_back({drop.itemData.Get(), drop.ItemCount});
        AddCollectedDrops(resourceData.ResourceName, drops);
    }
    // What a finished map-resource collection credits on this device.
    void Local_AddCollectedResourceToInventory(const Maps::ResourceDataSO& resourceData) override;
    void AddCollectedDrops(const std::string& resourceName, const std::vector<ItemAmount>& drops);
    void AddItemToCollectedItemsList(const InventoryItem& item);
    // The hook consulted for every collected map-resource drop; one at a time.
    void SetCollectedItemHook(CollectionHook hook) { OnCollectedItemInInventory = std::move(hook); }
    void ClearCollectedItemHook() { OnCollectedItemInInventory = nullptr; }

    // Fruit use.
    bool Local_TryUseSelectedFruit(bool isUsing, OnUsingItem onUsingItem);
    loom::Routine TriggerItemAfterUseDuration(std::shared_ptr<ItemStack> itemStack, OnUsingItem onUsingItem);
    bool IsUsingItem() const { return _isUsingItem; }

    // Hub handlers (public so that tests and owners can drive them directly).
    void OnInventoryListUpdateFromServer(const InventoryListUpdateFromServerEvent& e);
    void OnSaveInventoryToServer(const SaveInventoryToServerEvent& e);
    void OnCollectedTreasureChestItem(const CollectedTreasureChestItemEvent& e);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    ResourceDictionary* DictionaryOfKind(Models::EItemType type);
    // The resource dictionary that holds `itemID`'s kind, with the item's
    // definition; {null, null} after logging when either is missing.
    std::pair<ResourceDictionary*, const ItemDataSO*> ResourceDictionaryFor(const std::string& itemID,
                                                                            const char* caller);
    void UseFruit(const std::shared_ptr<ItemStack>& stack);
    void PublishPage();
    // The on-chain stacks of the last document's counts through the table.
    void RebuildOnChainItems();
    loom::Task<void> LoadOnChainItemTable();

    static inline loom::DeviceSlot<InventoryManager> _instance;
    CollectionHook OnCollectedItemInInventory;
    Lists _inventoryLists;
    std::vector<std::shared_ptr<ItemStack>> _onChainItems;
    // The last document's on-chain counts by on-chain id, kept so that a
    // table loaded after them still turns them into stacks.
    std::map<std::string, int32_t> _onChainCounts;
    ResourceDictionary _commonResourceItems, _originResourceItems, _fishyResourceItems,
        _utilitiesResourceItems, _fruitResourceItems, _fragmentResourceItems, _essenceResourceItems,
        _expResourceItems;
    std::vector<InventoryItem> _collectedToInventoryItems;
    StackSlot _dragItem;
    int32_t _dragItemIndex = -1;
    InventoryList* _dragItemInventoryList = nullptr;
    loom::RoutineHandle _countdownCoroutine;
    bool _hasCountdown = false;
    bool _isUsingItem = false;
    TokenList _tokenList;
    // Slot changes counted since start; the count the last successful save
    // carried, and the one of the save under way.
    uint64_t _changeCount = 0, _savedChangeCount = 0, _savingChangeCount = 0;
    bool _applyingDocument = false;
    bool _resourceInventoriesLoaded = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Quillmoor::Inventory
