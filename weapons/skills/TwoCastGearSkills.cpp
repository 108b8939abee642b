/*
 * Runs two skills whose second press does something other than the first. The skill definitions
 * receive the equip, attack and cancel callbacks and look up a networked helper for the slot,
 * which holds what must last between casts: a projectile index or a standing portal, and the tick
 * that ends it. The magnetic pull's helper advances the slot's cast count itself, while the
 * portal's definition advances it and then calls its helper. Timings and animations follow the
 * cached previous state instead of the live count, so a reset outside a cast must set the count to
 * 0 and cache the state as well.
 */
#include "weapons/skills/TwoCastGearSkills.h"

#include <cmath>

#include "agents/player/PlayerAgent.h"
#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/services/Global.h"
#include "core/services/Logger.h"
#include "core/services/ObjectCache.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody2D.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/skills/StanceGearSkills.h"

namespace Quillmoor::Weapons {

using namespace GearSkillHelpers;

namespace {

// Moves a player at once: the body when it has one (it carries the
// transform), else the transform.
void MovePlayerTo(Agents::PlayerAgent& player, loom::Vector3 position) {
    if (auto* body = player.gameObject()->GetComponent<loom::physics::Rigidbody2D>())
        body->SetPosition({position.x, position.y});
    // This write runs with or without a body. The body takes just x and y, so z is set here.
    player.transform()->SetPosition(position);
}

}  // namespace

// Magnetic pull

void MagneticPullGearSkillSO::Reflect(loom::Fields<MagneticPullGearSkillSO>& f) {
    using M = MagneticPullGearSkillSO;
    // The base fields come first through Inherit. Each string is the name a field is registered
    // under and is separate from the member's identifier, so renaming a member does not rename its
    // entry.
    f.Inherit<GearSkillSO>()
        .Add("_secondCastSkillIcon", &M::_secondCastSkillIcon)
        .Add("_secondCastCooldownDuration", &M::_secondCastCooldownDuration)
        .Add("_secondCastAttackAnimation", &M::_secondCastAttackAnimation)
        .Add("_secondCastAttackDuration", &M::_secondCastAttackDuration)
        .Add("_secondCastAttackDelay", &M::_secondCastAttackDelay)
        .Add("_secondCastAimMode", &M::_secondCastAimMode)
        .Add("_secondCastTelegraphProperties", &M::_secondCastTelegraphProperties)
        .Add("_magneticPullHelperPrefab", &M::_magneticPullHelperPrefab);
}

std::vector<std::string> MagneticPullGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    // The second-cast icon, animation and timings are not checked here, so leaving them at their
    // defaults adds no problem to the list.
    if (_magneticPullHelperPrefab.empty()) problems.push_back("_magneticPullHelperPrefab is not set!");
    return problems;
}

void MagneticPullGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                      const ISkillRuntimeProperties& properties) const {
    const ESkillType type = properties.SkillType();
    // The slot type is copied into the lambda, so the setup call does not depend on the properties
    // reference staying alive.
    LazySpawn<MagneticPullGearSkillHelper>(
        context, properties, _magneticPullHelperPrefab, GearSkillID(),
        [type](MagneticPullGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p, type); });
}

void MagneticPullGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                               const ISkillRuntimeProperties& properties) const {
    // The helper advances the cast count, so without a helper the cast changes nothing and the
    // next one is still a first cast.
    if (auto* helper = FindHelper<MagneticPullGearSkillHelper>(context, properties))
        helper->Network_OnAttack();
}

// Refreshes the owning player's HUD when the count changes, by publishing an icon event and an aim
// mode event. It reads the live count: going from 0 to 1 publishes the second cast's icon and aim
// mode, and going back to 0 publishes the first cast's again.
void MagneticPullGearSkillSO::Local_OnCastCountChanged(const ISkillCallbacksContext& context,
                                                       const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    // Just the peer that controls this player goes on; for others the HUD events would describe
    // somebody else's slot.
    if (!player || !player->HasInputAuthority()) return;
    const bool second =
        GearSkillUtilities::GetSkillNetworkState(player, properties.SkillType())->CastCount() != 0;
    auto* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    UpdateSkillIconEvent icon;
    icon.SkillType = properties.SkillType();
    icon.Icon = loom::AssetRef<loom::render::Sprite>(second ? _secondCastSkillIcon : _skillIcon);
    hub->Publish(icon);
    MessageHubEvents::UpdateSkillAimModeEvent aim;
    aim.SkillIndex = properties.SkillType();
    aim.SkillAimMode = second ? _secondCastAimMode : _aimMode;
    hub->Publish(aim);
}

const std::string& MagneticPullGearSkillSO::GetSkillIcon(const ISkillCallbacksContext& c,
                                                         const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastSkillIcon : _skillIcon;
}
// This getter and the three after it ask the cached previous state because the live count has
// already moved on during a cast. In a second cast the live count runs 1, 2, 0 inside
// Network_OnAttack, yet the cached count is still 1 and picks the second-cast value. In a first
// cast the live count is already 1 while the cached one is 0, which picks the base value.
float MagneticPullGearSkillSO::GetCooldownDuration(const ISkillCallbacksContext& c,
                                                   const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastCooldownDuration : _cooldownDuration;
}
const std::string& MagneticPullGearSkillSO::GetAttackAnimation(const ISkillCallbacksContext& c,
                                                               const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastAttackAnimation : _attackAnimation;
}
float MagneticPullGearSkillSO::GetAttackDuration(const ISkillCallbacksContext& c,
                                                 const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastAttackDuration : _attackDuration;
}
float MagneticPullGearSkillSO::GetAttackDelay(const ISkillCallbacksContext& c,
                                              const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastAttackDelay : _attackDelay;
}
// Unlike the timing getters, this reads the live count, because the telegraph belongs to the cast
// about to be made: as soon as the magnet is thrown, the second cast's telegraph applies. A bearer
// that is not a player gets the first cast's.
const GearSkillSO::SkillTelegraphProperties& MagneticPullGearSkillSO::GetSkillTelegraphProperties(
    const ISkillCallbacksContext& c, const ISkillRuntimeProperties& p) const {
    Agents::PlayerAgent* player = AsPlayer(c.WeaponBearer());
    const bool second =
        player && GearSkillUtilities::GetSkillNetworkState(player, p.SkillType())->CastCount() != 0;
    return second ? _secondCastTelegraphProperties : _telegraphProperties;
}

void MagneticPullGearSkillHelper::OnBeforeSpawned(Agents::PlayerAgent* playerAgent, ESkillType skillType) {
    SetPlayerAndSlot(playerAgent, skillType);
    // -1 means no projectile. The teleport and the floating visual both reject a negative index,
    // so neither reads a record before the first throw.
    _network_projectileIndex = -1;
}

// Advances the count, then acts on the new value: 0 becomes 1 and throws the magnet, 1 becomes 2
// and teleports, fires and resets.
void MagneticPullGearSkillHelper::Network_OnAttack() {
    Core::Skills::ISkillNetworkState* state = _networkState();
    state->SetCastCount(state->CastCount() + 1);
    if (state->CastCount() == 1) {
        Network_SpawnProjectile();
    } else if (state->CastCount() == 2) {
        // The teleport comes before the area shot because the shot takes its fire position from
        // the weapon at that moment; in the other order it would go off where the caster came
        // from.
        Network_TeleportToProjectilePositionAndDiscardProjectile();
        Network_SpawnAOEProjectile();
        // No branch handles a count above 2, so this reset is what makes the next cast a first
        // cast again.
        state->SetCastCount(0);
    }
}

void MagneticPullGearSkillHelper::Network_SpawnProjectile() {
    // Set ahead of the early return, so a throw that fails, which still leaves the count at 1, can
    // time out too. With the timer off the value is ignored, since the tick check asks
    // _hasDespawnTimer() first.
    _network_despawnTick = CurrentTick() + Ticks(_despawnTimer);
    const auto* skill = SkillSO<MagneticPullGearSkillSO>();
    AgentWeaponController* weapons = WeaponController();
    Core::Projectiles::ProjectileSpawner* spawner = Local_ReadySpawner();
    Core::Projectiles::ProjectileBase* prefab = RuntimeProjectilePrefab(0);
    if (!skill || !weapons || !spawner || !prefab) {
        // Clears the index of an earlier throw. Otherwise the second cast could teleport the
        // caster to an old record; with -1 it skips the teleport and still fires the area shot
        // from where the caster stands.
        _network_projectileIndex = -1;
        return;
    }
    const loom::Vector3 firePosition =
        GearSkillUtilities::GetDefaultFirePosition(*weapons, _projectileSO.Get());
    const auto context = _skillContext();
    const auto properties = _skillRuntimeProperties();
    // The direction is worked out from the fire position, so that has to be known first. It is a
    // 2D direction, passed on with z at 0.
    const loom::Vector2 direction = GearSkillUtilities::GetDefaultTelegraphOrLookDirection_Normalized(
        *weapons, *skill, context, properties, firePosition);
    _network_projectileIndex =
        spawner->Network_SpawnProjectile(prefab, firePosition, {direction.x, direction.y, 0.0f},
                                         weapons->GetDefaultSpawnProjectileParameters());
}

// Moves the caster to where the thrown projectile is now and ends that projectile. If a check
// fails, the caster stays put and nothing is discarded, but the calling attack goes on to the area
// shot and the count reset.
void MagneticPullGearSkillHelper::Network_TeleportToProjectilePositionAndDiscardProjectile() {
    Core::Projectiles::ProjectileSpawner* spawner = Local_ReadySpawner();
    Core::Projectiles::ProjectileBase* prefab = RuntimeProjectilePrefab(0);
    Agents::PlayerAgent* player = PlayerAgent();
    const int32_t slot = _network_projectileIndex;
    // The index is a networked value used to address the store, so both ends are checked: with a
    // length of 32, slots 0 to 31 pass, and -1 or 32 return.
    if (!spawner || !prefab || !player || !spawner->Store() || slot < 0 ||
        slot >= spawner->Store()->GetProjectileNetworkLength() || !spawner->Context())
        return;
    Core::Projectiles::ProjectileNetworkData data = spawner->Store()->ReadRecord(slot);
    // The position is computed from the record as it was read, before the finish tick is stamped
    // on it.
    MovePlayerTo(*player, prefab->GetRenderPosition(*spawner->Context(), data));
    data.SetFinished(CurrentTick());
    // The record was changed in a local copy. Without this write the store would still hold the
    // projectile as unfinished.
    spawner->Store()->WriteRecord(slot, data);
}

void MagneticPullGearSkillHelper::Network_SpawnAOEProjectile() {
    AgentWeaponController* weapons = WeaponController();
    Core::Projectiles::ProjectileSpawner* spawner = Local_ReadySpawner();
    Core::Projectiles::ProjectileBase* prefab = RuntimeProjectilePrefab(1);
    if (!weapons || !spawner || !prefab) return;
    // No direction is passed here, unlike the throw, because the area shot goes off in place.
    spawner->Network_SpawnProjectile(
        prefab, GearSkillUtilities::GetDefaultFirePosition(*weapons, _projectileSO.Get()),
        weapons->GetDefaultSpawnProjectileParameters());
}

// Sends the skill back to its first cast when the thrown magnet was not used in time. If a throw
// at tick 100 has a timer of 90 ticks, the reset comes at tick 190. A second cast at 150 leaves
// the count at 0, so tick 190 does nothing, and a new throw at 160 moves the stored tick to 250.
void MagneticPullGearSkillHelper::Server_TryUpdateDespawnTimer() {
    if (!_hasDespawnTimer()) return;
    Core::Skills::ISkillNetworkState* state = _networkState();
    if (state->CastCount() != 1 || CurrentTick() != Stored(_network_despawnTick)) return;
    state->SetCastCount(0);
    // The timing getters read the previous state. Without this the next throw would still find a
    // cached count of 1 and use the second cast's cooldown, animation and timings.
    state->CacheCurrentStateIntoPreviousState();
}

// The spawner is stepped on each peer that runs this update, while the timeout, which rewrites the
// cast count, is left to the state authority.
void MagneticPullGearSkillHelper::FixedUpdateNetwork() {
    Network_StepSpawner();
    if (HasStateAuthority()) Server_TryUpdateDespawnTimer();
}

// Compares the visual with the count on each frame instead of waiting for an event, so a missed
// attempt is simply tried again. Both calls return at once when there is nothing to do. A count of
// 2 touches nothing and leaves the visual as it is.
void MagneticPullGearSkillHelper::Render() {
    Local_RenderSpawner();
    const int32_t count = _networkState()->CastCount();
    if (count == 0)
        Local_TryDestroyFloatingMagnetVisual();
    else if (count == 1)
        Local_TryInstantiateFloatingMagnetVisual();
}

void MagneticPullGearSkillHelper::Local_TryInstantiateFloatingMagnetVisual() {
    // One visual per throw: Render calls this on each frame while the count is 1.
    if (_local_floatingMagnetVFXInstance) return;
    Core::Projectiles::ProjectileSpawner* spawner = Local_ReadySpawner();
    Core::Projectiles::ProjectileBase* prefab = RuntimeProjectilePrefab(0);
    const int32_t slot = _network_projectileIndex;
    if (!spawner || !prefab || !spawner->Store() || !spawner->Context() || slot < 0 ||
        slot >= spawner->Store()->GetProjectileNetworkLength())
        return;
    Core::Projectiles::ProjectileNetworkData data = spawner->Store()->ReadRecord(slot);
    // While the magnet is still flying, the projectile shows itself. The floating visual waits
    // until the record is finished or has hit something, and Render keeps asking until then.
    if (!data.IsFinished() && !data.HasImpacted()) return;
    ObjectCache* cache = Global::ObjectCache();
    if (!cache || _floatingMagnetVFXPrefab.empty()) return;
    _local_floatingMagnetVFXInstance = cache->Get(_floatingMagnetVFXPrefab, true, true);
    if (!_local_floatingMagnetVFXInstance) return;
    // Placed once, at the projectile's resting position; later frames return at the first check
    // and do not move it.
    _local_floatingMagnetVFXInstance->transform()->SetPosition(
        prefab->GetRenderPosition(*spawner->Context(), data));
    Logger::Log("MagneticPull: Local_TryInstantiateFloatingMagnetVisual: Instantiated");
}

void MagneticPullGearSkillHelper::Local_TryDestroyFloatingMagnetVisual() {
    if (!_local_floatingMagnetVFXInstance) return;
    if (ObjectCache* cache = Global::ObjectCache()) cache->Return(_local_floatingMagnetVFXInstance, true);
    // The pointer must be cleared, or the check at the top of the instantiate method would keep
    // the next throw from getting a visual.
    _local_floatingMagnetVFXInstance = nullptr;
    Logger::Log("MagneticPull: Local_TryDestroyFloatingMagnetVisual: Destroyed");
}

void MagneticPullGearSkillHelper::DEBUG_State() const {
    Logger::Log(loom::Format("_networkState.CastCount: {0}", _networkState()->CastCount()));
    Logger::Log(loom::Format("_local_floatingMagnetVFXInstance != null: {0}",
                             _local_floatingMagnetVFXInstance != nullptr));
    Logger::Log(loom::Format("_network_projectileIndex: {0}", _network_projectileIndex.Get()));
}

// Portal

void PortalGearSkillSO::Reflect(loom::Fields<PortalGearSkillSO>& f) {
    using P = PortalGearSkillSO;
    // There is no second icon, aim mode or telegraph here, so the portal shows the base ones for
    // both casts.
    f.Inherit<GearSkillSO>()
        .Add("_secondCastCooldownDuration", &P::_secondCastCooldownDuration)
        .Add("_secondCastAttackAnimation", &P::_secondCastAttackAnimation)
        .Add("_secondCastAttackDuration", &P::_secondCastAttackDuration)
        .Add("_secondCastAttackDelay", &P::_secondCastAttackDelay)
        .Add("_portalPrefab", &P::_portalPrefab)
        .Add("_beforeTeleportVFXPrefab", &P::_beforeTeleportVFXPrefab)
        .Add("_afterTeleportVFXPrefab", &P::_afterTeleportVFXPrefab)
        .Add("_teleportVFXDestroyDelay", &P::_teleportVFXDestroyDelay)
        .Add("_portalMaxLiveTime", &P::_portalMaxLiveTime);
}

std::vector<std::string> PortalGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    // Each missing prefab adds its own entry, so one run reports all of them together.
    if (_portalPrefab.empty()) problems.push_back("_portalPrefab is not set!");
    if (_beforeTeleportVFXPrefab.empty()) problems.push_back("_beforeTeleportVFXPrefab is not set!");
    if (_afterTeleportVFXPrefab.empty()) problems.push_back("_afterTeleportVFXPrefab is not set!");
    return problems;
}

void PortalGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                const ISkillRuntimeProperties& properties) const {
    // Checked before the log line, so a bearer that is not a player does not log a spawn.
    if (!AsPlayer(context.WeaponBearer())) return;
    Logger::Log("PortalGearSkillSO: Spawn Helper");
    const ESkillType type = properties.SkillType();
    // The portal prefab carries the helper component, so the helper's transform is the portal's
    // position. The object is spawned at equip time and reused for each portal.
    LazySpawn<PortalGearSkillHelper>(
        context, properties, _portalPrefab, GearSkillID(),
        [type](PortalGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p, type); });
}

// Advances the count and picks the cast: 0 becomes 1 and places the portal; 1 becomes 2, teleports
// and goes back to 0.
void PortalGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                         const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    Core::Skills::ISkillNetworkState* state =
        GearSkillUtilities::GetSkillNetworkState(player, properties.SkillType());
    state->SetCastCount(state->CastCount() + 1);
    Logger::Log(
        loom::Format("PortalGearSkillSO.OnAttackDurationStart: Current Cast Count: {0}", state->CastCount()));
    if (state->CastCount() == 1) {
        Network_SpawnPortal(context, properties);
        return;
    }
    Network_TeleportToPortal(context, properties, *player);
    // The reset happens even when no helper was found and nobody moved, so the slot cannot stay
    // stuck on its second cast.
    state->SetCastCount(0);
}

void PortalGearSkillSO::Network_SpawnPortal(const ISkillCallbacksContext& context,
                                            const ISkillRuntimeProperties& properties) const {
    Logger::Log("PortalGearSkillSO: Spawn Portal");
    // Nothing is spawned here: the helper that exists since equip is moved and switched on.
    if (auto* helper = FindHelper<PortalGearSkillHelper>(context, properties))
        helper->Network_ActivatePortal();
}

void PortalGearSkillSO::Network_TeleportToPortal(const ISkillCallbacksContext& context,
                                                 const ISkillRuntimeProperties& properties,
                                                 Agents::PlayerAgent& playerAgent) const {
    Logger::Log("PortalGearSkillSO: Teleport to portal");
    auto* helper = FindHelper<PortalGearSkillHelper>(context, properties);
    if (!helper) return;
    // Read before the move, because afterwards the transform holds the portal's position and the
    // departure effect would play at the wrong end.
    const loom::Vector3 previous = playerAgent.transform()->position();
    MovePlayerTo(playerAgent, helper->transform()->position());
    helper->Network_OnTeleportToPortal(previous);
}

void PortalGearSkillSO::Network_OnAttackDurationEnd(const ISkillCallbacksContext&,
                                                    const ISkillRuntimeProperties& properties) const {
    // Indexed by the numeric value of ESkillType, so the order must follow the enum: 1 logs
    // AugmentSkill. A value outside 0 to 3 logs Unknown instead of reading past the array.
    const char* names[] = {"MainSkill", "AugmentSkill", "PrimaryCharacterSkill", "SecondaryCharacterSkill"};
    const auto type = static_cast<int32_t>(properties.SkillType());
    Logger::Log(loom::Format("PortalGearSkillSO.Network_OnAttackDurationEnd: skill Type: {0}",
                             type >= 0 && type < 4 ? names[type] : "Unknown"));
}

// Removes a standing portal when the attack is cancelled. A count of 0 means no portal is waiting,
// and 1 means one is. The attack sets 2 back to 0 before it returns, so another value is
// unexpected here; it is logged and the state is left alone.
void PortalGearSkillSO::Network_OnAttackCancelled(const ISkillCallbacksContext& context,
                                                  const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    const int32_t count =
        GearSkillUtilities::GetSkillNetworkState(player, properties.SkillType())->CastCount();
    Logger::Log(loom::Format("PortalGearSkillSO.Server_OnDead. Current CastCount: {0}", count));
    if (count == 0) return;
    if (count == 1) {
        if (auto* helper = FindHelper<PortalGearSkillHelper>(context, properties))
            helper->Network_TryCancelActivePortalAndResetCastCount(properties.SkillType());
        return;
    }
    Logger::LogError(loom::Format("Portal.OnDead: Cast Count ({0}) is not 0 or 1! Ignoring...", count));
}

// This getter and the next three follow the cached count, as in the magnetic pull. Expiry and
// cancelling cache a count of 0, which brings back the first cast's values.
float PortalGearSkillSO::GetCooldownDuration(const ISkillCallbacksContext& c,
                                             const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastCooldownDuration : _cooldownDuration;
}
const std::string& PortalGearSkillSO::GetAttackAnimation(const ISkillCallbacksContext& c,
                                                         const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastAttackAnimation : _attackAnimation;
}
float PortalGearSkillSO::GetAttackDuration(const ISkillCallbacksContext& c,
                                           const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastAttackDuration : _attackDuration;
}
float PortalGearSkillSO::GetAttackDelay(const ISkillCallbacksContext& c,
                                        const ISkillRuntimeProperties& p) const {
    return IsSecondCastFromPreviousState(c, p) ? _secondCastAttackDelay : _attackDelay;
}

// Ties the visuals to the networked values, so they follow a change of state and not a direct call
// from the attack code.
PortalGearSkillHelper::PortalGearSkillHelper() {
    _network_isActivated.OnChanged([this](bool, bool now) {
        if (now)
            Local_ShowPortalVisuals();
        else
            Local_HidePortalVisuals();
    });
    _network_teleportCount.OnChanged([this](int32_t before, int32_t now) {
        // Just an increase plays the effects, so setting the count back to 0 stays silent. A jump
        // from 3 to 5 in one change plays them once.
        if (now > before) Local_OnTeleportToPortal();
    });
}

int32_t PortalGearSkillHelper::EncodeCoordinate(float value) {
    const float scaled = value * 999.99994f;
    return static_cast<int32_t>(value < 0.0f ? scaled - 0.5f : scaled + 0.5f);
}

loom::Vector3 PortalGearSkillHelper::BeforeTeleportPosition() const {
    return {DecodeCoordinate(_network_beforeTeleportX), DecodeCoordinate(_network_beforeTeleportY),
            DecodeCoordinate(_network_beforeTeleportZ)};
}

// Gives the networked fields a known start: no portal, no teleports and no end tick.
void PortalGearSkillHelper::OnBeforeSpawned(Agents::PlayerAgent* playerAgent, ESkillType skillType) {
    SetPlayerAndSlot(playerAgent, skillType);
    _network_isActivated = false;
    _network_teleportCount = 0;
    _network_beforeTeleportX = 0;
    _network_beforeTeleportY = 0;
    _network_beforeTeleportZ = 0;
    _network_maxLiveTimeEndTick = 0;
}

// Moves the portal to the caster before switching it on, so the visuals appear in the new place.
// The transform then stays there as the target of the second cast.
void PortalGearSkillHelper::Network_ActivatePortal() {
    if (Agents::PlayerAgent* player = PlayerAgent())
        transform()->SetPosition(player->transform()->position());
    _network_isActivated = true;
    const auto* skill = SkillSO<PortalGearSkillSO>();
    // Without a skill definition the live time falls back to 120, the same as the definition's
    // default.
    _network_maxLiveTimeEndTick = CurrentTick() + Ticks(skill ? skill->PortalMaxLiveTime() : 120.0f);
}

// Takes the caster's position from before the move. The coordinates are written before the count
// goes up, because the handler for the count reads them to place the departure effect.
void PortalGearSkillHelper::Network_OnTeleportToPortal(loom::Vector3 previousPosition) {
    _network_beforeTeleportX = EncodeCoordinate(previousPosition.x);
    _network_beforeTeleportY = EncodeCoordinate(previousPosition.y);
    _network_beforeTeleportZ = EncodeCoordinate(previousPosition.z);
    _network_isActivated = false;
    _network_teleportCount = _network_teleportCount + 1;
}

// Looks up the slot's state on the helper's own player and passes it to the overload that does the
// work.
void PortalGearSkillHelper::Network_TryCancelActivePortalAndResetCastCount(ESkillType skillType) {
    Network_TryCancelActivePortalAndResetCastCount(
        *GearSkillUtilities::GetSkillNetworkState(PlayerAgent(), skillType));
}

void PortalGearSkillHelper::Network_TryCancelActivePortalAndResetCastCount(
    Core::Skills::ISkillNetworkState& networkState) {
    _network_isActivated = false;
    networkState.SetCastCount(0);
    // Caches the reset count for the timing getters; otherwise the next cast would place a portal
    // with the second cast's timings.
    networkState.CacheCurrentStateIntoPreviousState();
}

// Expires a portal nobody used. With an end tick of 700, tick 699 does nothing and 700 or later
// cancels. A teleport has already cleared the flag, so its leftover end tick has no effect.
void PortalGearSkillHelper::Network_CheckMaxLiveTimeOnTick() {
    if (!_network_isActivated) return;
    if (CurrentTick() >= Stored(_network_maxLiveTimeEndTick))
        Network_TryCancelActivePortalAndResetCastCount(SkillType());
}

void PortalGearSkillHelper::Local_ShowPortalVisuals() {
    // Just the visual's object is toggled. The helper's own object stays active, so its tick
    // checks go on while no portal is showing.
    if (auto* visual = _visualParentTransform.Get()) visual->gameObject()->SetActive(true);
}

void PortalGearSkillHelper::Local_HidePortalVisuals() {
    if (auto* visual = _visualParentTransform.Get()) visual->gameObject()->SetActive(false);
}

void PortalGearSkillHelper::Local_OnTeleportToPortal() {
    // Counted before the checks below, so it goes up even when no effect can be shown.
    ++_local_teleportVisualsPlayed;
    const auto* skill = SkillSO<PortalGearSkillSO>();
    ObjectCache* cache = Global::ObjectCache();
    if (!skill || !cache) return;
    // The departure effect goes to the decoded old position and the arrival effect to the portal
    // itself. They are fetched separately, so one that is missing does not hold back the other,
    // and each goes back to the cache after the delay.
    if (loom::GameObject* before = cache->Get(skill->BeforeTeleportVFXPrefab(), true, true)) {
        before->transform()->SetPosition(BeforeTeleportPosition());
        cache->ReturnDeferred(before, skill->TeleportVFXDestroyDelay());
    }
    if (loom::GameObject* after = cache->Get(skill->AfterTeleportVFXPrefab(), true, true)) {
        after->transform()->SetPosition(transform()->position());
        cache->ReturnDeferred(after, skill->TeleportVFXDestroyDelay());
    }
}

}  // namespace Quillmoor::Weapons
