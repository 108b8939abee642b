#pragma once
// The networked record of a player's cat that every peer sees: loadout, cat
// id, hit points, valor level and the six attributes. It is both networked
// state and a remote-call argument, so its 228-byte layout is wire format.
// In the record Occult comes before Tech; every argument list takes the
// attributes as Strength, Tech, Occult, Agility, Vitality, Resilience.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "agents/records/NetworkGear.h"
#include "backend/records/APIInventorySchemaV2.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/net/PlayerRef.h"

namespace Quillmoor {

struct PlayerStateNetworkData {
    using NetworkGear = Core::Weapons::NetworkGear;
    static constexpr int MissionWeaponCapacity = 10;

    NetworkGear PrimaryWeapon;
    NetworkGear AugmentSkillWeapon;
    std::array<NetworkGear, MissionWeaponCapacity> MissionWeapons{};
    int32_t CatCharacterID = 0;  // -1: the player has no cat
    int32_t HP = 0;              // to start with; 0 means full
    int32_t ValorLevel = 0;
    int32_t Strength = 0;
    int32_t Occult = 0;
    int32_t Tech = 0;
    int32_t Agility = 0;
    int32_t Vitality = 0;
    int32_t Resilience = 0;

    // The local player's record from the backend state, the profile's gear
    // and the current cat (null: none). On a mission map the primary and
    // augment slots stay empty: the mission's weapons are what count there.
    static PlayerStateNetworkData Create(APIInventorySchemaV2::PlayerState& playerState,
                                         const APIInventorySchemaV2::InvCharacter* currentCatCharacter);
    static PlayerStateNetworkData Create(APIInventorySchemaV2::PlayerState& playerState,
                                         const APIInventorySchemaV2::InvCharacter* currentCatCharacter,
                                         const APIInventorySchemaV2::GearDictionary& gears);
    static PlayerStateNetworkData Create(uint16_t primaryWeaponID, uint16_t augmentID,
                                         uint8_t primaryWeaponLevel, uint8_t augmentLevel,
                                         int32_t characterID, int32_t valorLevel, int32_t strength,
                                         int32_t tech, int32_t occult, int32_t agility, int32_t vitality,
                                         int32_t resilience);

    // Primary, augment, then the ten mission slots: "G_<id>", "0" when empty.
    std::vector<std::string> GetAllGearIDsForBackend() const;
    // The level of the first mission slot with that weapon.
    bool Network_TryGetMissionWeaponLevel(uint16_t weaponID, uint8_t& level) const;

    bool operator==(const PlayerStateNetworkData&) const = default;
};
static_assert(sizeof(PlayerStateNetworkData) == 228);

// A player's counters on a mission's result page travel as the hub event's
// record.
static_assert(sizeof(PlayerLootPageDataStruct) == 16);

class PlayerLootPageData {
public:
    loom::net::PlayerRef PlayerRef;
    int32_t DeathCount = 0;
    int32_t ReviveOtherCount = 0;
    int32_t KillEnemyCount = 0;

    PlayerLootPageDataStruct ConvertToStruct() const {
        return PlayerLootPageDataStruct{PlayerRef, DeathCount, ReviveOtherCount, KillEnemyCount};
    }
};

}  // namespace Quillmoor
