/*
 * Routes effect requests to whichever component registered callbacks for a state. The three kinds
 * of state live in separate maps: registration fills them, GetRegisteredState looks a record up,
 * and the Apply and Remove methods call through the record they get. Float effects pass an amount
 * or factor on, while boolean effects pass an id after asking the owner whether it already holds
 * it. An unregistered state or a repeated id ends in a warning instead of a call to the owner.
 * Spawning clears the maps, so components register after OnSpawned.
 */
#include "agents/records/CharacterStateManager.h"

#include <array>

#include "core/services/Logger.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

namespace {
// Enumerator values index straight into the table, whose length N is deduced. Widening a negative
// int32_t to size_t gives a huge index, so the single comparison rejects both ends: with 9 names,
// 8 yields the last one, while 9 and -1 yield "Unknown".
template <size_t N, class E>
std::string_view NameOf(const std::array<std::string_view, N>& names, E value) {
    auto i = static_cast<size_t>(static_cast<int32_t>(value));
    return i < N ? names[i] : std::string_view("Unknown");
}
}  // namespace

std::string_view ToString(EAdditiveCharacterState state) {
    // Position must equal the enumerator's value, since nothing else ties a name to its state:
    // StrengthDefenceOffset is 4 and sits fifth. The views point at string literals, so callers
    // may keep them.
    static constexpr std::array<std::string_view, 9> names = {
        "ProjectilePiercingCount", "StrengthAttackOffset",  "TechAttackOffset",
        "OccultAttackOffset",      "StrengthDefenceOffset", "TechDefenceOffset",
        "OccultDefenceOffset",     "PotencyOffset",         "ProjectileCountOffset"};
    return NameOf(names, state);
}

std::string_view ToString(EMultiplicativeCharacterState state) {
    static constexpr std::array<std::string_view, 9> names = {
        "MovementSpeedMultiplier",
        "PotencyMultiplier",
        "MaxHPMultiplier",
        "DashCooldownMultiplier",
        "DamageReductionMultiplier",
        "DashTimeMultiplier",
        "DamageMultiplier",
        "AllSkillsCooldownReductionMultiplier",
        "AttackSpeed_WeaponCooldownReductionMultiplier"};
    return NameOf(names, state);
}

std::string_view ToString(EBooleanCharacterState state) {
    // A new enumerator needs a larger array size as well as a name here; value 13 would otherwise
    // be logged as "Unknown".
    static constexpr std::array<std::string_view, 13> names = {"Invincible",
                                                               "Immobile",
                                                               "Immunity",
                                                               "DisableHitbox",
                                                               "WeaponZeroDispersion",
                                                               "WeaponZeroEnergyConsumption",
                                                               "HealthLowerBound",
                                                               "Unstoppable",
                                                               "WeaponZeroEnergyRegeneration",
                                                               "DisableUseItem",
                                                               "DisableSkills",
                                                               "Immovable",
                                                               "Intangible"};
    return NameOf(names, state);
}

void CharacterStateManager::Warn(std::string_view message) const {
    Logger::LogWarning(_DEBUG_agentName + ": " + std::string(message));
}
void CharacterStateManager::Error(std::string_view message) const {
    Logger::LogError(_DEBUG_agentName + ": " + std::string(message));
}

void CharacterStateManager::OnSpawned(std::string DEBUG_agentName) {
    _DEBUG_agentName = std::move(DEBUG_agentName);
    // Callbacks left from an earlier life go before new ones come in. Anything registered ahead of
    // this call is lost with them, and later effects on it would only warn.
    _local_additiveCharacterStates.clear();
    _local_multiplicativeCharacterStates.clear();
    _local_booleanCharacterStates.clear();
}

// Dropping the records also destroys the callbacks and whatever they captured, so effects arriving
// after despawn no longer reach an owner. The name stays, which keeps the resulting warnings
// attributable.
void CharacterStateManager::OnDespawned() {
    _local_additiveCharacterStates.clear();
    _local_multiplicativeCharacterStates.clear();
    _local_booleanCharacterStates.clear();
}

void CharacterStateManager::RegisterAdditiveState(EAdditiveCharacterState characterState,
                                                  std::function<float()> getCurrentValue,
                                                  std::function<void(float)> onApplyEffect,
                                                  std::function<void(float)> onRemoveEffect) {
    // try_emplace inserts only when the key is free, so a duplicate leaves the first owner's
    // callbacks in place. The new callbacks have already been moved into the temporary record by
    // then and are destroyed along with it.
    auto [it, added] = _local_additiveCharacterStates.try_emplace(
        characterState,
        FloatCharacterState{std::move(getCurrentValue), std::move(onApplyEffect), std::move(onRemoveEffect)});
    if (!added)
        Warn(loom::Format("Additive character State {0} is already registered.", ToString(characterState)));
}

void CharacterStateManager::RegisterMultiplicativeState(EMultiplicativeCharacterState characterState,
                                                        std::function<float()> getCurrentValue,
                                                        std::function<void(float)> onApplyEffect,
                                                        std::function<void(float)> onRemoveEffect) {
    // A map of its own keeps equal numbers apart: PotencyMultiplier and StrengthAttackOffset are
    // both 1, yet registering one does not block the other.
    auto [it, added] = _local_multiplicativeCharacterStates.try_emplace(
        characterState,
        FloatCharacterState{std::move(getCurrentValue), std::move(onApplyEffect), std::move(onRemoveEffect)});
    if (!added)
        Warn(loom::Format("Multiplicative character State {0} is already registered.",
                          ToString(characterState)));
}

void CharacterStateManager::RegisterBooleanState(EBooleanCharacterState characterState,
                                                 std::function<bool()> getCurrentValue,
                                                 std::function<bool(int32_t)> containsIDCallback,
                                                 std::function<void(int32_t)> onAddID,
                                                 std::function<void(int32_t)> onRemoveID) {
    auto [it, added] = _local_booleanCharacterStates.try_emplace(
        characterState, BooleanCharacterState{std::move(getCurrentValue), std::move(containsIDCallback),
                                              std::move(onAddID), std::move(onRemoveID)});
    if (!added)
        Warn(loom::Format("Boolean character State {0} is already registered.", ToString(characterState)));
}

namespace {
// The pointer refers into the map's own node. std::map keeps nodes in place when other keys are
// inserted, so it survives further registrations but dangles once OnSpawned or OnDespawned clears
// the map.
template <class Map, class E>
auto* Find(Map& map, E state) {
    auto it = map.find(state);
    return it == map.end() ? nullptr : &it->second;
}
constexpr const char* kNotRegistered =
    "CharacterStateManager.GetRegisteredState: Character does not have {0} registered! Returning null...";
}  // namespace

CharacterStateManager::FloatCharacterState* CharacterStateManager::GetRegisteredState(
    EAdditiveCharacterState state) {
    auto* record = Find(_local_additiveCharacterStates, state);
    if (!record) Warn(loom::Format(kNotRegistered, ToString(state)));
    return record;
}

CharacterStateManager::FloatCharacterState* CharacterStateManager::GetRegisteredState(
    EMultiplicativeCharacterState state) {
    auto* record = Find(_local_multiplicativeCharacterStates, state);
    if (!record) Warn(loom::Format(kNotRegistered, ToString(state)));
    return record;
}

CharacterStateManager::BooleanCharacterState* CharacterStateManager::GetRegisteredState(
    EBooleanCharacterState state) {
    auto* record = Find(_local_booleanCharacterStates, state);
    if (!record) Warn(loom::Format(kNotRegistered, ToString(state)));
    return record;
}

// No running total or effect list is kept here, so whoever applied an amount has to pass the same
// amount to RemoveAdditiveEffect to undo it.
void CharacterStateManager::ApplyAdditiveEffect(EAdditiveCharacterState characterState, float valueToAdd) {
    if (auto* record = GetRegisteredState(characterState)) record->ApplyEffectCallback(valueToAdd);
}

void CharacterStateManager::RemoveAdditiveEffect(EAdditiveCharacterState characterState,
                                                 float valueToSubtract) {
    if (auto* record = GetRegisteredState(characterState)) record->RemoveEffectCallback(valueToSubtract);
}

void CharacterStateManager::ApplyMultiplicativeEffect(EMultiplicativeCharacterState characterState,
                                                      float valueToMultiply) {
    auto* record = GetRegisteredState(characterState);
    if (!record) return;
    // A product of 0 would lose the owner's value for good, as no division brings it back. Only
    // zero (of either sign) is replaced; negative and tiny factors pass unchanged.
    if (valueToMultiply == 0.0f) {
        Error(
            loom::Format("ApplyMultiplicativeEffect: valueToMultiply is zero! Applying fallback {0}... "
                         "[Debug Info] characterState: {1}. ",
                         FALLBACK_MULTIPLY_VALUE, ToString(characterState)));
        valueToMultiply = FALLBACK_MULTIPLY_VALUE;
    }
    record->ApplyEffectCallback(valueToMultiply);
}

void CharacterStateManager::RemoveMultiplicativeEffect(EMultiplicativeCharacterState characterState,
                                                       float valueToDivide) {
    auto* record = GetRegisteredState(characterState);
    if (!record) return;
    // The fallback must match the one used on apply, so that a pair of calls given 0 cancels out:
    // for an owner that multiplies and divides, 5 becomes 5 * 0.01 = 0.05 and then 0.05 / 0.01 = 5
    // again, up to float rounding.
    if (valueToDivide == 0.0f) {
        Error(
            loom::Format("RemoveMultiplicativeEffect: valueToDivide is zero! Applying fallback {0}... [Debug "
                         "Info] characterState: {1}",
                         FALLBACK_MULTIPLY_VALUE, ToString(characterState)));
        valueToDivide = FALLBACK_MULTIPLY_VALUE;
    }
    record->RemoveEffectCallback(valueToDivide);
}

void CharacterStateManager::ApplyBooleanEffect(EBooleanCharacterState characterState,
                                               int32_t booleanStateID) {
    auto* record = GetRegisteredState(characterState);
    if (!record) return;
    // Ids let several sources hold one state at once. With ids 4 and 9 added, removing 4 leaves 9
    // and the state stays on. A second add of 4 is refused, so a single removal is enough to
    // release it.
    if (!record->ContainsIDCallback(booleanStateID)) {
        record->AddIDCallback(booleanStateID);
        return;
    }
    Warn(loom::Format(
        "CurrentIDs already contains ID {0} for boolean state instance {1}! Boolean effect should "
        "already be applied. Ignoring...",
        booleanStateID, ToString(characterState)));
}

void CharacterStateManager::RemoveBooleanEffect(EBooleanCharacterState characterState,
                                                int32_t booleanStateID) {
    auto* record = GetRegisteredState(characterState);
    if (!record) return;
    // Asking first keeps the owner's remove callback from being handed an id it does not hold, as
    // when a source removes its effect twice.
    if (record->ContainsIDCallback(booleanStateID)) {
        record->RemoveIDCallback(booleanStateID);
        return;
    }
    Warn(loom::Format(
        "CurrentIDs does not contain ID {0} for boolean state instance {1}! Boolean effect should "
        "already be removed. Ignoring...",
        booleanStateID, ToString(characterState)));
}

}  // namespace Quillmoor::Agents
