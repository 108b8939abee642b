/*
 * Builds the networked player record and answers questions about its gear. The two-argument Create
 * picks the gear dictionary and passes on to the three-argument one, which reads the weapon set,
 * fills the slots and then the cat's figures; the long overload takes ready values instead. When
 * gear is read back, empty slots are skipped or written as "0" without logging.
 */
#include "agents/records/PlayerStateNetworkData.h"

#include <charconv>

#include "agents/records/AgentStat.h"
#include "backend/player/UserRuntimeData.h"
#include "core/services/Logger.h"
#include "net/context/GameContext.h"

namespace Quillmoor {

using Core::Weapons::NetworkGear;
using Maps::Models::GameContext;

namespace {
// The gear of a looked-up weapon, empty for id 0.
NetworkGear GearOrEmpty(const APIInventorySchemaV2::WeaponRef& weapon) {
    // Create logs an error for id 0, so an unfilled slot, which is ordinary here, is diverted to
    // Empty().
    if (weapon.first == 0) return NetworkGear::Empty();
    return NetworkGear::Create(static_cast<uint16_t>(weapon.first), static_cast<uint8_t>(weapon.second));
}
}  // namespace

PlayerStateNetworkData PlayerStateNetworkData::Create(
    APIInventorySchemaV2::PlayerState& playerState,
    const APIInventorySchemaV2::InvCharacter* currentCatCharacter) {
    static const APIInventorySchemaV2::GearDictionary none;
    // Without a runtime instance there is no profile to read, so the weapon lookups run against an
    // empty dictionary.
    UserRuntimeData* runtime = UserRuntimeData::Instance;
    return Create(playerState, currentCatCharacter, runtime ? runtime->playerProfile.Gears() : none);
}

PlayerStateNetworkData PlayerStateNetworkData::Create(
    APIInventorySchemaV2::PlayerState& playerState,
    const APIInventorySchemaV2::InvCharacter* currentCatCharacter,
    const APIInventorySchemaV2::GearDictionary& gears) {
    PlayerStateNetworkData data;
    const auto& set = playerState.GetCurrentWeaponSet();
    auto primary = set.GetCurrentPrimaryWeapon(gears);
    auto secondary = set.GetCurrentSecondaryWeapon(gears);
    auto missionWeapons = set.GetCurrentMissionWeapons(gears);
    const bool missionMap = GameContext::IsMissionMap();

    data.PrimaryWeapon = missionMap ? NetworkGear::Empty() : GearOrEmpty(primary);
    data.AugmentSkillWeapon = missionMap ? NetworkGear::Empty() : GearOrEmpty(secondary);
    // Both sizes bound the loop: weapons past the tenth are dropped, and slots without a weapon
    // stay empty. The slots are filled on every map, not just on mission maps.
    for (size_t i = 0; i < missionWeapons.size() && i < data.MissionWeapons.size(); ++i)
        data.MissionWeapons[i] = GearOrEmpty(missionWeapons[i]);

    if (!currentCatCharacter) {
        // The attributes keep their default 0 on this path; without the early return the code
        // below would dereference null.
        data.CatCharacterID = -1;
        data.HP = 1000;
        data.ValorLevel = 1;
        return data;
    }
    // The inventory names cats "C_<number>"; anything else is kept as no cat
    // id rather than a wrong one.
    std::string id = currentCatCharacter->id().value_or("");
    int32_t catId = -1;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), catId);
    // The whole text has to be a number. "12" gives 12; "12a" also stores 12 but stops at the 'a',
    // so the end check rejects it and catId is set back to -1.
    if (id.empty() || ec != std::errc() || end != id.data() + id.size()) {
        Logger::LogError("PlayerStateNetworkData.Create: the current character's item id '" +
                         currentCatCharacter->itemID.value_or("") + "' has no number! Using -1...");
        catId = -1;
    }
    data.CatCharacterID = catId;
    const APIInventorySchemaV2::InvCharacterStats stats =
        currentCatCharacter->stats.value_or(APIInventorySchemaV2::InvCharacterStats{});
    data.HP = Agents::CatCharacterStat::CalculateHP(stats.vitality);
    // A cat without valor stats gets 0 here, while having no cat at all gives 1.
    data.ValorLevel = currentCatCharacter->valorStats ? currentCatCharacter->valorStats->valorLevel : 0;
    data.Strength = stats.strength;
    data.Tech = stats.tech;
    data.Occult = stats.occult;
    data.Agility = stats.agility;
    data.Vitality = stats.vitality;
    data.Resilience = stats.resilience;
    return data;
}

PlayerStateNetworkData PlayerStateNetworkData::Create(uint16_t primaryWeaponID, uint16_t augmentID,
                                                      uint8_t primaryWeaponLevel, uint8_t augmentLevel,
                                                      int32_t characterID, int32_t valorLevel,
                                                      int32_t strength, int32_t tech, int32_t occult,
                                                      int32_t agility, int32_t vitality, int32_t resilience) {
    PlayerStateNetworkData data;
    data.PrimaryWeapon = NetworkGear::Create(primaryWeaponID, primaryWeaponLevel);
    // Augment 0 means no augment and stays quiet, whereas a primary id of 0 is logged by Create.
    // Mission slots are left empty by this overload.
    data.AugmentSkillWeapon =
        augmentID == 0 ? NetworkGear::Empty() : NetworkGear::Create(augmentID, augmentLevel);
    data.CatCharacterID = characterID;
    data.HP = Agents::CatCharacterStat::CalculateHP(vitality);
    data.ValorLevel = valorLevel;
    data.Strength = strength;
    data.Tech = tech;
    data.Occult = occult;
    data.Agility = agility;
    data.Vitality = vitality;
    data.Resilience = resilience;
    return data;
}

std::vector<std::string> PlayerStateNetworkData::GetAllGearIDsForBackend() const {
    // Passing true suppresses the warning, as empty slots are expected. Weapon 57 becomes "G_57",
    // and the result has 12 entries, with mission slot i at index i + 2.
    auto idOf = [](const NetworkGear& gear) {
        uint16_t id = 0;
        return gear.TryGetBaseWeaponID(id, true) ? "G_" + std::to_string(id) : std::string("0");
    };
    std::vector<std::string> ids;
    ids.reserve(2 + MissionWeapons.size());
    ids.push_back(idOf(PrimaryWeapon));
    ids.push_back(idOf(AugmentSkillWeapon));
    for (const auto& gear : MissionWeapons) ids.push_back(idOf(gear));
    return ids;
}

bool PlayerStateNetworkData::Network_TryGetMissionWeaponLevel(uint16_t weaponID, uint8_t& level) const {
    for (const auto& gear : MissionWeapons) {
        uint16_t id = 0;
        // Skipping empty slots means weaponID 0 never matches, even though unused slots hold id 0.
        // The level is read straight from the word because the slot is already known to be filled.
        if (gear.TryGetBaseWeaponID(id, true) && id == weaponID) {
            level = static_cast<uint8_t>(gear._level);
            return true;
        }
    }
    level = 0;
    return false;
}

}  // namespace Quillmoor
