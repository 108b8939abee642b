/*
 * Moves a character in a straight line at a velocity set once at the start, and damages what it
 * touches on the way. The base turns the aim, distance, time and speed into one velocity and one
 * duration; the two lunges add their own contact rules and decide when to report success. Contacts
 * arrive through physics callbacks, which only set flags or deal damage, and the next OnUpdate
 * acts on the flags. Each OnStart resets the flags of the run before, and OnEnd stops the
 * movement.
 */
#include "enemies/tasks/LungeTasks.h"

#include <cmath>

#include "agents/player/PlayerAgent.h"
#include "core/data/DataManager.h"
#include "core/services/Logger.h"
#include "enemies/components/CharacterMovement.h"
#include "enemies/tasks/TaskSupport.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/LayerMask.h"

namespace Quillmoor::BehaviorTree {

using loom::bt::TaskStatus;

// Tries the integer kind first, then the float kind; any other kind returns false and keeps the
// present binding. A bound float of 7.9 is read as 7.
bool SharedWholeNumber::Bind(const std::shared_ptr<loom::bt::VariableBase>& variable) {
    if (auto whole = std::dynamic_pointer_cast<loom::bt::Variable<int>>(variable)) {
        _int = std::move(whole);
        // value() prefers the float, so an old float binding has to go or it would hide the new
        // integer.
        _float.reset();
        return true;
    }
    if (auto real = std::dynamic_pointer_cast<loom::bt::Variable<float>>(variable)) {
        _float = std::move(real);
        return true;
    }
    return false;
}

namespace {

Enemies::CharacterMovement* MovementOf(Agents::CharacterAgent* agent) {
    return agent ? agent->GetComponent<Enemies::CharacterMovement>() : nullptr;
}

// (x, y) of v normalised; zero when it is too short to have a direction.
loom::Vector2 Direction(loom::Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // The length test comes before the division, so a near-zero vector gives no huge or NaN parts.
    // For (3, 4) the length is 5 and the result (0.6, 0.8).
    return length <= 1e-5f ? loom::Vector2{0.0f, 0.0f} : loom::Vector2{v.x / length, v.y / length};
}

}  // namespace

void LungeBase::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("LungeTarget", LungeTarget);
    f.Add("LungeDestination", LungeDestination);
    f.Add("LungeTime", LungeTime);
    f.Add("LungeSpeed", LungeSpeed);
    f.AddField("LungeDamage", LungeDamage);
    f.Add("LungeDistance", LungeDistance);
    f.Add("LungeDamageAttribute", LungeDamageAttribute);
    f.Add("HasHitTarget", HasHitTarget);
    f.Add("LungedTarget", LungedTarget);
    f.Add("LungedKnockbackForce", LungedKnockbackForce);
    f.Add("LungedKnockbackDuration", LungedKnockbackDuration);
    f.Add("LungedStunDuration", LungedStunDuration);
}

void LungeBase::OnAwake() {
    CharacterAction::OnAwake();
    // Fixed for the task's life: later changes of the variables do not reach it.
    _lungeTime = LungeTime.value();
    _lungeSpeed = LungeSpeed.value();
    _lungeDistance = LungeDistance.value();
    _knockbackForce = LungedKnockbackForce.value();
    _knockbackDuration = LungedKnockbackDuration.value();
    _stunDuration = LungedStunDuration.value();
    MapScaling* scaling = MapScaling::Instance();
    // Without a MapScaling instance the damage stays unscaled.
    const float factor = scaling ? scaling->GetScaledData(MapScalingDataKey::BossDamageScaling) : 1.0f;
    // Rounds up after scaling: a damage of 5 at a factor of 1.5 gives 7.5 and so 8.
    const auto damage = static_cast<int32_t>(std::ceil(factor * static_cast<float>(LungeDamage.value())));
    _damageActionData = Core::Projectiles::DamageActionData::CreateWithDefaults(
        damage, static_cast<EAttribute>(LungeDamageAttribute));
}

void LungeBase::OnStart() {
    // Both results are cleared here, so what a tree reads after the lunge belongs to this run.
    HasHitTarget.SetValue(false);
    LungedTarget.SetValue({});
    Agents::CharacterAgent* agent = CharacterAgent();
    const loom::Vector3 own = PositionOf(agent);
    loom::Vector3 aim = LungeDestination.value();
    // A live target with a collider in its hierarchy replaces LungeDestination, and the aim is
    // that collider's position, not the target's own.
    if (loom::Transform* target = LungeTarget.value().Get()) {
        if (auto* collider = target->gameObject()->GetComponentInChildren<loom::physics::Collider2D>())
            aim = collider->transform()->position();
    }
    const loom::Vector2 v{aim.x - own.x, aim.y - own.y};
    const loom::Vector2 direction = Direction(v);
    // A distance of exactly -1 means as far as the aim point; any other value is used as it is,
    // however near the aim lies.
    const float distance = _lungeDistance == -1.0f ? std::sqrt(v.x * v.x + v.y * v.y) : _lungeDistance;
    // A time other than -1 wins over the speed. Over a distance of 6, a time of 2 gives speed 3;
    // with time -1 and speed 5 the duration is 1.2. A time or speed of zero or less gives 0 for
    // the other value instead of a division by zero.
    if (_lungeTime != -1.0f) {
        _duration = _lungeTime;
        _speed = _duration > 0.0f ? distance / _duration : 0.0f;
    } else {
        _speed = _lungeSpeed;
        _duration = _speed > 0.0f ? distance / _speed : 0.0f;
    }
    _startTime = loom::Time::time();
    // The velocity is sent once and not corrected later, so a target that moves away is not
    // followed.
    if (Enemies::CharacterMovement* movement = MovementOf(agent))
        movement->Server_SetVelocity({direction.x * _speed, direction.y * _speed});
    if (agent) agent->Local_PostSoundEvent(LUNGE_SOUND);
}

void LungeBase::OnEnd() {
    if (Enemies::CharacterMovement* movement = MovementOf(CharacterAgent())) movement->Network_StopMovement();
}

float LungeBase::Elapsed() const {
    return loom::Time::time() - _startTime;
}
bool LungeBase::TimeIsOver() const {
    // A duration of 0 is over at the first check.
    return Elapsed() >= _duration;
}

bool LungeBase::TryDamage(loom::physics::Collider2D* other) {
    // The agent is looked for on the collider's direct parent only, so a collider without a parent
    // is no hit.
    loom::Transform* parent = other ? other->transform()->parent() : nullptr;
    auto* agent = parent ? parent->GetComponent<Agents::Agent>() : nullptr;
    if (!agent) return false;
    if (Agents::IHealth* health = agent->GetHealth()) health->Network_DealDamage(_damageActionData);
    if (auto* player = dynamic_cast<Agents::PlayerAgent*>(agent); player && player->PlayerKnockback()) {
        const loom::Vector3 own = PositionOf(CharacterAgent());
        const loom::Vector3 at = agent->transform()->position();
        const loom::Vector2 direction = Direction({at.x - own.x, at.y - own.y});
        loom::net::NetworkRunner* runner = player->runner();
        // The knockback points from the lunging character to the player, scaled by the force.
        // Without a runner it starts from tick 0 at 60 ticks a second.
        player->PlayerKnockback()->Network_Knockback(
            Agents::EKnockbackSource::Hostile, {direction.x * _knockbackForce, direction.y * _knockbackForce},
            _knockbackDuration, _stunDuration, runner ? runner->tick() : 0, runner ? runner->tickRate() : 60);
    }
    // With several hits in one lunge, the last agent hit is the one kept.
    LungedTarget.SetValue(loom::Handle<loom::Transform>(agent->transform()));
    HasHitTarget.SetValue(true);
    return true;
}

void Lunge::DeclareFields(loom::bt::TaskFields& f) {
    LungeBase::DeclareFields(f);
    f.Add("FeetCollider", FeetCollider);
    f.Add("LungeCollider", LungeCollider);
}

void Lunge::OnStart() {
    // These flags are reset before the collider below is switched on, so a contact it causes is
    // judged by this run's state.
    _ignoreWalls = true;
    _hitWall = false;
    _hitInstances.clear();
    if (loom::GameObject* feet = FeetCollider.value().Get()) {
        const int layer = loom::physics::LayerMask::NameToLayer(LUNGE_LAYER);
        // A negative number means the layer name is unknown; the feet then keep their layer.
        if (layer >= 0) feet->SetLayer(layer);
    }
    if (loom::GameObject* lunge = LungeCollider.value().Get()) lunge->SetActive(true);
    LungeBase::OnStart();
}

TaskStatus Lunge::OnUpdate() {
    if (_hitWall) return TaskStatus::Success;
    // For a lunge of 2 seconds, wall contacts start to count at the first update from 0.5 seconds
    // on.
    if (Elapsed() >= Duration() * 0.25f) _ignoreWalls = false;
    return TimeIsOver() ? TaskStatus::Success : TaskStatus::Running;
}

// Puts the feet on the fixed resting layer, not on whichever layer they had before the lunge.
void Lunge::OnEnd() {
    if (loom::GameObject* feet = FeetCollider.value().Get()) {
        const int layer = loom::physics::LayerMask::NameToLayer(RESTING_LAYER);
        if (layer >= 0) feet->SetLayer(layer);
    }
    if (loom::GameObject* lunge = LungeCollider.value().Get()) lunge->SetActive(false);
    LungeBase::OnEnd();
}

void Lunge::OnCollisionEnter2D(const loom::physics::Collision2D&) {
    if (!_ignoreWalls) _hitWall = true;
}

void Lunge::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    if (!other) return;
    // insert reports false for an id already in the set, so touching the same collider object
    // again in this lunge does no further damage.
    if (!_hitInstances.insert(other->gameObject()->GetInstanceID()).second) return;
    TryDamage(other);
}

void SmallBug_Lunge::DeclareFields(loom::bt::TaskFields& f) {
    LungeBase::DeclareFields(f);
    f.Add("CanFaceHug", CanFaceHug);
    f.Add("TargetBoolName", TargetBoolName);
    f.Add("TargetValue", TargetValue);
    f.Add("FaceHugAction", FaceHugAction);
}

void SmallBug_Lunge::OnAwake() {
    LungeBase::OnAwake();
    _characterAttack = AttackOf(CharacterAgent());
    // A missing attack component is only logged: the lunge still moves and damages, but a face hug
    // then invokes no action.
    if (!_characterAttack)
        Logger::LogError("SmallBug_Lunge: " + ObjectName(*this) + " CharacterAttack is not assigned.");
}

void SmallBug_Lunge::OnStart() {
    _collided = false;
    _faceHug = false;
    LungeBase::OnStart();
}

bool SmallBug_Lunge::IsFaceHugEnabled() const {
    if (!CanFaceHug.value()) return false;
    bool answer = false;
    // A failed check of the attack's bool counts as not enabled, whatever TargetValue is.
    if (!CheckAttackBool(*this, CharacterAgent(), TargetBoolName, TargetValue, answer)) return false;
    return answer == TargetValue.value();
}

void SmallBug_Lunge::OnCollisionEnter2D(const loom::physics::Collision2D& collision) {
    // Only the first contact of a run is handled; later ones neither damage nor start a face hug.
    if (_collided || _faceHug) return;
    if (IsFaceHugEnabled()) {
        _faceHug = true;
    } else {
        TryDamage(collision.otherCollider);
    }
    _collided = true;
}

TaskStatus SmallBug_Lunge::OnUpdate() {
    // Only a face hug ends the lunge early; after any other contact it runs on until its time is
    // over.
    if (_collided && _faceHug) {
        if (_characterAttack && !FaceHugAction.value().empty()) {
            // The movement stops before the action is invoked, so the lunge velocity is not
            // carried into the face hug.
            if (Enemies::CharacterMovement* movement = MovementOf(CharacterAgent()))
                movement->Network_StopMovement();
            _characterAttack->Server_InvokeAction(FaceHugAction.value());
        }
        return TaskStatus::Success;
    }
    return TimeIsOver() ? TaskStatus::Success : TaskStatus::Running;
}

}  // namespace Quillmoor::BehaviorTree
