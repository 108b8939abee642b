/*
 * Outline, offset and scaled copy, all on layer 0. The outline step jitters the curve's
 * coefficients, covers the curve with ground rectangles, and only then floods the EMPTY pockets
 * they enclose. The offset step writes nothing to the grid: it leaves its result on its own asset,
 * where the copy step reads it, so it has to run earlier for the copy to use a fresh value. The
 * order of the draws is part of the result, since all steps share one RNG.
 */
#include "maps/steps/OutlineShapeSteps.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/util/DeterministicMath.h"
#include "core/util/RNG.h"
#include "core/util/StrictFloat.h"
#include "maps/model/RegionalPlaceObjectAlgorithm.h"
#include "platform/engine/Wait.h"

// Curve points and copy origins decide which cells are written: no product is
// fused into the sum it feeds.
QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::Maps {

using Common::Services::RNG;
using Common::Utilities::DeterministicMath;
using Common::Utilities::Rounded;

namespace {

// Clamped: copy origins of an outsized Scale stay integers.
int32_t FloorToInt(float v) {
    // NaN is tested first because clamp would pass it on to the cast, where it has no defined
    // result. Flooring differs from a plain cast below zero: −0.5 gives −1.
    return std::isnan(v) ? 0 : static_cast<int32_t>(std::clamp(std::floor(v), -2.0e9f, 2.0e9f));
}

// A count of cells from a float product; a value that is not a positive
// number gives no cells.
int32_t CellCount(float v) {
    // NaN fails the comparison and so gives 0, as does 0.9; 12.7 gives 12.
    return v >= 1.0f ? FloorToInt(std::min(v, 2.0e9f)) : 0;
}

}  // namespace

// --- the parametric outline ---

void ParametricParameters::SetRandomizedShapeParams() {
    RandomizedShapeParams.clear();
    for (const ShapeParamRange& r : ShapeParams) {
        // With Distrib 3 the draw is −30 to 29 and the jitter −3 to 2. Division toward zero
        // favours 0, which takes all of −9 to 9, while −3 comes from −30 alone.
        const int32_t lo = -10 * r.Distrib, hi = 10 * r.Distrib;
        int32_t j[4];
        // All four draws are made before the constructor call, as C++ does not fix the order in
        // which arguments are evaluated.
        for (int32_t& q : j) q = RNG::Next(lo, hi) / 10;
        RandomizedShapeParams.emplace_back(
            r.XSin + static_cast<float>(j[0]), r.XCos + static_cast<float>(j[1]),
            r.YSin + static_cast<float>(j[2]), r.YCos + static_cast<float>(j[3]));
    }
}

loom::Vector2Int ParametricParameters::GetParametricPosition(float t, bool useRandomizeParams) const {
    float x = Offset.x, y = Offset.y;
    const size_t count = useRandomizeParams ? RandomizedShapeParams.size() : ShapeParams.size();
    for (size_t k = 0; k < count; ++k) {
        float xSin, xCos, ySin, yCos;
        if (useRandomizeParams) {
            const ShapeParam& c = RandomizedShapeParams[k];
            xSin = c.XSin, xCos = c.XCos, ySin = c.YSin, yCos = c.YCos;
        } else {
            const ShapeParamRange& c = ShapeParams[k];
            xSin = c.XSin, xCos = c.XCos, ySin = c.YSin, yCos = c.YCos;
        }
        const float angle = Rounded(static_cast<float>(k + 1) * t);
        const float s = DeterministicMath::Sin(angle), o = DeterministicMath::Cos(angle);
        // Each product is rounded by itself and added from left to right; another grouping could
        // move a point to a neighbouring cell.
        x = x + Rounded(s * xSin) + Rounded(o * xCos);
        y = y + Rounded(s * ySin) + Rounded(o * yCos);
    }
    // The sum began at Offset, so Size scales the offset too: Offset.x 0.5 plus a curve value of 2
    // with Size.x 10 gives 25.
    return {static_cast<int32_t>(std::trunc(Rounded(x * Size.x))),
            static_cast<int32_t>(std::trunc(Rounded(y * Size.y)))};
}

loom::Routine GenerateParametricShape::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    GenerateOutline();
    FillEmptyHoles();
    co_await loom::NextFrame();
}

ParametricParameters& GenerateParametricShape::Parameters() const {
    ParametricParameters* p = parameters ? parameters.get() : ParametricParametersAsset.Get();
    if (!p) throw std::logic_error(AlgorithmName() + ": no parametric parameters are set");
    return *p;
}

void GenerateParametricShape::GenerateOutline() {
    // The parameters and the layer are checked before the first draw, so a run that fails here
    // leaves the RNG untouched. The jitter must precede the loop, because pointAt reads the
    // jittered list.
    ParametricParameters& p = Parameters();
    RequireLayer(0, "layer");
    p.SetRandomizedShapeParams();
    TileGrid& tiles = MainTiles();
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    const auto pointAt = [&](int32_t i) {
        const float t = Rounded(static_cast<float>(i) / static_cast<float>(DrawSegments)) * DrawRange;
        return p.GetParametricPosition(t, true);
    };
    // The end of one segment is computed exactly as the start of the next, so neighbouring
    // rectangles share a cell and the chain has no gaps. With no segments, pointAt is never called
    // and nothing is divided by zero.
    for (int32_t i = 0; i < DrawSegments; ++i) {
        const loom::Vector2Int a = pointAt(i), b = pointAt(i + 1);
        // The curve is centred on the map and points beyond it are pressed onto the border: at
        // width 100, a.x = 70 gives 120, clamped to 99.
        const int32_t ax = std::clamp(width / 2 + a.x, 0, width - 1),
                      bx = std::clamp(width / 2 + b.x, 0, width - 1);
        const int32_t ay = std::clamp(depth / 2 + a.y, 0, depth - 1),
                      by = std::clamp(depth / 2 + b.y, 0, depth - 1);
        // The whole box between the two points is filled, so (10, 10) to (12, 13) writes 12 cells.
        // Fewer segments therefore give a blockier, thicker outline.
        for (int32_t x = std::min(ax, bx); x <= std::max(ax, bx); ++x)
            for (int32_t y = std::min(ay, by); y <= std::max(ay, by); ++y)
                tiles(x, y, 0).TileType = TileType::Ground;
    }
}

void GenerateParametricShape::FillEmptyHoles() {
    TileGrid& tiles = MainTiles();
    FloodAlgorithm flood(tiles, tiles.GetLength(0), tiles.GetLength(1), tiles.GetLength(2), {TileType::EMPTY},
                         {});
    flood.FloodFillIslands(true, true);
    _islandsData = flood.GetIslandsData();
    for (const IslandData& pocket : _islandsData)
        for (const loom::Vector2Int c : pocket.tiles) tiles(c.x, c.y, 0).TileType = TileType::Ground;
}

// --- the random offset ---

loom::Routine GenerateRandomPosition::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    TryGenerateRandomPosition();
    co_await loom::NextFrame();
}

void GenerateRandomPosition::TryGenerateRandomPosition() {
    const int32_t h = RNG::Next(HorizontalRange.x, HorizontalRange.y);
    const int32_t v = RNG::Next(VerticalRange.x, VerticalRange.y);
    // A draw of 25 becomes 0.25, a quarter of the map's extent once the copy step multiplies it.
    Offset = {static_cast<float>(h) / 100.0f, static_cast<float>(v) / 100.0f};
}

// --- the scaled copy ---

loom::Routine GenerateProjectionShape::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    Project();
    co_await loom::NextFrame();
}

void GenerateProjectionShape::Project() {
    RequireLayer(0, "layer");
    TileGrid& tiles = MainTiles();
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    const float w = static_cast<float>(width), d = static_cast<float>(depth);
    // The start of a copy centred on the shifted middle. For extent 100 and Scale 0.5, r = 0 gives
    // 50 − 25 = 25, and r = 50 gives 75 − 25 = 50.
    const auto origin = [&](float extent) {
        const float r = static_cast<float>(RNG::Next(-Offset, Offset));
        const float shifted = Rounded(Rounded(0.5f * extent) * (r / 100.0f + 1.0f));
        return FloorToInt(shifted - Rounded(Rounded(0.5f * Scale) * extent));
    };
    // Each call draws once, so x must stay before y. Both draws happen before the early return
    // below, even if the copy misses the map.
    int32_t x0 = origin(w);
    int32_t y0 = origin(d);
    if (GenerateRandomPosition* random = RandomPosition()) {
        x0 += FloorToInt(Rounded(random->Offset.x * w));
        y0 += FloorToInt(Rounded(random->Offset.y * d));
    }
    // Only the part of the copy that lands on the map is sampled: a large
    // Scale from a definition costs no more than the map itself.
    const int32_t maskWidth = CellCount(Rounded(Scale * w)), maskDepth = CellCount(Rounded(Scale * d));
    // Cuts the copy to the map: with width 100, x0 = −20 and maskWidth 150, columns 20 to 119
    // remain and land on 0 to 99.
    const int32_t i0 = std::max(0, -x0), i1 = std::min(maskWidth, width - x0);
    const int32_t j0 = std::max(0, -y0), j1 = std::min(maskDepth, depth - y0);
    // This also stops a Scale of zero or less, which has no cells, before the divisions by Scale,
    // and keeps the mask's size from being negative.
    if (i0 >= i1 || j0 >= j1) return;
    const size_t rows = static_cast<size_t>(j1 - j0);
    std::vector<uint8_t> mask(static_cast<size_t>(i1 - i0) * rows, 0);
    for (int32_t i = i0; i < i1; ++i) {
        // Maps a copy cell back to its source: at Scale 2, cells 6 and 7 both read source 3; at
        // Scale 0.5, cell 3 reads source 6.
        const int32_t sx = FloorToInt(static_cast<float>(i) / Scale);
        for (int32_t j = j0; j < j1; ++j) {
            const int32_t sy = FloorToInt(static_cast<float>(j) / Scale);
            if (!tiles.Contains(sx, sy, 0)) continue;
            mask[static_cast<size_t>(i - i0) * rows + static_cast<size_t>(j - j0)] =
                RegionalPlaceObjectAlgorithm::IsCoreTileInfoEqualToTileInfo(FromTileTypes, tiles(sx, sy, 0));
        }
    }
    // Writing waits for the finished mask because the copy may overlap its source, and painted
    // cells could otherwise be read as pattern.
    for (int32_t i = i0; i < i1; ++i) {
        for (int32_t j = j0; j < j1; ++j) {
            if (!mask[static_cast<size_t>(i - i0) * rows + static_cast<size_t>(j - j0)]) continue;
            // The cut ranges keep both coordinates on the grid, so no bounds test is needed here.
            TileRef tile = tiles(x0 + i, y0 + j, 0);
            tile.TileType = ToTileType.TileType;
            tile.AreaType = ToTileType.AreaType;
            tile.TileAreaType = ToTileType.TileAreaType;
            tile.TileId = ToTileType.TileID;
            tile.CarpetInfos.insert(tile.CarpetInfos.end(), ToTileType.CarpetInfos.begin(),
                                    ToTileType.CarpetInfos.end());
        }
    }
}

}  // namespace Quillmoor::Maps
