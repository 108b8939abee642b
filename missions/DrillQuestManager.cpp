/*
 * Turns a room's list of candidate positions into marked cells and, on the server, into spawned
 * drills. ExecuteAsyn reads and shuffles the list, then walks it until enough cells are placed on
 * the current map. Peers that don't spawn still mark the cells, so the server check comes only
 * after the placing. The despawn callback handed to the spawner later gives the cell back.
 */
#include "missions/DrillQuestManager.h"

#include <memory>

#include "agents/AgentSpawnData.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "core/util/RNG.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/model/Map.h"
#include "missions/CountingObjectives.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions {

using loom::Log;

namespace {

// Accepts both vector kinds: a Vector2 entry (3, 5) becomes (3, 5, 0). Entries of another type are
// skipped, and a value that is no list gives an empty result.
std::vector<loom::Vector3> DrillPositions(const Maps::MapValue& value) {
    std::vector<loom::Vector3> positions;
    if (const auto* list = value.Get<Maps::MapValueList>())
        for (const Maps::MapValue& entry : *list) {
            if (const auto* v3 = entry.Get<loom::Vector3>())
                positions.push_back(*v3);
            else if (const auto* v2 = entry.Get<loom::Vector2>())
                positions.push_back({v2->x, v2->y, 0.0f});
        }
    return positions;
}

bool SpawnWithCharacterSpawner(const std::string& drillTemplate, loom::Vector3 position,
                               std::function<void()> onDespawned) {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner) return false;
    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->SpawnPosition = position;
    request->Server_OnDespawned = std::move(onDespawned);
    return spawner->SpawnCharacter(drillTemplate, request) != nullptr;
}

}  // namespace

loom::Routine M00G002Manager::ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective,
                                          QuestRunner* runner) {
    // The loop below measures its progress by the size of this list, so cells left from an earlier
    // run would count towards the new total.
    _placedCells.clear();
    const Maps::RoomDataSO* room = map ? map->RoomData : nullptr;
    const auto info =
        room ? room->ExtraInfo.find(QuestInfo::KEY) : Maps::MapValueDictionary::const_iterator{};
    // The room is tested first because without one the iterator belongs to no dictionary and must
    // not be compared.
    if (!room || info == room->ExtraInfo.end()) {
        Log::Error("M00G002Manager: ExtraInfo of roomData " + (room ? room->assetName : std::string()) +
                   " does not contain key m00g002_info! Unable to execute!");
        co_return;
    }
    const auto* elimination = dynamic_cast<const EliminationQuestObjective*>(questObjective);
    // An objective of another kind, or none, asks for zero drills, so the loop ends before its
    // first pass.
    const int32_t total = elimination ? elimination->_baseRequiredAmount : 0;
    std::vector<loom::Vector3> positions = DrillPositions(info->second);
    // The same order on every peer.
    Common::Services::RNG::Shuffle(positions);
    Maps::Map* current = Maps::Models::GameContext::CurrentMap();
    const bool spawns = runner && runner->isServer();
    // A candidate whose cell cannot take a drill gives way to the next one,
    // so the quest still places all it asks for while candidates remain.
    for (int32_t i = 0; static_cast<int32_t>(_placedCells.size()) < total; ++i) {
        // The index moves on with each candidate, the list of placed cells only on success. With 3
        // drills wanted, 5 candidates and the second one refused, indexes 0, 2 and 3 are used;
        // with only 3 candidates the run ends here with 2 placed.
        if (i >= static_cast<int32_t>(positions.size())) {
            Log::Error(loom::Format(
                "M00G002Manager: No more available spawn positions! [Debug Info] totalAmount: {0}, "
                "availableSpawnPositions.Count: {1}",
                total, positions.size()));
            break;
        }
        const loom::Vector3 target = positions[static_cast<size_t>(i)];
        const loom::Vector3Int cell =
            map->Grid ? map->Grid->WorldToCell(target)
                      : loom::Vector3Int{static_cast<int>(target.x), static_cast<int>(target.y),
                                         static_cast<int>(target.z)};
        std::optional<Maps::PlacedObjectData> placed;
        if (!current || !current->TryPlaceObjectAtPosition(1, 1, cell, placed, false) || !placed) {
            Log::Error(loom::Format(
                "M00G002Manager: Unable to spawn {0} at {1}... [Debug Info] spawnCoordinates: {2}",
                _drillPrefab, target.ToString(), cell.ToString()));
            continue;
        }
        _placedCells.push_back(placed->WorldCoord);
        const loom::Vector3 at = current->Grid ? current->Grid->CellToWorld(placed->WorldCoord) : target;
        Log::Info(
            loom::Format("M00G002Manager: Spawning drill at {0}... [Debug Info] targetSpawnPosition: {1}, "
                         "spawnCoordinates: {2}",
                         at.ToString(), target.ToString(), cell.ToString()));
        if (!spawns) continue;
        // The callback owns its copies of the name and the placement and doesn't refer to this
        // component, so it can run after the component is gone.
        auto receipt = std::make_shared<Maps::PlacedObjectData>(*placed);
        const std::string name = _drillPrefab;
        auto onDespawned = [name, receipt] {
            Log::Info("M00G002Manager: " + name +
                      ".CharacterAgent.OnDespawned: removing placedObjectData...");
            // The map is looked up when the drill despawns, as the one used for placing may no
            // longer be current.
            if (Maps::Map* m = Maps::Models::GameContext::CurrentMap()) m->TryRemoveObject(*receipt);
        };
        const Spawn& spawn = serverSpawn ? serverSpawn : Spawn(SpawnWithCharacterSpawner);
        spawn(_drillPrefab, at, onDespawned);
    }
}

}  // namespace Quillmoor::Missions
