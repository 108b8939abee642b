/*
 * Splits each skill into an asset class and a helper component. The asset classes hold configured
 * values and have const callbacks, so nothing about a running cast can be kept in them. That
 * progress lives in the helper's networked fields, and the callbacks reach it by looking the
 * helper up for the bearer and slot. A helper is prepared by OnBeforeSpawned, started by
 * Network_StartAttackSequence and then driven by FixedUpdateNetwork. Both dash skills describe a
 * stage with the same parameter struct, while the burst has a smaller one of its own.
 */
#pragma once
// Gear skills that play a timed sequence of attacks of their own: the lady
// of the lake's three stages (each a dash along the look that ends in a
// shot), the one-stage sequence with buffs held over parts of the cast, and
// the rocket burst at a fixed tick interval. The helper keeps the stage
// ticks and steps them each tick; ticks are compared for equality and a
// passed tick is never caught up.
//
// A stage's dash is simulation: it is applied in the tick step where the
// stage begins (stage 1 with the start of the sequence), so host and client
// move the caster alike and resimulation repeats it. The attack-state
// change callback only shows the stage's weapon look and animation.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "weapons/skills/GearSkillHelper.h"

namespace Quillmoor::Weapons {

// One stage as configured, with its times in seconds. The tick getters take the tick rate as an
// argument, so the struct itself needs no access to the simulation.
struct SequenceAttackParameters {
    loom::AssetRef<BaseWeaponSO> WeaponSO;
    loom::AssetRef<Core::Projectiles::ProjectileSO> ProjectileSO;
    std::string AttackAnimation;
    // Time from the start of this stage to the start of the next. Nothing is scheduled by it for
    // the lady's third stage or for the one-stage sequence, which have no next stage.
    float AttackDuration = 0.0f;
    // Time from the start of the stage to its shot. In the lady's sequence, a delay longer than
    // the duration puts the shot into the following stage, where it also stops that stage's dash.
    float AttackDelay = 0.0f;
    int32_t GetAttackDelayTicks(int32_t tickRate) const;
    int32_t GetAttackDurationTicks(int32_t tickRate) const;
    static void Reflect(loom::Fields<SequenceAttackParameters>& f);
};

class LadyOfTheLakeGearSkillSO : public GearSkillSO {
public:
    using AttackParameters = SequenceAttackParameters;
    // Name of the prefab that carries the helper component; Validate reports it when empty.
    std::string _helperPrefab;
    AttackParameters _attack1, _attack2, _attack3;
    static void Reflect(loom::Fields<LadyOfTheLakeGearSkillSO>& f);
    const AttackParameters& Attack1() const { return _attack1; }
    const AttackParameters& Attack2() const { return _attack2; }
    const AttackParameters& Attack3() const { return _attack3; }

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttackDurationStart(const ISkillCallbacksContext&,
                                       const ISkillRuntimeProperties&) const override;
};

// Keeps the state of one player's sequence for one skill slot. The numeric values of its states
// matter: they serve as an index into the state names and, minus one, into the projectile list.
class LadyOfTheLakeGearSkillHelper final : public GearSkillSlotHelper {
public:
    LOOM_COMPONENT(LadyOfTheLakeGearSkillHelper)
    enum class EAttackState : uint8_t { Idle = 0, Attack1 = 1, Attack2 = 2, Attack3 = 3 };
    LadyOfTheLakeGearSkillHelper();

    // Force, force duration and stun duration for each stage's push, handed to SelfKnockback in
    // this order. They belong to the helper and not to the skill's stage parameters.
    float _attack1AddForce = 0.0f, _attack1AddForceDuration = 0.0f, _attack1StunDuration = 0.0f;
    float _attack2AddForce = 0.0f, _attack2AddForceDuration = 0.0f, _attack2StunDuration = 0.0f;
    float _attack3AddForce = 0.0f, _attack3AddForceDuration = 0.0f, _attack3StunDuration = 0.0f;
    // The player to push and stop. It is a plain pointer that is not networked, set by the skill
    // at the start of each cast and null until then.
    Agents::PlayerAgent* playerAgent = nullptr;

    void OnBeforeSpawned(Agents::PlayerAgent* player, ESkillType skillType);
    void ResetRuntimeNetworkState();
    void Network_StartAttackSequence();
    // Same effect as a reset: the remaining stages are dropped and the state returns to Idle.
    void Network_EndAttackSequence() { ResetRuntimeNetworkState(); }
    void Network_CheckTimersOnTick();
    void Network_FireProjectile(EAttackState attackState);
    void Network_AddForce(float addForce, float addForceDuration, float stunDuration);
    void Network_StopForce();

    EAttackState AttackState() const { return _network_attackState; }
    int32_t Attack1Tick() const { return _network_attack1Tick; }
    int32_t StartAttack2Tick() const { return _network_startAttack2Tick; }
    int32_t Attack2Tick() const { return _network_attack2Tick; }
    int32_t StartAttack3Tick() const { return _network_startAttack3Tick; }
    int32_t Attack3Tick() const { return _network_attack3Tick; }

protected:
    std::vector<const Core::Projectiles::ProjectileSO*> Local_ProjectileDefinitions() const override;
    void FixedUpdateNetwork() override;

private:
    void Network_BeginStage(EAttackState stage);
    // Display only. It changes no networked field, so the simulation does not depend on whether it
    // has run.
    void Local_OnAttackStateChanged();

    loom::net::Networked<EAttackState> _network_attackState{this, "_network_attackState"};
    // This field and the four below are absolute ticks, written together when the sequence starts.
    // They mean something only while the state is not Idle.
    loom::net::Networked<int32_t> _network_attack1Tick{this, "_network_attack1Tick"};
    loom::net::Networked<int32_t> _network_startAttack2Tick{this, "_network_startAttack2Tick"};
    loom::net::Networked<int32_t> _network_attack2Tick{this, "_network_attack2Tick"};
    loom::net::Networked<int32_t> _network_startAttack3Tick{this, "_network_startAttack3Tick"};
    loom::net::Networked<int32_t> _network_attack3Tick{this, "_network_attack3Tick"};
};

// A single dash and shot with three buff lists, each covering a different part of the cast.
class WeaponSequenceOneGearSkillSO : public GearSkillSO {
public:
    std::string _helperPrefab;
    SequenceAttackParameters _attack1;
    // Held from the start of the cast until the attack moment.
    std::vector<loom::AssetRef<BuffData>> _startToActiveBuffs;
    // Held from the start of the cast until its end, across the attack moment.
    std::vector<loom::AssetRef<BuffData>> _startToEndBuffs;
    // Held from the attack moment until the end of the cast.
    std::vector<loom::AssetRef<BuffData>> _activeToEndBuffs;
    static void Reflect(loom::Fields<WeaponSequenceOneGearSkillSO>& f);
    const SequenceAttackParameters& Attack1() const { return _attack1; }

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttackDurationStart(const ISkillCallbacksContext&,
                                       const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    void Network_OnAttackDurationEnd(const ISkillCallbacksContext&,
                                     const ISkillRuntimeProperties&) const override;
    void Network_OnAttackCancelled(const ISkillCallbacksContext&,
                                   const ISkillRuntimeProperties&) const override;
};

// The one-stage counterpart of the lady's helper. It needs a single stored tick, because its stage
// begins in the same call that sets up the timer.
class WeaponSequenceOneGearSkillHelper final : public GearSkillSlotHelper {
public:
    LOOM_COMPONENT(WeaponSequenceOneGearSkillHelper)
    enum class EAttackState : uint8_t { Idle = 0, Attack1 = 1 };
    WeaponSequenceOneGearSkillHelper();

    // The push for the only stage, used together with playerAgent; with no player set there is no
    // push.
    float _addForce = 0.0f, _addForceDuration = 0.0f, _stunDuration = 0.0f;
    Agents::PlayerAgent* playerAgent = nullptr;

    void OnBeforeSpawned(Agents::PlayerAgent* player, ESkillType skillType);
    void ResetRuntimeNetworkState();
    void Network_StartAttackSequence();
    void Network_EndAttackSequence() { ResetRuntimeNetworkState(); }
    void Network_CheckTimersOnTick();
    void Network_FireProjectile();
    void Network_AddForce();
    void Network_StopForce();
    EAttackState AttackState() const { return _network_attackState; }
    int32_t Attack1Tick() const { return _network_attack1Tick; }

protected:
    std::vector<const Core::Projectiles::ProjectileSO*> Local_ProjectileDefinitions() const override;
    void FixedUpdateNetwork() override;

private:
    loom::net::Networked<EAttackState> _network_attackState{this, "_network_attackState"};
    // Absolute tick of the shot, or 0 after a reset.
    loom::net::Networked<int32_t> _network_attack1Tick{this, "_network_attack1Tick"};
};

class RocketManiaGearSkillSO : public GearSkillSO {
public:
    // Has no weapon look, animation or duration: the burst shows no stages and is timed by a delay
    // and an interval alone, both in seconds.
    struct AttackParameters {
        loom::AssetRef<Core::Projectiles::ProjectileSO> ProjectileSO;
        float AttackDelay = 0.0f;
        float AttackInterval = 0.0f;
        static void Reflect(loom::Fields<AttackParameters>& f);
    };
    std::string _helperPrefab;
    AttackParameters _attack;
    static void Reflect(loom::Fields<RocketManiaGearSkillSO>& f);
    const AttackParameters& Attack() const { return _attack; }

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttackDurationStart(const ISkillCallbacksContext&,
                                       const ISkillRuntimeProperties&) const override;
};

// Fires _fireCount shots one interval apart. It has no state-change callback, so nothing is
// displayed from here.
class RocketManiaGearSkillHelper final : public GearSkillSlotHelper {
public:
    LOOM_COMPONENT(RocketManiaGearSkillHelper)
    int32_t _fireCount = 3;

    void OnBeforeSpawned(Agents::PlayerAgent* player, ESkillType skillType);
    void ResetRuntimeNetworkState();
    void Network_StartAttackSequence();
    void Network_EndAttackSequence() { ResetRuntimeNetworkState(); }
    void Network_CheckTimersOnTick();
    void Network_FireProjectile();
    // Number of the next shot, not of the shots fired: 0 without a burst, 1 while waiting for the
    // first shot, and 4 once a burst of three is over.
    uint8_t ShotCounter() const { return _network_attackState; }

protected:
    std::vector<const Core::Projectiles::ProjectileSO*> Local_ProjectileDefinitions() const override;
    void FixedUpdateNetwork() override;

private:
    loom::net::Networked<uint8_t> _network_attackState{this, "_network_attackState"};
    // The absolute tick from which the shot ticks are counted, not a length of time.
    loom::net::Networked<int32_t> _network_attackDelay{this, "_network_attackDelay"};
    // Spacing of the shots as a number of ticks.
    loom::net::Networked<int32_t> _network_attackInterval{this, "_network_attackInterval"};
};

}  // namespace Quillmoor::Weapons
