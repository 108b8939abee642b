// The elimination targets land on the same cells on every peer and only the
// host spawns them.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/hub/events/MissionEvents.h"
#include "core/util/RNG.h"
#include "maps/model/Map.h"
#include "missions/EscortObjective.h"
#include "missions/QuestBuildSteps.h"
#include "missions/QuestSpawnSteps.h"
#include "missions/tests/QuestTestKit.h"
#include "missions/tests/RoundTestKit.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions::testing {
namespace {

using loom::net::GameMode;
using Maps::Models::GameContext;

// Runs the quest build and spawn steps on simulated peers in one process and compares what each
// peer reserved, received or spawned. The tests enter a device before setting up its state, start
// the step's coroutine there and then advance frames. Static spawn hooks replace the real spawning
// and record the calls; where several peers share a hook, an index set before each device runs
// tells whose call it is. Peer 0 is the host in these checks. Zone selection is tested directly,
// without peers or frames.
TEST(QuestSpawnSteps, EliminationTargetsTakeTheSameCellsEverywhereAndOnlyTheHostSpawnsThem) {
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices(3);
    std::vector<loom::net::NetworkRunner*> runners = StartPeers(devices, net);
    std::vector<std::unique_ptr<QuestPeer>> peers;
    std::vector<std::unique_ptr<Maps::Map>> maps;
    std::vector<std::unique_ptr<RandomlySpawnQuestEnemies>> steps;
    EliminationQuestObjective objective;
    objective._baseRequiredAmount = 3;
    std::vector<int> spawned(3, 0);
    // The hook is shared by all three peers and cannot tell who called it, so this index must be
    // right whenever a step may run: at StartCoroutine and before each device's frame.
    size_t current = 0;
    RandomlySpawnQuestEnemies::serverSpawn = [&](const std::string&, loom::Vector3, std::function<void()>) {
        ++spawned[current];
        return true;
    };
    for (size_t i = 0; i < 3; ++i) {
        auto in = devices.Enter(i);
        peers.push_back(std::make_unique<QuestPeer>());
        maps.push_back(GroundMap(16, 16));
        // Each peer picks its cells by itself, and the equal seed is what makes the picks agree.
        // It is set just before the step starts; an extra draw in between on one peer would shift
        // that peer's cells.
        Common::Services::RNG::Set("round-seed");
        auto step = std::make_unique<RandomlySpawnQuestEnemies>();
        step->_enemyGameobject = "Driller";
        step->_spawnClearance = 1;
        step->_validTilesToSpawn = Maps::Map::DefaultValidTiles();
        current = i;
        peers.back()->routines->StartCoroutine(step->ExecuteAsyn(maps.back().get(), &objective, runners[i]));
        // The coroutine goes on using the step over later frames, so the step is kept here beyond
        // this iteration. The move leaves the object at the same address.
        steps.push_back(std::move(step));
    }
    // Each device runs its own frames; the spawn hook learns whose it is.
    for (int f = 0; f < 6; ++f)
        for (size_t i = 0; i < 3; ++i) {
            // Devices advance one at a time, one frame each, so that the index can be switched
            // between them.
            current = i;
            devices.RunDeviceFrames(i, 1);
        }
    // Checked first because three empty lists would also compare equal.
    ASSERT_EQ(steps[0]->ReservedCells.size(), 3u);
    EXPECT_EQ(steps[1]->ReservedCells, steps[0]->ReservedCells);
    EXPECT_EQ(steps[2]->ReservedCells, steps[0]->ReservedCells);
    // All three spawns fall to peer 0; the others reserve the same cells and spawn nothing.
    EXPECT_EQ(spawned, (std::vector<int>{3, 0, 0}));
    // The test i-- > 0 compares before it decrements, so the body sees 2, 1, 0 and the unsigned
    // index is never used below zero.
    for (size_t i = 3; i-- > 0;) {
        auto in = devices.Enter(i);
        // The current map is cleared before the map it may point to is destroyed.
        GameContext::SetCurrentMap(nullptr);
        peers[i].reset();
        maps[i].reset();
    }
    // The hook holds references to this test's locals and must not outlive them.
    RandomlySpawnQuestEnemies::serverSpawn = nullptr;
}

// Quests reach characters on every peer; removing characters is the
// server's or host's work only.
TEST(QuestBuildSteps, QuestsGoToCharactersEverywhereAndRemovalsOnlyOnTheHost) {
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices(2);
    std::vector<loom::net::NetworkRunner*> runners = StartPeers(devices, net);
    AddQuestToQuestGiver give;
    // Quartermaster has no quests, yet an event with an empty list is still expected for it.
    give._npcQuestAssetsList = {{"Blacksmith", {"m00g002", "m00g003"}}, {"Quartermaster", {}}};
    RemoveNPC remove;
    remove._npc = {"Blacksmith"};
    std::vector<std::unique_ptr<QuestPeer>> peers;
    // Sized up front, since the handlers below keep references to the elements and a growing
    // vector would invalidate them.
    std::vector<std::vector<std::pair<std::string, std::vector<std::string>>>> given(2);
    std::vector<std::vector<std::string>> removed(2);
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        peers.push_back(std::make_unique<QuestPeer>());
        QuestPeer& p = *peers.back();
        // The init-capture binds the element itself. Capturing i by reference would leave the
        // handler with a loop variable that is gone when the event arrives.
        p.tokens.push_back(p.hub->Subscribe<GiveQuestToQuestGiverEvent>(
            [&g = given[i]](GiveQuestToQuestGiverEvent& e) { g.emplace_back(e.npcId, e.questIds); }));
        p.tokens.push_back(
            p.hub->Subscribe<RemoveNPCEvent>([&r = removed[i]](RemoveNPCEvent& e) { r.push_back(e.npcId); }));
        // One step object serves both peers, and neither step is given a map or an objective.
        p.routines->StartCoroutine(give.ExecuteAsyn(nullptr, nullptr, runners[i]));
        p.routines->StartCoroutine(remove.ExecuteAsyn(nullptr, nullptr, runners[i]));
    }
    devices.RunFrames(4);
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {"Blacksmith", {"m00g002", "m00g003"}}, {"Quartermaster", {}}};
    EXPECT_EQ(given[0], expected);
    EXPECT_EQ(given[1], expected);
    EXPECT_EQ(removed[0], std::vector<std::string>{"Blacksmith"});
    // Peer 1 ran the same removal step but must send no event.
    EXPECT_TRUE(removed[1].empty());
    for (size_t i = 2; i-- > 0;) {
        auto in = devices.Enter(i);
        peers[i].reset();
    }
}

TEST(QuestSpawnSteps, ZoneSelectionFollowsTheFlagOrderAndTakesTheCentreOutAfterEachPathList) {
    // Every zone is a separate object with default contents, so the cases tell zones apart by
    // identity and not by position.
    auto zone = [] { return std::make_shared<Maps::Zone>(); };
    Maps::MapZoneData graph;
    graph.StartZone = zone();
    graph.EndZone = zone();
    graph.CenterZone = zone();
    const Maps::ZoneRef mid = zone(), deadA = zone(), deadB = zone();
    graph.ZonesFromEndToCenter = {graph.EndZone, mid, graph.CenterZone};
    // The second path ends at mid instead of the centre; for DeadEnd only the first zone of each
    // path matters, giving deadA and deadB.
    graph.ZonesFromDeadEndToCenter = {{deadA, graph.CenterZone}, {deadB, mid}};
    using Z = EZoneType;
    auto flags = [](std::initializer_list<Z> list) {
        int32_t f = 0;
        for (Z z : list) f |= static_cast<int32_t>(z);
        return f;
    };
    struct Case {
        const char* name;
        int32_t flags;
        std::vector<Maps::ZoneRef> zones;
    };
    // Flags are or-ed together, so the order they are written in is lost: End and Start still give
    // the start zone first. With Center and BetweenCenterAndEnd the centre appears once, at the
    // end of the path, and not a second time for its own flag.
    const Case cases[] = {
        {"start and end", flags({Z::End, Z::Start}), {graph.StartZone, graph.EndZone}},
        {"the centre stays only as the end path's own",
         flags({Z::Center, Z::BetweenCenterAndEnd}),
         {graph.EndZone, mid, graph.CenterZone}},
        {"the first zone of each dead-end path", flags({Z::DeadEnd}), {deadA, deadB}},
        {"nothing chosen", 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectZones(&graph, c.flags, "Test"), c.zones) << c.name;
    loom::ScopedLogCapture capture;
    // The graph has no path from start to centre, so the selection is empty and an error is
    // logged.
    EXPECT_TRUE(SelectZones(&graph, flags({Z::BetweenCenterAndStart}), "Test").empty());
    EXPECT_TRUE(capture->Contains(loom::LogLevel::Error, "ZonesBetweenCenterAndStart data is null"));
}

TEST(QuestSpawnSteps, EscortCharactersTakeOneZoneEachAwayFromTheCentreAndOnlyTheHostSpawnsThem) {
    loom::net::InProcessNetwork net;
    loom::testing::Devices devices(2);
    std::vector<loom::net::NetworkRunner*> runners = StartPeers(devices, net);
    std::vector<std::unique_ptr<QuestPeer>> peers;
    std::vector<std::unique_ptr<Maps::Map>> maps;
    std::vector<std::unique_ptr<RandomlySpawnQuestNPC>> steps;
    std::vector<std::string> spawned;
    size_t current = 0;
    // Returning null means no character was made. The step must carry on regardless, as three
    // recorded spawns are expected.
    RandomlySpawnQuestNPC::serverSpawn = [&](const std::string& name, loom::Vector3) -> Agents::Agent* {
        spawned.push_back(std::to_string(current) + " " + name);
        return nullptr;
    };
    std::vector<std::shared_ptr<Maps::MapZoneData>> graphs;
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        peers.push_back(std::make_unique<QuestPeer>());
        maps.push_back(GroundMap(16, 16));
        // Each peer needs its own graph, because the step marks zones occupied and shortens the
        // end path; a shared graph would carry one peer's changes into the other's picks.
        auto graph = std::make_shared<Maps::MapZoneData>();
        auto zone = [](int x, int y) {
            return std::make_shared<Maps::Zone>(loom::Vector2Int{x, y}, loom::Vector2Int{x + 3, y + 3}, 2);
        };
        graph->StartZone = zone(0, 0);
        graph->EndZone = zone(12, 12);
        graph->CenterZone = zone(6, 6);
        // The order runs from the end towards the centre, so the zone nearest the centre is the
        // last element.
        graph->ZonesFromEndToCenter = {graph->EndZone, zone(9, 9), graph->CenterZone};
        Maps::Map::MapZoneData = graph;
        graphs.push_back(graph);
        Common::Services::RNG::Set("escort-seed");
        auto step = std::make_unique<RandomlySpawnQuestNPC>();
        step->ValidTiles = Maps::Map::DefaultValidTiles();
        // Start plus the end path gives four zones: start, end, the one at (9, 9) and the centre.
        step->_spawnOnZoneType =
            static_cast<int32_t>(EZoneType::Start) | static_cast<int32_t>(EZoneType::BetweenCenterAndEnd);
        // Takes one zone off the centre side of the path, leaving three of the four.
        step->_validZonesAwayFromCenter = 1;
        // Two of ScoutA and one of ScoutB make three characters, just enough for one in each
        // remaining zone.
        step->_spawnCharacterAgentData = {{"ScoutA", "ScoutA", 2}, {"ScoutB", "ScoutB", 1}};
        current = i;
        peers.back()->routines->StartCoroutine(step->ExecuteAsyn(maps.back().get(), nullptr, runners[i]));
        steps.push_back(std::move(step));
    }
    for (int f = 0; f < 10; ++f)
        for (size_t i = 0; i < 2; ++i) {
            current = i;
            devices.RunDeviceFrames(i, 1);
        }
    EXPECT_EQ(spawned, (std::vector<std::string>{"0 ScoutA", "0 ScoutA", "0 ScoutB"}))
        << "only the host spawns";
    ASSERT_EQ(steps[0]->ReservedCells().size(), 3u);
    EXPECT_EQ(steps[1]->ReservedCells(), steps[0]->ReservedCells()) << "the same cells on every peer";
    // The end path lost its zone nearest the centre for later readers; the
    // three zones left (start, end, the one between) each took one character.
    EXPECT_EQ(graphs[0]->ZonesFromEndToCenter.size(), 2u);
    EXPECT_TRUE(graphs[0]->StartZone->IsOccupied);
    EXPECT_TRUE(graphs[0]->EndZone->IsOccupied);
    // With the centre removed, index 1 is the zone at (9, 9) and the last in the path.
    EXPECT_TRUE(graphs[0]->ZonesFromEndToCenter[1]->IsOccupied);
    // The centre is gone from the path but still held by CenterZone, so its flag can be checked:
    // nobody was placed there.
    EXPECT_FALSE(graphs[0]->CenterZone->IsOccupied);
    RandomlySpawnQuestNPC::serverSpawn = nullptr;
    for (size_t i = 0; i < 2; ++i) {
        auto in = devices.Enter(i);
        // Cleared inside each device, matching where it was set.
        Maps::Map::MapZoneData = nullptr;
        peers[i].reset();
        GameContext::ResetForTesting();
    }
}

TEST(QuestSpawnSteps, TheEscapeZoneTriesTheCentreFirstAndWithoutAZoneGraphGoesAnywhere) {
    loom::testing::Devices devices(1);
    auto in = devices.Enter(0);
    QuestPeer peer;
    std::vector<loom::Vector3> spawned;
    // Would record any spawn; the list is expected to stay empty through both passes.
    RandomlySpawnEscapeZone::serverSpawnEscapeZone =
        [&](const std::string&, loom::Vector3 at, const std::vector<Agents::Agent*>&,
            const RandomlySpawnEscapeZone::ZoneProgressSettings&) -> loom::GameObject* {
        spawned.push_back(at);
        return nullptr;
    };
    // Both passes use the same peer, but each builds a new map and step, so the first reservation
    // cannot block the second.
    for (bool withGraph : {true, false}) {
        auto map = GroundMap(16, 16);
        if (withGraph) {
            auto graph = std::make_shared<Maps::MapZoneData>();
            graph->CenterZone =
                std::make_shared<Maps::Zone>(loom::Vector2Int{6, 6}, loom::Vector2Int{12, 12}, 2);
            // A second candidate, to show the order of preference: a pick from here would lie
            // between (0, 0) and (5, 5), so the (7, 7) expected below has to come from the centre.
            graph->EndZone = std::make_shared<Maps::Zone>(loom::Vector2Int{0, 0}, loom::Vector2Int{5, 5}, 2);
            Maps::Map::MapZoneData = graph;
        } else {
            // Removes the graph left by the first pass, so the step has to search the whole map.
            Maps::Map::MapZoneData = nullptr;
        }
        RandomlySpawnEscapeZone step;
        step._escapeZoneSize = 4;
        step._validTiles = Maps::Map::DefaultValidTiles();
        // The null runner means no server, so the step reserves its cell but spawns nothing. The
        // step is a local, so its work has to finish within the frames run below.
        peer.routines->StartCoroutine(step.ExecuteAsyn(map.get(), nullptr, nullptr));
        devices.RunFrames(3);
        ASSERT_TRUE(step.ReservedCell().has_value()) << (withGraph ? "centre" : "anywhere");
        if (withGraph) {
            // The centre zone spans (6, 6) to (12, 12), with its middle at (9, 9). Half of side 4
            // is 2, so the square's corner is at (7, 7).
            EXPECT_EQ(*step.ReservedCell(), loom::Vector3Int(7, 7, 2))
                << "the centre (9, 9) less half the side";
        }
        // Reserved on every peer: the same square cannot be taken again.
        std::optional<Maps::PlacedObjectData> again;
        // Tries a square of the same size at the same corner, which must be refused because the
        // step has already taken those cells.
        EXPECT_FALSE(map->TryPlaceObjectAtPosition(4, 4, *step.ReservedCell(), again, false));
    }
    EXPECT_TRUE(spawned.empty()) << "without a server runner nothing is spawned";
    RandomlySpawnEscapeZone::serverSpawnEscapeZone = nullptr;
    Maps::Map::MapZoneData = nullptr;
    GameContext::ResetForTesting();
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
