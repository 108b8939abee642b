#pragma once
// A small networked flying object that drifts in a straight line, fires
// volleys of projectiles through a spawner of its own at fixed intervals in
// the name of an owner agent, falls silent after its lifetime and despawns a
// little later. A boss attack spawns it and picks its configuration by id.
//
// Tick arithmetic: a duration of s seconds is ceil(s × R) + 1 ticks here.
// Every simulating peer moves it and steps its projectiles; only the state
// authority fires, falls silent and despawns it, in forward ticks.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/content/AssetTypes.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Agents {
class Agent;
}

namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
class ProjectileSO;
class ProjectileSpawner;

// What the weapons layer provides (it owns the spawner preparation and the
// template builder): both unset do nothing.
struct UniqueFiringObjectServices {
    static inline std::function<void(Agents::Agent*, ProjectileSpawner&)> prepareSpawner;
    static inline std::function<std::vector<ProjectileBase*>(ProjectileSpawner&,
                                                             const std::vector<const ProjectileSO*>&)>
        buildTemplates;
    // A player's unnormalised look direction as its weapons hold it; unset
    // reads as no direction.
    static inline std::function<loom::Vector2(Agents::Agent&)> lookDirection;
};
}  // namespace Quillmoor::Core::Projectiles

namespace Quillmoor {

class UniqueFiringObjectDataSO : public loom::content::DataAsset {
public:
    uint16_t _ufoDataID = 0;
    loom::Vector2 _initialMoveDirection{0.0f, 1.0f};
    float _speed = 0.0f;
    loom::AssetRef<Core::Projectiles::ProjectileSO> _projectileSO;
    float _fireInterval = 0.0f;
    float _radius = 0.0f;
    bool _randomInitialAimAngle = false;
    float _initialAimAngle = 0.0f;
    float _angleToIncreasePerInterval = 0.0f;
    int32_t _turretCount = 0;
    bool _equalSpacingBetweenTurrets = true;
    float _angleBetweenTurrets = 15.0f;
    float _turretSelectionAngle = 1.0f;
    float _turretSelectionDensity = 1.0f;
    float _lifetimeDuration = 10.0f;
    float _despawnDelay = 5.0f;

    static void Reflect(loom::Fields<UniqueFiringObjectDataSO>& f);
    uint16_t UFODataID() const { return _ufoDataID; }
    // A random angle in [0, 360) when asked for one.
    float InitialAimAngle() const;

    // One volley around `center` from base angle `base` (degrees): each
    // shot's start on the isometric circle and its unit direction outward.
    std::vector<std::pair<loom::Vector3, loom::Vector3>> VolleyShots(loom::Vector3 center, float base) const;
};

class UniqueFiringObject final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(UniqueFiringObject)
    UniqueFiringObject();

    // Configuration.
    const UniqueFiringObjectDataSO* _dataSO = nullptr;  // the fallback
    loom::Handle<Core::Projectiles::ProjectileSpawner> _projectileSpawner;
    std::vector<loom::AssetRef<UniqueFiringObjectDataSO>> _allDataSO;
    const std::vector<loom::AssetRef<UniqueFiringObjectDataSO>>& Database() const { return _allDataSO; }

    loom::Signal<> Server_OnDespawnedEvent;

    // The spawner's before-spawn callback, on the state authority.
    void OnBeforeSpawned(Agents::Agent* agent, uint16_t ufoDataID);

    bool Network_IsActive() const { return _network_isActive; }
    loom::Vector2 MoveDirection() const { return _network_moveDirection; }
    const UniqueFiringObjectDataSO* Data() const { return _dataSO; }
    // State authority: the ticks fired on so far, and the ticks ahead.
    const std::vector<int32_t>& Server_VolleyTicks() const { return _server_volleyTicks; }
    int32_t Server_EarlyDespawnTick() const { return _server_earlyDespawnTick; }
    int32_t Server_DespawnTick() const { return _server_despawnTick; }

protected:
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    int32_t Ticks(float seconds) const;
    void Server_FireVolley();

    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_agent{this,
                                                                                       "_network_agent"};
    loom::net::Networked<uint16_t> _network_ufoDataID{this, "_network_ufoDataID"};
    loom::net::Networked<bool> _network_isActive{this, "_network_isActive"};
    loom::net::Networked<loom::Vector2> _network_moveDirection{this, "_network_moveDirection"};

    int32_t _server_nextFireTick = 0;
    float _server_nextBaseFireAngle = 0.0f;
    int32_t _server_earlyDespawnTick = 0;
    int32_t _server_despawnTick = 0;
    std::vector<int32_t> _server_volleyTicks;
    std::vector<Core::Projectiles::ProjectileBase*> _local_runtimeProjectilePrefabs;
};

// The data asset type and the shipped firing objects' networked templates:
// "UniqueFiringObject" (its database the shipped turret data) and
// "VuzEroZoDodaDUR". Idempotent.
void RegisterUniqueFiringObjectTypes();

}  // namespace Quillmoor

namespace Quillmoor::Weapons {

// The gear-skill variant: spawned by a player's skill with the player's
// input authority, it flies along the player's look, fires its volleys from
// one point in evenly spread directions that turn after each volley, and
// explodes as it falls silent. Its configuration sits on the object.
class VuzEroZoDodaDUR final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(VuzEroZoDodaDUR)
    VuzEroZoDodaDUR();

    // Configuration.
    float _speed = 0.0f;
    int32_t _turretCount = 1;  // at least 1
    float _fireInterval = 0.0f;
    float _angleToIncreasePerInterval = 0.0f;
    loom::AssetRef<Core::Projectiles::ProjectileSO> _projectileSO;
    float _lifetimeDuration = 10.0f;
    loom::AssetRef<Core::Projectiles::ProjectileSO> _onDespawnProjectileSO;
    float _despawnDelay = 5.0f;
    loom::Handle<loom::Transform> _visualParent;
    loom::Handle<loom::Transform> _fireOrigin;
    loom::Handle<loom::Transform> _explodeOrigin;
    loom::Handle<Core::Projectiles::ProjectileSpawner> _projectileSpawner;

    static void Reflect(loom::Fields<VuzEroZoDodaDUR>& f);
    // Editor-time check of the required parts; false (with an error each) when one is missing.
    bool Validate() const;

    // One volley's directions: `first`, then turned counter-clockwise by
    // 360 / count degrees each.
    static std::vector<loom::Vector3> VolleyDirections(loom::Vector2 first, int32_t count);

    bool Network_IsActive() const { return _network_isActive; }
    loom::Vector2 MoveDirection() const { return _network_moveDirection; }
    loom::net::NetworkBehaviourRef<Agents::Agent> Owner() const { return _network_playerAgent; }
    // State authority: the ticks and first directions fired on so far, whether
    // it exploded, and the ticks ahead.
    const std::vector<std::pair<int32_t, loom::Vector2>>& Server_Volleys() const { return _server_volleys; }
    bool Server_Exploded() const { return _server_exploded; }
    int32_t Server_EarlyDespawnTick() const { return _server_earlyDespawnTick; }
    int32_t Server_DespawnTick() const { return _server_despawnTick; }

protected:
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    int32_t Ticks(float seconds) const;
    void Server_FireVolley();
    void Server_FallSilent();
    void OnIsActiveChanged();

    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_playerAgent{
        this, "_network_playerAgent"};
    loom::net::Networked<loom::Vector2> _network_moveDirection{this, "_network_moveDirection"};
    loom::net::Networked<bool> _network_isActive{this, "_network_isActive"};

    int32_t _server_nextFireTick = 0;
    loom::Vector2 _server_nextFireDirection{0.0f, 1.0f};
    int32_t _server_earlyDespawnTick = 0;
    int32_t _server_despawnTick = 0;
    std::vector<std::pair<int32_t, loom::Vector2>> _server_volleys;
    bool _server_exploded = false;
    std::vector<Core::Projectiles::ProjectileBase*> _local_runtimeProjectilePrefabs;
};

}  // namespace Quillmoor::Weapons
