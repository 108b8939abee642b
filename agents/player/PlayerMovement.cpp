/*
 * Passes Move's body operations on to the 2-D rigid body and hands Move each tick's movement
 * input, tick length and time scale.
 */
#include "agents/player/PlayerMovement.h"

#include "agents/player/PlayerAgentInput.h"
#include "platform/physics/Rigidbody2D.h"

namespace Quillmoor::Agents {

loom::Vector2 RigidbodyMoveBody::Velocity() const {
    return _body.velocity();
}
void RigidbodyMoveBody::SetVelocity(loom::Vector2 velocity) {
    _body.SetVelocity(velocity);
}
float RigidbodyMoveBody::Mass() const {
    return _body.mass();
}
void RigidbodyMoveBody::AddForce(loom::Vector2 force) {
    _body.AddForce(force);
}
void RigidbodyMoveBody::SetKinematic(bool kinematic) {
    _body.SetIsKinematic(kinematic);
}
// Changes the velocity at once by impulse divided by mass: an impulse of 10 on a mass of 2 adds 5.
void RigidbodyMoveBody::AddImpulse(loom::Vector2 impulse) {
    _body.AddForce(impulse, loom::physics::ForceMode2D::Impulse);
}

void MoveBehavior::HandleInput(PlayerAgentInput& input) {
    _move.HandleInput(input.FixedInput().Move, _tickDeltaTime(), _timeScale());
}

}  // namespace Quillmoor::Agents
