#include "agents/player/MissionPlayerSpawnStep.h"

#include "agents/player/PlayerManager.h"
#include "core/services/Logger.h"
#include "net/context/GameContext.h"

namespace Quillmoor::Agents {

void MissionPlayerSpawnStep::Spawned() {
    if (!HasStateAuthority()) return;
    if (Maps::Models::GameContext::CurrentGameState() != Attribute::EGameState::MainGame) return;
    StartCoroutine(SpawnAndPlacePlayers(), "MissionPlayerSpawnStep.SpawnAndPlacePlayers");
}

loom::Routine MissionPlayerSpawnStep::SpawnAndPlacePlayers() {
    // The manager is a scene object of the same scene; it may join the runner
    // a moment after this one.
    while (!PlayerManager::HasInstance()) co_await loom::NextFrame();
    PlayerManager* manager = PlayerManager::Instance();
    co_await manager->SpawnPlayersCoroutine();
    if (PlayerManager::HasInstance()) PlayerManager::Instance()->Server_PlacePlayers(spawnPositions);
}

}  // namespace Quillmoor::Agents
