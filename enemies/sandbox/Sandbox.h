#pragma once
// Pieces of trial scenes, not of the game: a networked damage target for
// trying hits and the health bar, and a spawner that fills a path-finding
// trial scene with agents walking to one target.

#include <string>

#include "agents/IHealth.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "enemies/components/CharacterHealth.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor {

class TestPredictedDealDamage final : public loom::net::NetworkBehaviour,
                                      public Core::Projectiles::IHitboxCallback,
                                      public Agents::HealthCallbacks {
public:
    LOOM_COMPONENT(TestPredictedDealDamage)

    TestPredictedDealDamage();

    Enemies::IHealthBar* _healthBar = nullptr;

    int32_t CurrentHP() const override { return _network_currentHP.Get(); }
    int32_t BaseMaxHP() const override { return _network_maxHP.Get(); }
    int32_t RuntimeMaxHP() const override { return _network_maxHP.Get(); }
    bool IsDamageable() const override { return true; }
    bool IsDead() const override { return false; }
    Agents::ObjectMaterial GetObjectMaterial() const override { return Agents::ObjectMaterial::Flesh; }
    void Network_DealDamage(const Core::Projectiles::DamageActionData& data) override;
    void Network_Heal(int32_t) override {}
    void Network_SetBaseMaxHP(int32_t) override {}
    // Clamped to 0 .. the maximum.
    void Network_SetCurrentHP(int32_t value) override;
    void Network_SetDamageable(bool) override {}

    void OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) override;
    void OnExitHitbox(Core::Projectiles::IProjectileActionData&) override {}

protected:
    void Spawned() override;

private:
    int32_t Tick() const;
    bool IsForward() const;

    loom::net::Networked<int32_t> _network_currentHP{this, "_network_currentHP"};
    loom::net::Networked<int32_t> _network_maxHP{this, "_network_maxHP"};
};

// Keeps a path agent's destination on its target every frame.
class PathTargetFollower final : public loom::Component {
public:
    LOOM_COMPONENT(PathTargetFollower)
    loom::Handle<loom::Transform> target;

protected:
    void Update() override;
};

class AISpawner final : public loom::Component {
public:
    LOOM_COMPONENT(AISpawner)

    loom::Handle<loom::Transform> _targetTransform;
    int32_t _numberToSpawn = 0;
    loom::Rect _rect;
    // The template of the walking agent.
    std::string _aiPrefab;

protected:
    void Start() override;
};

}  // namespace Quillmoor
