#pragma once
// The base of every map algorithm that the terrain step runs over its list:
// a first pass (ExecuteAsyn) and a late pass after the placement index exists
// (LateExecuteAsyn). The base first pass keeps the map, its areas and the
// runner on the algorithm and waits one frame; the base late pass waits one
// frame. Algorithms draw only from the shared RNG.
//
// An algorithm asset is shared by every run of its map definition: the three
// base fields are overwritten at the start of each run.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "maps/model/Map.h"
#include "platform/engine/Routine.h"
#include "platform/engine/VectorInt.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor::Maps {

// The tile types of one layer of an area, a byte a cell, for the passes that
// count neighbours over a whole layer: eight reads from here cost far less
// than eight reads of whole tiles. A pass that changes a tile's type sets it
// here too, so later cells see the change as they would on the grid.
class LayerTypes {
public:
    LayerTypes(const TileGrid& grid, int32_t layer);
    TileType operator()(int32_t x, int32_t y) const { return types_[Index(x, y)]; }
    TileAreaType AreaTypeAt(int32_t x, int32_t y) const { return areaTypes_[Index(x, y)]; }
    // The tile's AreaType as it was when the copy was made (passes that
    // change it do not keep it here).
    AreaType KindOfAreaAt(int32_t x, int32_t y) const { return kindsOfArea_[Index(x, y)]; }
    void Set(int32_t x, int32_t y, TileType type) { types_[Index(x, y)] = type; }
    void Set(int32_t x, int32_t y, TileType type, TileAreaType areaType) {
        types_[Index(x, y)] = type;
        areaTypes_[Index(x, y)] = areaType;
    }
    int32_t width() const { return width_; }
    int32_t depth() const { return depth_; }
    // Whether any cell of the copy has `type`.
    bool Holds(TileType type) const { return std::find(types_.begin(), types_.end(), type) != types_.end(); }
    // The types of column x from row y on (rows of one column lie together).
    const TileType* TypesAt(int32_t x, int32_t y) const { return types_.data() + Index(x, y); }
    const TileAreaType* AreaTypesAt(int32_t x, int32_t y) const { return areaTypes_.data() + Index(x, y); }

private:
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(x) * static_cast<size_t>(depth_) + static_cast<size_t>(y);
    }
    int32_t width_, depth_;
    std::vector<TileType> types_;
    std::vector<TileAreaType> areaTypes_;
    std::vector<AreaType> kindsOfArea_;
};

class MapAlgorithm : public DataAsset {
public:
    using Runner = loom::net::NetworkRunner;

    ~MapAlgorithm() override = default;

    virtual loom::Routine ExecuteAsyn(IMap* map, Runner* runner);
    virtual loom::Routine LateExecuteAsyn(IMap* map, Runner* runner);

    // Filled by the shape algorithms for the algorithms after them.
    std::vector<loom::Vector3Int> ScaledCenterPositions;

    // The name in log lines and failures: the asset's name, else the kind.
    std::string AlgorithmName() const;
    virtual const char* KindName() const { return "MapAlgorithm"; }

    static void Reflect(Fields<MapAlgorithm>& f) { f.Inherit<DataAsset>(); }

protected:
    MapAreaData* mainAreaData() const { return _mapAreaData ? _mapAreaData->Find(MainMapAreaId) : nullptr; }
    TileGrid* mainAreaTilesInfo() const {
        MapAreaData* area = mainAreaData();
        return area ? area->TileData.get() : nullptr;
    }
    // The main area's grid; throws std::logic_error when the map has none.
    TileGrid& MainTiles() const;
    // Throws std::out_of_range naming the algorithm and the field when
    // `layer` is not a layer of the main area: layer indices come from
    // downloaded map definitions.
    void RequireLayer(int32_t layer, const char* field) const;

    // Neighbourhood counts of the cellular algorithms. A neighbour outside the
    // area's grid (0..Width − 1, 0..Depth − 1) counts as not matching. A list
    // of tile area types that holds ALL is refilled in place with all six
    // values, so it stops filtering.
    int32_t GetSurroundNotTileTypeCount(uint8_t mapAreaId, TileType tileType, int32_t tileX, int32_t tileY,
                                        int32_t tileZ,
                                        std::vector<TileAreaType>* tileAreaTypes = nullptr) const;
    int32_t GetSurroundVoidCount(uint8_t mapAreaId, int32_t tileX, int32_t tileY, int32_t tileZ) const;
    // Despite the name this reads the four diagonal neighbours, and it treats
    // the area's last column and last row as outside. Maps are shaped by it.
    int32_t GetSurroundOrthogonalNotTileTypeCount(uint8_t mapAreaId, TileType tileType, int32_t tileX,
                                                  int32_t tileY, int32_t tileZ) const;
    int32_t GetSurroundOrthogonalVoidCount(uint8_t mapAreaId, int32_t tileX, int32_t tileY,
                                           int32_t tileZ) const;
    // The same two counts read from a copy of the layer.
    static int32_t GetSurroundNotTileTypeCount(const LayerTypes& layer, TileType tileType, int32_t tileX,
                                               int32_t tileY,
                                               std::vector<TileAreaType>* tileAreaTypes = nullptr);
    // The unfiltered count of a cell whose eight neighbours all lie inside the
    // layer (0 < x < width − 1, 0 < y < depth − 1): a sum over three columns
    // of three rows. Inline for the passes that count every cell of a layer.
    static int32_t InteriorNotTileTypeCount(const LayerTypes& layer, TileType tileType, int32_t x,
                                            int32_t y) {
        const TileType* columns[3] = {layer.TypesAt(x - 1, y - 1), layer.TypesAt(x, y - 1),
                                      layer.TypesAt(x + 1, y - 1)};
        int32_t count = 0;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                if (c != 1 || r != 1) count += columns[c][r] != tileType;
        return count;
    }
    static int32_t GetSurroundOrthogonalNotTileTypeCount(const LayerTypes& layer, TileType tileType,
                                                         int32_t tileX, int32_t tileY);

    IMap* _map = nullptr;
    MapAreaDictionary* _mapAreaData = nullptr;
    Runner* _runner = nullptr;
};

}  // namespace Quillmoor::Maps
