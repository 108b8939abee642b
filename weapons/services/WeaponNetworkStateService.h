#pragma once
// The networked storage of an agent's active weapon. The weapon model reads
// and writes only through views; this service owns the thirteen words behind
// them, builds the views once per spawn, hands the trigger view's changes to
// the weapon controller's simulation handlers and turns networked changes
// into presentation calls on the local weapon controller. Whichever weapon is
// active uses it; the state is reset whenever the active weapon changes.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "weapons/model/WeaponNetworkState.h"

namespace Quillmoor::Agents {
class CharacterStateManager;
}
namespace Quillmoor::Weapons {
class LocalAgentWeaponController;
}

namespace Quillmoor::Weapons::Service {

class ProjectileNetworkStateService;

// Getters read at every use, so the service always reaches the owner's
// current objects.
class WeaponNetworkStateServiceDependencies {
public:
    using BoolHandler = std::function<void(bool)>;
    using IntHandler = std::function<void(int32_t)>;

    std::function<Agents::CharacterStateManager*()> CharacterStateManagerGetter = [] {
        return static_cast<Agents::CharacterStateManager*>(nullptr);
    };
    std::function<LocalAgentWeaponController*()> LocalControllerGetter = [] {
        return static_cast<LocalAgentWeaponController*>(nullptr);
    };
    std::function<Service::ProjectileNetworkStateService*()> ProjectileNetworkStateServiceGetter = [] {
        return static_cast<Service::ProjectileNetworkStateService*>(nullptr);
    };
    std::function<BoolHandler()> Network_OnIsTriggerPressedChangedGetter = [] { return NoBool(); };
    std::function<BoolHandler()> Network_OnIsInWindupStateChangedGetter = [] { return NoBool(); };
    std::function<IntHandler()> Network_OnChargeCountChangedGetter = [] { return NoInt(); };

    Agents::CharacterStateManager* CharacterStateManager() const {
        return CharacterStateManagerGetter ? CharacterStateManagerGetter() : nullptr;
    }
    LocalAgentWeaponController* LocalController() const {
        return LocalControllerGetter ? LocalControllerGetter() : nullptr;
    }
    Service::ProjectileNetworkStateService* ProjectileNetworkStateService() const {
        return ProjectileNetworkStateServiceGetter ? ProjectileNetworkStateServiceGetter() : nullptr;
    }
    BoolHandler Network_OnIsTriggerPressedChanged() const {
        return Network_OnIsTriggerPressedChangedGetter ? Network_OnIsTriggerPressedChangedGetter() : NoBool();
    }
    BoolHandler Network_OnIsInWindupStateChanged() const {
        return Network_OnIsInWindupStateChangedGetter ? Network_OnIsInWindupStateChangedGetter() : NoBool();
    }
    IntHandler Network_OnChargeCountChanged() const {
        return Network_OnChargeCountChangedGetter ? Network_OnChargeCountChangedGetter() : NoInt();
    }

private:
    static const BoolHandler& NoBool() {
        static const BoolHandler none = [](bool) {};
        return none;
    }
    static const IntHandler& NoInt() {
        static const IntHandler none = [](int32_t) {};
        return none;
    }
};

class WeaponNetworkStateService final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(WeaponNetworkStateService)

    WeaponNetworkStateService();

    void OnBeforeSpawned() { Network_ResetNetworkState(); }
    void InjectDependencies(WeaponNetworkStateServiceDependencies dependencies) {
        _local_externalDependencies = std::move(dependencies);
    }
    // Builds fresh views; those of an earlier spawn are dropped.
    void InitializeOnSpawn() { Local_InitializeWeaponNetworkState(); }
    void Local_InitializeWeaponNetworkState();
    // The views the active weapon model reads and writes; none before the spawn.
    const std::shared_ptr<Core::Weapons::WeaponNetworkState>& NetworkState() const {
        return _local_weaponNetworkState;
    }
    // Everything back to false or 0; through the views once they exist, so
    // the trigger's change handlers hear what actually changed.
    void Network_ResetNetworkState();

private:
    int32_t CurrentTick() const;
    void Local_OnIsTriggerPressedChanged();
    void Local_OnIsInWindupStateChanged();
    void Local_OnChargeCountChanged(int32_t previous, int32_t current);

    loom::net::Networked<bool> _network_isTriggerPressed{this, "_network_isTriggerPressed"};
    loom::net::Networked<bool> _network_wasTriggerPressedBeforeFire{this,
                                                                    "_network_wasTriggerPressedBeforeFire"};
    loom::net::Networked<int32_t> _network_tickTriggerPressedBeforeFire{
        this, "_network_tickTriggerPressedBeforeFire"};
    loom::net::Networked<int32_t> _network_tickTriggerReleased{this, "_network_tickTriggerReleased"};
    loom::net::Networked<int32_t> _network_comboCount{this, "_network_comboCount"};
    loom::net::Networked<bool> _network_isInWindupState{this, "_network_isInWindupState"};
    loom::net::Networked<int32_t> _network_chargeCount{this, "_network_chargeCount"};
    loom::net::Networked<float> _network_dispersionAngle{this, "_network_dispersionAngle"};
    loom::net::Networked<int32_t> _network_lastBeginFireOnPressTick{this,
                                                                    "_network_lastBeginFireOnPressTick"};
    loom::net::Networked<int32_t> _network_lastBeginFireOnReleaseTick{this,
                                                                      "_network_lastBeginFireOnReleaseTick"};
    loom::net::Networked<int32_t> _network_lastFiredTick{this, "_network_lastFiredTick"};
    loom::net::Networked<int32_t> _network_lastBeginFireDurationOnReleaseTick{
        this, "_network_lastBeginFireDurationOnReleaseTick"};
    loom::net::Networked<bool> _network_isOnFireDurationOnRelease{this, "_network_isOnFireDurationOnRelease"};

    WeaponNetworkStateServiceDependencies _local_externalDependencies;
    std::shared_ptr<Core::Weapons::WeaponNetworkState> _local_weaponNetworkState;
};

}  // namespace Quillmoor::Weapons::Service
