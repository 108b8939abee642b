#pragma once
// Move on the player's networked 2-D body: the body as `Move` sees it, and
// `Move` as the humanoid's early-tick behaviour that reads the tick's record.

#include <functional>

#include "agents/player/Humanoid.h"
#include "agents/player/Move.h"

namespace loom::physics {
class Rigidbody2D;
}

namespace Quillmoor::Agents {

class RigidbodyMoveBody final : public IMoveBody {
public:
    explicit RigidbodyMoveBody(loom::physics::Rigidbody2D& body) : _body(body) {}
    loom::Vector2 Velocity() const override;
    void SetVelocity(loom::Vector2 velocity) override;
    float Mass() const override;
    void AddForce(loom::Vector2 force) override;
    void SetKinematic(bool kinematic) override;
    void AddImpulse(loom::Vector2 impulse);

private:
    loom::physics::Rigidbody2D& _body;
};

class MoveBehavior final : public HumanoidBehavior {
public:
    // The tick's length and the game's time scale, read every tick.
    MoveBehavior(Agents::Move& move, std::function<float()> tickDeltaTime, std::function<float()> timeScale)
        : HumanoidBehavior(EHumanoidBehaviorType::Move),
          _move(move),
          _tickDeltaTime(std::move(tickDeltaTime)),
          _timeScale(std::move(timeScale)) {}
    void HandleInput(PlayerAgentInput& input) override;
    void Network_OnDisabledBehavior() override { _move.Network_OnDisabledBehavior(); }

private:
    Agents::Move& _move;
    std::function<float()> _tickDeltaTime;
    std::function<float()> _timeScale;
};

}  // namespace Quillmoor::Agents
