/*
 * Runs an agent's weapons in a networked simulation. Networked slots hold the primary, augment,
 * default and active weapon, and a local weapon model is built from the active one. Trigger input
 * goes to that model, whose fire events come back here to spawn projectiles and raise a networked
 * fire count; changes of that count and of the active weapon drive the visuals. A change of active
 * weapon goes through one setter that resets state, rebuilds the model and raises a set count,
 * which tells a simulating peer when its model is stale. The local controller, the services and
 * the runtime context must be set up on spawn, in that order, before a model can exist.
 */
#include "weapons/controller/AgentWeaponController.h"

#include <cmath>
#include <cstdio>

#include "agents/Agent.h"
#include "agents/AgentDirection.h"
#include "agents/IPlayerAgent.h"
#include "agents/player/Move.h"
#include "agents/player/PlayerAgent.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/settings/ApplicationSettings.h"
#include "core/util/DirectionHelper.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/instances/WeaponInstances.h"

namespace Quillmoor::Weapons {

using Core::Weapons::NetworkGearInstance;
using Core::Weapons::WeaponFireEvent;
using Core::Weapons::WeaponProperties;

namespace {

// Vectors no longer than this count as having no direction; dividing by such a length would blow
// up rounding noise.
constexpr float kMinDirectionLength = 0.00001f;

// (3, 4) has length 5 and becomes (0.6, 0.8). A zero vector comes back as zero, so callers can
// treat zero as "no aim".
loom::Vector2 NormalizedOrZero(loom::Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length <= kMinDirectionLength) return {0.0f, 0.0f};
    return {v.x / length, v.y / length};
}

// Positive degrees turn counter-clockwise: (1, 0) by 90 degrees becomes (0, 1).
loom::Vector2 Rotate(loom::Vector2 v, float degrees) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

AgentWeaponController::AgentWeaponController() {
    _network_activeWeapon.OnChanged(
        [this](const NetworkGearInstance&, const NetworkGearInstance&) { OnNetworkActiveWeaponChanged(); });
    // Setting the same weapon again leaves the gear value unchanged; the set count still changes,
    // so the visuals are refreshed through the same handler.
    _network_setActiveWeaponCount.OnChanged([this](int32_t, int32_t) { OnNetworkActiveWeaponChanged(); });
    _network_fireCount.OnChanged([this](int32_t, int32_t) { OnFireCountChanged(); });
}

// Life cycle

void AgentWeaponController::OnBeforeSpawned() {
    // Fills the slots in order of dependence: default copies primary and active copies default, so
    // reordering these lines would copy old values. The primary starts as the fallback weapon at
    // level 0 without an instance, which means there is an active weapon even if nobody chooses
    // one.
    _network_primaryWeapon = NetworkGearInstance::Create(FALLBACK_PRIMARY_WEAPON_ID, 0, 0);
    _network_augmentSkillWeapon = NetworkGearInstance::Empty();
    _network_defaultActiveWeapon = _network_primaryWeapon.Get();
    _network_activeWeapon = _network_defaultActiveWeapon.Get();
    _network_fireCount = 0;
    _network_setActiveWeaponCount = 0;
    _network_tickToSetPrimaryWeaponAsActive = NO_SWITCH_BACK_TICK;
    if (auto* services = Services()) services->OnBeforeSpawned(_agent.Get(), _isVisualsOnly);
}

void AgentWeaponController::OnSpawned(bool) {
    // Kept for Network_OnFireEvent, which uses it to decide whether to publish the shot.
    _local_hasStateAuthority = HasStateAuthority();
    // Emptied before the new local controller gets access to the list, so that prefab indices of
    // an earlier spawn cannot be mixed with new ones.
    _local_RuntimeProjectilePrefabList.clear();
    Local_InitLocalController();
    // A display-only agent gets its primary weapon, the toggle service's display listener and
    // nothing more. Returning here leaves the runtime context unset, and without it
    // Local_CreateWeaponModel builds no model.
    if (_isVisualsOnly) {
        Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
        AgentWeaponServicesDependencies dependencies;
        dependencies.Toggle.LocalControllerGetter = [this] {
            return static_cast<Service::ILocalWeaponDisplay*>(_localController.get());
        };
        if (auto* services = Services()) services->OnSpawned(std::move(dependencies), true);
        return;
    }
    Local_InitializeAgentWeaponServicesOnSpawn();
    // The weapon model converts its times with the runner's tick rate; 60 stands in when there is
    // no runner. The context has to exist before the first weapon is set below.
    _local_weaponRuntimeContext =
        std::make_unique<Core::Weapons::WeaponRuntimeContext>(runner() ? runner()->tickRate() : 60);
    _localController->Local_UpdateVisualsAndDataFromCachedWeaponProperties();
    // The direction component keeps a callback into this object, so OnDespawned has to remove it
    // again.
    if (auto* direction = _agentDirection.Get())
        direction->Network_TryAddFreezeDirectionSource(Agents::EFreezeDirectionSource::WeaponController,
                                                       [this] { return Network_RequiresFreezeDirection(); });
    if (!IsProxy()) {
        // Sets the primary weapon over itself. OnBeforeSpawned stored it with instance 0; this
        // pass spawns its weapon instance and sets the main skill, and making it active then
        // builds the first model. Proxies receive the result through the network instead.
        const NetworkGearInstance primary = _network_primaryWeapon;
        Network_SetNewPrimaryWeaponAndMainSkill(primary.BaseWeaponID(), primary.Level());
        Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
    }
}

void AgentWeaponController::OnDespawned() {
    if (auto* direction = _agentDirection.Get())
        direction->Network_TryRemoveFreezeDirectionSource(Agents::EFreezeDirectionSource::WeaponController);
    // Clearing the list alone would forget the connections without ending them, so each is
    // disconnected first.
    for (auto& [signal, connection] : _local_forwarding) signal->Disconnect(connection);
    _local_forwarding.clear();
    _localNetwork_activeWeapon.reset();
}

void AgentWeaponController::Local_InitLocalController() {
    // The entries point at signals inside the current local controller. They must be disconnected
    // before the assignment below destroys it, or the pointers would dangle.
    for (auto& [signal, connection] : _local_forwarding) signal->Disconnect(connection);
    _local_forwarding.clear();
    _localController = std::make_unique<LocalAgentWeaponController>();
    _localController->IsVisualOnly = _isVisualsOnly;
    // Most of these are getters rather than values: the spawner, displays, authority and services
    // are looked up at the time of use, so they may appear or change after this setup. The active
    // weapon's properties are the exception, read once here and null before spawn.
    _localController->WithAgent(_agent.Get())
        .WithProjectileSpawner([this]() -> Core::Projectiles::ProjectileSpawner* {
            AgentWeaponServices* services = Services();
            return services && services->Spawner() ? services->Spawner()->GetCurrentSpawner() : nullptr;
        })
        .WithGearController(_gearController)
        .WithWeaponDisplay([this] { return _weaponDisplay.Get(); })
        .WithIsoCatDisplay([this]() -> Agents::ICatDisplay* {
            auto* player = dynamic_cast<Agents::IPlayerAgent*>(_agent.Get());
            return player ? player->CatDisplay() : nullptr;
        })
        .WithCooldownBar([this] { return _cooldownBar.Get(); })
        .WithInputAuthority([this] { return InputAuthorityPlayer(); })
        .WithHasInputAuthority([this] { return IsSpawned() && HasInputAuthority(); })
        .WithServices([this] { return Services(); })
        .WithRuntimeProjectilePrefabList([this] { return &_local_RuntimeProjectilePrefabList; })
        .WithActiveWeaponProperties(IsSpawned() ? ActiveWeaponProperties() : nullptr);
    // Re-raises a local controller signal on this object's own signal of the same name. Listeners
    // can therefore stay connected here while the local controller is replaced, and the stored
    // pair lets the next setup or the despawn undo the link.
    auto forward = [this](loom::Signal<>& from, loom::Signal<>& to) {
        _local_forwarding.emplace_back(&from, from.Connect([&to] { to.Raise(); }));
    };
    forward(_localController->Local_OnUpdateWeaponDisplayEvent, Local_OnUpdateWeaponDisplayEvent);
    forward(_localController->Local_OnWeaponFiredEvent, Local_OnWeaponFiredEvent);
    forward(_localController->Local_OnEnterWindupStateEvent, Local_OnEnterWindupStateEvent);
    forward(_localController->Local_OnExitWindupStateEvent, Local_OnExitWindupStateEvent);
}

// Hands the services their links back to this controller. They are lambdas evaluated on demand
// because agent, services and weapon model can each be missing or replaced later; the null checks
// inside cover those times.
void AgentWeaponController::Local_InitializeAgentWeaponServicesOnSpawn() {
    AgentWeaponServices* services = Services();
    if (!services) return;
    AgentWeaponServicesDependencies d;
    auto states = [this]() -> Agents::CharacterStateManager* {
        Agents::Agent* agent = _agent.Get();
        return agent ? &agent->GetCharacterStateManager() : nullptr;
    };
    d.ActiveWeaponNetworkState.CharacterStateManagerGetter = states;
    d.ActiveWeaponNetworkState.LocalControllerGetter = [this] { return _localController.get(); };
    d.ActiveWeaponNetworkState.ProjectileNetworkStateServiceGetter = [this] {
        AgentWeaponServices* s = Services();
        return s ? s->Projectile() : nullptr;
    };
    // Two layers on purpose: the service calls the getter to obtain a handler, then calls that
    // handler on a change. The windup and charge-count entries below work alike.
    d.ActiveWeaponNetworkState.Network_OnIsTriggerPressedChangedGetter = [this] {
        return Service::WeaponNetworkStateServiceDependencies::BoolHandler(
            [this](bool v) { Network_OnIsTriggerPressedChanged(v); });
    };
    d.ActiveWeaponNetworkState.Network_OnIsInWindupStateChangedGetter = [this] {
        return Service::WeaponNetworkStateServiceDependencies::BoolHandler(
            [this](bool v) { Network_OnIsInWindupStateChanged(v); });
    };
    d.ActiveWeaponNetworkState.Network_OnChargeCountChangedGetter = [this] {
        return Service::WeaponNetworkStateServiceDependencies::IntHandler(
            [this](int32_t v) { Network_OnChargeCountChanged(v); });
    };
    d.EnergyPack.CharacterStateManagerGetter = states;
    d.EnergyPack.LocalControllerGetter = [this] {
        return static_cast<Service::ILocalEnergyPackListener*>(_localController.get());
    };
    // Reports pressed only if the whole chain from services to network state exists, so a missing
    // link reads as a released trigger.
    d.EnergyPack.IsTriggerPressedGetter = [this] {
        AgentWeaponServices* s = Services();
        return s && s->ActiveWeapon() && s->ActiveWeapon()->NetworkState() &&
               s->ActiveWeapon()->NetworkState()->Trigger().IsPressed();
    };
    // The delay belongs to the weapon in hand and is read anew at each call, so a weapon switch
    // takes effect without further wiring; with no weapon it is 0.
    d.EnergyPack.EnergyRegenerationDelayDurationGetter = [this] {
        return _localNetwork_activeWeapon
                   ? _localNetwork_activeWeapon->Properties()->Energy().RegenerationDelayDuration()
                   : 0.0f;
    };
    d.Toggle.LocalControllerGetter = [this] {
        return static_cast<Service::ILocalWeaponDisplay*>(_localController.get());
    };
    d.Toggle.ActiveSkillShotGetter = [this] { return ActiveSkillType(); };
    // The spawner passes an integer first that is not needed here; only the context goes on to
    // Network_InvokeCallback.
    d.Spawner.Network_OnInvokeCallbackEventGetter = [this] {
        return Service::ProjectileSpawnerServiceDependencies::CallbackHandler(
            [this](int, const Core::Projectiles::ProjectileSpawner::CallbackContext& context) {
                Network_InvokeCallback(context);
            });
    };
    d.Projectile.CharacterStateManagerGetter = states;
    services->OnSpawned(std::move(d), false);
}

void AgentWeaponController::OnFixedUpdate() {
    if (IsProxy()) return;
    // The model must match the networked weapon before it ticks, or this tick would simulate a
    // weapon that has since been replaced. The services' late update follows the weapon so that it
    // sees the results of the same tick.
    Network_EnsureActiveWeaponModel();
    if (_localNetwork_activeWeapon) _localNetwork_activeWeapon->OnFixedUpdate();
    if (auto* services = Services()) services->OnLateFixedUpdate();
    const int32_t switchBack = _network_tickToSetPrimaryWeaponAsActive;
    // Ends a temporary default weapon. The stored tick is cleared before the switch, which marks
    // the timer as used.
    if (switchBack != NO_SWITCH_BACK_TICK && CurrentTick() == switchBack) {
        _network_tickToSetPrimaryWeaponAsActive = NO_SWITCH_BACK_TICK;
        Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
    }
}

void AgentWeaponController::OnRender() {
    if (auto* services = Services()) services->OnRender();
}

// Helpers

int32_t AgentWeaponController::CurrentTick() const {
    // Without a runner time stands at tick 0.
    return runner() ? runner()->tick() : 0;
}

loom::net::PlayerRef AgentWeaponController::InputAuthorityPlayer() const {
    return IsSpawned() ? inputAuthority() : loom::net::PlayerRef::None();
}

bool AgentWeaponController::IsPlayer() const {
    return dynamic_cast<Agents::PlayerAgent*>(_agent.Get()) != nullptr;
}

bool AgentWeaponController::IsAnySkillActive() const {
    return ActiveSkillType().has_value();
}

std::optional<ESkillType> AgentWeaponController::ActiveSkillType() const {
    // An installed getter decides alone, even when it answers "none". Without one, the skill input
    // can only tell that some skill is active, which is then reported as the main skill.
    if (ActiveSkillTypeGetter) return ActiveSkillTypeGetter();
    if (_skillInput && _skillInput->Network_IsAnySkillActive()) return ESkillType::MainSkill;
    return std::nullopt;
}

CharacterBuffController* AgentWeaponController::BuffController() const {
    Agents::Agent* agent = _agent.Get();
    return agent ? agent->GetComponent<CharacterBuffController>() : nullptr;
}

void AgentWeaponController::PostAgentSound(const std::string& name) const {
    if (Agents::Agent* agent = _agent.Get()) agent->Local_PostSoundEvent(name);
}

// True for presentation that should happen once. A tick that is simulated again after a correction
// is not a forward tick, so sounds and effects tied to it would otherwise repeat. With no runner
// the call counts as forward.
bool AgentWeaponController::Network_ShouldPresentReaction() const {
    if (!LocalAgentWeaponController::Presents()) return false;
    return !runner() || runner()->isForward();
}

// Resolves the networked slot, not the local model, so it also works on proxies, which have no
// model. An installed WeaponPropertiesOf takes precedence over the shared lookup; an empty slot
// gives null.
std::shared_ptr<const WeaponProperties> AgentWeaponController::ActiveWeaponProperties() const {
    const NetworkGearInstance active = _network_activeWeapon;
    if (active.IsEmpty()) return nullptr;
    if (WeaponPropertiesOf) return WeaponPropertiesOf(active);
    return Core::Weapons::GetWeaponProperties(active);
}

// Input

void AgentWeaponController::Network_OnPrimaryFirePressed() {
    Network_EnsureActiveWeaponModel();
    // An active skill blocks the trigger. The toggle state is not tested here because the model
    // holds that test as its external press condition, set in Local_CreateWeaponModel.
    if (!_localNetwork_activeWeapon || IsAnySkillActive()) return;
    _localNetwork_activeWeapon->PressTrigger();
}

void AgentWeaponController::Network_OnPrimaryFireHeld() {
    Network_EnsureActiveWeaponModel();
    // Unlike a press, holding tests the toggle state directly, so a weapon that is disabled while
    // the trigger is down stops receiving hold input.
    if (!_localNetwork_activeWeapon || IsAnySkillActive() || !ActiveWeaponCanPressTriggerCondition()) return;
    _localNetwork_activeWeapon->HoldTrigger();
}

void AgentWeaponController::Network_OnPrimaryFireReleased() {
    Network_EnsureActiveWeaponModel();
    // No toggle test here: a trigger pressed before the weapon was disabled can still be released.
    if (!_localNetwork_activeWeapon || IsAnySkillActive()) return;
    _localNetwork_activeWeapon->ReleaseTrigger();
}

void AgentWeaponController::Network_OnShootDisabled() {
    AgentWeaponServices* services = Services();
    // Clears the networked trigger state but keeps the weapon model, so shooting can resume
    // without a rebuild.
    if (services && services->ActiveWeapon()) services->ActiveWeapon()->Network_ResetNetworkState();
}

std::optional<uint16_t> AgentWeaponController::Network_PrimaryWeaponID() const {
    const NetworkGearInstance primary = _network_primaryWeapon;
    if (primary.IsEmpty()) return std::nullopt;
    return primary.BaseWeaponID();
}

bool AgentWeaponController::IsInWindupState() const {
    if (!_localNetwork_activeWeapon) return false;
    // No null check is needed on the network state, since Local_CreateWeaponModel does not build a
    // model without one.
    return _localNetwork_activeWeapon->NetworkState()->Trigger().IsInWindupState();
}

void AgentWeaponController::Network_OnCollectPressed() {
    AgentWeaponServices* services = Services();
    if (!services || !services->Toggle()) return;
    // Pressing collect withdraws two sources, the one enabling the active weapon and the one
    // disabling the collection gun. Network_OnCollectReleased adds the same two back under the
    // same source number 0, so the pair must stay matched.
    services->Toggle()->Network_RemoveToggleSource(EWeaponToggleTarget::ActiveWeaponEnable, 0);
    services->Toggle()->Network_RemoveToggleSource(EWeaponToggleTarget::CollectionGunDisable, 0);
}

void AgentWeaponController::Network_OnCollectReleased() {
    if (!IsSpawned()) return;
    AgentWeaponServices* services = Services();
    if (!services || !services->Toggle()) return;
    services->Toggle()->Network_AddToggleSource(EWeaponToggleTarget::ActiveWeaponEnable, 0);
    services->Toggle()->Network_AddToggleSource(EWeaponToggleTarget::CollectionGunDisable, 0);
}

// The source number tells apart the parties that disable the weapons; RemoveDisableSource has to
// be called with the same number to undo this.
void AgentWeaponController::AddDisableSource(uint8_t source) {
    AgentWeaponServices* services = Services();
    if (services && services->Toggle())
        services->Toggle()->Network_AddToggleSource(EWeaponToggleTarget::AllWeaponsDisable, source);
}

void AgentWeaponController::RemoveDisableSource(uint8_t source) {
    AgentWeaponServices* services = Services();
    if (services && services->Toggle())
        services->Toggle()->Network_RemoveToggleSource(EWeaponToggleTarget::AllWeaponsDisable, source);
}

// Slots

uint16_t AgentWeaponController::Network_AugmentSkillWeaponID() const {
    const NetworkGearInstance augment = _network_augmentSkillWeapon;
    // 0 stands for "no augment weapon". The level getter below also returns 0 in that case, but 0
    // can be a real level as well, so test the ID to find out whether the slot is filled.
    return augment.IsEmpty() ? 0 : augment.BaseWeaponID();
}

uint8_t AgentWeaponController::Network_AugmentSkillWeaponLevel() const {
    const NetworkGearInstance augment = _network_augmentSkillWeapon;
    return augment.IsEmpty() ? 0 : augment.Level();
}

void AgentWeaponController::Network_SetNewPrimaryWeaponAndMainSkill(uint16_t weaponID, uint8_t level) {
    // Instance 0 means "no instance" and is kept for display-only agents and when the instance
    // service is missing. The setter for the active weapon skips its equip and unequip calls for
    // it.
    uint16_t instance = 0;
    AgentWeaponServices* services = Services();
    if (!_isVisualsOnly && services && services->WeaponInstances())
        instance = services->WeaponInstances()->Network_SpawnPrimaryWeaponInstance();
    // The slot is written first because the skill is then read from the weapon in that slot.
    Network_SetPrimaryWeapon(weaponID, level, instance);
    Network_SetMainSkillFromPrimaryWeapon();
}

void AgentWeaponController::Network_SetPrimaryWeapon(uint16_t weaponID, uint8_t level, uint16_t instanceID) {
    // ID 0 is replaced by the fallback weapon, so this method cannot leave the primary slot empty.
    // Network_SetAugmentSkillWeapon differs: there 0 empties the slot.
    if (weaponID == 0) {
        loom::Log::Info(
            loom::Format("AgentWeaponController.SetPrimaryWeapon: Empty ID received! Assuming has no save "
                         "data, setting to {0} as "
                         "fallback.",
                         static_cast<int>(FALLBACK_PRIMARY_WEAPON_ID)));
        weaponID = FALLBACK_PRIMARY_WEAPON_ID;
    }
    if (IsPlayer())
        loom::Log::Info(
            loom::Format("Network_SetPrimaryWeaponAndUpdateVisuals: playerID: {0}, BaseWeaponID: {1}",
                         InputAuthorityPlayer().ToString(), static_cast<int>(weaponID)));
    _network_primaryWeapon = NetworkGearInstance::Create(weaponID, level, instanceID);
}

void AgentWeaponController::Network_SetMainSkillFromPrimaryWeapon() {
    const NetworkGearInstance primary = _network_primaryWeapon;
    if (_isVisualsOnly || primary.IsEmpty() || !_skillController) return;
    auto properties =
        WeaponPropertiesOf ? WeaponPropertiesOf(primary) : Core::Weapons::GetWeaponProperties(primary);
    // A weapon without a main skill changes nothing here; the skill controller keeps what it had.
    if (properties && properties->MainSkill().HasSkill())
        _skillController->Network_SetSkill(ESkillType::MainSkill, properties->MainSkill().SkillID());
}

void AgentWeaponController::Network_SetNewAugmentSkillWeaponAndAugmentSkill(uint16_t weaponID,
                                                                            uint8_t level) {
    // Tells the local player's interface, on the peer with input authority, whether an augment
    // weapon is now equipped. It is published for ID 0 too, with false, which is why it stands
    // before the early return.
    if (IsSpawned() && HasInputAuthority()) {
        if (auto* hub = MessageHubSingleton::Instance())
            hub->Publish(Quillmoor::LocalPlayerEquppiedAugmentWeaponEvent{weaponID != 0});
    }
    if (weaponID == 0) {
        loom::Log::Info(
            loom::Format("Network_SetAugmentSkillWeaponAndUpdateVisuals: playerID: {0}, set as EMPTY",
                         InputAuthorityPlayer().ToString()));
        _network_augmentSkillWeapon = NetworkGearInstance::Empty();
        return;
    }
    // As with the primary weapon: spawn the instance, store it in the slot, then take the skill
    // from the slot.
    uint16_t instance = 0;
    AgentWeaponServices* services = Services();
    if (!_isVisualsOnly && services && services->WeaponInstances())
        instance = services->WeaponInstances()->Network_SpawnSecondaryWeaponInstance();
    Network_SetAugmentSkillWeapon(weaponID, level, instance);
    Network_SetAugmentSkillFromAugmentWeapon();
}

void AgentWeaponController::Network_SetAugmentSkillWeapon(uint16_t weaponID, uint8_t level,
                                                          uint16_t instanceID) {
    // Before spawn the call is allowed, so that a value can be prepared; afterwards a proxy must
    // not write networked state.
    if (IsSpawned() && IsProxy()) return;
    if (weaponID == 0) {
        loom::Log::Info(loom::Format("Network_SetAugmentSkillWeapon: playerID: {0}, set as EMPTY",
                                     InputAuthorityPlayer().ToString()));
        _network_augmentSkillWeapon = NetworkGearInstance::Empty();
        return;
    }
    loom::Log::Info(loom::Format("Network_SetAugmentSkillWeapon: playerID: {0}, BaseWeaponID: {1}",
                                 InputAuthorityPlayer().ToString(), static_cast<int>(weaponID)));
    _network_augmentSkillWeapon = NetworkGearInstance::Create(weaponID, level, instanceID);
}

void AgentWeaponController::Network_SetAugmentSkillFromAugmentWeapon() {
    const NetworkGearInstance augment = _network_augmentSkillWeapon;
    if (_isVisualsOnly || augment.IsEmpty() || !_skillController) return;
    auto properties =
        WeaponPropertiesOf ? WeaponPropertiesOf(augment) : Core::Weapons::GetWeaponProperties(augment);
    // The augment skill comes from the augment weapon's own properties; a weapon without one
    // leaves the skill controller as it was.
    if (properties && properties->AugmentSkill().HasSkill())
        _skillController->Network_SetSkill(ESkillType::AugmentSkill, properties->AugmentSkill().SkillID());
}

// Rejects an empty weapon and keeps the previous default. The false result lets callers stop
// before they make the old default active by mistake.
bool AgentWeaponController::Network_SetDefaultActiveWeapon(const NetworkGearInstance& gear) {
    if (gear.IsEmpty()) {
        loom::Log::Error(
            loom::Format("Network_SetDefaultActiveWeaponAndUpdateVisuals: playerID: {0}, EMPTY. Ignoring...",
                         InputAuthorityPlayer().ToString()));
        return false;
    }
    _network_defaultActiveWeapon = gear;
    return true;
}

void AgentWeaponController::Network_PermanentlySetDefaultActiveWeapon(uint16_t weaponID, uint8_t level,
                                                                      uint16_t instanceID) {
    // ID 0 becomes an empty gear value, which the setter refuses with an error, so the default
    // stays as it was.
    Network_SetDefaultActiveWeapon(weaponID == 0 ? NetworkGearInstance::Empty()
                                                 : NetworkGearInstance::Create(weaponID, level, instanceID));
}

void AgentWeaponController::Network_TemporarilySetDefaultActiveWeapon(uint16_t weaponID, uint8_t level,
                                                                      uint16_t instanceID, float duration) {
    const bool ok = Network_SetDefaultActiveWeapon(
        weaponID == 0 ? NetworkGearInstance::Empty()
                      : NetworkGearInstance::Create(weaponID, level, instanceID));
    // Written as "not greater than zero" so that a NaN duration is turned away along with zero and
    // negative ones. In those cases no switch back is scheduled by this call.
    if (!ok || !(duration > 0.0f)) return;
    const int32_t tickRate = runner() ? runner()->tickRate() : 60;
    // Rounded up so that the weapon lasts at least the requested time: 0.51 s at 60 ticks per
    // second is 30.6, hence 31 ticks, and a call at tick 100 switches back at tick 131.
    // OnFixedUpdate performs the switch.
    const int32_t ticks = static_cast<int32_t>(std::ceil(duration * static_cast<float>(tickRate)));
    _network_tickToSetPrimaryWeaponAsActive = CurrentTick() + ticks;
}

void AgentWeaponController::Network_SetPrimaryWeaponAsDefaultAndActiveWeapon() {
    if (!Network_SetDefaultActiveWeapon(_network_primaryWeapon)) return;
    Network_SetDefaultActiveWeaponAsActiveWeapon();
}

void AgentWeaponController::Network_SetAugmentSkillWeaponAsDefaultAndActiveWeapon() {
    if (!Network_SetDefaultActiveWeapon(_network_augmentSkillWeapon)) return;
    Network_SetDefaultActiveWeaponAsActiveWeapon();
}

// Toggles on the default weapon, not on the active one, which a skill may have replaced for a
// while. With primary 5 and augment 9, a default of 5 goes to 9, and a default of 9 goes back to
// 5. If the primary is the default and there is no augment, nothing happens.
void AgentWeaponController::Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon() {
    const NetworkGearInstance current = _network_defaultActiveWeapon;
    const NetworkGearInstance primary = _network_primaryWeapon;
    const bool noAugment = _network_augmentSkillWeapon.Get().IsEmpty();
    const uint16_t a = current.IsEmpty() ? 0 : current.BaseWeaponID();
    const uint16_t b = primary.IsEmpty() ? 0 : primary.BaseWeaponID();
    if (a == b && noAugment) return;
    if (a != b) {
        Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
        return;
    }
    Network_SetAugmentSkillWeaponAsDefaultAndActiveWeapon();
}

void AgentWeaponController::Network_SetDefaultActiveWeaponAsActiveWeapon() {
    Network_SetActiveWeapon_ResetNetworkState_SetupCallbacks_UpdateVisualsAndData(
        _network_defaultActiveWeapon);
}

// Sets the active weapon to itself. The weapon stays the same, but the full path resets its
// trigger state and builds a new model.
void AgentWeaponController::Network_ForceResetActiveWeapon() {
    Network_SetActiveWeapon_ResetNetworkState_SetupCallbacks_UpdateVisualsAndData(_network_activeWeapon);
}

void AgentWeaponController::Network_SetAugmentSkillWeaponAsActiveWeapon() {
    // The default slot is left alone here, so Network_OnBeforeSkillEnded can return to the weapon
    // used before.
    if (_network_augmentSkillWeapon.Get().IsEmpty()) {
        loom::Log::Error("AgentWeaponController: Augment Skill is empty, cannot set as active weapon.");
        return;
    }
    Network_SetActiveWeapon_ResetNetworkState_SetupCallbacks_UpdateVisualsAndData(
        _network_augmentSkillWeapon);
}

// The one path by which this controller changes the active weapon after its initial value. The
// steps depend on each other: store the weapon, resolve its properties, clear the shared trigger
// state, drop the old model, build the new one, refresh the visuals, tell the weapon instances and
// raise the set count.
void AgentWeaponController::Network_SetActiveWeapon_ResetNetworkState_SetupCallbacks_UpdateVisualsAndData(
    const NetworkGearInstance& gear) {
    if (IsSpawned() && IsProxy()) return;
    // Kept because the slot is about to be overwritten and the old instance still has to be told
    // that it was put away.
    const NetworkGearInstance old = _network_activeWeapon;
    const NetworkGearInstance fresh = gear;  // `gear` may be a slot this overwrites
    if (IsPlayer())
        loom::Log::Info(loom::Format("Network_SetActiveWeapon: playerID: {0}, BaseWeaponID: {1}",
                                     InputAuthorityPlayer().ToString(),
                                     static_cast<int>(fresh.IsEmpty() ? 0 : fresh.BaseWeaponID())));
    _network_activeWeapon = fresh;
    // Must follow the write above, since it reads the active slot.
    std::shared_ptr<const WeaponProperties> properties = ActiveWeaponProperties();
    // A display-only agent needs the new look and nothing else; it has no trigger state, model or
    // instance to update.
    if (_isVisualsOnly) {
        if (_localController) _localController->Local_UpdateVisualsOnlyFromActiveWeapon(properties);
        return;
    }
    AgentWeaponServices* services = Services();
    Service::WeaponNetworkStateService* state = services ? services->ActiveWeapon() : nullptr;
    // Network state belongs to the service, not to the model, so it survives a change of weapon.
    // Without this reset the new weapon would start with the old one's trigger, windup or charge.
    if (state) state->Network_ResetNetworkState();
    // The old model gets its OnDestroy call while it still exists; the reset then frees it.
    if (_localNetwork_activeWeapon) _localNetwork_activeWeapon->OnDestroy();
    _localNetwork_activeWeapon.reset();
    Local_CreateWeaponModel(properties);
    if (_localController) _localController->Local_UpdateVisualsAndDataFromActiveWeapon(properties);
    if (Service::WeaponInstanceService* instances = services ? services->WeaponInstances() : nullptr) {
        // Put away first, then equip. On a forced reset old and new are the same instance, which
        // then receives both calls in that order and ends up equipped.
        Service::WeaponInstanceHelper* helper = nullptr;
        if (old.InstanceID() != 0 && instances->Network_TryGetWeaponInstance(old.InstanceID(), helper))
            helper->Network_OnUnequipAsActiveWeapon();
        if (fresh.InstanceID() != 0 && instances->Network_TryGetWeaponInstance(fresh.InstanceID(), helper))
            helper->Network_OnEquipAsActiveWeapon();
    }
    // Raised even when the weapon is unchanged, so other peers notice a repeated set. The local
    // copy is updated with it to mark the model as current; otherwise
    // Network_EnsureActiveWeaponModel would rebuild it straight away.
    _network_setActiveWeaponCount = _network_setActiveWeaponCount + 1;
    _local_modelSetActiveWeaponCount = _network_setActiveWeaponCount;
}

void AgentWeaponController::Local_CreateWeaponModel(std::shared_ptr<const WeaponProperties> properties) {
    AgentWeaponServices* services = Services();
    Service::WeaponNetworkStateService* state = services ? services->ActiveWeapon() : nullptr;
    // Dropped before the checks, so that a failed build leaves no model rather than that of
    // another weapon. Input methods and the fixed update test for that.
    _localNetwork_activeWeapon.reset();
    if (!properties || !state || !state->NetworkState() || !_local_weaponRuntimeContext) return;
    _localNetwork_activeWeapon = std::make_unique<Core::Weapons::Weapon>(*_local_weaponRuntimeContext,
                                                                         state->NetworkState(), properties);
    // The callbacks capture this controller, which is sound because it owns the model and so
    // outlives it.
    _localNetwork_activeWeapon->OnFireEvent.Connect(
        [this](const WeaponFireEvent& e) { Network_OnFireEvent(e); });
    _localNetwork_activeWeapon->SetExternalCanPressTriggerCondition(
        [this] { return ActiveWeaponCanPressTriggerCondition(); });
    // The dry-shot sound is held back on repeated ticks, while the model itself still runs its
    // logic there.
    _localNetwork_activeWeapon->SetPressTriggerWhenNotEnoughEnergyCallback([this] {
        if (Network_ShouldPresentReaction()) PostAgentSound("Play_01007_Combat_DryShot");
    });
    // Energy applies to weapons held by real players; others get no pack. The pointer is wrapped
    // in a shared_ptr that owns nothing, so destroying the weapon does not delete the pack, and
    // the service has to outlive the weapon.
    if (InputAuthorityPlayer().IsRealPlayer() && services->EnergyPack() &&
        services->EnergyPack()->Instance()) {
        // The service owns the pack; the weapon only borrows it.
        _localNetwork_activeWeapon->SetEnergyPack(std::shared_ptr<Core::Weapons::IWeaponEnergyPack>(
            std::shared_ptr<void>(), services->EnergyPack()->Instance()));
    }
}

// A set of the active weapon this peer did not simulate (the state
// authority's, outside a tick, or undone by a correction) leaves the model
// of another weapon: the simulating peer follows the words before it ticks.
void AgentWeaponController::Network_EnsureActiveWeaponModel() {
    if (!IsSpawned() || IsProxy() || _isVisualsOnly || !_local_weaponRuntimeContext) return;
    // Compares set counts rather than weapons: a repeated set of the same weapon also calls for a
    // new model.
    if (_localNetwork_activeWeapon && _local_modelSetActiveWeaponCount == _network_setActiveWeaponCount)
        return;
    // Only the model is rebuilt. The network state is not reset and the count is not raised, since
    // both already hold the outcome of the set that this peer is catching up with.
    Local_CreateWeaponModel(ActiveWeaponProperties());
    _local_modelSetActiveWeaponCount = _network_setActiveWeaponCount;
}

void AgentWeaponController::Network_OnBeforeSkillStarted(ESkillType skillType) {
    // Starting the main skill cancels a shot in progress by resetting the weapon. Other skill
    // types leave the weapon running.
    if (skillType == ESkillType::MainSkill) Network_ForceResetActiveWeapon();
}

void AgentWeaponController::Network_OnBeforeSkillEnded() {
    // Returns to the default weapon, whichever weapon the skill had made active.
    Network_SetDefaultActiveWeaponAsActiveWeapon();
}

// Change callbacks

void AgentWeaponController::OnNetworkActiveWeaponChanged() {
    // Networked values exist before spawn, the local controller only once
    // Local_InitLocalController has run; until then there is nothing to refresh.
    if (!_localController) return;
    std::shared_ptr<const WeaponProperties> properties = ActiveWeaponProperties();
    if (_isVisualsOnly)
        _localController->Local_UpdateVisualsOnlyFromActiveWeapon(properties);
    else
        _localController->Local_UpdateVisualsAndDataFromActiveWeapon(properties);
}

void AgentWeaponController::OnFireCountChanged() {
    // Depends on the count having changed, not on its value, so proxies show a shot without
    // simulating the weapon.
    if (_localController) _localController->Local_OnFireEvent();
}

// Aim and geometry

loom::Vector2 AgentWeaponController::Network_GetLookDirection_Unnormalized() const {
    auto* direction = _agentDirection.Get();
    return direction ? direction->LocalNetwork_LookDirection_Unnormalized() : loom::Vector2{0.0f, 0.0f};
}

loom::Vector2 AgentWeaponController::Network_GetAimDirection_Unnormalized() const {
    auto* direction = _agentDirection.Get();
    return direction ? direction->LocalNetwork_AimDirection_Unnormalized() : loom::Vector2{0.0f, 0.0f};
}

loom::Vector2 AgentWeaponController::Network_GetActiveWeaponAimDirection_Normalized() const {
    if (!_localNetwork_activeWeapon) return {0.0f, 0.0f};
    const auto& fire = _localNetwork_activeWeapon->Properties()->Fire();
    // Look direction can be held by a freeze source such as the one registered in OnSpawned. A
    // weapon flagged to ignore the freeze takes the raw aim direction and can turn while firing.
    loom::Vector2 v = fire.IsIgnoreFreezeDirectionOnFire() ? Network_GetAimDirection_Unnormalized()
                                                           : Network_GetLookDirection_Unnormalized();
    // The snap to fixed directions comes before the final normalisation, which keeps a missing
    // direction at zero.
    if (fire.IsFixAimDirection()) v = DirectionHelper::GetFixedDirection_Normalized(v);
    return NormalizedOrZero(v);
}

loom::Vector3 AgentWeaponController::Network_GetProjectileSpawnCenter(bool fromGunPoint) const {
    if (fromGunPoint) {
        // There must be one gun point offset for each of the four direction indices. With another
        // number the index could run past the end, so the error is logged and the centre position
        // below is used.
        if (_gunPointWeaponPositions.size() == 4) {
            const int32_t quadrant =
                DirectionHelper::DirectionToIndex(Network_GetActiveWeaponAimDirection_Normalized());
            const loom::Vector3 own = transform()->position();
            const loom::Vector3 offset = _gunPointWeaponPositions[static_cast<size_t>(quadrant)];
            return {own.x + offset.x, own.y + offset.y, own.z + offset.z};
        }
        loom::Log::Error(
            "make sure _gunPointWeaponPositions has exactly 4 items , returning default projectile spawn "
            "center "
            "instead...");
    }
    // The centre is the weapon display if there is one, otherwise the agent's own position, moved
    // by the weapon's centre offset. The model's properties are preferred, and the active slot
    // serves when there is no model.
    loom::Vector3 center = _agentWeaponDisplay ? _agentWeaponDisplay->position() : transform()->position();
    std::shared_ptr<const WeaponProperties> properties =
        _localNetwork_activeWeapon ? _localNetwork_activeWeapon->Properties() : ActiveWeaponProperties();
    if (properties) {
        const loom::Vector2 offset = properties->Fire().CenterOffset();
        center.x += offset.x;
        center.y += offset.y;
    }
    return center;
}

loom::Vector3 AgentWeaponController::Network_GetTelegraphPosition() const {
    // With no weapon the reach is 0, which the overload below raises to LOB_MIN_DISTANCE.
    float reach = 0.0f;
    std::shared_ptr<const WeaponProperties> properties =
        _localNetwork_activeWeapon ? _localNetwork_activeWeapon->Properties() : ActiveWeaponProperties();
    if (properties) reach = properties->Telegraph().TelegraphDistance();
    return Network_GetTelegraphPosition(reach);
}

loom::Vector3 AgentWeaponController::Network_GetTelegraphPosition(float maxDistance) const {
    auto* direction = _agentDirection.Get();
    loom::Vector2 target =
        direction ? direction->LocalNetwork_TelegraphPosition() : loom::Vector2{0.0f, 0.0f};
    // Target and distance are measured from the agent, not from this component, when an agent is
    // set. The minimum keeps a very short reach from placing the target at the agent's feet.
    const float reach = std::max(maxDistance, LOB_MIN_DISTANCE);
    const loom::Vector3 from = _agent ? _agent->transform()->position() : transform()->position();
    const float dx = target.x - from.x, dy = target.y - from.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // A target beyond the reach is pulled back along its own direction. With a reach of 5, a
    // target 6 right and 8 up lies 10 away and becomes 3 right and 4 up. The negated test is also
    // true for NaN, which a plain "greater than" would let through.
    if (!(distance <= reach)) {
        // Also a non-finite position from a bad record lands at the reach.
        const loom::Vector2 along = std::isfinite(distance) && distance > kMinDirectionLength
                                        ? loom::Vector2{dx / distance, dy / distance}
                                        : Network_GetActiveWeaponAimDirection_Normalized();
        target = {from.x + along.x * reach, from.y + along.y * reach};
    }
    // Height is that of the projectile centre, because the target itself is two-dimensional.
    return {target.x, target.y, Network_GetProjectileSpawnCenter(false).z};
}

Core::Projectiles::FireParameters AgentWeaponController::GetDefaultSpawnProjectileParameters() const {
    Core::Projectiles::FireParameters parameters;
    // Added for each projectile, whether it is lobbed or not; the key name is what the projectile
    // side has to look up.
    parameters["lobTargetPosition"].Position = Network_GetTelegraphPosition();
    return parameters;
}

bool AgentWeaponController::ActiveWeaponCanPressTriggerCondition() const {
    AgentWeaponServices* services = Services();
    // A missing toggle service counts as enabled, so the weapon can fire without one.
    return !services || !services->Toggle() || services->Toggle()->Network_IsActiveWeaponEnabled();
}

bool AgentWeaponController::Network_RequiresFreezeDirection() const {
    // Called back by the direction component. Proxies answer no, as they have no model to ask.
    if (!IsSpawned() || IsProxy()) return false;
    if (!_localNetwork_activeWeapon) {
        loom::Log::Error(loom::Format(
            "_localNetwork_primaryWeapon null! [Debug Info] playerID: {0}, isForward: {1}, isProxy: {2}",
            InputAuthorityPlayer().ToString(), runner() && runner()->isForward(), IsProxy()));
        return false;
    }
    AgentWeaponServices* services = Services();
    // While the collection gun is in use the weapon's trigger state must not hold the direction.
    if (services && services->Toggle() && services->Toggle()->Network_IsCollectionGunEnabled()) return false;
    return _localNetwork_activeWeapon->RequiresFreezeDirection();
}

// Fire

void AgentWeaponController::Network_OnFireEvent(const WeaponFireEvent& e) {
    // One aim direction serves the whole volley; the projectiles differ by their own angle and
    // offset.
    const loom::Vector2 aim = Network_GetActiveWeaponAimDirection_Normalized();
    AgentWeaponServices* services = Services();
    Core::Projectiles::ProjectileSpawner* spawner =
        services && services->Spawner() ? services->Spawner()->GetCurrentSpawner() : nullptr;
    const int32_t count = static_cast<int32_t>(_local_RuntimeProjectilePrefabList.size());
    for (const auto& p : e.Projectiles) {
        if (!p.HasProjectile()) continue;
        // The index refers to the runtime prefab list shared with the local controller. A bad
        // index drops that projectile alone, and the rest of the volley still fires.
        if (p.Index < 0 || p.Index >= count) {
            loom::Log::Error(loom::Format(
                "AgentWeaponController.Network_OnFireEvent: Invalid projectile index {0}! Total count: {1}",
                p.Index, count));
            continue;
        }
        Core::Projectiles::ProjectileBase* prefab =
            _local_RuntimeProjectilePrefabList[static_cast<size_t>(p.Index)];
        // The angle turns the flight direction only; the start position below is laid out along
        // the unturned aim.
        const loom::Vector2 direction = Rotate(aim, p.OffsetAngle);
        const loom::Vector3 center = Network_GetProjectileSpawnCenter(true);
        // d shifts to the left of the aim and forward along it. With aim (1, 0), d = 0.2 and
        // forward = 0.5, the projectile starts 0.5 right of and 0.2 above the gun point.
        const float d = p.OffsetDisplace;
        const float forward = p.Properties ? p.Properties->Fire().OffsetDistance() : 0.0f;
        const loom::Vector3 position{center.x - aim.y * d + aim.x * forward,
                                     center.y + aim.x * d + aim.y * forward, center.z};
        if (spawner && prefab)
            spawner->Network_SpawnProjectile(prefab, position, loom::Vector3{direction.x, direction.y, 0.0f},
                                             GetDefaultSpawnProjectileParameters());
    }
    // Raised once per fire event, however many projectiles it had and even if none was spawned;
    // the change triggers the fire visuals.
    _network_fireCount = _network_fireCount + 1;
    // Published by the state authority on forward ticks, so one shot gives one event even if its
    // tick is simulated again.
    if (_local_hasStateAuthority && (!runner() || runner()->isForward())) {
        if (auto* hub = MessageHubSingleton::Instance())
            hub->Publish(ShootServerEvent{InputAuthorityPlayer()});
    }
}

// Trigger reactions

void AgentWeaponController::Network_OnIsTriggerPressedChanged(bool isTriggerPressed) {
    if (!_localNetwork_activeWeapon) return;
    const WeaponProperties& properties = *_localNetwork_activeWeapon->Properties();
    // The charge loop sound has a start and a stop event, so both edges of the trigger have to
    // pass through here.
    if (properties.Trigger().Combo().HasComboAndChargeAttack() && Network_ShouldPresentReaction())
        PostAgentSound(isTriggerPressed ? "Play_01006_Combat_ChargeLoop" : "Stop_01006_Combat_ChargeLoop");
    CharacterBuffController* buffs = BuffController();
    if (!buffs) return;
    // Buff changes are not tied to the presentation check, because they belong to the simulation
    // and must also run on repeated ticks. A press during an active skill takes the removal
    // branch, so hold buffs do not last into a skill.
    if (isTriggerPressed && !IsAnySkillActive())
        buffs->Network_TryAddBuffs(properties.BuffsToApplyOnHold());
    else
        buffs->Network_TryRemoveBuffs(properties.BuffsToApplyOnHold());
}

void AgentWeaponController::Network_OnIsInWindupStateChanged(bool isInWindupState) {
    if (!_localNetwork_activeWeapon) return;
    loom::Log::Info(std::string("Network_OnIsInWindupStateChanged: ") + (isInWindupState ? "True" : "False"));
    const WeaponProperties& properties = *_localNetwork_activeWeapon->Properties();
    // Guards effects only; the buffs are added and removed on each call, so that the two sides
    // stay paired.
    const bool present = Network_ShouldPresentReaction();
    CharacterBuffController* buffs = BuffController();
    if (isInWindupState) {
        if (present && _windupStateVfx) _windupStateVfx->SetActive(true);
        if (buffs) buffs->Network_TryAddBuffs(properties.BuffsToApplyInWindupState());
        return;
    }
    if (present) {
        // The full-charge effects end with the windup, together with the windup effect itself.
        for (IChargeEffect* effect : _maxChargeCountUpVfx)
            if (effect) effect->Stop();
        if (_windupStateVfx) _windupStateVfx->SetActive(false);
    }
    if (buffs) buffs->Network_TryRemoveBuffs(properties.BuffsToApplyInWindupState());
}

void AgentWeaponController::Network_OnChargeCountChanged(int32_t chargeCount) {
    if (!_localNetwork_activeWeapon) return;
    loom::Log::Info(loom::Format("Network_OnChargeCountChanged: {0}", chargeCount));
    // A change to 0 is the charge being cleared, not a step up, so it makes no sound.
    if (chargeCount == 0 || !Network_ShouldPresentReaction()) return;
    // The third sound also serves higher counts.
    PostAgentSound(chargeCount == 1   ? "Play_01003_Combat_Charge01"
                   : chargeCount == 2 ? "Play_01004_Combat_Charge02"
                                      : "Play_01005_Combat_Charge03");
    // The local controller's properties come first, so the effects fit the weapon on display; the
    // model's are used when it has none.
    std::shared_ptr<const WeaponProperties> properties =
        _localController && _localController->Local_ActiveWeaponProperties()
            ? _localController->Local_ActiveWeaponProperties()
            : _localNetwork_activeWeapon->Properties();
    const int32_t m = properties->Trigger().Combo().ChargeAttack().MaxChargeCount();
    // The first charge step has a sound but no visual effect.
    if (chargeCount < 2) return;
    const std::vector<IChargeEffect*>* effects = nullptr;
    // With a maximum of 3, count 2 plays the step effects and count 3 the full-charge ones. With a
    // maximum below 3 the step effects are used even at the maximum. A count above a maximum of 3
    // or more plays none.
    if (m < 3 || chargeCount < m)
        effects = &_chargeCountUpVfx;
    else if (chargeCount == m)
        effects = &_maxChargeCountUpVfx;
    if (!effects) return;
    for (IChargeEffect* effect : *effects)
        if (effect) effect->ClearAndPlay();
}

// Spawner callbacks

void AgentWeaponController::Network_InvokeCallback(
    const Core::Projectiles::ProjectileSpawner::CallbackContext& context) {
    Network_InvokeCallback(context.Name, context.Parameters);
}

namespace {
// Values that do not parse, or do not fit a float, are left out and later ones move up: "1.5",
// "x", "2" gives 1.5 and 2. A caller that takes the first entry therefore gets the first usable
// number.
std::vector<float> Floats(const std::vector<std::string>& values) {
    std::vector<float> out;
    for (const std::string& v : values) {
        try {
            out.push_back(std::stof(v));
        } catch (const std::exception&) {
            // A value that is not a number is no parameter.
        }
    }
    return out;
}
// The first value as "x,y,z"; zero when it is not one.
loom::Vector2 FirstDirection(const std::vector<std::string>& values) {
    if (values.empty()) return {0.0f, 0.0f};
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // Two numbers are enough: "1,0" gives (1, 0), while "1" gives zero. A third is read but
    // dropped, as movement is two-dimensional.
    if (std::sscanf(values[0].c_str(), "%f,%f,%f", &x, &y, &z) < 2) return {0.0f, 0.0f};
    return {x, y};
}
const std::vector<std::string>& Values(const std::map<std::string, std::vector<std::string>>& parameters,
                                       const char* name) {
    // Static so that the returned reference stays valid when the name is missing; a local vector
    // would be gone on return.
    static const std::vector<std::string> none;
    auto it = parameters.find(name);
    return it == parameters.end() ? none : it->second;
}
}  // namespace

// Carries out a callback sent by name from a projectile spawner. Dash callbacks need a player
// agent and buff callbacks a buff controller; if it is missing, or the name is unknown, the call
// does nothing.
void AgentWeaponController::Network_InvokeCallback(
    const std::string& callbackName, const std::map<std::string, std::vector<std::string>>& parameters) {
    auto* player = dynamic_cast<Agents::PlayerAgent*>(_agent.Get());
    if (callbackName == CallbackName::StartDashToFireDirection) {
        if (!player) return;
        // The player's own dash is blocked under the WeaponDash source until EndDash lifts it with
        // the same source.
        player->Network_DisableHumanoidBehaviors(Agents::EDisableHumanoidBehaviorSource::WeaponDash,
                                                 {Agents::EHumanoidBehaviorType::Dash});
        Agents::Move* move = player->Move();
        if (!move) return;
        // Acceleration is switched off first so that ordinary movement does not work against the
        // velocity set below.
        move->Network_SetAccelerationEnabled(false);
        const std::vector<float> speed = Floats(Values(parameters, CallbackParameters::StartDashSpeed));
        const float s = speed.empty() ? 0.0f : speed[0];
        // The direction is normalised, so its length does not alter the speed: speed 12 with
        // "0,2,0" gives (0, 12). A missing speed or direction results in zero velocity.
        const loom::Vector2 d =
            NormalizedOrZero(FirstDirection(Values(parameters, CallbackParameters::FireDirection)));
        move->Network_OverrideRigidbodyVelocity({s * d.x, s * d.y});
        return;
    }
    if (callbackName == CallbackName::EndDash) {
        if (!player) return;
        if (Agents::Move* move = player->Move()) {
            // The dash velocity is cleared before acceleration returns, so the player does not
            // slide on with it.
            move->Local_SetRigidbodyVelocityZero();
            move->Network_SetAccelerationEnabled(true);
        }
        player->Network_EnableHumanoidBehaviors(Agents::EDisableHumanoidBehaviorSource::WeaponDash,
                                                {Agents::EHumanoidBehaviorType::Dash});
        return;
    }
    // Adding and removing share the parsing below; names other than these two end here.
    const bool add = callbackName == CallbackName::AddBuff;
    if (!add && callbackName != CallbackName::RemoveBuff) return;
    CharacterBuffController* buffs = BuffController();
    if (!buffs) return;
    // One callback may carry several buff IDs. An entry that is not a number or is out of range is
    // skipped and the others still apply: "7", "x", "9" handles 7 and 9.
    for (const std::string& value : Values(parameters, CallbackParameters::BuffID)) {
        int32_t id = 0;
        try {
            id = std::stoi(value);
        } catch (const std::exception&) {
            continue;
        }
        if (add)
            buffs->Network_TryAddBuff(id);
        else
            buffs->Network_TryRemoveBuff(id);
    }
}

}  // namespace Quillmoor::Weapons
