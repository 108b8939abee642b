// The path-finding grid step on a host and a client: one grid per map area
// on the host, set up one area a frame, with the nodes above no ground,
// walls and edges closed; none on the client, whose path-finding and local
// avoidance are off.

#include <gtest/gtest.h>

#include "dungeons/DungeonSteps.h"
#include "dungeons/rooms/GenerateSecretBaseOutsideMap.h"
#include "dungeons/tests/TwoPeers.h"
#include "maps/pathfinding/SetupAStarStep.h"

namespace Quillmoor::DungeonGeneration {
namespace {

using Maps::TileAreaType;
using Maps::TileType;
using Testing::TwoPeers;

struct PathGrids : TwoPeers {
    // A 40 × 30 ground area with one edge tile and a wall column, and the
    // secret base beside it (no dungeon: no entrance).
    void BuildMap(size_t i) {
        auto in = devices.Enter(i);
        Testing::Peer& p = peers[i];
        p.map = std::make_unique<Maps::Map>(40, 30, 4, p.grid);
        Maps::TileGrid& t = *p.map->MainArea().TileData;
        for (int32_t x = 0; x < 40; ++x)
            for (int32_t y = 0; y < 30; ++y) t(x, y, 0).TileType = TileType::Ground;
        t(10, 10, 0).TileAreaType = TileAreaType::Edge;
        for (int32_t y = 0; y < 30; ++y) t(30, y, 0).TileAreaType = TileAreaType::Wall;
        Maps::Models::GameContext::SetCurrentMap(p.map.get());
        room = ShippedRoom("SecretBaseRoom.json");
        base._roomDataSO = room.get();
        base._teleportZone = Testing::kTeleportZone;
        base._zoneTriggerSendMessage = Testing::kZoneTrigger;
        CreateDungeonSectionGroups::SectionGroups = {};
        base.GenerateSecretBase(*p.map);
    }
    std::shared_ptr<Maps::RoomDataSO> room;
    GenerateSecretBaseOutsideMap base;
};

TEST_F(PathGrids, TheHostGetsAGridPerAreaOneAFrameAndTheClientNone) {
    BuildMap(kHost);
    BuildMap(kClient);
    Maps::SetupAStarStep step;
    loom::RoutineHandle run;
    {
        auto in = devices.Enter(kHost);
        run = peers[kHost].host->StartCoroutine(step.ExecuteStep(nullptr, {}));
    }
    auto& system = *peers[kHost].pathfinding;
    ASSERT_EQ(system.graphs().size(), 1u) << "the main area at once";
    devices.RunDeviceFrames(kHost, 1);
    ASSERT_EQ(system.graphs().size(), 2u) << "the secret base a frame later";
    devices.RunDeviceFrames(kHost, 2);
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(system.pendingWorkItems(), 0u);

    const loom::pathfinding::GridGraph& main = *system.graphs()[0];
    EXPECT_EQ(main.width(), 88);
    EXPECT_EQ(main.depth(), 68);
    EXPECT_EQ(main.nodeCount(), 88 * 68);
    EXPECT_FLOAT_EQ(main.nodeSize(), 0.35355338f);
    EXPECT_EQ(main.center(), peers[kHost].map->MainArea().TileData->operator()(20, 15, 0).WorldPosition);
    const loom::pathfinding::GridGraph& second = *system.graphs()[1];
    EXPECT_EQ(second.width(), 8 * 2 + 8);
    EXPECT_EQ(second.depth(), 6 * 2 + 8);

    // Walkable exactly above ground that is neither wall nor edge; the border
    // of four nodes lies beyond the tiles.
    int walkable = 0, aboveEdge = 0, aboveWall = 0;
    const Maps::Map& map = *peers[kHost].map;
    for (int32_t z = 0; z < main.depth(); ++z)
        for (int32_t x = 0; x < main.width(); ++x) {
            const loom::pathfinding::GridNode& n = *main.GetNode(x, z);
            Maps::ConstTilePtr tile = map.GetTileByWorldPosition(n.position(), Maps::MainMapAreaId);
            const bool open = tile && tile->TileType == TileType::Ground &&
                              tile->TileAreaType != TileAreaType::Wall &&
                              tile->TileAreaType != TileAreaType::Edge;
            EXPECT_EQ(n.walkable(), open) << x << "," << z;
            walkable += n.walkable();
            if (tile && tile->TileAreaType == TileAreaType::Edge) ++aboveEdge;
            if (tile && tile->TileAreaType == TileAreaType::Wall) ++aboveWall;
            if (x < 2 || z < 2 || x >= main.width() - 2 || z >= main.depth() - 2) {
                EXPECT_FALSE(tile) << x << "," << z;
            }
        }
    EXPECT_GT(aboveEdge, 0);
    EXPECT_GT(aboveWall, 0);
    EXPECT_GT(walkable, 4 * 40 * 30 * 9 / 10);
    // The secret base's floor is reached through its own cells.
    int baseWalkable = 0;
    for (const auto& n : system.graphs()[1]->nodes()) baseWalkable += n.walkable();
    EXPECT_GT(baseWalkable, 0);

    loom::RoutineHandle clientRun;
    {
        auto in = devices.Enter(kClient);
        clientRun = peers[kClient].host->StartCoroutine(step.ExecuteStep(nullptr, {}));
    }
    EXPECT_FALSE(clientRun.IsRunning()) << "a client ends at once";
    EXPECT_TRUE(peers[kClient].pathfinding->graphs().empty());
    EXPECT_FALSE(peers[kClient].pathfinding->enabled());
    EXPECT_FALSE(peers[kClient].pathfinding->localAvoidance());
}

}  // namespace
}  // namespace Quillmoor::DungeonGeneration
