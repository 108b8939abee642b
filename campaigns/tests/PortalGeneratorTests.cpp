// Where the exit portal goes: the border cell opposite a player, the ring
// order of the search, the tests a cell must pass and the session's memory.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "campaigns/portals/MapPortalTerrain.h"
#include "campaigns/portals/PortalGenerator.h"
#include "maps/model/Map.h"
#include "missions/SetupSteps.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/Devices.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Campaigns::testing {
namespace {

// The expected cells lie where the line from the player through the middle of the map meets the
// far border. For (35, 30) on 41 x 41 the middle is (20, 20) and the step is (-15, -10); x reaches
// 0 after 4/3 steps, where y is 20 - 13.3 = 6.7, rounded to 7. A player exactly in the middle
// gives no direction, and the expected cell is then on the high-x side.
TEST(PortalGenerator, OppositeBorderCells) {
    struct Case {
        int width, depth, px, py, ox, oy;
    } cases[] = {
        {41, 41, 5, 20, 40, 20}, {41, 41, 20, 20, 40, 20}, {41, 41, 0, 0, 40, 40},  {41, 41, 35, 30, 0, 7},
        {41, 21, 10, 0, 30, 20}, {41, 21, 30, 15, 0, 0},   {100, 80, 99, 79, 0, 0},
    };
    for (const Case& c : cases) {
        const loom::Vector2Int o = GetOppositeCoordinate(c.px, c.py, c.width, c.depth);
        EXPECT_EQ(std::make_pair(o.x, o.y), std::make_pair(c.ox, c.oy))
            << c.width << " x " << c.depth << " player (" << c.px << ", " << c.py << ")";
    }
}

// A ring holds the cells whose x and y distances add up to r, which gives 4r cells for r above
// zero. The order matters because the search takes the first cell that passes.
TEST(PortalGenerator, RingsRunWestThenPlusYEastAndMinusY) {
    using Cells = std::vector<std::pair<int, int>>;
    auto ring = [](int r) {
        Cells cells;
        for (auto c : RingCells(10, 10, r)) cells.emplace_back(c.x, c.y);
        return cells;
    };
    EXPECT_TRUE(ring(0).empty()) << "the start cell itself is never a candidate";
    EXPECT_EQ(ring(1), (Cells{{9, 10}, {10, 11}, {11, 10}, {10, 9}}));
    const Cells two = ring(2);
    ASSERT_EQ(two.size(), 8u);
    // Three cells are enough to show the walk: it starts at the west tip and climbs diagonally to
    // the +y tip.
    EXPECT_EQ(Cells(two.begin(), two.begin() + 3), (Cells{{8, 10}, {9, 11}, {10, 12}}));
}

// A map whose cells are their own world positions (z − 2 aside), free ground
// everywhere; only the listed cells have room, and blocked ones no path.
class FakeTerrain final : public IExitPortalTerrain {
public:
    // Cells where a portal block fits, provided the block also stays inside width and depth.
    std::set<std::pair<int, int>> rooms;
    std::set<std::pair<int, int>> noPath;
    std::optional<loom::Vector3Int> fallback;
    // Records the order in which cells are tested for room; mutable because the interface's query
    // is const.
    mutable std::vector<std::pair<int, int>> roomTests;
    int width = 0, depth = 0;

    loom::Vector3Int WorldToCell(loom::Vector3 p) const override {
        // The casts cut off fractions, which loses nothing here since the tests use whole
        // coordinates.
        return {static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z)};
    }
    loom::Vector3 CellToWorld(loom::Vector3Int c) const override {
        return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
    }
    bool IsOccupied(loom::Vector3Int) const override { return false; }
    bool IsGroundBelow(loom::Vector3Int) const override { return true; }
    bool IsAreaValid(int w, int d, loom::Vector3Int c) const override {
        // Noted before the answer is worked out, so refused cells appear in the record too.
        roomTests.emplace_back(c.x, c.y);
        // Room needs the whole block inside the area.
        return c.x + w <= width && c.y + d <= depth ? rooms.count({c.x, c.y}) > 0 : false;
    }
    std::optional<loom::Vector3Int> TryFindValidArea(int, int, int) const override { return fallback; }
    std::optional<PortalPathNode> NearestNode(loom::Vector3 p) const override {
        // Every position gets a walkable node in the same area, which leaves the noPath set as the
        // one thing that can make a cell unreachable.
        return PortalPathNode{p, true, 1};
    }
    std::optional<PortalPathNode> NearestWalkableNodeInArea(loom::Vector3 p, uint32_t) const override {
        return PortalPathNode{p, true, 1};
    }
    bool IsPathPossible(const PortalPathNode& portal, const PortalPathNode&) const override {
        // Looks at the portal's end alone; the other node plays no part in the answer.
        return !noPath.count({static_cast<int>(portal.position.x), static_cast<int>(portal.position.y)});
    }
};

struct PortalGeneratorFixture : ::testing::Test {
    // Declared first, so it is built before the other members and destroyed after them.
    loom::Engine engine{loom::ManualClockOptions()};
    FakeTerrain terrain;
    PortalGenerator* generator = nullptr;
    loom::GameObject* portal = nullptr;
    void Make(int width, int depth, loom::Vector3 player) {
        // The placed portal is remembered in static state. Without this reset, Init could put back
        // a portal from an earlier test instead of leaving the search to this one.
        PortalGenerator::Server_OnGameSessionStart();
        terrain.width = width;
        terrain.depth = depth;
        portal = loom::GameObject::Create("Portal");
        generator = loom::GameObject::Create("Generator")->AddComponent<PortalGenerator>();
        generator->portal = portal;
        // A fixed position in place of a random one makes the opposite border cell, and with it
        // the whole search, predictable.
        generator->randomPlayerPosition = [player] { return player; };
        generator->playerSpawnPositions = [] { return std::vector<loom::Vector3>{{1, 1}, {2, 2}}; };
        // Comes last because Init may already move the portal object when the session remembers a
        // place, so the field has to be set by then.
        generator->Init(&terrain, width, depth);
    }
};

// The search starts at (40, 20). Ring 5 reaches (35, 20), which has room but no path. Ring 6
// begins at its west tip (34, 20), which passes, ahead of (34, 18) on ring 8 and (30, 20) on ring
// 10.
TEST_F(PortalGeneratorFixture, TheNearestPassingCellToTheOppositeBorderWins) {
    Make(41, 41, {5, 20, 0});  // opposite (40, 20)
    terrain.rooms = {{30, 20}, {34, 20}, {35, 20}, {34, 18}};
    terrain.noPath = {{35, 20}};
    const loom::Vector3 at = generator->Server_GeneratePortal();
    EXPECT_EQ(std::make_pair(at.x, at.y), std::make_pair(34.0f, 20.0f))
        << "(35, 20) is unreachable; (34, 20) comes before (34, 18) in ring order";
    // The portal's height is fixed, whatever layer the chosen cell is on.
    EXPECT_FLOAT_EQ(at.z, 0.5f);
    EXPECT_EQ(portal->transform()->position(), at);
    EXPECT_FALSE(std::count(terrain.roomTests.begin(), terrain.roomTests.end(), std::make_pair(40, 20)))
        << "the border cell itself is not tested";
}

// From (0, 0) to (4, 4) is 4 + 4 = 8 steps, the largest ring a 5 x 5 map can need. A search that
// stopped at the map's width would miss it.
TEST_F(PortalGeneratorFixture, TheFarthestCornerIsStillSearched) {
    Make(5, 5, {4, 4, 0});                // opposite (0, 0); the far corner lies on the last ring
    // Only the fake's limits grow, so that a block at (4, 4) is not refused for reaching past the
    // edge. The generator still searches the 5 x 5 area it was given in Init.
    terrain.width = terrain.depth = 100;  // room everywhere for the table of this test
    terrain.rooms = {{4, 4}};
    const loom::Vector3 at = generator->Server_GeneratePortal();
    EXPECT_EQ(std::make_pair(at.x, at.y), std::make_pair(4.0f, 4.0f));
}

// With the player at (0, 0) the search starts at (40, 40). That cell is skipped as the start, and
// (35, 35) has room but no path, so no cell passes and the fallbacks are tried in turn.
TEST_F(PortalGeneratorFixture, WithoutAPassingCellTheFallbackAreaOrThePlaceAnywayIsUsed) {
    Make(41, 41, {0, 0, 0});
    terrain.rooms = {{40, 40}, {35, 35}};  // blocks reaching past the last row or column have no room
    terrain.noPath = {{35, 35}};
    terrain.fallback = loom::Vector3Int{7, 8, 2};
    loom::Vector3 at = generator->Server_GeneratePortal();
    EXPECT_EQ(std::make_pair(at.x, at.y), std::make_pair(7.0f, 8.0f));
    // With no fallback area left, a second call on the same generator searches again and settles
    // for the cell that had room.
    terrain.fallback.reset();
    at = generator->Server_GeneratePortal();
    EXPECT_EQ(std::make_pair(at.x, at.y), std::make_pair(35.0f, 35.0f))
        << "the last cell with room, though unreachable";
}

TEST_F(PortalGeneratorFixture, APortalPlacedThisSessionComesBackOnTheNextMapAndEachDeviceKeepsItsOwn) {
    Make(41, 41, {0, 0, 0});
    // The requested z of 7 is replaced by the fixed height of 0.5, and that is also what comes
    // back later.
    generator->Server_GeneratePortalAtPosition({12, 13, 7});
    EXPECT_EQ(portal->transform()->position(), loom::Vector3(12, 13, 0.5f));
    auto* again = loom::GameObject::Create("Portal2");
    auto* rebuilt = loom::GameObject::Create("Generator2")->AddComponent<PortalGenerator>();
    rebuilt->portal = again;
    // This generator is given no player callbacks and is never asked to generate; Init alone moves
    // the new portal object to the remembered place.
    rebuilt->Init(&terrain, 41, 41);
    EXPECT_EQ(again->transform()->position(), loom::Vector3(12, 13, 0.5f)) << "no new search";
    {
        // The devices live in this block alone, so the checks after it run against the first
        // session again.
        loom::testing::Devices devices(1);
        auto in = devices.Enter(0);
        EXPECT_FALSE(PortalGenerator::Server_IsSpawned()) << "another device has its own session";
    }
    // Ends the session explicitly, so the static memory does not reach the next test.
    PortalGenerator::Server_OnGameSessionStart();
    EXPECT_FALSE(PortalGenerator::Server_IsSpawned());
}

// Over a built map: cells read the main area's layer z / 2, with ground one
// layer below and anything outside the map taken; a path needs one walkable
// area; the round's set-up step reaches the latest generator, which puts a
// portal placed this session back on the new map.
TEST(MapPortalTerrain, TheMapAnswersTheCellQuestionsAndTheRoundHandsItOver) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
    Maps::Map map(8, 8, 2, grid);
    Maps::TileGrid& tiles = *map.MainArea().TileData;
    // One column is prepared: ground on layer 0 and a free cell on layer 1 above it. The rest of
    // the map keeps its default tiles, which read as taken and without ground.
    tiles(3, 3, 0).TileType = Maps::TileType::Ground;
    tiles(3, 3, 1).CellValidSize = 1;
    MapPortalTerrain terrain(map, nullptr);
    struct Case {
        loom::Vector3Int cell;
        bool occupied;
        bool groundBelow;
    };
    // Halving z drops the remainder, so z 2 and z 3 both read layer 1. At z 0 the cell is the
    // ground tile itself, and there is no layer below it to stand on. The last two cases lie just
    // outside the map in x.
    for (const Case c :
         {Case{{3, 3, 2}, false, true}, Case{{3, 3, 3}, false, true}, Case{{4, 3, 2}, true, false},
          Case{{3, 3, 0}, true, false}, Case{{8, 3, 2}, true, false}, Case{{-1, 3, 2}, true, false}}) {
        EXPECT_EQ(terrain.IsOccupied(c.cell), c.occupied) << c.cell.ToString();
        EXPECT_EQ(terrain.IsGroundBelow(c.cell), c.groundBelow) << c.cell.ToString();
    }
    EXPECT_FALSE(terrain.NearestNode({3, 3, 0}).has_value()) << "no graph, no node";
    // Positions are left at their defaults because the answer depends on the walkable flags and
    // the area numbers.
    EXPECT_TRUE(terrain.IsPathPossible({{}, true, 2}, {{}, true, 2}));
    EXPECT_FALSE(terrain.IsPathPossible({{}, true, 2}, {{}, true, 3}));
    EXPECT_FALSE(terrain.IsPathPossible({{}, false, 2}, {{}, true, 2}));
    EXPECT_FALSE(terrain.IsPathPossible({{}, true, 0}, {{}, true, 0})) << "area 0 is no area";

    PortalGenerator::Server_OnGameSessionStart();
    FakeTerrain fake;
    auto* first = loom::GameObject::Create("Generator")->AddComponent<PortalGenerator>();
    first->portal = loom::GameObject::Create("Portal");
    first->Init(&fake, 41, 41);
    // Stores a place in the session through the first generator; the second one has to pick it up
    // later.
    first->Server_GeneratePortalAtPosition({5, 6, 7});
    auto* next = loom::GameObject::Create("Generator2")->AddComponent<PortalGenerator>();
    next->portal = loom::GameObject::Create("Portal2");
    // The generator created last is the current one, and it is the one the set-up step will
    // address.
    ASSERT_EQ(Missions::IPortalGenerator::Current.get(), next);
    Missions::SetupPortalStep step;
    // Neither a map nor a terrain is given to the second generator here, so whatever it needs has
    // to come from the step and the current map.
    Maps::Models::GameContext::SetCurrentMap(&map);
    bool ended = false;
    // The step reports its end through a callback that is itself a coroutine. It writes to a local
    // by reference, so the frames that run it must pass before the test returns.
    next->StartCoroutine(step.ExecuteStep(nullptr, [&ended](bool) -> loom::Routine {
        ended = true;
        co_return;
    }));
    engine.RunFrames(3);
    EXPECT_TRUE(ended);
    // The context holds a plain pointer to a local map, so it is cleared before the map goes out
    // of scope.
    Maps::Models::GameContext::SetCurrentMap(nullptr);
    EXPECT_EQ(next->portal->transform()->position(), loom::Vector3(5, 6, 0.5f));
    loom::GameObject::Destroy(next->gameObject());
    // Destruction takes effect over the following frames; after that the current generator must be
    // empty and not point at a dead object.
    for (int i = 0; i < 2; ++i) engine.RunFrame();
    EXPECT_EQ(Missions::IPortalGenerator::Current.get(), nullptr);
    PortalGenerator::Server_OnGameSessionStart();
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
