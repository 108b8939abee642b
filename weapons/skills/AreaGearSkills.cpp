/*
 * Runs four gear skills for the player who equips them and turns two image displays to the
 * player's look. Equipping a skill lazily creates a networked helper that is told its player; the
 * cast callbacks find that helper again and start its work, so equipping has to come before the
 * attack. The ring and the shadow image then keep time by comparing the current tick with ticks
 * they stored. A networked flag carries the state of each, and its change handler deals with the
 * visuals. The displays work on their own, from the weapon controller found above them in the
 * hierarchy.
 */
#include "weapons/skills/AreaGearSkills.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "agents/AgentDirection.h"
#include "agents/AgentServices.h"
#include "agents/Factions.h"
#include "agents/player/PlayerAgent.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/services/ObjectCache.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/model/EnergyPack.h"
#include "weapons/services/EnergyPackService.h"
#include "weapons/services/ProjectileNetworkStateService.h"

namespace Quillmoor::Weapons {

using namespace GearSkillHelpers;

namespace {

// The player as the one who dealt a ring's damage.
class PlayerDamageInstigator final : public Core::Projectiles::IDamageInstigator {
public:
    // Only a raw pointer is kept, so the player has to outlive the damage data that shares this
    // instigator.
    explicit PlayerDamageInstigator(Agents::PlayerAgent& player) : _player(&player) {}
    loom::net::PlayerRef GetInputAuthority() const override { return _player->inputAuthority(); }
    // Falls back to 0 while the player has no object; the two getters below answer null in the
    // same way when the part they read is missing.
    uint32_t ObjectID() const override { return _player->object() ? _player->object()->id() : 0; }
    Agents::Faction* Faction() const override {
        return _player->FactionMember() ? _player->FactionMember()->GetFaction() : nullptr;
    }
    // The gear controller hands out a const getter while the interface asks for a mutable one,
    // hence the cast.
    Core::Projectiles::IAttackStatGetter* AttackStat() const override {
        Agents::IAgentGearController* gear = _player->GearController();
        return gear ? const_cast<Core::Projectiles::IAttackStatGetter*>(gear->AttackStatGetter()) : nullptr;
    }

private:
    Agents::PlayerAgent* _player;
};

}  // namespace

// Ring of fire

void RingOfFireGearSkillSO::Reflect(loom::Fields<RingOfFireGearSkillSO>& f) {
    using R = RingOfFireGearSkillSO;
    // Each name is paired with its member by hand, so a field added to the class needs an entry
    // here as well.
    f.Inherit<GearSkillSO>()
        .Add("_ringOfFirePrefab", &R::_ringOfFirePrefab)
        .Add("_hasBuffs", &R::_hasBuffs)
        .Add("_buffs", &R::_buffs)
        .Add("_hasAddForce", &R::_hasAddForce)
        .Add("_stopForce", &R::_stopForce)
        .Add("_addForce", &R::_addForce)
        .Add("_addForceDuration", &R::_addForceDuration)
        .Add("_stunDuration", &R::_stunDuration);
}

// Adds to the problems of the base class instead of replacing them. Only the helper prefab is
// required here; buffs and push are optional.
std::vector<std::string> RingOfFireGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_ringOfFirePrefab.empty()) problems.push_back("_ringOfFirePrefab is not set!");
    return problems;
}

// The lambda gives a newly made helper its player and clears its ring state, so no ring is up
// until the first attack.
void RingOfFireGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                    const ISkillRuntimeProperties& properties) const {
    LazySpawn<RingOfFireGearSkillHelper>(
        context, properties, _ringOfFirePrefab, GearSkillID(),
        [](RingOfFireGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p); });
}

// Does up to three things in order: starts the ring, adds the buffs and pushes the caster. Each
// has its own condition, so a missing helper doesn't hold back the buffs or the push.
void RingOfFireGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                             const ISkillRuntimeProperties& properties) const {
    if (AsPlayer(context.WeaponBearer()))
        if (auto* helper = FindHelper<RingOfFireGearSkillHelper>(context, properties))
            helper->Network_OnSpawned();
    // Buffs are offered to whoever bears the weapon, while the ring and the push need the bearer
    // to be a player.
    if (_hasBuffs) AddBuffs(context.WeaponBearer(), _buffs);
    // _stopForce wins over _hasAddForce: with both set, the caster's body is left alone.
    if (!_hasAddForce || _stopForce) return;
    if (Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer())) {
        // StopBody comes before the knockback; in the other order it would act on the push just
        // given.
        StopBody(*player);
        SelfKnockback(*player, static_cast<float>(_addForce), _addForceDuration, _stunDuration);
    }
}

// Takes down a ring that is already up. The buffs and the push given at the attack are not undone
// here.
void RingOfFireGearSkillSO::Network_OnAttackCancelled(const ISkillCallbacksContext& context,
                                                      const ISkillRuntimeProperties& properties) const {
    if (!AsPlayer(context.WeaponBearer())) return;
    if (auto* helper = FindHelper<RingOfFireGearSkillHelper>(context, properties))
        helper->Network_TryCancelActiveRingOfFire();
}

RingOfFireGearSkillHelper::RingOfFireGearSkillHelper() {
    // Only the rise of the flag brings up the effect. Its fall does nothing here, because the
    // effect was given its own delay when it was spawned.
    _network_isSpawned.OnChanged([this](bool, bool now) {
        if (now) Local_LazyInstantiateOrbitAroundPlayer();
    });
}

// The end tick needs no reset: it is read only while the flag is up, and Network_OnSpawned writes
// both in the same call.
void RingOfFireGearSkillHelper::OnBeforeSpawned(Agents::PlayerAgent* playerAgent) {
    SetPlayerAgent(playerAgent);
    _network_nextRaycastTick = 0;
    _network_isSpawned = false;
}

// Starts a ring or restarts one that is still up. The first box test runs at once on the attack
// tick, and the next one is then an interval away. A restart moves both stored ticks forward from
// the current tick.
void RingOfFireGearSkillHelper::Network_OnSpawned() {
    Network_MoveToPlayerAndTryBoxRaycastDealDamageAndKnockback();
    Network_UpdateNextRaycastTick();
    _network_isSpawned = true;
    // The extra tick keeps the end ahead of the current tick even for a duration of zero, so the
    // exact comparison in FixedUpdateNetwork can still meet it. If Ticks gives 600 for the
    // duration, a ring started at tick 1000 ends at 1601.
    _network_endDurationTick = CurrentTick() + Ticks(_duration) + 1;
}

// The interval has to convert to at least one tick. With zero, the stored tick would equal the
// current one, later ticks would never match it, and the repeated tests would stop.
void RingOfFireGearSkillHelper::Network_UpdateNextRaycastTick() {
    _network_nextRaycastTick = CurrentTick() + Ticks(_raycastInterval);
}

// Both checks ask for the exact tick and not for one at or past it, so they rely on this method
// running for each tick. With an interval of 30 ticks and a duration of 600, a ring started at
// 1000 tests at 1000, 1030 and so on up to 1600, 21 times in all.
void RingOfFireGearSkillHelper::FixedUpdateNetwork() {
    if (!_network_isSpawned) return;
    const int32_t now = CurrentTick();
    if (now == Stored(_network_nextRaycastTick)) {
        Network_MoveToPlayerAndTryBoxRaycastDealDamageAndKnockback();
        Network_UpdateNextRaycastTick();
    }
    // Checked after the box test, so a test that falls on the last tick still runs before the flag
    // drops.
    if (now == Stored(_network_endDurationTick)) _network_isSpawned = false;
}

// Does nothing without a player or a runner, though the callers still schedule the next test, so
// the ring picks up again once both are there.
void RingOfFireGearSkillHelper::Network_MoveToPlayerAndTryBoxRaycastDealDamageAndKnockback() {
    Agents::PlayerAgent* player = PlayerAgent();
    if (!player || !runner()) return;
    // The box is centred on this helper's own position, so the helper has to be moved before the
    // test; otherwise the ring would stay where the last test left it.
    transform()->SetPosition(player->transform()->position());
    const int32_t now = CurrentTick();
    // The same tick can be simulated more than once, so it is noted only if it isn't in the list
    // yet. The test itself still runs every time.
    if (std::find(Local_BoxTestTicks.begin(), Local_BoxTestTicks.end(), now) == Local_BoxTestTicks.end())
        Local_BoxTestTicks.push_back(now);
    // The helper passes itself as the box parameters, and the callback handles one found hitbox at
    // a time.
    GearSkillUtilities::Network_SimpleBoxRaycast(
        *runner(), object() ? object()->inputAuthority() : loom::net::PlayerRef::None(),
        transform()->position(), _boxRaycastParameters(),
        [this](Core::Projectiles::HitboxCallbacks& hit) { Network_TryDealDamageAndKnockback(hit); });
}

// Builds fresh damage and knockback data for each target from the serialized templates, then
// offers both together to the target's hitbox. The target's callbacks decide what comes of them.
void RingOfFireGearSkillHelper::Network_TryDealDamageAndKnockback(
    Core::Projectiles::HitboxCallbacks& target) {
    Agents::PlayerAgent* player = PlayerAgent();
    if (!player) return;
    AgentWeaponController* weapons = WeaponsOf(player);
    AgentWeaponServices* services = weapons ? weapons->Services() : nullptr;
    Service::ProjectileNetworkStateService* projectile = services ? services->Projectile() : nullptr;
    // The tick serves as the seed, so targets hit in the same tick share it, and a resimulated
    // tick uses the same one again.
    const int32_t seed = CurrentTick();
    // Without projectile state the bonuses are neutral: a potency offset of 0 and a damage
    // multiplier of 1.
    auto damage = std::make_shared<Core::Projectiles::DamageActionData>(_damageActionData.UpdateOnSpawn(
        seed, std::make_shared<PlayerDamageInstigator>(*player), projectile ? projectile->PotencyOffset() : 0,
        projectile ? projectile->DamageMultiplier() : 1.0f));
    const loom::Vector3 origin = transform()->position();
    // A target without a root transform is treated as standing at the centre of the ring, which
    // makes the offset below zero.
    const loom::Vector3 targetPoint = target.RootTransform() ? target.RootTransform()->position() : origin;
    // The first argument is the offset from the ring to the target, not scaled to unit length. A
    // ring at (2, 1, 0) and a target at (5, 1, 0) give (3, 0, 0), which points away from the
    // caster.
    auto knockback =
        std::make_shared<Core::Projectiles::KnockbackActionData>(_knockbackActionData.Network_UpdateDataOnHit(
            {targetPoint.x - origin.x, targetPoint.y - origin.y, targetPoint.z - origin.z}, origin,
            targetPoint));
    Core::Projectiles::ProjectileActionDataList list{damage, knockback};
    target.TryTriggerOnEnterCallbacks(
        player->FactionMember() ? player->FactionMember()->GetFaction() : nullptr, list);
}

// Reached from the flag's change handler and from Local_OnSpawned. The effect is asked for at the
// player, and the comparison is true only for the parented spawn position.
void RingOfFireGearSkillHelper::Local_LazyInstantiateOrbitAroundPlayer() {
    if (Agents::PlayerAgent* player = PlayerAgent())
        Local_SpawnTimedVfx(*player, _vfxPrefab,
                            _spawnPosition == ESpawnPosition::AgentPositionAndSetAgentAsParent,
                            _destroyVfxDelay);
}

// Rain of glory

void RainOfGloryGearSkillSO::Reflect(loom::Fields<RainOfGloryGearSkillSO>& f) {
    using R = RainOfGloryGearSkillSO;
    f.Inherit<GearSkillSO>()
        .Add("_defaultProjectile", &R::_defaultProjectile)
        .Add("_projectileWhenFullEnergy", &R::_projectileWhenFullEnergy)
        .Add("_energyToConsumeWhenFullEnergy", &R::_energyToConsumeWhenFullEnergy)
        .Add("_buffsToApplyWhenFullEnergy", &R::_buffsToApplyWhenFullEnergy)
        .Add("_helperPrefab", &R::_helperPrefab);
}

// Both projectiles are required, because each attack picks one of them by the energy at that
// moment.
std::vector<std::string> RainOfGloryGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_defaultProjectile.empty()) problems.push_back("_defaultProjectile is not set!");
    if (_projectileWhenFullEnergy.empty()) problems.push_back("_projectileWhenFullEnergy is not set!");
    if (_helperPrefab.empty()) problems.push_back("_helperPrefab is not set!");
    return problems;
}

void RainOfGloryGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                     const ISkillRuntimeProperties& properties) const {
    // The slot type is copied out so that the lambda holds a plain value and no reference to the
    // properties.
    const ESkillType type = properties.SkillType();
    LazySpawn<RainOfGloryGearSkillHelper>(
        context, properties, _helperPrefab, GearSkillID(),
        [type](RainOfGloryGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p, type); });
}

// The buffs are handed along with every attack, and the helper uses them only for a full-energy
// one.
void RainOfGloryGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                              const ISkillRuntimeProperties& properties) const {
    if (auto* helper = FindHelper<RainOfGloryGearSkillHelper>(context, properties))
        helper->Attack(context, _buffsToApplyWhenFullEnergy);
}

// The order is a contract with Attack, which asks for the prefab at index 0 for the default shot
// and at index 1 for the full-energy one. Without a skill the list still has two entries, both
// null, so the indexes keep their meaning.
std::vector<const Core::Projectiles::ProjectileSO*> RainOfGloryGearSkillHelper::Local_ProjectileDefinitions()
    const {
    const auto* skill = SkillSO<RainOfGloryGearSkillSO>();
    if (!skill) return {nullptr, nullptr};
    return {skill->DefaultProjectile(), skill->FullEnergyProjectile()};
}

// Gives the share of the pack that is filled, from 0 to 1. With 45 of 60 it returns 0.75, and
// anything above the maximum is clamped to 1.
float RainOfGloryGearSkillHelper::GetCurrentNormalizedEnergy() const {
    Service::EnergyPackService* pack = EnergyPack();
    const int32_t max = pack ? pack->NetworkState().MaxEnergy() : 0;
    // A missing pack ends up here too, as its maximum counts as 0. This guards both the division
    // and the use of the pack pointer below.
    if (max < 1) {
        Logger::LogError(
            "RainOfGlory.GetCurrentNormalizedEnergy: MaxEnergy <= 0! Returning normalized energy as 0...");
        return 0.0f;
    }
    return std::clamp(static_cast<float>(pack->NetworkState().CurrentEnergy()) / static_cast<float>(max),
                      0.0f, 1.0f);
}

// Fires one shot. The energy is read once at the start, and that reading settles the projectile,
// the prefab, and whether energy is spent and buffs are added.
void RainOfGloryGearSkillHelper::Attack(const ISkillCallbacksContext& context,
                                        const std::vector<loom::AssetRef<BuffData>>& buffs) {
    const auto* skill = SkillSO<RainOfGloryGearSkillSO>();
    if (!skill) return;
    const float energy = GetCurrentNormalizedEnergy();
    // Comparing exactly works here: equal current and maximum values divide to exactly 1, and the
    // clamp brings larger ones down to exactly 1. With 59 of 60 the result is about 0.983 and the
    // default shot is fired.
    const bool full = energy == 1.0f;
    const size_t index = full ? 1 : 0;
    // The definition and the prefab index must be chosen by the same condition, or the shot would
    // pair one projectile's data with the other's prefab.
    const Core::Projectiles::ProjectileSO* projectile =
        full ? skill->FullEnergyProjectile() : skill->DefaultProjectile();
    Core::Projectiles::ProjectileBase* prefab = RuntimeProjectilePrefab(index);
    Logger::Log(loom::Format("RainOfGlory: NormalizedEnergy: {0} => Index: {1}", energy, index));
    Network_FireDefaultShot(*this, prefab, projectile, *skill, "RainOfGlory");
    if (!full) return;
    Service::EnergyPackService* pack = EnergyPack();
    // Energy is spent after the shot is fired. If the pack has no instance, nothing is spent but
    // the buffs are still added.
    if (pack && pack->Instance()) pack->Instance()->ConsumeEnergy(skill->EnergyToConsumeWhenFullEnergy());
    AddBuffs(context.WeaponBearer(), buffs);
}

// Avalanche

void AvalancheGearSkillSO::Reflect(loom::Fields<AvalancheGearSkillSO>& f) {
    f.Inherit<GearSkillSO>()
        .Add("_strengthAttackBuff", &AvalancheGearSkillSO::_strengthAttackBuff)
        .Add("_helperPrefab", &AvalancheGearSkillSO::_helperPrefab);
}

std::vector<std::string> AvalancheGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_strengthAttackBuff.empty()) problems.push_back("_strengthAttackBuff is not set!");
    if (_helperPrefab.empty()) problems.push_back("_helperPrefab is not set!");
    return problems;
}

void AvalancheGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                   const ISkillRuntimeProperties& properties) const {
    LazySpawn<AvalancheGearSkillHelper>(
        context, properties, _helperPrefab, GearSkillID(),
        [](AvalancheGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p); });
}

// The buff is added at the start of the attack duration and not on the attack tick, so it doesn't
// wait for the attack itself.
void AvalancheGearSkillSO::Network_OnAttackDurationStart(const ISkillCallbacksContext& context,
                                                         const ISkillRuntimeProperties& properties) const {
    if (auto* helper = FindHelper<AvalancheGearSkillHelper>(context, properties)) helper->StackStrengthBuff();
}

void AvalancheGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                            const ISkillRuntimeProperties& properties) const {
    FindHelper<AvalancheGearSkillHelper>(context, properties);
}

// Asks for the buff once per call and keeps no count of its own; how repeated buffs add up is left
// to the buff controller. Nothing happens if the skill, its buff, the player or the buff
// controller is missing.
void AvalancheGearSkillHelper::StackStrengthBuff() {
    const auto* skill = SkillSO<AvalancheGearSkillSO>();
    Agents::PlayerAgent* player = PlayerAgent();
    if (skill && skill->StrengthAttackBuff() && player && player->CharacterBuffController())
        player->CharacterBuffController()->Network_TryAddBuff(*skill->StrengthAttackBuff());
}

// Shadow image

void ShadowImageGearSkillSO::Reflect(loom::Fields<ShadowImageGearSkillSO>& f) {
    using S = ShadowImageGearSkillSO;
    f.Inherit<GearSkillSO>()
        .Add("_shadowImageDuration", &S::_shadowImageDuration)
        .Add("_emptyShadowImageWeaponSO", &S::_emptyShadowImageWeaponSO)
        .Add("_vfxPrefab", &S::_vfxPrefab)
        .Add("_shadowImageAttackAnimation", &S::_shadowImageAttackAnimation)
        .Add("_shadowImageOnDestroyAnimation", &S::_shadowImageOnDestroyAnimation)
        .Add("_vfxDestroyDelay", &S::_vfxDestroyDelay)
        .Add("_helperPrefab", &S::_helperPrefab);
}

// The two animation names are not checked, so leaving them empty is not reported here.
std::vector<std::string> ShadowImageGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_emptyShadowImageWeaponSO.empty()) problems.push_back("_emptyShadowImageWeaponSO is not set!");
    if (_vfxPrefab.empty()) problems.push_back("_vfxPrefab is not set!");
    if (_helperPrefab.empty()) problems.push_back("_helperPrefab is not set!");
    return problems;
}

void ShadowImageGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                     const ISkillRuntimeProperties& properties) const {
    LazySpawn<ShadowImageGearSkillHelper>(
        context, properties, _helperPrefab, GearSkillID(),
        [](ShadowImageGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p); });
}

// Prepares the player's weapon before the image appears. The weapon swap counts its duration from
// here, while the image counts the same duration from the later attack tick, so the two don't end
// together.
void ShadowImageGearSkillSO::Network_OnAttackDurationStart(const ISkillCallbacksContext& context,
                                                           const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    AgentWeaponController* weapons = WeaponsOf(player);
    if (!weapons) return;
    // Read before the swap, so the temporary weapon takes the level and instance of the weapon in
    // this skill's slot.
    const auto [level, instance] = SlotWeaponLevelAndInstance(*weapons, properties.SkillType());
    if (const BaseWeaponSO* weapon = _emptyShadowImageWeaponSO.Get())
        weapons->Network_TemporarilySetDefaultActiveWeapon(weapon->BaseWeaponID(), level, instance,
                                                           _shadowImageDuration);
    // The recharge doesn't depend on the swap: it is also done when the empty weapon is not set.
    if (AgentWeaponServices* services = weapons->Services())
        if (auto* pack = services->EnergyPack()) pack->Network_FullyRecharge();
}

void ShadowImageGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                              const ISkillRuntimeProperties& properties) const {
    if (auto* helper = FindHelper<ShadowImageGearSkillHelper>(context, properties))
        helper->Network_StartShadowImage();
}

ShadowImageGearSkillHelper::ShadowImageGearSkillHelper() {
    // Both edges of the flag matter here, unlike for the ring: the rise takes an image and the
    // fall gives it back.
    _network_isShadowImageActive.OnChanged([this](bool, bool) { Local_OnIsShadowImagedActiveChanged(); });
}

// An attack while the image is up only moves its end further out. Without a skill the duration
// counts as zero, and the image ends on the next tick.
void ShadowImageGearSkillHelper::Network_StartShadowImage() {
    const auto* skill = SkillSO<ShadowImageGearSkillSO>();
    _network_isShadowImageActive = true;
    // One tick is added so that the end lies ahead of the current tick even for a zero duration;
    // otherwise the exact comparison could miss it and leave the image up.
    _network_endShadowImageTick = CurrentTick() + Ticks(skill ? skill->Duration() : 0.0f) + 1;
}

// Also runs while no image is up, where writing false changes nothing.
void ShadowImageGearSkillHelper::Network_TryEndShadowImageOnTick() {
    if (CurrentTick() == Stored(_network_endShadowImageTick)) _network_isShadowImageActive = false;
}

// Can be called any number of times. It leaves the flag down until a weapon controller is found,
// so a later call tries again, and once connected it returns at once. This keeps a shot from being
// answered twice.
void ShadowImageGearSkillHelper::Local_TrySubscribe() {
    if (_local_subscribed) return;
    AgentWeaponController* weapons = WeaponController();
    if (!weapons) return;
    _local_subscribed = true;
    // The callback holds a handle and not this, and tests it on each shot, so a connection that
    // outlives the helper does nothing.
    const loom::Handle<ShadowImageGearSkillHelper> self(this);
    _local_fireConnection = weapons->Local_OnWeaponFiredEvent.Connect([self] {
        if (self) self->Local_OnFireEvent();
    });
}

// The player may resolve only after the helper spawned (a client's helper
// takes its words from the host), so the subscription is made once it does.
void ShadowImageGearSkillHelper::Spawned() {
    Local_TrySubscribe();
}
void ShadowImageGearSkillHelper::Render() {
    Local_TrySubscribe();
}

// Drops the connection if the weapon controller can still be found. The flag is cleared either
// way, so a helper that is spawned again can subscribe anew.
void ShadowImageGearSkillHelper::Despawned(loom::net::NetworkRunner&, bool) {
    if (!_local_subscribed) return;
    if (AgentWeaponController* weapons = WeaponController())
        weapons->Local_OnWeaponFiredEvent.Disconnect(_local_fireConnection);
    _local_subscribed = false;
}

void ShadowImageGearSkillHelper::Local_OnIsShadowImagedActiveChanged() {
    if (_network_isShadowImageActive)
        Local_OnStart();
    else
        Local_OnEnd();
}

// Takes a new image for the player on this peer. If the skill or the player is missing, there is
// simply no image, and shots then log an error.
void ShadowImageGearSkillHelper::Local_OnStart() {
    Logger::Log("ShadowImage.Local_OnStart");
    ObjectCache* cache = Global::ObjectCache();
    // An image left from an earlier start goes back first, or it would be lost when the pointer is
    // overwritten.
    if (_local_vfxInstance && cache) cache->Return(_local_vfxInstance, true);
    _local_vfxInstance = nullptr;
    const auto* skill = SkillSO<ShadowImageGearSkillSO>();
    Agents::PlayerAgent* player = PlayerAgent();
    if (skill && player) _local_vfxInstance = Local_TakeVfx(*player, skill->VFXPrefab(), true);
}

// Lets the image play its closing animation before it goes back to the cache. Does nothing if no
// image was taken.
void ShadowImageGearSkillHelper::Local_OnEnd() {
    if (!_local_vfxInstance) return;
    Logger::Log("ShadowImage.Local_OnEnd");
    const auto* skill = SkillSO<ShadowImageGearSkillSO>();
    if (skill) Local_PlayTrigger(_local_vfxInstance, skill->ShadowImageOnDestroyAnimation());
    // The return is put off so that the closing animation has time to play. Without a skill the
    // delay is zero.
    if (ObjectCache* cache = Global::ObjectCache())
        cache->ReturnDeferred(_local_vfxInstance, skill ? skill->VFXDestroyDelay() : 0.0f);
    // Cleared at once, although the object lives on for the delay: a new start then takes another
    // image, and later shots no longer reach the closing one.
    _local_vfxInstance = nullptr;
}

void ShadowImageGearSkillHelper::Local_OnFireEvent() {
    // The subscription lasts as long as the helper, so shots fired while no image is up have to be
    // dropped here.
    if (!_network_isShadowImageActive) return;
    // Counted before the image is checked, so a shot is counted even on a peer that has no image
    // to animate.
    ++_local_attacksPlayed;
    if (!_local_vfxInstance) {
        Logger::LogError("ShadowImage.Local_OnFireEvent: instance null! Cannot play animation. Ignoring...");
        return;
    }
    Logger::Log("ShadowImage.Local_OnFireEvent");
    if (const auto* skill = SkillSO<ShadowImageGearSkillSO>())
        Local_PlayTrigger(_local_vfxInstance, skill->ShadowImageAttackAnimation());
}

namespace {

// The look angle of the controller found on the parent of the display's
// parent, in degrees; false without one.
bool LookAngle(loom::Component& display, AgentWeaponController*& controller, float& angle) {
    // The controller found is kept in the caller's own member, so the hierarchy is searched only
    // until the first success. A failed search is repeated on the next call.
    if (!controller) {
        loom::Transform* parent = display.transform()->parent();
        loom::Transform* grand = parent ? parent->parent() : nullptr;
        if (grand) controller = grand->gameObject()->GetComponent<AgentWeaponController>();
    }
    Agents::AgentDirection* direction = controller ? controller->_agentDirection.Get() : nullptr;
    if (!direction) return false;
    const loom::Vector2 look = direction->LocalNetwork_LookDirection_Unnormalized();
    // The factor turns radians into degrees, and the result lies between -180 and 180. The length
    // of the look vector doesn't matter: (-3, 3) gives 135, just as (-1, 1) would. A zero vector
    // gives 0.
    angle = std::atan2(look.y, look.x) * 57.29578f;
    return true;
}

}  // namespace

void ShadowImageDisplay::FlipDisplayToLeft(loom::GameObject& display, bool isLeftFacing) {
    loom::Vector3 scale = display.transform()->localScale();
    // A scale of 1 stands for left and -1 for right. The x scale is overwritten and not
    // multiplied, so any other width set on the display is lost, while y and z are kept.
    scale.x = isLeftFacing ? 1.0f : -1.0f;
    display.transform()->SetLocalScale(scale);
}

// Without a look angle the display keeps its last facing. An angle of 120 sets the x scale to 1,
// and 45 sets it to -1.
void ShadowImageDisplay::LateUpdate() {
    float angle = 0.0f;
    if (!LookAngle(*this, _agentWeaponController, angle)) return;
    if (loom::GameObject* display = _display.Get()) FlipDisplayToLeft(*display, IsLeftFacing(angle));
}

// Replaces only the z angle, relative to the display's parent, and leaves tilt about x and y as it
// was.
void SlideImageDisplay::RotateSlashVFX(float angleDegrees) {
    loom::GameObject* display = _slideDisplay.Get();
    if (!display) return;
    loom::Vector3 euler = display->transform()->localEulerAngles();
    euler.z = angleDegrees;
    display->transform()->SetLocalEulerAngles(euler);
}

// Uses the full angle where the shadow image display only picks a side, so the slash follows the
// look continuously.
void SlideImageDisplay::LateUpdate() {
    float angle = 0.0f;
    if (LookAngle(*this, _agentWeaponController, angle)) RotateSlashVFX(angle);
}

}  // namespace Quillmoor::Weapons
