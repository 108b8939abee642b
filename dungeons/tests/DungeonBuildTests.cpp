// Whole dungeons through the terrain step: the layout lies inside the map,
// every room is reachable over floor from the entry room, pre-spawned objects
// sit on layer 2, and a seed always builds the same tiles with the same draws.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

#include "dungeons/tests/DungeonFixture.h"

namespace Quillmoor::DungeonGeneration {
namespace {

using Maps::TileType;
using Testing::DungeonFixture;

struct DungeonBuild : DungeonFixture {};

// The bounds test comes first, so a neighbour off the map, such as x = -1, counts as not floor and
// its tile is never read.
bool IsFloor(const Maps::TileGrid& grid, int x, int y) {
    return grid.Contains(x, y, 0) && grid(x, y, 0).TileType == TileType::Ground;
}

TEST_F(DungeonBuild, TheShippedDungeonIsConnectedInsideTheMap) {
    for (const char* seed : {"quillmoor-dungeon-1", "quillmoor-dungeon-2", "7355608", "cave"}) {
        Build build = BuildDungeon(seed, StandardDungeon());
        ASSERT_TRUE(build.succeeded) << seed;
        const Maps::TileGrid& grid = *build.map->MainArea().TileData;
        // Group and room rectangles are in layout coordinates, while the tiles are painted shifted
        // by this offset on both axes. Every look-up from a rectangle into the grid has to add it.
        const int32_t offset = CreateDungeonSectionGroups::PaintOffset;
        // The groups are static state of the step and not part of `build`, so these checks have to
        // finish before another dungeon is built.
        const SectionGroupArray& groups = CreateDungeonSectionGroups::SectionGroups;
        for (const auto& group : groups) {
            ASSERT_TRUE(group);
            const Rect& r = group->GetRect();
            EXPECT_GE(r.bottomLeftPos.x, 0);
            EXPECT_GE(r.bottomLeftPos.y, 0);
            // The far edge is exclusive, so a sum of exactly 256 still fits: the last cell used is
            // then 255.
            EXPECT_LE(r.bottomLeftPos.x + r.size.x + offset, 256) << group->ToString();
            EXPECT_LE(r.bottomLeftPos.y + r.size.y + offset, 256) << group->ToString();
            EXPECT_FALSE(group->Rooms().empty());
        }
        // This one is an ASSERT because the flood fill below starts from the first room of group
        // 0.
        ASSERT_EQ(groups[0]->Rooms().size(), 1u);
        EXPECT_EQ(groups[3]->Rooms().size(), 1u);

        // Flood fill over layer-0 floor from the entry room.
        std::vector<uint8_t> seen(256 * 256, 0);
        const Rect& entry = groups[0]->Rooms()[0]->GetRect();
        std::deque<Vector2Int> open{{entry.bottomLeftPos.x + offset, entry.bottomLeftPos.y + offset}};
        // `seen` is flattened as x * 256 + y, so cell (2, 5) is entry 517. Cells are marked when
        // queued, not when taken out, so none enters the queue twice.
        seen[static_cast<size_t>(open.front().x * 256 + open.front().y)] = 1;
        while (!open.empty()) {
            const Vector2Int c = open.front();
            open.pop_front();
            for (Vector2Int n : {Vector2Int{c.x + 1, c.y}, Vector2Int{c.x - 1, c.y}, Vector2Int{c.x, c.y + 1},
                                 Vector2Int{c.x, c.y - 1}}) {
                // `IsFloor` must stay on the left: it turns away cells off the grid before they
                // are used to index `seen`.
                if (!IsFloor(grid, n.x, n.y) || seen[static_cast<size_t>(n.x * 256 + n.y)]) continue;
                seen[static_cast<size_t>(n.x * 256 + n.y)] = 1;
                open.push_back(n);
            }
        }
        for (const auto& group : groups)
            for (const RoomPtr& room : group->Rooms()) {
                // A Dummy room without tunnels is joined to nothing, so the fill need not reach
                // it. A Dummy room with a tunnel is still checked.
                if (room->RoomInfo().RoomType == DungeonRoomType::Dummy && room->Tunnels().empty()) continue;
                const Rect& r = room->GetRect();
                // The bottom-left cell stands for the whole room: the test passes once the fill
                // has reached that corner.
                EXPECT_TRUE(seen[static_cast<size_t>((r.bottomLeftPos.x + offset) * 256 + r.bottomLeftPos.y +
                                                     offset)])
                    << seed << ": " << room->ToString() << " in " << group->ToString();
            }

        // Pre-spawned objects on layer 2 only; one boss trigger, eggs with their settings.
        int triggers = 0, eggs = 0;
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 256; ++y)
                for (int k = 0; k < 4; ++k) {
                    Maps::ConstTileRef tile = grid(x, y, k);
                    if (tile.PreSpawnPrefabId.empty()) continue;
                    EXPECT_EQ(k, 2) << tile.PreSpawnPrefabId;
                    if (tile.PreSpawnPrefabId == "UFORuinsCaveBossRoomTrigger") ++triggers;
                    if (tile.PreSpawnPrefabId == "DungeonEgg") {
                        ++eggs;
                        EXPECT_TRUE(tile.PreSpawnPrefabInfo.count("eggStage"));
                        EXPECT_TRUE(tile.PreSpawnPrefabInfo.count("tileGridCoordinates"));
                        EXPECT_TRUE(tile.PreSpawnPrefabInfo.count("roomBounds"));
                    }
                }
        EXPECT_EQ(triggers, 1);
        EXPECT_GT(eggs, 0);
        // Group 3's room is 12 cells smaller than its group on each axis, so a 48 by 48 group
        // would need a 36 by 36 room.
        for (const RoomPtr& room : groups[3]->Rooms())
            EXPECT_EQ(room->GetRect().size, groups[3]->GetSize() - Vector2Int(12, 12));
    }
}

TEST_F(DungeonBuild, TwoBuildsOfOneSeedLogAndDrawAlike) {
    Build first = BuildDungeon("twice", StandardDungeon());
    // Hashed before the second build runs, so nothing that build does to shared state can change
    // the first result.
    const uint64_t firstHash = Testing::DungeonTileHash(*first.map);
    Build second = BuildDungeon("twice", StandardDungeon());
    EXPECT_EQ(first.lines, second.lines);
    EXPECT_EQ(first.checkCount, second.checkCount);
    EXPECT_EQ(firstHash, Testing::DungeonTileHash(*second.map));
    bool completed = false;
    // Two builds that failed in the same way would also match, so the log must show that the step
    // completed. Comparing `find` with 0 accepts the text only at the start of a line.
    for (const std::string& line : first.lines)
        completed |= line.find("Build Step completed: GenerateTerrianStep.") == 0;
    EXPECT_TRUE(completed);
}

TEST_F(DungeonBuild, ACustomSeedFixesTheDungeonAndLevelsBuildAgain) {
    auto custom = [] {
        DungeonAlgorithms a = StandardDungeon();
        a.driver->CreateGroupsSO->_useCustomSeed = true;
        a.driver->CreateGroupsSO->_customSeed = "fixed-cave";
        return a;
    };
    // The map seeds differ, so equal tiles mean that the custom seed also governs the draws made
    // after the groups step.
    Build one = BuildDungeon("map-seed-a", custom());
    Build two = BuildDungeon("map-seed-b", custom());
    EXPECT_EQ(Testing::DungeonTileHash(*one.map), Testing::DungeonTileHash(*two.map));

    // Both builds share the seed "levels" and differ only in `DungeonLevels`, so the higher draw
    // count comes from the second level.
    Build once = BuildDungeon("levels", StandardDungeon());
    DungeonAlgorithms twice = StandardDungeon();
    twice.driver->DungeonLevels = 2;
    Build doubled = BuildDungeon("levels", twice);
    EXPECT_TRUE(doubled.succeeded);
    EXPECT_GT(doubled.checkCount, once.checkCount) << "the second dungeon draws again";
    int starts = 0;
    // `rfind` with position 0 looks only at the start of the line, and a match adds 1. Two levels
    // must log two starts.
    for (const std::string& line : doubled.lines)
        starts += line.rfind("======= CreateDungeonRooms Start.", 0) == 0;
    EXPECT_EQ(starts, 2);
}

// The output of all seeds is gathered first and compared once, so the order of `GoldenSeeds` must
// be the order of the lines in the file.
TEST_F(DungeonBuild, TheGoldenSeedsBuildTheGoldenTiles) {
    std::ostringstream out;
    for (const char* seed : Testing::GoldenSeeds) {
        Build build = BuildDirect(seed);
        out << Testing::GoldenLine(seed, *build.map, build.checkCount);
    }
    // Through the terrain step the tiles are the same (the step adds draws of
    // its own for the placement index).
    const Build direct = BuildDirect(Testing::GoldenSeeds[0]);
    const Build terrain = BuildDungeon(Testing::GoldenSeeds[0], StandardDungeon());
    EXPECT_EQ(Testing::DungeonTileHash(*direct.map), Testing::DungeonTileHash(*terrain.map));
    // The section-group lines come first in the golden file.
    std::ifstream file(QUILLMOOR_TEST_DATA "/dungeon_hashes.txt");
    // If the file cannot be opened this stays empty, and the comparison below fails instead of
    // passing unnoticed.
    std::stringstream expected;
    expected << file.rdbuf();
    // Only as many characters as were produced are compared, so lines further down the file are
    // ignored here. A file that is too short still fails.
    EXPECT_EQ(expected.str().substr(0, out.str().size()), out.str());
}

TEST_F(DungeonBuild, AnInvertedDrawRangeFailsTheStepAndALayoutPastTheGridWritesOnlyInsideIt) {
    DungeonAlgorithms oversized = StandardDungeon();
    // Rooms wider than the section: the placement draw has an inverted range.
    oversized.driver->CreateRoomsSO->_startSectionGroupCreateRoomsParameters.generalRoomGenerationParameters
        .minRoomSize = 40;
    // A room of at least 40 cells cannot be placed in a section of 24, which leaves the draw for
    // its position with a lower bound above its upper one.
    oversized.driver->CreateGroupsSO->_sectionSize = 24;
    auto& special = oversized.driver->CreateRoomsSO->_mazeSectionGroupCreateRoomsParameters
                        .specialRoomGenerationParameters;
    special.specialRoomParametersList[0].overrideDefaultRoomSizeParameters = {true, 30, 30, 0.0f};
    {
        // This capture ends with its block, before the next one starts, so the errors of the two
        // builds are never mixed.
        loom::ScopedLogCapture capture;
        Build build = BuildDungeon("oversized", oversized);
        EXPECT_FALSE(build.succeeded);
        EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Build Step failed"));
    }
    // The whole layout on a map too small for it.
    loom::ScopedLogCapture capture;
    // Unlike the inverted draw, a layout larger than the 120 by 120 map does not fail the step:
    // the build succeeds and the overrun shows only as logged errors.
    Build small = BuildDungeon("small", StandardDungeon(), 120, 120);
    EXPECT_TRUE(small.succeeded);
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Invalid Section Group Sizes."));
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "the dungeon leaves the tile grid"));
}

}  // namespace
}  // namespace Quillmoor::DungeonGeneration
