#pragma once
// How the player agent reads and writes the networked player-state record:
// what a spawn applies, which parts of a changed record reach the agent, the
// record sent back at the end of a mission and the record the mission-start
// screen builds. Kept free of the runner so every peer and the tests share it.

#include <cstdint>

#include "agents/records/PlayerStateNetworkData.h"

namespace Quillmoor::Agents {

struct GearChoice {
    uint16_t weaponID = 0;
    uint8_t level = 0;
    bool operator==(const GearChoice&) const = default;
};

// (0, 0) for the empty gear, without the empty gear's error line.
GearChoice GearChoiceOf(const Core::Weapons::NetworkGear& gear);

// What a spawn takes from a record: the starting hit points (the maximum for
// 0, less or more than the maximum) and the two weapons.
struct AppliedPlayerState {
    int32_t hp = 0;
    int32_t maxHP = 0;
    GearChoice primary;
    GearChoice augment;
};
AppliedPlayerState ApplyPlayerState(const PlayerStateNetworkData& record, int32_t maxHP);

// What a change of the record during a mission touches. Hit points, valor
// level and mission weapons never reach the agent on a change.
struct PlayerStateRecordChange {
    bool attributes = false;    // restat and heal to the new maximum
    bool catCharacter = false;  // swap the character skill
    bool primaryWeapon = false;
    bool augmentWeapon = false;
    bool operator==(const PlayerStateRecordChange&) const = default;
};
PlayerStateRecordChange DiffPlayerStateRecords(const PlayerStateNetworkData& oldRecord,
                                               const PlayerStateNetworkData& newRecord);

// The record a mission's end sends back: the current hit points and the two
// weapons in hand; everything else as it was.
PlayerStateNetworkData RecordWithAgentState(PlayerStateNetworkData record, int32_t hp,
                                            const Core::Weapons::NetworkGear& primary,
                                            const Core::Weapons::NetworkGear& augment);

// What the mission-start screen chose. Its valor level and weapon levels are
// written as given, so a newly chosen weapon never inherits the level of
// the one it replaces.
struct CharacterStatAndWeapon {
    int32_t catCharacterID = 0;
    int32_t valorLevel = 0;
    int32_t strength = 0, tech = 0, occult = 0, agility = 0, vitality = 0, resilience = 0;
    uint16_t primaryWeaponID = 0;
    uint16_t augmentSkillWeaponID = 0;
    uint8_t primaryWeaponLevel = 0;
    uint8_t augmentSkillWeaponLevel = 0;
};
PlayerStateNetworkData CharacterStatAndWeaponRecord(const CharacterStatAndWeapon& choice);

}  // namespace Quillmoor::Agents
