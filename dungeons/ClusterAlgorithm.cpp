/*
 * Draws random seed cells and tile counts and grows a near-square cluster around each seed. The
 * Cluster constructor works out the side length, lays a solid core with FillSquare and tops it up
 * to the count with random border cells from RandomFillEdge. GenerateClusters trims the results
 * only after all clusters have grown, so a finished cluster can hold fewer tiles than were drawn
 * for it.
 */
#include "dungeons/ClusterAlgorithm.h"

#include <algorithm>

#include "core/util/RNG.h"

namespace Quillmoor::DungeonGeneration {

using Common::Services::RNG;
using loom::Vector2Int;

// A perfect square is returned unchanged: 9 gives 9, 10 gives 16. Zero and negative numbers give
// 1.
int32_t ClusterUtilities::MinSquareNumberGreaterThan(int32_t number) {
    int32_t a = 1;
    while (a * a < number) ++a;
    return a * a;
}

// The ring number of the layer that brings a square to this side: 1 gives 1, 2 and 3 give 2, 4 and
// 5 give 3.
int32_t ClusterUtilities::CalculateDistanceToCenter(int32_t currentSize) {
    return currentSize / 2 + 1;
}

Cluster::Cluster(Vector2Int seedPos, int32_t numOfTiles) : _seedPos(seedPos), _numOfTiles(numOfTiles) {
    const int32_t square = ClusterUtilities::MinSquareNumberGreaterThan(numOfTiles);
    int32_t s = 1;
    while (s * s < square) ++s;
    _size = s;
    // The core leaves room for one ring. Ten tiles need a side of 4, so the core is 2 by 2 and six
    // more cells come from the border. A side of 1 passes 0, and FillSquare still lays the seed.
    FillSquare(s > 2 ? s - 2 : s - 1);
    if (s != 1) RandomFillEdge();
}

void Cluster::GetUpperRightAndLowerLeftPositions(int32_t& ux, int32_t& uy, int32_t& lx, int32_t& ly) const {
    if (_size <= 2) {
        ux = _seedPos.x;
        uy = _seedPos.y;
        lx = _seedPos.x - 1;
        ly = _seedPos.y - 1;
        return;
    }
    lx = _seedPos.x - _size / 2;
    ly = _seedPos.y - _size / 2;
    ux = _seedPos.x + (_size - 1) / 2;
    uy = _seedPos.y + (_size - 1) / 2;
}

std::string Cluster::ToString() const {
    return "Cluster: Position" + _seedPos.ToString() + ", TileCount(" + std::to_string(_numOfTiles) +
           "), Size(" + std::to_string(_size) + ")";
}

// Each step adds an L of 2k - 1 cells, on the lower left for even k and the upper right for odd k,
// which keeps the seed central: 1, 4, then 9 cells.
void Cluster::FillSquare(int32_t n) {
    const int32_t sx = _seedPos.x, sy = _seedPos.y;
    _tiles.push_back({_seedPos, 1});
    for (int32_t k = 2; k <= n; ++k) {
        const int32_t d = ClusterUtilities::CalculateDistanceToCenter(k);
        if (k % 2 == 0) {
            const int32_t xl = sx - k / 2, yl = sy - k / 2;
            _tiles.push_back({{xl, yl}, d});
            for (int32_t t = 0; t <= k - 2; ++t) {
                _tiles.push_back({{xl, yl + 1 + t}, d});
                _tiles.push_back({{xl + 1 + t, yl}, d});
            }
        } else {
            const int32_t xu = sx + (k - 1) / 2, yu = sy + (k - 1) / 2;
            _tiles.push_back({{xu, yu}, d});
            for (int32_t t = 0; t <= k - 2; ++t) {
                _tiles.push_back({{xu, yu - 1 - t}, d});
                _tiles.push_back({{xu - 1 - t, yu}, d});
            }
        }
    }
}

void Cluster::RandomFillEdge() {
    const int32_t s = _size;
    const int32_t lx = _seedPos.x - s / 2, ly = _seedPos.y - s / 2;
    const int32_t ux = _seedPos.x + (s - 1) / 2, uy = _seedPos.y + (s - 1) / 2;
    const int32_t d = ClusterUtilities::CalculateDistanceToCenter(s);
    // With a side of 2 the seed itself lies on the border, so it must count as used from the
    // start.
    std::vector<Vector2Int> used{_seedPos};
    while (static_cast<int32_t>(_tiles.size()) < _numOfTiles) {
        Vector2Int p;
        // Caps the redraws. After 100 of them the last cell is taken even if already used, so the
        // loop ends.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const float a = RNG::value();
            const float b = RNG::value();
            if (a > 0.5f && b > 0.5f)
                p = {RNG::Next(lx, lx + s), ly};
            else if (a > 0.5f)
                p = {lx, RNG::Next(ly, ly + s)};
            else if (b > 0.5f)
                p = {RNG::Next(ux - s + 1, ux), uy};
            else
                p = {ux, RNG::Next(uy - s + 1, uy)};
            if (std::find(used.begin(), used.end(), p) == used.end()) break;
        }
        used.push_back(p);
        _tiles.push_back({p, d});
    }
}

void ClusterAlgorithm::GenerateClusters(int32_t numOfClusters, int32_t minTiles, int32_t maxTiles) {
    _clusters.clear();
    for (int32_t i = 0; i < numOfClusters; ++i) {
        const int32_t x = RNG::Next(0, _width);
        const int32_t y = RNG::Next(0, _height);
        const int32_t count = RNG::Next(minTiles, maxTiles + 1);
        _clusters.emplace_back(Vector2Int{x, y} + _bottomLeftPos, count);
    }
    const int32_t b = _bleedAllowance;
    // The bounds are inclusive: left edge 3, width 10 and margin 1 keep x from 2 to 13.
    const int32_t x0 = _bottomLeftPos.x - b, x1 = _bottomLeftPos.x + _width - 1 + b;
    const int32_t y0 = _bottomLeftPos.y - b, y1 = _bottomLeftPos.y + _height - 1 + b;
    for (Cluster& c : _clusters) {
        auto& tiles = c.MutableTiles();
        tiles.erase(std::remove_if(tiles.begin(), tiles.end(),
                                   [&](const ClusterTile& t) {
                                       return t.Position.x < x0 || t.Position.x > x1 || t.Position.y < y0 ||
                                              t.Position.y > y1;
                                   }),
                    tiles.end());
    }
}

}  // namespace Quillmoor::DungeonGeneration
