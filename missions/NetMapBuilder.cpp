/*
 * Makes the empty map a round is built on and starts that round's enemy waves. The map definition
 * leads to its profile, which supplies the grid tag and the size, and the finished map goes to the
 * caller, who owns it. Starting the waves does not touch that map: it hands the definition's wave
 * data to the chosen generator.
 */
#include "missions/NetMapBuilder.h"

#include "core/data/MapDefinitions.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "maps/zones/MapZoneData.h"
#include "missions/EnemyGenerator.h"
#include "missions/IRoundEnemyGenerator.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Wait.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions {

std::unique_ptr<Maps::Map> NetMapBuilder::GetNewMap(MapDataSO* mapDataSO, loom::net::NetworkRunner*) {
    loom::Log::Info("GetNewMap");
    Maps::MapProfileSO* profile = mapDataSO ? Maps::ProfileOf(*mapDataSO) : nullptr;
    if (!profile) {
        loom::Log::Error("NetMapBuilder.GetNewMap(): the map definition has no map profile");
        return nullptr;
    }
    loom::GameObject* gridObject = scene() ? scene()->FindWithTag(profile->GridTagName) : nullptr;
    auto* grid = gridObject ? gridObject->GetComponent<loom::tilemap::Grid>() : nullptr;
    if (!grid) {
        loom::Log::Error("No grid found with Tag: " + profile->GridTagName);
        return nullptr;
    }
    const loom::Vector3Int size = profile->GetMapSize();
    loom::Log::Info(loom::Format("NetMapBuilder.GetNewMap(): Creating map of size ({0}x{1}x{2})...", size.x,
                                 size.y, size.z));
    // Replaced only once the profile and the grid are found, so a failed call leaves the previous
    // zone data in place. It is a static of the map class, set before the new map is constructed.
    Maps::Map::MapZoneData = std::make_shared<Maps::MapZoneData>();
    return std::make_unique<Maps::Map>(size.x, size.y, size.z, grid, profile);
}

IRoundEnemyGenerator* NetMapBuilder::Generator() const {
    if (_enemyGenerator) return _enemyGenerator;
    return _enemyGeneratorLink.Get();
}

loom::Routine NetMapBuilder::SpawnEnemy(MapDataSO* mapDataSO) {
    IRoundEnemyGenerator* generator = Generator();
    if (!generator)
        loom::Log::Error("NetMapBuilder.SpawnEnemy: the round has no enemy generator; no wave starts");
    if (generator && mapDataSO) {
        // Initialize comes first, so the generator has its waves by the time the state authority
        // starts it.
        generator->Initialize(Maps::GetEnemyWaveSO(*mapDataSO));
        if (HasStateAuthority()) generator->Server_StartGenerator();
    }
    // The frame passes even when nothing was started.
    co_await loom::NextFrame();
}

}  // namespace Quillmoor::Missions
