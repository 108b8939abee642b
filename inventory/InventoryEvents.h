#pragma once
// Hub events of the slot inventories and the inventory manager.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/ItemDefinitions.h"
#include "core/hub/EventType.h"
#include "inventory/ItemStack.h"

namespace Quillmoor {

class InventoryList;
using StackSlot = std::shared_ptr<ItemStack>;

// The selected slot of a selectable list; also after each of its slot updates.
struct UpdateInventoryListSelectedIndex {
    QM_EVENT(UpdateInventoryListSelectedIndex);
    std::string InventoryId;
    int32_t SelectedIndex = 0;
    StackSlot SelectedItem;
};
// One slot changed; the stack is the slot's content (none when empty).
struct UpdateInventoryItemUIEvent {
    QM_EVENT(UpdateInventoryItemUIEvent);
    std::string InventoryId;
    int32_t Index = 0;
    StackSlot ItemStack;
};
// A tidy-up rewrote the whole list; the slots are the list's own.
struct TidyUpInventoryUpdateUIEvent {
    QM_EVENT(TidyUpInventoryUpdateUIEvent);
    std::string InventoryId;
    const std::vector<StackSlot>* ItemStacks = nullptr;
};
struct ConsumedItemEvent {
    QM_EVENT(ConsumedItemEvent);
    const Quillmoor::ItemDataSO* ItemDataSO = nullptr;
};

// The manager's lists and the collected items, for the screens.
struct UIPageUpdateEvent {
    QM_EVENT(UIPageUpdateEvent);
    const std::map<std::string, std::unique_ptr<InventoryList>>* InventoryLists = nullptr;
    const std::vector<InventoryItem>* CollectedItemList = nullptr;
};
// The fruit resources changed through collection or use.
struct UpdateInventoryUseItemEvent {
    QM_EVENT(UpdateInventoryUseItemEvent);
};
// The resource stacks were rebuilt.
struct CheckInventoryEvent {
    QM_EVENT(CheckInventoryEvent);
};
// The player looked at an owned item (its new-badge goes).
struct OnViewedItemEvent {
    QM_EVENT(OnViewedItemEvent);
    std::string ItemID;
};

}  // namespace Quillmoor
