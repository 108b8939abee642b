#pragma once
// The fetch side of the inventory document and the holders of the parts the
// client saves back: the player state, the misc block and the buildings.
// `PlayerInventoryData` fetches parts, repairs them with `InventoryValidator`
// and announces them with `InventoryListUpdateFromServerEvent`.
//
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/records/APIInventorySchemaV2.h"
#include "core/hub/EventType.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

using InventoryType = APIInventorySchemaV2::InventoryType;

struct InventoryListUpdateFromServerEvent {
    QM_EVENT(InventoryListUpdateFromServerEvent);
    std::shared_ptr<APIInventorySchemaV2> ApiInventory;
    std::vector<InventoryType> InventoryTypes;

    bool Has(InventoryType type) const;
};

// The inventory manager's lists for the next save, keyed by inventory id.
struct SaveInventoryAPIEvent {
    QM_EVENT(SaveInventoryAPIEvent);
    bool ClearBackpackToolbar = false;
    std::map<std::string, std::vector<APIInventorySchemaV2::Item>> inventoryLists;
};
// The inventory manager applied a document update (no payload).
struct CompleteUpdateFromServer {
    QM_EVENT(CompleteUpdateFromServer);
};
// A save carrying the slot inventories ended; on failure the backend keeps
// what it had and the lists count as unsaved.
struct InventorySaveResultEvent {
    QM_EVENT(InventorySaveResultEvent);
    bool Succeeded = false;
};

// Makes a fetched document usable; never rejects one.
class InventoryValidator {
public:
    // Folds the legacy toolbar, backpack and inventory lists into the keyed inventories.
    static void ValidateInventories(APIInventorySchemaV2& document);
    // Drops gear entries whose item id has no kind prefix.
    static void ValidateGears(APIInventorySchemaV2& document);
    // Gives every weapon set a primary weapon and mission places that exist in
    // `fallbackGears` when the document holds no gear.
    static void ValidatePlayerState(APIInventorySchemaV2& document,
                                    const APIInventorySchemaV2::GearDictionary* fallbackGears);
};

class PlayerStateData {
public:
    APIInventorySchemaV2::PlayerState& PlayerState() { return playerState_; }
    // Copies the profile's selected cat into the live state and puts the state into `document`.
    void SavePlayerState(APIInventorySchemaV2& document);
    void OnInventoryListUpdateFromServerEvent(const InventoryListUpdateFromServerEvent& e);
    // Whether the state came from the signed-in account (and not from before a logout).
    bool loaded() const { return loaded_; }
    void Clear();

private:
    APIInventorySchemaV2::PlayerState playerState_{};
    bool loaded_ = false;
};

class PlayerMiscData {
public:
    int32_t EquippedSableBeanIndex() const { return misc_.equippedSableBeanIndex; }
    void SetEquippedSableBeanIndex(int32_t index) { misc_.equippedSableBeanIndex = index; }
    const APIInventorySchemaV2::Misc& misc() const { return misc_; }
    void SaveMiscData(APIInventorySchemaV2& document) const { document.misc = misc_; }
    void OnInventoryListUpdateFromServerEvent(const InventoryListUpdateFromServerEvent& e);
    bool loaded() const { return loaded_; }
    void Clear();

private:
    APIInventorySchemaV2::Misc misc_{};
    bool loaded_ = false;
};

class PlayerBuildingData {
public:
    // The buildings are kept by the home space; a save carries none.
    void SaveHomeSpaceBuildings(APIInventorySchemaV2&) {}
};

class PlayerInventoryData {
public:
    explicit PlayerInventoryData(std::vector<SubscriptionToken>& tokens);

    // Fetches `types` through the facade and applies the answer; a failure
    // was already reported by the facade and changes nothing.
    loom::Task<void> FetchInventoryDataAsync(std::vector<InventoryType> types);
    // Repairs and announces a fetched document; none is a no-op.
    void OnFetchedInventoryData(std::shared_ptr<APIInventorySchemaV2> document,
                                const std::vector<InventoryType>& types);
    // The pending save document takes the lists as `inventories`, with empty
    // legacy lists beside them.
    void OnSaveInventoryAPIEvent(const SaveInventoryAPIEvent& e);
    // Moves the pending lists into `document`; false when there are none.
    bool TakeSavingInventories(APIInventorySchemaV2& document);

private:
    Nullable<APIInventorySchemaV2> _savingApiInventory;
};

}  // namespace Quillmoor
