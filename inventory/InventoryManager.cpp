/*
 * Holds the player's items in three forms: slot lists looked up by id, resource dictionaries
 * looked up by item kind, and a flat list of what was picked up since the home space was last
 * left. Hub events drive most of it: Start subscribes, server documents refill the lists and
 * dictionaries, and UI actions drag, drop, swap or use stacks. Slot changes raise a counter that
 * is compared at save time and at load time, so that a fetched document does not overwrite unsaved
 * slots. Awake must run before Start, because Start and OnDestroy rely on the instance chosen
 * there. The on-chain table loads on its own and may finish before or after the counts it gives
 * names to.
 */
#include "inventory/InventoryManager.h"

#include <algorithm>

#include "agents/player/PlayerManager.h"
#include "backend/player/PlayerInventoryData.h"
#include "backend/player/UserRuntimeData.h"
#include "core/content/AddressablesManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/ui/UIService.h"
#include "inventory/CraftingManager.h"
#include "inventory/ItemEffectRequests.h"
#include "maps/tiles/ResourceDataSO.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Inventory {

using Models::EInventoryType;
using Models::EItemType;
using Models::EItemUsageType;

namespace {
MessageHubSingleton* Hub() {
    return MessageHubSingleton::Instance();
}
// Without a hub the event is dropped silently, so callers need no check of their own but must not
// count on delivery.
template <class E>
void Publish(E&& e) {
    if (auto* hub = Hub()) hub->Publish(std::forward<E>(e));
}
DataManager* Data() {
    return DataManager::Instance();
}
// Null stands both for a missing DataManager and for an id that resolves to nothing, so one test
// at the call site covers the two cases.
const ItemDataSO* Find(const std::string& id, ItemReferenceType type = ItemReferenceType::ANY) {
    return Data() ? Data()->FindItemByID(id, type) : nullptr;
}
// The profile lives inside the runtime data object, so the pointer must be fetched anew for each
// use rather than kept.
PlayerProfile* Profile() {
    auto* runtime = UserRuntimeData::Instance.get();
    return runtime ? &runtime->playerProfile : nullptr;
}
}  // namespace

// ---- lifecycle

void InventoryManager::Awake() {
    // The first manager to wake wins. A later one destroys its own game object and returns before
    // it can replace any of the registrations below.
    if (_instance && _instance != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    Maps::CollectedResourceInventory::Set(this);
    RegisterInventoryAssetTypes();
    UIService::SetInventoryManager(this);
    if (!gameObject()->parent()) loom::GameObject::DontDestroyOnLoad(gameObject());
}

void InventoryManager::Start() {
    // Keeps a duplicate turned away in Awake from subscribing; otherwise each event would be
    // handled twice, by two sets of lists.
    if (_instance != this) return;
    // The handlers capture this, so each token is kept in _tokenList for OnDestroy to unsubscribe.
    // A handler added without storing its token would outlive the manager.
    if (auto* hub = Hub()) {
        _tokenList.push_back(hub->Subscribe<SaveInventoryToServerEvent>(
            [this](SaveInventoryToServerEvent& e) { OnSaveInventoryToServer(e); }));
        _tokenList.push_back(hub->Subscribe<InventoryListUpdateFromServerEvent>(
            [this](InventoryListUpdateFromServerEvent& e) { OnInventoryListUpdateFromServer(e); }));
        _tokenList.push_back(hub->Subscribe<MessageHubEvents::LeaveHomeSpaceEvent>(
            [this](MessageHubEvents::LeaveHomeSpaceEvent&) { _collectedToInventoryItems.clear(); }));
        _tokenList.push_back(hub->Subscribe<CollectedTreasureChestItemEvent>(
            [this](CollectedTreasureChestItemEvent& e) { OnCollectedTreasureChestItem(e); }));
        // The index refers to a toolbar slot. An empty slot is ignored, since there is no stack to
        // change, and the item itself decides whether a stack that runs out is removed.
        _tokenList.push_back(hub->Subscribe<ChangeItemAmountByIndex>([this](ChangeItemAmountByIndex& e) {
            InventoryList* toolbar = GetInventoryList("Toolbar");
            StackSlot slot = toolbar ? toolbar->SlotAt(e.ItemIndex) : nullptr;
            if (!slot) return;
            toolbar->ChangeAmountByIndex(e.ItemIndex, e.Amount,
                                         slot->ItemData() && slot->ItemData()->AutoRemoveEmptyStack());
            toolbar->UpdateInventoryItemUI(e.ItemIndex);
        }));
        _tokenList.push_back(hub->Subscribe<TidyUpInventoryEvent>([this](TidyUpInventoryEvent& e) {
            if (auto* list = GetInventoryList(e.InventoryId)) list->TidyUp();
        }));
        // Any slot change outside a document update is a change to save.
        _tokenList.push_back(
            hub->Subscribe<UpdateInventoryItemUIEvent>([this](UpdateInventoryItemUIEvent& e) {
                // The crafting list is derived from the others and never saved.
                if (!_applyingDocument && e.InventoryId != "Crafting") ++_changeCount;
            }));
        // Tidying moves many slots at once and has its own event, so it is counted here separately
        // from the single-slot updates.
        _tokenList.push_back(
            hub->Subscribe<TidyUpInventoryUpdateUIEvent>([this](TidyUpInventoryUpdateUIEvent&) {
                if (!_applyingDocument) ++_changeCount;
            }));
        // Takes the count noted when the save went out, not the current one. If 5 changes were
        // sent and 2 more came before the reply, 5 becomes the saved count and the 2 still count
        // as unsaved. A failed save leaves the saved count alone, so its changes stay pending.
        _tokenList.push_back(hub->Subscribe<InventorySaveResultEvent>([this](InventorySaveResultEvent& e) {
            if (e.Succeeded) _savedChangeCount = _savingChangeCount;
        }));
    }
    using T = EInventoryType;
    // The lists with fixed ids. Until this point GetInventoryList answers null for them, which is
    // why the handlers above test its result.
    _inventoryLists["Backpack"] =
        std::make_unique<InventoryList>("Backpack", T::Backpack, DEFAULT_BACKPACK_SLOT_COUNT);
    _inventoryLists["Toolbar"] =
        std::make_unique<InventoryList>("Toolbar", T::Toolbar, DEFAULT_Toolbar_SLOT_COUNT, false, true);
    // Takes the chest loot that neither toolbar nor backpack has room for; see
    // OnCollectedTreasureChestItem.
    _inventoryLists["Inventory_1"] =
        std::make_unique<InventoryList>("Inventory_1", T::Inventory, DEFAULT_BACKPACK_SLOT_COUNT);
    // The load is not awaited, so the manager is usable meanwhile. On-chain counts that arrive
    // early are kept and turned into stacks when the table is there.
    if (!_onChainItemTableKey.empty()) {
        auto load = LoadOnChainItemTable();
        (void)load;
    }
}

void InventoryManager::Local_AddCollectedResourceToInventory(const Maps::ResourceDataSO& resourceData) {
    Local_AddCollectedResourceToInventory<Maps::ResourceDataSO>(resourceData);
}

// Also runs for a duplicate that Awake turned away, so the shared registrations are undone only if
// this object is the current instance. Otherwise the duplicate's end would unregister the live
// manager.
void InventoryManager::OnDestroy() {
    *_alive = false;
    // A destroyed keeper must not stay reachable: the next one takes its place.
    if (_instance == this) {
        _instance = nullptr;
        // Another object may have been set in the meantime, so the slot is cleared only while it
        // still points here.
        if (Maps::CollectedResourceInventory::Get() == this) Maps::CollectedResourceInventory::Set(nullptr);
        UIService::SetInventoryManager(nullptr);
    }
    if (auto* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

// ---- queries

InventoryList* InventoryManager::GetInventoryList(const std::string& inventoryId) const {
    // Null for an unknown id. The map keeps ownership, and since each list sits behind a
    // unique_ptr its address stays the same when further lists are added; the drag state relies on
    // that.
    auto it = _inventoryLists.find(inventoryId);
    return it == _inventoryLists.end() ? nullptr : it->second.get();
}

// An unknown inventory counts as holding zero, so the result alone does not tell a missing list
// from an empty one.
int32_t InventoryManager::GetItemAmountInInventory(const std::string& inventoryId,
                                                   const std::string& itemId) const {
    auto* list = GetInventoryList(inventoryId);
    return list ? list->CheckItemAmount(itemId) : 0;
}

// ---- slot inventories

void InventoryManager::RegisterATMInventory(const std::string& instanceId) {
    // An id already present keeps its list and contents. The document update calls this for each
    // list it carries, the backpack included, so replacing here would discard live lists.
    if (_inventoryLists.count(instanceId)) return;
    _inventoryLists[instanceId] =
        std::make_unique<InventoryList>(instanceId, EInventoryType::Inventory, DEFAULT_BACKPACK_SLOT_COUNT);
}

void InventoryManager::ClearBackpackAndToolbar() {
    for (const char* id : {"Backpack", "Toolbar"})
        if (auto* list = GetInventoryList(id)) list->Clear();
    // Raised by hand so that the clearing counts as a change to save, whether or not the lists
    // publish slot events for it.
    ++_changeCount;
}

// Returns the amount that did not fit, so 0 means all was placed. Two passes keep stacks together:
// the first tops up lists that already hold the item, the second opens room in either list.
int32_t InventoryManager::AddItemToToolbarOrBackpack(const ItemDataSO* itemData, int32_t addAmount) {
    int32_t remaining = addAmount;
    if (!itemData) return remaining;
    for (const char* id : {"Toolbar", "Backpack"}) {
        auto* list = GetInventoryList(id);
        if (list && remaining > 0 && list->CheckItemAmount(itemData->ItemID()) > 0) {
            // The two list calls count in opposite ways: ChangeAmountByItem gives back what is
            // left, TryToAddItem what it took, hence the subtraction in the second pass. For 10
            // items where the toolbar's stacks take 4, remaining becomes 6; if the backpack then
            // accepts 6 in the second pass, the result is 0.
            remaining = list->ChangeAmountByItem(itemData, remaining);
        }
    }
    for (const char* id : {"Toolbar", "Backpack"}) {
        auto* list = GetInventoryList(id);
        if (list && remaining >= 1) remaining -= list->TryToAddItem(itemData, remaining);
    }
    return remaining;
}

// An unknown id returns the full amount, the same answer as when nothing fits.
int32_t InventoryManager::AddItemToBackpackAndToolBar(const std::string& itemId, int32_t addAmount) {
    const ItemDataSO* item = Find(itemId);
    return item ? AddItemToToolbarOrBackpack(item, addAmount) : addAmount;
}

// Backpack first, then the toolbar with whatever is left over. The return value is the part
// neither took, so a missing list simply passes the amount on.
int32_t InventoryManager::ChangeItemAmount(const ItemDataSO* itemData, int32_t amount) {
    int32_t result = amount;
    if (auto* backpack = GetInventoryList("Backpack"))
        result = backpack->ChangeAmountByItem(itemData, amount);
    if (result > 0) {
        if (auto* toolbar = GetInventoryList("Toolbar"))
            result = toolbar->ChangeAmountByItem(itemData, result);
    }
    return result;
}

// True only when the whole amount found a place. False does not mean that nothing was added: a
// part that fitted stays where it is, so a caller must not retry with the full amount.
bool InventoryManager::TryAddItemToInventory(const std::string& inventoryId, const ItemDataSO* newItemData,
                                             int32_t addAmount) {
    auto* list = GetInventoryList(inventoryId);
    if (!list || !newItemData) return false;
    int32_t remaining = list->CheckItemAmount(newItemData->ItemID()) > 0
                            ? ChangeItemAmount(newItemData, addAmount)
                            : addAmount;
    // Existing stacks took everything, so no new slot is needed.
    if (remaining < 1) return true;
    return list->TryToAddItem(newItemData, remaining) == remaining;
}

void InventoryManager::AddItemToInventoryList(const std::string& inventoryId, const ItemDataSO* itemData,
                                              int32_t addAmount) {
    TryAddItemToInventory(inventoryId, itemData, addAmount);
}

// The backpack pays first and the toolbar covers the shortfall. Removing 10 when the backpack
// yields 6 asks the toolbar for 4. If both together hold less, the rest is dropped without notice
// to the caller.
void InventoryManager::RemoveItemFromBackpackAndToolBar(const ItemDataSO* itemData, int32_t removeAmount) {
    if (!itemData) return;
    int32_t removed = 0;
    if (auto* backpack = GetInventoryList("Backpack"))
        removed = backpack->RemoveItemAmount(itemData, removeAmount);
    if (auto* toolbar = GetInventoryList("Toolbar"))
        toolbar->RemoveItemAmount(itemData, removeAmount - removed);
}

void InventoryManager::OnPressedItemSlot(const std::string& inventoryId, int32_t index) {
    if (auto* list = GetInventoryList(inventoryId)) list->SetSelectedIndex(index);
}

// Networked triggers are ignored here, and the last argument has no influence on the result.
void InventoryManager::TriggerItemInUI(const std::string& inventoryId, int32_t index, bool isNetworked,
                                       bool) {
    if (isNetworked) return;
    if (auto* list = GetInventoryList(inventoryId))
        list->Local_TriggerItemByIndex(EItemUsageType::Use, index);
}

// Exchanges a source slot with slot 0 of the target. An empty source slot or a target without
// slots ends the call before anything changes, while an empty target slot is fine and leaves the
// source slot empty.
void InventoryManager::Local_SwapWeaponItem(const std::string& inventoryID, int32_t inventoryIndex,
                                            const std::string& targetInventoryID) {
    auto* source = GetInventoryList(inventoryID);
    auto* target = GetInventoryList(targetInventoryID);
    if (!source || !target) return;
    StackSlot from = source->SlotAt(inventoryIndex);
    if (!from || target->SlotCount() < 1) return;
    // Read before slot 0 is overwritten below; afterwards the former weapon could no longer be
    // reached through the list.
    StackSlot former = target->SlotAt(0);
    // Each side receives a fresh stack, so the two lists do not end up sharing one ItemStack whose
    // amount would then change in both places. A null slot copies to null.
    auto copy = [](const StackSlot& s) {
        return s ? std::make_shared<ItemStack>(s->ItemData(), s->Amount(), s->MaxAmount()) : nullptr;
    };
    target->SwapDragItem(0, copy(from));
    target->UpdateInventoryItemUI(0);
    // The weapon now first in the target is the local player's.
    if (const ItemDataSO* equipped = target->SlotAt(0) ? target->SlotAt(0)->ItemData() : nullptr) {
        Agents::Agent* local = Agents::PlayerManager::HasInstance()
                                   ? Agents::PlayerManager::Instance()->LocalPlayer.Get()
                                   : nullptr;
        equipped->Network_TriggerItemUsage(EItemUsageType::Equip, local);
    }
    source->SwapDragItem(inventoryIndex, copy(former));
    source->UpdateInventoryItemUI(inventoryIndex);
}

// Sets the three drag fields that DropItem and CancelDragItem later read: the stack, its source
// list and its source index. They belong together and must be changed together.
void InventoryManager::StartDragItem(const std::string& inventoryId, int32_t index, int32_t dragAmount) {
    auto* list = GetInventoryList(inventoryId);
    StackSlot slot = list ? list->SlotAt(index) : nullptr;
    if (!slot) return;
    _dragItemInventoryList = list;
    _dragItemIndex = index;
    // -1 means the whole stack. The stack object itself moves to the drag, so it is taken from the
    // list right after; left there, it would exist twice.
    if (dragAmount == -1) {
        _dragItem = slot;
        list->RemoveItemByIndex(index);
    } else {
        // The list reports the change it really made as a negative number, and the drag carries
        // just that. Asking for 5 and getting back -3 puts 3 in the drag, so no items are created
        // by asking for too much.
        const int32_t taken = -list->ChangeAmountByIndex(index, -dragAmount, false);
        _dragItem = std::make_shared<ItemStack>(slot->ItemData(), taken, slot->ItemData()->StackAmountMax());
    }
    Publish(UpdateDragItemEvent{_dragItem->ItemData()->ItemID(), _dragItem->ItemData()->DisplayIcon(),
                                _dragItem->DisplayAmount(), false});
}

void InventoryManager::DropItem(const std::string& toInventoryId, int32_t toIndex, int32_t dropAmount) {
    auto* list = GetInventoryList(toInventoryId);
    if (!list || !_dragItem) return;
    // -1 drops everything being dragged; another value drops part of it, such as one item at a
    // time.
    const int32_t amount = dropAmount == -1 ? _dragItem->Amount() : dropAmount;
    if (!list->DropItem(_dragItemIndex, _dragItemInventoryList, toIndex, _dragItem, amount)) return;
    // The drop may use up the dragged stack or leave something in it, so the field is tested
    // again. What remains is shown under the cursor and can be dropped elsewhere or cancelled;
    // when nothing remains, an empty drag item is published.
    if (_dragItem) {
        Publish(UpdateDragItemEvent{_dragItem->ItemData()->ItemID(), _dragItem->ItemData()->DisplayIcon(),
                                    _dragItem->DisplayAmount(), false});
    } else {
        Publish(UpdateDragItemEvent{"", nullptr, "0", false});
    }
}

// Puts what is still being dragged back at the index it came from. Clearing the field makes a
// second cancel harmless to the lists, as there is nothing left to return.
void InventoryManager::CancelDragItem(bool updateUI) {
    if (_dragItem && _dragItemInventoryList)
        _dragItemInventoryList->AddItemToIndex(_dragItem, _dragItemIndex);
    _dragItem = nullptr;
    if (updateUI) Publish(UpdateDragItemEvent{"", nullptr, "0", false});
}

// The event carries pointers to the manager's own containers, not copies, so a receiver that holds
// on to them sees later changes and must not outlive the manager with them. The toolbar selection
// follows in a separate event.
void InventoryManager::PublishPage() {
    Publish(UIPageUpdateEvent{&_inventoryLists, &_collectedToInventoryItems});
    if (auto* toolbar = GetInventoryList("Toolbar"))
        Publish(
            UpdateInventoryListSelectedIndex{"Toolbar", toolbar->SelectedIndex(), toolbar->SelectedItem()});
}

void InventoryManager::RequestDataFromUIView() {
    PublishPage();
}

// ---- document update and save

void InventoryManager::OnInventoryListUpdateFromServer(const InventoryListUpdateFromServerEvent& e) {
    const bool lists = e.Has(InventoryType::inventories);
    const bool resources = e.Has(InventoryType::resource_inventories);
    // The event must name the slot lists or the resource inventories. On-chain, fragment and
    // essence parts are read only alongside one of those two.
    if (!lists && !resources) return;
    if (!e.ApiInventory) return;
    const auto& d = *e.ApiInventory;
    if (lists && d.inventories) {
        if (HasUnsavedListChanges()) {
            // The document predates changes not yet saved: applying it would
            // lose them. They go out now; the lists stay as they are.
            loom::Log::Info("InventoryManager: unsaved slot changes; the fetched lists are not applied");
            auto save = UserRuntimeData::SaveGameAsync(SaveGameParameters({ESaveType::Inventory}));
            (void)save;
        } else {
            // Raised while the lists are refilled, so slot events coming from the document itself
            // are not counted as player changes. It must be lowered again before leaving this
            // block, or later real changes would go uncounted.
            _applyingDocument = true;
            const auto all = Data() ? Data()->GetAllItems() : std::vector<ItemDataSO*>{};
            // Registering first guarantees the list exists, which is why the lookup is used
            // without a null test. Lists that the document does not mention keep their contents.
            for (const auto& [id, items] : *d.inventories) {
                RegisterATMInventory(id);
                GetInventoryList(id)->ConvertFromAPIInventoryList(items, all);
            }
            _applyingDocument = false;
        }
    }
    // Reached even when the slot lists were held back above: the remaining parts do not depend on
    // unsaved slot changes.
    if (e.Has(InventoryType::on_chain_inventory) && d.on_chain_inventory) {
        // The raw counts are kept because the item table may not be loaded yet;
        // LoadOnChainItemTable rebuilds from them later.
        _onChainCounts = *d.on_chain_inventory;
        RebuildOnChainItems();
    }
    if (resources) UpdateResourceInventories(d.resource_inventories);
    if (e.Has(InventoryType::fragment)) UpdateFragments(d.fragment);
    if (e.Has(InventoryType::essence)) UpdateEssences(d.essence);
    // Sent after every part has been applied, so listeners see the new state as a whole, and the
    // page refresh comes last.
    if (auto* hub = Hub()) hub->Publish<CompleteUpdateFromServer>();
    PublishPage();
}

// Builds the stacks anew from the stored counts and the id table, so it can run whenever either of
// them changes. Negative counts are skipped, while a count of zero still yields a stack.
void InventoryManager::RebuildOnChainItems() {
    _onChainItems.clear();
    for (const auto& [onChainId, count] : _onChainCounts) {
        auto it = std::find_if(onChainIdItemReferences.begin(), onChainIdItemReferences.end(),
                               [&](const OnChainIdItemReference& r) { return r.OnChainId == onChainId; });
        if (count < 0) continue;
        // Known only once the table is there; before it nothing is named.
        if (it == onChainIdItemReferences.end() || !it->ReferenceItem) {
            // An empty table means it has not been filled, so a missing name is expected then. The
            // warning is kept for a filled table that lacks the id.
            if (!onChainIdItemReferences.empty())
                loom::Log::Warning("InventoryManager: the on-chain id " + onChainId +
                                   " names no item; skipped");
            continue;
        }
        _onChainItems.push_back(std::make_shared<ItemStack>(it->ReferenceItem, count, ItemStack::Unlimited));
    }
}

// Waits for the content catalog, loads the table, fills the id references and then names any
// counts that were waiting. The manager can go away during a wait, so the token is tested after
// each one, before members are touched again.
loom::Task<void> InventoryManager::LoadOnChainItemTable() {
    std::weak_ptr<bool> alive = _alive;
    // Loads wait for the catalog.
    using MyAddressables::AddressablesManager;
    while (!AddressablesManager::Instance() || !AddressablesManager::Content().isInitialized()) {
        co_await loom::NextFrame();
        if (alive.expired()) co_return;
    }
    const loom::AssetRef<OnChainItemTableSO> ref(_onChainItemTableKey);
    // Kept for the run: the stacks point into it.
    auto load = AddressablesManager::LoadAssetAsync(&ref, false);
    if (!load.IsValid()) {
        loom::Log::Error("InventoryManager: the on-chain item table '" + _onChainItemTableKey +
                         "' cannot be loaded");
        co_return;
    }
    co_await load.Wait();
    if (alive.expired()) co_return;
    const OnChainItemTableSO* table = load.Result();
    if (!table) {
        loom::Log::Error("InventoryManager: the on-chain item table '" + _onChainItemTableKey +
                         "' did not load: " + load.ErrorMessage());
        co_return;
    }
    onChainIdItemReferences.clear();
    for (const auto& row : table->references) {
        const ItemDataSO* item = row.ReferenceItem.Get();
        // A row without an item is reported and left out, so one bad row does not cost the others.
        if (!item) {
            loom::Log::Error("InventoryManager: the on-chain id " + row.OnChainId + " of '" +
                             _onChainItemTableKey + "' names no item (" + row.ReferenceItem.key() + ")");
            continue;
        }
        onChainIdItemReferences.push_back({row.OnChainId, item});
    }
    // Counts that came first become stacks now.
    if (_onChainCounts.empty()) co_return;
    RebuildOnChainItems();
    PublishPage();
}

// Collects the lists into one API event. With ClearBackpackToolbar set, the backpack and toolbar
// are left out of the payload and the flag travels along in their place.
void InventoryManager::OnSaveInventoryToServer(const SaveInventoryToServerEvent& e) {
    SaveInventoryAPIEvent out;
    out.ClearBackpackToolbar = e.ClearBackpackToolbar;
    for (const auto& [id, list] : _inventoryLists) {
        if (e.ClearBackpackToolbar && (id == "Backpack" || id == "Toolbar")) continue;
        out.inventoryLists[id] =
            list->ConvertToAPIInventoryList(APIInventorySchemaV2::Item::ItemType::inventory);
    }
    // Noted before publishing, because a listener that answers at once would otherwise copy an
    // outdated count into _savedChangeCount.
    _savingChangeCount = _changeCount;
    Publish(out);
}

// ---- resource inventories

ResourceDictionary* InventoryManager::DictionaryOfKind(EItemType type) {
    // Null for kinds without a dictionary, so callers must test the result. A new resource kind
    // needs a case here, and one in UpdateResourceInventories if the document carries it there.
    switch (type) {
        case EItemType::CommonReward:
            return &_commonResourceItems;
        case EItemType::Orb:
            return &_originResourceItems;
        case EItemType::FUEL:
            return &_utilitiesResourceItems;
        case EItemType::EXPReward:
            return &_expResourceItems;
        case EItemType::Fruit:
            return &_fruitResourceItems;
        case EItemType::Fishy:
            return &_fishyResourceItems;
        case EItemType::Essence:
            return &_essenceResourceItems;
        case EItemType::Fragment:
            return &_fragmentResourceItems;
        default:
            return nullptr;
    }
}

// Replaces the contents of the listed kinds by the document's. Essences and fragments are absent
// from the table because they arrive in maps of their own.
void InventoryManager::UpdateResourceInventories(const Nullable<ResourceInventories>& resourceInventories) {
    if (!resourceInventories) return;
    _resourceInventoriesLoaded = true;
    const std::pair<EItemType, ResourceDictionary*> kinds[] = {
        {EItemType::CommonReward, &_commonResourceItems}, {EItemType::Orb, &_originResourceItems},
        {EItemType::Fishy, &_fishyResourceItems},         {EItemType::FUEL, &_utilitiesResourceItems},
        {EItemType::Fruit, &_fruitResourceItems},         {EItemType::EXPReward, &_expResourceItems}};
    for (auto [kind, dictionary] : kinds) {
        // Cleared before the lookup, so a kind the document leaves out ends up empty rather than
        // keeping old amounts.
        dictionary->Clear();
        auto it = resourceInventories->find(Models::ToString(kind));
        if (it == resourceInventories->end()) continue;
        for (const auto& [id, entry] : it->second) {
            if (entry.quantity < 1) continue;
            const ItemDataSO* item = Find(id);
            if (!item) {
                loom::Log::Info(std::string(kind == EItemType::CommonReward
                                                ? "Cannot find valid common ItemDataSO with itemID: "
                                                : "Cannot find valid origin ItemDataSO with itemID: ") +
                                id);
                continue;
            }
            dictionary->Add(item->ItemID(), item, entry.quantity);
        }
    }
    // The profile receives the document as it came, including entries skipped above for a low
    // quantity or an unknown item.
    if (auto* profile = Profile()) profile->UpdateResourceInventories(*resourceInventories);
    Publish(CheckInventoryEvent{});
}

namespace {
// Rebuilds a dictionary from keys of the form word_name_rest, of which only the middle part is
// used. With the prefix FRAGMENT_, the key x_oak_3 gives FRAGMENT_oak, and so does x_oak. Keys
// without an underscore and counts below 1 are skipped.
void RebuildPrefixed(ResourceDictionary& dictionary, const std::map<std::string, int32_t>& entries,
                     const std::string& prefix, ItemReferenceType type, const std::string& missing) {
    dictionary.Clear();
    for (const auto& [key, count] : entries) {
        if (count < 1) continue;
        auto first = key.find('_');
        if (first == std::string::npos) continue;
        auto second = key.find('_', first + 1);
        const std::string id =
            prefix +
            key.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        const ItemDataSO* item = Find(id, type);
        if (!item) {
            loom::Log::Info(missing + id);
            continue;
        }
        dictionary.Add(item->ItemID(), item, count);
    }
}
}  // namespace

// A document without fragments leaves the dictionary as it was; an empty map, by contrast, empties
// it.
void InventoryManager::UpdateFragments(const Nullable<std::map<std::string, int32_t>>& fragments) {
    if (!fragments) return;
    RebuildPrefixed(_fragmentResourceItems, *fragments, "FRAGMENT_", ItemReferenceType::FRAGMENT,
                    "Cannot find valid fragment ItemDataSO with itemID: ");
    if (auto* profile = Profile()) profile->UpdateFragments(*fragments);
}

void InventoryManager::UpdateEssences(const Nullable<std::map<std::string, int32_t>>& essences) {
    if (!essences) return;
    RebuildPrefixed(_essenceResourceItems, *essences, "ESSENCE_", ItemReferenceType::ESSENCE,
                    "Cannot find valid essence ItemDataSO with itemID: ");
    if (auto* profile = Profile()) profile->UpdateEssences(*essences);
}

// Adds a gained quantity to the dictionaries and to the profile. An existing stack is preferred,
// and just the first one found is raised, so the amount is counted once.
void InventoryManager::OnResourceInventoryListUpdateByItemID(const std::string& itemID, int32_t quantity) {
    if (quantity < 1 || itemID.empty()) return;
    std::optional<EItemType> kind;
    for (ResourceDictionary* d :
         {&_commonResourceItems, &_originResourceItems, &_fishyResourceItems, &_utilitiesResourceItems,
          &_fruitResourceItems, &_fragmentResourceItems, &_essenceResourceItems}) {
        if (ItemStack* stack = d->Find(itemID)) {
            stack->ChangeAmount(quantity);
            kind = stack->ItemData() ? stack->ItemData()->ItemType() : EItemType::COUNT;
            break;
        }
    }
    // No stack yet, so a home is chosen. The reference type decides first, then the item's kind.
    // EXPReward, CommonReward and Orb items with another reference type get no stack here, yet the
    // profile below is still credited.
    if (!kind) {
        const ItemDataSO* item = Find(itemID);
        if (!item) return;
        kind = item->ItemType();
        ResourceDictionary* target = nullptr;
        const auto reference = Data() ? Data()->FindItemReferenceType(itemID) : ItemReferenceType::OTHER;
        if (reference == ItemReferenceType::ORIGIN) {
            target = &_originResourceItems;
        } else if (reference == ItemReferenceType::COMMON) {
            target = &_commonResourceItems;
        } else if (*kind != EItemType::EXPReward && *kind != EItemType::CommonReward &&
                   *kind != EItemType::Orb) {
            target = DictionaryOfKind(*kind);
        }
        if (target) target->Add(itemID, item, quantity);
    }
    if (auto* profile = Profile())
        profile->AddResourceToResourceInventory(Models::ToString(*kind), itemID, quantity);
}

// Sets absolute amounts for the items named. Items not named keep theirs, so this is a partial
// update, unlike the document rebuild.
void InventoryManager::UpdateResourceInventoryItems(
    const std::vector<ResourceInventoryItem>* inventoryItems) {
    if (!inventoryItems) return;
    for (const auto& item : *inventoryItems)
        if (item.itemID) SetItemAmountInResourceInventory(*item.itemID, item.quantity);
}

// Gives either both pointers or neither, so callers need to test just the dictionary. Both
// failures are logged here.
std::pair<ResourceDictionary*, const ItemDataSO*> InventoryManager::ResourceDictionaryFor(
    const std::string& itemID, const char* caller) {
    const ItemDataSO* item = Find(itemID);
    if (!item) {
        loom::Log::Error(std::string("InventoryManager.") + caller +
                         ": Cannot find ItemDataSO with itemID: " + itemID);
        return {nullptr, nullptr};
    }
    ResourceDictionary* d = DictionaryOfKind(item->ItemType());
    if (!d) {
        loom::Log::Error(
            loom::Format("InventoryManager.AddItemToResourceInventory: implementation of item type: {0} is "
                         "not yet handled",
                         Models::ToString(item->ItemType())));
        return {nullptr, nullptr};
    }
    return {d, item};
}

// The quantity is the new total, and zero is allowed. A stack of 5 set to 3 holds 3, whereas
// AddItemToResourceInventory with 3 would make it 8.
void InventoryManager::SetItemAmountInResourceInventory(const std::string& itemID, int32_t quantity) {
    if (quantity < 0 || itemID.empty()) return;
    auto [d, item] = ResourceDictionaryFor(itemID, "SetItemAmountInResourceInventory");
    if (!d) return;
    if (ItemStack* stack = d->Find(itemID)) {
        stack->SetAmount(quantity);
    } else {
        d->Add(item->ItemID(), item, quantity);
    }
}

void InventoryManager::AddItemToResourceInventory(const std::string& itemID, int32_t quantity) {
    if (quantity < 1 || itemID.empty()) return;
    auto [d, item] = ResourceDictionaryFor(itemID, "AddItemToResourceInventory");
    if (!d) return;
    if (ItemStack* stack = d->Find(itemID)) {
        stack->ChangeAmount(quantity);
    } else {
        d->Add(item->ItemID(), item, quantity);
    }
}

// ---- collection

void InventoryManager::AddCollectedDrops(const std::string& resourceName,
                                         const std::vector<ItemAmount>& drops) {
    loom::Log::Info("InventoryManager.AddCollectedResourceToInventory(): " + resourceName);
    for (const auto& drop : drops) {
        if (!drop.ItemData) continue;
        // Without a mission objective to take its share, all of it is the player's.
        const int32_t amount = OnCollectedItemInInventory
                                   ? OnCollectedItemInInventory(drop.ItemData->ItemID(), drop.Amount)
                                   : drop.Amount;
        if (amount < 1) continue;
        if (drop.ItemData->ItemType() == EItemType::Fruit) {
            // Added with zero so that the amount is counted once, by the ChangeAmount that
            // follows. Fruit goes both into its dictionary and into the collected list below.
            ItemStack& stack = _fruitResourceItems.Add(drop.ItemData->ItemID(), drop.ItemData, 0);
            stack.ChangeAmount(amount);
            Publish(UpdateInventoryUseItemEvent{});
        }
        AddItemToCollectedItemsList(InventoryItem(drop.ItemData, amount));
    }
}

// Fills open entries of the same item before adding new ones, none above MAX_AMOUNT. If that limit
// were 100, adding 130 to an entry of 90 would fill it to 100 and leave 120, which becomes entries
// of 100 and 20.
void InventoryManager::AddItemToCollectedItemsList(const InventoryItem& item) {
    int32_t rest = item.Amount;
    for (auto& entry : _collectedToInventoryItems) {
        if (rest < 1) return;
        if (entry.ItemData != item.ItemData || entry.Amount >= MAX_AMOUNT) continue;
        const int32_t old = entry.Amount;
        // Summed in 64 bits, since two large amounts could overflow int32 before the cap is
        // applied.
        entry.Amount = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(old) + rest, MAX_AMOUNT));
        // Subtracts the free room, not the amount placed, so rest may fall below zero. That is why
        // the checks here ask for less than 1 or greater than 0 rather than equality.
        rest -= MAX_AMOUNT - old;
    }
    while (rest > 0) {
        _collectedToInventoryItems.emplace_back(item.ItemData, std::min(rest, MAX_AMOUNT));
        rest -= MAX_AMOUNT;
    }
}

// Each loot entry is placed in turn, and one without item data is logged and skipped. Of 10 items
// where toolbar and backpack leave 4 and the general inventory takes 3, the last one is reported
// in the log.
void InventoryManager::OnCollectedTreasureChestItem(const CollectedTreasureChestItemEvent& e) {
    for (const LootDataSO* loot : e.lootDataList) {
        if (!loot || !loot->LootItemData()) {
            loom::Log::Error("Item Data nulll for loot data " + (loot ? loot->assetName : std::string()) +
                             "!");
            continue;
        }
        int32_t rest = AddItemToToolbarOrBackpack(loot->LootItemData(), loot->LootCount());
        // What the toolbar and backpack cannot take goes to the general inventory.
        if (rest > 0) {
            if (auto* general = GetInventoryList("Inventory_1"))
                rest -= general->TryToAddItem(loot->LootItemData(), rest);
        }
        if (rest > 0) {
            loom::Log::Warning(loom::Format("InventoryManager: {0} of {1} from a chest fit nowhere", rest,
                                            loot->LootItemData()->ItemID()));
        }
    }
}

// ---- fruit use

void InventoryManager::UseFruit(const std::shared_ptr<ItemStack>& stack) {
    const ItemDataSO* item = stack->ItemData();
    // The fruit leaves the stack with the request; a refusal brings it back.
    stack->ChangeAmount(-1);
    if (auto* requests = LocalPlayerItemEffects::Instance.get()) {
        // Held weakly, because a document update may rebuild the dictionary before the answer
        // comes; a stack that is gone then needs no correction.
        std::weak_ptr<ItemStack> held = stack;
        requests->RPC_TEMPORARY_TriggerItemUsageEffect(
            item->ItemID(), EItemUsageType::Use,
            [held, alive = std::weak_ptr<bool>(_alive)](bool applied, int32_t remaining) {
                if (applied || alive.expired()) return;
                auto s = held.lock();
                if (!s) return;
                // The authority's count is the truth; without one the
                // refused fruit comes back.
                if (remaining >= 0) {
                    // From a stack of 5 the request leaves 4. A refusal reporting 2 sets it to 2,
                    // and one reporting a negative number brings it back to 5.
                    s->SetAmount(remaining);
                } else {
                    s->ChangeAmount(1);
                }
                Publish(UpdateInventoryUseItemEvent{});
            });
    }
    Publish(UpdateInventoryUseItemEvent{});
    // Published right after the request, without waiting for the answer, so a refusal can still
    // follow it.
    Publish(ConsumedItemEvent{item});
}

// Works on the first fruit in the dictionary. With isUsing true it starts eating, at once or after
// the item's use duration; with false it breaks off a running countdown. False is returned when
// there is no usable fruit or the start is refused.
bool InventoryManager::Local_TryUseSelectedFruit(bool isUsing, OnUsingItem onUsingItem) {
    if (_fruitResourceItems.empty()) return false;
    const auto& [id, stack] = _fruitResourceItems.front();
    const ItemDataSO* item = stack->ItemData();
    if (!item || !item->FindItemUsage(EItemUsageType::Use)) return false;
    if (isUsing) {
        // One use at a time: a second press during a countdown would otherwise start another and
        // spend two fruits.
        if (_isUsingItem) return false;
        // An empty stack has nothing to eat.
        if (stack->Amount() < 1) return false;
        // The fruit is not spent here but when the countdown ends, so breaking off early costs
        // nothing.
        if (item->UseDuration() > 0.0f) {
            Publish(UseItemLocalEvent{true, item, item->HasPrefab()});
            if (onUsingItem) onUsingItem(true, item);
            _isUsingItem = true;
            _countdownCoroutine = StartCoroutine(TriggerItemAfterUseDuration(stack, onUsingItem), "UseFruit");
            _hasCountdown = true;
            return true;
        }
        UseFruit(stack);
        _isUsingItem = false;
        return true;
    }
    if (!_hasCountdown) return true;
    StopCoroutine(_countdownCoroutine);
    // Tells listeners that the use has ended only if one was still running, so a release after a
    // finished countdown does not repeat the end event.
    if (_isUsingItem) {
        Publish(UseItemLocalEvent{false, item, item->HasPrefab()});
        if (onUsingItem) onUsingItem(false, item);
        _isUsingItem = false;
    }
    return true;
}

// The stack is taken by value, so the coroutine keeps it alive even if the fruit dictionary is
// rebuilt during the wait. When it is stopped, nothing after the wait runs and the stack stays as
// it was.
loom::Routine InventoryManager::TriggerItemAfterUseDuration(std::shared_ptr<ItemStack> itemStack,
                                                            OnUsingItem onUsingItem) {
    const ItemDataSO* item = itemStack->ItemData();
    co_await loom::WaitForSeconds(item->UseDuration());
    Publish(UseItemLocalEvent{false, item, item->HasPrefab()});
    if (onUsingItem) onUsingItem(false, item);
    UseFruit(itemStack);
    // Lowered last, so a new use is refused until this fruit has been requested and its events
    // sent.
    _isUsingItem = false;
}

}  // namespace Quillmoor::Inventory
