#pragma once
// A per-agent switchboard of character states. It holds no values: the
// component that owns a value (health, movement, dash, weapon services, ...)
// registers callbacks for a state, and effects apply and remove the state by
// its enumeration value without knowing which component owns it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Quillmoor::Agents {

enum class EAdditiveCharacterState : int32_t {
    ProjectilePiercingCount = 0,
    StrengthAttackOffset = 1,
    TechAttackOffset = 2,
    OccultAttackOffset = 3,
    StrengthDefenceOffset = 4,
    TechDefenceOffset = 5,
    OccultDefenceOffset = 6,
    PotencyOffset = 7,
    ProjectileCountOffset = 8,
};

enum class EMultiplicativeCharacterState : int32_t {
    MovementSpeedMultiplier = 0,
    PotencyMultiplier = 1,
    MaxHPMultiplier = 2,
    DashCooldownMultiplier = 3,
    DamageReductionMultiplier = 4,
    DashTimeMultiplier = 5,
    DamageMultiplier = 6,
    AllSkillsCooldownReductionMultiplier = 7,
    AttackSpeed_WeaponCooldownReductionMultiplier = 8,
};

enum class EBooleanCharacterState : int32_t {
    Invincible = 0,
    Immobile = 1,
    Immunity = 2,
    DisableHitbox = 3,
    WeaponZeroDispersion = 4,
    WeaponZeroEnergyConsumption = 5,
    HealthLowerBound = 6,
    Unstoppable = 7,
    WeaponZeroEnergyRegeneration = 8,
    DisableUseItem = 9,
    DisableSkills = 10,
    Immovable = 11,
    Intangible = 12,
};

std::string_view ToString(EAdditiveCharacterState state);
std::string_view ToString(EMultiplicativeCharacterState state);
std::string_view ToString(EBooleanCharacterState state);

class CharacterStateManager {
public:
    static constexpr float FALLBACK_MULTIPLY_VALUE = 0.01f;
    static constexpr bool DEBUG = false;

    struct FloatCharacterState {
        std::function<float()> GetCurrentValueCallback;
        std::function<void(float)> ApplyEffectCallback;
        std::function<void(float)> RemoveEffectCallback;
    };
    struct BooleanCharacterState {
        std::function<bool()> GetCurrentValueCallback;
        std::function<bool(int32_t)> ContainsIDCallback;
        std::function<void(int32_t)> AddIDCallback;
        std::function<void(int32_t)> RemoveIDCallback;
    };

    // Registrations last for one life of the networked object: both drop them.
    void OnSpawned(std::string DEBUG_agentName);
    void OnDespawned();

    // A second registration of a state only warns; the first one stays.
    void RegisterAdditiveState(EAdditiveCharacterState characterState, std::function<float()> getCurrentValue,
                               std::function<void(float)> onApplyEffect,
                               std::function<void(float)> onRemoveEffect);
    void RegisterMultiplicativeState(EMultiplicativeCharacterState characterState,
                                     std::function<float()> getCurrentValue,
                                     std::function<void(float)> onApplyEffect,
                                     std::function<void(float)> onRemoveEffect);
    void RegisterBooleanState(EBooleanCharacterState characterState, std::function<bool()> getCurrentValue,
                              std::function<bool(int32_t)> containsIDCallback,
                              std::function<void(int32_t)> onAddID, std::function<void(int32_t)> onRemoveID);

    // The record, or null after a warning when nobody registered the state.
    FloatCharacterState* GetRegisteredState(EAdditiveCharacterState state);
    FloatCharacterState* GetRegisteredState(EMultiplicativeCharacterState state);
    BooleanCharacterState* GetRegisteredState(EBooleanCharacterState state);

    void ApplyAdditiveEffect(EAdditiveCharacterState characterState, float valueToAdd);
    void RemoveAdditiveEffect(EAdditiveCharacterState characterState, float valueToSubtract);
    // A factor of exactly 0 becomes the fallback, so no owner ever divides by 0.
    void ApplyMultiplicativeEffect(EMultiplicativeCharacterState characterState, float valueToMultiply);
    void RemoveMultiplicativeEffect(EMultiplicativeCharacterState characterState, float valueToDivide);
    // The state is on while its owner's id set is not empty.
    void ApplyBooleanEffect(EBooleanCharacterState characterState, int32_t booleanStateID);
    void RemoveBooleanEffect(EBooleanCharacterState characterState, int32_t booleanStateID);

    const std::string& DEBUG_agentName() const { return _DEBUG_agentName; }

private:
    void Warn(std::string_view message) const;
    void Error(std::string_view message) const;

    std::string _DEBUG_agentName;
    std::map<EAdditiveCharacterState, FloatCharacterState> _local_additiveCharacterStates;
    std::map<EMultiplicativeCharacterState, FloatCharacterState> _local_multiplicativeCharacterStates;
    std::map<EBooleanCharacterState, BooleanCharacterState> _local_booleanCharacterStates;
};

}  // namespace Quillmoor::Agents
