#pragma once
// The rules the player spawner and the player agent follow when a player
// agent comes into a scene: which position each active player takes, where
// its starting state comes from, its starting hit points and its name tag.
// Kept free of the runner so every peer and the tests apply the same rules.

#include <optional>
#include <string>
#include <vector>

#include "net/context/GameContext.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Agents {

// One position per active player, in the runner's order. Players beyond the
// given positions share the first one (the origin when none was given); each
// shortfall is logged as an error so a scene short of spawn points shows up.
std::vector<loom::Vector3> AssignSpawnPositions(const std::vector<loom::Vector3>& spawnPositions,
                                                int playerCount);

// Where a freshly spawned player agent takes its weapons and hit points from.
enum class EPlayerStateSource : int32_t {
    LocalProfile = 0,      // home space
    RoomPlayerRecord = 1,  // mission: the room player's networked record
    HubPlayerEntry = 2,    // social hub: the hub's entry for the player
};
// None for the in-room states, where no player agent is spawned.
std::optional<EPlayerStateSource> PlayerStateSourceFor(Attribute::EGameState state);

// A stored hit-point value of 0 or less (a player saved dead or a stale
// record) or above the maximum starts the agent at the maximum.
int StartingHitPoints(int recordHP, int maxHP);

// Both name tags read "YOU" on the input authority, the display name elsewhere.
std::string NameTagText(bool isInputAuthority, const std::string& displayName);

}  // namespace Quillmoor::Agents
