#pragma once
// Dashes in a straight line at a target. `Lunge` passes through bodies,
// damages every agent its lunge collider touches once and stops at a wall
// (walls count once a quarter of the lunge has passed); `SmallBug_Lunge`
// stops at its first contact, which either damages or, when the bug may,
// turns into a face hug at the next update. Both knock a hit player back
// and fix their values when the tree is built.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "combat/projectiles/ProjectileActionData.h"
#include "enemies/tasks/TaskBases.h"
#include "platform/bt/SharedVariable.h"

namespace Quillmoor::BehaviorTree {

// An integer parameter that may also be bound to a float variable, read cut
// toward zero: the attacks write their lunge damage as a float.
class SharedWholeNumber final : public loom::bt::SharedFieldBase {
public:
    SharedWholeNumber() : _int(std::make_shared<loom::bt::Variable<int>>(std::string{})) {}
    int value() const { return _float ? static_cast<int>(_float->value()) : _int->value(); }

    const char* kindName() const override { return "Int"; }
    bool Bind(const std::shared_ptr<loom::bt::VariableBase>& variable) override;
    bool LiteralFromJson(const loom::bt::Json& j, std::string& error) override {
        return _int->ValueFromJson(j, error);
    }
    loom::bt::Json LiteralToJson() const override { return _int->ValueToJson(); }
    bool isNone() const override { return _float ? _float->isNone() : _int->isNone(); }
    void SetNone() override { _int->SetIsNone(true); }
    const std::string& boundName() const override { return _boundName; }
    bool boundGlobal() const override { return _boundGlobal; }
    void SetBoundName(std::string name, bool global) override {
        _boundName = std::move(name);
        _boundGlobal = global;
    }

private:
    std::shared_ptr<loom::bt::Variable<int>> _int;
    std::shared_ptr<loom::bt::Variable<float>> _float;
    std::string _boundName;
    bool _boundGlobal = false;
};

// What both lunges share: their parameters, the values fixed at awake, the
// aim and timing of one lunge and the hit on one agent.
class LungeBase : public CharacterAction {
public:
    static constexpr const char* LUNGE_SOUND = "Play_LargeCreatureLongshort";

    loom::bt::SharedTransform LungeTarget;
    loom::bt::SharedVector3 LungeDestination;
    loom::bt::SharedFloat LungeTime{-1.0f};
    loom::bt::SharedFloat LungeSpeed{5.0f};
    SharedWholeNumber LungeDamage;
    loom::bt::SharedFloat LungeDistance;
    int LungeDamageAttribute = 0;
    loom::bt::SharedBool HasHitTarget;
    loom::bt::SharedTransform LungedTarget;
    loom::bt::SharedFloat LungedKnockbackForce;
    loom::bt::SharedFloat LungedKnockbackDuration;
    loom::bt::SharedFloat LungedStunDuration;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnAwake() override;
    void OnStart() override;
    void OnEnd() override;

    float Speed() const { return _speed; }
    float Duration() const { return _duration; }
    int32_t Damage() const { return _damageActionData.FinalPotency; }

protected:
    bool TimeIsOver() const;
    float Elapsed() const;
    // Damages the agent on the collider's parent and knocks a player back;
    // false when there is no such agent.
    bool TryDamage(loom::physics::Collider2D* other);

private:
    float _lungeTime = -1.0f, _lungeSpeed = 5.0f, _lungeDistance = 0.0f;
    float _knockbackForce = 0.0f, _knockbackDuration = 0.0f, _stunDuration = 0.0f;
    Core::Projectiles::DamageActionData _damageActionData;
    float _startTime = 0.0f, _duration = 0.0f, _speed = 0.0f;
};

class Lunge final : public LungeBase {
public:
    static constexpr const char* LUNGE_LAYER = "GhostCharacter";
    static constexpr const char* RESTING_LAYER = "Enemy";

    loom::bt::SharedGameObject FeetCollider;
    loom::bt::SharedGameObject LungeCollider;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override;
    loom::bt::TaskStatus OnUpdate() override;
    void OnEnd() override;
    void OnCollisionEnter2D(const loom::physics::Collision2D& collision) override;
    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;

private:
    bool _ignoreWalls = true;
    bool _hitWall = false;
    std::unordered_set<int64_t> _hitInstances;
};

class SmallBug_Lunge final : public LungeBase {
public:
    loom::bt::SharedBool CanFaceHug;
    loom::bt::SharedString TargetBoolName;
    loom::bt::SharedBool TargetValue;
    loom::bt::SharedString FaceHugAction;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnAwake() override;
    void OnStart() override;
    loom::bt::TaskStatus OnUpdate() override;
    void OnCollisionEnter2D(const loom::physics::Collision2D& collision) override;

private:
    bool IsFaceHugEnabled() const;

    Agents::ICharacterAttack* _characterAttack = nullptr;
    bool _collided = false;
    bool _faceHug = false;
};

}  // namespace Quillmoor::BehaviorTree
