#pragma once
// Hub events of the inventory screens.

#include <map>
#include <string>
#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

namespace loom::render {
class Sprite;
}

namespace Quillmoor {

namespace Maps {
class ResourceDataSO;
}
// The kind of a map resource; the map layer defines the values.
enum class MapResourceType : int32_t;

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
    const loom::render::Sprite* displayIcon = nullptr;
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

// A map resource's collection finished on this peer; IsFirstCollector only on
// the peer whose local player collected it first.
struct CollectedResourceLocalEvent {
    QM_EVENT(CollectedResourceLocalEvent);
    MapResourceType ResourceType{};
    const Maps::ResourceDataSO* ResourceData = nullptr;
    bool IsFirstCollector = false;
};
// A treasure chest's loot was collected on this peer; chestID is the chest's
// scene-object name.
struct CollectedTreasureChestItemEvent {
    QM_EVENT(CollectedTreasureChestItemEvent);
    std::string chestID;
    std::vector<const LootDataSO*> lootDataList;
    int32_t playerID = 0;
};
// The use of a fruit with a use duration began (IsUsing true), or ended or was
// cancelled (false), on the using player's peer.
struct UseItemLocalEvent {
    QM_EVENT(UseItemLocalEvent);
    bool IsUsing = false;
    const Quillmoor::ItemDataSO* ItemDataSO = nullptr;
    bool HasPrefab = false;
};

// The state authority applied a player's use of an item (the use button's
// request that reached it): what a chapter waiting for a player to eat
// something hears on a peer that holds no player of its own.
struct ItemUsedServerEvent {
    QM_EVENT(ItemUsedServerEvent);
    std::string ItemID;
};

}  // namespace Quillmoor
