/*
 * Runs two separate trials, one for damage and one for path finding. A hit enters through
 * OnEnterHitbox, lowers the networked hit points, and the change handler set in the constructor
 * then updates the bar. AISpawner makes the walking agents and gives each a PathTargetFollower,
 * which renews the agent's destination every frame.
 */
#include "enemies/sandbox/Sandbox.h"

#include <algorithm>

#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/PathAgent.h"

namespace Quillmoor {

// The bar is set from the change handler and not from the damage code, so any change of the value
// reaches it, whatever caused it.
TestPredictedDealDamage::TestPredictedDealDamage() {
    _network_currentHP.OnChanged([this](int32_t, int32_t current) {
        Logger::Log(loom::Format("Local_OnCurrentHPChanged: HP: {0}, isForward: {1}, Tick: {2}", current,
                                 IsForward() ? "True" : "False", Tick()));
        if (_healthBar) _healthBar->Local_SetHealthBar(current, _network_maxHP.Get());
    });
}

int32_t TestPredictedDealDamage::Tick() const {
    return runner() ? runner()->tick() : 0;
}
// Without a runner this counts as forward and Tick gives 0, so the log lines still work.
bool TestPredictedDealDamage::IsForward() const {
    return !runner() || runner()->isForward();
}

void TestPredictedDealDamage::Spawned() {
    _network_currentHP = 100;
    _network_maxHP = 100;
}

void TestPredictedDealDamage::Network_SetCurrentHP(int32_t value) {
    // With 100 points left, a hit of 130 asks for -30 and stores 0; a request for 250 stores the
    // maximum of 100. The maximum must not be negative, as std::clamp needs ordered bounds.
    _network_currentHP = std::clamp(value, 0, _network_maxHP.Get());
    Logger::Log(loom::Format("SetCurrentHP: HP: {0}, isForward: {1}, Tick: {2}", _network_currentHP.Get(),
                             IsForward() ? "True" : "False", Tick()));
}

void TestPredictedDealDamage::Network_DealDamage(const Core::Projectiles::DamageActionData& data) {
    Network_SetCurrentHP(_network_currentHP.Get() - data.FinalPotency);
    if (_healthBar) {
        // The popup shows the full potency, not the points lost: 130 even when only 100 were left.
        _healthBar->Local_DamagePopup(data.FinalPotency, data.MainAttribute);
        _healthBar->Local_DamageEffect();
    }
}

void TestPredictedDealDamage::OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) {
    // The cast gives null for actions of another kind, which are ignored.
    if (auto* damage = dynamic_cast<Core::Projectiles::DamageActionData*>(&actionData))
        Network_DealDamage(*damage);
}

void PathTargetFollower::Update() {
    auto* agent = gameObject()->GetComponent<loom::pathfinding::PathAgent>();
    // If the agent or the target is missing, the last destination stays in force.
    if (agent && target) agent->SetDestination(target->position());
}

void AISpawner::Start() {
    for (int32_t i = 0; i < _numberToSpawn; ++i) {
        const float x = loom::Random::Range(_rect.xMin(), _rect.xMax());
        const float y = loom::Random::Range(_rect.yMin(), _rect.yMax());
        loom::GameObject* copy = loom::Instantiate(_aiPrefab, {x, y, 0.0f});
        // A failed copy is skipped and not retried, so fewer than `_numberToSpawn` agents may
        // appear.
        if (!copy) continue;
        auto* follower = copy->GetComponent<PathTargetFollower>();
        // A template that already carries a follower keeps it, so no agent ends up with two.
        if (!follower) follower = copy->AddComponent<PathTargetFollower>();
        follower->target = _targetTransform;
    }
}

}  // namespace Quillmoor
