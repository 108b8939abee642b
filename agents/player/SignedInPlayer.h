#pragma once
// The signed-in player of this device as its player agent takes it: what the
// account's sign-in fetch put into the runtime data. Every device road that
// plays with an account installs it as `PlayerAgent::localPlayerData`.
// Defined beside the agent's own use of it, in PlayerAgent.cpp.

#include <optional>

#include "agents/player/PlayerAgent.h"

namespace Quillmoor::Agents {

// The names, the selected cat with its stats and the current weapon set of
// the signed-in player; none while the runtime data does not exist. No cat
// while the account's inventory has not selected one; no weapon set while
// the account's state is not loaded (a dedicated server loads none).
std::optional<PlayerAgent::LocalPlayerData> SignedInPlayerData();

}  // namespace Quillmoor::Agents
