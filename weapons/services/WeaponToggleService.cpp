/*
 * Decides whether the active weapon and the collection gun may be used, from sets of one-byte
 * source ids instead of flags, so that several causes can block a weapon independently. A change
 * in a store raises its event, the owning WeaponToggleSources passes it on, and
 * WeaponToggleService recomputes both answers for the local display. SetSources must run before
 * Start, which subscribes only to the groups present at that moment; OnDestroy undoes those
 * subscriptions.
 */
#include "weapons/services/WeaponToggleService.h"

#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Weapons::Service {

WeaponToggleSourceStore::WeaponToggleSourceStore() {
    _sources.OnChanged(
        [this](const std::vector<uint8_t>&, const std::vector<uint8_t>&) { OnSourcesChangedEvent.Raise(); });
}

void WeaponToggleSourceStore::TryAdd(uint8_t source) {
    // Checked before the capacity, so adding a source again to a full store is a quiet no-op and
    // not an error. It also means sources aren't counted: one added twice is gone after a single
    // removal.
    if (_sources.Contains(source)) return;
    if (_sources.Count() >= MAX_SOURCES) {
        loom::Log::Error(loom::Format(
            "WeaponToggleSourceStore.TryAdd: {0} already holds {1} sources! Source {2} is not added.",
            gameObject()->name(), MAX_SOURCES, static_cast<int>(source)));
        return;
    }
    _sources.Add(source);
}

void WeaponToggleSourceStore::TryRemove(uint8_t source) {
    _sources.Remove(source);
}

void WeaponToggleSourceStore::DEBUG_ShowSources() const {
    for (uint8_t source : _sources.ToVector())
        loom::Log::Info(loom::Format("Source: byte value {0}", static_cast<int>(source)));
}

void WeaponToggleSources::SetStores(WeaponToggleSourceStore* enableSources,
                                    WeaponToggleSourceStore* disableSources) {
    // Must come before the handles are overwritten, since the old stores are needed to disconnect
    // from them. Otherwise a replaced store would go on raising events here.
    Unsubscribe();
    _enableSources = enableSources;
    _disableSources = disableSources;
    if (enableSources)
        _enableConnection =
            enableSources->OnSourcesChangedEvent.Connect([this] { OnSourcesChangedEvent.Raise(); });
    if (disableSources)
        _disableConnection =
            disableSources->OnSourcesChangedEvent.Connect([this] { OnSourcesChangedEvent.Raise(); });
}

void WeaponToggleSources::Unsubscribe() {
    // The handle is resolved first, because a store may already be gone when this runs from
    // OnDestroy.
    if (auto* store = _enableSources.Get()) store->OnSourcesChangedEvent.Disconnect(_enableConnection);
    if (auto* store = _disableSources.Get()) store->OnSourcesChangedEvent.Disconnect(_disableConnection);
}

void WeaponToggleSources::OnDestroy() {
    Unsubscribe();
}

void WeaponToggleSources::ResetNetworkState() {
    EnableSources().Reset();
    DisableSources().Reset();
}

void WeaponToggleService::SetSources(WeaponToggleSources* allWeapons, WeaponToggleSources* activeWeapon,
                                     WeaponToggleSources* primaryWeapon, WeaponToggleSources* collectionGun) {
    _allWeapons = allWeapons;
    _activeWeapon = activeWeapon;
    _primaryWeapon = primaryWeapon;
    _collectionGun = collectionGun;
}

void WeaponToggleService::Network_ResetNetworkState() {
    AllWeapons().ResetNetworkState();
    ActiveWeapon().ResetNetworkState();
    PrimaryWeapon().ResetNetworkState();
    CollectionGun().ResetNetworkState();
    // Source 0 is put in after the resets, as the starting state. With no other sources present
    // the active weapon is enabled, because its enable store is not empty, and the collection gun
    // is disabled until source 0 is removed from its disable store.
    ActiveWeapon().EnableSources().TryAdd(0);
    CollectionGun().DisableSources().TryAdd(0);
}

// One disable source is enough to block, and the active weapon also needs at least one enable
// source. For example, enable {0} with no disables gives true; adding source 3 to the active
// disable store gives false until 3 is removed.
bool WeaponToggleService::Network_IsActiveWeaponEnabled() const {
    // Skips every store, so a visual-only service shows its weapon whatever the sources say.
    if (_isVisualOnly) return true;
    if (AllWeapons().DisableSources().HasAtLeastOne()) return false;
    const std::optional<ESkillType> skillShot = _externalDependencies.ActiveSkillShot();
    // A skill shot other than MainSkill ignores the primary weapon's disable sources. With one
    // such source present, no skill shot or MainSkill gives false here, while any other skill goes
    // on to the active weapon's own checks.
    const bool bypassesPrimary = skillShot.has_value() && *skillShot != ESkillType::MainSkill;
    if (!bypassesPrimary && PrimaryWeapon().DisableSources().HasAtLeastOne()) return false;
    if (ActiveWeapon().EnableSources().HasNone()) return false;
    return ActiveWeapon().DisableSources().HasNone();
}

// Needs no enable source, unlike the active weapon: an empty pair of disable stores is enough.
bool WeaponToggleService::Network_IsCollectionGunEnabled() const {
    return AllWeapons().DisableSources().HasNone() && CollectionGun().DisableSources().HasNone();
}

// Only the stores that the two enabled checks consult have a target. A value outside the enum
// falls through to null, and adding or removing then does nothing.
WeaponToggleSourceStore* WeaponToggleService::StoreOf(EWeaponToggleTarget target) const {
    switch (target) {
        case EWeaponToggleTarget::AllWeaponsDisable:
            return &AllWeapons().DisableSources();
        case EWeaponToggleTarget::PrimaryWeaponDisable:
            return &PrimaryWeapon().DisableSources();
        case EWeaponToggleTarget::ActiveWeaponEnable:
            return &ActiveWeapon().EnableSources();
        case EWeaponToggleTarget::ActiveWeaponDisable:
            return &ActiveWeapon().DisableSources();
        case EWeaponToggleTarget::CollectionGunDisable:
            return &CollectionGun().DisableSources();
    }
    return nullptr;
}

void WeaponToggleService::Network_AddToggleSource(EWeaponToggleTarget target, uint8_t source) {
    if (WeaponToggleSourceStore* store = StoreOf(target)) store->TryAdd(source);
}

void WeaponToggleService::Network_RemoveToggleSource(EWeaponToggleTarget target, uint8_t source) {
    if (WeaponToggleSourceStore* store = StoreOf(target)) store->TryRemove(source);
}

void WeaponToggleService::Start() {
    for (WeaponToggleSources* sources :
         {_allWeapons.Get(), _activeWeapon.Get(), _primaryWeapon.Get(), _collectionGun.Get()}) {
        if (!sources) continue;
        // The group is kept beside its connection because OnDestroy needs both to disconnect.
        _connections.emplace_back(
            sources, sources->OnSourcesChangedEvent.Connect([this] { UpdateWeaponDisplayOnChanged(); }));
    }
}

void WeaponToggleService::OnDestroy() {
    for (auto& [sources, connection] : _connections) {
        // A group destroyed before this service resolves to null and is skipped.
        if (WeaponToggleSources* s = sources.Get()) s->OnSourcesChangedEvent.Disconnect(connection);
    }
    _connections.clear();
}

void WeaponToggleService::UpdateWeaponDisplayOnChanged() {
    // Both states are worked out afresh from the stores at each change, so the display doesn't
    // depend on which store changed; without a local controller nothing is computed.
    if (ILocalWeaponDisplay* controller = _externalDependencies.LocalController()) {
        controller->Local_UpdateActiveWeaponDisplay(Network_IsActiveWeaponEnabled(),
                                                    Network_IsCollectionGunEnabled());
    }
}

}  // namespace Quillmoor::Weapons::Service
