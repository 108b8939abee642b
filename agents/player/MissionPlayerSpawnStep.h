#pragma once
// The round's step that brings the players into a mission: when the mission
// scene's objects join the runner on the state authority, the player manager
// spawns every active player's agent and places them. It stands in for the
// round's spawn-players build step until the round's build runs its steps;
// clients do nothing, as they see the agents the state authority spawns.
//
// Main thread only.

#include <vector>

#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Agents {

class MissionPlayerSpawnStep final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(MissionPlayerSpawnStep)

    // Where the players start (scene data); every player at the origin while
    // the map's build gives no positions.
    std::vector<loom::Vector3> spawnPositions{loom::Vector3{}};

protected:
    void Spawned() override;

private:
    loom::Routine SpawnAndPlacePlayers();
};

}  // namespace Quillmoor::Agents
