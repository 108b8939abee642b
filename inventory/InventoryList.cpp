/*
 * Keeps stacks in a vector of slots where a null pointer is an empty slot, and publishes hub
 * events as slots change. Amount changes by index pass through ChangeAmountByIndex, which alters
 * the stack, drops it if it emptied and then announces the slot. TryToAddItem is the general way
 * in: it tops up matching stacks before opening new ones, and refused item uses and document
 * restores fall back on it. Restoring sets aside entries that cannot be placed, and
 * ConvertToAPIInventoryList writes them out again, so a load followed by a save keeps them.
 */
#include "inventory/InventoryList.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "inventory/ItemEffectRequests.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

namespace Inventory::Models {
std::string ToString(EInventoryType type) {
    switch (type) {
        case EInventoryType::None:
            return "None";
        case EInventoryType::Backpack:
            return "Backpack";
        case EInventoryType::Toolbar:
            return "Toolbar";
        case EInventoryType::Inventory:
            return "Inventory";
        case EInventoryType::Crafting:
            return "Crafting";
        case EInventoryType::StationInput:
            return "StationInput";
        case EInventoryType::StationOutput:
            return "StationOutput";
        case EInventoryType::WeaponInventoryPanel:
            return "WeaponInventoryPanel";
        case EInventoryType::WeaponUpgradePanel:
            return "WeaponUpgradePanel";
        case EInventoryType::COUNT:
            return "COUNT";
    }
    // Reached by a value cast from an integer that matches no enumerator.
    return {};
}
}  // namespace Inventory::Models

namespace {
template <class E>
void Publish(E&& e) {
    // Without a hub the event is dropped and the list change still stands.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(std::forward<E>(e));
}

const ItemDataSO* FindItem(const std::string& id) {
    auto* data = DataManager::Instance();
    return data ? data->FindItemByID(id, ItemReferenceType::ANY) : nullptr;
}

// Compares item ids rather than definition pointers. An empty slot, or a stack without item data,
// matches nothing.
bool SameItem(const StackSlot& slot, const ItemDataSO* item) {
    return slot && slot->ItemData() && item && slot->ItemData()->ItemID() == item->ItemID();
}
}  // namespace

InventoryList::InventoryList(std::string inventoryId, EInventoryType inventoryType, int32_t defaultSlotCount,
                             bool isNetworked, bool isSelectable, bool isAllowEmptySlot,
                             bool isLimitNumberOfSlot, std::optional<std::vector<EItemType>> allowed)
    : _inventoryId(std::move(inventoryId)),
      _inventoryType(inventoryType),
      _itemStacks(static_cast<size_t>(std::max(0, defaultSlotCount))),
      _defaultSlotCount(defaultSlotCount),
      _isNetworked(isNetworked),
      _isItemSelectable(isSelectable),
      _isAllowEmptySlot(isAllowEmptySlot),
      _isLimitNumberOfSlot(isLimitNumberOfSlot),
      allowedItemType(std::move(allowed)) {}

void InventoryList::SetSelectedIndex(int32_t index) {
    // The index is not range-checked; one outside the list yields a null SelectedItem in the
    // event.
    _selectedIndex = index;
    if (_isItemSelectable)
        Publish(UpdateInventoryListSelectedIndex{_inventoryId, _selectedIndex, SelectedItem()});
}

int32_t InventoryList::ItemCount() const {
    // Counts occupied slots, not units: a stack of 20 adds 1, and so does a stack kept at amount
    // 0.
    return static_cast<int32_t>(std::count_if(_itemStacks.begin(), _itemStacks.end(),
                                              [](const StackSlot& s) { return s && s->ItemData(); }));
}

StackSlot InventoryList::SlotAt(int32_t index) const {
    if (index < 0 || index >= SlotCount()) return nullptr;
    return _itemStacks[static_cast<size_t>(index)];
}

void InventoryList::UpdateInventoryItemUI(int32_t index) {
    // Sent for a change in any slot, not just the selected one, so listeners may receive the same
    // selection repeatedly.
    if (_isItemSelectable)
        Publish(UpdateInventoryListSelectedIndex{_inventoryId, _selectedIndex, SelectedItem()});
    std::string id = _inventoryId;
    // Station lists publish under an extended id, so an input and an output list sharing one id
    // can be told apart: "Oven" becomes "Oven_StationInput" or "Oven_StationOutput".
    if (_inventoryType == EInventoryType::StationInput || _inventoryType == EInventoryType::StationOutput)
        id += "_" + Inventory::Models::ToString(_inventoryType);
    Publish(UpdateInventoryItemUIEvent{id, index, SlotAt(index)});
}

bool InventoryList::isItemVaildToDrop(const ItemStack& draggingItem) const {
    // No list of kinds means anything may be dropped, whereas a present but empty list refuses
    // everything.
    if (!allowedItemType) {
        loom::Log::Info("AllowedItemType List is null, allow any type of item to drop to " + _inventoryId);
        return true;
    }
    if (!draggingItem.ItemData()) return false;
    return std::find(allowedItemType->begin(), allowedItemType->end(), draggingItem.ItemData()->ItemType()) !=
           allowedItemType->end();
}

void InventoryList::Local_TriggerItemByIndex(Inventory::Models::EItemUsageType itemUsageType, int32_t index) {
    if (_isItemSelectable) SetSelectedIndex(index);
    loom::Log::Info(loom::Format("TriggerItem: Trying to trigger item with index {0}...", index));
    StackSlot slot = SlotAt(index);
    if (!slot || !slot->ItemData()) return;
    const ItemDataSO* item = slot->ItemData();
    loom::Log::Info(loom::Format("TriggerItem: Found {0} at {1}! Consuming...", item->ItemID(), index));
    Publish(ConsumedItemEvent{item});
    if (!item->FindItemUsage(itemUsageType)) return;
    auto* requests = Inventory::LocalPlayerItemEffects::Instance.get();
    if (!requests) return;
    // A use spends the item: one leaves the slot now and comes back if the
    // state authority refuses, so a slot can never be used more often than
    // it holds items.
    if (slot->Amount() < 1) return;
    ChangeAmountByIndex(index, -1, false);
    // The answer may come after the stack was moved, merged or removed. A weak pointer lets the
    // callback recognise the same stack object without keeping it alive.
    std::weak_ptr<ItemStack> held = slot;
    requests->RPC_TEMPORARY_TriggerItemUsageEffect(
        item->ItemID(), itemUsageType,
        [this, held, item, alive = std::weak_ptr<bool>(_alive)](bool applied, int32_t) {
            // The expiry check has to come before any member is touched, because this may already
            // be destroyed when the answer arrives.
            if (applied || alive.expired()) return;
            if (auto stack = held.lock()) {
                for (int32_t i = 0; i < SlotCount(); ++i) {
                    // Searches by object identity, since the slot index may have changed since the
                    // request. The stack must also have space, as it may have been refilled in the
                    // meantime.
                    if (_itemStacks[static_cast<size_t>(i)] == stack && stack->AvailableSpace() > 0) {
                        ChangeAmountByIndex(i, 1, false);
                        return;
                    }
                }
            }
            // The original stack is gone or full, for example after TidyUp replaced it with a new
            // object, so the item goes wherever it fits.
            TryToAddItem(item, 1);
        });
}

void InventoryList::AddItemToIndex(StackSlot itemStack, int32_t index) {
    if (!itemStack) return;
    // A free slot takes over the stack object itself. Otherwise just its item and amount are used,
    // and they may land in several other slots.
    if (index >= 0 && index < SlotCount() && !_itemStacks[static_cast<size_t>(index)]) {
        _itemStacks[static_cast<size_t>(index)] = std::move(itemStack);
        UpdateInventoryItemUI(index);
        return;
    }
    TryToAddItem(itemStack->ItemData(), itemStack->Amount());
}

// Returns how much was added. With a stack limit of 10, adding 15 to a list with one stack of 7
// and one empty slot puts 3 on the stack and 10 in the slot; a fixed list then returns 13, while a
// growing one opens another stack for the last 2 and returns 15.
int32_t InventoryList::TryToAddItem(const ItemDataSO* itemData, int32_t amount) {
    if (!itemData) return 0;
    const int32_t limit = Fixed() ? std::min(_defaultSlotCount, SlotCount()) : SlotCount();
    // A zero amount still places an empty stack for an item whose stacks survive at 0. This uses
    // existing empty slots and never extends the list.
    if (amount == 0 && !itemData->AutoRemoveEmptyStack()) {
        for (int32_t i = 0; i < limit; ++i) {
            if (!_itemStacks[static_cast<size_t>(i)]) {
                _itemStacks[static_cast<size_t>(i)] =
                    std::make_shared<ItemStack>(itemData, 0, itemData->StackAmountMax());
                UpdateInventoryItemUI(i);
                break;
            }
        }
    }
    int32_t remaining = amount;
    for (int32_t i = 0; i < SlotCount(); ++i) {
        auto& slot = _itemStacks[static_cast<size_t>(i)];
        if (!SameItem(slot, itemData)) continue;
        remaining -= slot->ChangeAmount(remaining);
        UpdateInventoryItemUI(i);
        if (remaining < 1) return amount - remaining;
    }
    // A growing list has no upper bound here and ends when nothing remains. A fixed list may have
    // become shorter than its default count through erased slots, and it can grow back up to that
    // count. As i advances by one, push_back always lands exactly at index i.
    for (int32_t i = 0; remaining >= 1 && (!Fixed() || i < _defaultSlotCount); ++i) {
        if (i < SlotCount() && _itemStacks[static_cast<size_t>(i)]) continue;
        auto stack = std::make_shared<ItemStack>(itemData, 0, itemData->StackAmountMax());
        if (i < SlotCount()) {
            _itemStacks[static_cast<size_t>(i)] = stack;
        } else {
            _itemStacks.push_back(stack);
        }
        remaining -= stack->ChangeAmount(remaining);
        UpdateInventoryItemUI(i);
    }
    return amount - remaining;
}

int32_t InventoryList::AddItem(const std::string& itemId, int32_t amount) {
    const ItemDataSO* item = FindItem(itemId);
    if (!item) {
        loom::Log::Error("ItemData is null for item id: " + itemId + "!");
        return 0;
    }
    return TryToAddItem(item, amount);
}

void InventoryList::AddNewItemByIndex(const ItemDataSO* itemData, int32_t amount, int32_t index) {
    // An occupied slot is never overwritten; the call then does nothing and announces nothing.
    if (!itemData || index < 0 || index >= SlotCount() || _itemStacks[static_cast<size_t>(index)]) return;
    if (amount == 0 && itemData->AutoRemoveEmptyStack()) return;
    _itemStacks[static_cast<size_t>(index)] =
        std::make_shared<ItemStack>(itemData, amount, itemData->StackAmountMax());
    UpdateInventoryItemUI(index);
}

void InventoryList::AddNewItemByIndex(const std::string& itemId, int32_t amount, int32_t index) {
    if (const ItemDataSO* item = FindItem(itemId)) AddNewItemByIndex(item, amount, index);
}

// Reports what is left over, the reverse of TryToAddItem: 0 once an empty slot was found, the full
// amount when there is none. It neither merges with existing stacks nor extends the list.
int32_t InventoryList::AddNewItem(const ItemDataSO* itemData, int32_t amount) {
    for (int32_t i = 0; i < SlotCount(); ++i) {
        if (!_itemStacks[static_cast<size_t>(i)]) {
            AddNewItemByIndex(itemData, amount, i);
            return 0;
        }
    }
    return amount;
}

// dragItem is both input and output: afterwards it holds what the drag still carries, or null when
// nothing is left. False means the drop was refused and neither side changed.
bool InventoryList::DropItem(int32_t, InventoryList*, int32_t toIndex, StackSlot& dragItem,
                             int32_t moveAmount) {
    if (!dragItem || !isItemVaildToDrop(*dragItem)) return false;
    if (toIndex < 0 || toIndex >= SlotCount()) return false;
    auto& target = _itemStacks[static_cast<size_t>(toIndex)];
    if (SameItem(target, dragItem->ItemData())) {
        // Only the part the target accepted leaves the drag. If 3 of a dragged 5 are dropped and
        // the target takes 2, the drag keeps 3.
        const int32_t added = ChangeAmountByIndex(toIndex, moveAmount, false);
        if (added != 0) {
            dragItem->ChangeAmount(-added);
            if (dragItem->Amount() == 0) dragItem = nullptr;
        } else {
            // Nothing could be merged, typically because the target is full, so the two stacks
            // trade places.
            std::swap(target, dragItem);
        }
    } else if (moveAmount == dragItem->Amount()) {
        // Moving the whole stack is a swap as well: an empty target leaves the drag null, and a
        // different item is picked up in exchange.
        std::swap(target, dragItem);
    } else if (!target) {
        // A partial move onto an empty slot places a single unit, whatever moveAmount says. Onto a
        // different item, a partial move matches no branch and leaves both stacks as they are.
        dragItem->ChangeAmount(-1);
        target = std::make_shared<ItemStack>(dragItem->ItemData(), 1, dragItem->MaxAmount());
        if (dragItem->Amount() == 0) dragItem = nullptr;
    }
    UpdateInventoryItemUI(toIndex);
    return true;
}

// A bare exchange without the allowed-kind check and without an event; the caller has to announce
// the slot. For an index outside the list the dragged stack is handed back, so it is not lost.
StackSlot InventoryList::SwapDragItem(int32_t toIndex, StackSlot dragItem) {
    if (toIndex < 0 || toIndex >= SlotCount()) return dragItem;
    std::swap(_itemStacks[static_cast<size_t>(toIndex)], dragItem);
    return dragItem;
}

int32_t InventoryList::CheckItemAmount(const std::string& itemId) const {
    int64_t sum = 0;
    for (const auto& s : _itemStacks)
        if (s && s->IsItemEqual(itemId)) sum += s->Amount();
    // Summed in 64 bits and capped before narrowing, since several large stacks can exceed 32
    // bits.
    return static_cast<int32_t>(std::min<int64_t>(sum, ItemStack::Unlimited));
}

int32_t InventoryList::GetItemIndexWithMostAmount(const std::string& itemId) const {
    int32_t best = -1;
    for (int32_t i = 0; i < SlotCount(); ++i) {
        const auto& s = _itemStacks[static_cast<size_t>(i)];
        if (s && s->IsItemEqual(itemId) &&
            (best < 0 || s->Amount() > _itemStacks[static_cast<size_t>(best)]->Amount()))
            best = i;
    }
    return best;
}

bool InventoryList::IsValidItemIndex(int32_t itemIndex) const {
    // In a growing list an index past the current end counts as valid, so SlotAt may still return
    // nothing for it.
    return itemIndex >= 0 && (!Fixed() || itemIndex < _defaultSlotCount);
}

int32_t InventoryList::RemoveItemAmount(const ItemDataSO* itemData, int32_t amount) {
    int32_t remaining = amount;
    // Walks from the end so that an erased slot shifts only slots already visited.
    for (int32_t i = SlotCount() - 1; i >= 0 && remaining >= 1; --i) {
        if (!SameItem(_itemStacks[static_cast<size_t>(i)], itemData)) continue;
        // The applied change is negative, hence the addition. Removing 5 from stacks of 4 and 3
        // takes 3 from the later one, leaving 2, which the earlier one covers; the result is 5.
        remaining += ChangeAmountByIndex(i, -remaining, false);
    }
    return amount - remaining;
}

void InventoryList::RemoveItemByIndex(int32_t index) {
    if (index < 0 || index >= SlotCount()) return;
    // Leaves an empty slot even in a list that otherwise erases emptied ones, so no other index
    // moves.
    _itemStacks[static_cast<size_t>(index)] = nullptr;
    UpdateInventoryItemUI(index);
}

// The index must name an occupied slot; callers check this first.
void InventoryList::RemoveEmptied(int32_t index, bool force) {
    auto& slot = _itemStacks[static_cast<size_t>(index)];
    // Crafting slots stay at amount 0 because their position ties them to a recipe.
    if (slot->Amount() >= 1 || _inventoryType == EInventoryType::Crafting) return;
    if (!(slot->ItemData() && slot->ItemData()->AutoRemoveEmptyStack()) && !force) return;
    if (_isAllowEmptySlot) {
        slot = nullptr;
    } else {
        // Erasing moves each later slot down by one, so indices held from before no longer fit.
        _itemStacks.erase(_itemStacks.begin() + index);
    }
}

int32_t InventoryList::ChangeAmountByIndex(int32_t index, int32_t amount, bool forceRemoveEmptyStack) {
    StackSlot slot = SlotAt(index);
    if (!slot) return 0;
    const int32_t applied = slot->ChangeAmount(amount);
    RemoveEmptied(index, forceRemoveEmptyStack);
    // The slot is read again after removal: the event carries null for an emptied slot or, after
    // an erase, the stack that moved into this index.
    UpdateInventoryItemUI(index);
    return applied;
}

// Returns the part that was not applied, unlike ChangeAmountByIndex. Adding 5 when the sole
// matching stack has space for 3 returns 2, and the full amount comes back when the item is
// absent, as no new slot is opened.
int32_t InventoryList::ChangeAmountByItem(const ItemDataSO* itemData, int32_t amount) {
    int32_t remaining = amount;
    for (int32_t i = 0; i < SlotCount(); ++i) {
        if (!SameItem(_itemStacks[static_cast<size_t>(i)], itemData)) continue;
        remaining -= _itemStacks[static_cast<size_t>(i)]->ChangeAmount(remaining);
        RemoveEmptied(i, false);
        UpdateInventoryItemUI(i);
        if (remaining < 1) break;
    }
    return remaining;
}

void InventoryList::TidyUp() {
    // A vector rather than a map, so items keep the order in which they first appear. Stacks of 7
    // and 6 with a limit of 10 become 10 and 3 in neighbouring slots, and stacks at amount 0
    // disappear.
    std::vector<std::pair<const ItemDataSO*, int64_t>> totals;
    for (const auto& s : _itemStacks) {
        if (!s || !s->ItemData()) continue;
        auto it = std::find_if(totals.begin(), totals.end(),
                               [&](const auto& t) { return t.first->ItemID() == s->ItemData()->ItemID(); });
        if (it == totals.end()) {
            totals.emplace_back(s->ItemData(), s->Amount());
        } else {
            it->second += s->Amount();
        }
    }
    const size_t count = _itemStacks.size();
    _itemStacks.assign(count, nullptr);
    size_t next = 0;
    for (auto& [item, total] : totals) {
        if (total < 1) continue;
        if (next >= count) {
            loom::Log::Error("InventoryList.TidyUp: itemStacks exceed max list count when tidy up.");
            break;
        }
        // A limit below 1 means the item stacks without limit, so its whole total goes into one
        // slot.
        const int64_t max = item->StackAmountMax() < 1 ? ItemStack::Unlimited : item->StackAmountMax();
        while (total > 0 && next < count) {
            const int32_t take = static_cast<int32_t>(std::min(total, max));
            _itemStacks[next++] = std::make_shared<ItemStack>(item, take, item->StackAmountMax());
            total -= take;
        }
    }
    // The event points at the list's own vector, so a receiver should read it while handling the
    // event and not store the pointer.
    Publish(TidyUpInventoryUpdateUIEvent{_inventoryId, &_itemStacks});
}

void InventoryList::Clear() {
    // Returns to the default number of slots, dropping any that were appended or grown, and sends
    // no event. The selected index stays as it was.
    _itemStacks.assign(static_cast<size_t>(std::max(0, _defaultSlotCount)), nullptr);
    _unplaced.clear();
}

void InventoryList::ConvertFromAPIInventoryList(const std::vector<DocumentItem>& apiInventory,
                                                const std::vector<ItemDataSO*>& itemReference) {
    Clear();
    std::set<int32_t> used;
    for (const auto& entry : apiInventory) {
        if (!entry.itemID || entry.count < 0) continue;
        auto it = std::find_if(itemReference.begin(), itemReference.end(),
                               [&](const ItemDataSO* d) { return d && d->ItemID() == *entry.itemID; });
        if (it == itemReference.end()) {
            loom::Log::Warning("InventoryList.ConvertFromAPIInventoryList: unknown item id " + *entry.itemID +
                               " in " + _inventoryId + "; kept for the next save");
            // Stored unchanged, with its original slot index and count, so that saving does not
            // delete an item this list has no definition for.
            _unplaced.push_back(entry);
            continue;
        }
        const ItemDataSO* item = *it;
        // The set of used indices catches a repeated slot even if the first entry left it empty,
        // as a zero count of an auto-removed item does.
        const bool free = entry.slotIndex >= 0 && entry.slotIndex < SlotCount() &&
                          !_itemStacks[static_cast<size_t>(entry.slotIndex)] && !used.count(entry.slotIndex);
        int32_t rest = entry.count;
        if (free) {
            AddNewItemByIndex(item, entry.count, entry.slotIndex);
            const auto& placed = _itemStacks[static_cast<size_t>(entry.slotIndex)];
            // No stack was placed when a zero count was refused, so nothing is left over. If 15
            // were requested and the stack reports 10, the remaining 5 are spread below.
            rest = placed ? entry.count - placed->Amount() : 0;
        }
        // A repeated, taken or missing slot, or more than one stack holds:
        // the amount goes wherever it fits.
        if (rest > 0) rest -= TryToAddItem(item, rest);
        if (rest > 0) {
            DocumentItem kept = entry;
            kept.count = rest;
            _unplaced.push_back(kept);
        }
        used.insert(entry.slotIndex);
    }
}

void InventoryList::ConvertFromAPIInventoryList(
    const std::map<std::string, ResourceInventoryItem>& fruitResourceInventory,
    const std::vector<ItemDataSO*>& itemReference) {
    Clear();
    for (const auto& [id, entry] : fruitResourceInventory) {
        // This source has no slot indices, so stacks fill the list in the map's key order. Unknown
        // ids and negative quantities are skipped and, unlike in the document restore, not kept
        // aside.
        auto it = std::find_if(itemReference.begin(), itemReference.end(),
                               [&](const ItemDataSO* d) { return d && d->ItemID() == id; });
        if (it == itemReference.end() || entry.quantity < 0) continue;
        TryToAddItem(*it, entry.quantity);
    }
}

std::vector<InventoryList::DocumentItem> InventoryList::ConvertToAPIInventoryList(
    DocumentItem::ItemType itemType) const {
    std::vector<DocumentItem> out;
    for (int32_t i = 0; i < SlotCount(); ++i) {
        const auto& s = _itemStacks[static_cast<size_t>(i)];
        if (!s || !s->ItemData()) continue;
        DocumentItem item;
        item.itemID = s->ItemData()->ItemID();
        // The position in the vector is what the next restore uses to put the stack back. Empty
        // slots produce no entry, so gaps show up as missing indices.
        item.slotIndex = i;
        item.count = s->Amount();
        item.itemType = itemType;
        out.push_back(item);
    }
    // Copied by value so that the stored entries keep their own type while the outgoing ones take
    // the type of this save.
    for (auto kept : _unplaced) {
        kept.itemType = itemType;
        out.push_back(kept);
    }
    return out;
}

}  // namespace Quillmoor
