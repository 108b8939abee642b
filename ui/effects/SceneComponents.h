#pragma once
// Small components the scenes and object templates attach to particle
// effects, cameras, tilemaps and trigger areas. Each keeps only its object's
// state; the decorative randomness draws from the engine's random source.

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/TickTimer.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace Quillmoor {

// Returns its pooled effect once the effect and its children have died out.
class ParticleSystemReturnToPool final : public loom::Component {
public:
    LOOM_COMPONENT(ParticleSystemReturnToPool)
    loom::Handle<loom::render::ParticleSystem> ParticleSystem;

protected:
    void Update() override;
};

// Returns its pooled effect one main duration after each enabling.
class ParticleSystemReturnPool final : public loom::Component {
public:
    LOOM_COMPONENT(ParticleSystemReturnPool)
    loom::Handle<loom::render::ParticleSystem> ParticleSystem;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    loom::Routine ReturnAfterDuration();
    float waitForSeconds = 0.0f;
};

class ParticleSystemFollowTarget final : public loom::Component {
public:
    LOOM_COMPONENT(ParticleSystemFollowTarget)
    void SetFollowTarget(loom::Transform* target) { _target = target; }

protected:
    void Update() override;
    void OnDisable() override { _target = nullptr; }

private:
    loom::Handle<loom::Transform> _target;
};

// A networked effect that plays its particles on every peer and despawns
// itself after `deathtimer` seconds, scaled alike everywhere.
class NetworkECdestroyMe final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(NetworkECdestroyMe)
    float deathtimer = 10.0f;
    // (0, 0, 0) keeps the object's own scale. Set it before spawning.
    loom::net::Networked<loom::Vector3> _localScale{this, "_localScale"};

protected:
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    loom::net::Networked<loom::net::TickTimer> __timer{this, "__timer"};
    loom::Handle<loom::render::ParticleSystem> ps;
};

// Spawns a decorative object after `spawnDelay`, then every `spawnTime`
// seconds while the last one is gone, mirrored sideways.
class Spawner final : public loom::Component {
public:
    LOOM_COMPONENT(Spawner)
    float spawnTime = 5.0f;
    float spawnDelay = 3.0f;
    std::vector<loom::Handle<loom::GameObject>> enemies;  // templates
    loom::GameObject* enemyInstantiated() const { return _enemyInstantiated.Get(); }
    void Spawn();

protected:
    void Start() override;

private:
    loom::Routine Repeat();
    loom::Handle<loom::GameObject> _enemyInstantiated;
};

class SetParticleSortingLayer final : public loom::Component {
public:
    LOOM_COMPONENT(SetParticleSortingLayer)
    std::string sortingLayerName;

protected:
    void Start() override;
};

class CustomAxisSortCamera final : public loom::Component {
public:
    LOOM_COMPONENT(CustomAxisSortCamera)

protected:
    void Start() override;
};

class HideTilemapColliderOnPlay final : public loom::Component {
public:
    LOOM_COMPONENT(HideTilemapColliderOnPlay)

protected:
    void Start() override;

private:
    loom::Handle<loom::render::Renderer> colliderRenderer;
};

// Moves a player leaving its area to the area's height and swaps the
// colliders that belong to that height.
class ToggleHeightLevel final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(ToggleHeightLevel)
    float height = 0.0f;
    std::vector<loom::Handle<loom::physics::Collider2D>> enableCollider, disableCollider;

    void OnTriggerExit2D(loom::physics::Collider2D* other) override;
};

class MonoInstance final : public loom::Component {
public:
    LOOM_COMPONENT(MonoInstance)
    static MonoInstance* instance() { return _instance.get(); }

protected:
    void Start() override { _instance = this; }
    void OnDestroy() override {
        if (_instance.get() == this) _instance = nullptr;
    }

private:
    static inline loom::DeviceSlot<MonoInstance> _instance;
};

}  // namespace Quillmoor
