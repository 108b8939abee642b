/*
 * Shapes layer 0 of the main area in three steps: a ring of hearts, a blossom, and bridges between
 * the hearts. The ring draws all its random shapes first, then tests each cell against the hearts'
 * equations until one claims it, noting a centre cell for the hearts as a by-product. The bridge
 * step reads those centres from the flower step, so the ring must have run before it; if their
 * number differs from the number of hearts, it lays nothing. The blossom stands apart from both: a
 * disc in the middle, then one wavy petal copied around it.
 */
#include "maps/steps/HeartShapeSteps.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/util/DeterministicMath.h"
#include "core/util/RNG.h"
#include "core/util/StrictFloat.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

// Which cells a heart or petal claims is decided by these sums: no product is
// fused into the sum it feeds.
QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::Maps {

using Common::Services::RNG;
using Common::Utilities::DeterministicMath;
using Common::Utilities::Rounded;
using loom::Log;

namespace {

constexpr float Pi = 3.1415927f;

// Nearest integer, halves to even (the default rounding mode).
int32_t RoundHalfEven(float v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

}  // namespace

// Replaces the contents of out, keeping the order of the centres. With factor 0.5 the centre (5,
// 7) scales to 2.5 and 3.5, which round to (2, 4, 0).
void PublishScaledCenters(const std::vector<loom::Vector2Int>& centers, float factor,
                          std::vector<loom::Vector3Int>& out) {
    out.clear();
    for (const loom::Vector2Int c : centers) {
        const float x = Rounded(factor * static_cast<float>(c.x));
        const float y = Rounded(factor * static_cast<float>(c.y));
        out.emplace_back(RoundHalfEven(x), RoundHalfEven(y), 0);
    }
}

ShapeData::ShapeData(int32_t index, int32_t heartOverallSize, float heartWidth, float heartHeight,
                     float heartShapeStrength, float heartRotationOffset)
    : Index(index),
      HeartOverallSize(heartOverallSize),
      HeartWidth(heartWidth),
      HeartHeight(heartHeight),
      HeartShapeStrength(heartShapeStrength),
      HeartRotationOffset(heartRotationOffset) {
    Log::Warning(loom::Format(
        "New Shape Data ({0}): |HeartOverallSize: ({1})| |HeartWidth: ({2})| |HeartHeight: ({3})| "
        "|HeartShapeStrength: ({4})| |HeartRotationOffset: ({5})",
        index, heartOverallSize, heartWidth, heartHeight, heartShapeStrength, heartRotationOffset));
}

// --- the ring of hearts ---

loom::Routine GenerateFlowerShape::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    Generate();
}

void GenerateFlowerShape::Generate() {
    Init();
    RequireLayer(0, "layer");
    HeartCenterPositions.clear();
    // Evaluate keeps the first candidate it finds for a heart, so entries left from an earlier run
    // would block the new ones.
    _centerPositionCheckList.clear();
    GenerateHearts();
}

void GenerateFlowerShape::Init() {
    PublishScaledCenters(CenterPositions, MapSizeScalingFactor(), ScaledCenterPositions);
    _shapeData.clear();
    for (int32_t index = 0; index < GenerateHeartAmount; ++index) _shapeData.push_back(RNGShape(index));
    // The shapes must all exist before the frames, as FrameOf reads the rotation offset of heart k
    // from _shapeData[k - 1]: hearts count from 1, shapes from 0.
    _frames.clear();
    for (int32_t k = 1; k <= static_cast<int32_t>(_shapeData.size()); ++k) _frames.push_back(FrameOf(k));
}

// Each draw is a statement of its own because C++ does not fix the order in which function
// arguments are evaluated; drawing in another order would give other shapes for the same seed.
ShapeData GenerateFlowerShape::RNGShape(int32_t index) const {
    const int32_t size = RNG::Next(HeartOverallSizeRange.x, HeartOverallSizeRange.y);
    const float width = RNG::Next(HeartWidthRange.x, HeartWidthRange.y, 1);
    const float height = RNG::Next(HeartHeightRange.x, HeartHeightRange.y, 1);
    const float strength = RNG::Next(HeartShapeStrengthRange.x, HeartShapeStrengthRange.y, 1);
    const float rotation = RNG::Next(HeartRotationOffsetRange.x, HeartRotationOffsetRange.y, 1);
    return ShapeData(index, size, width, height, strength, rotation);
}

// The angle on the ring in radians: with 6 hearts, heart 1 stands at 60 degrees and heart 6 at a
// full turn.
float GenerateFlowerShape::GetCurrentAngle(int32_t i) const {
    return Rounded(static_cast<float>(2 * i) * Pi) / static_cast<float>(GenerateHeartAmount);
}

// cos a − sin a equals √2·cos(a + 45°), so the ring is turned by an eighth and its radius is √2
// times _distanceFromCenter. GetCenterPositionY adds the matching sine.
float GenerateFlowerShape::GetCenterPositionX(float xpos, int32_t i) const {
    const float a = GetCurrentAngle(i);
    const float turn = DeterministicMath::Cos(a) - DeterministicMath::Sin(a);
    return Rounded(turn * static_cast<float>(_distanceFromCenter)) + xpos;
}

float GenerateFlowerShape::GetCenterPositionY(float ypos, int32_t i) const {
    const float a = GetCurrentAngle(i);
    const float turn = DeterministicMath::Cos(a) + DeterministicMath::Sin(a);
    return Rounded(turn * static_cast<float>(_distanceFromCenter)) + ypos;
}

// Takes degrees and returns radians: the common direction plus the heart's own offset, less i ring
// steps. With 6 hearts and both values 0, heart 1 is turned by −60 degrees and heart 2 by −120.
float GenerateFlowerShape::GetCenterDirection(int32_t i, float offset) const {
    const float base = Rounded((offset + static_cast<float>(CenterDirection)) * Pi) / 180.0f;
    const float step =
        Rounded(static_cast<float>(i * -360) * Pi) / static_cast<float>(GenerateHeartAmount * 180);
    return base + step;
}

// These values depend on the heart alone, so Init computes them once and the cell loop reuses
// them. The index starts at 1 and is not checked here.
GenerateFlowerShape::Frame GenerateFlowerShape::FrameOf(int32_t i) const {
    const float a = GetCurrentAngle(i);
    const float theta = GetCenterDirection(i, _shapeData[static_cast<size_t>(i - 1)].HeartRotationOffset);
    return {DeterministicMath::Cos(a), DeterministicMath::Sin(a), DeterministicMath::Cos(theta),
            DeterministicMath::Sin(theta)};
}

// The position is measured from the middle of the grid. This is not a pure query: Evaluate may
// record pos as the heart's centre candidate.
float GenerateFlowerShape::GetHeartEquationResult(loom::Vector2 pos, int32_t i) {
    if (i < 1 || i - 1 >= static_cast<int32_t>(_shapeData.size()))
        throw std::out_of_range(
            loom::Format("Current Get index ({0}) is out of range. ShapeData List Count ({1})", i,
                         static_cast<int32_t>(_shapeData.size())));
    const Frame frame =
        static_cast<size_t>(i - 1) < _frames.size() ? _frames[static_cast<size_t>(i - 1)] : FrameOf(i);
    return Evaluate(frame, _shapeData[static_cast<size_t>(i - 1)], pos, i);
}

// Turns pos into the heart's own axes u and v and returns a value that is lower further inside.
// With positive h and t, the last product of e widens the outline where v is positive and narrows
// it where v is negative, which gives the heart its form. For w = h = t = 1, no rotation and size
// 25, (X, Y) = (3, 4) gives 9 + 16 − 12 − 25 = −12, inside, while (3, −4) gives 9 + 16 + 12 − 25 =
// 12.
float GenerateFlowerShape::Evaluate(const Frame& f, const ShapeData& s, loom::Vector2 pos, int32_t i) {
    const float distance = static_cast<float>(_distanceFromCenter);
    // X and Y are 0 where pos is the negative of the ring offset, so the heart lies opposite it:
    // with cosine 0, sine 1 and distance 10 its centre is (10, −10).
    const float X = pos.x + Rounded((f.centerCos - f.centerSin) * distance);
    const float Y = pos.y + Rounded((f.centerCos + f.centerSin) * distance);
    const float cx = Rounded(f.cosTheta * X), sy = Rounded(f.sinTheta * Y);
    const float u = cx - sy;
    const float v = Rounded(f.sinTheta * X) + Rounded(f.cosTheta * Y);
    const float w = s.HeartWidth, h = s.HeartHeight, t = s.HeartShapeStrength;
    const float wu = Rounded(w * u), hv = Rounded(h * v);
    // The width multiplies only the sine product inside the absolute value.
    const float inner = cx - Rounded(w * f.sinTheta * Y);
    const float e = Rounded(wu * wu) + Rounded(hv * hv) - Rounded(hv * t * std::fabs(inner));
    // At the heart's exact centre e is 0. The first position seen with e up to about 1.1 is kept,
    // so the candidate depends on the scan order and may lie beside the middle.
    if (e - 0.1f <= 1.0f && !_centerPositionCheckList.contains(i)) _centerPositionCheckList[i] = pos;
    return e - static_cast<float>(s.HeartOverallSize);
}

void GenerateFlowerShape::GenerateHearts() {
    TileGrid& tiles = MainTiles();
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    const int32_t hearts = static_cast<int32_t>(_shapeData.size());
    for (int32_t i = 0; i < width; ++i) {
        const float px = static_cast<float>(i) - Rounded(0.5f * static_cast<float>(width));
        for (int32_t j = 0; j < depth; ++j) {
            const float py = static_cast<float>(j) - Rounded(0.5f * static_cast<float>(depth));
            // The lowest numbered heart that claims a cell ends the search. Later hearts are not
            // evaluated there, so they cannot take the cell as their candidate either.
            for (int32_t k = 1; k <= hearts; ++k) {
                const float r = Evaluate(_frames[static_cast<size_t>(k - 1)],
                                         _shapeData[static_cast<size_t>(k - 1)], {px, py}, k);
                if (!(r < tolerance)) continue;
                // If this cell is the candidate, Evaluate stored these very floats, so the exact
                // comparison holds, and the centre is published in grid coordinates. A candidate
                // that fails the tolerance test above does not get this far.
                auto candidate = _centerPositionCheckList.find(k);
                if (candidate != _centerPositionCheckList.end() && candidate->second.x == px &&
                    candidate->second.y == py)
                    HeartCenterPositions[k] = {i, j};
                TileRef tile = tiles(i, j, 0);
                tile.TileType = TileType::Ground;
                tile.AreaType = AreaType::General;
                tile.TileAreaType = TileAreaType::Normal;
                break;
            }
        }
    }
}

// --- the blossom ---

loom::Routine GenerateSakuraShape::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await SakuraShapedFillMapAsyn();
}

loom::Routine GenerateSakuraShape::SakuraShapedFillMapAsyn() {
    Generate();
    co_await loom::NextFrame();
}

void GenerateSakuraShape::Init() {
    PublishScaledCenters(CenterPositions, MapSizeScalingFactor(), ScaledCenterPositions);
}

void GenerateSakuraShape::Generate() {
    Init();
    RequireLayer(0, "layer");
    CircleMap(static_cast<float>(MainTiles().GetLength(1) / 5));
    WavyPadelMap();
}

// Cells outside the disc are left as they are. With size 12 and tolerance 0.5, the offset (12, 0)
// gives 144 − 144 = 0 and passes, while (12, 1) gives 1 and does not.
void GenerateSakuraShape::CircleMap(float size) {
    TileGrid& tiles = MainTiles();
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    const float sizeSquared = Rounded(size * size);
    for (int32_t i = 0; i < width; ++i) {
        const float a = static_cast<float>(i - width / 2);
        for (int32_t j = 0; j < depth; ++j) {
            const float b = static_cast<float>(j - depth / 2);
            // A difference of squared distances, not of distances.
            if (tolerance > Rounded(a * a) + Rounded(b * b) - sizeSquared)
                tiles(i, j, 0).TileType = TileType::Ground;
        }
    }
}

// Tests the cells of one petal centred at a fifth of the width and depth, then rotates each that
// passes about the grid corner (0, 0) and shifts it to the middle, once per petal. On a 100 by 100
// grid the last petal's angle is a full turn, so (20, 20) lands on (70, 70).
void GenerateSakuraShape::WavyPadelMap() {
    TileGrid& tiles = MainTiles();
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    const float cx = Rounded(0.2f * static_cast<float>(width)),
                cy = Rounded(0.2f * static_cast<float>(depth));
    const float k = static_cast<float>(depth / 6);
    float cosBeta[MAP_PEDAL_COUNT], sinBeta[MAP_PEDAL_COUNT];
    for (int32_t p = 1; p <= MAP_PEDAL_COUNT; ++p) {
        const float beta = Rounded(static_cast<float>(2 * p) * Pi) / static_cast<float>(MAP_PEDAL_COUNT);
        cosBeta[p - 1] = DeterministicMath::Cos(beta);
        sinBeta[p - 1] = DeterministicMath::Sin(beta);
    }
    // In polar terms the value is r − k·sin(8θ)/8 − k, so no cell farther
    // than 9k/8 + tolerance from the centre can pass: those skip the costly
    // power. The bound keeps a wide margin over the rounding of the terms.
    const double reach = 1.25 * static_cast<double>(k) + std::max(0.0, static_cast<double>(tolerance)) + 1.0;
    const double reachSquared = reach * reach;
    for (int32_t x = 0; x < width; ++x) {
        const float dx = static_cast<float>(x) - cx;
        const float d = Rounded(dx * dx);
        for (int32_t y = 0; y < depth; ++y) {
            const float dy = static_cast<float>(y) - cy;
            const float g = Rounded(dy * dy);
            const float sum = d + g, diff = d - g;
            if (static_cast<double>(sum) > reachSquared) continue;
            // With dx = r·cos θ and dy = r·sin θ, dx·dy·diff is r⁴·sin(4θ)/4 and the second factor
            // is r⁴·cos(4θ). Their product with k is k·r⁸·sin(8θ)/8, and dividing by sum⁴ = r⁸
            // leaves the wave. For k = 16 the outline swings between radius 14 and 18.
            const float waves = Rounded(Rounded(Rounded(k * dx) * dy) * diff) *
                                (Rounded(diff * diff) - Rounded(Rounded(4.0f * d) * g));
            const float value = std::sqrt(sum) - Rounded(waves / DeterministicMath::Pow(sum, 4.0f)) - k;
            // At the petal's own centre the value is 0 / 0, not a number: no cell.
            if (!(value < tolerance)) continue;
            for (int32_t p = 0; p < MAP_PEDAL_COUNT; ++p) {
                const float fx = static_cast<float>(x), fy = static_cast<float>(y);
                const int32_t tx =
                    width / 2 + RoundHalfEven(Rounded(cosBeta[p] * fx) - Rounded(sinBeta[p] * fy));
                const int32_t ty =
                    depth / 2 + RoundHalfEven(Rounded(sinBeta[p] * fx) + Rounded(cosBeta[p] * fy));
                if (tiles.Contains(tx, ty, 0)) tiles(tx, ty, 0).TileType = TileType::Ground;
            }
        }
    }
}

// --- the bridges between the hearts ---

loom::Vector2Int ConnectHeartIslands::HeartCentre(const GenerateFlowerShape& flower, int32_t heart) const {
    auto centre = flower.HeartCenterPositions.find(heart);
    if (centre == flower.HeartCenterPositions.end())
        throw std::out_of_range(
            loom::Format("{0}: heart {1} has no centre to bridge", AlgorithmName(), heart));
    return centre->second;
}

loom::Routine ConnectHeartIslands::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    Init();
    co_await TryConnectIslands();
}

void ConnectHeartIslands::Init() {
    // Drawn before the hearts are looked at, so the random sequence moves on even when no bridge
    // can be laid.
    _currentRandomBridgeAmount = RNG::Next(RandomBridgeAmount.x, RandomBridgeAmount.y + 1);
}

loom::Routine ConnectHeartIslands::TryConnectIslands() {
    // The exception stops here, so the awaiting routine goes on after a frame as it does on
    // success.
    try {
        ConnectIslands();
    } catch (const std::exception& e) {
        // Bridges laid before the failure stay.
        Log::Exception(e, AlgorithmName());
    }
    co_await loom::NextFrame();
}

void ConnectHeartIslands::ConnectIslands() {
    GenerateFlowerShape* flower = Flower();
    if (!flower) throw std::logic_error(AlgorithmName() + ": no heart-flower step to connect");
    const int32_t n = flower->GenerateHeartAmount;
    if (n <= 1 || static_cast<int32_t>(flower->HeartCenterPositions.size()) != n) return;
    TileGrid& tiles = MainTiles();
    const int32_t k = _currentRandomBridgeAmount;
    for (int32_t i = 2; i <= k + 1; ++i) {
        // Bridges join neighbours in turn, and the last one runs back to heart 1. With 5 hearts, k
        // = 3 gives (1, 2), (2, 3), (5, 1); k = 5 closes the whole ring; k = 0 skips the loop.
        int32_t first = i - 1, second = i;
        if (i == k + 1) {
            first = k < n ? n : k;
            second = 1;
        }
        Log::Warning(loom::Format("Bridge Setup: island1:({0}) | island2:({1})", first, second));
        const loom::Vector2Int p = HeartCentre(*flower, first);
        const loom::Vector2Int q = HeartCentre(*flower, second);
        for (const loom::Vector2Int c : GetLineCoordinates(p.x, p.y, q.x, q.y)) {
            if (!tiles.Contains(c.x, c.y, 0))
                throw std::out_of_range(loom::Format(
                    "{0}: the bridge cell ({1}, {2}) lies outside the main area", AlgorithmName(), c.x, c.y));
            TileRef tile = tiles(c.x, c.y, 0);
            // The hearts' own ground keeps its area type this way, and a cell listed more than
            // once is passed over after its first change.
            if (tile.TileType != TileType::EMPTY) continue;
            tile.TileType = TileType::Ground;
            tile.AreaType = AreaType::Bridge;
            tile.TileAreaType = TileAreaType::Normal;
        }
    }
}

// Walks a Bresenham line from the first point to the second, both included, and stamps a square of
// side 2·half + 1 at each step, so widths 2 and 3 both give 3 by 3. Stamps overlap and cells
// repeat. From (0, 0) to (3, 1), err starts at 2 and the line visits (0, 0), (1, 0), (2, 1), (3,
// 1).
std::vector<loom::Vector2Int> ConnectHeartIslands::GetLineCoordinates(int32_t x1, int32_t y1, int32_t x2,
                                                                      int32_t y2) const {
    std::vector<loom::Vector2Int> cells;
    const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    const int32_t half = BridgeWidth / 2;
    int32_t err = dx - dy, x = x1, y = y1;
    while (true) {
        for (int32_t i = -half; i <= half; ++i)
            for (int32_t j = -half; j <= half; ++j) cells.push_back({x + i, y + j});
        if (x == x2 && y == y2) break;
        // Taken before either change, so both tests below see the same error and may both pass,
        // which makes a diagonal step.
        const int32_t e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
    return cells;
}

}  // namespace Quillmoor::Maps
