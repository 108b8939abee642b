#pragma once
// The revive button as a humanoid behaviour: while it is held each run asks
// the agent's reviving-others component to start (or stack) on its nearest
// dead agent, otherwise to stop. The requests repeat on every run.

#include <functional>

#include "agents/player/Humanoid.h"

namespace Quillmoor::Agents {

class IAgentRevivingOthersController;

class Revive final : public HumanoidBehavior {
public:
    // `isValid`: the agent's networked object is valid.
    Revive(std::function<IAgentRevivingOthersController*()> revivingOthers, std::function<bool()> isValid)
        : HumanoidBehavior(EHumanoidBehaviorType::Revive),
          _revivingOthers(std::move(revivingOthers)),
          _isValid(std::move(isValid)) {}

    void HandleInput(PlayerAgentInput& input) override;
    void Network_OnDisabledBehavior() override;

private:
    std::function<IAgentRevivingOthersController*()> _revivingOthers;
    std::function<bool()> _isValid;
};

}  // namespace Quillmoor::Agents
