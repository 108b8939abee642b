/*
 * Turns changes of an agent's weapon state into what this peer shows and plays: models, animator
 * triggers, sounds, the hold effect, the cooldown bar and hub messages. It also rebuilds the
 * projectile prefabs that fire events refer to. The reactions work from one cached weapon
 * description, so an update method has to store it first. Displays, services and the spawner are
 * fetched through getters at the time of use, and a missing one shortens or skips the reaction. A
 * dedicated server skips displays, sounds and effects, but still keeps the prefab list and raises
 * the signals.
 */
#include "weapons/controller/LocalAgentWeaponController.h"

#include "agents/Agent.h"
#include "agents/AgentServices.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerControllers.h"
#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "core/settings/ApplicationSettings.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/display/AgentWeaponDisplay.h"
#include "weapons/display/CooldownBar.h"
#include "weapons/display/WeaponAssets.h"
#include "weapons/display/WeaponDisplayAsset.h"
#include "weapons/services/ProjectileBuilder.h"

namespace Quillmoor::Weapons {

using Core::Weapons::WeaponProperties;

bool LocalAgentWeaponController::Presents() {
    return !Settings::ApplicationSettings::IsDedicatedServer();
}

// Null when the getter, the services, the state service or the state itself is missing. The result
// is not owned; callers here fetch it again for each reaction and do not keep it.
const Core::Weapons::WeaponNetworkState* LocalAgentWeaponController::ActiveWeaponNetworkState() const {
    AgentWeaponServices* services = _getServices ? _getServices() : nullptr;
    Service::WeaponNetworkStateService* state = services ? services->ActiveWeapon() : nullptr;
    return state ? state->NetworkState().get() : nullptr;
}

// Needs no new description, so it can be run again to reapply the cached one, but each run also
// retires the live projectiles and rebuilds the prefabs.
void LocalAgentWeaponController::Local_UpdateVisualsAndDataFromCachedWeaponProperties() {
    Local_UpdateActiveWeaponVisuals();
    Local_UpdateActiveWeaponProjectileVisualsAndData();
    Local_SetActiveWeaponProjectileSpawnerAttackStatGetter();
}

// A null description is stored too: the displays then receive a null look and the prefab list ends
// up empty.
void LocalAgentWeaponController::Local_UpdateVisualsAndDataFromActiveWeapon(
    std::shared_ptr<const WeaponProperties> properties) {
    _activeWeaponProperties = std::move(properties);
    Local_UpdateVisualsAndDataFromCachedWeaponProperties();
}

// Leaves the projectile prefabs and the attack stat getter as they were, so the prefab list may
// still belong to the weapon cached before.
void LocalAgentWeaponController::Local_UpdateVisualsOnlyFromActiveWeapon(
    std::shared_ptr<const WeaponProperties> properties) {
    _activeWeaponProperties = std::move(properties);
    Local_UpdateActiveWeaponVisuals();
}

void LocalAgentWeaponController::Local_UpdateActiveWeaponVisuals() {
    // Without a description the cat keeps its last animation type, whereas the weapon display
    // below is still told of the null look.
    if (Agents::ICatDisplay* cat = _getIsoCatDisplay && Presents() ? _getIsoCatDisplay() : nullptr;
        cat && _activeWeaponProperties)
        cat->Local_UpdateWeaponAnimationType(
            static_cast<int32_t>(_activeWeaponProperties->Animation().WeaponAnimationType()));
    const Core::Weapons::Display::WeaponDisplayAsset* look =
        _activeWeaponProperties ? _activeWeaponProperties->Display() : nullptr;
    Local_UpdateActiveWeaponDisplayInstance(look);
    Local_UpdateActiveWeaponHandheldVisuals(look);
    // A visuals-only agent does not ask the toggle service: its weapon is shown and its collection
    // gun hidden whatever the networked flags say.
    if (IsVisualOnly) {
        Local_UpdateActiveWeaponDisplay(true, false);
        return;
    }
    AgentWeaponServices* services = _getServices ? _getServices() : nullptr;
    Service::WeaponToggleService* toggle = services ? services->Toggle() : nullptr;
    // The networked flags are read only once the toggle service has spawned. Until then the shown
    // flags keep their last values and the display event is not raised from here.
    if (!toggle || !toggle->IsSpawned()) return;
    Local_UpdateActiveWeaponDisplay(toggle->Network_IsActiveWeaponEnabled(),
                                    toggle->Network_IsCollectionGunEnabled());
}

void LocalAgentWeaponController::Local_UpdateActiveWeaponDisplayInstance(
    const Core::Weapons::Display::WeaponDisplayAsset* displayAsset) {
    if (Display::AgentWeaponDisplay* display =
            _getWeaponDisplay && Presents() ? _getWeaponDisplay() : nullptr)
        display->Local_OverrideWeaponDisplayInstance(displayAsset);
}

void LocalAgentWeaponController::Local_UpdateActiveWeaponHandheldVisuals(
    const Core::Weapons::Display::WeaponDisplayAsset* displayAsset) {
    if (Display::AgentWeaponDisplay* display =
            _getWeaponDisplay && Presents() ? _getWeaponDisplay() : nullptr)
        display->Local_OverrideHandheldVisuals(displayAsset);
}

// Takes the description as a parameter and leaves the cached one alone, so showing a selected
// weapon does not change what the fire and trigger reactions use.
void LocalAgentWeaponController::Local_UpdateSelectWeaponVisuals(
    const Core::Weapons::WeaponProperties* properties) {
    if (Display::AgentWeaponDisplay* display =
            _getWeaponDisplay && Presents() ? _getWeaponDisplay() : nullptr)
        display->Local_OverrideSelectWeaponVisuals(properties);
}

void LocalAgentWeaponController::Local_SetAnimatorTrigger(const std::string& animationEvent) {
    if (!Presents()) return;
    Display::AgentWeaponDisplay* display = _getWeaponDisplay ? _getWeaponDisplay() : nullptr;
    // An empty name means the weapon has no animation for this moment: no trigger reaches the
    // animators, and only the look-up flag set by an earlier animation is cleared.
    if (animationEvent.empty()) {
        if (display) display->Local_SetWeaponLookUpInSkillDuration(false);
        return;
    }
    if (Agents::ICatDisplay* cat = _getIsoCatDisplay ? _getIsoCatDisplay() : nullptr)
        cat->Local_SetAllAnimatorTrigger(animationEvent);
    if (display) display->Local_SetWeaponLookUpInSkillDuration(true);
}

void LocalAgentWeaponController::Local_EnableMobileAimLock() {
    // The cast gives null both for a null agent and for one that is not a player, so for those the
    // call does nothing.
    auto* player = dynamic_cast<Agents::PlayerAgent*>(_agent);
    if (Agents::LocalAimDirectionInput* aim = player ? player->AimDirectionInput() : nullptr)
        aim->UpdateMobileAimLock(Agents::EUpdateMobileAimLockSource::ShootButton, true);
}

void LocalAgentWeaponController::Local_UpdateActiveWeaponProjectileVisualsAndData() {
    PrefabList* list = _getRuntimeProjectilePrefabList ? _getRuntimeProjectilePrefabList() : nullptr;
    if (!list) return;
    Core::Projectiles::ProjectileSpawner* spawner = _getProjectileSpawner ? _getProjectileSpawner() : nullptr;
    if (!spawner) {
        list->clear();
        return;
    }
    // The spawner is emptied of projectiles, visuals and prefabs before the old prefab objects are
    // destroyed. In the reverse order it could still refer to destroyed objects.
    spawner->Network_SetAllProjectilesAsInactive();
    spawner->Local_DiscardAllProjectileVisuals();
    spawner->Local_ClearProjectilePrefabs();
    for (Core::Projectiles::ProjectileBase* old : *list)
        if (old && old->gameObject()) loom::Object::Destroy(old->gameObject());
    list->clear();
    // Without a description the list stays empty. Three descriptions with a null second one give
    // prefab, null, prefab: index 2 still names the third, and whoever reads the list must expect
    // null entries.
    if (!_activeWeaponProperties) return;
    // The list position is the index a fire event names; a description that
    // builds nothing keeps its place.
    for (const auto& entry : _activeWeaponProperties->Projectiles())
        list->push_back(entry ? ProjectileBuilder(spawner, entry).BuildPrefab() : nullptr);
}

void LocalAgentWeaponController::Local_SetActiveWeaponProjectileSpawnerAttackStatGetter() {
    Core::Projectiles::ProjectileSpawner* spawner = _getProjectileSpawner ? _getProjectileSpawner() : nullptr;
    // Returning here or at the next test leaves the spawner with whatever getter it had before.
    if (!spawner || !_gearController) return;
    const Core::Projectiles::IAttackStatGetter* getter = _gearController->AttackStatGetter();
    // Aliasing an empty shared_ptr makes a pointer without a control block, so dropping it never
    // deletes the getter. It also keeps nothing alive: the getter has to outlast the spawner's use
    // of it.
    if (!getter) return;
    // The gear controller owns the getter for the agent's life.
    spawner->Local_SetAttackStatGetter(std::shared_ptr<Core::Projectiles::IAttackStatGetter>(
        std::shared_ptr<void>(), const_cast<Core::Projectiles::IAttackStatGetter*>(getter)));
}

void LocalAgentWeaponController::Local_UpdateActiveWeaponDisplay(bool isActiveWeaponEnabled,
                                                                 bool isCollectionGunEnabled) {
    // The flags are stored before the presenting test, so they are right on a dedicated server as
    // well.
    _local_isActiveWeaponShown = isActiveWeaponEnabled;
    _local_isCollectionGunShown = isCollectionGunEnabled;
    if (Display::AgentWeaponDisplay* display =
            _getWeaponDisplay && Presents() ? _getWeaponDisplay() : nullptr) {
        if (isActiveWeaponEnabled)
            display->Local_ShowActiveWeapon();
        else
            display->Local_HideActiveWeapon();
        if (isCollectionGunEnabled)
            display->Local_ShowCollectionGun();
        else
            display->Local_HideCollectionGun();
    }
    // Raised on every call, even if neither flag changed or no display exists; listeners must cope
    // with repeats.
    Local_OnUpdateWeaponDisplayEvent.Raise();
}

namespace {
// The sound event of one shot of a weapon kind ("Play_Shot_<kind>").
const char* ShotSound(Core::Weapons::EWeaponType type) {
    using T = Core::Weapons::EWeaponType;
    switch (type) {
        case T::Hammer:
            return "Play_Shot_Hammer";
        case T::Katana:
            return "Play_Shot_Katana";
        case T::Shield:
            return "Play_Shot_Shield";
        case T::Shotgun:
            return "Play_Shot_Shotgun";
        case T::Pistol:
            return "Play_Shot_Pistol";
        case T::Machinegun:
            return "Play_Shot_Machinegun";
        case T::Spellbook:
            return "Play_Shot_Spellbook";
        case T::Staff:
            return "Play_Shot_Staff";
        case T::Boomerang:
            return "Play_Shot_Boomerang";
        // Kinds not listed have no shot event; the caller tests for null and stays silent.
        default:
            return nullptr;
    }
}
}  // namespace

void LocalAgentWeaponController::Local_OnFireEvent() {
    // Raised before the description is looked at, so listeners hear of the shot even when no
    // weapon is cached.
    Local_OnWeaponFiredEvent.Raise();
    float cooldown = 0.0f;
    if (_activeWeaponProperties) {
        // Each shot sounds after its weapon's kind, unless the weapon plays a
        // loop for as long as it fires.
        const Core::Weapons::WeaponSoundAsset* sound = _activeWeaponProperties->Sound();
        if (!sound || sound->OnPressLoopEventName.empty())
            if (const char* shot = ShotSound(_activeWeaponProperties->WeaponType()))
                Local_PostSoundEvent(shot);
        // The published cooldown is the base duration scaled by the runtime multiplier: 0.5 with a
        // multiplier of 0.8 gives 0.4. Without a network state the multiplier counts as 1, and
        // without a description the cooldown stays 0.
        const Core::Weapons::WeaponNetworkState* state = ActiveWeaponNetworkState();
        cooldown = _activeWeaponProperties->Cooldown().BaseDuration() *
                   (state ? state->Cooldown().RuntimeMultiplier() : 1.0f);
    }
    // There is no input authority test here, unlike in the energy reactions. The message names the
    // shooting player, so subscribers can tell whose shot it was.
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(ShootLocalEvent{_getInputAuthority ? _getInputAuthority() : loom::net::PlayerRef::None(),
                                     cooldown});
}

void LocalAgentWeaponController::Local_OnEnergyChanged() {
    // Energy is published only on the peer with input authority over this agent; the agent is
    // needed to reach the runner for the tick length, which falls back to 0 without one.
    if (!_hasInputAuthorityGetter || !_hasInputAuthorityGetter() || !_agent) return;
    AgentWeaponServices* services = _getServices ? _getServices() : nullptr;
    Service::EnergyPackService* energy = services ? services->EnergyPack() : nullptr;
    if (!energy || !energy->IsSpawned()) return;
    loom::net::NetworkRunner* runner = _agent->runner();
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(MessageHubEvents::UpdatePlayerEnergyEvent{energy->CurrentEnergy(), energy->MaxEnergy(),
                                                               runner ? runner->deltaTime() : 0.0f});
}

void LocalAgentWeaponController::Local_IsEnergyInDepletedStateChanged() {
    AgentWeaponServices* services = _getServices ? _getServices() : nullptr;
    Service::EnergyPackService* energy = services ? services->EnergyPack() : nullptr;
    if (!energy || !energy->IsSpawned()) return;
    const bool depleted = energy->IsEnergyInDepletedState();
    // The message is for the agent's own player, but the sound stop below runs on other peers too,
    // since they hear the loop as well.
    if (_hasInputAuthorityGetter && _hasInputAuthorityGetter()) {
        if (auto* hub = MessageHubSingleton::Instance())
            hub->Publish(MessageHubEvents::UpdatePlayerDepletedStateEvent{depleted});
    }
    // Depletion silences the firing loop even while the trigger stays pressed. Leaving the
    // depleted state does not restart it; the next press does.
    if (depleted && _activeWeaponProperties && _activeWeaponProperties->Sound())
        Local_StopSoundLoop(_activeWeaponProperties->Sound()->OnPressLoopEventName);
}

void LocalAgentWeaponController::Local_StartSoundLoop(const std::string& name) const {
    // The empty test must come before the prefix is added: "Play_" alone would pass the empty test
    // in Local_PostSoundEvent and be posted as an event.
    if (!name.empty()) Local_PostSoundEvent("Play_" + name);
}

void LocalAgentWeaponController::Local_StopSoundLoop(const std::string& name) const {
    if (!name.empty()) Local_PostSoundEvent("Stop_" + name);
}

void LocalAgentWeaponController::Local_PostSoundEvent(const std::string& name) const {
    // Every sound of this class passes through here, so this one test keeps a dedicated server
    // silent and callers need not check for it.
    if (name.empty() || !_agent || !Presents()) return;
    _agent->Local_PostSoundEvent(name);
}

void LocalAgentWeaponController::Local_OnIsTriggerPressedChanged() {
    const Core::Weapons::WeaponNetworkState* state = ActiveWeaponNetworkState();
    if (!state || !_activeWeaponProperties) return;
    const Core::Weapons::WeaponSoundAsset* sound = _activeWeaponProperties->Sound();
    // The trigger is read from the network state at the time of the call, so the state must
    // already hold the new value. Press and release mirror each other: loop, animation, then hold
    // effect.
    if (state->Trigger().IsPressed()) {
        if (sound) Local_StartSoundLoop(sound->OnPressLoopEventName);
        Local_SetAnimatorTrigger(_activeWeaponProperties->GetAnimationToPlayOnPress(*state));
        Local_SpawnHoldEffect();
    } else {
        if (sound) Local_StopSoundLoop(sound->OnPressLoopEventName);
        Local_SetAnimatorTrigger(_activeWeaponProperties->GetAnimationToPlayOnRelease(*state));
        Local_ReturnHoldEffect();
    }
}

void LocalAgentWeaponController::Local_SpawnHoldEffect() {
    const Core::Weapons::Display::WeaponDisplayAsset* display =
        _activeWeaponProperties ? _activeWeaponProperties->Display() : nullptr;
    if (!Presents() || !display || display->VfxOnHoldTriggerPrefab.empty() || !_agent) return;
    ObjectCache* cache = Global::ObjectCache();
    if (!cache) return;
    // A press without a release in between (a weapon change) keeps one effect.
    Local_ReturnHoldEffect();
    loom::GameObject* instance =
        cache->Get(display->VfxOnHoldTriggerPrefab.key, _agent->PropDisplay(), true, true);
    // The earlier effect has already been returned, so on a failed fetch the handle stays empty
    // and a later release has nothing to do.
    if (!instance) return;
    // The offset is relative to the parent passed to the cache, so the effect follows the agent's
    // prop display.
    instance->transform()->SetLocalPosition(
        {display->VfxOnHoldTriggerSpawnOffset.x, display->VfxOnHoldTriggerSpawnOffset.y, 0.0f});
    _vfxOnHoldInstance = loom::Handle<loom::GameObject>(instance);
}

void LocalAgentWeaponController::Local_ReturnHoldEffect() {
    loom::GameObject* instance = _vfxOnHoldInstance.Get();
    // The handle is emptied before the instance goes back, so a second call finds nothing and
    // cannot return the same object twice.
    _vfxOnHoldInstance = {};
    if (!instance) return;
    if (ObjectCache* cache = Global::ObjectCache()) cache->Return(instance, true);
}

CooldownBar* LocalAgentWeaponController::PresentedCooldownBar() const {
    return _getCooldownBar && Presents() ? _getCooldownBar() : nullptr;
}

void LocalAgentWeaponController::Local_UpdateCooldownBarAttackDuration() {
    CooldownBar* bar = PresentedCooldownBar();
    const Core::Weapons::WeaponNetworkState* state = ActiveWeaponNetworkState();
    if (!bar || !state || !_activeWeaponProperties) return;
    // Both values are worked out from the current network state, so call this after the state has
    // taken in the attack it should show.
    const auto [attack, cancelWindow] = _activeWeaponProperties->GetAttackCooldownDuration(*state);
    bar->UpdateAttackDuration(attack, cancelWindow);
}

void LocalAgentWeaponController::Local_UpdateCooldownBarSemiAutoAttackDuration() {
    if (!_activeWeaponProperties) return;
    const auto& trigger = _activeWeaponProperties->Trigger();
    // Other trigger modes, and semi-automatic weapons with a combo on press, leave the bar
    // untouched here, so the call can be made for any weapon.
    if (trigger.IsSemiAuto() && !trigger.Combo().HasComboOnPress()) Local_UpdateCooldownBarAttackDuration();
}

void LocalAgentWeaponController::Local_UpdateCooldownBarChargeAttackDuration() {
    CooldownBar* bar = PresentedCooldownBar();
    const Core::Weapons::WeaponNetworkState* state = ActiveWeaponNetworkState();
    if (!bar || !state || !_activeWeaponProperties) return;
    // The duration depends on the charge count held at this moment, so call this before the count
    // is reset. The cancel window is zero for a charge attack.
    bar->UpdateAttackDuration(
        _activeWeaponProperties->GetChargeAttackCooldownDuration(state->Trigger().ChargeCount()), 0.0f);
}

// Fills the bar for the stretch from the step just reached to the next one. With a hold of 2
// seconds and steps at 0.25, 0.5 and 1.0, count 1 gives 2 * (0.5 - 0.25) = 0.5 seconds and count 2
// gives 1 second; count 3 is the last and starts nothing.
void LocalAgentWeaponController::Local_UpdateCooldownBarWindupDuration(int32_t chargeCount) {
    CooldownBar* bar = PresentedCooldownBar();
    if (!bar || !_activeWeaponProperties) return;
    const auto& charge = _activeWeaponProperties->Trigger().Combo().ChargeAttack();
    const auto& sorted = charge.Projectiles();
    const int32_t maxChargeCount = charge.MaxChargeCount();
    // A count of 0 would read index -1 below. The steps must also be in ascending order and at
    // least MaxChargeCount() long, since the count itself is used as the index of the next step.
    if (chargeCount < 1 || sorted.empty()) return;
    // A single step held from the start is ready at once.
    if (chargeCount == 1 && maxChargeCount == 1 && sorted[0].NormalizedHoldDuration() == 0.0f)
        bar->UpdateWindupDuration();
    if (chargeCount < maxChargeCount)
        bar->UpdateWindupDuration(charge.MaxHoldDuration() *
                                  (sorted[chargeCount].NormalizedHoldDuration() -
                                   sorted[chargeCount - 1].NormalizedHoldDuration()));
}

void LocalAgentWeaponController::Local_OnIsInWindupStateChanged() {
    const Core::Weapons::WeaponNetworkState* state = ActiveWeaponNetworkState();
    if (!state || !_activeWeaponProperties) return;
    const Core::Weapons::WeaponSoundAsset* sound = _activeWeaponProperties->Sound();
    // Entering plays an animation and starts the charge loop; leaving stops sounds and sends no
    // animator trigger, so the end of the windup pose comes from elsewhere.
    if (state->Trigger().IsInWindupState()) {
        loom::Log::Info("LocalAgentWeaponController: Enter Windup State!");
        Local_SetAnimatorTrigger(_activeWeaponProperties->GetAnimationToPlayOnEnterWindup(*state));
        if (sound) Local_StartSoundLoop(sound->OnChargeLoopEventName);
        Local_OnEnterWindupStateEvent.Raise();
        return;
    }
    loom::Log::Info("LocalAgentWeaponController: Exit Windup State!");
    // Windup can end before or after full charge, so both loops are stopped without checking which
    // one is playing.
    if (sound) {
        Local_StopSoundLoop(sound->OnChargeLoopEventName);
        Local_StopSoundLoop(sound->OnChargeCompleteLoopEventName);
    }
    Local_OnExitWindupStateEvent.Raise();
}

void LocalAgentWeaponController::Local_OnChargeCountChanged(int32_t previousChargeCount,
                                                            int32_t currentChargeCount) {
    // Only a rise counts. Going from 2 to 0 on a reset does nothing, and a jump from 1 to 3 reacts
    // once, with 3, so step 2 gets no sound of its own.
    if (previousChargeCount >= currentChargeCount || !_activeWeaponProperties) return;
    loom::Log::Info(loom::Format(
        "LocalAgentWeaponController: Increased Charge Count! Current Charge Count: {0}", currentChargeCount));
    Local_UpdateCooldownBarWindupDuration(currentChargeCount);
    const Core::Weapons::WeaponSoundAsset* sound = _activeWeaponProperties->Sound();
    if (sound) Local_PostSoundEvent(sound->OnChargeCompleteOneShotEventName);
    const auto& charge = _activeWeaponProperties->Trigger().Combo().ChargeAttack();
    // The loop for a finished charge plays only if the player has to let go by hand. It runs until
    // the windup exit reaction stops it.
    if (currentChargeCount == charge.MaxChargeCount() && !charge.IsAutoRelease()) {
        loom::Log::Info(
            loom::Format("LocalAgentWeaponController: Reached Max Charge Count! isManualRelease: {0}, "
                         "Current Charge Count: {1}",
                         true, currentChargeCount));
        if (sound) Local_StartSoundLoop(sound->OnChargeCompleteLoopEventName);
    }
}

}  // namespace Quillmoor::Weapons
