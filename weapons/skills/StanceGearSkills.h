#pragma once
// Gear skills that change the caster over time. Antiquity raises one
// attribute's attack by a step at the cast and at every interval while it
// lasts, and takes the whole gain back at its end tick or when the caster
// is hurt; a cast while it runs adds a step and moves the end. Fortress mode
// is a toggle: the first cast adds its buff, the second (with timings of its
// own) removes it, and death ends it so the next cast is a first cast again.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "weapons/skills/GearSkillHelper.h"

namespace Quillmoor::Weapons {

class AntiquityGearSkillSO : public GearSkillSO {
public:
    EAttribute _attackAttribute = EAttribute::Strength;
    int32_t _attackIncreasePerInterval = 0;
    float _increaseAntiquityInterval = 1.0f;
    float _antiquityDuration = 3.0f;
    std::string _vfxPrefabOnAntiquityIncreased;
    std::string _helperPrefab;
    static void Reflect(loom::Fields<AntiquityGearSkillSO>& f);

    EAttribute AttackAttribute() const { return _attackAttribute; }
    int32_t AttackIncreasePerInterval() const { return _attackIncreasePerInterval; }
    float Interval() const { return _increaseAntiquityInterval; }
    float Duration() const { return _antiquityDuration; }
    const std::string& VFXPrefab() const { return _vfxPrefabOnAntiquityIncreased; }

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

class AntiquityGearSkillHelper final : public GearSkillHelper {
public:
    LOOM_COMPONENT(AntiquityGearSkillHelper)
    AntiquityGearSkillHelper();

    void OnBeforeSpawned(Agents::PlayerAgent* playerAgent);
    void Network_StartOrExtendAntiquity();
    void Network_TryIncreaseAntiquityAndUpdateNextTick();
    void Network_TryEndAntiquity();
    void Network_TryIncreaseAntiquityOnTick();
    void Network_TryEndAntiquityOnTick();
    void Server_OnReceivedDamage();

    bool IsOnAntiquity() const { return _network_isOnAntiquity; }
    int32_t AntiquityAdded() const { return _network_antiquityAdded; }
    int32_t NextIncreaseAntiquityTick() const { return _network_nextIncreaseAntiquityTick; }
    int32_t EndAntiquityTick() const { return _network_endAntiquityTick; }
    size_t Local_VfxCount() const { return _local_vfxInstances.size(); }

protected:
    void FixedUpdateNetwork() override;

private:
    void Local_OnIsOnAntiquityChanged();
    void Local_OnAntiquityAddedChanged();
    void AddAttack(int32_t value);

    loom::net::Networked<bool> _network_isOnAntiquity{this, "_network_isOnAntiquity"};
    loom::net::Networked<int32_t> _network_antiquityAdded{this, "_network_antiquityAdded"};
    loom::net::Networked<int32_t> _network_nextIncreaseAntiquityTick{this,
                                                                     "_network_nextIncreaseAntiquityTick"};
    loom::net::Networked<int32_t> _network_endAntiquityTick{this, "_network_endAntiquityTick"};
    std::vector<loom::GameObject*> _local_vfxInstances;
};

class FortressModeGearSkillSO : public GearSkillSO {
public:
    float _secondCastCooldownDuration = 0.0f;
    std::string _secondCastAttackAnimation;
    float _secondCastAttackDuration = 0.0f;
    float _secondCastAttackDelay = 0.0f;
    loom::AssetRef<BuffData> _fortressModeBuff;
    std::string _fortressModeVfxPrefab;
    std::string _fortressModeVfxDestroyAnimatorTrigger;
    float _fortressModeVfxDestroyDelay = 0.0f;
    std::string _helperPrefab;
    static void Reflect(loom::Fields<FortressModeGearSkillSO>& f);

    const BuffData* Buff() const { return _fortressModeBuff.Get(); }
    const std::string& VFXPrefab() const { return _fortressModeVfxPrefab; }
    const std::string& VFXDestroyAnimation() const { return _fortressModeVfxDestroyAnimatorTrigger; }
    float VFXDestroyDelay() const { return _fortressModeVfxDestroyDelay; }

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    void Network_OnAttackCancelled(const ISkillCallbacksContext&,
                                   const ISkillRuntimeProperties&) const override;
    float GetCooldownDuration(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    const std::string& GetAttackAnimation(const ISkillCallbacksContext&,
                                          const ISkillRuntimeProperties&) const override;
    float GetAttackDuration(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    float GetAttackDelay(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

class FortressModeGearSkillHelper final : public GearSkillHelper {
public:
    LOOM_COMPONENT(FortressModeGearSkillHelper)
    FortressModeGearSkillHelper();

    void OnBeforeSpawned(Agents::PlayerAgent* playerAgent);
    void Network_ActivateFortressMode();
    void Network_DeactivateFortressMode();
    void Network_TryCancelActiveFortressAndResetCastCount(ESkillType skillType);
    bool IsInFortressMode() const { return _network_isInFortressMode; }
    bool Local_HasVfx() const { return _local_vfxInstance != nullptr; }

private:
    void Local_IsInFortressModeChanged();
    void Local_OnFortressModeActivated();
    void Local_OnFortressModeDeactivated();

    loom::net::Networked<bool> _network_isInFortressMode{this, "_network_isInFortressMode"};
    loom::GameObject* _local_vfxInstance = nullptr;
};

namespace GearSkillHelpers {
// The second cast's value when the bearer is a player whose slot's previous
// state (cached at the end of the last cast) has cast count 1.
bool IsSecondCastFromPreviousState(const ISkillCallbacksContext& context,
                                   const ISkillRuntimeProperties& properties);
}  // namespace GearSkillHelpers

}  // namespace Quillmoor::Weapons
