/*
 * Keeps an agent's augment slots and adds up its attack and defence stats from the character, the
 * weapons and the augments. The controller hands its stat getters a set of callbacks instead of
 * values, so each query sees the current gear. A query first compares that gear and the
 * character's stat with the cached copies, recalculates the totals of all three attributes on a
 * difference, and then adds a runtime offset that is never cached. Equipping or removing an
 * augment therefore needs no explicit invalidation: the next query notices the changed slot.
 */
#include "weapons/stats/AgentGearController.h"

#include "agents/Agent.h"
#include "agents/records/AgentStat.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "weapons/data/NetworkGearInstance.h"
#include "weapons/model/WeaponProperties.h"

namespace Quillmoor::Weapons {

namespace {

using Core::Weapons::EWeaponType;
using Core::Weapons::WeaponProperties;

// The values of these three must be 0, 1 and 2 in this order. They index three-element arrays
// through IndexOf, and the recalculations read totals[0] back as strength, totals[1] as tech and
// totals[2] as occult.
constexpr EAttribute kAttributes[] = {EAttribute::Strength, EAttribute::Tech, EAttribute::Occult};

bool IsHandled(EAttribute attribute) {
    return attribute == EAttribute::Strength || attribute == EAttribute::Tech ||
           attribute == EAttribute::Occult;
}

size_t IndexOf(EAttribute attribute) {
    return static_cast<size_t>(attribute);
}

// Calling an empty std::function throws, so an unset getter is treated like one that returns null,
// and callers count the missing stat as 0.
template <class Getter>
Getter* Resolve(const std::function<Getter*()>& getter) {
    return getter ? getter() : nullptr;
}

NetworkGear Read(const std::function<NetworkGear()>& getter) {
    return getter ? getter() : NetworkGear::Empty();
}

std::vector<NetworkGear> ReadAugments(const GearStatSources& sources) {
    return sources.NonSkillAugmentsGetter ? sources.NonSkillAugmentsGetter() : std::vector<NetworkGear>();
}

// The gear the totals read besides the active weapon: the other of primary
// and secondary, then the augments.
std::vector<NetworkGear> OtherGear(const NetworkGear& active, const NetworkGear& primary,
                                   const NetworkGear& secondary, const std::vector<NetworkGear>& augments) {
    std::vector<NetworkGear> others;
    // If the active weapon matches neither slot, the primary is taken and the secondary is left
    // out. If both slots hold gear equal to the active weapon, the secondary is still added once.
    others.push_back(primary == active ? secondary : primary);
    others.insert(others.end(), augments.begin(), augments.end());
    return others;
}

// The checks both getters make before trusting their totals.
bool GearChanged(const GearStatSources& sources, const NetworkGear& cachedActive,
                 const NetworkGear& cachedPrimary, const NetworkGear& cachedSecondary,
                 const std::vector<NetworkGear>& cachedAugments) {
    if (!(Read(sources.ActiveWeaponGetter) == cachedActive)) return true;
    if (!(Read(sources.PrimaryWeaponGetter) == cachedPrimary)) return true;
    if (!(Read(sources.SecondaryWeaponGetter) == cachedSecondary)) return true;
    const std::vector<NetworkGear> augments = ReadAugments(sources);
    // The sizes must match before the loop, which indexes the cached list by the current list's
    // positions. The comparison goes slot by slot, so swapping two different augments also counts
    // as a change.
    if (augments.size() != cachedAugments.size()) return true;
    for (size_t i = 0; i < augments.size(); ++i) {
        if (!(augments[i] == cachedAugments[i])) return true;
    }
    return false;
}

// An attribute neither total knows is logged and counts as 0.
bool CheckHandled(EAttribute attribute, const char* getter, const char* kind) {
    // Callers must run this check before they touch the cache, since the attribute is used there
    // as an array index.
    if (IsHandled(attribute)) return true;
    Logger::LogError(loom::Format("{0}: Did not handle attribute {1}! Returning {2} stat as 0...", getter,
                                  static_cast<int32_t>(attribute), kind));
    return false;
}

float PickTotal(EAttribute attribute, float strength, float tech, float occult) {
    switch (attribute) {
        case EAttribute::Strength:
            return strength;
        case EAttribute::Tech:
            return tech;
        // Occult is also what any unlisted attribute would get, so callers filter with
        // CheckHandled first.
        default:
            return occult;
    }
}

}  // namespace

// The rates are taken by value, so later changes to the controller's rates do not reach a getter
// that already exists. The gear sources, in contrast, are callbacks and stay live.
AgentGearController::AttackStatGetter::AttackStatGetter(AttackRates rates, GearStatSources sources)
    : _fixed_attackRates(rates), _runtime(std::move(sources)) {}

// The result is the cached base total plus the runtime offset. The offset is read on every call
// and kept out of the cache, so a changing offset shows at once without forcing a recalculation.
float AgentGearController::AttackStatGetter::GetAttackStat(EAttribute attribute) const {
    if (!CheckHandled(attribute, "AttackStatGetter", "attack")) return 0.0f;
    if (IsCacheMiss(attribute)) RecalculateCache();
    const Core::Projectiles::IAttackStatGetter* offset = Resolve(_runtime.AttackOffsetGetter);
    const float offsetValue = offset ? offset->GetAttackStat(attribute) : 0.0f;
    return offsetValue +
           PickTotal(attribute, _cache_totalBaseStrength, _cache_totalBaseTech, _cache_totalBaseOccult);
}

bool AgentGearController::AttackStatGetter::IsCacheMiss(EAttribute attribute) const {
    if (GearChanged(_runtime, _cache_activeWeapon, _cache_primaryWeapon, _cache_secondaryWeapon,
                    _cache_nonSkillAugments)) {
        return true;
    }
    // Only the requested attribute's character stat is compared. If strength goes from 10 to 12, a
    // tech query still hits the cache, and its total is still right because no total depends on
    // another attribute. The strength query that follows misses and refreshes all three.
    const Core::Projectiles::IAttackStatGetter* character = Resolve(_runtime.CharacterAttackStatGetter);
    const float current = character ? character->GetAttackStat(attribute) : 0.0f;
    return current != _cache_characterAttackStat[IndexOf(attribute)];
}

// Computes each total as character stat plus the active weapon at full value plus every other
// piece of gear at a rate. With a character stat of 10, an active weapon worth 20 and one other
// piece worth 30 at a rate of 0.5, the total is 10 + 20 + 15 = 45. Although const, it writes the
// cache members, so a query is not a pure read.
void AgentGearController::AttackStatGetter::RecalculateCache() const {
    const Core::Projectiles::IAttackStatGetter* character = Resolve(_runtime.CharacterAttackStatGetter);
    float totals[3];
    for (EAttribute attribute : kAttributes) {
        const float value = character ? character->GetAttackStat(attribute) : 0.0f;
        _cache_characterAttackStat[IndexOf(attribute)] = value;
        totals[IndexOf(attribute)] = value;
    }

    // The gear is read once into locals that serve both the sums and the cache keys stored at the
    // end, so the keys describe the gear the totals were built from.
    const NetworkGear active = Read(_runtime.ActiveWeaponGetter);
    const NetworkGear primary = Read(_runtime.PrimaryWeaponGetter);
    const NetworkGear secondary = Read(_runtime.SecondaryWeaponGetter);
    const std::vector<NetworkGear> augments = ReadAugments(_runtime);

    // Never empty while the agent is spawned; an empty one adds nothing.
    std::shared_ptr<WeaponProperties> activeProperties =
        active.IsEmpty() ? nullptr : Core::Weapons::GetWeaponProperties(active);
    // Without an active weapon the type is NONE, so other gear gets the different-type rate unless
    // its own type is NONE too.
    const EWeaponType activeType = activeProperties ? activeProperties->WeaponType() : EWeaponType::NONE;
    if (activeProperties) {
        const auto gear = activeProperties->Gear().CreateAttackStatGetter(active.Level());
        for (EAttribute attribute : kAttributes) totals[IndexOf(attribute)] += gear->GetAttackStat(attribute);
    }
    for (const NetworkGear& other : OtherGear(active, primary, secondary, augments)) {
        if (other.IsEmpty()) continue;
        std::shared_ptr<WeaponProperties> properties = Core::Weapons::GetWeaponProperties(other);
        if (!properties) continue;
        float rate = _fixed_attackRates.DifferentTypeGearAttackRate;
        // A matching type is tested first, so a shield beside an active shield gets the same-type
        // rate. The shield rate depends on the active weapon being a shield and applies to other
        // gear of any different type.
        if (properties->WeaponType() == activeType) {
            rate = _fixed_attackRates.SameTypeGearAttackRate;
        } else if (activeType == EWeaponType::Shield) {
            rate = _fixed_attackRates.ShieldTypeGearAttackRate;
        }
        const auto gear = properties->Gear().CreateAttackStatGetter(other.Level());
        for (EAttribute attribute : kAttributes)
            totals[IndexOf(attribute)] += rate * gear->GetAttackStat(attribute);
    }

    // Totals and keys are replaced together. Storing only the totals would make every later query
    // a miss, and storing only the keys would let old totals pass as current.
    _cache_totalBaseStrength = totals[0];
    _cache_totalBaseTech = totals[1];
    _cache_totalBaseOccult = totals[2];
    _cache_nonSkillAugments = augments;
    _cache_activeWeapon = active;
    _cache_primaryWeapon = primary;
    _cache_secondaryWeapon = secondary;
}

AgentGearController::DefenceStatGetter::DefenceStatGetter(GearStatSources sources)
    : _runtime(std::move(sources)) {}

float AgentGearController::DefenceStatGetter::GetDefenceStat(EAttribute attribute) const {
    if (!CheckHandled(attribute, "DefenceStatGetter", "defence")) return 0.0f;
    if (IsCacheMiss(attribute)) RecalculateCache();
    const Core::Projectiles::IDefenceStatGetter* offset = Resolve(_runtime.DefenceOffsetGetter);
    const float offsetValue = offset ? offset->GetDefenceStat(attribute) : 0.0f;
    return offsetValue +
           PickTotal(attribute, _cache_totalBaseStrength, _cache_totalBaseTech, _cache_totalBaseOccult);
}

bool AgentGearController::DefenceStatGetter::IsCacheMiss(EAttribute attribute) const {
    if (GearChanged(_runtime, _cache_activeWeapon, _cache_primaryWeapon, _cache_secondaryWeapon,
                    _cache_nonSkillAugments)) {
        return true;
    }
    const Core::Projectiles::IDefenceStatGetter* character = Resolve(_runtime.CharacterDefenceStatGetter);
    const float current = character ? character->GetDefenceStat(attribute) : 0.0f;
    return current != _cache_characterDefenceStat[IndexOf(attribute)];
}

// Follows the same steps as the attack version but applies no rates: the active weapon, the other
// weapon and the augments all count in full. A character stat of 3, an active weapon worth 5 and
// one augment worth 8 give 16.
void AgentGearController::DefenceStatGetter::RecalculateCache() const {
    const Core::Projectiles::IDefenceStatGetter* character = Resolve(_runtime.CharacterDefenceStatGetter);
    float totals[3];
    for (EAttribute attribute : kAttributes) {
        const float value = character ? character->GetDefenceStat(attribute) : 0.0f;
        _cache_characterDefenceStat[IndexOf(attribute)] = value;
        totals[IndexOf(attribute)] = value;
    }

    const NetworkGear active = Read(_runtime.ActiveWeaponGetter);
    const NetworkGear primary = Read(_runtime.PrimaryWeaponGetter);
    const NetworkGear secondary = Read(_runtime.SecondaryWeaponGetter);
    const std::vector<NetworkGear> augments = ReadAugments(_runtime);

    // With no rates to tell them apart, the active weapon joins the others in one list and a
    // single loop handles them all.
    std::vector<NetworkGear> all{active};
    const std::vector<NetworkGear> others = OtherGear(active, primary, secondary, augments);
    all.insert(all.end(), others.begin(), others.end());
    for (const NetworkGear& gear : all) {
        if (gear.IsEmpty()) continue;
        std::shared_ptr<WeaponProperties> properties = Core::Weapons::GetWeaponProperties(gear);
        if (!properties) continue;
        const auto stat = properties->Gear().CreateDefenceStatGetter(gear.Level());
        for (EAttribute attribute : kAttributes)
            totals[IndexOf(attribute)] += stat->GetDefenceStat(attribute);
    }

    _cache_totalBaseStrength = totals[0];
    _cache_totalBaseTech = totals[1];
    _cache_totalBaseOccult = totals[2];
    _cache_nonSkillAugments = augments;
    _cache_activeWeapon = active;
    _cache_primaryWeapon = primary;
    _cache_secondaryWeapon = secondary;
}

// Gives every slot a defined empty value, which the stat totals skip.
void AgentGearController::OnBeforeSpawned() {
    for (int i = 0; i < NON_SKILL_AUGMENT_CAPACITY; ++i)
        _network_nonSkillAugments.Set(i, NetworkGear::Empty());
}

std::vector<NetworkGear> AgentGearController::Network_GetNonSkillAugments() const {
    return _network_nonSkillAugments.ToVector();
}

// Overwrites whatever the slot holds. A base weapon ID of 0 means no augment: the slot is emptied
// and the level is ignored. An index out of range is logged and changes nothing.
void AgentGearController::Network_TryEquipNonSkillAugment(int32_t augmentIndex, uint16_t baseWeaponID,
                                                          uint8_t level) {
    if (augmentIndex < 0 || augmentIndex >= NON_SKILL_AUGMENT_CAPACITY) {
        Logger::LogError(
            loom::Format("AgentGearController.Network_TryEquipAugment: Invalid augment index {0}! Should be "
                         "within 0 and {1}! "
                         "Unable to equip weaponID {2}.",
                         augmentIndex, NON_SKILL_AUGMENT_CAPACITY - 1, baseWeaponID));
        return;
    }
    if (baseWeaponID != 0) {
        // The level is a uint8_t, usually a character type, so it is widened to reach the
        // formatter as a plain integer.
        Logger::Log(loom::Format("AgentGearController: Equipped augment {0} level {1} at index {2}",
                                 baseWeaponID, static_cast<int32_t>(level), augmentIndex));
        _network_nonSkillAugments.Set(augmentIndex, NetworkGear::Create(baseWeaponID, level));
    } else {
        Logger::Log(loom::Format("AgentGearController: Equipped EMPTY augment at index {0}", augmentIndex));
        _network_nonSkillAugments.Set(augmentIndex, NetworkGear::Empty());
    }
}

// Has the same effect on the slot as equipping ID 0. Emptying a slot that is already empty is
// harmless.
void AgentGearController::Network_UnequipAugment(int32_t augmentIndex) {
    if (augmentIndex < 0 || augmentIndex >= NON_SKILL_AUGMENT_CAPACITY) {
        Logger::LogError(
            loom::Format("AgentGearController.Network_UnequipAugment: Invalid augment index {0}! Should be "
                         "within 0 and {1}! Unable "
                         "to unequip.",
                         augmentIndex, NON_SKILL_AUGMENT_CAPACITY - 1));
        return;
    }
    _network_nonSkillAugments.Set(augmentIndex, NetworkGear::Empty());
}

// Builds the callbacks that connect a getter to this controller. Each one captures this, so a
// getter must not be queried after the controller is gone. They look up the agent and the weapon
// getters at call time, so a getter may be created before those are set and until then reads null
// stats and empty gear.
GearStatSources AgentGearController::Sources() {
    GearStatSources sources;
    sources.CharacterAttackStatGetter = [this]() -> const Core::Projectiles::IAttackStatGetter* {
        return _agent ? _agent->CharacterStat() : nullptr;
    };
    sources.CharacterDefenceStatGetter = [this]() -> const Core::Projectiles::IDefenceStatGetter* {
        return _agent ? _agent->CharacterStat() : nullptr;
    };
    sources.ActiveWeaponGetter = [this] { return Read(_weaponController.ActiveWeaponGetter); };
    sources.PrimaryWeaponGetter = [this] { return Read(_weaponController.PrimaryWeaponGetter); };
    sources.SecondaryWeaponGetter = [this] { return Read(_weaponController.SecondaryWeaponGetter); };
    sources.NonSkillAugmentsGetter = [this] { return Network_GetNonSkillAugments(); };
    sources.AttackOffsetGetter = [this]() -> const Core::Projectiles::IAttackStatGetter* {
        return _agent ? _agent->RuntimeStat() : nullptr;
    };
    sources.DefenceOffsetGetter = [this]() -> const Core::Projectiles::IDefenceStatGetter* {
        // The runtime stat is reached through another interface, so defence support is tested at
        // run time. An object without it gives null, which counts as an offset of 0.
        return _agent ? dynamic_cast<const Core::Projectiles::IDefenceStatGetter*>(_agent->RuntimeStat())
                      : nullptr;
    };
    return sources;
}

// Each call makes a separate getter with its own cache, owned by the caller. The class keyword is
// needed because a member function of the same name hides the type.
std::unique_ptr<class AgentGearController::AttackStatGetter> AgentGearController::CreateAttackStatGetter() {
    return std::make_unique<class AttackStatGetter>(_attackRates, Sources());
}

std::unique_ptr<class AgentGearController::DefenceStatGetter> AgentGearController::CreateDefenceStatGetter() {
    return std::make_unique<class DefenceStatGetter>(Sources());
}

// Creates the shared getter on first use and reuses it, so its cache lasts between queries. The
// controller keeps ownership, and callers must not delete the pointer.
class AgentGearController::AttackStatGetter* AgentGearController::GetAttackStatGetter() {
    if (!_local_attackStatGetterInstance) _local_attackStatGetterInstance = CreateAttackStatGetter();
    return _local_attackStatGetterInstance.get();
}

class AgentGearController::DefenceStatGetter* AgentGearController::GetDefenceStatGetter() {
    if (!_local_defenseStatGetterInstance) _local_defenseStatGetterInstance = CreateDefenceStatGetter();
    return _local_defenseStatGetterInstance.get();
}

// The cast is needed because the first call may create the instance. That makes this const method
// one that can modify the controller, so it must not be called on an object that was itself
// defined const.
const Core::Projectiles::IAttackStatGetter* AgentGearController::AttackStatGetter() const {
    return const_cast<AgentGearController*>(this)->GetAttackStatGetter();
}

const Core::Projectiles::IDefenceStatGetter* AgentGearController::DefenceStatGetter() const {
    return const_cast<AgentGearController*>(this)->GetDefenceStatGetter();
}

}  // namespace Quillmoor::Weapons
