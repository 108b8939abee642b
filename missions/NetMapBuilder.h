#pragma once
// Creates the empty run-time map of a mission from its definition, which the
// build steps then fill identically on every peer, and starts the enemy waves
// when the round starts (prepared everywhere, run on the state authority).

#include <memory>

#include "missions/EnemyGenerator.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/net/NetworkBehaviour.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor {
class MapDataSO;
}

namespace Quillmoor::Maps {
class Map;
}

namespace Quillmoor::Missions {

class NetMapBuilder final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(NetMapBuilder)

    // The round's enemy generator as its template links it.
    loom::Handle<EnemyGenerator> _enemyGeneratorLink;
    // Set by code, it takes the place of the linked one (not owned).
    IRoundEnemyGenerator* _enemyGenerator = nullptr;
    static void Reflect(loom::Fields<NetMapBuilder>& f) {
        f.Add("_enemyGenerator", &NetMapBuilder::_enemyGeneratorLink);
    }
    // The generator the round starts: the one set by code, else the linked one.
    IRoundEnemyGenerator* Generator() const;

    // A fresh map of the profile's scaled size on the scene's grid tagged with
    // the profile's grid tag, with a fresh, empty zone graph; null (with an
    // error line) when there is no such grid.
    std::unique_ptr<Maps::Map> GetNewMap(MapDataSO* mapDataSO, loom::net::NetworkRunner* runner);
    loom::Routine SpawnEnemy(MapDataSO* mapDataSO);
};

}  // namespace Quillmoor::Missions
