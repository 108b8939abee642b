// Tunnels, rooms and room types, painting, section groups and the room
// selection rules.

#include <gtest/gtest.h>

#include "dungeons/tests/DungeonFixture.h"

namespace Quillmoor::DungeonGeneration {
namespace {

using Common::Services::RNG;
using Maps::AreaType;
using Maps::TileAreaType;
using Maps::TileType;
using Testing::DungeonFixture;

// Builds a bare room without running any group placement: the rectangle is set directly, the
// height is 4 and the floor sits at layer 0. The section goes only into the spawn info and does
// not move the rectangle. Tunnels below take raw pointers from the result, so the RoomPtr must
// stay in scope while they are used.
RoomPtr RoomAt(Rect rect, Vector2Int section = {0, 0}, DungeonSectionGroup* group = nullptr) {
    auto room = std::make_shared<DungeonRoom>(group, std::make_shared<SpawnRoomInfo>(section, false, false));
    room->MutableRect() = rect;
    room->SetHeightAndBottomZPosition(4, 0);
    return room;
}

TEST(DungeonTunnels, EndsWidthsAndShapesFollowTheRooms) {
    loom::ScopedLogCapture capture;
    for (int seed = 0; seed < 12; ++seed) {
        // Seeding also restarts the draw counter. The second tunnel in this loop draws too, yet
        // the next pass again expects exactly 3 after its first tunnel.
        RNG::Set("tunnel-" + std::to_string(seed));
        RoomPtr head = RoomAt(Rect({5, 0}, {5, 6})), tail = RoomAt(Rect({20, 2}, {5, 6}));
        DungeonTunnel bent(head.get(), tail.get(), Side::Right, 3, 2, 2);
        EXPECT_EQ(RNG::CheckCount(), 3) << "two end offsets and one shape";
        // The head room covers x 5 to 9 and the tail starts at x 20, so the ends lie in the first
        // free columns, 10 and 19. With 6 rows and a width of 3, the start row may be 0 to 2 cells
        // above the room's bottom row.
        EXPECT_EQ(bent.HeadPos().x, 10);
        EXPECT_GE(bent.HeadPos().y, 0);
        EXPECT_LE(bent.HeadPos().y, 2);
        EXPECT_EQ(bent.TailPos().x, 19);
        EXPECT_GE(bent.TailPos().y, 2);
        EXPECT_LE(bent.TailPos().y, 4);
        ASSERT_EQ(bent.SubTunnels().size(), 3u);
        // The first piece starts at x 12 to 14, not at the head end at x 10, so the list does not
        // run from head to tail. Code that needs the ends should use HeadPos and TailPos.
        EXPECT_GE(bent.SubTunnels()[0].bottomLeftPos.x, 12);
        EXPECT_LE(bent.SubTunnels()[0].bottomLeftPos.x, 14);

        // Only columns 10 to 15 are free here, and the gap error checked after the loop goes with
        // falling back to one straight piece, 6 long and 3 wide. It has to touch both rooms: they
        // share rows 2 to 5, so a 3-wide piece can start at row 2 or 3.
        RoomPtr near = RoomAt(Rect({16, 2}, {5, 6}));
        DungeonTunnel straight(head.get(), near.get(), Side::Right, 3, 2, 2);
        ASSERT_EQ(straight.SubTunnels().size(), 1u);
        EXPECT_EQ(straight.SubTunnels()[0].size, Vector2Int(6, 3));
        EXPECT_GE(straight.SubTunnels()[0].bottomLeftPos.y, 2);
        EXPECT_LE(straight.SubTunnels()[0].bottomLeftPos.y, 3);
    }
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Horizontal gap too small!."));

    // A room as tall as the tunnel is wide leaves one place, still one draw.
    RNG::Set("slack");
    // The draw count must not depend on the room size. If a fixed position skipped its draw, the
    // results that follow it under the same seed would shift.
    RoomPtr low = RoomAt(Rect({0, 4}, {3, 3})), far = RoomAt(Rect({30, 4}, {3, 3}));
    DungeonTunnel exact(low.get(), far.get(), Side::Right, 3, 2, 2);
    EXPECT_EQ(exact.HeadPos().y, 4);
    EXPECT_EQ(RNG::CheckCount(), 3);

    // Widths narrow to the thinner room; below the minimum an error is logged.
    capture->Clear();
    // For a tunnel going up, the width is measured along x, so the limit is min(6, 4, 7) = 4. That
    // satisfies a minimum of 2.
    RoomPtr thin = RoomAt(Rect({0, 0}, {4, 5})), wide = RoomAt(Rect({0, 30}, {7, 5}));
    EXPECT_EQ(DungeonTunnel(thin.get(), wide.get(), Side::Top, 6, 2, 2).TunnelWidth(), 4);
    EXPECT_FALSE(capture->Contains(loom::LogLevel::Error, "_tunnelWidth < _minTunnelWidth"));
    // With a minimum of 5 the width still comes out as 4. The error only reports the conflict; the
    // tunnel is neither widened past the room nor dropped.
    EXPECT_EQ(DungeonTunnel(thin.get(), wide.get(), Side::Top, 6, 5, 2).TunnelWidth(), 4);
    EXPECT_TRUE(
        capture->Contains(loom::LogLevel::Error, "_tunnelWidth < _minTunnelWidth! Consider increasing"));
    // The generator is shared static state, so the seed set here is dropped before other tests
    // run.
    RNG::Reset();
}

TEST(RoomPainting, ArraysWallsAndTunnelsReachTheGridShiftedByTheOffset) {
    Array3<AreaType> area;
    Array3<TileAreaType> tileArea;
    Array3<TileType> type;
    Array3<int32_t> id;
    // Area and id fill all three layers, while the tile type is written to layer 0 alone and the
    // layers above stay EMPTY.
    RoomGenerationUtility::InitTileArrays(area, tileArea, type, id, {2, 2, 3}, AreaType::EggRoom,
                                          TileAreaType::Normal, TileType::Ground, 7);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 3; ++z) {
                EXPECT_EQ(type(x, y, z), z == 0 ? TileType::Ground : TileType::EMPTY);
                EXPECT_EQ(area(x, y, z), AreaType::EggRoom);
                EXPECT_EQ(id(x, y, z), 7);
            }

    // Walls: only along the top row and the right column, one cell from the floor.
    DungeonSectionGroup egg({DungeonSectionGroupType::Egg, 1, 1, 0.0f}),
        maze({DungeonSectionGroupType::Maze, 1, 1, 0.0f});
    // The same shape is checked for both groups because the group decides the area type of the
    // wall: EggRoom for the egg group, General for the maze.
    for (DungeonSectionGroup* group : {&egg, &maze}) {
        RoomPtr room = RoomAt(Rect({4, 6}, {5, 3}), {0, 0}, group);
        room->CreateRoomWalls();
        // The wall box extends 2 cells past the room on each side: 5 + 4 = 9 by 3 + 4 = 7,
        // starting at (4 − 2, 6 − 2). Wall arrays are indexed from that corner, so the room's own
        // floor is at x 2 to 6 and y 2 to 4 inside the box.
        EXPECT_EQ(room->WallSize, Vector2Int(9, 7));
        EXPECT_EQ(room->WallBottomLeftPos, Vector2Int(2, 4));
        int walls = 0;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 7; ++y) {
                // Row 5 and column 7 are the free cells between floor and wall. The corner (8, 6)
                // counts with the top row, which is why the column stops at y 5 and the total is 8
                // + 5 without a double.
                const bool wall = (y == 6 && x >= 1) || (x == 8 && y >= 1 && y <= 5);
                EXPECT_EQ(room->WallTileAreaTypeArray(x, y, 0) == TileAreaType::Wall, wall) << x << "," << y;
                if (!wall) continue;
                ++walls;
                EXPECT_EQ(room->WallTileTypeArray(x, y, 2), TileType::Prop);
                EXPECT_EQ(room->WallAreaTypeArray(x, y, 0),
                          group == &egg ? AreaType::EggRoom : AreaType::General);
            }
        EXPECT_EQ(walls, 8 + 5);
    }

    Maps::TileGrid grid(40, 40, 4);
    GridWriter writer(&grid, "test");
    RoomPtr room = RoomAt(Rect({4, 6}, {3, 3}));
    // The arrays below are made 4 layers deep by hand, so they must match the room height before
    // anything is painted from them.
    ASSERT_EQ(room->RoomHeight(), 4);
    room->AreaTypeArray = Array3<AreaType>({3, 3, 4}, AreaType::TreasureRoom);
    room->TileAreaTypeArray = Array3<TileAreaType>({3, 3, 4}, TileAreaType::Normal);
    room->TileTypeArray = Array3<TileType>({3, 3, 4}, TileType::Ground);
    room->TileIdArray = Array3<int32_t>({3, 3, 4}, 0);
    // Called for the box size and position that painting needs; two of the arrays it makes are
    // then replaced, so that wall and floor cells overlap. The replacements are 7 × 7 because the
    // box is 3 + 2 · 2 wide.
    room->CreateRoomWalls();
    room->WallTileAreaTypeArray =
        Array3<TileAreaType>({7, 7, 4}, TileAreaType::Wall);  // a wall over the whole box
    room->WallAreaTypeArray = Array3<AreaType>({7, 7, 4}, AreaType::General);
    // Walls go first, because the box also covers the floor and the later write wins. With offset
    // 10 the room starts at (14, 16) and the box at (12, 14), so (14, 16) is claimed by both,
    // while (13, 16) belongs to the wall alone.
    RoomGenerationUtility::PaintWallNow(*room, writer, 10);
    RoomGenerationUtility::PaintRoomNow(*room, writer, 10);
    EXPECT_EQ(grid(14, 16, 0).AreaType, AreaType::TreasureRoom) << "rooms painted after walls win";
    EXPECT_EQ(grid(13, 16, 0).TileAreaType, TileAreaType::Wall);
    EXPECT_FALSE(writer.Reported());

    // Tunnel floors on layer 0; the walls around them open on every layer
    // where they are not empty already; other tiles stay.
    Maps::TileGrid tunnelGrid(30, 30, 3);
    GridWriter tunnelWriter(&tunnelGrid, "test");
    RNG::Set("open");
    // The gap between the rooms is columns 3 and 4, and both rooms are exactly as tall as the
    // tunnel is wide. The floor must therefore be x 3 to 4, y 0 to 2, whatever the seed; on the
    // grid that is x 13 to 14, y 10 to 12.
    RoomPtr a = RoomAt(Rect({0, 0}, {3, 3})), b = RoomAt(Rect({5, 0}, {3, 3}));
    DungeonTunnel tunnel(a.get(), b.get(), Side::Right, 3, 2, 2);
    ASSERT_EQ(tunnel.SubTunnels().size(), 1u);
    // Takes coordinates in room space and adds the same offset of 10 that PaintTunnel gets. The
    // three cells set with it are a filled wall just above the tunnel, a wall that is already
    // empty, and a normal tile beside the tunnel that must survive.
    auto set = [&](int x, int y, int k, TileAreaType ta, TileType t) {
        tunnelGrid(x + 10, y + 10, k).TileAreaType = ta;
        tunnelGrid(x + 10, y + 10, k).TileType = t;
    };
    set(3, 3, 2, TileAreaType::Wall, TileType::Ground);
    set(4, 3, 1, TileAreaType::Wall, TileType::EMPTY);
    set(2, 1, 1, TileAreaType::Normal, TileType::Ground);
    TunnelGenerationUtility::PaintTunnel(tunnel, TileAreaType::Normal, tunnelWriter, 10);
    EXPECT_EQ(tunnelGrid(13, 10, 0).TileType, TileType::Ground);
    EXPECT_EQ(tunnelGrid(14, 12, 0).TileType, TileType::Ground);
    EXPECT_EQ(tunnelGrid(13, 10, 1).TileType, TileType::EMPTY) << "higher layers are not floored";
    EXPECT_EQ(tunnelGrid(13, 13, 2).TileType, TileType::EMPTY);
    EXPECT_EQ(tunnelGrid(14, 13, 1).TileType, TileType::EMPTY);
    EXPECT_EQ(tunnelGrid(12, 11, 1).TileType, TileType::Ground);

    // A layout past the grid writes only inside it, with one error line.
    loom::ScopedLogCapture capture;
    // At offset 10 the room starts at (14, 16) and its walls at (12, 14), so nothing lands on an 8
    // × 8 grid. Both paint calls share one writer, and the single error shows that it reports
    // once, not once per cell or call.
    Maps::TileGrid small(8, 8, 4);
    GridWriter smallWriter(&small, "CreateDungeonRooms");
    RoomGenerationUtility::PaintRoomNow(*room, smallWriter, 10);
    RoomGenerationUtility::PaintWallNow(*room, smallWriter, 10);
    EXPECT_EQ(capture->Count(loom::LogLevel::Error), 1u);
    RNG::Reset();
}

// The section length is a global setting that other tests change to 10 or 24, so it is set again
// in the constructor, before each test body. The parameters are new for each test, since gtest
// builds a new fixture object every time.
struct GroupFixture : DungeonFixture {
    GroupFixture() { DungeonUtility::SetSectionLength(16); }
    CreateDungeonRoomsParameters parameters;
};

TEST_F(GroupFixture, RoomsFindTheNearestNeighboursAndTunnelTopBeforeRight) {
    DungeonSectionGroup group({DungeonSectionGroupType::Maze, 4, 4, 0.0f});
    // 4 × 4 sections of length 16 give 64 cells a side.
    group.SetSize({64, 64});
    group.InitSectionGroupForRoomGeneration(parameters);
    parameters.generalRoomGenerationParameters.gapThreshold = 2;
    std::vector<RoomPtr> rooms;
    // The list is deliberately out of order: in column 0, section (0, 2) comes before (0, 1). A
    // search that took the first match instead of the nearest would link (0, 0) to the wrong room.
    for (Vector2Int cell :
         {Vector2Int{2, 0}, Vector2Int{2, 3}, Vector2Int{0, 0}, Vector2Int{0, 2}, Vector2Int{0, 1}}) {
        auto info = std::make_shared<SpawnRoomInfo>(cell, false, false);
        info->MinRoomSize = info->MaxRoomSize = 8;
        rooms.push_back(group.InitDefaultRoom(info, nullptr));
        Run(group.SpawnRoom(rooms.back()));
    }
    // Neighbours are looked up once the last room has been spawned, so a link can point at a room
    // that comes later in the list, as from rooms[2] to rooms[4].
    Run(group.SetAdjacentRooms());
    EXPECT_EQ(rooms[0]->Neighbour(Side::Top), rooms[1].get()) << "across empty sections";
    EXPECT_EQ(rooms[1]->Neighbour(Side::Bottom), rooms[0].get());
    EXPECT_EQ(rooms[2]->Neighbour(Side::Top), rooms[4].get()) << "the nearest, whatever the list order";
    EXPECT_EQ(rooms[2]->Neighbour(Side::Right), rooms[0].get());

    rooms[2]->RoomInfo().AddTopTunnel();
    rooms[2]->RoomInfo().AddRightTunnel();
    int32_t before = RNG::CheckCount();
    Run(rooms[2]->GenerateTunnels(2, 3, 2));
    // A tunnel constructor cost 3 draws in the tunnel test, so two tunnels explain 6 of the 8
    // draws. The remaining two are one more per tunnel, outside the constructor.
    EXPECT_EQ(RNG::CheckCount() - before, 8);
    // Both rooms hold the same tunnel object, filed under opposite sides. GetTunnels has to filter
    // out the second reference, or it would return 4 here.
    EXPECT_EQ(rooms[4]->Tunnels().at(Side::Bottom), rooms[2]->Tunnels().at(Side::Top));
    EXPECT_EQ(group.GetTunnels().size(), 2u) << "each tunnel once";

    rooms[1]->RoomInfo().AddTopTunnel();    // no room above
    rooms[1]->RoomInfo().AddRightTunnel();  // none to the right either
    before = RNG::CheckCount();
    Run(rooms[1]->GenerateTunnels(2, 3, 2));
    // A flag with no neighbour behind it is skipped before any draw, so a leftover flag does not
    // disturb the random sequence of later rooms.
    EXPECT_EQ(RNG::CheckCount(), before);

    // Tunnels are requested through top and right flags, so a link made downwards from rooms[1]
    // has to be stored as a top flag on rooms[0].
    rooms[1]->ConnectRooms(Side::Bottom, rooms[0].get());
    EXPECT_TRUE(rooms[0]->RoomInfo().HasTopTunnel()) << "the lower room of the pair carries the flag";
}

TEST_F(GroupFixture, RoomsKeepTheirGapInsideTheSectionAndTheQueenRoomItsMargin) {
    struct Case {
        int32_t gap, low, high;
        bool error;
    } cases[] = {{2, 2, 4, false}, {4, 0, 6, true}};
    // A room of 10 in a section of 16 leaves 6 cells of slack. A gap of 2 on both sides allows x 2
    // to 16 − 10 − 2 = 4. A gap of 4 would need 18 cells, so an error is logged and the room may
    // use the whole slack, 0 to 6.
    for (const Case& c : cases) {
        loom::ScopedLogCapture capture;
        DungeonSectionGroup group({DungeonSectionGroupType::Maze, 1, 1, 0.0f});
        group.SetSize({16, 16});
        parameters.generalRoomGenerationParameters.gapThreshold = c.gap;
        group.InitSectionGroupForRoomGeneration(parameters);
        for (int i = 0; i < 30; ++i) {
            auto info = std::make_shared<SpawnRoomInfo>(Vector2Int{0, 0}, false, false);
            info->MinRoomSize = info->MaxRoomSize = 10;
            RoomPtr room = group.InitDefaultRoom(info, nullptr);
            // The room shares this info object, so the size is pinned again after InitDefaultRoom.
            // SpawnRoom then sees exactly 10, whatever that call did to the range.
            info->MinRoomSize = info->MaxRoomSize = 10;
            Run(group.SpawnRoom(room));
            EXPECT_GE(room->GetRect().bottomLeftPos.x, c.low);
            EXPECT_LE(room->GetRect().bottomLeftPos.x, c.high);
        }
        EXPECT_EQ(capture->Contains(loom::LogLevel::Error, "Invalid Room Gap Threshold"), c.error);
    }

    DungeonSectionGroup queen({DungeonSectionGroupType::Queen, 1, 1, 0.0f});
    queen.MutableRect() = Rect({64, 0}, {40, 32});
    const int32_t before = RNG::CheckCount();
    Run(queen.FillSection());
    EXPECT_EQ(RNG::CheckCount(), before);
    ASSERT_EQ(queen.Rooms().size(), 1u);
    // The margin is 6 cells on each side: 64 + 6 = 70, 40 − 12 = 28 and 32 − 12 = 20. No draw is
    // used, so the queen room depends on its section rectangle alone.
    EXPECT_EQ(queen.Rooms()[0]->GetRect(), Rect({70, 6}, {28, 20}));
    EXPECT_EQ(queen.PrevConnectingRoom(), queen.NextConnectingRoom());
    // The trigger sits in the middle of the 28 × 20 room, indexed from the room's own corner and
    // not from the grid.
    EXPECT_EQ(queen.Rooms()[0]->PreSpawnPrefabIdArray(14, 10, 2), "UFORuinsCaveBossRoomTrigger");
}

TEST(SectionGroupLayout, ConnectingSectionsBecomeNeighboursAndTheLayoutStaysPositive) {
    DungeonUtility::SetSectionLength(10);
    auto make = [](DungeonSectionGroupType t, Vector2Int size, ConnectingSection prev,
                   ConnectingSection next) {
        // The size limits passed here do not matter, because SetSize replaces the size straight
        // away. Sizes are given in sections and stored in cells, 10 per section.
        auto g = std::make_shared<DungeonSectionGroup>(CreateDungeonSectionGroupsParameters{t, 3, 1, 0.0f});
        g->SetSize(size * 10);
        g->SetPrevConnectingSection(prev);
        g->SetNextConnectingSection(next);
        return g;
    };
    // Connecting sections are counted from their own group's corner. The expected corners are in
    // sections on the finished layout and are multiplied by 10 when compared.
    struct Case {
        ConnectingSection mazeNext, eggPrev, eggNext, queenPrev;
        std::array<Vector2Int, 4> sections;
    } cases[] = {
        // Start (0, 0) → Maze above it at (1, 2) → Egg right of it → Queen below the Egg.
        {{{1, 1}, Side::Right},
         {{0, 2}, Side::Left},
         {{0, 0}, Side::Bottom},
         {{0, 0}, Side::Top},
         {Vector2Int{0, 0}, {1, 2}, {3, 1}, {3, 0}}},
        // Egg and Queen below the Maze reach y −2: everything moves up by 2.
        {{{0, 0}, Side::Bottom},
         {{0, 2}, Side::Top},
         {{0, 0}, Side::Bottom},
         {{0, 0}, Side::Top},
         {Vector2Int{0, 2}, {1, 4}, {1, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SectionGroupArray groups = {
            make(DungeonSectionGroupType::Start, {2, 2}, {}, {{1, 1}, Side::Top}),
            make(DungeonSectionGroupType::Maze, {2, 2}, {{0, 0}, Side::Bottom}, c.mazeNext),
            make(DungeonSectionGroupType::Egg, {1, 3}, c.eggPrev, c.eggNext),
            make(DungeonSectionGroupType::Queen, {1, 1}, c.queenPrev, {}),
        };
        // Each group is placed from the one before it, so the array must follow the chain. In the
        // first case the Maze at (1, 2) leaves through its section (1, 1) to the right, which
        // leads to (3, 3). The Egg enters through its own (0, 2), so its corner is (3, 3) − (0, 2)
        // = (3, 1).
        CreateDungeonSectionGroups::SetPosition(groups);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(groups[i]->GetRect().bottomLeftPos, c.sections[i] * 10) << i;
    }

    // The maximum comes before the minimum in this initializer. Both are raised to at least 1.
    CreateDungeonSectionGroupsParameters p{DungeonSectionGroupType::Maze, 0, -2, 0.0f};
    p.ValidateParameters();
    EXPECT_EQ(p.maxSectionSize, 1);
    EXPECT_EQ(p.minSectionSize, 1);
    // When the two conflict, the maximum wins and the minimum is lowered to it, here from 5 to 3.
    p = {DungeonSectionGroupType::Maze, 3, 5, 0.0f};
    p.ValidateParameters();
    EXPECT_EQ(p.minSectionSize, 3);
    loom::ScopedLogCapture capture;
    p = {DungeonSectionGroupType::Maze, 40, 2, 0.0f};
    p.ValidateParameters();
    EXPECT_EQ(p.maxSectionSize, MaxGroupSectionSize);
    EXPECT_EQ(capture->Count(loom::LogLevel::Error), 1u);
    // Connecting sections that were never set print as N/A instead of as section (0, 0).
    EXPECT_EQ(DungeonSectionGroup({DungeonSectionGroupType::Start, 1, 1, 0.0f}).ToString(),
              "Start Section Group: Rect(BottomLeftPos(0, 0), Size(1, 1)), LocalPrevConnecting(N/A), "
              "LocalNextConnecting(N/A)");
}

TEST(RoomSelection, ProbabilitiesAmountsAndTypes) {
    using Essential = DungeonRoomSpawnProbabilitesParameters::RoomSpawnProbabilities;
    Essential essential;
    // The entries are laid end to end: rolls below 0.5 give 3, and rolls from there up to 1.0 give
    // 4. So 0.7 passes the first entry and stops in the second. With no entries the amount is 0.
    essential.SpawnProbabilitiesList = {{0.5f, 3}, {0.5f, 4}};
    EXPECT_EQ(essential.AmountFor(0.7f), 4);
    EXPECT_EQ(essential.AmountFor(0.2f), 3);
    EXPECT_TRUE(essential.ValidateParameters());
    EXPECT_EQ(Essential{}.AmountFor(0.0f), 0);

    RNG::Set("selection");
    DungeonRoomSpawnProbabilitesParameters empty;
    empty._roomSpawnProbabilitiesList = {Essential{}};
    EXPECT_EQ(empty.CalculateNumberOfRoomsToSpawn()[0].spawnAmount, 0);
    EXPECT_EQ(RNG::CheckCount(), 1) << "an empty list still costs its draw";

    CreateDungeonRooms step;
    essential.RoomType = SpecialRoomType::Treasure;
    essential.SpawnProbabilitiesList = {{1.0f, 3}};
    step._roomSpawnProbabilities._roomSpawnProbabilitiesList = {essential};
    std::vector<EssentialRoomSpawnInfo> maze, egg;
    // The 3 rooms are split between maze and egg as evenly as possible, 2 and 1 or 1 and 2. One
    // draw came from the empty list above, so this call uses two: the amount costs one even though
    // its chance is 1, which leaves one for the split.
    step.SetEssentialRoomSpawnInfo(maze, egg);
    ASSERT_EQ(maze.size(), 1u);
    EXPECT_EQ(maze[0].spawnAmount + egg[0].spawnAmount, 3);
    EXPECT_EQ(std::abs(maze[0].spawnAmount - egg[0].spawnAmount), 1);
    EXPECT_EQ(RNG::CheckCount(), 3);

    using Special = SpecialRoomGenerationParameters::SpecialRoomParameters;
    SpecialRoomGenerationParameters special;
    special.specialRoomParametersList = {Special{SpecialRoomType::Store, 0.3f, 0, 1, false, {}},
                                         Special{SpecialRoomType::Toilet, 0.2f, 0, 1, true, {}}};
    // Init must run before selection. Here Store takes rolls from 0 to 0.3 and Toilet from there
    // to 0.5; the rest of the range gives NONE, meaning no special room.
    special.Init(nullptr);
    EXPECT_EQ(special.SelectSpecialRoomType(0.1f), DungeonRoomType::Store);
    EXPECT_EQ(special.SelectSpecialRoomType(0.4f), DungeonRoomType::Toilet);
    EXPECT_EQ(special.SelectSpecialRoomType(0.6f), DungeonRoomType::NONE);
    // Store is now both a listed type and an essential one but must appear once, with listed types
    // ahead of added ones. Toilet is missing from the result because it is marked for dead ends
    // and the query asks for the others.
    special.AddEssentialRoomSpawnInfo({EssentialRoomSpawnInfo(DungeonRoomType::Treasure, false, {}),
                                       EssentialRoomSpawnInfo(DungeonRoomType::Store, false, {})});
    EXPECT_EQ(special.GetRoomTypes(false),
              (std::vector<DungeonRoomType>{DungeonRoomType::Store, DungeonRoomType::Treasure}));

    SpecialRoomGenerationParameters treasure;
    treasure.specialRoomParametersList = {Special{SpecialRoomType::Treasure, 0.0f, 1, 1, true, {}}};
    // Dead-end and other rooms of the same type are counted apart: the list asks for 1 treasure
    // room at a dead end and the essential entry for 2 elsewhere. The amounts are not summed, and
    // the dead-end total stays at 1.
    EssentialRoomSpawnInfo two(DungeonRoomType::Treasure, false, {});
    two.spawnAmount = 2;
    treasure.AddEssentialRoomSpawnInfo({two});
    EXPECT_EQ(treasure.GetMinAmount(DungeonRoomType::Treasure, false), 2);
    EXPECT_EQ(treasure.GetMinAmount(DungeonRoomType::Treasure, true), 1);
    EXPECT_EQ(treasure.GetMinDeadendRoomCount(), 1);

    loom::ScopedLogCapture capture;
    SpecialRoomGenerationParameters over;
    // 0.7 + 0.5 exceeds 1, which disables special rooms altogether. Even a roll of 0.0, which
    // would otherwise hit Store, gives NONE.
    over.specialRoomParametersList = {Special{SpecialRoomType::Store, 0.7f, 0, 1, false, {}},
                                      Special{SpecialRoomType::Toilet, 0.5f, 0, 1, false, {}}};
    over.Init(nullptr);
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "Invalid room probabilities"));
    EXPECT_EQ(over.SelectSpecialRoomType(0.0f), DungeonRoomType::NONE);

    // The third and fourth values are the minimum and maximum amount. Validation pulls the minimum
    // of 5 down to the maximum of 2 and limits the probability to the range 0 to 1.
    Special clamp{SpecialRoomType::Store, 1.5f, 5, 2, false, {}};
    clamp.ValidateParameters();
    EXPECT_EQ(clamp.spawnProbability, 1.0f);
    EXPECT_EQ(clamp.minAmount, 2);
    clamp.spawnProbability = -0.2f;
    clamp.ValidateParameters();
    EXPECT_EQ(clamp.spawnProbability, 0.0f);
    // The largest room size is limited by the global section length, so that length has to be set
    // before validating: 30 becomes 24.
    DungeonUtility::SetSectionLength(24);
    GeneralRoomGenerationParameters general;
    general.maxRoomSize = 30;
    general.ValidateParameters();
    EXPECT_EQ(general.maxRoomSize, 24);
    RNG::Reset();
}

struct RoomTypeFixture : DungeonFixture {
    RoomTypeFixture() { DungeonUtility::SetSectionLength(24); }
    // Does the same as RoomAt but creates the concrete room type, so that its own SetTileInfo and
    // ModifyRoom run. The group stays null unless a test passes one.
    template <class Room>
    std::shared_ptr<Room> Make(Rect rect, DungeonSectionGroup* group = nullptr) {
        auto room =
            std::make_shared<Room>(group, std::make_shared<SpawnRoomInfo>(Vector2Int{0, 0}, false, false));
        room->MutableRect() = rect;
        room->SetHeightAndBottomZPosition(4, 0);
        return room;
    }
};

TEST_F(RoomTypeFixture, EggRoomsSeedOneClusterWithAStageFourEggAtItsSeed) {
    // The cluster is random, so several seeds are tried, and the checks cover what must hold for
    // any of them: one stage 4 egg, eggs on layer 2 alone, and tile id 2 on the floor beneath the
    // stage 4 egg.
    for (int seed = 0; seed < 8; ++seed) {
        RNG::Set("egg-" + std::to_string(seed));
        auto room = Make<EggDungeonRoom>(Rect({0, 0}, {11, 11}));
        Run(room->SetTileInfo());
        int stageFour = 0, eggs = 0;
        for (int x = 0; x < 11; ++x)
            for (int y = 0; y < 11; ++y)
                for (int k = 0; k < 4; ++k) {
                    if (room->PreSpawnPrefabIdArray(x, y, k) != "DungeonEgg") continue;
                    EXPECT_EQ(k, 2);
                    ++eggs;
                    const auto& stage = room->PreSpawnPrefabInfoArray(x, y, k).at("eggStage");
                    // Get returns null when the stored value has another type. Stopping here keeps
                    // the next line from dereferencing that null.
                    ASSERT_NE(stage.Get<int64_t>(), nullptr);
                    if (*stage.Get<int64_t>() == 4) {
                        ++stageFour;
                        EXPECT_EQ(room->TileIdArray(x, y, 0), 2);
                    }
                }
        EXPECT_EQ(stageFour, 1);
        EXPECT_GE(eggs, 1);
    }
}

TEST_F(RoomTypeFixture, CorpseRoomsBlockEveryTunnelMouthJustOutsideTheRoom) {
    // A corpse room at (10, 10), 6 × 6, with a neighbour and a tunnel on each side.
    Maps::TileGrid grid(60, 60, 4);
    GridWriter writer(&grid, "ModifyDungeonRooms");
    auto corpse = Make<CorpseDungeonRoom>(Rect({10, 10}, {6, 6}));
    Run(corpse->SetTileInfo());
    // Seeded after SetTileInfo, so the tunnel positions do not depend on how many draws filling
    // the room took.
    RNG::Set("corpse");
    auto above = Make<NormalDungeonRoom>(Rect({10, 30}, {6, 6})),
         below = Make<NormalDungeonRoom>(Rect({10, 0}, {6, 6}));
    auto right = Make<NormalDungeonRoom>(Rect({30, 10}, {6, 6})),
         left = Make<NormalDungeonRoom>(Rect({0, 10}, {6, 6}));
    // Does by hand what SetAdjacentRooms and GenerateTunnels do for a group: one shared tunnel in
    // both rooms under opposite sides, and neighbour pointers in both directions.
    auto link = [&](DungeonRoom& head, DungeonRoom& tail, Side side) {
        auto t = std::make_shared<DungeonTunnel>(&head, &tail, side, 2, 2, 2);
        head.MutableTunnels().emplace(side, t);
        tail.MutableTunnels().emplace(DungeonUtility::OppositeSide(side), t);
        head.SetAdjacentRoom(side, &tail);
        tail.SetAdjacentRoom(DungeonUtility::OppositeSide(side), &head);
    };
    // The head is always the lower or left room, so the corpse room is head of two tunnels and
    // tail of the other two. Blockers are thus tested at both kinds of tunnel end.
    link(*corpse, *above, Side::Top);
    link(*below, *corpse, Side::Top);
    link(*corpse, *right, Side::Right);
    link(*left, *corpse, Side::Right);
    Run(corpse->ModifyRoom(writer, 0));
    // This copy runs after ModifyRoom and must leave the blockers in place. Offset 0 is used
    // throughout, so grid and room coordinates are the same.
    RoomGenerationUtility::PreSpawnPrefabsNow(*corpse, writer, 0);  // the final copy
    int blockers = 0;
    std::set<int64_t> sides;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 60; ++y) {
            Maps::ConstTileRef tile = grid(x, y, 2);
            if (tile.PreSpawnPrefabId != "DungeonRoomWebBlocker") continue;
            ++blockers;
            EXPECT_FALSE(x >= 10 && x < 16 && y >= 10 && y < 16) << "inside the room at " << x << "," << y;
            sides.insert(*tile.PreSpawnPrefabInfo.at("side").Get<int64_t>());
        }
    EXPECT_EQ(blockers, 4);
    // Four different side values show that each mouth got its own blocker, which the count of 4
    // alone would not prove.
    EXPECT_EQ(sides, (std::set<int64_t>{0, 1, 2, 3}));
    const Vector2Int bottomMouth = corpse->GetTunnelAbsolutePositions(Side::Bottom, 0).front();
    // The tunnel is 2 wide and front() is its first cell, so the blocker stands at offset 2 / 2 =
    // 1 along the mouth: along x for the bottom side, along y for the left.
    EXPECT_EQ(grid(bottomMouth.x + 1, bottomMouth.y, 2).PreSpawnPrefabId, "DungeonRoomWebBlocker");
    const Vector2Int leftMouth = corpse->GetTunnelAbsolutePositions(Side::Left, 0).front();
    EXPECT_EQ(leftMouth.x, 9);
    EXPECT_EQ(grid(leftMouth.x, leftMouth.y + 1, 2).PreSpawnPrefabId, "DungeonRoomWebBlocker");
}

TEST_F(RoomTypeFixture, EnemyTreasureAndDummyRooms) {
    loom::ScopedLogCapture capture;
    RNG::Set("enemy");
    auto tiny = Make<EnemyDungeonRoom>(Rect({0, 0}, {3, 3}));
    Run(tiny->SetTileInfo());
    const auto& cells = tiny->MotherBombSpawnCoordinates();
    ASSERT_GE(cells.size(), 2u);
    // In a 3 × 3 room the only cell away from the edge is (1, 1). After the first placement no
    // other spot is free, so later ones end up on the same cell and log an error each.
    for (Vector2Int c : cells) EXPECT_EQ(c, Vector2Int(1, 1));
    EXPECT_EQ(capture->Count(loom::LogLevel::Error), cells.size() - 1);
    // One draw picks the amount and two place the first cell. Every further cell uses up 502
    // attempts of two draws each, so two cells cost 1 + 2 + 1004 = 1007 draws.
    EXPECT_EQ(RNG::CheckCount(), 1 + 2 + static_cast<int32_t>(cells.size() - 1) * 2 * 502);

    auto chest = Make<TreasureDungeonRoom>(Rect({0, 0}, {11, 12}));
    Run(chest->SetTileInfo());
    // The centre comes from integer division: 11 / 2 = 5 and 12 / 2 = 6.
    EXPECT_EQ(chest->PreSpawnPrefabIdArray(5, 6, 2), "TreasureChest");
    EXPECT_EQ(chest->AreaTypeArray(0, 0, 0), AreaType::TreasureRoom);

    auto dummy = Make<DummyDungeonRoom>(Rect({0, 0}, {5, 5}));
    Maps::TileGrid grid(4, 4, 4);
    GridWriter writer(&grid, "test");
    // Run returns the number of frame pauses, so 0 means the dummy room finishes in one go.
    // CreateRoomWalls also leaves its wall array empty, and code that reads walls has to allow for
    // that.
    EXPECT_EQ(Run(dummy->ModifyRoom(writer, 0)), 0) << "no frame pause";
    dummy->CreateRoomWalls();
    EXPECT_TRUE(dummy->WallAreaTypeArray.Empty());
}

}  // namespace
}  // namespace Quillmoor::DungeonGeneration
