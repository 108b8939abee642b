/*
 * Turns the revive button's state into start and stop requests on a controller fetched anew for
 * each call.
 */
#include "agents/player/Revive.h"

#include "agents/player/PlayerAgentInput.h"
#include "agents/player/PlayerControllers.h"

namespace Quillmoor::Agents {

void Revive::HandleInput(PlayerAgentInput& input) {
    if (_isValid && !_isValid()) return;
    IAgentRevivingOthersController* revivingOthers = _revivingOthers ? _revivingOthers() : nullptr;
    if (!revivingOthers) return;
    if (input.IsActive(EInputButton::Revive))
        revivingOthers->Network_TryStartRevivingOthers();
    else
        revivingOthers->Network_StopRevivingOthers();
}

// Stops a revive still running when the behaviour is disabled, without asking _isValid first.
void Revive::Network_OnDisabledBehavior() {
    if (IAgentRevivingOthersController* revivingOthers = _revivingOthers ? _revivingOthers() : nullptr)
        revivingOthers->Network_StopRevivingOthers();
}

}  // namespace Quillmoor::Agents
