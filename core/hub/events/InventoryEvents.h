#pragma once
// Hub events of the inventory screens.

#include <map>
#include <string>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

struct TidyUpInventoryEvent {
    QM_EVENT(TidyUpInventoryEvent);
    std::string InventoryId;
};
struct ChangeItemAmountByIndex {
    QM_EVENT(ChangeItemAmountByIndex);
    int32_t ItemIndex = 0;
    int32_t Amount = 0;
};
struct UpdateDragItemEvent {
    QM_EVENT(UpdateDragItemEvent);
    std::string itemID;
    const Sprite* displayIcon = nullptr;
    std::string displayAmount;
    bool isNetworkUpdate = false;
};
struct UpdateInventoryIdInUIEvent {
    QM_EVENT(UpdateInventoryIdInUIEvent);
    std::map<std::string, std::string> OldToNewInventoryIds;
};
struct SaveInventoryToServerEvent {
    QM_EVENT(SaveInventoryToServerEvent);
    bool ClearBackpackToolbar = false;
};

}  // namespace Quillmoor
