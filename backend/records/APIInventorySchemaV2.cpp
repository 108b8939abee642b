/*
 * Implements the logic behind the inventory document: fetch paths, id parsing, defaults for
 * missing parts, time stamps and weapon lookup. `GetCurrentWeaponSet` yields the active set, whose
 * getters look up gear in the dictionary the caller passes and return definition number and level.
 * A failed lookup gives (0, 0) instead of throwing.
 */
#include "backend/records/APIInventorySchemaV2.h"

#include <charconv>

#include "platform/engine/Log.h"

namespace Quillmoor {

using loom::Log;

std::string APIInventorySchemaV2::PathWord(InventoryType type) {
    // Has to come before the table search, which would return just "building". With it,
    // `PathWords` turns gear and building into "gear,building,building_inventories".
    if (type == InventoryType::building) return "building,building_inventories";
    for (const auto& [name, value] : EnumNames<InventoryType>::values) {
        if (value == type) return name;
    }
    // A value absent from the name table becomes its decimal number, so 42 gives "42".
    return std::to_string(static_cast<int32_t>(type));
}

std::string APIInventorySchemaV2::PathWords(const std::vector<InventoryType>& types) {
    std::string out;
    for (size_t i = 0; i < types.size(); ++i) {
        if (i) out += ",";
        out += PathWord(types[i]);
    }
    return out;
}

Nullable<std::string> APIInventorySchemaV2::InvGearCharacterBase::id() const {
    if (!itemID) return std::nullopt;
    auto first = itemID->find('_');
    if (first == std::string::npos) return std::nullopt;
    auto second = itemID->find('_', first + 1);
    // For "G_12_7" the separators are at 1 and 4, so two characters from position 2 give "12".
    // Without a second "_" the rest of the string is taken, and "G_" gives an empty string, not
    // null.
    return itemID->substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

APIInventorySchemaV2::ValorStats APIInventorySchemaV2::TryGetValorStats(
    const Nullable<ValorStats>& instance) {
    if (instance) return *instance;
    Log::Info("TryGetValorStats: ValorStats is null, returning default constructor... ");
    return ValorStats{};
}

APIInventorySchemaV2 APIInventorySchemaV2::CreateOfflineDocument() {
    APIInventorySchemaV2 doc;
    // `emplace` makes a part present but empty. Parts not set here, such as `backpack` and
    // `essence`, stay null.
    doc.inventories.emplace();
    doc.building_inventories.emplace();
    doc.misc = Misc{};
    doc.character.emplace();
    doc.gear.emplace();
    doc.on_chain_inventory.emplace();
    // Its `weaponSets` is still null; the first `GetCurrentWeaponSet` call installs a set.
    doc.player_state = PlayerState{};
    doc.resource_inventories = ResourceInventories{{"CommonReward", {}}, {"Orb", {}}, {"Fruit", {}}};
    return doc;
}

int64_t APIInventorySchemaV2::StampToUnixMilliseconds(int64_t stamp) {
    // 1700000000 becomes 1700000000000, while 1700000000000 is above the limit and passes
    // unchanged. The largest product, about 2.5e14, fits easily.
    return stamp <= 253402300799LL ? stamp * 1000 : stamp;
}

using WeaponSet = APIInventorySchemaV2::PlayerState::WeaponSet;

WeaponSet WeaponSet::Create() {
    WeaponSet set;
    // Empty rather than null: `TryGetGear` passes over an empty id quietly but logs an error for
    // null.
    set.primaryWeaponInstanceID = "";
    set.secondaryWeaponInstanceID = "";
    set.missionWeaponIDs = CreateDefaultMissionWeaponInstanceIDs();
    return set;
}

std::vector<int32_t> WeaponSet::CreateDefaultMissionWeaponInstanceIDs() {
    return std::vector<int32_t>(10, 0);
}

std::vector<std::string> WeaponSet::CreateDefaultAugmentNonSkillWeaponInstanceIDs() {
    return std::vector<std::string>(4, "");
}

bool WeaponSet::Validate(int32_t) {
    // A list that is present is kept whatever its length, and the return value does not tell
    // whether one was filled in.
    if (!missionWeaponIDs) missionWeaponIDs = CreateDefaultMissionWeaponInstanceIDs();
    return false;
}

namespace {

const APIInventorySchemaV2::InvGear* TryGetGear(const Nullable<std::string>& id,
                                                const APIInventorySchemaV2::GearDictionary& gears) {
    if (!id) {
        Log::Error("WeaponSet.TryGetGear: weaponInstanceID is null!");
        return nullptr;
    }
    if (id->empty()) return nullptr;
    auto it = gears.find(*id);
    if (it == gears.end()) {
        Log::Error("WeaponSet.TryGetGear: gears does not contain key of weaponInstanceID " + *id + "!");
        return nullptr;
    }
    // Points into the caller's dictionary, so it is valid only while that entry exists.
    return &it->second;
}

APIInventorySchemaV2::WeaponRef GetWeapon(const Nullable<std::string>& id,
                                          const APIInventorySchemaV2::GearDictionary& gears) {
    const auto* gear = TryGetGear(id, gears);
    if (!gear) return {0, 0};
    int32_t number = 0;
    auto text = gear->id();
    // `from_chars` reads leading digits and ignores what follows them. The number comes from the
    // entry's `itemID`, not from the key it was found under.
    if (!text || std::from_chars(text->data(), text->data() + text->size(), number).ec != std::errc()) {
        Log::Error("WeaponSet.GetWeapon: gear " + gear->itemID.value_or("") + " has no numeric id!");
        return {0, 0};
    }
    // Gear "G_12" at level 3 gives (12, 3). Level 0 is valid, so test the first number to detect a
    // failed lookup.
    return {number, gear->gearLevel};
}

}  // namespace

APIInventorySchemaV2::WeaponRef WeaponSet::GetCurrentPrimaryWeapon(const GearDictionary& gears) const {
    if (!primaryWeaponInstanceID || primaryWeaponInstanceID->empty()) {
        Log::Warning("WeaponSet.GetCurrentPrimaryWeaponID: primaryWeaponInstanceID is null or empty!");
    }
    return GetWeapon(primaryWeaponInstanceID, gears);
}

APIInventorySchemaV2::WeaponRef WeaponSet::GetCurrentSecondaryWeapon(const GearDictionary& gears) const {
    return GetWeapon(secondaryWeaponInstanceID, gears);
}

namespace {
APIInventorySchemaV2::WeaponRef MissionWeapon(int32_t place,
                                              const APIInventorySchemaV2::GearDictionary& gears) {
    // An empty place must stop here, or the search for "G_0" would log an error.
    if (place == 0) return {0, 0};
    return GetWeapon("G_" + std::to_string(place), gears);
}
}  // namespace

APIInventorySchemaV2::WeaponRef WeaponSet::GetFirstMissionWeapon(const GearDictionary& gears) const {
    if (!missionWeaponIDs || missionWeaponIDs->empty()) return {0, 0};
    return MissionWeapon((*missionWeaponIDs)[0], gears);
}

std::vector<APIInventorySchemaV2::WeaponRef> WeaponSet::GetCurrentMissionWeapons(
    const GearDictionary& gears) const {
    std::vector<WeaponRef> out;
    if (!missionWeaponIDs) return out;
    // Empty or failed places are kept as (0, 0), so result positions match those in
    // `missionWeaponIDs`.
    for (int32_t place : *missionWeaponIDs) out.push_back(MissionWeapon(place, gears));
    return out;
}

WeaponSet& APIInventorySchemaV2::PlayerState::GetCurrentWeaponSet() {
    if (weaponSets && !weaponSets->empty()) {
        int32_t count = static_cast<int32_t>(weaponSets->size());
        // With two sets, index 5 fails this test and set 0 is returned. The stored index is not
        // corrected, so the error is logged again on the next call.
        if (currentWeaponSetIndex >= 0 && currentWeaponSetIndex < count)
            return (*weaponSets)[currentWeaponSetIndex];
        Log::Error("PlayerState.GetCurrentWeaponSet: Invalid currentWeaponSetIndex (" +
                   std::to_string(currentWeaponSetIndex) + ")! Should be within 0 and " +
                   std::to_string(count - 1) + "! Returning the first weapon set as fallback...");
        return weaponSets->front();
    }
    Log::Error(
        "PlayerState.GetCurrentWeaponSet: weaponSets null or count == 0! Creating an empty list with a new "
        "weapon "
        "set as fallback...");
    weaponSets = std::vector<WeaponSet>{WeaponSet::Create()};
    // The reference points into `weaponSets` and must not be kept across a change that replaces or
    // grows the list.
    return weaponSets->front();
}

std::string APIInventorySchemaV2::PlayerState::ToString() const {
    return "PlayerState >>> " + ToJson(*this);
}

}  // namespace Quillmoor
