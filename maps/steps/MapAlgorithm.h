#pragma once
// The base of every map algorithm that the terrain step runs over its list:
// a first pass (ExecuteAsyn) and a late pass after the placement index exists
// (LateExecuteAsyn). The base first pass keeps the map, its areas and the
// runner on the algorithm and waits one frame; the base late pass waits one
// frame. Algorithms draw only from the shared RNG.

#include <vector>

#include "core/data/Definitions.h"
#include "maps/model/Map.h"
#include "platform/engine/Routine.h"
#include "platform/engine/VectorInt.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor::Maps {

class MapAlgorithm : public DataAsset {
public:
    using Runner = loom::net::NetworkRunner;

    ~MapAlgorithm() override = default;

    virtual loom::Routine ExecuteAsyn(IMap* map, Runner* runner);
    virtual loom::Routine LateExecuteAsyn(IMap* map, Runner* runner);

    // Filled by the shape algorithms for the algorithms after them.
    std::vector<loom::Vector3Int> ScaledCenterPositions;

    static void Reflect(Fields<MapAlgorithm>& f) { f.Inherit<DataAsset>(); }

protected:
    MapAreaData* mainAreaData() const { return _mapAreaData ? _mapAreaData->Find(MainMapAreaId) : nullptr; }
    TileGrid* mainAreaTilesInfo() const {
        MapAreaData* area = mainAreaData();
        return area ? area->TileData.get() : nullptr;
    }

    IMap* _map = nullptr;
    MapAreaDictionary* _mapAreaData = nullptr;
    Runner* _runner = nullptr;
};

}  // namespace Quillmoor::Maps
