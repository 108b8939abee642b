#pragma once
// A player hero's attack and defence per attribute: the hero's own stat,
// the active weapon's gear stat, the other equipped gear (the other of
// primary and augment-skill weapon, then the non-skill augments) at fixed
// rates for attack and in full for defence, and the runtime offsets. The
// sums are cached; a query recomputes them only when the gear or a
// character stat value they came from changed. Offsets are read at every
// query.
//
// Block, 16 words: four non-skill augment slots of 4 words each.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "agents/player/PlayerControllers.h"
#include "agents/records/NetworkGear.h"
#include "core/projectiles/StatGetters.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Agents {
class Agent;
}

namespace Quillmoor::Weapons {

using Core::Weapons::NetworkGear;

// Rates at which other gear adds to the attack.
struct AttackRates {
    float SameTypeGearAttackRate = 0.1f;
    float DifferentTypeGearAttackRate = 0.0f;
    // Used for any other gear while the active weapon is a shield.
    float ShieldTypeGearAttackRate = 0.1f;
};

// The weapon controller's networked gear, read at every check; a new record
// answers empty gear. The weapon controller fills it.
class AgentGearControllerDependencies {
public:
    std::function<NetworkGear()> ActiveWeaponGetter = [] { return NetworkGear::Empty(); };
    std::function<NetworkGear()> PrimaryWeaponGetter = [] { return NetworkGear::Empty(); };
    // Empty gear while no augment-skill weapon is set.
    std::function<NetworkGear()> SecondaryWeaponGetter = [] { return NetworkGear::Empty(); };
};

// The sources one stat getter reads.
struct GearStatSources {
    std::function<const Core::Projectiles::IAttackStatGetter*()> CharacterAttackStatGetter;
    std::function<const Core::Projectiles::IDefenceStatGetter*()> CharacterDefenceStatGetter;
    std::function<NetworkGear()> ActiveWeaponGetter;
    std::function<NetworkGear()> PrimaryWeaponGetter;
    std::function<NetworkGear()> SecondaryWeaponGetter;
    std::function<std::vector<NetworkGear>()> NonSkillAugmentsGetter;
    // Read at every call, never cached; none answers 0.
    std::function<const Core::Projectiles::IAttackStatGetter*()> AttackOffsetGetter;
    std::function<const Core::Projectiles::IDefenceStatGetter*()> DefenceOffsetGetter;
};

// The player agent's interface has functions named like the two nested
// getter classes: outside the class, name the classes with `class`
// (`class AgentGearController::AttackStatGetter`).
class AgentGearController final : public loom::net::NetworkBehaviour, public Agents::IAgentGearController {
public:
    LOOM_COMPONENT(AgentGearController)
    static constexpr int NON_SKILL_AUGMENT_CAPACITY = 4;

    class AttackStatGetter final : public Core::Projectiles::IAttackStatGetter {
    public:
        AttackStatGetter(AttackRates rates, GearStatSources sources);
        float GetAttackStat(EAttribute attribute) const override;

    private:
        bool IsCacheMiss(EAttribute attribute) const;
        void RecalculateCache() const;

        AttackRates _fixed_attackRates;
        GearStatSources _runtime;
        // What the totals were computed from: the character's values (its
        // stat object may change in place), the gear and the augments.
        mutable std::array<float, 3> _cache_characterAttackStat{0.0f, 0.0f, 0.0f};
        mutable NetworkGear _cache_activeWeapon;
        mutable NetworkGear _cache_primaryWeapon;
        mutable NetworkGear _cache_secondaryWeapon;
        mutable std::vector<NetworkGear> _cache_nonSkillAugments;
        mutable float _cache_totalBaseStrength = 0.0f;
        mutable float _cache_totalBaseTech = 0.0f;
        mutable float _cache_totalBaseOccult = 0.0f;
    };

    class DefenceStatGetter final : public Core::Projectiles::IDefenceStatGetter {
    public:
        explicit DefenceStatGetter(GearStatSources sources);
        float GetDefenceStat(EAttribute attribute) const override;

    private:
        bool IsCacheMiss(EAttribute attribute) const;
        void RecalculateCache() const;

        GearStatSources _runtime;
        mutable std::array<float, 3> _cache_characterDefenceStat{0.0f, 0.0f, 0.0f};
        mutable NetworkGear _cache_activeWeapon;
        mutable NetworkGear _cache_primaryWeapon;
        mutable NetworkGear _cache_secondaryWeapon;
        mutable std::vector<NetworkGear> _cache_nonSkillAugments;
        mutable float _cache_totalBaseStrength = 0.0f;
        mutable float _cache_totalBaseTech = 0.0f;
        mutable float _cache_totalBaseOccult = 0.0f;
    };

    // Configuration.
    AttackRates _attackRates;
    void SetAgent(Agents::Agent* agent) { _agent = agent; }
    void InjectDependencies(AgentGearControllerDependencies dependencies) {
        _weaponController = std::move(dependencies);
    }

    // Every augment slot empty.
    void OnBeforeSpawned();
    // The four slots in order, empty ones included.
    std::vector<NetworkGear> Network_GetNonSkillAugments() const;
    void Network_TryEquipNonSkillAugment(int32_t augmentIndex, uint16_t baseWeaponID, uint8_t level);
    void Network_UnequipAugment(int32_t augmentIndex);

    // Made at the first call, then always the same object.
    class AttackStatGetter* GetAttackStatGetter();
    class DefenceStatGetter* GetDefenceStatGetter();
    std::unique_ptr<class AttackStatGetter> CreateAttackStatGetter();
    std::unique_ptr<class DefenceStatGetter> CreateDefenceStatGetter();

    // The player agent's view of the two getters (the same objects).

    const Core::Projectiles::IAttackStatGetter* AttackStatGetter() const override;
    const Core::Projectiles::IDefenceStatGetter* DefenceStatGetter() const override;

private:
    GearStatSources Sources();

    Agents::Agent* _agent = nullptr;
    AgentGearControllerDependencies _weaponController;
    loom::net::NetworkArray<NetworkGear, NON_SKILL_AUGMENT_CAPACITY> _network_nonSkillAugments{
        this, "_network_nonSkillAugments"};
    std::unique_ptr<class AttackStatGetter> _local_attackStatGetterInstance;
    std::unique_ptr<class DefenceStatGetter> _local_defenseStatGetterInstance;
};

}  // namespace Quillmoor::Weapons
