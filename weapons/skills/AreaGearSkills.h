/*
 * Splits each skill into a settings asset, whose callbacks are const and keep nothing about a
 * cast, and a helper component that belongs to one player and holds what changes. Members
 * beginning with _network_ are shared simulation state, and those beginning with _local_ belong to
 * one peer's visuals and counters. The assets create the helpers on equip and drive them on
 * attack, while the helpers read their settings back from the asset, except for the ring, which
 * carries its own. The two display components stand apart and share only the way they find the
 * look angle.
 */
#pragma once
// Gear skills that work around the caster without a projectile of their
// own or with one picked by the energy pack: the ring of fire (a box around
// the player tested every interval and hitting each target found with its
// own damage and knockback), the rain of glory (a full-energy shot that
// spends energy and adds buffs), the avalanche (a strength buff at every
// cast start) and the shadow image (an empty weapon and full energy at the
// cast start; from the attack tick an image at the player that plays an
// attack each time the player's weapon fires, one tick longer than its
// converted duration).

#include <cstdint>
#include <string>
#include <vector>

#include "combat/projectiles/ProjectileActionData.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "platform/engine/Component.h"
#include "platform/physics/ContactFilter2D.h"
#include "weapons/skills/GearSkillHelper.h"

namespace Quillmoor::Weapons {

// A forward declaration is enough here, as the type is only named inside an asset reference; the
// full definition is needed where the weapon is read.
class BaseWeaponSO;

// Decides whether the ring's effect is parented to the player. Only the second value is tested
// for, so any other one behaves like AgentPosition.
enum class ESpawnPosition : int32_t { AgentPosition = 0, AgentPositionAndSetAgentAsParent = 1 };

// Holds what happens to the caster: buffs and a push. Damage, timing and box size sit on the
// helper prefab instead.
class RingOfFireGearSkillSO : public GearSkillSO {
public:
    std::string _ringOfFirePrefab;
    // Has to be set for _buffs to be used; a filled list alone does nothing.
    bool _hasBuffs = false;
    std::vector<loom::AssetRef<BuffData>> _buffs;
    bool _hasAddForce = false;
    // Switches the push off even when _hasAddForce is set.
    bool _stopForce = false;
    // A whole number here, turned into a float when the push is given.
    int32_t _addForce = 0;
    float _addForceDuration = 0.0f;
    float _stunDuration = 0.0f;
    static void Reflect(loom::Fields<RingOfFireGearSkillSO>& f);

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    void Network_OnAttackCancelled(const ISkillCallbacksContext&,
                                   const ISkillRuntimeProperties&) const override;
};

// Serves as its own set of box parameters, so the box can be tuned on the prefab. OnBeforeSpawned
// has to run before Network_OnSpawned, since the tests need the player it sets.
class RingOfFireGearSkillHelper final : public GearSkillHelper, public IBoxRaycastParameters {
public:
    LOOM_COMPONENT(RingOfFireGearSkillHelper)
    RingOfFireGearSkillHelper();

    // These two are templates: each hit derives its own data from them, with the caster and the
    // target's position filled in.
    Core::Projectiles::DamageActionData _damageActionData;
    Core::Projectiles::KnockbackActionData _knockbackActionData;
    float _duration = 10.0f;
    // In seconds, and has to be long enough to convert to at least one tick, or the ring stops
    // testing after its start.
    float _raycastInterval = 0.5f;
    std::string _vfxPrefab;
    // Handed over when the effect is spawned. It is separate from _duration, so a change to the
    // ring's length doesn't carry over to the effect.
    float _destroyVfxDelay = 0.0f;
    ESpawnPosition _spawnPosition = ESpawnPosition::AgentPosition;
    bool _showGizmos = false;
    // Only x and y reach the box test, which is two-dimensional; z has no influence on it.
    loom::Vector3 _boxExtents{1.0f, 1.0f, 1.0f};
    loom::Vector2 _boxOffset{0.0f, 0.0f};
    loom::physics::ContactFilter2D _contactFilter;

    loom::Vector2 BoxExtents() const override { return {_boxExtents.x, _boxExtents.y}; }
    loom::Vector2 BoxOffset() const override { return _boxOffset; }
    const loom::physics::ContactFilter2D& ContactFilter() const override { return _contactFilter; }
    const IBoxRaycastParameters& _boxRaycastParameters() const { return *this; }

    void OnBeforeSpawned(Agents::PlayerAgent* playerAgent);
    void Network_OnSpawned();
    // Lowering the flag is enough to stop the ring: the stored ticks stay as they are, but they
    // are not looked at until the next start writes them anew.
    void Network_TryCancelActiveRingOfFire() { _network_isSpawned = false; }
    void Network_OnDespawned() { _network_isSpawned = false; }
    void Local_OnSpawned() { Local_LazyInstantiateOrbitAroundPlayer(); }
    void Local_OnDespawned() {}
    void Network_MoveToPlayerAndTryBoxRaycastDealDamageAndKnockback();
    void Network_UpdateNextRaycastTick();
    void Network_TryDealDamageAndKnockback(Core::Projectiles::HitboxCallbacks& target);

    bool IsSpawned() const { return _network_isSpawned; }
    // Keeps its last value after the ring has ended, so it means something only while IsSpawned is
    // true. The same goes for the end tick.
    int32_t NextRaycastTick() const { return _network_nextRaycastTick; }
    int32_t EndDurationTick() const { return _network_endDurationTick; }
    // Box tests run by this peer's simulation, by tick (resimulated ticks
    // counted once).
    std::vector<int32_t> Local_BoxTestTicks;

protected:
    void FixedUpdateNetwork() override;

private:
    void Local_LazyInstantiateOrbitAroundPlayer();

    loom::net::Networked<int32_t> _network_nextRaycastTick{this, "_network_nextRaycastTick"};
    loom::net::Networked<int32_t> _network_endDurationTick{this, "_network_endDurationTick"};
    // Gates the whole simulation step and also triggers the effect through its change handler.
    loom::net::Networked<bool> _network_isSpawned{this, "_network_isSpawned"};
};

// Both the projectile definitions and the energy cost are read by the helper at each attack, so
// they are not copied into it.
class RainOfGloryGearSkillSO : public GearSkillSO {
public:
    loom::AssetRef<Core::Projectiles::ProjectileSO> _defaultProjectile;
    loom::AssetRef<Core::Projectiles::ProjectileSO> _projectileWhenFullEnergy;
    // Taken from the pack only after a full-energy shot; the default shot costs nothing here.
    int32_t _energyToConsumeWhenFullEnergy = 0;
    std::vector<loom::AssetRef<BuffData>> _buffsToApplyWhenFullEnergy;
    std::string _helperPrefab;
    static constexpr bool _showBaseProjectileField = false;
    static void Reflect(loom::Fields<RainOfGloryGearSkillSO>& f);

    // Gives null when no asset is set, as does the getter below.
    const Core::Projectiles::ProjectileSO* DefaultProjectile() const { return _defaultProjectile.Get(); }
    const Core::Projectiles::ProjectileSO* FullEnergyProjectile() const {
        return _projectileWhenFullEnergy.Get();
    }
    int32_t EnergyToConsumeWhenFullEnergy() const { return _energyToConsumeWhenFullEnergy; }

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

// Needs the skill slot as well as the player, because the energy it reads belongs to a weapon's
// pack.
class RainOfGloryGearSkillHelper final : public GearSkillSlotHelper {
public:
    LOOM_COMPONENT(RainOfGloryGearSkillHelper)
    void OnBeforeSpawned(Agents::PlayerAgent* playerAgent, ESkillType skillType) {
        SetPlayerAndSlot(playerAgent, skillType);
    }
    float GetCurrentNormalizedEnergy() const;
    void Attack(const ISkillCallbacksContext& context, const std::vector<loom::AssetRef<BuffData>>& buffs);

protected:
    std::vector<const Core::Projectiles::ProjectileSO*> Local_ProjectileDefinitions() const override;
    // Steps the spawner on every simulation tick, not just on the tick of an attack.
    void FixedUpdateNetwork() override { Network_StepSpawner(); }
};

// The buff is the only effect set here; the helper supplies the player it goes to.
class AvalancheGearSkillSO : public GearSkillSO {
public:
    loom::AssetRef<BuffData> _strengthAttackBuff;
    std::string _helperPrefab;
    static void Reflect(loom::Fields<AvalancheGearSkillSO>& f);
    const BuffData* StrengthAttackBuff() const { return _strengthAttackBuff.Get(); }

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttackDurationStart(const ISkillCallbacksContext&,
                                       const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

// Keeps no state of its own for the buff, so each cast start is handled independently of the ones
// before.
class AvalancheGearSkillHelper final : public GearSkillHelper {
public:
    LOOM_COMPONENT(AvalancheGearSkillHelper)
    void OnBeforeSpawned(Agents::PlayerAgent* playerAgent) { SetPlayerAgent(playerAgent); }
    void StackStrengthBuff();
    void SpawnAvalancheProjectiles() {}

protected:
    void FixedUpdateNetwork() override { Network_StepSpawner(); }
};

// One duration feeds both the temporary weapon and the image, so changing it moves both.
class ShadowImageGearSkillSO : public GearSkillSO {
public:
    float _shadowImageDuration = 10.0f;
    loom::AssetRef<BaseWeaponSO> _emptyShadowImageWeaponSO;
    std::string _vfxPrefab;
    // Trigger names played on the image object: this one on each shot, the next one when the image
    // ends.
    std::string _shadowImageAttackAnimation;
    std::string _shadowImageOnDestroyAnimation;
    // Seconds between the end of the image and its return to the cache. It should cover the
    // closing animation, which is cut off otherwise.
    float _vfxDestroyDelay = 3.0f;
    std::string _helperPrefab;
    static constexpr bool _showBaseProjectileField = false;
    static void Reflect(loom::Fields<ShadowImageGearSkillSO>& f);

    float Duration() const { return _shadowImageDuration; }
    const std::string& VFXPrefab() const { return _vfxPrefab; }
    const std::string& ShadowImageAttackAnimation() const { return _shadowImageAttackAnimation; }
    const std::string& ShadowImageOnDestroyAnimation() const { return _shadowImageOnDestroyAnimation; }
    float VFXDestroyDelay() const { return _vfxDestroyDelay; }

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttackDurationStart(const ISkillCallbacksContext&,
                                       const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

// The networked flag is the link between its two halves: the simulation raises and lowers it by
// tick, and each peer reacts to the change with its own image. Shots are heard through a local
// event and not through networked state.
class ShadowImageGearSkillHelper final : public GearSkillHelper {
public:
    LOOM_COMPONENT(ShadowImageGearSkillHelper)
    ShadowImageGearSkillHelper();

    void OnBeforeSpawned(Agents::PlayerAgent* playerAgent) { SetPlayerAgent(playerAgent); }
    void Network_StartShadowImage();
    void Network_TryEndShadowImageOnTick();
    bool IsShadowImageActive() const { return _network_isShadowImageActive; }
    int32_t EndShadowImageTick() const { return _network_endShadowImageTick; }
    // Weapon shots this peer's image answered while up.
    int32_t Local_AttacksPlayed() const { return _local_attacksPlayed; }
    // False again as soon as the image ends, even while the closing animation still plays.
    bool Local_HasVfx() const { return _local_vfxInstance != nullptr; }

protected:
    void Spawned() override;
    void FixedUpdateNetwork() override { Network_TryEndShadowImageOnTick(); }
    void Render() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void Local_OnIsShadowImagedActiveChanged();
    void Local_OnStart();
    void Local_OnEnd();
    void Local_OnFireEvent();
    void Local_TrySubscribe();

    loom::net::Networked<bool> _network_isShadowImageActive{this, "_network_isShadowImageActive"};
    // Compared for equality with the current tick, so it must be written ahead of that tick.
    loom::net::Networked<int32_t> _network_endShadowImageTick{this, "_network_endShadowImageTick"};
    // Borrowed from the object cache while the image is up, so it is given back there and not
    // destroyed here.
    loom::GameObject* _local_vfxInstance = nullptr;
    bool _local_subscribed = false;
    // Means something only while _local_subscribed is true.
    loom::SignalConnection _local_fireConnection = 0;
    // Runs on across casts, as a new image doesn't set it back to zero.
    int32_t _local_attacksPlayed = 0;
};

// Turns a display toward the player's look: flipped to the left when the
// look angle is below -90° or at least 90°.
class ShadowImageDisplay final : public loom::Component {
public:
    LOOM_COMPONENT(ShadowImageDisplay)
    loom::Handle<loom::GameObject> _display;
    // The two limits are treated differently, so every angle falls on exactly one side: straight
    // up at 90 counts as left, straight down at -90 as right.
    static bool IsLeftFacing(float angleDegrees) { return angleDegrees < -90.0f || angleDegrees >= 90.0f; }
    static void FlipDisplayToLeft(loom::GameObject& display, bool isLeftFacing);

protected:
    void LateUpdate() override;

private:
    // Filled on the first successful search and then kept, so a display moved under another player
    // would go on following the first one.
    AgentWeaponController* _agentWeaponController = nullptr;
};

// Turns a slash display to the player's look angle about z.
class SlideImageDisplay final : public loom::Component {
public:
    LOOM_COMPONENT(SlideImageDisplay)
    loom::Handle<loom::GameObject> _slideDisplay;
    // Does nothing while no display is set. The angle is in degrees and replaces the old one
    // instead of adding to it.
    void RotateSlashVFX(float angleDegrees);

protected:
    void LateUpdate() override;

private:
    // Found and kept in the same way as for the shadow image display, each component holding its
    // own pointer.
    AgentWeaponController* _agentWeaponController = nullptr;
};

}  // namespace Quillmoor::Weapons
