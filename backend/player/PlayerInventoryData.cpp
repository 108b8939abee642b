/*
 * Moves inventory parts between the backend and their holders. A fetched document is repaired in
 * place and published on the hub, and the holders' handlers copy their own part out of that event.
 * In the other direction, a save event parks the slot lists here until TakeSavingInventories()
 * moves them into an outgoing document. Handlers act just on the parts the event names, so a fetch
 * of some types leaves the rest alone.
 */
#include "backend/player/PlayerInventoryData.h"

#include <algorithm>

#include "backend/facade/APIManager.h"
#include "backend/links/CoreLink.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"

namespace Quillmoor {

bool InventoryListUpdateFromServerEvent::Has(InventoryType type) const {
    return std::find(InventoryTypes.begin(), InventoryTypes.end(), type) != InventoryTypes.end();
}

// After either branch the three keys exist, because operator[] creates a missing one. Running it
// twice is harmless: the first pass empties the legacy lists, so the second has nothing to append.
void InventoryValidator::ValidateInventories(APIInventorySchemaV2& d) {
    using Items = std::vector<APIInventorySchemaV2::Item>;
    std::pair<const char*, Nullable<Items>*> pairs[] = {
        {"Toolbar", &d.toolbar}, {"Backpack", &d.backpack}, {"Inventory_1", &d.inventory}};
    // An empty map counts as missing. With a filled one, legacy items go behind the keyed ones: 3
    // items under "Backpack" and 2 in the legacy list give 5, keyed first.
    if (d.inventories && !d.inventories->empty()) {
        for (auto& [key, legacy] : pairs) {
            Items& keyed = (*d.inventories)[key];
            if (*legacy && !(*legacy)->empty()) {
                keyed.insert(keyed.end(), (*legacy)->begin(), (*legacy)->end());
                (*legacy)->clear();
            }
        }
    } else {
        d.inventories.emplace();
        for (auto& [key, legacy] : pairs) {
            Items& keyed = (*d.inventories)[key];
            if (*legacy) {
                // A moved-from vector has no guaranteed content, hence the clear that follows;
                // leftovers would be appended by a later pass.
                keyed = std::move(**legacy);
                (*legacy)->clear();
            }
        }
    }
    if (!d.building_inventories) d.building_inventories.emplace();
    if (!d.building) d.building.emplace();
}

void InventoryValidator::ValidateGears(APIInventorySchemaV2& d) {
    if (!d.gear) {
        d.gear.emplace();
        return;
    }
    // Just the underscore is looked for: "G_12" stays, while "12" and a null id are dropped.
    std::erase_if(*d.gear, [](const auto& entry) {
        const auto& id = entry.second.itemID;
        return !id || id->find('_') == std::string::npos;
    });
}

// Works in two passes: first every set gets its mission list, so that the second can dereference
// it, then ids are checked against the gear. Without a gear source the method stops after the
// first pass.
void InventoryValidator::ValidatePlayerState(APIInventorySchemaV2& d,
                                             const APIInventorySchemaV2::GearDictionary* fallbackGears) {
    using WeaponSet = APIInventorySchemaV2::PlayerState::WeaponSet;
    if (!d.player_state) d.player_state = APIInventorySchemaV2::PlayerState{};
    auto& sets = d.player_state->weaponSets;
    if (!sets || sets->empty()) sets = std::vector<WeaponSet>(5, WeaponSet::Create());
    for (auto& set : *sets) {
        if (!set.missionWeaponIDs) set.missionWeaponIDs = WeaponSet::CreateDefaultMissionWeaponInstanceIDs();
    }
    // Gear in the document wins even when it is an empty map; the fallback serves just a null one.
    const APIInventorySchemaV2::GearDictionary* source = d.gear ? &*d.gear : fallbackGears;
    if (!source) return;
    // Looks the id up among the map's keys, not among the entries' item ids.
    auto known = [&](const Nullable<std::string>& id) { return id && source->count(*id) > 0; };
    for (auto& set : *sets) {
        // A null id is replaced here as well, so the dereference of the primary id below is always
        // valid.
        if (!known(set.primaryWeaponInstanceID)) set.primaryWeaponInstanceID = "";
        if (!known(set.secondaryWeaponInstanceID)) set.secondaryWeaponInstanceID = "";
        // Taking the first or last entry of an empty map would be undefined, so sets stay without
        // a weapon when there is no gear.
        if (source->empty()) continue;
        // Picks the entry with the last key in map order. Only the primary weapon gets a
        // substitute; an unknown secondary stays blank.
        if (set.primaryWeaponInstanceID->empty()) set.primaryWeaponInstanceID = source->rbegin()->first;
        auto& places = *set.missionWeaponIDs;
        if (!places.empty() && places[0] == 0) {
            const std::string& first = source->begin()->first;
            auto cut = first.find('_');
            if (cut != std::string::npos) {
                try {
                    // Reads the number behind the first underscore: for the key "G_12" cut is 1,
                    // the rest is "12" and the place becomes 12. A key without an underscore, or
                    // one where stoi throws, leaves the place at 0.
                    places[0] = std::stoi(first.substr(cut + 1));
                } catch (const std::exception&) {
                    BackendLink::Log(BackendLink::LogLevel::Warning,
                                     "InventoryValidator: gear key " + first + " holds no definition number");
                }
            }
        }
    }
}

// Refreshes only the two selection fields; weapon sets and the rest go out as held. The
// UserRuntimeData instance must exist by now, since it is dereferenced without a test.
void PlayerStateData::SavePlayerState(APIInventorySchemaV2& document) {
    const auto& profile = UserRuntimeData::Instance->playerProfile;
    playerState_.currentCatNFTIndex = profile.CurrentCatNFTIndex();
    playerState_.currentCharacterInstanceID = profile.CurrentCharacterInstanceID();
    document.player_state = playerState_;
}

// An event without this part changes nothing, so loaded_ turns true only once a real state has
// arrived.
void PlayerStateData::OnInventoryListUpdateFromServerEvent(const InventoryListUpdateFromServerEvent& e) {
    if (!e.Has(InventoryType::player_state) || !e.ApiInventory || !e.ApiInventory->player_state) return;
    playerState_ = *e.ApiInventory->player_state;
    loaded_ = true;
}

void PlayerStateData::Clear() {
    playerState_ = {};
    loaded_ = false;
}

// Unlike the player state, a missing misc block counts as an answer: the quest save is reset, the
// other misc fields keep their values and loaded_ becomes true.
void PlayerMiscData::OnInventoryListUpdateFromServerEvent(const InventoryListUpdateFromServerEvent& e) {
    if (!e.Has(InventoryType::misc)) return;
    if (e.ApiInventory && e.ApiInventory->misc) {
        misc_ = *e.ApiInventory->misc;
    } else {
        BackendLink::Log(BackendLink::LogLevel::Verbose,
                         "Inventory Server: Quest data received is null. Initialize new quest data.");
        misc_.questSave = "";
    }
    loaded_ = true;
    BackendLink::Log(BackendLink::LogLevel::Verbose,
                     "Inventory Server: Quest data received " + misc_.questSave.value_or(""));
}

void PlayerMiscData::Clear() {
    misc_ = {};
    loaded_ = false;
}

// The handler captures this, so the object must stay at its address for as long as the
// subscription lives. The token goes to the caller's list, which decides how long that is.
PlayerInventoryData::PlayerInventoryData(std::vector<SubscriptionToken>& tokens) {
    if (auto* hub = MessageHubSingleton::Instance()) {
        tokens.push_back(hub->Subscribe<SaveInventoryAPIEvent>(
            [this](SaveInventoryAPIEvent& e) { OnSaveInventoryAPIEvent(e); }));
    }
}

// A second event before the lists are taken replaces them; nothing is merged.
void PlayerInventoryData::OnSaveInventoryAPIEvent(const SaveInventoryAPIEvent& e) {
    if (!_savingApiInventory) _savingApiInventory.emplace();
    _savingApiInventory->inventories = e.inventoryLists;
    _savingApiInventory->inventory.emplace();
    _savingApiInventory->backpack.emplace();
    _savingApiInventory->toolbar.emplace();
}

// Overwrites four fields of the document and leaves its others alone. The pending save is dropped
// afterwards, so a second call returns false until another save event arrives.
bool PlayerInventoryData::TakeSavingInventories(APIInventorySchemaV2& document) {
    if (!_savingApiInventory || !_savingApiInventory->inventories) return false;
    document.inventories = std::move(_savingApiInventory->inventories);
    document.inventory = std::move(_savingApiInventory->inventory);
    document.backpack = std::move(_savingApiInventory->backpack);
    document.toolbar = std::move(_savingApiInventory->toolbar);
    _savingApiInventory.reset();
    return true;
}

// The types are taken by value because they are used again after the co_await, when a caller's
// vector could be gone.
loom::Task<void> PlayerInventoryData::FetchInventoryDataAsync(std::vector<InventoryType> types) {
    auto fetch = APIs::APIManager::FetchInventoryListAsync(types);
    Nullable<APIInventorySchemaV2> document = co_await fetch;
    if (document) OnFetchedInventoryData(std::make_shared<APIInventorySchemaV2>(std::move(*document)), types);
}

void PlayerInventoryData::OnFetchedInventoryData(std::shared_ptr<APIInventorySchemaV2> document,
                                                 const std::vector<InventoryType>& types) {
    if (!document) return;
    // The event shares the document, so the repairs made below are visible to its subscribers
    // although it is built first.
    InventoryListUpdateFromServerEvent e{document, types};
    if (e.Has(InventoryType::inventory)) InventoryValidator::ValidateInventories(*document);
    if (e.Has(InventoryType::gear)) InventoryValidator::ValidateGears(*document);
    // Must follow the gear repair: a weapon could otherwise be picked from an entry that is about
    // to be dropped.
    if (e.Has(InventoryType::player_state)) {
        const auto* instance = UserRuntimeData::Instance.get();
        InventoryValidator::ValidatePlayerState(*document,
                                                instance ? &instance->playerProfile.Gears() : nullptr);
    }
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(e);
}

}  // namespace Quillmoor
