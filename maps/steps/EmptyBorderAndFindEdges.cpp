/*
 * Runs two passes in a fixed order over the areas' tile grids: the frame is cleared first, and the
 * edge search then works on what remains. The search decides from a copy of each layer and writes
 * to both copy and grid, so their types agree as it goes. Frame cells emptied by the first pass
 * can become edges in the second, for instance (0, 3) when a matching tile stands at (1, 3).
 */
#include "maps/steps/EmptyBorderAndFindEdges.h"

#include "platform/engine/Wait.h"

namespace Quillmoor::Maps {

loom::Routine EmptyBorderAndFindEdges::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await EmptyMapBorderAsyn();
    co_await FindMapEdgesAsyn();
}

loom::Routine EmptyBorderAndFindEdges::EmptyMapBorderAsyn() {
    for (const auto& [id, area] : *_mapAreaData) {
        TileGrid& tiles = *area->TileData;
        const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1), height = tiles.GetLength(2);
        // Without width or depth there is no frame, and width - 1 or depth - 1 would index -1.
        if (width == 0 || depth == 0) continue;
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t z = 0; z < height; ++z) {
                // Only the type changes; the tile's area types and id keep their old values.
                tiles(x, 0, z).TileType = TileType::EMPTY;
                tiles(x, depth - 1, z).TileType = TileType::EMPTY;
            }
        }
        for (int32_t y = 0; y < depth; ++y) {
            for (int32_t z = 0; z < height; ++z) {
                tiles(0, y, z).TileType = TileType::EMPTY;
                tiles(width - 1, y, z).TileType = TileType::EMPTY;
            }
        }
    }
    co_await loom::NextFrame();
}

loom::Routine EmptyBorderAndFindEdges::FindMapEdgesAsyn() {
    std::vector<TileAreaType>* list = _includeTileAreaTypeCriteria ? &_tileAreaTypesToSurround : nullptr;
    for (const auto& [id, area] : *_mapAreaData) {
        (void)id;
        TileGrid& tiles = *area->TileData;
        const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1), height = tiles.GetLength(2);
        // The counts read the area's own grid, each layer from its copy.
        std::vector<LayerTypes> layers;
        for (int32_t z = 0; z < height; ++z) layers.emplace_back(tiles, z);
        // A layer without a tile of the surrounded type counts 8 around every
        // cell and stays so when neither an edge nor a prop this pass lays is
        // of that type: it changes nothing, and its cells need no counting.
        const bool laysSurrounded =
            EdgeTileType == _tileTypeToSurround || (HasPropOnEdge && PropTileType == _tileTypeToSurround);
        std::vector<char> counted(static_cast<size_t>(height));
        for (int32_t z = 0; z < height; ++z)
            counted[static_cast<size_t>(z)] =
                laysSurrounded || layers[static_cast<size_t>(z)].Holds(_tileTypeToSurround);
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t y = 0; y < depth; ++y) {
                // Layers run innermost, so a prop laid on z + 1 is already there when that cell
                // comes next, and a prop type other than EMPTY keeps it from becoming an edge.
                for (int32_t z = 0; z < height; ++z) {
                    if (!counted[static_cast<size_t>(z)]) continue;
                    if (layers[static_cast<size_t>(z)](x, y) != TileType::EMPTY) continue;
                    if (GetSurroundNotTileTypeCount(layers[static_cast<size_t>(z)], _tileTypeToSurround, x, y,
                                                    list) == 8)
                        continue;
                    TileRef tile = tiles(x, y, z);
                    tile.TileType = EdgeTileType;
                    tile.AreaType = EdgeAreaType;
                    tile.TileAreaType = EdgeTileAreaType;
                    tile.TileId = EdgeTileId;
                    // Cells visited later count this edge as a neighbour, so the result depends on
                    // the order of the visit.
                    layers[static_cast<size_t>(z)].Set(x, y, EdgeTileType, EdgeTileAreaType);
                    // The top layer has none above it, so its edges get no prop. Elsewhere the
                    // tile above is overwritten whatever it was.
                    if (HasPropOnEdge && z + 1 < height) {
                        TileRef prop = tiles(x, y, z + 1);
                        prop.TileType = PropTileType;
                        prop.AreaType = PropAreaType;
                        prop.TileAreaType = PropTileAreaType;
                        prop.TileId = PropTileId;
                        layers[static_cast<size_t>(z) + 1].Set(x, y, PropTileType, PropTileAreaType);
                    }
                }
            }
        }
    }
    co_await loom::NextFrame();
}

}  // namespace Quillmoor::Maps
