// The room-propagation dungeon: its limits on rooms, paths and chain length,
// the zone graph it leaves, the draw order of its proposals, the single-
// precision geometry and the tile writers' rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "core/util/DeterministicMath.h"
#include "dungeons/propagation/PropagationContent.h"
#include "dungeons/tests/DungeonFixture.h"
#include "maps/zones/MapZoneData.h"

namespace Quillmoor::DungeonGeneration {
namespace {

using Common::Services::RNG;
using Maps::AreaType;
using Maps::TileAreaType;
using Maps::TileType;
using Testing::DungeonFixture;
using RoomInfo = GenerateDungeonStructure::RoomInfo;

struct Propagation : DungeonFixture {
    // The zone data is a static of Map and would outlive the test that set it, so it is dropped
    // here and no zones carry over to the next test.
    ~Propagation() override { Maps::Map::MapZoneData = nullptr; }

    // Holds the map beside the step that grew on it, so that rooms and tiles can still be compared
    // after the run. The map sits behind a pointer, so its address, which the run was given, stays
    // the same when a Grown is moved.
    struct Grown {
        std::unique_ptr<Maps::Map> map;
        std::shared_ptr<GenerateDungeonStructure> step;
        int frames = 0;
    };
    // Runs one whole build on a new square map. Fresh zone data and the seed are set just before
    // the run: the zones read afterwards are this build's, and RNG::CheckCount() then counts this
    // build's draws alone, which several tests rely on.
    Grown Grow(const std::string& seed, std::shared_ptr<GenerateDungeonStructure> step, int32_t side = 256) {
        Grown g;
        g.map = std::make_unique<Maps::Map>(side, side, 4, grid);
        g.step = std::move(step);
        Maps::Map::MapZoneData = std::make_shared<Maps::MapZoneData>();
        RNG::Set(seed);
        g.frames = Run(g.step->ExecuteAsyn(g.map.get(), nullptr));
        return g;
    }
};

// The shipped values, and a fine occupancy grid without rings on which the
// growth runs into its limits (the shipped grid's cells of 10 tiles leave few
// proposals room).
std::shared_ptr<GenerateDungeonStructure> Configured(bool petals, bool fine) {
    return fine ? Testing::FinePropagation(petals) : RoomPropagationDungeon(petals);
}

TEST_F(Propagation, TheDungeonKeepsItsLimitsAndTurnsItsChainsIntoZones) {
    // The largest room count over all 2 × 2 × 5 = 20 builds, tested once after the loops.
    int largest = 0;
    for (const bool fine : {false, true})
        for (const bool petals : {false, true}) {
            for (const char* seed : {"quillmoor-dungeon-1", "quillmoor-dungeon-2", "7355608", "a", "b"}) {
                SCOPED_TRACE(std::string(fine ? "fine " : "shipped ") + (petals ? "petals " : "rooms ") +
                             seed);
                Grown g = Grow(seed, Configured(petals, fine));
                const auto& paths = g.step->Paths();
                ASSERT_FALSE(paths.empty());
                largest = std::max(largest, g.step->CurrentRoomCount());
                EXPECT_LE(g.step->CurrentRoomCount(), 21);
                EXPECT_LE(paths.size(), 5u);
                std::set<int32_t> indices;
                for (const auto& path : paths) {
                    EXPECT_LE(path.size(), 5u);
                    EXPECT_EQ(path.front()->Index, 1) << "every chain starts with the first room";
                    // Every chain holds the first room, so the indices go into a set. Five chains
                    // of five rooms give at most 1 + 5 × 4 = 21 distinct rooms, which agrees with
                    // the room limit above.
                    for (const auto& room : path) indices.insert(room->Index);
                }
                // A room that was counted but ended up in no chain would make the set smaller than
                // the count.
                EXPECT_EQ(static_cast<int32_t>(indices.size()), g.step->CurrentRoomCount());
                // Chains are ordered longest first. The checks below depend on it: paths.front()
                // is a longest chain, and its last room is the one expected to become the start.
                for (size_t i = 1; i < paths.size(); ++i) EXPECT_GE(paths[i - 1].size(), paths[i].size());

                const Maps::MapZoneData& zones = *Maps::Map::MapZoneData.Get();
                ASSERT_TRUE(zones.StartZone && zones.CenterZone);
                const RoomInfo& first = *paths.front().front();
                const RoomInfo& far = *paths.front().back();
                // A zone's origin is the lower-left tile of its room on layer 2. The centre zone
                // lies at the first room, the start zone at the far end of the longest chain.
                EXPECT_EQ(zones.CenterZone->Origin, loom::Vector3Int(first.Left(), first.Bottom(), 2));
                EXPECT_EQ(zones.StartZone->Origin, loom::Vector3Int(far.Left(), far.Bottom(), 2));
                EXPECT_EQ(zones.ZonePathData.size(), paths.size());
                EXPECT_EQ(zones.SpareZones.size(), 0u);
                // The start room's floor is the entry; no other room's is.
                const Maps::TileGrid& tiles = *g.map->MainArea().TileData;
                // Right() and Top() are tiles of the room, hence the inclusive loops. The entry
                // floor is only required to exist, not to fill the rectangle, because a petal room
                // covers just part of it.
                int entry = 0, normal = 0;
                for (int32_t x = far.Left(); x <= far.Right(); ++x)
                    for (int32_t y = far.Bottom(); y <= far.Top(); ++y) {
                        entry += tiles(x, y, 0).AreaType == AreaType::EntryRoom;
                        normal += tiles(x, y, 0).AreaType == AreaType::NormalRoom;
                    }
                EXPECT_GT(entry, 0);
                if (paths.front().size() > 1) {
                    EXPECT_EQ(normal, 0);
                }
                // Frames: the base pass, one per proposal passing the path checks,
                // termination and initiation; at least one per room built.
                EXPECT_GE(g.frames, g.step->CurrentRoomCount() + 3);
            }
        }
    // The upper bounds in the loop would also hold if every build stayed tiny. This makes sure
    // that at least one came close to 21 rooms, so the limits were put to the test.
    EXPECT_GE(largest, 18) << "some build reaches the limits";

    // The room count is tested before each entry: a threshold of 2 lets a
    // third room be built.
    auto capped = Testing::FinePropagation(false);
    capped->RoomTotalThreshold = 2;
    Grown g = Grow("a", capped);
    EXPECT_EQ(g.step->CurrentRoomCount(), 3);
}

TEST_F(Propagation, TheGoldenSeedsGrowTheGoldenTiles) {
    std::string lines;
    for (Testing::PropagationBuild& b : Testing::GoldenPropagationBuilds()) {
        Grown g = Grow(b.seed, b.step);
        // The draw count is taken before the next Grow() seeds the RNG again. It goes into the
        // line with the map, so a change in the number of draws can show even where the tiles
        // agree.
        lines += Testing::GoldenLine(b.label, *g.map, RNG::CheckCount());
    }
    std::ifstream file(QUILLMOOR_TEST_DATA "/dungeon_hashes.txt");
    std::stringstream expected;
    expected << file.rdbuf();
    const std::string all = expected.str();
    // Must stay an ASSERT: with a missing or short file the unsigned subtraction below would wrap
    // round to a huge offset and substr would throw.
    ASSERT_GE(all.size(), lines.size());
    // Only the tail of the file is compared, so lines for other dungeons may come before it. The
    // order of the builds and the final line break both count.
    EXPECT_EQ(all.substr(all.size() - lines.size()), lines)
        << "the room-propagation lines end the golden file";
}

TEST_F(Propagation, ARoomThatFitsNowhereLeavesTheFirstRoomAsStartAndCentre) {
    auto step = RoomPropagationDungeon(false);
    step->RoomDistance = {400, 401};  // every proposal lands outside the dungeon
    Grown g = Grow("lonely", step);
    ASSERT_EQ(g.step->Paths().size(), 1u);
    ASSERT_EQ(g.step->Paths().front().size(), 1u);
    const Maps::MapZoneData& zones = *Maps::Map::MapZoneData.Get();
    ASSERT_TRUE(zones.StartZone);
    // With no second room the only chain begins and ends at the first room, so both zones get the
    // same origin.
    EXPECT_EQ(zones.StartZone->Origin, zones.CenterZone->Origin);
    // First room: two draws; its proposals: forty direction draws (0° each
    // leaves 360: 35 portions of 10, one of 5, four of 1) plus three per
    // proposal, spent although no centre is valid.
    EXPECT_EQ(RNG::CheckCount(), 2 + 40 + 3 * 5);
}

TEST_F(Propagation, DirectionsShareTheCircleInPortionsOfTenFiveAndOne) {
    GenerateDungeonStructure step;
    step.RoomExpansionCount = 5;
    step.RoomExpansionAngle = 60;
    RNG::Set("directions");
    const int32_t before = RNG::CheckCount();
    // Five directions of at least 60° fix 300 of the 360 degrees, and 60 are shared out: five tens
    // leave 10, one five leaves 5, four ones leave 1. That last degree is not handed out, so the
    // sum is 300 + 59 = 359.
    const std::vector<int32_t> d = step.GetRoomCenterDirections();
    EXPECT_EQ(RNG::CheckCount() - before, 10) << "five of 10, one of 5, four of 1";
    int32_t sum = 0;
    for (int32_t v : d) {
        EXPECT_GE(v, 60);
        sum += v;
    }
    EXPECT_EQ(sum, 359);
    step.RoomExpansionAngle = 80;  // 400 degrees: nothing to share out
    EXPECT_EQ(step.GetRoomCenterDirections(), std::vector<int32_t>(5, 80));
}

TEST_F(Propagation, GeometryInSinglePrecision) {
    // Moves round halves to even.
    EXPECT_EQ(GenerateDungeonStructure::MoveVector({10, 10}, 0.0f, 2.5f), loom::Vector2Int(12, 10));
    // The pair tells the rounding modes apart: 12.5 and 13.5 become 12 and 14, where rounding
    // halves up would give 13 and 14, and truncation 12 and 13.
    EXPECT_EQ(GenerateDungeonStructure::MoveVector({10, 10}, 0.0f, 3.5f), loom::Vector2Int(14, 10));
    EXPECT_EQ(GenerateDungeonStructure::MoveVector({0, 0}, 90.0f, 10.0f), loom::Vector2Int(0, 10));
    EXPECT_EQ(GenerateDungeonStructure::MoveVector({0, 0}, 180.0f, 7.0f), loom::Vector2Int(-7, 0));
    EXPECT_EQ(GenerateDungeonStructure::MoveVector({0, 0}, 45.0f, 10.0f), loom::Vector2Int(7, 7));
    // Centre to border: the side it meets.
    EXPECT_FLOAT_EQ(GenerateDungeonStructure::GetMinimalRoomDistance(0.0f, 10.0f, 6.0f), 5.0f);
    EXPECT_FLOAT_EQ(GenerateDungeonStructure::GetMinimalRoomDistance(90.0f, 10.0f, 6.0f), 3.0f);
    // At 45° the ray meets the top side, 3 away, before the right side, 5 away: 3 × √2 is about
    // 4.24, against 5 × √2, about 7.07.
    EXPECT_NEAR(GenerateDungeonStructure::GetMinimalRoomDistance(45.0f, 10.0f, 6.0f), 4.2426405f, 1e-5f);

    // The bits every peer must compute for the angles of the proposals and
    // petals (radians from degrees × 0.017453292).
    struct Case {
        float degrees;
        uint32_t sin, cos, tan;
    };
    using Common::Utilities::DeterministicMath;
    const Case cases[] = {
        {1.0f, 0x3c8ef859u, 0x3f7ff605u, 0x3c8efdedu},   {30.0f, 0x3f000000u, 0x3f5db3d7u, 0x3f13cd3au},
        {45.0f, 0x3f3504f4u, 0x3f3504f3u, 0x3f800001u},  {60.0f, 0x3f5db3d8u, 0x3effffffu, 0x3fddb3d9u},
        {72.0f, 0x3f737871u, 0x3e9e3779u, 0x4044f8c5u},  {144.0f, 0x3f167918u, 0xbf4f1bbdu, 0xbf39feb0u},
        {217.0f, 0xbf1a108cu, 0xbf4c7361u, 0x3f40e8eau}, {359.0f, 0xbc8ef8c6u, 0x3f7ff605u, 0xbc8efe5au},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // The constant is a float so that the product is formed in single precision; a double
        // constant could round to a different argument and so to different bits.
        const float r = c.degrees * 0.017453292f;
        // Compared as bits because EXPECT_FLOAT_EQ accepts values up to four units in the last
        // place apart, and peers have to agree exactly.
        EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Sin(r)), c.sin);
        EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Cos(r)), c.cos);
        EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Tan(r)), c.tan);
    }
}

TEST_F(Propagation, CellsRoomsAndTunnelsFollowTheOccupancyRules) {
    Maps::Map map(120, 80, 4, grid);
    auto step = RoomPropagationDungeon(false, {100, 60});
    // The shorter side sets the cell length: 60 / 20 = 3, where the longer one would give 100 / 20
    // = 5.
    step->CellCount = 20;  // cell length 3
    RNG::Set("cells");
    Maps::Map::MapZoneData = std::make_shared<Maps::MapZoneData>();
    Run(step->ExecuteAsyn(&map, nullptr));
    EXPECT_EQ(step->CellLength(), 3);
    // Integer division gives -2 / 3 = 0; rounding down would give cell -1.
    EXPECT_EQ(step->PosToCell(-2), 0) << "towards zero";
    EXPECT_EQ(step->PosToCell(3), 1);

    // The first room sits in the middle, width drawn before depth.
    DungeonBuilder builder;
    // A plain pointer to the step, which therefore has to outlive the builder.
    builder.DungeonInfo = step.get();
    RNG::Set("first");
    // Replays the expected draws by hand. The two declarators are evaluated in order, so the width
    // takes the first draw, and seeding again below lets the builder meet the same two values.
    const int32_t w = RNG::Next(8, 14), d = RNG::Next(8, 14);
    RNG::Set("first");
    const auto first = builder.GetFirstRoomInfo();
    // The middle of the 100 × 60 dungeon, not of the 120 × 80 map, whose middle would be (60, 40).
    EXPECT_EQ(first->Center, loom::Vector2Int(50, 30));
    EXPECT_EQ(first->Width, w);
    EXPECT_EQ(first->Depth, d);
    EXPECT_EQ(RNG::CheckCount(), 2);

    // A width of 6 covers 7 tiles.
    const RoomInfo even(3, {20, 20}, 6, 4);
    EXPECT_EQ(even.Left(), 17);
    EXPECT_EQ(even.Right(), 23);
}

TEST_F(Propagation, BridgesAndRingsKeepFloorAndEarlierEdges) {
    Maps::Map map(40, 40, 4, grid);
    auto step = RoomPropagationDungeon(false, {40, 40});
    step->CellCount = 4;
    // A length of 0 still covers one tile, as a length of 6 covers seven. With no expansions
    // either, the build ends with this single room.
    step->RoomLength = {0, 0};
    step->RoomExpansionCount = 0;
    RNG::Set("rings");
    Maps::Map::MapZoneData = std::make_shared<Maps::MapZoneData>();
    Run(step->ExecuteAsyn(&map, nullptr));  // a single 1 × 1 room at (20, 20)
    Maps::TileGrid& t = *map.MainArea().TileData;
    EXPECT_EQ(t(20, 20, 0).AreaType, AreaType::EntryRoom) << "the lone room is the start";
    // Its ring: edges below/left and on the top row and right column, walls
    // beyond (edge 1, wall 1).
    EXPECT_EQ(t(19, 19, 0).TileAreaType, TileAreaType::Edge);
    EXPECT_EQ(t(21, 21, 0).TileAreaType, TileAreaType::Edge);
    EXPECT_EQ(t(22, 22, 0).TileAreaType, TileAreaType::Wall);
    EXPECT_EQ(t(22, 22, 1).TileType, TileType::Prop);
    EXPECT_EQ(t(23, 20, 0).TileType, TileType::EMPTY) << "nothing past the wall";

    // A tunnel leg of width 2 from (10, 20) to (15, 20).
    DungeonBuilder builder;
    builder.DungeonInfo = step.get();
    builder.tunnelHorStartPoint = {10, 5};
    builder.tunnelHorEndPoint = {15, 5};
    // The vertical leg has no length and starts where the horizontal one does, so the floor
    // checked below is that of the horizontal leg along y = 5.
    builder.tunnelVerStartPoint = {10, 5};
    builder.tunnelVerEndPoint = {10, 5};
    auto parent = std::make_shared<RoomInfo>(1, loom::Vector2Int(5, 5), 2, 2);
    builder.BuildTunnel(GenerateDungeonStructure::RoomQueue(
        std::make_shared<RoomInfo>(2, loom::Vector2Int(30, 5), 2, 2), parent));
    // Each point of the leg covers two tiles each way, so the end at (15, 5) carries the floor on
    // to x = 16 and y = 6.
    for (int32_t x = 10; x <= 16; ++x)
        for (int32_t y = 5; y <= 6; ++y) {
            EXPECT_EQ(t(x, y, 0).AreaType, AreaType::Bridge) << x << "," << y;
            EXPECT_EQ(t(x, y, 1).TileType, TileType::EMPTY);
        }
    EXPECT_EQ(t(17, 5, 0).TileAreaType, TileAreaType::Edge) << "the ring around (10, 5) to (17, 7)";
    EXPECT_EQ(t(9, 4, 0).TileAreaType, TileAreaType::Edge);
    EXPECT_EQ(t(12, 7, 0).TileAreaType, TileAreaType::Edge);
    EXPECT_EQ(t(12, 8, 0).TileAreaType, TileAreaType::Edge) << "walls never cover edges";
    EXPECT_EQ(t(12, 9, 0).TileAreaType, TileAreaType::Wall);
    // Cells are 40 / 4 = 10 tiles long, so floor at x 10 to 16 and y 5 to 6 falls into cell (1,
    // 0).
    EXPECT_EQ(step->CellData(1, 0), -1) << "the tunnel's cells";
}

TEST_F(Propagation, OutOfRangeParametersBuildNothing) {
    const struct {
        // Each case spoils one setting of an otherwise usable step, so a refusal can be put down
        // to that setting.
        const char* what;
        std::function<void(GenerateDungeonStructure&)> spoil;
    } cases[] = {
        {"CellCount 0", [](GenerateDungeonStructure& s) { s.CellCount = 0; }},
        {"CellCount too large", [](GenerateDungeonStructure& s) { s.CellCount = 5000; }},
        {"DungeonSize too large",
         [](GenerateDungeonStructure& s) {
             // Only the second side is out of range; 200 would fit the 256-tile map, so testing
             // the first side alone would miss this case.
             s.DungeonSize = {200, 100000};
         }},
        {"negative proposals", [](GenerateDungeonStructure& s) { s.RoomExpansionCount = -1; }},
        {"no builder", [](GenerateDungeonStructure& s) { s.DungeonBuilder = nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto step = RoomPropagationDungeon(false);
        c.spoil(*step);
        // Made anew for each case and before the build, so a message logged for an earlier case
        // cannot satisfy a later one.
        loom::ScopedLogCapture capture;
        Grown g = Grow("spoiled", step);
        EXPECT_TRUE(g.step->Paths().empty());
        // The settings are refused before the first draw, so a build that is turned down does not
        // advance the shared RNG.
        EXPECT_EQ(RNG::CheckCount(), 0);
        bool logged = false;
        for (const auto& r : capture->Records())
            logged |= r.message.find("the dungeon is not built") != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

TEST_F(Propagation, PetalsStayInsideTheirRectangle) {
    Maps::Map map(256, 256, 4, grid);
    auto step = RoomPropagationDungeon(true);
    // The cast is unchecked and holds only because the step was made with petals.
    auto* petal = static_cast<DungeonBuilderSakura*>(step->DungeonBuilder.get());
    petal->DungeonInfo = step.get();
    RNG::Set("petal");
    const RoomInfo room(1, {40, 40}, 12, 10);
    const auto outline = petal->GetShapeVertices(room);
    EXPECT_EQ(RNG::CheckCount(), 3);
    EXPECT_GE(outline.size(), 24u);
    EXPECT_LT(outline.size(), 40u);
    EXPECT_TRUE(DungeonBuilderSakura::IsPointInShape({1, 1}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    EXPECT_FALSE(DungeonBuilderSakura::IsPointInShape({5, 1}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}));

    Grown g = Grow("petal-room", RoomPropagationDungeon(true));
    const Maps::TileGrid& t = *g.map->MainArea().TileData;
    // Borrowed pointers, valid while g keeps the step and its paths. The first room appears once
    // per chain, which does no harm to the search below.
    std::vector<const RoomInfo*> rooms;
    for (const auto& path : g.step->Paths())
        for (const auto& r : path) rooms.push_back(r.get());
    for (int32_t x = 0; x < 256; ++x)
        for (int32_t y = 0; y < 256; ++y) {
            const AreaType a = t(x, y, 0).AreaType;
            // Only room floor is held to the rectangles; bridges and the rings of edges and walls
            // lie outside them by design.
            if (a != AreaType::NormalRoom && a != AreaType::EntryRoom) continue;
            bool inside = false;
            for (const RoomInfo* r : rooms)
                inside |= x >= r->Left() && x <= r->Right() && y >= r->Bottom() && y <= r->Top();
            EXPECT_TRUE(inside) << x << "," << y;
        }
}

}  // namespace
}  // namespace Quillmoor::DungeonGeneration
