/*
 * Three ways of rewriting layer 0, each a coroutine that first lets the base pass store the map,
 * then does its work and waits a frame. The noise step has two stages that share cacheTileInfo and
 * _cachedAt: painting records what each tile was, and the size check floods the painted kind and
 * puts rejected blobs back from that record, so the order is fixed. The area removal ranks islands
 * with the same helper but overwrites the surplus with one given tile. The conversion is a single
 * filtered sweep without a flood.
 */
#include "maps/steps/NoiseShapeSteps.h"

#include <algorithm>

#include "core/util/DeterministicMath.h"
#include "core/util/RNG.h"
#include "core/util/StrictFloat.h"
#include "maps/model/RegionalPlaceObjectAlgorithm.h"
#include "maps/steps/FloodAlgorithm.h"
#include "platform/engine/Wait.h"
#include "platform/noise/Perlin.h"

// The noise coordinates decide which tiles are painted: no product is fused
// into the sum it feeds.
QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::Maps {

using Common::Utilities::Rounded;

using Common::Services::RNG;
using Common::Utilities::DeterministicMath;

namespace {

[[gnu::always_inline]] inline bool Matches(const std::vector<CoreTileInfo>& filters, ConstTileRef tile) {
    return RegionalPlaceObjectAlgorithm::IsCoreTileInfoEqualToTileInfo(filters, tile);
}

// The islands of `type` carrying `carpets`, largest first, equal sizes in
// the order the fill found them.
std::vector<IslandData> IslandsBySize(const TileGrid& tiles, TileType type,
                                      const std::vector<CarpetInfo>& carpets, bool excludeEdge,
                                      bool checkCarpetInfo) {
    FloodAlgorithm flood(tiles, tiles.GetLength(0), tiles.GetLength(1), tiles.GetLength(2), {type}, carpets);
    flood.FloodFillIslands(excludeEdge, checkCarpetInfo);
    std::vector<IslandData> islands = std::move(flood.GetIslandsData());
    // Callers use an island's index as its rank, so ties must not be reordered: two blobs of 40
    // cells that swapped places could change which one is kept.
    std::stable_sort(islands.begin(), islands.end(),
                     [](const IslandData& a, const IslandData& b) { return a.size > b.size; });
    return islands;
}

// TileId and carpets are left to the caller, because the callers differ: painting appends carpets,
// undoing and removal replace them, and conversion sets TileId as well.
[[gnu::always_inline]] inline void SetKinds(TileRef tile, const CoreTileInfo& kinds) {
    tile.TileType = kinds.TileType;
    tile.AreaType = kinds.AreaType;
    tile.TileAreaType = kinds.TileAreaType;
}

}  // namespace

loom::Routine GeneratePerlinNoiseShape::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await GeneratePerlineNoiseCarpetAsyn();
    co_await PerlinShapeSizeCheck();
}

loom::Routine GeneratePerlinNoiseShape::GeneratePerlineNoiseCarpetAsyn() {
    RequireLayer(0, "layer");
    TileGrid& tiles = MainTiles();
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    // Both shifts are drawn before any tile is tested, so this stage uses two draws whatever the
    // filter matches.
    const float a = static_cast<float>(RNG::Next(0, 1000));
    const float b = static_cast<float>(RNG::Next(0, 1000));
    cacheTileInfo.clear();
    // Zero stands for "not painted", so this also wipes the marks of the previous run.
    _cachedAt.assign(static_cast<size_t>(width) * static_cast<size_t>(depth), 0);
    const float theta = angleDegrees * 3.14159274f / 180.0f;
    const float cosTheta = DeterministicMath::Cos(theta), sinTheta = DeterministicMath::Sin(theta);
    // The rotated coordinates are sums of a column's products and a row's:
    // each product is worked out once per row, with the same operations.
    std::vector<float> rowSin(static_cast<size_t>(depth)), rowCos(static_cast<size_t>(depth));
    for (int32_t y = 0; y < depth; ++y) {
        // Dividing by the depth makes the field span 0 to just under scale on any map size: with
        // scale 10 and depth 50, row 25 gives 5.
        const float v = static_cast<float>(y) / static_cast<float>(depth) * scale;
        rowSin[static_cast<size_t>(y)] = Rounded(v * sinTheta);
        rowCos[static_cast<size_t>(y)] = Rounded(v * cosTheta);
    }
    for (int32_t x = 0; x < width; ++x) {
        const float u = static_cast<float>(x) / static_cast<float>(width) * scale;
        const float columnCos = Rounded(u * cosTheta), columnSin = Rounded(u * sinTheta);
        for (int32_t y = 0; y < depth; ++y) {
            // The filter first: the noise draws nothing, so a tile the filter
            // refuses needs no noise value.
            TileRef tile = tiles(x, y, 0);
            if (!Matches(FromTileTypes, tile)) continue;
            // The point (u, v) turned by theta: u·cos − v·sin and u·sin + v·cos. The random shift
            // is added after the turn.
            const float ur = columnCos - rowSin[static_cast<size_t>(y)];
            const float vr = columnSin + rowCos[static_cast<size_t>(y)];
            const float n = loom::noise::Perlin::Noise(ur + a, vr + b);
            // Both ends of the band are painted.
            if (n < tolerant.x || n > tolerant.y) continue;
            // Cells come in rising index order, so the list stays sorted.
            const size_t index = static_cast<size_t>(x) * static_cast<size_t>(depth) + static_cast<size_t>(y);
            // This must come before SetKinds, which overwrites the values saved here. TileId is
            // not saved because painting leaves it alone.
            cacheTileInfo.emplace_back(index, CoreTileInfo(tile.TileType, tile.AreaType, tile.TileAreaType));
            if (!tile.CarpetInfos.empty())
                cacheTileInfo.back().second.CarpetInfos = tile.CarpetInfos.ToVector();
            // The size after the append is the entry's place plus one: the first painted cell
            // stores 1, and Cached takes the 1 off again.
            _cachedAt[index] = static_cast<uint32_t>(cacheTileInfo.size());
            SetKinds(tile, ToTileType);
            tile.CarpetInfos.insert(tile.CarpetInfos.end(), ToTileType.CarpetInfos.begin(),
                                    ToTileType.CarpetInfos.end());
        }
    }
    co_await loom::NextFrame();
}

// The pointer leads into cacheTileInfo, so it holds only until the next painting. An index beyond
// the last painted grid gives null.
const CoreTileInfo* GeneratePerlinNoiseShape::Cached(int32_t x, int32_t y, int32_t depth) const {
    const size_t index = static_cast<size_t>(x) * static_cast<size_t>(depth) + static_cast<size_t>(y);
    const uint32_t at = index < _cachedAt.size() ? _cachedAt[index] : 0;
    return at != 0 ? &cacheTileInfo[at - 1].second : nullptr;
}

loom::Routine GeneratePerlinNoiseShape::PerlinShapeSizeCheck() {
    TileGrid& tiles = MainTiles();
    const int32_t depth = tiles.GetLength(1);
    const std::vector<IslandData> blobs =
        IslandsBySize(tiles, ToTileType.TileType, ToTileType.CarpetInfos, true, true);
    for (size_t i = 0; i < blobs.size(); ++i) {
        const IslandData& blob = blobs[i];
        bool keep = false;
        // The rank counts blobs of the wrong size too. With a threshold of 10 and twelve blobs,
        // the three largest being too big and the rest in range, only ranks 3 to 9 draw, seven
        // draws in all.
        if (ShapeSize.x <= blob.size && blob.size <= ShapeSize.y &&
            static_cast<int64_t>(i) < ShapeCountThreshold) {
            // The draw is 1 to 100, so a chance of 0.25 keeps a blob on 1 to 25, a chance of 0
            // keeps none and a chance of 1 keeps every blob that gets here.
            keep = static_cast<float>(RNG::Next(1, 101)) / 100.0f <= ShapeFormChance;
        }
        if (keep) continue;
        for (const loom::Vector2Int cell : blob.tiles) {
            const CoreTileInfo* before = Cached(cell.x, cell.y, depth);
            // A blob can include tiles that already had the target kind before the painting. They
            // have no record and stay as they are.
            if (!before) continue;
            TileRef tile = tiles(cell.x, cell.y, 0);
            SetKinds(tile, *before);
            // Assigning, not appending, drops the carpets that painting added.
            tile.CarpetInfos = before->CarpetInfos;
        }
    }
    co_await loom::NextFrame();
}

loom::Routine RemoveClosedOffAreas::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await PerlinShapeSizeCheck();
}

loom::Routine RemoveClosedOffAreas::PerlinShapeSizeCheck() {
    RequireLayer(0, "layer");
    TileGrid& tiles = MainTiles();
    const std::vector<IslandData> areas =
        IslandsBySize(tiles, AreaTileType.TileType, AreaTileType.CarpetInfos, false, false);
    // The list is sorted by size, so skipping the first MaxAreaCount entries keeps the largest:
    // with 1 and sizes 200, 40 and 7, the last two are rewritten. A negative count is raised to 0
    // before the cast, which would otherwise make it huge, and 0 rewrites every area.
    for (size_t i = static_cast<size_t>(std::max(MaxAreaCount, 0)); i < areas.size(); ++i) {
        for (const loom::Vector2Int cell : areas[i].tiles) {
            TileRef tile = tiles(cell.x, cell.y, 0);
            SetKinds(tile, ToTileType);
            tile.CarpetInfos = ToTileType.CarpetInfos;
        }
    }
    co_await loom::NextFrame();
}

loom::Routine ConvertTileTypeToAnotherOne::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await ConvertTileTypeAsyn();
}

loom::Routine ConvertTileTypeToAnotherOne::ConvertTileTypeAsyn() {
    RequireLayer(0, "layer");
    TileGrid& tiles = MainTiles();
    for (int32_t x = 0; x < tiles.GetLength(0); ++x) {
        for (int32_t y = 0; y < tiles.GetLength(1); ++y) {
            TileRef tile = tiles(x, y, 0);
            // Each tile is tested and rewritten on its own and visited once, so a ToTileType that
            // itself matches the filter does not set off a chain.
            if (!Matches(FromTileTypes, tile)) continue;
            SetKinds(tile, ToTileType);
            tile.TileId = ToTileType.TileID;
            tile.CarpetInfos = ToTileType.CarpetInfos;
        }
    }
    co_await loom::NextFrame();
}

}  // namespace Quillmoor::Maps
