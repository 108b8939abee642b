#pragma once
// Small hand-made maps for the terrain build steps, run frame by frame.

#include <initializer_list>
#include <string>
#include <vector>

#include "maps/model/Map.h"
#include "maps/steps/MapAlgorithm.h"
#include "maps/tests/MapFixture.h"
#include "maps/tests/support/TerrainScenario.h"

namespace Quillmoor::Maps::Testing {

struct TerrainFixture : MapFixture {
    // Runs the algorithm's first pass on `map`; the frames it took.
    int Run(MapAlgorithm& algorithm, Map& map) {
        return RunToEnd(engine, algorithm.ExecuteAsyn(&map, nullptr));
    }

    static TileGrid& Tiles(Map& map) { return *map.MainArea().TileData; }
    static void SetGround(Map& map, std::initializer_list<loom::Vector2Int> cells, int32_t layer = 0) {
        for (const auto c : cells) Tiles(map)(c.x, c.y, layer).TileType = TileType::Ground;
    }
    static void Fill(Map& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     TileType type = TileType::Ground, int32_t layer = 0) {
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y) Tiles(map)(x, y, layer).TileType = type;
    }
    // The cells of layer `layer` whose tile type is `type`, x outermost.
    static std::vector<loom::Vector2Int> CellsOf(Map& map, TileType type, int32_t layer = 0) {
        std::vector<loom::Vector2Int> out;
        TileGrid& t = Tiles(map);
        for (int32_t x = 0; x < t.GetLength(0); ++x)
            for (int32_t y = 0; y < t.GetLength(1); ++y)
                if (t(x, y, layer).TileType == type) out.push_back({x, y});
        return out;
    }
    std::vector<std::string> Lines(const loom::ScopedLogCapture& log) const;
};

inline std::vector<std::string> TerrainFixture::Lines(const loom::ScopedLogCapture& log) const {
    std::vector<std::string> out;
    for (const auto& r : const_cast<loom::ScopedLogCapture&>(log)->Records()) out.push_back(r.message);
    return out;
}

}  // namespace Quillmoor::Maps::Testing
