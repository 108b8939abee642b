/*
 * Puts a quest's enemies and resources on the map as quest build steps. Each step awaits the base
 * routine, then does its own placement. The enemy step reserves cells on every peer but creates
 * characters only on the server or host, and hands each character a callback that frees its cell
 * on despawn. The resource steps pass pre-generated resources to a placer, either without a zone
 * choice or limited to the free zones that SelectZones gathers from the map's zone graph.
 */
#include "missions/QuestSpawnSteps.h"

#include <algorithm>
#include <memory>

#include "agents/AgentSpawnData.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions {

using loom::Log;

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

loom::Routine RandomlySpawnQuestEnemies::ExecuteAsyn(Maps::Map* map, QuestObjective* objective,
                                                     QuestRunner* runner) {
    // Unmet prerequisites can delay this step but not cancel it, since the result of
    // PrerequisitesMet() is not consulted here.
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    // Cleared before the early returns below, so a run that places nothing does not leave the
    // cells of an earlier run behind.
    ReservedCells.clear();
    // The objective set on the step wins over the round's own. If neither is an elimination
    // objective there is no amount to spawn, and the step ends quietly.
    const EliminationQuestObjective* elimination = _eliminationQuestObjective.Get();
    if (!elimination) {
        auto* asked = dynamic_cast<EliminationQuestObjective*>(objective);
        elimination = asked;
    }
    if (!elimination) co_return;
    // The template is needed only by the default spawner, so a set serverSpawn skips this check.
    // It comes before the first reservation, so a failure takes no cells.
    if (!serverSpawn && !loom::TemplateRegistry::Instance().Has(_enemyGameobject)) {
        loom::Log::Error("RandomlySpawnQuestEnemies.LoadEnemyAsset: " + _enemyGameobject +
                         " does not have a CharacterAgent component!");
        co_return;
    }
    Maps::Map* current = Maps::Models::GameContext::CurrentMap();
    if (!current) co_return;
    const int32_t amount = elimination->ScaledRequiredAmount();
    // The upper limit keeps the side within uint8_t: 127 gives 2 * 127 + 1 = 255, while 128 would
    // give 257 and wrap to 1. A clearance of 0 gives a side of 1, and 2 gives 5.
    const int32_t clearance = std::clamp(_spawnClearance, 0, 127);
    const auto side = static_cast<uint8_t>(2 * clearance + 1);
    const bool spawns = IsServerOrHost(runner);
    for (int32_t i = 0; i < amount; ++i) {
        std::optional<Maps::PlacedObjectData> placed;
        // Runs on every peer, outside the spawns test, so that map occupancy and random draws stay
        // alike. A failed placement is not retried: with an amount of 5 and two failures, three
        // cells are reserved.
        if (!current->TryFindAndPlaceObject(side, side, 2, _validTilesToSpawn, placed) || !placed) {
            loom::Log::Error("RandomlySpawnQuestEnemies.SpawnEliminationTargets: Unable to spawn " +
                             _enemyGameobject + "!");
            continue;
        }
        ReservedCells.push_back(placed->WorldCoord);
        if (spawns) {
            const loom::Vector3 position = current->Grid
                                               ? current->Grid->CellToWorld(placed->WorldCoord)
                                               : loom::Vector3{static_cast<float>(placed->WorldCoord.x),
                                                               static_cast<float>(placed->WorldCoord.y),
                                                               static_cast<float>(placed->WorldCoord.z)};
            const std::string name = _enemyGameobject;
            // The callback can run long after this routine has ended, so it owns copies of the
            // name and the placement. It looks the map up at despawn time instead of keeping a
            // pointer to this one.
            auto receipt = std::make_shared<Maps::PlacedObjectData>(*placed);
            auto onDespawned = [name, receipt] {
                loom::Log::Info(name + ".CharacterAgent.OnDespawned: removing placedObjectData...");
                if (Maps::Map* m = Maps::Models::GameContext::CurrentMap()) m->TryRemoveObject(*receipt);
            };
            // The conditional yields a temporary, either a copy of the hook or the wrapped
            // default; binding it to a const reference keeps it alive to the end of the block.
            const Spawn& spawn = serverSpawn ? serverSpawn : Spawn(SpawnWithCharacterSpawner);
            spawn(_enemyGameobject, position, onDespawned);
        }
        // Peers that spawn nothing wait here too, which keeps them in step with the server.
        co_await loom::NextFrame();
    }
}

// The flags are bits and can be combined; zones are appended in the order of the tests below. A
// zone reached through several flags or paths can appear more than once. With null zones each
// requested kind logs an error and the result is empty.
std::vector<Maps::ZoneRef> SelectZones(const Maps::MapZoneData* zones, int32_t flags, const char* logPrefix) {
    std::vector<Maps::ZoneRef> candidates;
    const std::string prefix = logPrefix;
    auto has = [flags](EZoneType t) { return (flags & static_cast<int32_t>(t)) != 0; };
    // Removes one entry, the earliest. For a path s, a, c with center c, the path alone becomes s,
    // a; with the Center flag also set, c, s, a, c becomes s, a, c, so the requested center stays.
    auto dropFirstCenter = [&] {
        if (!zones || !zones->CenterZone) return;
        auto it = std::find(candidates.begin(), candidates.end(), zones->CenterZone);
        if (it != candidates.end()) candidates.erase(it);
    };
    auto single = [&](EZoneType t, const Maps::ZoneRef& zone, const char* part, const char* where) {
        if (!has(t)) return;
        if (zone)
            candidates.push_back(zone);
        else
            Log::Error(prefix + ": " + part + " data is null, resources will not spawn on " + where + ".");
    };
    single(EZoneType::Start, zones ? zones->StartZone : nullptr, "StartZone", "start zone");
    single(EZoneType::End, zones ? zones->EndZone : nullptr, "EndZone", "end zone");
    single(EZoneType::Center, zones ? zones->CenterZone : nullptr, "CenterZone", "center zone");
    const bool deadEndPaths = zones && !zones->ZonesFromDeadEndToCenter.empty();
    if (has(EZoneType::DeadEnd)) {
        if (!deadEndPaths)
            Log::Error(prefix + ": DeadEndZones data is null, resources will not spawn on dead end zones.");
        else
            for (const auto& path : zones->ZonesFromDeadEndToCenter)
                if (!path.empty()) candidates.push_back(path.front());
    }
    if (has(EZoneType::BetweenCenterAndDeadEnd)) {
        if (!deadEndPaths)
            Log::Error(
                prefix +
                ": ZonesBetweenCenterAndDeadEnd data is null, resources will not spawn on zones between "
                "center and dead ends.");
        else {
            for (const auto& path : zones->ZonesFromDeadEndToCenter)
                candidates.insert(candidates.end(), path.begin(), path.end());
            dropFirstCenter();
        }
    }
    if (has(EZoneType::BetweenCenterAndEnd)) {
        if (!zones || zones->ZonesFromEndToCenter.empty())
            Log::Error(prefix +
                       ": ZonesBetweenCenterAndEnd data is null, resources will not spawn on zones between "
                       "center and end.");
        else {
            candidates.insert(candidates.end(), zones->ZonesFromEndToCenter.begin(),
                              zones->ZonesFromEndToCenter.end());
            dropFirstCenter();
        }
    }
    if (has(EZoneType::BetweenCenterAndStart)) {
        if (!zones || zones->ZonesFromStartToCenter.empty())
            Log::Error(prefix +
                       ": ZonesBetweenCenterAndStart data is null, resources will not spawn on zones between "
                       "center and start.");
        else {
            candidates.insert(candidates.end(), zones->ZonesFromStartToCenter.begin(),
                              zones->ZonesFromStartToCenter.end());
            dropFirstCenter();
        }
    }
    return candidates;
}

loom::Routine GenericSpawnResources::ExecuteAsyn(Maps::Map* map, QuestObjective* objective,
                                                 QuestRunner* runner) {
    const double started = loom::Time::time();
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    Maps::ResourcePlacer* placer = _preGenResourceGroup.ResourcePlacerSO.Get();
    if (!placer) {
        Log::Error("GenericSpawnResources: the resource group has no placer.");
        co_return;
    }
    if (_spawnOnZoneType == 0) {
        co_await placer->Local_FasterGenerateResource(_preGenResourceGroup.PreGenResources);
        co_return;
    }
    // Holding the shared pointer keeps the zone graph alive across the await below.
    const std::shared_ptr<Maps::MapZoneData> graph = Maps::Map::MapZoneData.Get();
    std::vector<Maps::ZoneRef> candidates =
        SelectZones(graph.get(), _spawnOnZoneType, "GenericSpawnResources");
    // Walks backwards because an erase then shifts only entries already checked. The test comes
    // before the decrement, so three candidates visit 2, 1, 0 and an empty list visits none.
    for (size_t i = candidates.size(); i-- > 0;)
        if (!candidates[i] || candidates[i]->IsOccupied)
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
    co_await placer->Local_GenerateOnRandomMapZone(_preGenResourceGroup.PreGenResources, candidates);
    Log::Info(
        loom::Format("Generic Spawn Resources complete. Time elapsed: {0}", loom::Time::time() - started));
}

loom::Routine RandomlySpawnResources::ExecuteAsyn(Maps::Map* map, QuestObjective* objective,
                                                  QuestRunner* runner) {
    const double started = loom::Time::time();
    co_await QuestAlgorithm::ExecuteAsyn(map, objective, runner);
    // Without a placer nothing is generated, yet the timing line is still written.
    if (Maps::ResourcePlacer* placer = _preGenResourceGroup.ResourcePlacerSO.Get())
        co_await placer->Local_FasterGenerateResource(_preGenResourceGroup.PreGenResources);
    Log::Info(
        loom::Format("Randomly Spawn Resources complete. Time elapsed: {0}", loom::Time::time() - started));
}

void RegisterQuestSpawnStepTypes(loom::content::AssetTypes& types) {
    types.RegisterDataAsset<RandomlySpawnQuestEnemies>("RandomlySpawnQuestEnemies");
    types.RegisterDataAsset<GenericSpawnResources>("GenericSpawnResources");
    types.RegisterDataAsset<RandomlySpawnResources>("RandomlySpawnResources");
}

}  // namespace Quillmoor::Missions
