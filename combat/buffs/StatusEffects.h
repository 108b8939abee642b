#pragma once

#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/data/GearDefinitions.h"
// The effect kinds that act through the agent's weapons, its buff controller
// or its state machine rather than through its character states alone:
// stun, mummify, the two unarmed kinds, item use and the weapon grant. The
// weapons reach them through IWeaponToggles and the player agent's weapon
// controller interface, so this layer never links the weapons.

#include <cstdint>

namespace Quillmoor {

namespace Agents {
class IPlayerAgent;
}

// The player the effect runs on; null on any other character.
Agents::IPlayerAgent* PlayerOf(const IEffectContext& context);

// A player cannot move, shoot, collect, interact, use items or revive and
// holds no weapon; another character is immobile. Each running instance
// holds the immobile state under its own id, so overlapping stuns keep the
// character still until the last one ends.
class StunnedEffectSO final : public EffectSO {
public:
    void Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    void Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    static void Reflect(Fields<StunnedEffectSO>& f) { f.Inherit<EffectSO>(); }
};

// A player is wrapped up: no shooting, collecting, interacting, item use,
// dashing or reviving, and drops what it carries; the agent's state machine
// hears StartMummify. The last instance of the carrying buff to go undoes it,
// also when buffs are taken away early or on death.
class MummyEffectSO final : public EffectSO {
public:
    AssetRef<BuffData> _mummifyBuff;
    void Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    void Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    static void Reflect(Fields<MummyEffectSO>& f) {
        f.Inherit<EffectSO>().Add("_mummifyBuff", &MummyEffectSO::_mummifyBuff);
    }
};

// Player only: the primary weapon (source 0) or, for skills, every weapon
// (source 4) is switched off while it runs.
class UnarmedEffect final : public EffectSO {
public:
    void Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    void Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    static void Reflect(Fields<UnarmedEffect>& f) { f.Inherit<EffectSO>(); }
};
class SkillUnarmedEffectSO final : public EffectSO {
public:
    void Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    void Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    static void Reflect(Fields<SkillUnarmedEffectSO>& f) { f.Inherit<EffectSO>(); }
};

// Player only: no shooting or collecting and no weapon while an item is used.
class UseItemEffectSO final : public EffectSO {
public:
    void Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    void Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    static void Reflect(Fields<UseItemEffectSO>& f) { f.Inherit<EffectSO>(); }
};

// Player only: triggering it makes the configured weapon (by its base
// weapon) the player's primary, default and active weapon.
class EquipWeaponEffect final : public EffectSO {
public:
    AssetRef<BaseWeaponSO> _baseWeaponSO;
    uint8_t _level = 0;
    void Network_OnTrigger(IEffectContext& context) override;
    static void Reflect(Fields<EquipWeaponEffect>& f) {
        f.Inherit<EffectSO>()
            .Add("_baseWeaponSO", &EquipWeaponEffect::_baseWeaponSO)
            .Add("_level", &EquipWeaponEffect::_level);
    }
};

// Registers the kinds above as data assets; idempotent.
void RegisterStatusEffectTypes();

}  // namespace Quillmoor
