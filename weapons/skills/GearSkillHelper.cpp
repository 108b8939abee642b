/*
 * Finds the player a networked helper serves and, through that player, the weapon controller,
 * energy pack and skill state, looked up afresh on each call. A helper's projectile spawner is
 * prepared at the first use that finds both helper and player spawned, and stepping, rendering and
 * prefab look-ups all pass through that same gate. The free functions apply buffs, knockback,
 * effects, weapon looks and shots to an agent, and do nothing where the controller or cache they
 * need is absent. The last function builds the object templates that put a helper and its spawner
 * on one networked object.
 */
#include "weapons/skills/GearSkillHelper.h"

#include <cmath>

#include "agents/AgentServices.h"
#include "agents/player/PlayerAgent.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/services/ObjectCache.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/controller/LocalAgentWeaponController.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/display/AgentWeaponDisplay.h"
#include "weapons/services/EnergyPackService.h"

namespace Quillmoor::Weapons {

Agents::PlayerAgent* GearSkillHelper::PlayerAgent() const {
    Agents::Agent* agent = nullptr;
    // Without a runner the agent stays null, and the cast below turns null, like an agent of
    // another class, into null. Callers therefore have to test the result.
    if (runner()) runner()->TryFindBehaviour(_network_playerAgent.Get(), agent);
    return dynamic_cast<Agents::PlayerAgent*>(agent);
}

AgentWeaponController* GearSkillHelper::WeaponController() const {
    return GearSkillHelpers::WeaponsOf(PlayerAgent());
}

// Walks from player to controller to services and stops at the first link that is null, so a null
// result does not tell which of them was absent.
Service::EnergyPackService* GearSkillHelper::EnergyPack() const {
    AgentWeaponController* weapons = WeaponController();
    AgentWeaponServices* services = weapons ? weapons->Services() : nullptr;
    return services ? services->EnergyPack() : nullptr;
}

int32_t GearSkillHelper::CurrentTick() const {
    return runner() ? runner()->tick() : 0;
}

int32_t GearSkillHelper::TickRate() const {
    return runner() ? runner()->tickRate() : 60;
}

int32_t GearSkillHelper::Ticks(float seconds) const {
    // Rounding up means a positive duration lasts at least one tick and is not cut short: 0.51 s
    // at 60 ticks per second is 30.6 and gives 31, while 0 s gives 0.
    return static_cast<int32_t>(std::ceil(seconds * static_cast<float>(TickRate())));
}

void GearSkillHelper::SetPlayerAgent(Agents::PlayerAgent* player) {
    // Stores a network reference, not the pointer, so PlayerAgent() has to resolve it through the
    // runner each time.
    _network_playerAgent = loom::net::NetworkBehaviourRef<Agents::Agent>(player);
}

// Does the one-time preparation on demand. A call made too early returns null and leaves the flag
// down, so the next call tries again; once prepared, later calls only check that the spawner
// exists and this helper is spawned.
Core::Projectiles::ProjectileSpawner* GearSkillHelper::Local_ReadySpawner() {
    Core::Projectiles::ProjectileSpawner* spawner = _projectileSpawner.Get();
    if (!spawner || !IsSpawned()) return nullptr;
    if (!_local_spawnerReady) {
        Agents::PlayerAgent* player = PlayerAgent();
        if (!player || !player->IsSpawned()) return nullptr;
        // The flag goes up before the calls below, so entering this method again from within them
        // would hand back the spawner instead of preparing it a second time.
        _local_spawnerReady = true;
        GearSkillUtilities::Local_InitializeProjectileSpawnerOnSpawned(player, *spawner);
        // The runtime prefabs are built from the definitions as they stand at this moment. An
        // override whose answer changes later has no effect on the list kept here.
        _local_runtimeProjectilePrefabs = GearSkillUtilities::Local_ClearAndBuildRuntimeProjectilePrefabs(
            *spawner, Local_ProjectileDefinitions());
    }
    return spawner;
}

Core::Projectiles::ProjectileBase* GearSkillHelper::RuntimeProjectilePrefab(size_t index) {
    // This call is needed for its side effect: it fills the prefab list on first use. Reading the
    // list before it would find it empty.
    if (!Local_ReadySpawner()) return nullptr;
    // The index is a position in the runtime list, and one past its end yields null: with two
    // entries, 0 and 1 are valid and 2 is not.
    return index < _local_runtimeProjectilePrefabs.size() ? _local_runtimeProjectilePrefabs[index] : nullptr;
}

// Spawned() makes only one attempt at preparing the spawner. When the player spawns after the
// helper, a later step or render completes the preparation through the same call.
void GearSkillHelper::Network_StepSpawner() {
    if (auto* spawner = Local_ReadySpawner()) spawner->OnFixedUpdate();
}

void GearSkillHelper::Local_RenderSpawner() {
    if (auto* spawner = Local_ReadySpawner()) spawner->OnRender();
}

GearSkillUtilities::SkillContext GearSkillSlotHelper::_skillContext() const {
    return GearSkillUtilities::GetSkillContext(PlayerAgent());
}

Core::Skills::ISkillNetworkState* GearSkillSlotHelper::_networkState() const {
    return GearSkillUtilities::GetSkillNetworkState(PlayerAgent(), SkillType());
}

namespace GearSkillHelpers {

Agents::PlayerAgent* AsPlayer(Agents::Agent* agent) {
    return dynamic_cast<Agents::PlayerAgent*>(agent);
}

AgentWeaponController* WeaponsOf(Agents::Agent* agent) {
    Agents::PlayerAgent* player = AsPlayer(agent);
    // The player's controller is narrowed to AgentWeaponController, so a controller of another
    // class counts as none, just as a null agent does.
    return player ? dynamic_cast<AgentWeaponController*>(player->WeaponController()) : nullptr;
}

std::pair<uint8_t, uint16_t> SlotWeaponLevelAndInstance(const AgentWeaponController& weapons,
                                                        ESkillType type) {
    switch (type) {
        case ESkillType::AugmentSkill:
            return {weapons.Network_AugmentSkillWeaponLevel(),
                    weapons.Network_AugmentSkillWeaponInstanceID()};
        case ESkillType::MainSkill:
            return {weapons.Network_PrimaryWeaponLevel(), weapons.Network_PrimaryWeaponInstanceID()};
        default:
            // A slot without a weapon here reports zeros, not an error, so a caller that must tell
            // the two apart has to check the slot itself.
            return {0, 0};
    }
}

void AddBuffs(Agents::Agent* agent, const std::vector<loom::AssetRef<BuffData>>& buffs) {
    Agents::ICharacterBuffController* controller = agent ? agent->CharacterBuffController() : nullptr;
    if (!controller) return;
    // References that resolve to nothing are skipped, and a buff listed twice is passed to the
    // controller twice.
    for (const auto& ref : buffs)
        if (const BuffData* buff = ref.Get()) controller->Network_TryAddBuff(*buff);
}

void RemoveBuffs(Agents::Agent* agent, const std::vector<loom::AssetRef<BuffData>>& buffs) {
    Agents::ICharacterBuffController* controller = agent ? agent->CharacterBuffController() : nullptr;
    if (!controller) return;
    // Removal collects the resolved buffs first and hands them over in a single call, unlike
    // adding, which makes one call per buff. The call is made even when the list ends up empty.
    std::vector<const BuffData*> list;
    for (const auto& ref : buffs)
        if (const BuffData* buff = ref.Get()) list.push_back(buff);
    controller->Network_TryRemoveBuffs(list);
}

void StopBody(Agents::PlayerAgent& player) {
    if (Agents::Move* move = player.Move()) move->Local_SetRigidbodyVelocityZero();
}

void SelfKnockback(Agents::PlayerAgent& player, float force, float knockbackDuration, float stunDuration) {
    AgentWeaponController* weapons = WeaponsOf(&player);
    Agents::PlayerKnockback* knockback = player.PlayerKnockback();
    if (!weapons || !knockback) return;
    const loom::Vector2 direction = GearSkillUtilities::GetDefaultLookDirection_Normalized(*weapons);
    loom::net::NetworkRunner* r = player.runner();
    // The unit look direction is scaled by the force: (0.6, 0.8) with force 5 gives (3, 4). A
    // negative force would push against the look direction. Without a runner the tick falls back
    // to 0 and the rate to 60, the same defaults the helpers use.
    knockback->Network_Knockback(Agents::EKnockbackSource::Self, {direction.x * force, direction.y * force},
                                 knockbackDuration, stunDuration, r ? r->tick() : 0, r ? r->tickRate() : 60);
}

loom::GameObject* Local_TakeVfx(Agents::Agent& agent, const std::string& templateName, bool parented) {
    ObjectCache* cache = Global::ObjectCache();
    if (!cache || templateName.empty()) return nullptr;
    loom::GameObject* instance = cache->Get(templateName, true, true);
    if (!instance) return nullptr;
    // The interpolation target is preferred as parent, with the agent's own transform standing in
    // when there is none.
    loom::Transform* target = agent.InterpolationTarget() ? agent.InterpolationTarget() : agent.transform();
    if (parented) {
        instance->transform()->SetParent(target, false);
        // Clears any local offset the instance carries, so it sits exactly on its parent.
        instance->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    } else {
        // The position is set once from the agent's own transform, so an unparented effect stays
        // where it appeared while the agent moves on.
        instance->transform()->SetPosition(agent.transform()->position());
    }
    return instance;
}

loom::GameObject* Local_SpawnTimedVfx(Agents::Agent& agent, const std::string& templateName, bool parented,
                                      float delay) {
    loom::GameObject* instance = Local_TakeVfx(agent, templateName, parented);
    // An instance is only obtained when the cache exists, so the cache is used here without a
    // second test. The caller still receives the pointer, but the instance goes back to the cache
    // after the delay and must not be held beyond it.
    if (instance) Global::ObjectCache()->ReturnDeferred(instance, delay);
    return instance;
}

void Local_PlayTrigger(loom::GameObject* instance, const std::string& trigger) {
    if (!instance) return;
    auto* animator = instance->GetComponentInChildren<loom::animation::Animator>(true);
    if (!animator) return;
    // Clears a trigger still pending from an earlier play before raising it again.
    animator->ResetTrigger(trigger);
    animator->SetTrigger(trigger);
}

void Local_ShowWeaponLook(Agents::PlayerAgent& player, const BaseWeaponSO* weapon,
                          const std::string& trigger) {
    AgentWeaponController* weapons = WeaponsOf(&player);
    if (!weapons) return;
    const auto* displaySO = weapon ? weapon->DefaultDisplayAssetSO() : nullptr;
    // The look and the trigger are independent: a null weapon, or one without a display asset,
    // leaves the current look alone, yet a non-empty trigger is still sent when there is a local
    // controller.
    if (displaySO)
        if (auto* display = weapons->_weaponDisplay.Get()) {
            display->Local_OverrideWeaponDisplayInstance(&displaySO->GetWeaponDisplayAsset());
            display->Local_OverrideHandheldVisuals(&displaySO->GetWeaponDisplayAsset());
        }
    if (!trigger.empty())
        if (LocalAgentWeaponController* local = weapons->LocalController())
            local->Local_SetAnimatorTrigger(trigger);
}

int Network_FireDefaultShot(GearSkillSlotHelper& helper, Core::Projectiles::ProjectileBase* prefab,
                            const Core::Projectiles::ProjectileSO* projectile, const GearSkillSO& skill,
                            const char* logPrefix) {
    Agents::PlayerAgent* player = helper.PlayerAgent();
    AgentWeaponController* weapons = helper.WeaponController();
    Core::Projectiles::ProjectileSpawner* spawner = helper.Local_ReadySpawner();
    // The value -1 tells the caller that no shot was attempted. The projectile definition is not
    // part of this test and may be null as far as the log below is concerned.
    if (!player || !weapons || !spawner || !prefab) return -1;
    spawner->transform()->SetPosition(player->transform()->position());
    // The fire position has to be known before the direction, because the aim is worked out from
    // that point.
    const loom::Vector3 firePosition = GearSkillUtilities::GetDefaultFirePosition(*weapons, projectile);
    const auto context = helper._skillContext();
    const auto properties = helper._skillRuntimeProperties();
    const loom::Vector2 direction = GearSkillUtilities::GetDefaultTelegraphOrLookDirection_Normalized(
        *weapons, skill, context, properties, firePosition);
    Logger::Log(loom::Format("{0}: Spawn projectile {1} at {2}, direction: {3}. From projectile SO: {4}",
                             logPrefix, prefab->gameObject() ? prefab->gameObject()->name() : std::string(),
                             loom::Format("({0}, {1}, {2})", firePosition.x, firePosition.y, firePosition.z),
                             loom::Format("({0}, {1})", direction.x, direction.y),
                             projectile ? projectile->name() : std::string()));
    // The aim is two-dimensional, so z is filled with 0. The spawner's own result is passed on
    // unchanged.
    return spawner->Network_SpawnProjectile(prefab, firePosition, {direction.x, direction.y, 0.0f},
                                            weapons->GetDefaultSpawnProjectileParameters());
}

}  // namespace GearSkillHelpers

void RegisterGearSkillHelperTemplate(const std::string& name, int storeCapacity,
                                     std::function<void(loom::GameObject&)> addHelper) {
    auto& registry = loom::TemplateRegistry::Instance();
    // The first registration of a name wins. A later call with another capacity or callback is
    // dropped silently.
    if (registry.Has(name)) return;
    // The builder runs after this function may have returned, so capacity and callback are
    // captured by value.
    registry.Register(name, [storeCapacity, addHelper](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        Core::Projectiles::ProjectileSpawner* spawner = nullptr;
        if (storeCapacity > 0) {
            spawner = root.AddComponent<Core::Projectiles::ProjectileSpawner>();
            using namespace Core::Projectiles;
            // Capacity is rounded up to the next store type: 8 takes the _8 store, 9 the _16 one
            // and 65 the _128 one, which is also the largest on offer.
            ProjectileSpawnerStore* store = nullptr;
            if (storeCapacity <= 8)
                store = root.AddComponent<ProjectileSpawnerStore_8>();
            else if (storeCapacity <= 16)
                store = root.AddComponent<ProjectileSpawnerStore_16>();
            else if (storeCapacity <= 32)
                store = root.AddComponent<ProjectileSpawnerStore_32>();
            else if (storeCapacity <= 64)
                store = root.AddComponent<ProjectileSpawnerStore_64>();
            else
                store = root.AddComponent<ProjectileSpawnerStore_128>();
            spawner->SetStore(store);
        }
        if (addHelper) addHelper(root);
        // Linking must follow the callback, since that is what adds the helpers; run earlier, the
        // loop would find none. Without a spawner the handle stays as the callback left it.
        if (spawner)
            for (auto* helper : root.GetComponents<GearSkillHelper>())
                helper->_projectileSpawner = loom::Handle<Core::Projectiles::ProjectileSpawner>(spawner);
    });
}

}  // namespace Quillmoor::Weapons
