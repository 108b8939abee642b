/*
 * Publishes an agent's weapon modifiers to the character state manager as sets of closures that
 * read, apply and remove an effect. Whole-number offsets change a networked field, zero dispersion
 * keeps a list of source ids, and the three multipliers go to separate services. Removing an
 * effect repeats the conversion used to apply it, so both calls need the same input. The
 * dependencies have to be in place before InitializeOnSpawned, which asks for the manager once.
 */
#include "weapons/services/ProjectileNetworkStateService.h"

#include <algorithm>

#include "core/services/Logger.h"
#include "core/util/DamageFormula.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Weapons::Service {

namespace {

using Agents::EAdditiveCharacterState;
using Agents::EBooleanCharacterState;
using Agents::EMultiplicativeCharacterState;

// Apply and remove both round this way, so an offset is undone exactly: 1.5 adds 2 and later
// subtracts 2. Each effect is rounded alone, so two of 0.5 add 0 and not 1.
int32_t Rounded(float value) {
    return Common::Utilities::DamageFormula::RoundHalfToEven(value);
}

// Turns a reduction into the share of cooldown that remains: 0.25 gives 0.75. A reduction above 1
// counts as 1 and a negative one as 0, so it cannot lengthen the cooldown.
float CooldownFactor(float reduction) {
    return std::clamp(1.0f - reduction, 0.0f, 1.0f);
}

}  // namespace

void ProjectileNetworkStateService::OnBeforeSpawned() {
    _network_potencyOffset = 0;
    _network_isZeroDispersionEnabledList.Clear();
    _network_projectileCountOffset = 0;
}

void ProjectileNetworkStateService::AddZeroDispersionSource(int32_t id) {
    // The networked list holds four sources; a fifth is refused, never stored.
    if (_network_isZeroDispersionEnabledList.Count() >= MAX_ZERO_DISPERSION_SOURCES) {
        Logger::LogError(
            loom::Format("ProjectileNetworkStateService: Cannot add zero dispersion source {0}! At most "
                         "{1} sources are kept. Ignoring...",
                         id, MAX_ZERO_DISPERSION_SOURCES));
        return;
    }
    _network_isZeroDispersionEnabledList.Add(id);
}

void ProjectileNetworkStateService::InitializeOnSpawned() {
    Agents::CharacterStateManager* states = _externalDependencies.CharacterStateManager();
    // Returning here also skips the multiplier services' initialisation below, not just the
    // registrations.
    if (!states) return;
    states->RegisterAdditiveState(
        EAdditiveCharacterState::PotencyOffset, [this] { return static_cast<float>(PotencyOffset()); },
        [this](float x) { _network_potencyOffset = _network_potencyOffset + Rounded(x); },
        [this](float x) { _network_potencyOffset = _network_potencyOffset - Rounded(x); });
    states->RegisterBooleanState(
        EBooleanCharacterState::WeaponZeroDispersion, [this] { return Network_IsZeroDispersion(); },
        [this](int32_t id) { return _network_isZeroDispersionEnabledList.Contains(id); },
        [this](int32_t id) { AddZeroDispersionSource(id); },
        [this](int32_t id) { _network_isZeroDispersionEnabledList.Remove(id); });
    states->RegisterAdditiveState(
        EAdditiveCharacterState::ProjectileCountOffset,
        [this] { return static_cast<float>(ProjectileCountOffset()); },
        [this](float x) { _network_projectileCountOffset = _network_projectileCountOffset + Rounded(x); },
        [this](float x) { _network_projectileCountOffset = _network_projectileCountOffset - Rounded(x); });

    if (auto* damage = _damageMultiplierService.Get()) {
        // Initialised before the state is registered, so the manager's first read finds the
        // multipliers ready. A missing service leaves its state unregistered.
        damage->Network_InitializeMultipliers();
        states->RegisterMultiplicativeState(
            EMultiplicativeCharacterState::DamageMultiplier,
            [damage] { return damage->Network_GetTotalMultiplier(); },
            [damage](float x) { damage->Network_ApplyMultiplicativeEffect(x); },
            [damage](float x) { damage->Network_RemoveMultiplicativeEffect(x); });
    }
    if (auto* skills = _allSkillsCooldownReductionMultiplierService.Get()) {
        skills->Network_InitializeMultipliers();
        // The service holds the remaining share while the state speaks of the reduction, so the
        // getter converts back: a total of 0.25 is reported as 0.75.
        states->RegisterMultiplicativeState(
            EMultiplicativeCharacterState::AllSkillsCooldownReductionMultiplier,
            [skills] { return 1.0f - skills->Network_GetTotalMultiplier(); },
            [skills](float x) { skills->Network_ApplyMultiplicativeEffect(CooldownFactor(x)); },
            [skills](float x) { skills->Network_RemoveMultiplicativeEffect(CooldownFactor(x)); });
    }
    if (auto* weapon = _weaponCooldownReductionMultiplierService.Get()) {
        weapon->Network_InitializeMultipliers();
        // Attack speed is stored as its reciprocal, a cooldown multiplier: speed 2 is applied as
        // 0.5, and a total of 0.5 reads as 2.
        states->RegisterMultiplicativeState(
            EMultiplicativeCharacterState::AttackSpeed_WeaponCooldownReductionMultiplier,
            [weapon] { return 1.0f / weapon->Network_GetTotalMultiplier(); },
            [weapon](float x) {
                // Dividing by 0 would hand the service an infinite factor, so the effect is
                // dropped before the total is touched.
                if (x == 0.0f) {
                    Logger::LogError(
                        "Apply AttackSpeedMultiplierEffect: attackSpeedMultiplier is 0! ignoring...");
                    return;
                }
                weapon->Network_ApplyMultiplicativeEffect(1.0f / x);
                Logger::Log(
                    loom::Format("AttackSpeedBuff: Apply Effect: atkSp: {0}, CD multiplier: {1}, total CD "
                                 "multiplier: {2}",
                                 x, 1.0f / x, weapon->Network_GetTotalMultiplier()));
            },
            [weapon](float x) {
                // Mirrors the check on apply: an effect of 0 was never applied, so there is
                // nothing to take back.
                if (x == 0.0f) {
                    Logger::LogError(
                        "Remove AttackSpeedMultiplierEffect: attackSpeedMultiplier is 0! ignoring...");
                    return;
                }
                weapon->Network_RemoveMultiplicativeEffect(1.0f / x);
                Logger::Log(
                    loom::Format("AttackSpeedBuff: Remove Effect: atkSp: {0}, CD multiplier: {1}, total CD "
                                 "multiplier: {2}",
                                 x, 1.0f / x, weapon->Network_GetTotalMultiplier()));
            });
    }
}

// Goes through the accessors, so it logs what callers read rather than the raw fields.
void ProjectileNetworkStateService::DEBUG_Values() const {
    Logger::Log(loom::Format("PotencyOffset: {0}", PotencyOffset()));
    Logger::Log(loom::Format("IsZeroDispersion: {0}", IsZeroDispersion() ? "True" : "False"));
    Logger::Log(loom::Format("ProjectileCountOffset: {0}", ProjectileCountOffset()));
    Logger::Log(loom::Format("DamageMultiplier: {0}", DamageMultiplier()));
    Logger::Log(
        loom::Format("SkillCooldownReductionMultiplier: {0}", AllSkillsCooldownReductionMultiplier()));
    Logger::Log(loom::Format("WeaponCooldownReductionMultiplier: {0}", WeaponCooldownReductionMultiplier()));
}

}  // namespace Quillmoor::Weapons::Service
