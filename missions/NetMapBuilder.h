#pragma once
// Creates the empty run-time map of a mission from its definition, which the
// build steps then fill identically on every peer, and starts the enemy waves
// when the round starts (prepared everywhere, run on the state authority).

#include <memory>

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

class IRoundEnemyGenerator;

class NetMapBuilder final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(NetMapBuilder)

    // Scene data: the round's enemy generator (not owned; may be null).
    IRoundEnemyGenerator* _enemyGenerator = nullptr;

    // A fresh map of the profile's scaled size on the scene's grid tagged with
    // the profile's grid tag, with a fresh, empty zone graph; null (with an
    // error line) when there is no such grid.
    std::unique_ptr<Maps::Map> GetNewMap(MapDataSO* mapDataSO, loom::net::NetworkRunner* runner);
    loom::Routine SpawnEnemy(MapDataSO* mapDataSO);
};

}  // namespace Quillmoor::Missions
