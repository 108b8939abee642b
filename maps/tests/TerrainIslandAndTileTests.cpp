#include <gtest/gtest.h>

#include <stdexcept>

#include "core/util/RNG.h"
#include "maps/steps/CellularSteps.h"
#include "maps/steps/EmptyBorderAndFindEdges.h"
#include "maps/steps/FloodAlgorithm.h"
#include "maps/steps/IslandSteps.h"
#include "maps/steps/NoiseShapeSteps.h"
#include "maps/steps/TileReplacementSteps.h"
#include "maps/tests/TerrainFixture.h"

namespace Quillmoor::Maps::Testing {
namespace {

using Common::Services::RNG;
using loom::Vector2Int;

// A seed whose first RNG.Next(0, n) is `wanted`; RNG is seeded with it.
void SeedDrawing(int32_t n, int32_t wanted) {
    for (int i = 0;; ++i) {
        const std::string seed = "draw-" + std::to_string(i);
        RNG::Set(seed);
        if (RNG::Next(0, n) == wanted) {
            RNG::Set(seed);
            return;
        }
    }
}

TEST_F(TerrainFixture, SmallIslandsGoThroughTheFillTaskOneIslandAFrame) {
    Map map(12, 12, 1, grid);
    Fill(map, 2, 2, 2, 4);  // 3 tiles
    Fill(map, 4, 2, 4, 3);  // 2 tiles
    Fill(map, 7, 7, 8, 8);  // 4 tiles
    Tiles(map)(2, 3, 0).TileAreaType = TileAreaType::Wall;
    Tiles(map)(2, 3, 0).TileId = 7;
    Tiles(map)(2, 3, 0).AreaType = AreaType::Bridge;
    DeleteTooSmallIslands deletion;
    deletion._sizeOfDeletedIsland = 3;
    loom::ScopedLogCapture log;
    // The base's frame, k + 1 = 4 frames of the fill, and the final one.
    EXPECT_EQ(Run(deletion, map), 1 + 4 + 1);
    EXPECT_TRUE(log->Contains("Small Islands Deleted: 2"));
    EXPECT_EQ(CellsOf(map, TileType::Ground).size(), 4u);
    ConstTileRef reset = Tiles(map)(2, 3, 0);
    EXPECT_EQ(reset.TileAreaType, TileAreaType::Normal);
    EXPECT_EQ(reset.AreaType, AreaType::General);
    EXPECT_EQ(reset.TileId, 0);
    EXPECT_EQ(RNG::CheckCount(), 0);

    // Ground only in row 0: the seed rectangle is empty.
    Map row(12, 12, 1, grid);
    Fill(row, 0, 0, 11, 0);
    loom::ScopedLogCapture rowLog;
    EXPECT_EQ(Run(deletion, row), 1 + 1 + 1);
    EXPECT_TRUE(rowLog->Contains("Small Islands Deleted: 0"));
    EXPECT_EQ(CellsOf(row, TileType::Ground).size(), 12u);
}

TEST_F(TerrainFixture, ConnectionCarvesStraightPathsToTheLargestIsland) {
    // Centre (10, 20), target (30, 20), width 2: rows 19 to 21, widened by the
    // brush to rows 18 to 22, from column 9 to the target's column.
    Map map(40, 40, 1, grid);
    SetGround(map, {{10, 20}, {30, 20}, {31, 20}});
    ConnectIslands connect;
    connect.WidthOfConnectedPath = 2;
    connect.SizeOfDeletedIsland = 0;
    SeedDrawing(2, 0);
    Run(connect, map);
    EXPECT_EQ(RNG::CheckCount(), 1);
    for (int x = 9; x <= 30; ++x)
        for (int y = 17; y <= 23; ++y)
            EXPECT_EQ(Tiles(map)(x, y, 0).TileType == TileType::Ground, y >= 18 && y <= 22) << x << "," << y;
    EXPECT_EQ(Tiles(map)(8, 20, 0).TileType, TileType::EMPTY);

    // Centre and target in one column: vertical lines around the target's
    // column, no division by the zero slope.
    Map column(40, 40, 1, grid);
    SetGround(column, {{10, 5}, {10, 30}, {10, 31}});
    SeedDrawing(2, 0);
    Run(connect, column);
    for (int y = 4; y <= 30; ++y)
        for (int x = 8; x <= 12; ++x)
            EXPECT_EQ(Tiles(column)(x, y, 0).TileType, TileType::Ground) << x << "," << y;
    EXPECT_EQ(Tiles(column)(7, 15, 0).TileType, TileType::EMPTY);
}

TEST_F(TerrainFixture, ConnectionDrawsOncePerConnectedIslandAndWarnsWhenStillSplit) {
    struct Case {
        const char* name;
        int sizeOfDeleted;
        int draws;
        size_t ground;
    };
    // One island: nothing to connect. All islands small: emptied, no draw.
    for (const Case c : {Case{"one island", 0, 0, 4}, Case{"all small", 4, 0, 0}}) {
        Map map(12, 12, 1, grid);
        Fill(map, 3, 3, 4, 4);
        if (c.sizeOfDeleted) SetGround(map, {{8, 8}});
        ConnectIslands connect;
        connect.SizeOfDeletedIsland = c.sizeOfDeleted;
        RNG::Set("connect");
        Run(connect, map);
        EXPECT_EQ(RNG::CheckCount(), c.draws) << c.name;
        EXPECT_EQ(CellsOf(map, TileType::Ground).size(), c.ground) << c.name;
    }

    // An island fenced by bridge tiles, which are never carved: five attempts,
    // one draw each, then a warning; the tiles are as the attempts left them.
    Map map(30, 30, 1, grid);
    Fill(map, 20, 10, 24, 14);
    SetGround(map, {{5, 12}});
    for (int y = 0; y < 30; ++y) Tiles(map)(10, y, 0).AreaType = AreaType::Bridge;
    ConnectIslands connect;
    connect.WidthOfConnectedPath = 0;
    RNG::Set("fenced");
    loom::ScopedLogCapture log;
    Run(connect, map);
    EXPECT_EQ(RNG::CheckCount(), 5);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "still split into 2 islands after 5 attempts"));
}

TEST_F(TerrainFixture, StepsFailOnALayerOutsideTheGrid) {
    // Bad data ends a step with a failure that names it, before any read.
    struct Case {
        std::shared_ptr<MapAlgorithm> step;
        const char* text;
    };
    auto smooth = std::make_shared<SmoothMap>();
    smooth->_heights = {0, 3};
    auto rim = std::make_shared<ReplaceTileWithCondition>();
    rim->_heights = {-1};
    for (const Case& c :
         {Case{smooth, "SmoothMap: _heights 3"}, Case{rim, "ReplaceTileWithCondition: _heights -1"}}) {
        Map map(6, 6, 2, grid);
        try {
            Run(*c.step, map);
            ADD_FAILURE() << c.text;
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
}

TEST_F(TerrainFixture, BordersEmptyOnEveryLayerAndEdgesSurroundTheGround) {
    struct Case {
        const char* name;
        bool criteria;
        std::vector<TileAreaType> accepted;
        TileAreaType groundKind;
        size_t edges;
    };
    // A 3 × 3 block at (4..6, 4..6) with one ground tile on the frame: the
    // ring around the block is 16 tiles; Prop edges do not grow further.
    const Case cases[] = {
        {"no criteria", false, {}, TileAreaType::Normal, 16},
        {"accepted kind", true, {TileAreaType::Normal}, TileAreaType::Normal, 16},
        {"other kind", true, {TileAreaType::Normal}, TileAreaType::Wall, 0},
        {"ALL accepts every kind", true, {TileAreaType::ALL}, TileAreaType::Wall, 16},
    };
    for (const Case& c : cases) {
        Map map(11, 11, 2, grid);
        Fill(map, 4, 4, 6, 6);
        for (int x = 4; x <= 6; ++x)
            for (int y = 4; y <= 6; ++y) Tiles(map)(x, y, 0).TileAreaType = c.groundKind;
        SetGround(map, {{0, 9}}, 0);
        SetGround(map, {{10, 3}}, 1);
        EmptyBorderAndFindEdges step;
        step.EdgeTileType = TileType::Prop;
        step.EdgeTileId = 9;
        step.HasPropOnEdge = true;
        step.PropTileType = TileType::Water;
        step._includeTileAreaTypeCriteria = c.criteria;
        step._tileAreaTypesToSurround = c.accepted;
        EXPECT_EQ(Run(step, map), 3) << c.name;
        EXPECT_EQ(CellsOf(map, TileType::Prop).size(), c.edges) << c.name;
        EXPECT_EQ(CellsOf(map, TileType::Water, 1).size(), c.edges) << c.name;
        EXPECT_EQ(Tiles(map)(0, 9, 0).TileType, TileType::EMPTY) << c.name;
        EXPECT_EQ(Tiles(map)(10, 3, 1).TileType, TileType::EMPTY) << c.name;
        if (c.edges) {
            EXPECT_EQ(Tiles(map)(3, 3, 0).TileId, 9) << "a diagonal neighbour makes an edge";
            EXPECT_EQ(Tiles(map)(3, 3, 0).TileAreaType, TileAreaType::Edge);
        }
        if (c.accepted == std::vector<TileAreaType>{TileAreaType::ALL}) {
            EXPECT_EQ(step._tileAreaTypesToSurround.size(), 6u) << "widened in place";
        }
    }

    // A one-layer area gets edges but no props; edges of the ground type grow.
    Map flat(8, 8, 1, grid);
    SetGround(flat, {{2, 2}});
    EmptyBorderAndFindEdges growing;
    growing.HasPropOnEdge = true;
    Run(growing, flat);
    EXPECT_GT(CellsOf(flat, TileType::Ground).size(), 9u);
}

struct NoiseCase {
    const char* name;
    Vector2Int shapeSize;
    int countThreshold;
    float chance;
};

// Noise blobs painted with a grass carpet over ground; the blobs that may stay
// are the islands of carpeted ground away from the frame.
TEST_F(TerrainFixture, NoiseBlobsDrawOnlyForQualifyingBlobsAndRevertTheRest) {
    const std::vector<CarpetInfo> grass{CarpetInfo(CarpetType::Grass, 1)};
    auto blobsOf = [&](Map& map) {
        FloodAlgorithm flood(Tiles(map), 60, 60, 1, {TileType::Ground}, grass);
        flood.FloodFillIslands(true, true);
        return flood.GetIslandsData().size();
    };
    size_t painted = 0, listed = 0;
    for (const NoiseCase c : {NoiseCase{"all stay", {1, 100000}, 100000, 1.0f},
                              NoiseCase{"all reverted with draws", {1, 100000}, 100000, 0.0f},
                              NoiseCase{"too small for the band", {100000, 100001}, 100000, 1.0f},
                              NoiseCase{"beyond the rank", {1, 100000}, 0, 1.0f}}) {
        Map map(60, 60, 1, grid);
        for (TileRef t : Tiles(map).tiles()) {
            t.TileType = TileType::Ground;
            t.TileId = 5;
        }
        GeneratePerlinNoiseShape noise;
        noise.scale = 6;
        noise.tolerant = {0.5f, 1.0f};
        noise.ShapeSize = c.shapeSize;
        noise.ShapeCountThreshold = c.countThreshold;
        noise.ShapeFormChance = c.chance;
        noise.FromTileTypes = {CoreTileInfo(TileType::Ground, AreaType::ALL, TileAreaType::ALL)};
        noise.ToTileType =
            CoreTileInfo(TileType::Ground, AreaType::General, TileAreaType::Outside, 0, &grass);
        RNG::Set("noise");
        EXPECT_EQ(Run(noise, map), 3) << c.name;
        const size_t blobs = blobsOf(map);
        size_t carpeted = 0;
        for (ConstTileRef t : Tiles(map).tiles()) {
            EXPECT_EQ(t.TileId, 5);
            if (!t.CarpetInfos.empty()) {
                ++carpeted;
                EXPECT_EQ(t.TileAreaType, TileAreaType::Outside);
            }
        }
        if (std::string(c.name) == "all stay") {
            listed = blobs;
            painted = carpeted;
            EXPECT_GT(listed, 1u);
        } else {
            // Only blobs touching the frame keep their paint.
            EXPECT_EQ(blobs, 0u) << c.name;
            EXPECT_LT(carpeted, painted) << c.name;
        }
        // a, b, then one draw per blob inside the size band and the rank.
        const size_t drawn = c.shapeSize.x == 1 && c.countThreshold > 0 ? listed : 0;
        EXPECT_EQ(RNG::CheckCount(), 2 + static_cast<int>(drawn)) << c.name;
    }
}

TEST_F(TerrainFixture, ClosedOffAreasAndConversionRewriteByFilter) {
    Map map(12, 12, 1, grid);
    Fill(map, 1, 1, 2, 2);  // four tiles, found first
    Fill(map, 6, 6, 7, 7);  // four tiles
    Fill(map, 9, 1, 9, 1);  // one tile
    Tiles(map)(6, 6, 0).TileId = 4;
    RemoveClosedOffAreas closedOff;
    closedOff.AreaTileType = CoreTileInfo(TileType::Ground, AreaType::ALL, TileAreaType::ALL);
    const std::vector<CarpetInfo> water{CarpetInfo(CarpetType::Water, 2)};
    closedOff.ToTileType = CoreTileInfo(TileType::Water, AreaType::General, TileAreaType::Wall, 0, &water);
    Run(closedOff, map);
    EXPECT_EQ(CellsOf(map, TileType::Ground), (std::vector<Vector2Int>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    EXPECT_EQ(CellsOf(map, TileType::Water).size(), 5u);
    EXPECT_EQ(Tiles(map)(6, 6, 0).TileId, 4);
    EXPECT_EQ(Tiles(map)(6, 6, 0).CarpetInfos.size(), 1u);

    // A filter of ALL kinds, any id and no carpets matches exactly the tiles
    // without carpets; the target's id −1 is written as it is.
    ConvertTileTypeToAnotherOne convert;
    convert.FromTileTypes = {CoreTileInfo()};
    convert.ToTileType = CoreTileInfo(TileType::Prop, AreaType::Bridge, TileAreaType::Edge, -1);
    Run(convert, map);
    EXPECT_EQ(CellsOf(map, TileType::Water).size(), 5u);
    EXPECT_EQ(CellsOf(map, TileType::Prop).size(), 144u - 5u);
    EXPECT_EQ(Tiles(map)(1, 1, 0).TileId, -1);
    EXPECT_EQ(Tiles(map)(1, 1, 0).AreaType, AreaType::Bridge);
    EXPECT_EQ(RNG::CheckCount(), 0);
}

TEST_F(TerrainFixture, ExactReplacementTouchesEveryLayerAndKeepsTheAreaType) {
    Map map(4, 4, 2, grid);
    for (TileRef t : Tiles(map).tiles()) t.AreaType = AreaType::Bridge;
    Tiles(map)(1, 1, 1).TileType = TileType::Ground;
    Tiles(map)(2, 2, 0).TileType = TileType::Ground;
    Tiles(map)(2, 2, 0).TileId = 1;
    FindAndReplaceTile replace;
    replace._findTileType = TileType::Ground;
    replace._findTileAreaType = TileAreaType::Normal;
    replace._findTileId = 0;
    replace._replaceTileType = TileType::Water;
    replace._replaceTileAreaType = TileAreaType::Wall;
    replace._replaceTileId = 8;
    EXPECT_EQ(Run(replace, map), 2);
    ConstTileRef changed = Tiles(map)(1, 1, 1);
    EXPECT_EQ(changed.TileType, TileType::Water);
    EXPECT_EQ(changed.TileAreaType, TileAreaType::Wall);
    EXPECT_EQ(changed.TileId, 8);
    EXPECT_EQ(changed.AreaType, AreaType::Bridge);
    EXPECT_EQ(Tiles(map)(2, 2, 0).TileType, TileType::Ground) << "another id";

    // ALL is a value to match, not a wildcard.
    replace._findTileAreaType = TileAreaType::ALL;
    replace._findTileId = 1;
    Run(replace, map);
    EXPECT_EQ(Tiles(map)(2, 2, 0).TileType, TileType::Ground);
}

TEST_F(TerrainFixture, ConditionalReplacementPausesBySearchColumnsAndReplacements) {
    constexpr int perFrame = ReplaceTileWithCondition::ReplacementsPerFrame;
    struct Case {
        int width, depth;
        bool ground;
        int frames;
    };
    // The base's frame, the pause after column 0 (and column 300), one after
    // every ReplacementsPerFrame-th replacement; the routine ends in the frame
    // of its last replacement. Every tile of a map filled with ground is a
    // candidate (a border tile whatever its neighbours, any other one inside
    // the searched kind), as nearly every ground tile of a cave is: the rim
    // of a 500-wide cave takes a handful of frames, not thousands.
    static_assert(200 * 250 == perFrame && 500 * 450 == perFrame * 9 / 2);
    for (const Case c : {Case{200, 200, false, 2}, Case{200, 250, true, 3}, Case{500, 450, true, 7}}) {
        Map map(c.width, c.depth, 1, grid);
        if (c.ground)
            for (TileRef t : Tiles(map).tiles()) t.TileType = TileType::Ground;
        const int candidates = c.ground ? c.width * c.depth : 0;
        ReplaceTileWithCondition rim;
        rim._heights = {0};
        rim._findTileType = TileType::Ground;
        rim._replaceTileType = TileType::Water;
        loom::ScopedLogCapture log;
        EXPECT_EQ(Run(rim, map), c.frames) << candidates;
        EXPECT_EQ(static_cast<int>(CellsOf(map, TileType::Water).size()), candidates);
        EXPECT_EQ(Lines(log).back(), "Replaced " + std::to_string(candidates) + " Tiles!");
    }
}

TEST_F(TerrainFixture, BottommostOrLeftmostRulesApplyInOrderToTheTilesAsTheyWere) {
    struct Case {
        const char* name;
        Vector2Int at;
        std::vector<Vector2Int> empty;  // neighbours of (2, 2) made empty
        TileAreaType neighbourKind;
        bool expected;
    };
    const Case cases[] = {
        {"first column", {0, 2}, {}, TileAreaType::Normal, true},
        {"border row", {2, 0}, {}, TileAreaType::Normal, true},
        {"left rim", {2, 2}, {{1, 2}}, TileAreaType::Normal, true},
        {"bottom rim", {2, 2}, {{2, 1}}, TileAreaType::Normal, true},
        {"left and right empty", {2, 2}, {{1, 2}, {3, 2}}, TileAreaType::Normal, false},
        {"top empty", {2, 2}, {{2, 3}}, TileAreaType::Normal, false},
        {"inside the searched kind", {2, 2}, {}, TileAreaType::Normal, true},
        {"inside another kind", {2, 2}, {}, TileAreaType::Wall, false},
    };
    for (const Case& c : cases) {
        Map map(5, 5, 1, grid);
        for (TileRef t : Tiles(map).tiles()) {
            t.TileType = TileType::Ground;
            t.TileAreaType = c.neighbourKind;
        }
        for (Vector2Int e : c.empty) Tiles(map)(e.x, e.y, 0).TileType = TileType::EMPTY;
        ReplaceTileWithCondition rim;
        rim._findTileAreaType = TileAreaType::Normal;
        Run(rim, map);  // no layers: only points the step at the map
        EXPECT_EQ(rim.IsBottommostOrLeftmost(c.at.x, c.at.y, 0), c.expected) << c.name;
    }

    // Every candidate is found before the first changes: (2, 2) is not on the
    // left rim although (1, 2) before it is replaced by an empty tile.
    Map row(5, 5, 1, grid);
    SetGround(row, {{1, 2}, {2, 2}, {3, 2}});
    ReplaceTileWithCondition rim;
    rim._heights = {0};
    rim._findTileType = TileType::Ground;
    rim._replaceTileType = TileType::EMPTY;
    Run(rim, row);
    EXPECT_EQ(CellsOf(row, TileType::Ground), (std::vector<Vector2Int>{{2, 2}, {3, 2}}));
}

}  // namespace
}  // namespace Quillmoor::Maps::Testing
