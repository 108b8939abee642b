/*
 * Offers the modifiers as plain reads that are worked out at the moment of asking. The two offsets
 * and the list of dispersion sources are networked fields of this component, while each multiplier
 * is fetched from a separate AgentMultiplierService held by handle. WeaponNetworkStateService
 * takes the projectile count, the dispersion flag and the weapon cooldown factor from here at each
 * use of its views, so a change here needs no notification to reach the weapon model.
 */
#pragma once
// An armed agent's networked projectile modifiers: a potency offset, extra
// projectiles per shot and the sources that switch weapon dispersion off,
// beside three multiplier services (damage, skill cooldown, weapon
// cooldown). Effects and buffs change them only through the character
// states this service registers.

#include <cstdint>
#include <functional>

#include "agents/AgentMultiplierService.h"
#include "agents/records/CharacterStateManager.h"
#include "combat/projectiles/IProjectileModifiers.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Weapons::Service {

class ProjectileNetworkStateServiceDependencies {
public:
    std::function<Agents::CharacterStateManager*()> CharacterStateManagerGetter = [] {
        return static_cast<Agents::CharacterStateManager*>(nullptr);
    };
    // Asks the getter anew on each call, so the result may differ between calls and may be null.
    // The test covers a getter that was set to an empty std::function, which would throw if
    // invoked.
    Agents::CharacterStateManager* CharacterStateManager() const {
        return CharacterStateManagerGetter ? CharacterStateManagerGetter() : nullptr;
    }
};

class ProjectileNetworkStateService final : public loom::net::NetworkBehaviour,
                                            public Core::Projectiles::IProjectileModifiers {
public:
    LOOM_COMPONENT(ProjectileNetworkStateService)

    static constexpr int MAX_ZERO_DISPERSION_SOURCES = 4;

    // Configuration.
    void SetMultiplierServices(Agents::AgentMultiplierService* damage,
                               Agents::AgentMultiplierService* skillCooldown,
                               Agents::AgentMultiplierService* weaponCooldown) {
        // Any of the three may be null; its multiplier then reads as 1.0 through Total.
        _damageMultiplierService = damage;
        _allSkillsCooldownReductionMultiplierService = skillCooldown;
        _weaponCooldownReductionMultiplierService = weaponCooldown;
    }

    void OnBeforeSpawned();
    void InjectDependencies(ProjectileNetworkStateServiceDependencies dependencies) {
        _externalDependencies = std::move(dependencies);
    }
    void InitializeOnSpawned();

    int32_t PotencyOffset() const override { return _network_potencyOffset; }
    // Counts sources instead of keeping a flag, so overlapping effects don't cancel each other:
    // with two ids listed, removing one leaves a count of 1 and dispersion stays off until the
    // last one goes.
    bool Network_IsZeroDispersion() const { return _network_isZeroDispersionEnabledList.Count() > 0; }
    bool IsZeroDispersion() const { return Network_IsZeroDispersion(); }
    int32_t ProjectileCountOffset() const { return _network_projectileCountOffset; }
    float DamageMultiplier() const override { return Total(_damageMultiplierService); }
    float AllSkillsCooldownReductionMultiplier() const {
        return Total(_allSkillsCooldownReductionMultiplierService);
    }
    float WeaponCooldownReductionMultiplier() const {
        return Total(_weaponCooldownReductionMultiplierService);
    }
    // Hands out the pointer itself without the 1.0 fallback, so callers must handle null.
    Agents::AgentMultiplierService* WeaponCooldownReductionMultiplierService() const {
        return _weaponCooldownReductionMultiplierService.Get();
    }

    void DEBUG_Values() const;

private:
    // An empty handle yields 1.0, the neutral factor: a value of 20 multiplied by it stays 20,
    // where 0 would wipe it out.
    static float Total(const loom::Handle<Agents::AgentMultiplierService>& service) {
        return service ? service->Network_GetTotalMultiplier() : 1.0f;
    }
    void AddZeroDispersionSource(int32_t id);

    loom::Handle<Agents::AgentMultiplierService> _damageMultiplierService;
    loom::Handle<Agents::AgentMultiplierService> _allSkillsCooldownReductionMultiplierService;
    loom::Handle<Agents::AgentMultiplierService> _weaponCooldownReductionMultiplierService;
    loom::net::Networked<int32_t> _network_potencyOffset{this, "_network_potencyOffset"};
    // Has room for four ids; readers care only whether the list is empty, not which ids it holds.
    loom::net::NetworkLinkedList<int32_t, MAX_ZERO_DISPERSION_SOURCES> _network_isZeroDispersionEnabledList{
        this, "_network_isZeroDispersionEnabledList"};
    loom::net::Networked<int32_t> _network_projectileCountOffset{this, "_network_projectileCountOffset"};
    ProjectileNetworkStateServiceDependencies _externalDependencies;
};

}  // namespace Quillmoor::Weapons::Service
