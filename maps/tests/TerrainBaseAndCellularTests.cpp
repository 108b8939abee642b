/*
 * Drives terrain steps over small hand-built grids and checks the exact tiles, frame counts and
 * random draws they produce. Single steps go through the fixture's Run, which binds the step to a
 * map and plays its routine to the end; the flood fill works on a tile grid directly, and the last
 * two tests pass whole step lists to the generator. Steps draw from one shared RNG, so a test that
 * expects a certain number of draws calls RNG::Set first, which fixes the sequence and restarts
 * the count. Draw counts matter as much as tiles, because one extra draw shifts every later step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "core/util/RNG.h"
#include "maps/steps/CellularSteps.h"
#include "maps/steps/FloodAlgorithm.h"
#include "maps/steps/TerrainGenerator.h"
#include "maps/tests/TerrainFixture.h"
#include "maps/tests/support/MapScenario.h"
#include "maps/tilechanges/TileManager.h"

namespace Quillmoor::Maps::Testing {
namespace {

using Common::Services::RNG;
using loom::Vector2Int;

// Opens the base's neighbourhood counts.
struct Probe final : MapAlgorithm {
    using MapAlgorithm::GetSurroundNotTileTypeCount;
    using MapAlgorithm::GetSurroundOrthogonalVoidCount;
    using MapAlgorithm::GetSurroundVoidCount;
};

TEST_F(TerrainFixture, NeighbourhoodCountsTreatTheAreaBoundsAsOutside) {
    Map map(10, 8, 1, grid);
    Fill(map, 0, 0, 9, 7);
    Probe probe;
    EXPECT_EQ(Run(probe, map), 1);  // the base waits one frame and draws nothing
    EXPECT_EQ(RNG::CheckCount(), 0);
    struct Case {
        // Despite its name, GetSurroundOrthogonalVoidCount looks at the four corner neighbours. At
        // (8, 6) the corners (9, 5), (9, 7) and (7, 7) lie in column 9 or row 7, so diagonal is 3
        // while eight is 0.
        int x, y, eight, diagonal;
    };
    // The diagonal count also treats the last column (9) and row (7) as outside.
    for (const Case c : {Case{0, 0, 5, 3}, Case{9, 7, 5, 3}, Case{0, 3, 3, 2}, Case{4, 4, 0, 0},
                         Case{8, 3, 0, 2}, Case{8, 6, 0, 3}, Case{4, 6, 0, 2}}) {
        EXPECT_EQ(probe.GetSurroundVoidCount(MainMapAreaId, c.x, c.y, 0), c.eight) << c.x << "," << c.y;
        EXPECT_EQ(probe.GetSurroundOrthogonalVoidCount(MainMapAreaId, c.x, c.y, 0), c.diagonal)
            << c.x << "," << c.y;
    }

    // A list of area types filters same-type neighbours; one holding ALL is
    // widened in place to all six values and filters nothing.
    Tiles(map)(5, 5, 0).TileAreaType = TileAreaType::Wall;
    std::vector<TileAreaType> normal{TileAreaType::Normal};
    // All eight neighbours of (4, 4) are Ground, but (5, 5) is now a Wall and the list admits only
    // Normal, so that one counts as different.
    EXPECT_EQ(probe.GetSurroundNotTileTypeCount(MainMapAreaId, TileType::Ground, 4, 4, 0, &normal), 1);
    std::vector<TileAreaType> all{TileAreaType::ALL};
    EXPECT_EQ(probe.GetSurroundNotTileTypeCount(MainMapAreaId, TileType::Ground, 4, 4, 0, &all), 0);
    // The list is passed by pointer and grows, so a caller that reuses it afterwards holds six
    // entries, with ALL still in front.
    EXPECT_EQ(all,
              (std::vector<TileAreaType>{TileAreaType::ALL, TileAreaType::Normal, TileAreaType::Entrance,
                                         TileAreaType::Outside, TileAreaType::Wall, TileAreaType::Edge}));

    // An area placed away from (0, 0) is counted by its own grid.
    auto room = std::make_shared<TileGrid>(4, 4, 1);
    for (TileRef t : room->tiles()) t.TileType = TileType::Ground;
    map.MapAreasData().TryAdd(1, std::make_unique<MapAreaData>(room, Vector2Int(50, 0)));
    // Coordinates are local to the area: (1, 1) is an inner cell of the 4 × 4 room, not a cell at
    // world x 51. At the room's corner (3, 3) five neighbours fall outside.
    EXPECT_EQ(probe.GetSurroundVoidCount(1, 1, 1, 0), 0);
    EXPECT_EQ(probe.GetSurroundVoidCount(1, 3, 3, 0), 5);

    // A second run points the base at the second map.
    Map other(4, 4, 1, grid);
    Run(probe, other);
    // The new grid is still void, so all eight neighbours count; on the first map the same cell
    // would give 0.
    EXPECT_EQ(probe.GetSurroundVoidCount(MainMapAreaId, 1, 1, 0), 8);
}

// The tile manager's shuffle walks n − 1 draws; the RNG's own counts one more.
TEST_F(TerrainFixture, TheTileShuffleDrawsOncePerSwapPosition) {
    struct Case {
        size_t size;
        int draws;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{5, 4}}) {
        std::vector<int> list(c.size);
        for (size_t i = 0; i < c.size; ++i) list[i] = static_cast<int>(i);
        RNG::Set("shuffle");
        std::vector<int> expected = list;
        // Reference shuffle: position i swaps with a draw from i up to, but not including, the
        // size. Size 5 visits positions 0 to 3 and draws four times; sizes 0 and 1 never enter the
        // loop.
        for (int i = 0; i + 1 < static_cast<int>(c.size); ++i)
            std::swap(expected[static_cast<size_t>(i)],
                      expected[static_cast<size_t>(RNG::Next(i, static_cast<int>(c.size)))]);
        // Seeding again replays the same draws for the tile manager and drops those of the
        // reference from the count.
        RNG::Set("shuffle");
        TileManager::Utilities::Shuffle(list);
        EXPECT_EQ(RNG::CheckCount(), c.draws) << c.size;
        EXPECT_EQ(list, expected) << c.size;
    }
}

TEST_F(TerrainFixture, FloodFillFindsIslandsInScanOrderFromInnerSeeds) {
    struct Case {
        const char* name;
        std::vector<Vector2Int> ground;
        bool excludeEdge;
        std::vector<std::pair<int, Vector2Int>> islands;  // size, centre
    };
    // Centres are truncated averages: x (1 + 2 + 1) / 3 = 1, and for rows 6 and 7, 13 / 2 = 6.
    // Scanning runs x outermost, so (2, 6) precedes (6, 2). A frame cell such as (0, 3) joins
    // through its inner neighbour (1, 3), and excluding edges then drops the whole island, not
    // just that cell.
    const std::vector<Case> cases = {
        {"single tile", {{5, 5}}, false, {{1, {5, 5}}}},
        {"centre by integer division", {{1, 1}, {2, 1}, {1, 2}}, false, {{3, {1, 1}}}},
        {"two islands in scan order", {{6, 2}, {2, 6}, {2, 7}}, false, {{2, {2, 6}}, {1, {6, 2}}}},
        {"an edge island joined by a neighbour", {{0, 3}, {1, 3}}, false, {{2, {0, 3}}}},
        {"an edge island dropped", {{0, 3}, {1, 3}, {1, 4}, {4, 4}}, true, {{1, {4, 4}}}},
        {"row 0 seeds nothing", {{3, 0}, {4, 0}}, false, {}},
        {"row 0 seeds nothing, excluded", {{3, 0}, {4, 0}}, true, {}},
    };
    for (const Case& c : cases) {
        Map map(9, 9, 1, grid);
        for (const auto cell : c.ground) SetGround(map, {cell});
        FloodAlgorithm flood(Tiles(map), 9, 9, 1);
        flood.FloodFillIslands(c.excludeEdge, false);
        const auto& found = flood.GetIslandsData();
        // Has to be an ASSERT: the loop below indexes the expected list by the found size, and a
        // mismatch could read past its end.
        ASSERT_EQ(found.size(), c.islands.size()) << c.name;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].size, c.islands[i].first) << c.name;
            EXPECT_EQ(found[i].center, c.islands[i].second) << c.name;
            EXPECT_EQ(static_cast<int>(found[i].tiles.size()), found[i].size) << c.name;
        }
    }
}

TEST_F(TerrainFixture, FloodFillOrderCarpetsAndFramesOfTheAsyncFill) {
    Map map(9, 9, 1, grid);
    Fill(map, 2, 2, 4, 2);
    SetGround(map, {{3, 3}});
    // Neighbours are taken +x, −x, +y, −y; the seed comes first.
    FloodAlgorithm flood(Tiles(map), 9, 9, 1);
    flood.FloodFillIslands(false, false);
    ASSERT_EQ(flood.GetIslandsData().size(), 1u);
    // From the seed only (3, 2) is reachable; its +x neighbour (4, 2) is then listed before its +y
    // neighbour (3, 3).
    EXPECT_EQ(flood.GetIslandsData()[0].tiles, (std::vector<Vector2Int>{{2, 2}, {3, 2}, {4, 2}, {3, 3}}));

    // A required carpet missing on (3, 2) splits the row when carpets count.
    for (Vector2Int c : {Vector2Int{2, 2}, Vector2Int{4, 2}, Vector2Int{3, 3}})
        Tiles(map)(c.x, c.y, 0).CarpetInfos = {CarpetInfo(CarpetType::Grass, 1)};
    FloodAlgorithm carpeted(Tiles(map), 9, 9, 1, {}, {CarpetInfo(CarpetType::Grass, 1)});
    carpeted.FloodFillIslands(false, true);
    // With (3, 2) barred, the other three cells touch only diagonally or not at all, and diagonals
    // do not join an island.
    EXPECT_EQ(carpeted.GetIslandsData().size(), 3u);
    carpeted.FloodFillIslands(false, false);
    // Each fill replaces the previous result, so one object can be run again with other flags.
    EXPECT_EQ(carpeted.GetIslandsData().size(), 1u);

    // k islands in the rectangle: k + 1 frames after the first advance.
    SetGround(map, {{6, 6}, {6, 1}});
    struct Case {
        int maxX, maxY;
        size_t islands;
    };
    // The maximum is exclusive: 6 leaves out the two tiles in column 6, and 2 leaves out even the
    // block starting at (2, 2).
    for (const Case c : {Case{9, 9, 3}, Case{6, 9, 1}, Case{2, 9, 0}}) {
        const int frames = RunToEnd(engine, carpeted.FloodFillIslandsAsync(c.maxX, c.maxY, false, false));
        EXPECT_EQ(carpeted.GetIslandsData().size(), c.islands) << c.maxX;
        EXPECT_EQ(frames, static_cast<int>(c.islands) + 1) << c.maxX;
    }
}

TEST_F(TerrainFixture, RandomFillDrawsOncePerCellWhateverChanges) {
    struct Case {
        int percent;
        size_t ground;
    };
    // The percentage works against ground: 99 leaves no cell as ground and -1 turns all 8 × 6 = 48
    // into it. Both cost 48 draws, so later steps see the same RNG position whatever the setting.
    for (const Case c : {Case{99, 0}, Case{-1, 48}}) {
        Map map(8, 6, 2, grid);
        CellulaAutomata fill;
        fill.RandomFillPercent = c.percent;
        fill.Height = 1;
        RNG::Set("fill");
        EXPECT_EQ(Run(fill, map), 2);
        EXPECT_EQ(RNG::CheckCount(), 48);
        EXPECT_EQ(CellsOf(map, TileType::Ground, 1).size(), c.ground);
        EXPECT_TRUE(CellsOf(map, TileType::Ground, 0).empty());
    }
    // The layer comes from downloaded data: one outside the grid is a failure.
    Map map(8, 6, 2, grid);
    CellulaAutomata fill;
    fill.Height = 2;
    try {
        // The grid has layers 0 and 1. The exception must travel out of the routine through Run,
        // and a run that merely finishes is reported as a failure by the next line.
        Run(fill, map);
        ADD_FAILURE() << "no failure";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("Height 2"), std::string::npos) << e.what();
    }
}

TEST_F(TerrainFixture, SmoothingFollowsTheCaveRule) {
    // Every other tile is a bridge, which smoothing never changes, so only the
    // tile under test can move.
    struct Case {
        const char* name;
        Vector2Int at;
        int groundNeighbours;
        TileType before;
        AreaType area;
        TileType after;
    };
    // Void neighbours decide: more than four empties the tile, fewer than four makes it ground,
    // exactly four leaves it alone. Cells off the map count as void, so the corner has five even
    // with its three real neighbours laid.
    const Case cases[] = {
        {"four void neighbours keep ground",
         {3, 3},
         4,
         TileType::Ground,
         AreaType::General,
         TileType::Ground},
        {"four void neighbours keep empty", {3, 3}, 4, TileType::EMPTY, AreaType::General, TileType::EMPTY},
        {"three void neighbours make ground",
         {3, 3},
         5,
         TileType::EMPTY,
         AreaType::General,
         TileType::Ground},
        {"five void neighbours empty it", {3, 3}, 3, TileType::Ground, AreaType::General, TileType::EMPTY},
        {"a bridge stays", {3, 3}, 8, TileType::EMPTY, AreaType::Bridge, TileType::EMPTY},
        {"a corner empties", {0, 0}, 3, TileType::Ground, AreaType::General, TileType::EMPTY},
    };
    for (const Case& c : cases) {
        Map map(7, 7, 1, grid);
        for (TileRef t : Tiles(map).tiles()) t.AreaType = AreaType::Bridge;
        int laid = 0;
        // Lays ground on the first groundNeighbours cells in scan order. Only the lower bounds are
        // checked, which is enough for (3, 3) and (0, 0) on a 7 × 7 map; a case in column or row 6
        // would need the upper ones too.
        for (int x = c.at.x - 1; x <= c.at.x + 1; ++x)
            for (int y = c.at.y - 1; y <= c.at.y + 1; ++y)
                if ((x != c.at.x || y != c.at.y) && x >= 0 && y >= 0 && laid < c.groundNeighbours) {
                    SetGround(map, {{x, y}});
                    ++laid;
                }
        // A TileRef refers to the grid cell itself, so reading it after the run shows what
        // smoothing wrote.
        TileRef tile = Tiles(map)(c.at.x, c.at.y, 0);
        tile.TileType = c.before;
        tile.AreaType = c.area;
        SmoothMap smooth;
        smooth._heights = {0};
        Run(smooth, map);
        EXPECT_EQ(tile.TileType, c.after) << c.name;
    }
}

TEST_F(TerrainFixture, HoleFillingReadsDiagonalsAndSparesTheLastTwoColumnsAndRows) {
    Map map(8, 8, 1, grid);
    Fill(map, 1, 1, 5, 5);
    // Empties a plus shape. The centre's four diagonal neighbours remain ground, so it fills
    // although every orthogonal one is empty. Each arm has two other arms among its diagonals, so
    // it stays empty, and filling the centre does not change that.
    for (Vector2Int c :
         {Vector2Int{3, 3}, Vector2Int{2, 3}, Vector2Int{4, 3}, Vector2Int{3, 2}, Vector2Int{3, 4}})
        Tiles(map)(c.x, c.y, 0).TileType = TileType::EMPTY;
    const auto before = CellsOf(map, TileType::Ground);
    FillEmptyHoles holes;
    EXPECT_EQ(Run(holes, map), 2);
    auto expected = before;
    expected.push_back({3, 3});
    // CellsOf lists cells by x, then y, so the appended cell has to be sorted into the same order
    // before comparing.
    std::sort(expected.begin(), expected.end(),
              [](Vector2Int a, Vector2Int b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    EXPECT_EQ(CellsOf(map, TileType::Ground), expected);

    // A fully ground map's frame (and the second-last column and row) never fill.
    Map full(6, 6, 1, grid);
    for (TileRef t : Tiles(full).tiles()) t.TileType = TileType::Ground;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            if (x == 0 || y == 0 || x >= 4 || y >= 4) Tiles(full)(x, y, 0).TileType = TileType::EMPTY;
    Run(holes, full);
    // The ground left is columns and rows 1 to 3, nine cells, and the run must add none.
    EXPECT_EQ(CellsOf(full, TileType::Ground).size(), 9u);
}

TEST_F(TerrainFixture, EdgeBlocksGrowAlongTheVisitingOrder) {
    Map map(10, 10, 1, grid);
    SetGround(map, {{5, 5}});
    AddEdgeBlock edges;
    Run(edges, map);
    std::vector<Vector2Int> changed;
    for (Vector2Int c : CellsOf(map, TileType::Ground))
        if (Tiles(map)(c.x, c.y, 0).TileAreaType == TileAreaType::Edge) changed.push_back(c);
    // New edge tiles count as ground for cells visited later, so growth follows the scan towards
    // higher x and y. Columns 4 and 5 gain 6 each, column 6 gains 8, column 7 gains 9, and columns
    // 8 and 9 gain 10 each: 49. The original (5, 5) is not an Edge tile and is left out.
    ASSERT_EQ(changed.size(), 49u);
    EXPECT_EQ(
        std::vector<Vector2Int>(changed.begin(), changed.begin() + 9),
        (std::vector<Vector2Int>{{4, 4}, {4, 5}, {4, 6}, {4, 7}, {4, 8}, {4, 9}, {5, 3}, {5, 4}, {5, 6}}));
    // Column 3 is scanned before any edge exists and lies two cells from (5, 5), so nothing there
    // has a ground neighbour.
    for (Vector2Int c : changed) EXPECT_GE(c.x, 4);

    Map empty(6, 6, 1, grid);
    Run(edges, empty);
    EXPECT_TRUE(CellsOf(empty, TileType::Ground).empty());
}

TEST_F(TerrainFixture, TheListRunnerLogsSeedAndDrawCountAroundEveryStep) {
    auto* generator = gridObject->AddComponent<TerrainGenerator>();
    Map map(8, 8, 1, grid);
    RNG::Set("runner");
    {
        loom::ScopedLogCapture log;
        // An empty step list still logs its start and completion, and draws nothing, which is why
        // the second run below starts at count 0 without seeding again.
        RunToEnd(engine, generator->Generate(&map, {}, nullptr));
        EXPECT_EQ(Lines(log), (std::vector<std::string>{
                                  "===== TerrainGenerator Start. RNG Seed: runner, CheckCount: 0 =====",
                                  "===== TerrainGenerator Complete. RNG Seed: runner, CheckCount: 0 =====",
                              }));
    }
    auto fill = std::make_shared<CellulaAutomata>();
    fill->assetName = "Fill";
    auto smooth = std::make_shared<SmoothMap>();
    smooth->assetName = "Smooth";
    smooth->_heights = {0};
    loom::ScopedLogCapture log;
    // The fill draws once for each of the 8 × 8 cells, giving the 64 logged before Smooth;
    // smoothing draws nothing, so the closing line repeats 64.
    const int frames = RunToEnd(engine, generator->Generate(&map, {fill, smooth}, nullptr));
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(Lines(log), (std::vector<std::string>{
                              "===== TerrainGenerator Start. RNG Seed: runner, CheckCount: 0 =====",
                              "====== MapAlgorithm Fill. RNG Seed: runner, CheckCount: 0 ======",
                              "====== MapAlgorithm Fill Complete. Time elapsed: 0s ======",
                              "====== MapAlgorithm Smooth. RNG Seed: runner, CheckCount: 64 ======",
                              "====== MapAlgorithm Smooth Complete. Time elapsed: 0s ======",
                              "===== TerrainGenerator Complete. RNG Seed: runner, CheckCount: 64 =====",
                          }));
}

// Two peers in one process build the shipped list from one seed: the same
// lines before and after every step and the same tiles. The RNG is
// process-wide, so the peers build one after the other, each seeding it.
TEST_F(TerrainFixture, HostAndClientBuildTheSameCaveFromOneSeed) {
    struct Peer {
        std::vector<std::string> lines;
        std::vector<uint64_t> hashes;
    };
    auto build = [&](const std::string& seed) {
        Peer peer;
        Map map(64, 64, 3, grid);
        auto* generator = gridObject->AddComponent<TerrainGenerator>();
        // Each build must seed for itself, or the second peer would continue from where the first
        // one's draws ended.
        RNG::Set(seed);
        loom::ScopedLogCapture log;
        const auto steps = CaveStepList();
        RunToEnd(engine, generator->Generate(&map, steps, nullptr));
        // Keeps only lines that depend on the seed. The elapsed-time lines are dropped, since they
        // could differ between two equal builds.
        for (const std::string& line : Lines(log))
            if (line.find("RNG Seed") != std::string::npos || line.find("Small Islands") != std::string::npos)
                peer.lines.push_back(line);
        peer.hashes.push_back(MapHash(map));
        return peer;
    };
    const Peer host = build("shared-seed");
    const Peer client = build("shared-seed");
    // The two list lines, one before each step and the deletion count.
    EXPECT_EQ(host.lines.size(), CaveStepList().size() + 3);
    // The logged draw counts show at which step two builds part, which the final tile hash alone
    // cannot tell.
    EXPECT_EQ(host.lines, client.lines);
    EXPECT_EQ(host.hashes, client.hashes);
    // Guards the equalities above: they would also hold if the seed had no influence on the tiles
    // or the hash.
    EXPECT_NE(build("another-seed").hashes, host.hashes);
}

}  // namespace
}  // namespace Quillmoor::Maps::Testing
