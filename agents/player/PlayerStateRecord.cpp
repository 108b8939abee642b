/*
 * Converts between the networked record and the plain values the player agent works with, in free
 * functions that keep no state. Weapons are read through GearChoiceOf, so empty gear is handled
 * the same way when a record is applied and when two are compared.
 */
#include "agents/player/PlayerStateRecord.h"

#include "agents/player/PlayerSpawnRules.h"

namespace Quillmoor::Agents {

using Core::Weapons::NetworkGear;

GearChoice GearChoiceOf(const NetworkGear& gear) {
    if (gear.IsEmpty()) return {};
    return {gear.BaseWeaponID(), gear.Level()};
}

AppliedPlayerState ApplyPlayerState(const PlayerStateNetworkData& record, int32_t maxHP) {
    AppliedPlayerState applied;
    applied.maxHP = maxHP;
    applied.hp = StartingHitPoints(record.HP, maxHP);
    applied.primary = GearChoiceOf(record.PrimaryWeapon);
    applied.augment = GearChoiceOf(record.AugmentSkillWeapon);
    return applied;
}

PlayerStateRecordChange DiffPlayerStateRecords(const PlayerStateNetworkData& o,
                                               const PlayerStateNetworkData& n) {
    PlayerStateRecordChange change;
    change.attributes = o.Strength != n.Strength || o.Tech != n.Tech || o.Occult != n.Occult ||
                        o.Agility != n.Agility || o.Vitality != n.Vitality || o.Resilience != n.Resilience;
    change.catCharacter = o.CatCharacterID != n.CatCharacterID;
    // Compares the ID alone: the same weapon going from level 3 to level 4 leaves the flag false,
    // and empty against empty is no change.
    change.primaryWeapon = GearChoiceOf(o.PrimaryWeapon).weaponID != GearChoiceOf(n.PrimaryWeapon).weaponID;
    change.augmentWeapon =
        GearChoiceOf(o.AugmentSkillWeapon).weaponID != GearChoiceOf(n.AugmentSkillWeapon).weaponID;
    return change;
}

PlayerStateNetworkData RecordWithAgentState(PlayerStateNetworkData record, int32_t hp,
                                            const NetworkGear& primary, const NetworkGear& augment) {
    record.HP = hp;
    // Whatever else an empty gear carries is replaced by the one canonical empty value before it
    // goes into the record.
    record.PrimaryWeapon = primary.IsEmpty() ? NetworkGear::Empty() : primary;
    record.AugmentSkillWeapon = augment.IsEmpty() ? NetworkGear::Empty() : augment;
    return record;
}

PlayerStateNetworkData CharacterStatAndWeaponRecord(const CharacterStatAndWeapon& c) {
    // Create takes both IDs before both levels; as all are integers, swapped arguments could still
    // compile.
    return PlayerStateNetworkData::Create(c.primaryWeaponID, c.augmentSkillWeaponID, c.primaryWeaponLevel,
                                          c.augmentSkillWeaponLevel, c.catCharacterID, c.valorLevel,
                                          c.strength, c.tech, c.occult, c.agility, c.vitality, c.resilience);
}

}  // namespace Quillmoor::Agents
