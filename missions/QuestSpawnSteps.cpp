#include "missions/QuestSpawnSteps.h"

#include <algorithm>
#include <memory>

#include "agents/AgentSpawnData.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions {

namespace {
bool SpawnWithCharacterSpawner(const std::string& enemyTemplate, loom::Vector3 position,
                               std::function<void()> onDespawned) {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner) return false;
    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->SpawnPosition = position;
    request->Server_OnDespawned = std::move(onDespawned);
    return spawner->SpawnCharacter(enemyTemplate, request) != nullptr;
}
}  // namespace

loom::Routine RandomlySpawnQuestEnemies::ExecuteAsyn(Maps::Map* map, QuestObjective* objective, QuestRunner* runner) {
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    ReservedCells.clear();
    const EliminationQuestObjective* elimination = _eliminationQuestObjective.Get();
    if (!elimination) {
        auto* asked = dynamic_cast<EliminationQuestObjective*>(objective);
        elimination = asked;
    }
    if (!elimination) co_return;
    if (!serverSpawn && !loom::TemplateRegistry::Instance().Has(_enemyGameobject)) {
        loom::Log::Error("RandomlySpawnQuestEnemies.LoadEnemyAsset: " + _enemyGameobject +
                         " does not have a CharacterAgent component!");
        co_return;
    }
    Maps::Map* current = Maps::Models::GameContext::CurrentMap();
    if (!current) co_return;
    const int32_t amount = elimination->ScaledRequiredAmount();
    const int32_t clearance = std::clamp(_spawnClearance, 0, 127);
    const auto side = static_cast<uint8_t>(2 * clearance + 1);
    const bool spawns = IsServerOrHost(runner);
    for (int32_t i = 0; i < amount; ++i) {
        std::optional<Maps::PlacedObjectData> placed;
        if (!current->TryFindAndPlaceObject(side, side, 2, _validTilesToSpawn, placed) || !placed) {
            loom::Log::Error("RandomlySpawnQuestEnemies.SpawnEliminationTargets: Unable to spawn " + _enemyGameobject +
                             "!");
            continue;
        }
        ReservedCells.push_back(placed->WorldCoord);
        if (spawns) {
            const loom::Vector3 position =
                current->Grid ? current->Grid->CellToWorld(placed->WorldCoord)
                              : loom::Vector3{static_cast<float>(placed->WorldCoord.x),
                                              static_cast<float>(placed->WorldCoord.y),
                                              static_cast<float>(placed->WorldCoord.z)};
            const std::string name = _enemyGameobject;
            auto receipt = std::make_shared<Maps::PlacedObjectData>(*placed);
            auto onDespawned = [name, receipt] {
                loom::Log::Info(name + ".CharacterAgent.OnDespawned: removing placedObjectData...");
                if (Maps::Map* m = Maps::Models::GameContext::CurrentMap()) m->TryRemoveObject(*receipt);
            };
            const Spawn& spawn = serverSpawn ? serverSpawn : Spawn(SpawnWithCharacterSpawner);
            spawn(_enemyGameobject, position, onDespawned);
        }
        co_await loom::NextFrame();
    }
}

void RegisterQuestSpawnStepTypes(loom::content::AssetTypes& types) {
    types.RegisterDataAsset<RandomlySpawnQuestEnemies>("RandomlySpawnQuestEnemies");
}

}  // namespace Quillmoor::Missions
