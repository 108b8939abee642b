#pragma once
// The switchboard that turns an agent's weapons on and off by source. Each
// switchable thing (all weapons, the primary weapon, the active weapon, the
// collection gun) has a networked set of enable sources and one of disable
// sources, small byte ids each user adds and removes on its own; a fixed
// rule over the sets answers whether the active weapon and the collection
// gun may be used, and every peer refreshes the weapon display whenever a
// set changes.

#include <cstdint>
#include <functional>
#include <optional>

#include "combat/buffs/IWeaponToggles.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Weapons::Service {

// One networked set of at most four source ids: 15 words.
class WeaponToggleSourceStore final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(WeaponToggleSourceStore)
    static constexpr int MAX_SOURCES = 4;

    WeaponToggleSourceStore();
    loom::Signal<> OnSourcesChangedEvent;

    // Nothing when present; a fifth distinct id is refused with an error.
    void TryAdd(uint8_t source);
    // Nothing when absent.
    void TryRemove(uint8_t source);
    bool HasAtLeastOne() const { return _sources.Count() > 0; }
    bool HasNone() const { return _sources.Count() == 0; }
    void Reset() { _sources.Clear(); }
    void DEBUG_ShowSources() const;

private:
    loom::net::NetworkLinkedList<uint8_t, MAX_SOURCES> _sources{this, "_sources"};
};

// One enable/disable pair.
class WeaponToggleSources final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(WeaponToggleSources)
    loom::Signal<> OnSourcesChangedEvent;

    // Configuration: the two stores on the agent's object.
    void SetStores(WeaponToggleSourceStore* enableSources, WeaponToggleSourceStore* disableSources);
    WeaponToggleSourceStore& EnableSources() const { return *_enableSources.Get(); }
    WeaponToggleSourceStore& DisableSources() const { return *_disableSources.Get(); }
    void ResetNetworkState();

protected:
    void OnDestroy() override;

private:
    void Unsubscribe();
    loom::Handle<WeaponToggleSourceStore> _enableSources;
    loom::Handle<WeaponToggleSourceStore> _disableSources;
    loom::SignalConnection _enableConnection = 0;
    loom::SignalConnection _disableConnection = 0;
};

// What the local weapon controller does with the two answers.
class ILocalWeaponDisplay {
public:
    virtual ~ILocalWeaponDisplay() = default;
    virtual void Local_UpdateActiveWeaponDisplay(bool isActiveWeaponEnabled, bool isCollectionGunEnabled) = 0;
};

// Getters read at every use.
class WeaponToggleServiceDependencies {
public:
    std::function<ILocalWeaponDisplay*()> LocalControllerGetter = [] {
        return static_cast<ILocalWeaponDisplay*>(nullptr);
    };
    std::function<std::optional<ESkillType>()> ActiveSkillShotGetter = [] {
        return std::optional<ESkillType>(ESkillType::MainSkill);
    };
    ILocalWeaponDisplay* LocalController() const {
        return LocalControllerGetter ? LocalControllerGetter() : nullptr;
    }
    std::optional<ESkillType> ActiveSkillShot() const {
        return ActiveSkillShotGetter ? ActiveSkillShotGetter()
                                     : std::optional<ESkillType>(ESkillType::MainSkill);
    }
};

class WeaponToggleService final : public loom::net::NetworkBehaviour, public IWeaponToggles {
public:
    LOOM_COMPONENT(WeaponToggleService)

    // Configuration: the four pairs on the agent's object.
    void SetSources(WeaponToggleSources* allWeapons, WeaponToggleSources* activeWeapon,
                    WeaponToggleSources* primaryWeapon, WeaponToggleSources* collectionGun);
    WeaponToggleSources& AllWeapons() const { return *_allWeapons.Get(); }
    WeaponToggleSources& ActiveWeapon() const { return *_activeWeapon.Get(); }
    WeaponToggleSources& PrimaryWeapon() const { return *_primaryWeapon.Get(); }
    WeaponToggleSources& CollectionGun() const { return *_collectionGun.Get(); }

    void OnBeforeSpawned() { Network_ResetNetworkState(); }
    // Every set empty, then the active weapon enabled and the collection gun disabled.
    void Network_ResetNetworkState();
    void InjectDependencies(WeaponToggleServiceDependencies dependencies) {
        _externalDependencies = std::move(dependencies);
    }
    void SetIsVisualOnly(bool value) { _isVisualOnly = value; }

    bool Network_IsActiveWeaponEnabled() const override;
    bool Network_IsCollectionGunEnabled() const override;
    void Network_AddToggleSource(EWeaponToggleTarget target, uint8_t source) override;
    void Network_RemoveToggleSource(EWeaponToggleTarget target, uint8_t source) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void UpdateWeaponDisplayOnChanged();
    WeaponToggleSourceStore* StoreOf(EWeaponToggleTarget target) const;

    loom::Handle<WeaponToggleSources> _allWeapons;
    loom::Handle<WeaponToggleSources> _activeWeapon;
    loom::Handle<WeaponToggleSources> _primaryWeapon;
    loom::Handle<WeaponToggleSources> _collectionGun;
    WeaponToggleServiceDependencies _externalDependencies;
    bool _isVisualOnly = false;
    std::vector<std::pair<loom::Handle<WeaponToggleSources>, loom::SignalConnection>> _connections;
};

}  // namespace Quillmoor::Weapons::Service
