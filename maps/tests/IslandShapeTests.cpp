// The island outline steps: hearts and their bridges, the blossom, the
// parametric outline and the scaled copy with its random offset.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/util/RNG.h"
#include "maps/steps/HeartShapeSteps.h"
#include "maps/steps/OutlineShapeSteps.h"
#include "maps/tests/TerrainFixture.h"
#include "maps/tests/support/ShapeScenario.h"

namespace Quillmoor::Maps::Testing {
namespace {

using Common::Services::RNG;
using loom::Vector2Int;

// A heart with every range collapsed to one value.
GenerateFlowerShape FixedHearts(int32_t count, int32_t size, float width, float height, float strength,
                                float rotation, int32_t distance) {
    // The size range is written as size to size + 1 because its upper end is not drawn, while the
    // float ranges can simply have equal ends. The values are fixed this way, but the draws still
    // take place, so the generator's count moves as usual.
    GenerateFlowerShape f;
    f.GenerateHeartAmount = count;
    f.HeartOverallSizeRange = {size, size + 1};
    f.HeartWidthRange = {width, width};
    f.HeartHeightRange = {height, height};
    f.HeartShapeStrengthRange = {strength, strength};
    f.HeartRotationOffsetRange = {rotation, rotation};
    f._distanceFromCenter = distance;
    f.tolerance = 0.5f;
    return f;
}

// Four hearts at five draws each make 20. The shape lines must come first in the log, which shows
// that the drawing is finished before any tile is worked on; mixing the two would change the order
// of draws.
TEST_F(TerrainFixture, FlowerDrawsFivePerHeartBeforeAnyTileAndFindsEveryHeartCentre) {
    Map map(256, 256, 1, grid);
    auto list = FlowerAndBridgesList(2);
    auto& flower = static_cast<GenerateFlowerShape&>(*list[0]);
    loom::ScopedLogCapture log;
    Run(flower, map);
    EXPECT_EQ(RNG::CheckCount(), 20);
    const auto lines = Lines(log);
    ASSERT_GE(lines.size(), 4u);
    // The log numbers the hearts from 0, while HeartCenterPositions is keyed from 1. Calling rfind
    // with position 0 tests only the start of the line.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].rfind("New Shape Data (" + std::to_string(i) + "): |HeartOverallSize: (", 0), 0u)
            << lines[i];
    ASSERT_EQ(flower.HeartCenterPositions.size(), 4u);
    // A centre is used later as the end of a bridge, so it has to lie on the heart's own ground.
    for (const auto& [heart, cell] : flower.HeartCenterPositions) {
        EXPECT_EQ(Tiles(map)(cell.x, cell.y, 0).TileType, TileType::Ground) << "heart " << heart;
        EXPECT_EQ(Tiles(map)(cell.x, cell.y, 0).AreaType, AreaType::General);
    }
    // Four separate hearts of radius about three, all on layer 0 only.
    const size_t ground = CellsOf(map, TileType::Ground).size();
    // A radius of three gives about 28 cells a heart. The bounds of 12 and 80 leave room for the
    // random shape but catch hearts that are missing or have spread over the map.
    EXPECT_GT(ground, 4u * 12u);
    EXPECT_LT(ground, 4u * 80u);
    EXPECT_EQ(flower.ScaledCenterPositions, (std::vector<loom::Vector3Int>{{-30, -30, 0}, {30, 30, 0}}));
}

TEST_F(TerrainFixture, FlowerWithoutHeartsDrawsAndChangesNothingButRepublishesCentres) {
    Map map(40, 40, 1, grid);
    GenerateFlowerShape flower = FixedHearts(0, 8, 1, 1, 1, 0, 0);
    // The output lists are filled with old values first, so the checks below can tell a cleared
    // list from one that was never touched.
    flower.CenterPositions = {{2, 3}};
    flower.ScaledCenterPositions = {{9, 9, 9}, {8, 8, 8}};
    flower.HeartCenterPositions[1] = {1, 1};
    Run(flower, map);
    EXPECT_EQ(RNG::CheckCount(), 0);
    EXPECT_TRUE(CellsOf(map, TileType::Ground).empty());
    EXPECT_TRUE(flower.HeartCenterPositions.empty());
    EXPECT_TRUE(flower._centerPositionCheckList.empty());
    // The two old entries are replaced by the single current centre and not added to, even though
    // no heart is drawn.
    EXPECT_EQ(flower.ScaledCenterPositions, (std::vector<loom::Vector3Int>{{2, 3, 0}}));
}

TEST(ScaledCentres, RoundHalvesToEven) {
    std::vector<loom::Vector3Int> out{{7, 7, 7}};
    // With a factor of 1.5, 3 becomes 4.5 and then 4, 5 becomes 7.5 and then 8, and −3 becomes
    // −4.5 and then −4. The entry already in the output list must disappear.
    PublishScaledCenters({{3, 5}, {1, 1}, {-3, -1}, {0, 2}}, 1.5f, out);
    EXPECT_EQ(out, (std::vector<loom::Vector3Int>{{4, 8, 0}, {2, 2, 0}, {-4, -2, 0}, {0, 3, 0}}));
}

TEST_F(TerrainFixture, HeartEquationWidensOnlyTheSineTermInsideTheAbsoluteValue) {
    Map map(8, 8, 1, grid);
    // One heart, turned to θ = 0: e = (w·X)² + (h·Y)² − h·Y·t·|X|.
    GenerateFlowerShape flower = FixedHearts(1, 3, 2.0f, 1.0f, 1.0f, 135.0f, 0);
    // The equation reads the values drawn for each heart, so the step has to run before a heart
    // can be asked about.
    Run(flower, map);
    struct Case {
        float x, y, expected;
    };
    // The trailing 3 is the heart's size, taken off the sum. For (2, −1) with width 2: (2 × 2)² =
    // 16, plus 1, plus 2 because Y is negative, less 3. The cross term uses the unwidened |X| = 2;
    // with the width in it, it would add 4.
    for (const Case c :
         {Case{1, 1, 4 - 3}, Case{-1, 1, 4 - 3}, Case{2, -1, 16 + 1 + 2 - 3}, Case{0, 2, 4 - 3}}) {
        EXPECT_NEAR(flower.GetHeartEquationResult({c.x, c.y}, 1), c.expected, 1e-4f) << c.x << ", " << c.y;
    }
    // Hearts are numbered from 1, so with one heart the index 2 is already out of range. The
    // failure is an exception, not a default value.
    try {
        flower.GetHeartEquationResult({0, 0}, 2);
        ADD_FAILURE() << "heart 2 was never drawn";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Current Get index (2) is out of range. ShapeData List Count (1)");
    }
}

TEST_F(TerrainFixture, AHeartCoveredByALowerOneIsNeverEvaluatedAndGetsNoCentreSoNoBridge) {
    Map map(40, 40, 1, grid);
    // Two identical hearts on the same spot: heart 1 claims every cell of both.
    GenerateFlowerShape flower = FixedHearts(2, 8, 1, 1, 1, 0, 0);
    // The bridge step holds a plain pointer to the flower step and reads its heart centres. The
    // flower must therefore outlive it and run first.
    ConnectHeartIslands bridges;
    bridges.flowerShape = &flower;
    bridges.RandomBridgeAmount = {2, 2};
    Run(flower, map);
    EXPECT_EQ(flower.HeartCenterPositions.size(), 1u);
    EXPECT_TRUE(flower.HeartCenterPositions.contains(1));
    // A heart gets its centre only while one of its cells is evaluated. Heart 1 takes all the
    // shared cells, so heart 2 is missing from the check list as well.
    EXPECT_FALSE(flower._centerPositionCheckList.contains(2));
    const auto before = CellsOf(map, TileType::Ground);
    // Read between the two runs, so that the bridge step's single draw is counted apart from the
    // flower's.
    const int32_t drawn = RNG::CheckCount();
    Run(bridges, map);
    EXPECT_EQ(RNG::CheckCount(), drawn + 1) << "the bridge count is drawn all the same";
    EXPECT_EQ(CellsOf(map, TileType::Ground), before);
}

// The last bridge always closes the ring from the last heart to heart 1, and those before it chain
// 1 to 2, 2 to 3 and so on. With 4 hearts and 2 bridges that gives 1–2 and 4–1; a single bridge is
// only the closing one.
TEST_F(TerrainFixture, BridgesChainTheHeartsAndCloseTheRing) {
    struct Case {
        int32_t hearts, bridges;
        std::vector<std::string> pairs;
        bool fails;
    };
    // In the row with 3 hearts and 4 bridges the chain goes on past the last heart: the third
    // bridge wants heart 4, which has no centre, and the closing bridge is never reached.
    const Case cases[] = {
        {4, 2, {"(1) | island2:(2)", "(4) | island2:(1)"}, false},
        {3, 3, {"(1) | island2:(2)", "(2) | island2:(3)", "(3) | island2:(1)"}, false},
        {4, 1, {"(4) | island2:(1)"}, false},
        {3, 4, {"(1) | island2:(2)", "(2) | island2:(3)", "(3) | island2:(4)"}, true},
        {4, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hearts) + " hearts, " + std::to_string(c.bridges) + " bridges");
        Map map(60, 20, 1, grid);
        GenerateFlowerShape flower;
        flower.GenerateHeartAmount = c.hearts;
        // The centres are put in by hand, heart 2 at (20, 7) for example, so the flower step never
        // runs and the ground found below comes from bridges alone.
        for (int32_t k = 1; k <= c.hearts; ++k) flower.HeartCenterPositions[k] = {10 * k, 5 + k};
        ConnectHeartIslands bridges;
        bridges.flowerShape = &flower;
        bridges.RandomBridgeAmount = {c.bridges, c.bridges};
        loom::ScopedLogCapture log;
        Run(bridges, map);
        std::vector<std::string> pairs;
        // The prefix is 22 characters long; what is left is the pair in the form used by the
        // table.
        for (const auto& r : log->Records())
            if (r.message.rfind("Bridge Setup: island1:", 0) == 0) pairs.push_back(r.message.substr(22));
        EXPECT_EQ(pairs, c.pairs);
        // A missing heart shows up as one logged exception, and Run still returns. The pair is
        // logged before its centres are looked up, so the failing pair is in the list although its
        // bridge was not laid, hence the one taken off below.
        EXPECT_EQ(log->Count(loom::LogLevel::Exception), c.fails ? 1u : 0u);
        // Each laid bridge joins its two centres through Bridge tiles.
        const size_t laid = c.fails ? c.pairs.size() - 1 : c.pairs.size();
        EXPECT_EQ(CellsOf(map, TileType::Ground).empty(), laid == 0);
        for (const Vector2Int cell : CellsOf(map, TileType::Ground))
            EXPECT_EQ(Tiles(map)(cell.x, cell.y, 0).AreaType, AreaType::Bridge);
    }
}

// A bridge is a line of points, each widened to a square. Only empty cells become Bridge ground,
// so a bridge neither renames ground it crosses nor fills water.
TEST_F(TerrainFixture, BridgesWidenEachLinePointAndTurnOnlyEmptyCells) {
    ConnectHeartIslands bridges;
    EXPECT_EQ(bridges.GetLineCoordinates(0, 0, 3, 1),
              (std::vector<Vector2Int>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(bridges.GetLineCoordinates(2, 2, 2, 2), (std::vector<Vector2Int>{{2, 2}}));
    bridges.BridgeWidth = 2;
    // Width 2 adds one cell on each side of a point. The points (5, 5) and (6, 5) give squares
    // starting at (4, 4) and (5, 4), nine cells each, and the squares follow one another in the
    // list.
    const auto wide = bridges.GetLineCoordinates(5, 5, 6, 5);
    ASSERT_EQ(wide.size(), 18u);  // two 3 × 3 squares, the overlap listed twice
    EXPECT_EQ(wide.front(), (Vector2Int{4, 4}));
    EXPECT_EQ(wide[8], (Vector2Int{6, 6}));
    EXPECT_EQ(wide.back(), (Vector2Int{7, 6}));

    // An odd width is brought to the even number nearer to zero, 5 to 4 and −3 to −2, because the
    // width is split equally on both sides of the line.
    for (const auto& [edited, even] : {std::pair{5, 4}, std::pair{-3, -2}, std::pair{6, 6}}) {
        bridges.BridgeWidth = edited;
        bridges.OnBridgeWidthEdited();
        EXPECT_EQ(bridges.BridgeWidth, even);
    }

    Map map(20, 5, 1, grid);
    Tiles(map)(5, 2, 0).TileType = TileType::Ground;
    Tiles(map)(5, 2, 0).AreaType = AreaType::EggRoom;
    Tiles(map)(7, 2, 0).TileType = TileType::Water;
    GenerateFlowerShape flower;
    flower.GenerateHeartAmount = 2;
    flower.HeartCenterPositions = {{1, {2, 2}}, {2, {9, 2}}};
    bridges.flowerShape = &flower;
    // Width 0 leaves a line one cell wide, which is why the row above it must stay empty.
    bridges.BridgeWidth = 0;
    bridges.RandomBridgeAmount = {1, 1};
    Run(bridges, map);
    EXPECT_EQ(Tiles(map)(5, 2, 0).AreaType, AreaType::EggRoom);
    EXPECT_EQ(Tiles(map)(7, 2, 0).TileType, TileType::Water);
    EXPECT_EQ(Tiles(map)(6, 2, 0).AreaType, AreaType::Bridge);
    // The line covers x = 2 to 9, eight cells. The water at 7 is left out and the ground that was
    // already at 5 is counted, which makes seven.
    EXPECT_EQ(CellsOf(map, TileType::Ground).size(), 7u);  // cells 2..9 but the water
    EXPECT_EQ(Tiles(map)(6, 3, 0).TileType, TileType::EMPTY);
}

// The shape is fixed, so the draw count must not move. Where the petal formula divides 0 by 0 the
// result is NaN, which fails every ordered comparison, and the cell is left unpainted.
TEST_F(TerrainFixture, SakuraDrawsNothingAndItsPetalCentreIsNotANumber) {
    Map map(100, 100, 1, grid);
    auto list = SakuraAndParametricList();
    const int32_t before = RNG::CheckCount();
    Run(*list[0], map);
    EXPECT_EQ(RNG::CheckCount(), before);
    TileGrid& t = Tiles(map);
    // The disc: radius 20 about (50, 50), a squared-distance test.
    EXPECT_EQ(t(50, 50, 0).TileType, TileType::Ground);
    // This cell is exactly 20 columns from the middle, 400 when squared, so it is the farthest
    // cell of the disc in that row.
    EXPECT_EQ(t(70, 50, 0).TileType, TileType::Ground);
    EXPECT_EQ(t(2, 2, 0).TileType, TileType::EMPTY);
    // The unturned petal lands shifted by (50, 50); at its own centre (20, 20)
    // the value is 0 / 0, so (70, 70) stays empty inside its ground.
    EXPECT_EQ(t(70, 70, 0).TileType, TileType::EMPTY);
    // The four direct neighbours are ground, so the gap is this one cell and not a larger hole in
    // the petal.
    for (const Vector2Int n :
         {Vector2Int{69, 70}, Vector2Int{71, 70}, Vector2Int{70, 69}, Vector2Int{70, 71}})
        EXPECT_EQ(t(n.x, n.y, 0).TileType, TileType::Ground) << n.x << ", " << n.y;
    // Only the tile type changes.
    EXPECT_EQ(t(71, 70, 0).AreaType, AreaType::General);
}

TEST_F(TerrainFixture, ParametricOutlineFillsItsInsideAndDrawsFourPerEntry) {
    // The outline shares this object, so the edits made in each block below reach the step without
    // setting it again.
    auto parameters = std::make_shared<ParametricParameters>();
    GenerateParametricShape outline;
    outline.parameters = parameters;
    outline.DrawRange = 6.2831855f;
    {
        SCOPED_TRACE("no coefficients: the fixed point only");
        Map map(21, 21, 1, grid);
        parameters->Offset = {1.5f, -2.5f};
        parameters->Size = {2, 1};
        Run(outline, map);
        EXPECT_EQ(RNG::CheckCount(), 0);
        // The offset is multiplied by the size: 1.5 × 2 = 3 columns to one side of the middle and
        // 2.5 × 1 rows to the other. With no entries the curve is that single point, and nothing
        // is drawn from the generator.
        EXPECT_EQ(CellsOf(map, TileType::Ground), (std::vector<Vector2Int>{{13, 8}}));
    }
    {
        SCOPED_TRACE("a circle of radius 8, jitter 1");
        Map map(40, 40, 1, grid);
        parameters->Offset = {0, 0};
        parameters->Size = {1, 1};
        ShapeParamRange circle;
        circle.Distrib = 1;
        circle.XCos = 8;
        circle.YSin = 8;
        parameters->ShapeParams = {circle, ShapeParamRange{}};
        const int32_t before = RNG::CheckCount();
        Run(outline, map);
        // Two entries with four coefficients each make eight draws. An entry left at its defaults
        // costs its four draws too, so adding one shifts later random results.
        EXPECT_EQ(RNG::CheckCount(), before + 8);
        ASSERT_EQ(parameters->RandomizedShapeParams.size(), 2u);
        // XSin and YCos were given as 0, so what they hold now is the jitter alone.
        for (const ShapeParam& p : parameters->RandomizedShapeParams)
            for (float c : {p.XSin, p.YCos}) EXPECT_TRUE(c == 0.0f || c == -1.0f) << c;
        EXPECT_EQ(Tiles(map)(20, 20, 0).TileType, TileType::Ground) << "the inside is filled";
        EXPECT_EQ(Tiles(map)(1, 1, 0).TileType, TileType::EMPTY);
        // The filled disc must be recognised as one connected island.
        EXPECT_EQ(outline._islandsData.size(), 1u);
    }
    {
        SCOPED_TRACE("a curve beyond the map runs along the border; what reaches the border stays empty");
        Map map(20, 20, 1, grid);
        ShapeParamRange circle;
        circle.XCos = 8;
        circle.YSin = 8;
        parameters->ShapeParams = {circle};
        parameters->Offset = {-8, 0};  // centred on column 2: the left half is clamped to column 0
        // Size is still {1, 1} from the block before, as only the entries and the offset are set
        // here; the circle relies on it for its radius of 8.
        Run(outline, map);
        EXPECT_EQ(Tiles(map)(0, 10, 0).TileType, TileType::Ground);
        EXPECT_EQ(Tiles(map)(5, 10, 0).TileType, TileType::Ground) << "the enclosed inside is filled";
        // The circle around column 2 reaches column 10 at most, so column 15 is outside the
        // outline and must not be filled.
        EXPECT_EQ(Tiles(map)(15, 10, 0).TileType, TileType::EMPTY);
        EXPECT_EQ(Tiles(map)(19, 19, 0).TileType, TileType::EMPTY);
    }
}

TEST_F(TerrainFixture, ProjectionCopiesTheScaledPatternAboutAShiftedCentre) {
    struct Case {
        float scale;
        Vector2Int source;   // a ground cell of the pattern
        Vector2Int painted;  // where its copy lands with no shift
    };
    // 100 × 100, both draws 0: x0 = y0 = 50 − 50·Scale.
    for (const Case c :
         {Case{1.0f, {30, 40}, {30, 40}}, Case{0.5f, {30, 40}, {40, 45}}, Case{2.0f, {30, 40}, {10, 30}}}) {
        SCOPED_TRACE(c.scale);
        Map map(100, 100, 1, grid);
        Tiles(map)(c.source.x, c.source.y, 0).TileType = TileType::Ground;
        Tiles(map)(c.source.x, c.source.y, 0).HasTrigger = true;
        GenerateProjectionShape projection;
        projection.Scale = c.scale;
        projection.Offset = 0;
        projection.FromTileTypes = {CoreTileInfo(TileType::Ground, AreaType::ALL, TileAreaType::ALL)};
        const std::vector<CarpetInfo> grass{CarpetInfo(CarpetType::Grass, 1)};
        projection.ToTileType = CoreTileInfo(TileType::Water, AreaType::EggRoom, TileAreaType::Edge, &grass);
        const int32_t before = RNG::CheckCount();
        Run(projection, map);
        // The two draws are made even with an Offset of 0, so turning the shift off does not
        // change the random sequence of later steps.
        EXPECT_EQ(RNG::CheckCount(), before + 2);
        ConstTileRef copy = Tiles(map)(c.painted.x, c.painted.y, 0);
        EXPECT_EQ(copy.TileType, TileType::Water);
        EXPECT_EQ(copy.AreaType, AreaType::EggRoom);
        // No tile id was given in ToTileType, and the copy then carries −1.
        EXPECT_EQ(copy.TileId, -1);
        EXPECT_EQ(copy.CarpetInfos.size(), 1u);
        const size_t copies = CellsOf(map, TileType::Water).size();
        // At double scale one pattern cell covers 2 × 2 = 4 cells of the copy; at the other two
        // scales it lands on a single cell.
        EXPECT_EQ(copies, c.scale == 2.0f ? 4u : 1u);
        // This matters most at scale 1, where the copy lands on the pattern cell itself: painting
        // replaces type, area, id and carpets but leaves the trigger flag alone.
        EXPECT_TRUE(Tiles(map)(c.source.x, c.source.y, 0).HasTrigger) << "other fields stay";
    }
}

TEST_F(TerrainFixture, ProjectionShiftsByTheRandomPositionsLastOffsetAndSurvivesAHugeScale) {
    Map map(100, 100, 1, grid);
    Tiles(map)(30, 40, 0).TileType = TileType::Ground;
    GenerateRandomPosition random;
    // The ranges are percentages of the map and their upper end is not drawn, so they can only
    // give 10 and −20, stored as 0.1 and −0.2.
    random.HorizontalRange = {10, 11};
    random.VerticalRange = {-20, -19};
    GenerateProjectionShape projection;
    projection.randomPosition = &random;
    projection.FromTileTypes = {CoreTileInfo(TileType::Ground, AreaType::ALL, TileAreaType::ALL)};
    projection.ToTileType = CoreTileInfo(TileType::Water, AreaType::General, TileAreaType::Normal, 3);
    // Not run yet: the stored offset (its last run's, here none) moves nothing.
    Run(projection, map);
    EXPECT_EQ(Tiles(map)(30, 40, 0).TileType, TileType::Water);
    Run(random, map);
    EXPECT_FLOAT_EQ(random.Offset.x, 0.1f);
    EXPECT_FLOAT_EQ(random.Offset.y, -0.2f);
    // The first projection turned this cell into water, so the pattern has to be laid again before
    // the second run can find it.
    Tiles(map)(30, 40, 0).TileType = TileType::Ground;
    Run(projection, map);
    // The stored fractions are applied to the map's 100 cells: 30 + 10 = 40 and 40 − 20 = 20.
    EXPECT_EQ(Tiles(map)(40, 20, 0).TileType, TileType::Water);
    EXPECT_EQ(Tiles(map)(40, 20, 0).TileId, 3);

    projection.randomPosition = nullptr;
    // At this scale the copy's corner is about 50 million cells outside the map. The run has to
    // finish and still make its two draws; which cells it paints is not checked.
    projection.Scale = 1.0e6f;
    const int32_t before = RNG::CheckCount();
    Run(projection, map);
    EXPECT_EQ(RNG::CheckCount(), before + 2);
}

}  // namespace
}  // namespace Quillmoor::Maps::Testing
