// Where the waves put their enemies on the shipped maps: every spawn point
// is a tile from which a player can be walked to. A map can hold pockets the
// paths never join to the players' ground (cut off by walls, rims or
// resources); an enemy spawned in one waits there for ever, and a round of
// waves can then never be won.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dungeons/tests/MissionMapBuild.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/model/Map.h"
#include "missions/EnemyGeneratorUtilities.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace Quillmoor::Missions {
namespace {

using DungeonGeneration::Testing::MissionMapBuild;

// Each shipped mission, and each planet map of the map list that sends
// waves (the forest), built from its documents with its server's
// path-finding grids, for one player and for four: the random attempts
// around each player of the room, the last resort around a player and the
// last resort around the map's middle (where no player stands) all give
// points from which the path search finds a way to a player.
TEST(ShippedWaveSpawns, EverySpawnPointAroundThePlayersHasAPathToThem) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("Missions");
    engine.scenes().SetActiveScene(scene);
    MissionMapBuild build(
        engine, scene,
        std::filesystem::temp_directory_path() / ("quillmoor-wave-spawns-" + std::to_string(::getpid())));
    ASSERT_TRUE(build.ok());
    loom::Random::InitState(89);
    std::vector<std::string> maps;
    for (const std::string& id : build.Missions()) maps.push_back("Data/Maps/Mission_" + id + ".json");
    for (const std::string& key : build.PlanetMaps())
        if (build.Document(key).contains("_defaultWave")) maps.push_back(key);
    ASSERT_EQ(maps.size(), build.Missions().size() + 1) << "the forest sends waves";
    for (const std::string& key : maps) {
        const std::string id = build.Document(key).value("name", key);
        for (int players : {1, 4}) {
            SCOPED_TRACE(id + " for " + std::to_string(players));
            ASSERT_TRUE(build.BuildMap(key, players, "wave-spawn-reach", nullptr, true)) << build.Errors();
            Maps::Map& map = build.map();
            loom::pathfinding::PathfindingSystem* paths = EnemyGeneratorUtilities::PathsOf(map);
            ASSERT_NE(paths, nullptr);
            const auto& places = map.RoomData->PositionListsInfo.at("PlayerSpawnPositions");
            const std::vector<loom::Vector3>& room =
                places->ShiftedPositions ? *places->ShiftedPositions : places->Positions;
            std::vector<loom::Vector3> targets;
            for (int i = 0; i < players; ++i) {
                const loom::Vector3 at = room[static_cast<size_t>(i) % room.size()];
                targets.push_back({at.x, at.y, 2.0f});
            }
            auto walksToAPlayer = [&](loom::Vector2 point) {
                for (const loom::Vector3& target : targets)
                    if (!paths->FindPathNow({point.x, point.y, 2.0f}, target).error) return true;
                return false;
            };
            int found = 0;
            for (const loom::Vector3& target : targets) {
                for (int attempt = 0; attempt < 20; ++attempt) {
                    loom::Vector2 point;
                    if (!EnemyGeneratorUtilities::TryRandomPointAround(map, target, 2.0f, 5.0f, point,
                                                                       targets))
                        continue;
                    ++found;
                    EXPECT_TRUE(walksToAPlayer(point)) << "random spawn at " << point.x << " " << point.y;
                }
                const loom::Vector2 near = EnemyGeneratorUtilities::FallbackPoint(&map, target, targets);
                EXPECT_TRUE(walksToAPlayer(near)) << "last resort at " << near.x << " " << near.y;
            }
            const loom::Vector3 middle = map.GetGrid()->CellToWorld({map.width() / 2, map.depth() / 2, 2});
            const loom::Vector2 far = EnemyGeneratorUtilities::FallbackPoint(&map, middle, targets);
            EXPECT_TRUE(walksToAPlayer(far)) << "last resort from the middle at " << far.x << " " << far.y;
            std::printf("%s for %d: %d of %d random attempts found a spawn\n", id.c_str(), players, found,
                        20 * players);
        }
    }
}

}  // namespace
}  // namespace Quillmoor::Missions
