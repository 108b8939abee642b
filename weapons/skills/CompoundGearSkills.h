/*
 * The skill and action types are data assets whose callbacks are const: they hold settings, and
 * what changes during play reaches them through the context and runtime properties passed in.
 * Anything that must last from tick to tick sits in networked fields of helper components instead,
 * such as the firing state, the revive count and the despawn tick. Control enters through two
 * families of hooks, Network_ for the simulation and Local_ for what a peer shows. Both box
 * helpers expose their area through IBoxRaycastParameters. Validate in the assets returns a list
 * of messages, so one pass can report several problems.
 */
#pragma once
// Gear skills put together from action assets, and the small skills that
// need no sequence of their own. A compound skill runs three ordered lists
// of actions (cast start, attack tick, cast end); a cancelled cast asks
// every action to cancel; with local actions on, a SimpleGearSkillHelper
// plays each action's local part on every peer. The simple skills: one the
// runtime alone plays, the energy recharge, the cycle of three axes kept in
// the slot's cast count, the instant revive of friends in a box, and the
// damage-reduction area given to the friends in its box when it spawns.

#include <cstdint>
#include <string>
#include <vector>

#include "agents/Factions.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "platform/content/AssetTypes.h"
#include "platform/physics/ContactFilter2D.h"
#include "weapons/skills/AreaGearSkills.h"
#include "weapons/skills/GearSkillHelper.h"
#include "weapons/skills/SimpleGearSkillHelper.h"

namespace Quillmoor::Weapons {

// Every hook has an empty body, so a subclass overrides only the phases it takes part in and can
// sit in a list without handling the rest. An action that doesn't override Validate reports no
// messages.
class CompoundGearSkillActionSO : public loom::content::DataAsset {
public:
    static void Reflect(loom::Fields<CompoundGearSkillActionSO>& f) { f.Inherit<loom::content::DataAsset>(); }
    virtual void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                         const ISkillRuntimeProperties&) const {}
    // Takes no argument that names the list being run, so an action placed in two lists gets the
    // same kind of call from both.
    virtual void Network_ExecuteAction(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const {}
    // Does nothing by default, so an action that starts something lasting has to override this to
    // end it with the cast. Among the actions declared here only ConstantFireActionSO does; for
    // the others a cancel undoes nothing by way of this hook.
    virtual void Network_CancelAction(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const {}
    // Gets no runtime properties, unlike the network hooks, so the local part has to work from the
    // context and the asset's own fields.
    virtual void Local_ExecuteAction(const ISkillCallbacksContext&) const {}
    virtual std::vector<std::string> Validate() const { return {}; }
};

using CompoundActionList = std::vector<loom::AssetRef<CompoundGearSkillActionSO>>;

class CompoundGearSkillSO : public SimpleHelperGearSkillSO {
public:
    // Order within each list matters, since actions run one after another. The entries are
    // references to assets, so two skills can point at the same action, and editing it changes
    // both.
    CompoundActionList _actionsOnAttackDurationStart;
    CompoundActionList _actionsOnAttack;
    CompoundActionList _actionsOnAttackDurationEnd;
    // Off by default. An action that overrides only Local_ExecuteAction, as
    // InstantiateLocalVFXActionSO does, has no effect in a skill that leaves this off.
    bool _executeLocalActions = false;
    static void Reflect(loom::Fields<CompoundGearSkillSO>& f);

    void Local_OnAttackDurationStart(const ISkillCallbacksContext& context) const override;
    void Local_OnAttack(const ISkillCallbacksContext& context) const override;
    void Local_OnAttackDurationEnd(const ISkillCallbacksContext& context) const override;
    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttackDurationStart(const ISkillCallbacksContext&,
                                       const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    void Network_OnAttackDurationEnd(const ISkillCallbacksContext&,
                                     const ISkillRuntimeProperties&) const override;
    // There is no local counterpart in this class, so a local effect that has already started
    // isn't told about the cancel from here.
    void Network_OnAttackCancelled(const ISkillCallbacksContext&,
                                   const ISkillRuntimeProperties&) const override;
};

class ChangeActiveWeaponActionSO final : public CompoundGearSkillActionSO {
public:
    float _duration = 5.0f;
    loom::AssetRef<BaseWeaponSO> _weaponSO;
    static void Reflect(loom::Fields<ChangeActiveWeaponActionSO>& f);
    std::vector<std::string> Validate() const override;
    void Network_ExecuteAction(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

// Overrides only the local hook, so it adds nothing to the simulation and must not carry anything
// that gameplay depends on.
class InstantiateLocalVFXActionSO final : public CompoundGearSkillActionSO {
public:
    using ESpawnPosition = Weapons::ESpawnPosition;
    // A name rather than a typed reference, so the compiler can't catch a misspelt one.
    std::string _vfxPrefab;
    float _destroyVfxDelay = 0.0f;
    ESpawnPosition _spawnPosition = ESpawnPosition::AgentPosition;
    static void Reflect(loom::Fields<InstantiateLocalVFXActionSO>& f);
    std::vector<std::string> Validate() const override;
    void Local_ExecuteAction(const ISkillCallbacksContext&) const override;
};

class RemoveBuffActionSO final : public CompoundGearSkillActionSO {
public:
    std::vector<loom::AssetRef<BuffData>> _buffs;
    static void Reflect(loom::Fields<RemoveBuffActionSO>& f);
    void Network_ExecuteAction(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

// The spawn position depends on the template's index as well as the seed, so reordering
// _characterAgentPrefabs can move the characters even when the seed stays the same. SpawnPosition
// is static and gets all its inputs as arguments, so it can be called without an asset or a
// running cast.
class SpawnCharacterActionSO final : public CompoundGearSkillActionSO {
public:
    float _randomOffset = 0.0f;
    std::vector<std::string> _characterAgentPrefabs;
    static void Reflect(loom::Fields<SpawnCharacterActionSO>& f);
    // Where template i of a cast at `seed` spawns around `base`.
    static loom::Vector3 SpawnPosition(loom::Vector3 base, int32_t seed, size_t index, float randomOffset);
    void Network_ExecuteAction(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

class SpawnNetworkObjectActionSO final : public CompoundGearSkillActionSO {
public:
    bool _assignInputAuthority = false;
    std::vector<std::string> _networkObjectPrefabs;
    static void Reflect(loom::Fields<SpawnNetworkObjectActionSO>& f);
    void Network_ExecuteAction(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

class AddBuffActionSO final : public CompoundGearSkillActionSO {
public:
    std::vector<loom::AssetRef<BuffData>> _buffs;
    static void Reflect(loom::Fields<AddBuffActionSO>& f);
    void Network_ExecuteAction(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

class AddDashActionSO final : public CompoundGearSkillActionSO {
public:
    bool _stopDash = false;
    // A whole number: assigning 7.5 would store 7.
    int32_t _dashSpeed = 0;
    static void Reflect(loom::Fields<AddDashActionSO>& f);
    void Network_ExecuteAction(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

class AddForceActionSO final : public CompoundGearSkillActionSO {
public:
    bool _stopForce = false;
    // Whole units, while both durations beside it are floats and keep their fractions.
    int32_t _addForce = 0;
    float _addForceDuration = 0.0f;
    float _stunDuration = 0.0f;
    static void Reflect(loom::Fields<AddForceActionSO>& f);
    void Network_ExecuteAction(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

class ConstantFireActionSO final : public CompoundGearSkillActionSO {
public:
    loom::AssetRef<Core::Projectiles::ProjectileSO> _projectileSO;
    float _constantFireDuration = 0.0f;
    float _fireInterval = 0.0f;
    std::string _helperPrefab;
    static void Reflect(loom::Fields<ConstantFireActionSO>& f);
    const Core::Projectiles::ProjectileSO* ProjectileSO() const { return _projectileSO.Get(); }
    // Negative durations read as zero: -2 gives 0, while 1.5 stays 1.5. The field itself isn't
    // changed, so code that reads _constantFireDuration directly skips the clamp.
    float FireDuration() const { return _constantFireDuration < 0.0f ? 0.0f : _constantFireDuration; }
    // Clamped in the same way, so -0.5 gives 0. Zero is also the field's default, so a caller has
    // to cope with a zero interval, for instance before dividing by it.
    float FireInterval() const { return _fireInterval < 0.0f ? 0.0f : _fireInterval; }
    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_ExecuteAction(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    void Network_CancelAction(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

// Holds the firing state that the const action asset can't keep, and reads its settings through
// _actionSO.
class ConstantFireGearSkillHelper final : public GearSkillSlotHelper {
public:
    LOOM_COMPONENT(ConstantFireGearSkillHelper)
    loom::AssetRef<ConstantFireActionSO> _actionSO;

    void OnBeforeSpawned(Agents::PlayerAgent* player, ESkillType skillType);
    void Network_BeginConstantFire();
    // Clears only the flag. The next and end ticks keep their last values, so check IsFiring
    // before relying on either. A second call just writes false again.
    void Network_StopConstantFire() { _network_isFiring = false; }
    void Network_Fire();
    bool IsFiring() const { return _network_isFiring; }
    int32_t NextFireTick() const { return _network_nextFireTick; }
    int32_t EndFireTick() const { return _network_endFireTick; }

protected:
    std::vector<const Core::Projectiles::ProjectileSO*> Local_ProjectileDefinitions() const override;
    void FixedUpdateNetwork() override;

private:
    loom::net::Networked<bool> _network_isFiring{this, "_network_isFiring"};
    // Whole ticks, whereas the action gives its duration and interval as floats, so the values
    // need converting before they are stored here.
    loom::net::Networked<int32_t> _network_nextFireTick{this, "_network_nextFireTick"};
    loom::net::Networked<int32_t> _network_endFireTick{this, "_network_endFireTick"};
};

// The simple skills.

class SimpleGearSkillSO : public GearSkillSO {
public:
    // Adds no fields and overrides no callbacks; it gives the plain GearSkillSO behaviour an asset
    // type of its own.
    static void Reflect(loom::Fields<SimpleGearSkillSO>& f) { f.Inherit<GearSkillSO>(); }
};

class RechargeGearSkillSO : public SimpleHelperGearSkillSO {
public:
    std::string _rechargeVfxPrefab;
    float _destroyVfxDelay = 0.0f;
    static void Reflect(loom::Fields<RechargeGearSkillSO>& f);
    std::vector<std::string> Validate() const override;
    // Overridden with an empty body, so cast start does no network work for this skill, whatever
    // the base class would do. The recharge belongs to Network_OnAttack alone.
    void Network_OnAttackDurationStart(const ISkillCallbacksContext&,
                                       const ISkillRuntimeProperties&) const override {}
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    // Empty for the same reason as cast start; removing it would bring the base class's handling
    // back.
    void Network_OnAttackDurationEnd(const ISkillCallbacksContext&,
                                     const ISkillRuntimeProperties&) const override {}
    void Local_OnAttack(const ISkillCallbacksContext& context) const override;
};

class ThreeAxesGearSkillSO : public GearSkillSO {
public:
    loom::AssetRef<BaseWeaponSO> _goldenAxe, _silverAxe, _ironAxe;
    std::string _goldVfx, _silverVfx, _ironVfx;
    // One delay and one spawn position serve all three axes, so these can't differ from axe to
    // axe; only the weapon and the effect can.
    float _destroyVfxDelay = 0.0f;
    ESpawnPosition _spawnPosition = ESpawnPosition::AgentPosition;
    static void Reflect(loom::Fields<ThreeAxesGearSkillSO>& f);

    std::vector<std::string> Validate() const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    // The visuals hang on the cast count rather than on the attack callback, and this local hook
    // does receive the runtime properties. The asset stores no current axe, so players who share
    // it don't disturb each other's cycle.
    void Local_OnCastCountChanged(const ISkillCallbacksContext&,
                                  const ISkillRuntimeProperties&) const override;
    // Takes the slot type as well as the player, which the visual counterpart below doesn't need.
    void Network_ChangeWeapon(Agents::PlayerAgent& player, ESkillType type, const BaseWeaponSO* weapon) const;
    void Local_ChangeWeaponVisuals(Agents::PlayerAgent& player, const BaseWeaponSO* weapon) const;
    void Local_SpawnVfx(Agents::PlayerAgent& player, const std::string& templateName) const;
};

// Keeps only the helper's name; the box, the filter and the revive count live on
// ScaleOfSoulGearSkillHelper.
class ScaleOfSoulGearSkillSO : public GearSkillSO {
public:
    std::string _helperPrefab;
    static void Reflect(loom::Fields<ScaleOfSoulGearSkillSO>& f);
    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

class ScaleOfSoulGearSkillHelper final : public GearSkillHelper, public IBoxRaycastParameters {
public:
    LOOM_COMPONENT(ScaleOfSoulGearSkillHelper)
    ScaleOfSoulGearSkillHelper();
    std::string _vfxPrefab;
    float _destroyVfxDelay = 0.0f;
    bool _showGizmos = false;
    loom::Vector3 _boxExtents{1.0f, 1.0f, 1.0f};
    loom::Vector2 _boxOffset{0.0f, 0.0f};
    loom::physics::ContactFilter2D _contactFilter;
    // Drops the z component, since the query is two-dimensional: extents of 2, 3, 4 come back as
    // 2, 3. Editing z therefore changes nothing for callers of this accessor.
    loom::Vector2 BoxExtents() const override { return {_boxExtents.x, _boxExtents.y}; }
    loom::Vector2 BoxOffset() const override { return _boxOffset; }
    const loom::physics::ContactFilter2D& ContactFilter() const override { return _contactFilter; }

    void OnBeforeSpawned(Agents::PlayerAgent* player);
    void Network_ReviveNearbyFriendlyUnitsInstantly();
    // Handles a single target, so the search over the box stays in
    // Network_ReviveNearbyFriendlyUnitsInstantly.
    void Network_TryRevive(Core::Projectiles::HitboxCallbacks& target);
    int32_t ReviveCount() const { return _network_reviveCount; }
    int32_t Local_RevivesShown() const { return _local_revivesShown; }

private:
    void Local_OnRevive();
    // A counter rather than a flag, so two revives close together remain distinguishable, as in 3
    // going to 5.
    loom::net::Networked<int32_t> _network_reviveCount{this, "_network_reviveCount"};
    // Not networked, so it can differ between peers and from _network_reviveCount.
    int32_t _local_revivesShown = 0;
};

// Derives straight from NetworkBehaviour, so it has none of the GearSkillHelper base that the
// revive helper builds on, and takes its duration, buff and box from its own fields.
class RoyalProminanceGearSkillHelper final : public loom::net::NetworkBehaviour,
                                             public IBoxRaycastParameters {
public:
    LOOM_COMPONENT(RoyalProminanceGearSkillHelper)
    float _duration = 3.0f;
    loom::AssetRef<BuffData> _damageReductionBuff;
    // A design-time enum value, while Network_AddBuffToFriendlyUnits takes a Faction pointer, so
    // it must be resolved to a faction object first.
    Agents::EDesignTimeFaction _selfFaction = Agents::EDesignTimeFaction::Player;
    bool _showGizmos = false;
    loom::Vector3 _boxExtents{1.0f, 1.0f, 1.0f};
    loom::Vector2 _boxOffset{0.0f, 0.0f};
    loom::physics::ContactFilter2D _contactFilter;
    loom::Vector2 BoxExtents() const override { return {_boxExtents.x, _boxExtents.y}; }
    loom::Vector2 BoxOffset() const override { return _boxOffset; }
    const loom::physics::ContactFilter2D& ContactFilter() const override { return _contactFilter; }
    // Shares the gear skill helpers' constant despite not deriving from that class; changing the
    // constant moves this object in the order too.
    int ExecutionOrder() const override { return GearSkillHelper::HELPER_EXECUTION_ORDER; }

    // Returns a plain bool, unlike the assets' message lists, so a caller learns that the setup is
    // wrong but not why.
    bool Validate() const;
    void Network_AddBuffToFriendlyUnits(Agents::Faction* faction, Core::Projectiles::HitboxCallbacks& hit);
    int32_t DespawnTick() const { return _network_despawnTick; }
    // Friends this peer offered the buff to.
    int32_t Local_BuffOffers = 0;

protected:
    // The buff is tied to spawning, so a friend who walks into the box afterwards isn't reached by
    // that pass.
    void Spawned() override;
    void FixedUpdateNetwork() override;

private:
    // Networked, so the end of the area's life is shared state rather than a timer each peer runs
    // for itself.
    loom::net::Networked<int32_t> _network_despawnTick{this, "_network_despawnTick"};
};

}  // namespace Quillmoor::Weapons
