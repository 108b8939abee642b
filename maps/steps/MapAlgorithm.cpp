/*
 * Provides the shared base of the map steps: it stores the map a step runs on, gives checked
 * access to the main area's tiles, and counts the neighbours of a cell that differ from a wanted
 * type. Counting works either on the live grid of a map area or on a LayerTypes copy of one layer,
 * and both routes share the same helpers so that they agree. Steps await ExecuteAsyn before their
 * own work, because it sets the members the rest relies on.
 */
#include "maps/steps/MapAlgorithm.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Wait.h"

namespace Quillmoor::Maps {

// A null map is accepted here and leaves the area data null; a step that needs tiles fails later,
// when it asks for them.
loom::Routine MapAlgorithm::ExecuteAsyn(IMap* map, Runner* runner) {
    _map = map;
    _mapAreaData = map ? &map->MapAreasData() : nullptr;
    _runner = runner;
    co_await loom::NextFrame();
}

loom::Routine MapAlgorithm::LateExecuteAsyn(IMap*, Runner*) {
    co_await loom::NextFrame();
}

// Names the step in logs and exceptions, falling back to its kind when the asset has no name.
std::string MapAlgorithm::AlgorithmName() const {
    return assetName.empty() ? std::string(KindName()) : assetName;
}

TileGrid& MapAlgorithm::MainTiles() const {
    TileGrid* tiles = mainAreaTilesInfo();
    if (!tiles) throw std::logic_error(AlgorithmName() + ": the map has no main area");
    return *tiles;
}

// With a height of 3, layers 0 to 2 pass and 3 throws. A map without a main area throws from
// MainTiles first.
void MapAlgorithm::RequireLayer(int32_t layer, const char* field) const {
    const int32_t height = MainTiles().GetLength(2);
    if (layer < 0 || layer >= height)
        throw std::out_of_range(AlgorithmName() + ": " + field + " " + std::to_string(layer) +
                                " is not a layer of the main area (0 to " + std::to_string(height - 1) + ")");
}

namespace {

// The eight neighbours of (x, y), i outer, j inner; a neighbour outside
// 0..width − 1 × 0..depth − 1 counts 1, one inside counts when `differs`.
template <class Differs>
int32_t CountAround(int32_t width, int32_t depth, int32_t x, int32_t y, const Differs& differs) {
    int32_t count = 0;
    for (int32_t i = x - 1; i <= x + 1; ++i) {
        for (int32_t j = y - 1; j <= y + 1; ++j) {
            if (i == x && j == y) continue;
            // The bounds are tested first, so `differs` only sees cells inside. Cell (0, 0) of a
            // larger grid has five neighbours outside and therefore never counts below 5.
            count += (i < 0 || j < 0 || i >= width || j >= depth || differs(i, j)) ? 1 : 0;
        }
    }
    return count;
}

// The four diagonal neighbours; the last column and row count as outside.
template <class Differs>
int32_t CountDiagonals(int32_t width, int32_t depth, int32_t x, int32_t y, const Differs& differs) {
    int32_t count = 0;
    for (const auto& [i, j] : {std::pair{x - 1, y - 1}, std::pair{x - 1, y + 1}, std::pair{x + 1, y - 1},
                               std::pair{x + 1, y + 1}}) {
        // With a width of 10, column 9 already counts as outside, so a cell in column 8 scores at
        // least 2.
        count += (i < 0 || j < 0 || i >= width - 1 || j >= depth - 1 || differs(i, j)) ? 1 : 0;
    }
    return count;
}

// A list of tile area types that holds ALL becomes all six values, in place;
// the list to filter with, or null when it filters nothing.
const std::vector<TileAreaType>* AreaTypeFilter(std::vector<TileAreaType>* tileAreaTypes) {
    if (!tileAreaTypes) return nullptr;
    // The caller's own list is rewritten and stays expanded. ALL remains in it, so a second call
    // produces the same list.
    if (std::find(tileAreaTypes->begin(), tileAreaTypes->end(), TileAreaType::ALL) != tileAreaTypes->end()) {
        *tileAreaTypes = {TileAreaType::ALL,     TileAreaType::Normal, TileAreaType::Entrance,
                          TileAreaType::Outside, TileAreaType::Wall,   TileAreaType::Edge};
    }
    return tileAreaTypes->empty() ? nullptr : tileAreaTypes;
}

// With a filter, a cell matches only if it has the wanted type and its area type is listed;
// without one the type alone decides.
bool Differs(TileType type, TileAreaType areaType, TileType wanted, const std::vector<TileAreaType>* filter) {
    if (type != wanted) return true;
    return filter && std::find(filter->begin(), filter->end(), areaType) == filter->end();
}

}  // namespace

// Copies one layer into flat arrays. Later writes to the grid do not reach the copy by themselves.
LayerTypes::LayerTypes(const TileGrid& grid, int32_t layer)
    : width_(grid.GetLength(0)), depth_(grid.GetLength(1)) {
    types_.resize(static_cast<size_t>(width_) * static_cast<size_t>(depth_));
    areaTypes_.resize(types_.size());
    kindsOfArea_.resize(types_.size());
    for (int32_t x = 0; x < width_; ++x) {
        for (int32_t y = 0; y < depth_; ++y) {
            ConstTileRef tile = grid(x, y, layer);
            types_[Index(x, y)] = tile.TileType;
            areaTypes_[Index(x, y)] = tile.TileAreaType;
            kindsOfArea_[Index(x, y)] = tile.AreaType;
        }
    }
}

int32_t MapAlgorithm::GetSurroundNotTileTypeCount(uint8_t mapAreaId, TileType tileType, int32_t x, int32_t y,
                                                  int32_t z, std::vector<TileAreaType>* tileAreaTypes) const {
    const std::vector<TileAreaType>* filter = AreaTypeFilter(tileAreaTypes);
    // Relies on the area data stored by ExecuteAsyn, which must have run with a map.
    const TileGrid& grid = *(*_mapAreaData)[mapAreaId].TileData;
    return CountAround(grid.GetLength(0), grid.GetLength(1), x, y, [&](int32_t i, int32_t j) {
        ConstTileRef tile = grid(i, j, z);
        return Differs(tile.TileType, tile.TileAreaType, tileType, filter);
    });
}

int32_t MapAlgorithm::GetSurroundVoidCount(uint8_t mapAreaId, int32_t x, int32_t y, int32_t z) const {
    return GetSurroundNotTileTypeCount(mapAreaId, TileType::Ground, x, y, z);
}

// Whatever the name suggests, the four cells compared are the diagonal neighbours.
int32_t MapAlgorithm::GetSurroundOrthogonalNotTileTypeCount(uint8_t mapAreaId, TileType tileType, int32_t x,
                                                            int32_t y, int32_t z) const {
    const TileGrid& grid = *(*_mapAreaData)[mapAreaId].TileData;
    return CountDiagonals(grid.GetLength(0), grid.GetLength(1), x, y,
                          [&](int32_t i, int32_t j) { return grid(i, j, z).TileType != tileType; });
}

int32_t MapAlgorithm::GetSurroundNotTileTypeCount(const LayerTypes& layer, TileType tileType, int32_t x,
                                                  int32_t y, std::vector<TileAreaType>* tileAreaTypes) {
    const std::vector<TileAreaType>* filter = AreaTypeFilter(tileAreaTypes);
    // Cells away from the border have all eight neighbours inside: the count
    // is a sum over three columns of three rows (the same sum as below, which
    // visits them one by one).
    if (x > 0 && y > 0 && x < layer.width() - 1 && y < layer.depth() - 1) {
        if (!filter) return InteriorNotTileTypeCount(layer, tileType, x, y);
        // Each pointer starts at row y - 1 of one column and r steps to y and y + 1, which needs
        // the rows of a column to lie next to each other in the arrays.
        const TileType* columns[3] = {layer.TypesAt(x - 1, y - 1), layer.TypesAt(x, y - 1),
                                      layer.TypesAt(x + 1, y - 1)};
        // A filter of area types below 32 becomes a bit set.
        uint32_t allowed = 0;
        // Cleared when a listed value does not fit into 32 bits; the general loop at the end then
        // does the counting.
        bool small = true;
        for (TileAreaType t : *filter) {
            const auto v = static_cast<uint32_t>(t);
            if (v >= 32)
                small = false;
            else
                allowed |= 1u << v;
        }
        if (small) {
            const TileAreaType* areas[3] = {layer.AreaTypesAt(x - 1, y - 1), layer.AreaTypesAt(x, y - 1),
                                            layer.AreaTypesAt(x + 1, y - 1)};
            int32_t count = 0;
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    if (c != 1 || r != 1) {
                        const auto area = static_cast<uint32_t>(areas[c][r]);
                        // A filter of values 1 and 4 gives allowed = 18: area 4 finds its bit set,
                        // area 2 does not and counts as different. The test for 32 comes before
                        // the shift, which would be undefined from there on.
                        count += columns[c][r] != tileType || area >= 32 || !((allowed >> area) & 1u);
                    }
            return count;
        }
    }
    // Reached by cells on or beyond the border, where neighbours may lie outside, and by filters
    // too large for the bit set.
    return CountAround(layer.width(), layer.depth(), x, y, [&](int32_t i, int32_t j) {
        return Differs(layer(i, j), layer.AreaTypeAt(i, j), tileType, filter);
    });
}

int32_t MapAlgorithm::GetSurroundOrthogonalNotTileTypeCount(const LayerTypes& layer, TileType tileType,
                                                            int32_t x, int32_t y) {
    return CountDiagonals(layer.width(), layer.depth(), x, y,
                          [&](int32_t i, int32_t j) { return layer(i, j) != tileType; });
}

int32_t MapAlgorithm::GetSurroundOrthogonalVoidCount(uint8_t mapAreaId, int32_t x, int32_t y,
                                                     int32_t z) const {
    return GetSurroundOrthogonalNotTileTypeCount(mapAreaId, TileType::Ground, x, y, z);
}

}  // namespace Quillmoor::Maps
