#pragma once
// Clean-up of the ground islands of the main area's layer 0: deletion of the
// islands that are too small, and straight carved paths from every island to
// the largest one so that the walkable ground is one piece.

#include <cstdint>
#include <vector>

#include "maps/steps/FloodAlgorithm.h"
#include "maps/steps/MapAlgorithm.h"

namespace Quillmoor::Maps {

// Empties every island of the chosen types of at most _sizeOfDeletedIsland
// tiles. Its flood fill runs one island per frame as a task the step polls
// once a frame; a failure of the fill ends the step.
class DeleteTooSmallIslands final : public MapAlgorithm {
public:
    std::vector<TileType> _tileTypesToDelete;  // none: [Ground]
    int32_t _sizeOfDeletedIsland = 0;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "DeleteTooSmallIslands"; }
    static void Reflect(Fields<DeleteTooSmallIslands>& f) {
        f.Inherit<MapAlgorithm>()
            .Add("_tileTypesToDelete", &DeleteTooSmallIslands::_tileTypesToDelete)
            .Add("_sizeOfDeletedIsland", &DeleteTooSmallIslands::_sizeOfDeletedIsland);
    }

private:
    loom::Routine DeleteSmallIslands();
};

// Up to five attempts: find the ground islands, empty those of at most
// SizeOfDeletedIsland tiles, carve a path from each other island to a tile of
// the largest one drawn with RNG.Next(0, largest.size), one island a frame.
class ConnectIslands final : public MapAlgorithm {
public:
    static constexpr int32_t MaxAttempts = 5;

    int32_t WidthOfConnectedPath = 0;
    int32_t SizeOfDeletedIsland = 0;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "ConnectIslands"; }
    static void Reflect(Fields<ConnectIslands>& f) {
        f.Inherit<MapAlgorithm>()
            .Add("WidthOfConnectedPath", &ConnectIslands::WidthOfConnectedPath)
            .Add("SizeOfDeletedIsland", &ConnectIslands::SizeOfDeletedIsland);
    }

    // A single-precision value rounded to the nearest integer, halves to even;
    // infinities, NaN and values beyond the 32-bit range become INT_MIN,
    // which no position accepts.
    static int32_t RoundToInt(float value);

private:
    enum class SetResult { Invalid, Reached, Continue };
    struct Line {
        loom::Vector2Int C, T;
        float slope = 0, perpendicularSlope = 0, intercept = 0, perpendicularIntercept = 0;
    };

    loom::Routine TryConnectIslandAsyn();
    void DeleteTooSmallIsland();
    loom::Routine ConnectIslandsTogether();
    void CreatePathInXAxis(size_t island, const Line& line, bool leftToRight);
    void CreatePathInYAxis(size_t island, const Line& line, bool downToTop);
    void CreatePathAlongColumn(size_t island, const Line& line, bool downToTop);
    SetResult SetGroundTile(size_t island, int32_t x, int32_t y);
    void FillSurroundTile(size_t island, int32_t x, int32_t y);
    bool IsValidIndex(int32_t x, int32_t y) const { return IsValidIndex(MainTiles(), x, y); }
    static bool IsValidIndex(const TileGrid& tiles, int32_t x, int32_t y) {
        return x > 0 && x < tiles.GetLength(0) && y > 0 && y < tiles.GetLength(1);
    }
    bool IsForeign(int32_t x, int32_t y) const;

    std::vector<IslandData>* _islandsData = nullptr;
    int32_t _largestIslandIndex = 0;
    // Per cell: whether it is in the tiles of an island other than the largest
    // (kept with every carved cell), so the foreign-ground test reads one byte
    // instead of searching every island's list.
    std::vector<uint8_t> _inOtherIsland;
};

}  // namespace Quillmoor::Maps
