/*
 * Repairs the ground on layer 0 of the main area with two separate steps. One floods the layer
 * once, spread over frames, and empties the islands up to its size limit. The other repeats a
 * cycle of flooding, emptying small islands and carving paths to the largest, until a flood finds
 * fewer than two islands or the attempts run out. During an attempt _islandsData points into the
 * flood's own list, and _inOtherIsland holds the same membership per cell. Path targets come from
 * the shared RNG, so islands must be handled in the same order on every peer.
 */
#include "maps/steps/IslandSteps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/util/RNG.h"
#include "core/util/StrictFloat.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

// The path formulas decide which tiles are carved: every peer must get the
// same bits, so no product is fused into the sum it feeds.
QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::Maps {

using Common::Utilities::Rounded;

using Common::Services::RNG;
using loom::Vector2Int;

namespace {

// Stands for a coordinate that cannot be computed. A path line whose start has this value is
// skipped, and IsValidIndex refuses it elsewhere because it is negative.
constexpr int32_t NotAPosition = std::numeric_limits<int32_t>::min();

// Truncation toward zero of a single-precision value; what cannot be an
// integer becomes INT_MIN.
int32_t TruncateToInt(float value) {
    // Negated so that NaN, which fails both comparisons, is caught too; the cast below is
    // undefined for anything outside the 32-bit range.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return NotAPosition;
    return static_cast<int32_t>(value);
}

}  // namespace

loom::Routine DeleteTooSmallIslands::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await DeleteSmallIslands();
}

loom::Routine DeleteTooSmallIslands::DeleteSmallIslands() {
    RequireLayer(0, "layer");
    TileGrid& tiles = MainTiles();
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    // The last column and the highest row holding a tile that is not empty
    // (0 when there is none).
    int32_t maxX = 0, maxY = 0;
    tiles.RaiseToLargestFilled(0, maxX, maxY);
    // Turns the last filled indices into one past them: a last column of 41 becomes 42, and an
    // empty layer gives 1 by 1.
    ++maxX;
    ++maxY;
    // Has to outlive the fill and the loop over its island list further down, so it is held until
    // this routine ends.
    auto flood =
        std::make_shared<FloodAlgorithm>(tiles, width, depth, tiles.GetLength(2), _tileTypesToDelete);
    // One island a frame, as part of this step: the fill reads the map's
    // tiles, so it stops with the step.
    loom::Routine fill = flood->FloodFillIslandsAsync(maxX, maxY, false, true);
    co_await fill;

    int32_t deleted = 0;
    for (const IslandData& island : flood->GetIslandsData()) {
        // The limit itself is included: with a limit of 20, an island of 20 tiles goes and one of
        // 21 stays.
        if (island.size > _sizeOfDeletedIsland) continue;
        for (const Vector2Int cell : island.tiles) {
            TileRef tile = tiles(cell.x, cell.y, 0);
            tile.TileType = TileType::EMPTY;
            // Back to General, which also lets a later ConnectIslands carve here: FillSurroundTile
            // leaves cells of other area types alone.
            tile.AreaType = AreaType::General;
            tile.TileAreaType = TileAreaType::Normal;
            tile.TileId = 0;
        }
        ++deleted;
    }
    loom::Log::Info("Small Islands Deleted: " + std::to_string(deleted));
    co_await loom::NextFrame();
}

int32_t ConnectIslands::RoundToInt(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return NotAPosition;
    // Floor leaves a remainder from 0 up to 1, for negative values too. 2.5 gives 2 and 0.5 and
    // stays 2, 3.5 goes from odd 3 to 4, and -2.5 goes from -3 to -2.
    const float down = std::floor(value);
    const float rest = value - down;  // exact in single precision
    int64_t result = static_cast<int64_t>(down);
    if (rest > 0.5f || (rest == 0.5f && result % 2 != 0)) ++result;
    return result > std::numeric_limits<int32_t>::max() ? NotAPosition : static_cast<int32_t>(result);
}

loom::Routine ConnectIslands::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await TryConnectIslandAsyn();
}

loom::Routine ConnectIslands::TryConnectIslandAsyn() {
    RequireLayer(0, "layer");
    TileGrid& tiles = MainTiles();
    FloodAlgorithm flood(tiles, tiles.GetLength(0), tiles.GetLength(1), tiles.GetLength(2));
    bool connected = false;
    int32_t attempts = 0;
    while (!connected && attempts < MaxAttempts) {
        flood.FloodFillIslands(false, true);
        // Borrowed from the local flood object, hence the reset to null before this routine ends.
        _islandsData = &flood.GetIslandsData();
        if (_islandsData->size() >= 2) {
            DeleteTooSmallIsland();
            co_await ConnectIslandsTogether();
        } else {
            connected = true;
        }
        co_await loom::NextFrame();
        ++attempts;
    }
    // Success is only noticed by the flood of a following attempt, so paths carved in the last
    // attempt still have to be judged by one more fill.
    if (!connected) {
        // The fill draws nothing and changes no tile: counting is free of
        // side effects on the map and on the draw sequence.
        flood.FloodFillIslands(false, true);
        if (flood.GetIslandsData().size() >= 2)
            loom::Log::Warning(AlgorithmName() + ": the ground is still split into " +
                               std::to_string(flood.GetIslandsData().size()) + " islands after " +
                               std::to_string(MaxAttempts) + " attempts");
    }
    _islandsData = nullptr;
}

void ConnectIslands::DeleteTooSmallIsland() {
    TileGrid& tiles = MainTiles();
    // Erasing keeps the list in step with the map before the largest island is chosen. If all
    // islands are within the limit the list ends up empty, and ConnectIslandsTogether then draws
    // and carves nothing.
    std::erase_if(*_islandsData, [&](const IslandData& island) {
        if (island.size > SizeOfDeletedIsland) return false;
        for (const Vector2Int cell : island.tiles) tiles(cell.x, cell.y, 0).TileType = TileType::EMPTY;
        return true;
    });
}

// True for a cell in no recorded island other than the largest. Asked only about ground at a valid
// index, where it means the path has met its goal.
bool ConnectIslands::IsForeign(int32_t x, int32_t y) const {
    return _inOtherIsland[static_cast<size_t>(x) * static_cast<size_t>(MainTiles().GetLength(1)) +
                          static_cast<size_t>(y)] == 0;
}

loom::Routine ConnectIslands::ConnectIslandsTogether() {
    int32_t bestSize = 0;
    for (size_t k = 0; k < _islandsData->size(); ++k) {
        // Strictly greater, so the first of equals wins: sizes 40, 75, 75 select index 1.
        if ((*_islandsData)[k].size > bestSize) {
            bestSize = (*_islandsData)[k].size;
            _largestIslandIndex = static_cast<int32_t>(k);
        }
    }
    const TileGrid& tiles = MainTiles();
    _inOtherIsland.assign(static_cast<size_t>(tiles.GetLength(0)) * static_cast<size_t>(tiles.GetLength(1)),
                          0);
    for (size_t k = 0; k < _islandsData->size(); ++k) {
        if (static_cast<int32_t>(k) == _largestIslandIndex) continue;
        for (const Vector2Int cell : (*_islandsData)[k].tiles)
            _inOtherIsland[static_cast<size_t>(cell.x) * static_cast<size_t>(tiles.GetLength(1)) +
                           static_cast<size_t>(cell.y)] = 1;
    }
    for (size_t i = 0; i < _islandsData->size(); ++i) {
        if (static_cast<int32_t>(i) == _largestIslandIndex) continue;
        const IslandData& largest = (*_islandsData)[static_cast<size_t>(_largestIslandIndex)];
        Line line;
        line.C = (*_islandsData)[i].center;
        // One draw for each island except the largest, in list order; adding, dropping or moving a
        // draw would shift later results of the sequence.
        line.T = largest.tiles[static_cast<size_t>(RNG::Next(0, largest.size))];
        const float dx = static_cast<float>(line.T.x - line.C.x);
        const float dy = static_cast<float>(line.T.y - line.C.y);
        if (dx != 0.0f) {
            // From C (10, 10) to T (20, 15) the slope is 0.5 and the intercept 5, the
            // perpendicular through C has slope -2 and intercept 30. A zero dx or dy leaves the
            // undefined values at 0, which the path methods test for.
            line.slope = dy / dx;
            line.intercept =
                static_cast<float>(line.C.y) - Rounded(line.slope * static_cast<float>(line.C.x));
            if (dy != 0.0f) {
                line.perpendicularSlope = -1.0f / line.slope;
                line.perpendicularIntercept = static_cast<float>(line.C.y) -
                                              Rounded(line.perpendicularSlope * static_cast<float>(line.C.x));
            }
        }
        // Walking along the longer axis moves the other coordinate by at most about one cell per
        // step, so the line has no gaps. Equal distances use the row walk; a centre equal to its
        // target goes to the column walk and carves nothing.
        if (std::fabs(dx) > std::fabs(dy)) {
            CreatePathInXAxis(i, line, line.T.x > line.C.x);
        } else if (dx == 0.0f) {
            CreatePathAlongColumn(i, line, line.T.y > line.C.y);
        } else {
            CreatePathInYAxis(i, line, line.T.y > line.C.y);
        }
        co_await loom::NextFrame();
    }
}

void ConnectIslands::CreatePathInXAxis(size_t island, const Line& line, bool leftToRight) {
    const float h = static_cast<float>(WidthOfConnectedPath / 2);
    // Parallel lines one intercept apart: a width of 3 gives h = 1 and three lines. Each starts
    // where it crosses the perpendicular through the centre; in the example above b = 4, 5, 6
    // start at x = 10, 10, 9.
    for (float b = line.intercept - h; b <= line.intercept + h; b += 1.0f) {
        const int32_t x0 =
            line.slope == 0.0f
                ? line.C.x
                : TruncateToInt((line.perpendicularIntercept - b) / (line.slope - line.perpendicularSlope));
        if (x0 == NotAPosition) continue;
        for (int32_t x = x0; leftToRight ? x < line.T.x : x > line.T.x; leftToRight ? ++x : --x) {
            const int32_t y = RoundToInt(b + Rounded(static_cast<float>(x) * line.slope));
            if (SetGroundTile(island, x, y) == SetResult::Reached) break;
        }
    }
}

void ConnectIslands::CreatePathInYAxis(size_t island, const Line& line, bool downToTop) {
    const int32_t h = WidthOfConnectedPath / 2;
    const float tx = static_cast<float>(line.T.x);
    for (float b = tx - static_cast<float>(h); b <= tx + static_cast<float>(h); b += 1.0f) {
        // The same idea with x solved from y. From (10, 10) to (15, 20) the slope is 2 and the
        // middle line has d = -10, so y0 = (30 - 5) / 2.5 = 10.
        const float d = Rounded((b - tx) * line.slope) + line.intercept;
        const int32_t y0 = line.perpendicularSlope == 0.0f
                               ? line.C.y
                               : TruncateToInt((Rounded(line.slope * line.perpendicularIntercept) -
                                                Rounded(d * line.perpendicularSlope)) /
                                               (line.slope - line.perpendicularSlope));
        if (y0 == NotAPosition) continue;
        for (int32_t y = y0; downToTop ? y < line.T.y : y > line.T.y; downToTop ? ++y : --y) {
            const int32_t x = RoundToInt((static_cast<float>(y) - d) / line.slope);
            if (SetGroundTile(island, x, y) == SetResult::Reached) break;
        }
    }
}

// Centre and target in one column: the slope is 0 and the row formula has no
// column to give, so the path is the vertical lines x = b around the target's
// column, from the centre's row towards the target's.
void ConnectIslands::CreatePathAlongColumn(size_t island, const Line& line, bool downToTop) {
    const int32_t h = WidthOfConnectedPath / 2;
    for (int32_t b = line.T.x - h; b <= line.T.x + h; ++b) {
        for (int32_t y = line.C.y; downToTop ? y < line.T.y : y > line.T.y; downToTop ? ++y : --y) {
            if (SetGroundTile(island, b, y) == SetResult::Reached) break;
        }
    }
}

// Only Reached ends a line. Invalid and Continue let the walk go on, so a line may pass over cells
// it cannot carve.
ConnectIslands::SetResult ConnectIslands::SetGroundTile(size_t island, int32_t x, int32_t y) {
    if (!IsValidIndex(x, y)) return SetResult::Invalid;
    ConstTileRef tile = MainTiles()(x, y, 0);
    if (tile.TileType == TileType::Ground && IsForeign(x, y)) {
        FillSurroundTile(island, x, y);
        return SetResult::Reached;
    }
    if (tile.AreaType == AreaType::General) FillSurroundTile(island, x, y);
    return SetResult::Continue;
}

void ConnectIslands::FillSurroundTile(size_t island, int32_t x, int32_t y) {
    TileGrid& tiles = MainTiles();
    for (int32_t i = x - 1; i <= x + 1; ++i) {
        for (int32_t j = y - 1; j <= y + 1; ++j) {
            if (!IsValidIndex(tiles, i, j)) continue;
            TileRef tile = tiles(i, j, 0);
            // Tests the area type, not the tile type, so existing General ground is also appended
            // and marked, and a cell can enter the list more than once.
            if (tile.AreaType != AreaType::General) continue;
            tile.TileType = TileType::Ground;
            (*_islandsData)[island].tiles.push_back({i, j});
            _inOtherIsland[static_cast<size_t>(i) * static_cast<size_t>(tiles.GetLength(1)) +
                           static_cast<size_t>(j)] = 1;
        }
    }
}

}  // namespace Quillmoor::Maps
