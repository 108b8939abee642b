#pragma once
// Rewrites of main-area tiles by exact match (ALL is an ordinary value here,
// not a wildcard): every matching tile of every layer at once, or the tiles
// of chosen layers that also meet a neighbourhood condition, all collected
// before the first one changes and rewritten over several frames.

#include <cstdint>
#include <vector>

#include "maps/steps/MapAlgorithm.h"

namespace Quillmoor::Maps {

class FindAndReplaceTile final : public MapAlgorithm {
public:
    TileType _findTileType = TileType::EMPTY;
    TileAreaType _findTileAreaType = TileAreaType::Normal;
    int32_t _findTileId = 0;
    TileType _replaceTileType = TileType::EMPTY;
    TileAreaType _replaceTileAreaType = TileAreaType::Normal;
    int32_t _replaceTileId = 0;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "FindAndReplaceTile"; }
    static void Reflect(Fields<FindAndReplaceTile>& f) {
        using S = FindAndReplaceTile;
        f.Inherit<MapAlgorithm>()
            .Add("_findTileType", &S::_findTileType)
            .Add("_findTileAreaType", &S::_findTileAreaType)
            .Add("_findTileId", &S::_findTileId)
            .Add("_replaceTileType", &S::_replaceTileType)
            .Add("_replaceTileAreaType", &S::_replaceTileAreaType)
            .Add("_replaceTileId", &S::_replaceTileId);
    }

private:
    loom::Routine FindAndReplace();
};

enum class ReplaceCondition : int32_t { IsBottommostOrLeftmost = 0 };

enum class Side : int32_t { Top = 0, Right = 1, Bottom = 2, Left = 3, COUNT = 4 };

class ReplaceTileWithCondition final : public MapAlgorithm {
public:
    // A pause after column 0 and every 300th column, and after every
    // 50,000th replacement. A replacement is four stores, cheaper than a
    // search; at a hundred a frame the rim of a large cave, where nearly
    // every ground tile is a candidate, took two thousand frames, half a
    // minute of every peer's build.
    static constexpr int32_t ColumnsPerFrame = 300;
    static constexpr int32_t ReplacementsPerFrame = 50000;

    std::vector<int32_t> _heights;
    TileType _findTileType = TileType::EMPTY;
    AreaType _findAreaType = AreaType::General;
    TileAreaType _findTileAreaType = TileAreaType::Normal;
    int32_t _findTileId = 0;
    TileType _replaceTileType = TileType::EMPTY;
    AreaType _replaceAreaType = AreaType::General;
    TileAreaType _replaceTileAreaType = TileAreaType::Normal;
    int32_t _replaceTileId = 0;
    ReplaceCondition _replaceCondition = ReplaceCondition::IsBottommostOrLeftmost;
    // The candidates of the last run.
    std::vector<TilePtr> _tilesToReplace;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "ReplaceTileWithCondition"; }
    static void Reflect(Fields<ReplaceTileWithCondition>& f) {
        using S = ReplaceTileWithCondition;
        f.Inherit<MapAlgorithm>()
            .Add("_heights", &S::_heights)
            .Add("_findTileType", &S::_findTileType)
            .Add("_findAreaType", &S::_findAreaType)
            .Add("_findTileAreaType", &S::_findTileAreaType)
            .Add("_findTileId", &S::_findTileId)
            .Add("_replaceTileType", &S::_replaceTileType)
            .Add("_replaceAreaType", &S::_replaceAreaType)
            .Add("_replaceTileAreaType", &S::_replaceTileAreaType)
            .Add("_replaceTileId", &S::_replaceTileId)
            .Add("_replaceCondition", &S::_replaceCondition);
    }

    bool CheckCondition(int32_t x, int32_t y, int32_t z) const;
    bool IsBottommostOrLeftmost(int32_t x, int32_t y, int32_t z) const;

private:
    loom::Routine FindAndReplace();
    // No bounds check: callers keep to the inner cells.
    [[gnu::always_inline]] static ConstTileRef GetTile(const TileGrid& tiles, Side side, int32_t x, int32_t y,
                                                       int32_t z);
};

}  // namespace Quillmoor::Maps
