// Map zones: packing equal zones into all-ground cells with their margins,
// choosing the centre and the terminals, the paths between them and their
// classification.

#include <gtest/gtest.h>

#include <algorithm>

#include "maps/tests/MapFixture.h"
#include "maps/zones/GenerateMapZoneStep.h"
#include "net/context/GameContext.h"

namespace Quillmoor::Maps {
namespace {

using loom::Vector2Int;
using loom::Vector3Int;

struct Zones : Testing::MapFixture {
    ~Zones() override {
        Models::GameContext::SetCurrentMap(nullptr);
        Map::MapZoneData = nullptr;
    }
    // A map whose layer 0 is ground inside `ground` (x0, y0, x1, y1 inclusive).
    std::unique_ptr<Map> GroundMap(int32_t w, int32_t d, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        auto map = std::make_unique<Map>(w, d, 2, grid);
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
                (*map->MainArea().TileData)(x, y, 0).TileType = TileType::Ground;
        return map;
    }
    static GenerateMapZoneStep Step(Vector2Int cell, Vector2Int zone, int32_t margin, int32_t deadEnds) {
        GenerateMapZoneStep step;
        step.CellSize = cell;
        step.ZoneSize = zone;
        step.ZoneMargin = margin;
        step.DeadEndCount = deadEnds;
        return step;
    }
    static std::vector<ZoneRef> Pack(GenerateMapZoneStep& step, const Map& map) {
        step.FillCellGrid(map.MainArea());
        step.PackZones();
        return step.Zones();
    }
};

TEST_F(Zones, PackingFollowsSizesAndMargins) {
    const struct {
        const char* what;
        int32_t side;
        Vector2Int cell, zone;
        int32_t margin;
        std::vector<Vector3Int> origins;
    } cases[] = {
        {"2 × 2 cells of 2 tiles, no margin",
         8,
         {2, 2},
         {2, 2},
         0,
         {{0, 0, 2}, {0, 4, 2}, {4, 0, 2}, {4, 4, 2}}},
        {"margin 1 keeps a free cell between",
         10,
         {2, 2},
         {2, 2},
         1,
         {{0, 0, 2}, {0, 6, 2}, {6, 0, 2}, {6, 6, 2}}},
        {"cy inner: along y first",
         6,
         {1, 1},
         {3, 2},
         0,
         {{0, 0, 2}, {0, 2, 2}, {0, 4, 2}, {3, 0, 2}, {3, 2, 2}, {3, 4, 2}}},
        {"a block past the last cell fails", 5, {2, 2}, {2, 2}, 0, {{0, 0, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto map = GroundMap(c.side, c.side, 0, 0, c.side - 1, c.side - 1);
        GenerateMapZoneStep step = Step(c.cell, c.zone, c.margin, 0);
        const auto zones = Pack(step, *map);
        std::vector<Vector3Int> origins;
        for (const ZoneRef& z : zones) origins.push_back(z->Origin);
        EXPECT_EQ(origins, c.origins);
        for (const ZoneRef& z : zones) {
            EXPECT_EQ(z->Width, c.cell.x * c.zone.x - 1);
            EXPECT_EQ(z->Depth, c.cell.y * c.zone.y - 1);
        }
    }
    // A zone of 4 × 4 tiles: extents 3, centre one tile in from the origin.
    auto map = GroundMap(4, 4, 0, 0, 3, 3);
    GenerateMapZoneStep step = Step({2, 2}, {2, 2}, 0, 0);
    const auto zones = Pack(step, *map);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0]->Center(), Vector3Int(1, 1, 2));
    EXPECT_EQ(zones[0]->TopRight(), Vector3Int(3, 3, 2));
}

TEST_F(Zones, OnlyAllGroundCellsHoldZonesAndMarginsStayInsideTheGrid) {
    // Ground everywhere but one tile of cell (2, 0); zones with margin 2 on a
    // grid of 6 × 6 cells.
    auto map = GroundMap(12, 12, 0, 0, 11, 11);
    (*map->MainArea().TileData)(5, 1, 0).TileType = TileType::EMPTY;
    GenerateMapZoneStep step = Step({2, 2}, {1, 1}, 2, 0);
    const auto zones = Pack(step, *map);
    for (const ZoneRef& z : zones)
        EXPECT_FALSE(z->Origin.x == 4 && z->Origin.y == 0) << "cell (2, 0) is not ground";
    for (size_t i = 0; i < zones.size(); ++i)
        for (size_t j = i + 1; j < zones.size(); ++j) {
            const int32_t gx = std::abs(zones[i]->Origin.x - zones[j]->Origin.x) / 2;
            const int32_t gy = std::abs(zones[i]->Origin.y - zones[j]->Origin.y) / 2;
            EXPECT_TRUE(gx > 2 || gy > 2) << "two zones at least two free cells apart";
        }
    // Margins reaching past the grid are cut at its border.
    std::vector<Vector3Int> origins;
    for (const ZoneRef& z : zones) origins.push_back(z->Origin);
    EXPECT_EQ(origins, (std::vector<Vector3Int>{{0, 0, 2}, {0, 6, 2}, {6, 0, 2}, {6, 6, 2}}));
}

TEST_F(Zones, TooFewZonesLeaveEmptyZoneDataWithTheError) {
    auto map = GroundMap(16, 16, 0, 0, -1, -1);  // no ground at all
    Models::GameContext::SetCurrentMap(map.get());
    GenerateMapZoneStep step = Step({4, 4}, {1, 1}, 0, 5);
    loom::ScopedLogCapture capture;
    Map::MapZoneData = std::make_shared<MapZoneData>();
    loom::RoutineHandle run;
    int frames = 0;
    {
        auto routine = step.ExecuteAsync(nullptr);
        struct Host final : loom::Component {
            LOOM_COMPONENT(Host)
        };
        auto* host = loom::GameObject::Create("Host", scene)->AddComponent<Host>();
        run = host->StartCoroutine(std::move(routine));
        while (run.IsRunning() && frames < 10) {
            engine.RunFrame();
            ++frames;
        }
    }
    EXPECT_EQ(frames, 1) << "one frame between the cell grid and the packing";
    EXPECT_TRUE(capture->Contains(
        loom::LogLevel::Error,
        "the number of zone = 0 which is not sufficient (True), please check the settings"));
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Info, "GenerateMapZoneStep completed, generated 0 zones"));
    const MapZoneData& data = *Map::MapZoneData.Get();
    EXPECT_FALSE(data.StartZone);
    EXPECT_TRUE(data.ZonePathData.empty());

    // Out-of-range values are refused before anything is read.
    GenerateMapZoneStep zero = Step({0, 4}, {1, 1}, 0, 5);
    EXPECT_FALSE(zero.ValidateSettings());
    EXPECT_FALSE(Step({4, 4}, {1, 1}, -1, 5).ValidateSettings());
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error,
                                  "GenerateMapZoneStep: CellSize (0, 4) is outside 1 to 1024"));
}

TEST_F(Zones, TwoTerminalsMakeAStartAndAnEndPathAndNoDeadEnd) {
    // A row of five zones along x: the centre is the middle one; terminals
    // are the last zone and the one farthest from it (the first).
    auto map = GroundMap(20, 4, 0, 0, 19, 3);
    GenerateMapZoneStep step = Step({4, 4}, {1, 1}, 0, 0);
    Pack(step, *map);
    ASSERT_EQ(step.Zones().size(), 5u);
    MapZoneData data;
    step.SelectAndLink(map->MainArea(), data);
    const auto& z = step.Zones();
    EXPECT_EQ(data.CenterZone, z[2]);
    ASSERT_EQ(data.ZonePathData.size(), 2u);
    // Both paths walk strictly closer to the centre through link zones.
    EXPECT_EQ(data.ZonePathData[0], (ZonePath{z[4], z[3], z[2]}));
    EXPECT_EQ(data.ZonePathData[1], (ZonePath{z[0], z[1], z[2]}));
    EXPECT_EQ(data.StartZone, z[4]);
    EXPECT_EQ(data.EndZone, z[0]);
    EXPECT_EQ(data.ZonesFromEndToCenter, data.ZonePathData[1]);
    EXPECT_TRUE(data.DeadEndZones.empty());
    EXPECT_TRUE(data.SpareZones.empty()) << "both links lie on a path";
}

TEST_F(Zones, PathsAndClassificationFollowTheirOrderRules) {
    auto zone = [](int32_t x, int32_t y) {
        return std::make_shared<Zone>(Vector2Int(x, y), Vector2Int(x, y));
    };
    // The centre as the only terminal: its path is itself twice.
    {
        MapZoneData data;
        const ZoneRef c = zone(5, 5);
        data.SetMapZoneData(c, {c}, {});
        ASSERT_EQ(data.ZonePathData.size(), 1u);
        EXPECT_EQ(data.ZonePathData[0], (ZonePath{c, c}));
        EXPECT_EQ(data.StartZone, c);
    }
    // Equal path lengths keep the terminals' order; the end zone needs a
    // strictly greater distance (the earlier of two equal ones wins); spare
    // zones are links on no path.
    {
        MapZoneData data;
        const ZoneRef c = zone(0, 0), a = zone(10, 0), b = zone(-10, 0), d = zone(0, 10),
                      spare = zone(50, 50);
        data.SetMapZoneData(c, {a, b, d}, {spare});
        ASSERT_EQ(data.ZonePathData.size(), 3u);
        EXPECT_EQ(data.StartZone, a);
        EXPECT_EQ(data.EndZone, b) << "20 from the start, beyond d's 14.1";
        EXPECT_EQ(data.DeadEndZones, std::vector<ZoneRef>{d});
        EXPECT_EQ(data.SpareZones, std::vector<ZoneRef>{spare});
    }
    // Two links equally near the second terminal: the one nearer the zone
    // stepped on before it (the first path's link) is taken, whatever the
    // links' own order.
    {
        MapZoneData data;
        const ZoneRef c = zone(0, 0), t1 = zone(20, 0), t2 = zone(0, 20), near = zone(10, 0),
                      b = zone(-6, 12), a = zone(6, 12);
        data.SetMapZoneData(c, {t1, t2}, {near, b, a});
        ASSERT_EQ(data.ZonePathData.size(), 2u);
        EXPECT_EQ(data.ZonePathData[0], (ZonePath{t2, a, near, c})) << "a is 160 from the link before, b 400";
        EXPECT_EQ(data.ZonePathData[1], (ZonePath{t1, near, c}));
        EXPECT_EQ(data.SpareZones, std::vector<ZoneRef>{b});
    }
    {
        MapZoneData data;
        const ZoneRef s = zone(0, 0);
        data.SaveMapZoneData({{s, s}, {s, s}}, nullptr);
        EXPECT_FALSE(data.EndZone) << "a distance of 0 never qualifies";
        EXPECT_EQ(data.DeadEndZones.size(), 1u);
        MapZoneData empty;
        loom::ScopedLogCapture capture;
        empty.SaveMapZoneData({}, nullptr);
        EXPECT_FALSE(empty.StartZone);
        EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "there is no path of zones to save"));
    }
}

}  // namespace
}  // namespace Quillmoor::Maps
