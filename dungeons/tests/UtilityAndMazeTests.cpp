// The draw contract and geometry of the dungeon utilities, the square
// clusters and the maze.

#include <gtest/gtest.h>

#include <set>

#include "core/util/RNG.h"
#include "dungeons/ClusterAlgorithm.h"
#include "dungeons/DungeonSectionGroup.h"
#include "dungeons/MazeAlgorithm.h"
#include "platform/engine/Log.h"

namespace Quillmoor::DungeonGeneration {
namespace {

using Common::Services::RNG;

// Starts each test from the same seed, with the draw count at zero, so exact draw counts can be
// expected. Sections are 10 cells long, which turns a size of {40, 30} into 4 x 3 sections.
struct Seeded : ::testing::Test {
    Seeded() {
        RNG::Set("dungeon-utility");
        DungeonUtility::SetSectionLength(10);
    }
    ~Seeded() override { RNG::Reset(); }
    // Draws made since the last RNG::Set, which starts the count again.
    static int32_t Draws() { return RNG::CheckCount(); }
};

// Each turn is worked out for a chunk of 10 x 6 with a 4 x 2 rectangle in its corner. Turned to
// the right, the chunk is 6 x 10, the rectangle's size becomes {2, 4} and its y is 10 - 0 - 4 = 6.
// Turned to the bottom it keeps its size and moves to (10 - 4, 6 - 2) = (6, 4).
TEST(DungeonGeometry, RotationsTurnTheChunkAndMoveItBackToTheOrigin) {
    struct Case {
        Side side;
        Rect expected;
    } cases[] = {
        {Side::Top, Rect({0, 0}, {4, 2})},
        {Side::Right, Rect({0, 6}, {2, 4})},
        {Side::Bottom, Rect({6, 4}, {4, 2})},
        {Side::Left, Rect({4, 0}, {2, 4})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DungeonUtility::RotateRect(c.side, {10, 6}, Rect({0, 0}, {4, 2})), c.expected)
            << SideName(c.side);

    DungeonUtility::SetSectionLength(10);
    // A group of 3 × 2 sections after the turn, entered at its cell (1, 0) on the top side.
    struct SectionCase {
        Side turn;
        // The size given is the one after the turn, so for Right and Left the group was 2 x 3
        // before it. For Right, cell (1, 0) becomes x = 0 and y = 2 - 1 - 1 = 0; for Left, x = 3 -
        // 1 - 0 = 2 and y = 1.
        ConnectingSection expected;
    } sections[] = {
        {Side::Top, {{1, 0}, Side::Top}},
        {Side::Right, {{0, 0}, Side::Right}},
        {Side::Bottom, {{1, 1}, Side::Bottom}},
        {Side::Left, {{2, 1}, Side::Left}},
    };
    for (const SectionCase& c : sections)
        EXPECT_EQ(DungeonUtility::RotateConnectingSection(c.turn, {30, 20}, {{1, 0}, Side::Top}), c.expected)
            << SideName(c.turn);
    // A section without a side has nothing to turn and must not come back as a real side.
    EXPECT_EQ(DungeonUtility::RotateConnectingSection(Side::Right, {30, 20}, {}).side, Side::COUNT);
    for (Side s : {Side::Top, Side::Right, Side::Bottom, Side::Left})
        EXPECT_EQ(DungeonUtility::OppositeSide(DungeonUtility::OppositeSide(s)), s);
}

// The number of draws must follow from the call alone. If it varied with the values, one different
// result would shift every later draw made from the same seed.
TEST_F(Seeded, DrawCountsDoNotDependOnTheValuesDrawn) {
    EXPECT_EQ(DungeonUtility::CalculateRandomWidthAndHeight(3, 3, 0.0f), Vector2Int(3, 3));
    // Three draws are made although equal limits leave only one possible size.
    EXPECT_EQ(Draws(), 3);
    for (Side side : {Side::Top, Side::Right, Side::Bottom, Side::Left}) {
        const int32_t before = Draws();
        const ConnectingSection c = DungeonUtility::RandomConnectingSection(side, {40, 30});
        EXPECT_EQ(Draws() - before, 2) << SideName(side);
        EXPECT_EQ(c.side, side);
        // The cell has to lie on the edge it leaves by. In 4 x 3 sections, the top row is y 2 and
        // the right column is x 3.
        if (side == Side::Top) {
            EXPECT_EQ(c.cell.y, 2);
        }
        if (side == Side::Bottom) {
            EXPECT_EQ(c.cell.y, 0);
        }
        if (side == Side::Left) {
            EXPECT_EQ(c.cell.x, 0);
        }
        if (side == Side::Right) {
            EXPECT_EQ(c.cell.x, 3);
        }
    }
    // Shuffling n elements draws n - 1 times: none for one element, three for four.
    std::vector<int> one{7}, four{1, 2, 3, 4};
    int32_t before = Draws();
    DungeonUtility::Shuffle(one);
    EXPECT_EQ(Draws(), before);
    DungeonUtility::Shuffle(four);
    EXPECT_EQ(Draws() - before, 3);
    // Sizes: the longer side first drawn, the shorter at least half of it.
    for (int i = 0; i < 50; ++i) {
        const Vector2Int s = DungeonUtility::CalculateRandomWidthAndHeight(4, 9, 0.5f);
        const int32_t longer = std::max(s.x, s.y), shorter = std::min(s.x, s.y);
        EXPECT_GE(longer, 4);
        EXPECT_LE(longer, 9);
        // Half is rounded up, and the minimum still holds: a longer side of 9 asks for at least 5,
        // while one of 5 gives 3 and is raised to 4.
        EXPECT_GE(shorter, std::max(4, (longer + 1) / 2));
    }
}

// The side is random, so one try proves little; each entry side is tried 20 times with a new
// group.
TEST_F(Seeded, NextConnectingSectionsLeaveByAnotherSideThanTheEntry) {
    for (Side prev : {Side::Top, Side::Right, Side::Bottom, Side::Left})
        for (int i = 0; i < 20; ++i) {
            DungeonSectionGroup group({DungeonSectionGroupType::Maze, 3, 3, 0.0f});
            group.SetSize({30, 30});
            group.SetPrevConnectingSection({{0, 0}, prev});
            EXPECT_NE(DungeonUtility::RandomNextConnectingSection(group).side, prev);
        }
}

// Tiles are listed from the centre outwards, and the distance counts square rings, starting at 1
// for the centre itself.
TEST(SquareClusters, GrowACoreThenARandomRing) {
    RNG::Set("clusters");
    const Cluster single({0, 0}, 1);
    ASSERT_EQ(single.Tiles().size(), 1u);
    // A cluster of one tile is complete with its centre, so it must not use up a draw.
    EXPECT_EQ(RNG::CheckCount(), 0);

    const Cluster small({0, 0}, 4);
    // Compared as a set, because the ring's order is random; only its members are fixed. An even
    // side of 2 reaches out to the left and below, not to the right or above.
    std::set<Vector2Int> ring;
    for (size_t i = 1; i < small.Tiles().size(); ++i) {
        ring.insert(small.Tiles()[i].Position);
        EXPECT_EQ(small.Tiles()[i].DistanceToCenter, 2);
    }
    EXPECT_EQ(ring, (std::set<Vector2Int>{{-1, -1}, {0, -1}, {-1, 0}}));

    // s = 5: the core is the 3-square in its fixed order.
    const Cluster big({0, 0}, 25);
    // The exact order is part of the expectation, since later code that walks the tiles in order
    // would give other results if it changed.
    const std::vector<std::pair<Vector2Int, int>> core = {{{0, 0}, 1},  {{-1, -1}, 2}, {{-1, 0}, 2},
                                                          {{0, -1}, 2}, {{1, 1}, 2},   {{1, 0}, 2},
                                                          {{0, 1}, 2},  {{1, -1}, 2},  {{-1, 1}, 2}};
    ASSERT_EQ(big.Tiles().size(), 25u);
    for (size_t i = 0; i < core.size(); ++i) {
        EXPECT_EQ(big.Tiles()[i].Position, core[i].first) << i;
        EXPECT_EQ(big.Tiles()[i].DistanceToCenter, core[i].second) << i;
    }
    for (size_t i = core.size(); i < big.Tiles().size(); ++i) {
        EXPECT_NE(big.Tiles()[i].Position, Vector2Int(2, 2)) << "the upper right corner is never drawn";
        EXPECT_EQ(big.Tiles()[i].DistanceToCenter, 3);
    }

    // The area is 4 x 4 cells from (10, 10), so tiles may lie at 10 to 13 on both axes. Clusters
    // that would reach past it lose those tiles.
    ClusterAlgorithm trimmed(4, 4, {10, 10}, 0);
    trimmed.GenerateClusters(3, 9, 16);
    for (const Cluster& c : trimmed.GetClusters())
        for (const ClusterTile& t : c.Tiles()) {
            EXPECT_GE(t.Position.x, 10);
            EXPECT_LE(t.Position.x, 13);
            EXPECT_GE(t.Position.y, 10);
            EXPECT_LE(t.Position.y, 13);
        }
    // Done by hand, as this test runs without the fixture that resets the generator.
    RNG::Reset();
}

// The room queues copied into vectors, so they can be read after the queues are gone.
struct MazeRun {
    std::vector<SpawnRoomInfoPtr> rooms, dummies, specials;
    int32_t drawsBeforeEnqueue = 0;
};

// Generates a maze and sorts its rooms into the three queues. The algorithm is kept in a static,
// so the pointer given through `out` is good only until the next call replaces it.
MazeRun RunMaze(const MazeAlgorithmParameters& p, MazeAlgorithm** out = nullptr) {
    static std::unique_ptr<MazeAlgorithm> keep;
    keep = std::make_unique<MazeAlgorithm>(p);
    keep->GenerateMaze();
    MazeRun run;
    // Read between the two phases, so that it covers the generation only. It counts from the last
    // RNG::Set, not from the start of this call.
    run.drawsBeforeEnqueue = RNG::CheckCount();
    SpawnRoomInfoQueue q, d, s;
    keep->EnqueueAvailableRoomInfo(q, d, s);
    run.rooms.assign(q.begin(), q.end());
    run.dummies.assign(d.begin(), d.end());
    run.specials.assign(s.begin(), s.end());
    if (out) *out = keep.get();
    return run;
}

TEST_F(Seeded, SingleCellAndStraightMazes) {
    MazeAlgorithmParameters single;
    single.Size = {3, 2};
    single.OnlyHasEndPosition = true;
    // Lies outside the grid and must be ignored, as only the end position is to be used.
    single.StartPosition = {-1, -1};
    single.EndPosition = {1, 1};
    single.RoomDensity = 0.5f;
    MazeRun a = RunMaze(single);
    EXPECT_EQ(a.drawsBeforeEnqueue, 0);
    // The density of 0.5 leaves open which queue the one room goes to, so all three are joined
    // before counting.
    std::vector<SpawnRoomInfoPtr> all = a.rooms;
    all.insert(all.end(), a.dummies.begin(), a.dummies.end());
    all.insert(all.end(), a.specials.begin(), a.specials.end());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->Position(), Vector2Int(1, 1));
    EXPECT_EQ(all[0]->TunnelCount(), 0);

    // Seeding again sets the draw count back to zero, which the exact count below needs.
    RNG::Set("straight");
    MazeAlgorithmParameters straight;
    straight.Size = {3, 1};
    straight.StartPosition = {0, 0};
    straight.EndPosition = {2, 0};
    straight.RoomDensity = 1.0f;
    MazeAlgorithm* maze = nullptr;
    MazeRun b = RunMaze(straight, &maze);
    EXPECT_EQ(b.drawsBeforeEnqueue, 1) << "the two-step shuffle draws once; nothing grows";
    EXPECT_EQ(maze->GetSteps().List(),
              (MazeAlgorithm::StepList{MazeAlgorithm::Step::Right, MazeAlgorithm::Step::Right}));
    ASSERT_EQ(b.rooms.size(), 3u);
    EXPECT_TRUE(b.dummies.empty());
    EXPECT_TRUE(b.specials.empty());
    for (const auto& info : b.rooms) {
        // A tunnel is recorded by the cell to its left or below it. So (0, 0) and (1, 0) have a
        // right tunnel, and (2, 0), at the far end, has none.
        EXPECT_EQ(info->HasRightTunnel(), info->Position().x < 2);
        EXPECT_FALSE(info->HasTopTunnel());
    }

    // A group whose start and end coincide enters that cell once.
    RNG::Set("same-cell");
    MazeAlgorithmParameters same;
    same.Size = {1, 1};
    same.StartPosition = same.EndPosition = {0, 0};
    same.RoomDensity = 1.0f;
    MazeRun c = RunMaze(same, &maze);
    EXPECT_EQ(maze->GetSteps().RoomInfo().size(), 1u);
    EXPECT_EQ(c.rooms.size() + c.dummies.size() + c.specials.size(), 1u);
}

// Varies grid, ends and dead-end minimum, and checks rules that hold for whatever shape was drawn.
TEST_F(Seeded, GrownMazesStayInTheGridAndKeepDeadEndsSingle) {
    struct Case {
        Vector2Int size, start, end;
        int32_t minDeadends;
    } cases[] = {{{4, 4}, {0, 0}, {3, 3}, 1}, {{4, 3}, {2, 0}, {0, 2}, 2}, {{3, 3}, {0, 1}, {2, 1}, 0}};
    for (const Case& c : cases) {
        MazeAlgorithmParameters p;
        p.Size = c.size;
        p.StartPosition = c.start;
        p.EndPosition = c.end;
        p.RoomDensity = 0.6f;
        p.DummyDensity = 0.4f;
        p.MinDeadendRooms = c.minDeadends;
        p.TunnelDensity = 0.5f;
        MazeAlgorithm* maze = nullptr;
        MazeRun run = RunMaze(p, &maze);
        std::set<Vector2Int> cells;
        for (const auto& [cell, info] : maze->GetSteps().RoomInfo()) {
            EXPECT_GE(cell.x, 0);
            EXPECT_GE(cell.y, 0);
            EXPECT_LT(cell.x, c.size.x);
            EXPECT_LT(cell.y, c.size.y);
            // A set, so a cell entered twice would count once here and no longer match the number
            // of queued rooms.
            cells.insert(cell);
        }
        // Rooms are stored in the order they are entered, so the start comes first.
        EXPECT_EQ(maze->GetSteps().RoomInfo().front().first, c.start);
        EXPECT_EQ(run.rooms.size() + run.dummies.size() + run.specials.size(), cells.size());
        // Exactly the minimum becomes special; further dead ends go to the other queues.
        EXPECT_EQ(run.specials.size(), static_cast<size_t>(c.minDeadends));
        // Every dead end keeps its one tunnel: count the tunnels touching it.
        for (const Vector2Int d :
             MazeAlgorithm::StepsUtility::GetDeadendRoomPositions(maze->GetSteps().List(), c.start)) {
            // A dead end's own record covers only tunnels upwards and to the right, so those from
            // the cells below and to the left are added. A dead end at (1, 0) reached from (0, 0)
            // has none of its own and gets its one from (0, 0)'s right tunnel.
            int touching = 0;
            for (const auto& [cell, info] : maze->GetSteps().RoomInfo()) {
                if (cell == d) touching += info->TunnelCount();
                if (info->HasTopTunnel() && Vector2Int(cell.x, cell.y + 1) == d) ++touching;
                if (info->HasRightTunnel() && Vector2Int(cell.x + 1, cell.y) == d) ++touching;
            }
            EXPECT_EQ(touching, 1);
        }
    }
}

// A grid of two cells holds only the start and the end, so the three dead ends asked for cannot
// exist. The maze is still finished and its rooms queued; the shortage is only logged.
TEST_F(Seeded, TooFewDeadEndsAreLoggedAndUsedForSpecialRooms) {
    loom::ScopedLogCapture capture;
    MazeAlgorithmParameters p;
    p.Size = {2, 1};
    p.StartPosition = {0, 0};
    p.EndPosition = {1, 0};
    p.RoomDensity = 1.0f;
    p.MinDeadendRooms = 3;
    MazeRun run = RunMaze(p);
    EXPECT_TRUE(
        capture->Contains(loom::LogLevel::Error, "Number of deadend rooms generated less than minimum"));
    // The start and end rooms are not turned into special ones to make up the number.
    EXPECT_TRUE(run.specials.empty());
}

}  // namespace
}  // namespace Quillmoor::DungeonGeneration
