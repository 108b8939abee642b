#pragma once
// Compact clusters of cells inside a rectangle: each a square grown around a
// random seed cell, with a solid core and a randomly filled outer ring, trimmed
// to the rectangle plus a margin. Returns cells with their ring number; writes
// no tile. The egg rooms lay out their eggs with it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/VectorInt.h"

namespace Quillmoor::DungeonGeneration {

struct ClusterTile {
    loom::Vector2Int Position;
    int32_t DistanceToCenter = 1;
};

struct ClusterUtilities {
    static int32_t MinSquareNumberGreaterThan(int32_t number);
    static int32_t CalculateDistanceToCenter(int32_t currentSize);
};

class Cluster {
public:
    Cluster(loom::Vector2Int seedPos, int32_t numOfTiles);
    const std::vector<ClusterTile>& Tiles() const { return _tiles; }
    std::vector<ClusterTile>& MutableTiles() { return _tiles; }
    int32_t Size() const { return _size; }
    void GetUpperRightAndLowerLeftPositions(int32_t& upperRightX, int32_t& upperRightY, int32_t& lowerLeftX,
                                            int32_t& lowerLeftY) const;
    std::string ToString() const;

private:
    void FillSquare(int32_t n);
    void RandomFillEdge();
    std::vector<ClusterTile> _tiles;
    loom::Vector2Int _seedPos;
    int32_t _numOfTiles;
    int32_t _size;
};

class ClusterAlgorithm {
public:
    ClusterAlgorithm(int32_t width, int32_t height, loom::Vector2Int bottomLeftPos, int32_t bleedAllowance)
        : _width(width), _height(height), _bottomLeftPos(bottomLeftPos), _bleedAllowance(bleedAllowance) {}
    void GenerateClusters(int32_t numOfClusters, int32_t minTiles, int32_t maxTiles);
    const std::vector<Cluster>& GetClusters() const { return _clusters; }

private:
    int32_t _width, _height;
    loom::Vector2Int _bottomLeftPos;
    int32_t _bleedAllowance;
    std::vector<Cluster> _clusters;
};

}  // namespace Quillmoor::DungeonGeneration
