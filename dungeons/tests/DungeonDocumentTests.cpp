// The dungeon generators as the shipped documents describe them: the
// section-group dungeon and both room-propagation dungeons read from
// content build, seed for seed, the tiles of the golden hashes the code-built
// sets were measured with; every shipped mission builds from its documents,
// and a cave mission's floor meets its rock only at walls; and a document
// whose values are out of bounds does not load.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "dungeons/DungeonSteps.h"
#include "dungeons/documents/DungeonDocuments.h"
#include "dungeons/jigsaw/JigsawGenerator.h"
#include "dungeons/propagation/GenerateDungeonStructure.h"
#include "dungeons/rooms/GenerateRoom.h"
#include "dungeons/tests/DungeonFixture.h"
#include "dungeons/tests/MissionMapBuild.h"
#include "maps/pathfinding/GroundRoute.h"
#include "platform/content/AssetTypes.h"
#include "platform/content/ContentSystem.h"

namespace Quillmoor::DungeonGeneration::Testing {
namespace {

std::map<std::string, std::string> GoldenDungeonLines() {
    std::ifstream in(std::string(QUILLMOOR_TEST_DATA) + "/dungeon_hashes.txt");
    std::map<std::string, std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (auto space = line.find(' '); space != std::string::npos)
            lines[line.substr(0, space)] = line + "\n";
    return lines;
}

struct ShippedDungeons : DungeonFixture {
    loom::content::ContentSystem content;
    std::filesystem::path cache = std::filesystem::temp_directory_path() /
                                  ("quillmoor-dungeon-documents-" + std::to_string(::getpid()));
    ShippedDungeons() {
        RegisterDungeonTypes();
        std::filesystem::remove_all(cache);
        content.Configure({std::string(QUILLMOOR_SOURCE_DIR) + "/content", {}, cache.string()});
        content.InstallResolver();
        auto init = content.InitializeAsync();
        for (int i = 0; i < 1000 && !init.IsDone(); ++i) engine.RunFrame();
    }
    ~ShippedDungeons() override {
        std::error_code ignored;
        std::filesystem::remove_all(cache, ignored);
    }
    template <class T>
    T* Load(const std::string& key) {
        auto op = content.LoadAssetAsync<T>(key);
        for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
        EXPECT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
        return op.Result();
    }
};

TEST_F(ShippedDungeons, TheDocumentsBuildTheDungeonsOfTheGoldenHashes) {
    const auto golden = GoldenDungeonLines();
    auto* driver = Load<CommonCreateDungeon>("Data/Maps/Dungeons/SectionGroups/Driver.json");
    auto* modify = Load<ModifyDungeonRooms>("Data/Maps/Dungeons/SectionGroups/Modify.json");
    auto* rooms = Load<GenerateDungeonStructure>("Data/Maps/Dungeons/Burrows/Structure.json");
    auto* petals = Load<GenerateDungeonStructure>("Data/Maps/Dungeons/Petals/Structure.json");
    ASSERT_TRUE(driver && modify && rooms && petals);
    for (const char* seed : GoldenSeeds) {
        SCOPED_TRACE(seed);
        Maps::Map map(256, 256, 4, grid);
        Common::Services::RNG::Set(seed);
        auto build = [&]() -> loom::Routine {
            co_await driver->ExecuteAsyn(&map, nullptr);
            co_await modify->ExecuteAsyn(&map, nullptr);
        };
        Run(build());
        EXPECT_EQ(GoldenLine(seed, map, Common::Services::RNG::CheckCount()), golden.at(seed));
        for (const auto& [label, step] : {std::pair{"rooms:", rooms}, std::pair{"petals:", petals}}) {
            Maps::Map propagated(256, 256, 4, grid);
            Common::Services::RNG::Set(seed);
            Run(step->ExecuteAsyn(&propagated, nullptr));
            EXPECT_EQ(GoldenLine(label + std::string(seed), propagated, Common::Services::RNG::CheckCount()),
                      golden.at(label + std::string(seed)));
        }
    }
}

// A document from the content server is untrusted: each bound refuses it
// with a reason naming the field, and nothing of it loads.
TEST(DungeonDocuments, ValuesOutOfBoundsFailTheirDocumentsLoad) {
    RegisterDungeonTypes();
    auto& types = loom::content::AssetTypes::Instance();
    const struct {
        const char* type;
        const char* text;
        const char* reason;
    } cases[] = {
        {"CreateDungeonSectionGroups",
         R"({"_sectionSize": 24, "_mazeSectionGroupParameters": {"sectionGroupType": "Maze", "maxSectionSize": 99, "minSectionSize": 1}})",
         "maxSectionSize"},
        {"CreateDungeonSectionGroups",
         R"({"_sectionSize": 24, "_eggSectionGroupParameters": {"sectionGroupType": "Egg", "maxSectionSize": 2, "minSectionSize": 3}})",
         "minSectionSize"},
        {"CreateDungeonSectionGroups", R"({"_sectionSize": 2})", "_sectionSize"},
        {"CreateDungeonRooms",
         R"({"SectionGroupsSO": "g", "_mazeSectionGroupCreateRoomsParameters": {"generalRoomGenerationParameters": {"minRoomSize": 9, "maxRoomSize": 4}}})",
         "minRoomSize"},
        {"CreateDungeonRooms",
         R"({"SectionGroupsSO": "g", "_roomSpawnProbabilities": {"_roomSpawnProbabilitiesList": [{"RoomType": "Treasure", "SpawnProbabilitiesList": [{"SpawnProbability": 2, "SpawnAmount": 1}]}]}})",
         "SpawnProbability"},
        {"CreateDungeonTunnels", R"({"SectionGroupsSO": "g", "MinTunnelWidth": 4, "MaxTunnelWidth": 2})",
         "MinTunnelWidth"},
        {"CommonCreateDungeon",
         R"({"DungeonLevels": 40, "CreateGroupsSO": "a", "CreateRoomsSO": "b", "CreateTunnelsSO": "c"})",
         "DungeonLevels"},
        {"CommonCreateDungeon", R"({"DungeonLevels": 1})", "must each name a step"},
        {"GenerateDungeonStructure", R"({"DungeonBuilder": "b", "RoomLength": [14, 8]})",
         "smallest value last"},
        {"GenerateDungeonStructure", R"({"DungeonBuilder": "b", "CellCount": 100000})", "CellCount"},
        {"DungeonBuilderSakura", R"({"RoomVertices": [40, 24]})", "RoomVertices"},
        {"GenerateRoom", R"({"spawnCoord": [-3, 2]})", "spawnCoord"},
        {"GenerateSecretBaseOutsideMap", R"({"_teleportZone": "zone"})", "_roomDataSO"},
        {"GenerateSecretBaseOutsideMap",
         R"({"_roomDataSO": "r", "_teleportZone": "NoSuchZone", "_zoneTriggerSendMessage": "NoSuchTrigger"})",
         "no template is named 'NoSuchZone'"},
        {"JigsawGenerator", R"({"GenerateShape": "s", "_centerPieces": ["c"], "_maxPieceCount": 500})",
         "_maxPieceCount"},
        {"JigsawGenerator", R"({"GenerateShape": "s", "_centerPieces": []})", "centre pieces"},
        {"JigsawParallelGenerator", R"({"_jigsawGenerators": []})", "generators"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        try {
            types.Create(c.type, "Data/Test.json", c.text);
            ADD_FAILURE() << "loaded";
        } catch (const loom::content::ContentException& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Data/Test.json"), std::string::npos) << e.what();
        }
    }
}

// The cells of `tiles`' ground layer that are ground beside an empty cell
// (none beyond the map's edge): where a body walks off the floor, since only
// walls stop one.
int FloorBesideEmpty(const Maps::TileGrid& tiles) {
    int count = 0;
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1);
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < depth; ++y) {
            if (tiles(x, y, 0).TileType != Maps::TileType::Ground) continue;
            const int32_t around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& [ax, ay] : around)
                if (tiles.Contains(ax, ay, 0) && tiles(ax, ay, 0).TileType == Maps::TileType::EMPTY) {
                    ++count;
                    break;
                }
        }
    return count;
}

// Every mission of the map list builds from its documents for one player
// and for four, with its room stamped and resources on the map; in the caves
// whose rock is walled (1-1, 2-2) the stamped room is walled too where it
// meets the rock.
TEST(ShippedMissionMaps, EveryMissionBuildsFromItsDocumentsWithItsRoomAndResources) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("Missions");
    engine.scenes().SetActiveScene(scene);
    MissionMapBuild build(
        engine, scene,
        std::filesystem::temp_directory_path() / ("quillmoor-mission-maps-" + std::to_string(::getpid())));
    ASSERT_TRUE(build.ok());
    const auto missions = build.Missions();
    EXPECT_EQ(missions,
              (std::vector<std::string>{"1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "2-1", "2-2", "2-3"}));
    for (const std::string& id : missions) {
        for (int players : {1, 4}) {
            SCOPED_TRACE(id + " for " + std::to_string(players));
            ASSERT_TRUE(build.Build(id, players, "shipped-missions")) << build.Errors();
            const Maps::RoomDataSO* room = build.map().RoomData;
            ASSERT_NE(room, nullptr);
            // The stamped room's first player place stands on its ground.
            const auto& places = room->PositionListsInfo.at("PlayerSpawnPositions");
            ASSERT_TRUE(places && places->ShiftedPositions && !places->ShiftedPositions->empty());
            const loom::Vector3 at = (*places->ShiftedPositions)[0];
            const loom::Vector3Int cell = build.map().GetGrid()->WorldToCell({at.x, at.y, 0.0f});
            const Maps::TileGrid& tiles = *build.map().MainArea().TileData;
            ASSERT_TRUE(tiles.Contains(cell.x, cell.y, 0)) << cell.ToString();
            EXPECT_EQ(tiles(cell.x, cell.y, 0).TileType, Maps::TileType::Ground);
            EXPECT_FALSE(build.Resources().empty());
            EXPECT_TRUE(build.LastSpawnFound()) << "an enemy finds a free cell";
            if (id == "1-1" || id == "2-2") {
                EXPECT_EQ(FloorBesideEmpty(tiles), 0);
            }
        }
    }
}

// The forest, the first planet's own map, is on the map list (a server room
// started for planet 1's forest plays it) and builds from its documents at
// every golden seed for one player and for four: a map of its own for each
// seed, its room stamped with every player place on its ground, resources
// placed and a cell found for an enemy, and its floor meets its rock only at walls.
TEST(ShippedPlanetMaps, TheForestBuildsFromItsDocumentsAtEverySeed) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("PlanetMaps");
    engine.scenes().SetActiveScene(scene);
    MissionMapBuild build(
        engine, scene,
        std::filesystem::temp_directory_path() / ("quillmoor-planet-maps-" + std::to_string(::getpid())));
    ASSERT_TRUE(build.ok());
    const std::string forest = "Data/Maps/Planet1_Forest.json";
    const auto planets = build.PlanetMaps();
    EXPECT_NE(std::find(planets.begin(), planets.end(), forest), planets.end());
    for (int players : {1, 4}) {
        std::set<uint64_t> maps;
        for (const char* seed : GoldenSeeds) {
            SCOPED_TRACE(std::string(seed) + " for " + std::to_string(players));
            ASSERT_TRUE(build.BuildMap(forest, players, seed)) << build.Errors();
            maps.insert(build.Hash());
            const Maps::RoomDataSO* room = build.map().RoomData;
            ASSERT_NE(room, nullptr);
            EXPECT_EQ(room->assetName, "Planet1_Forest_Room");
            const auto& places = room->PositionListsInfo.at("PlayerSpawnPositions");
            ASSERT_TRUE(places && places->ShiftedPositions);
            ASSERT_EQ(places->ShiftedPositions->size(), 4u);
            const Maps::TileGrid& tiles = *build.map().MainArea().TileData;
            for (const loom::Vector3& at : *places->ShiftedPositions) {
                const loom::Vector3Int cell = build.map().GetGrid()->WorldToCell({at.x, at.y, 0.0f});
                ASSERT_TRUE(tiles.Contains(cell.x, cell.y, 0)) << cell.ToString();
                EXPECT_EQ(tiles(cell.x, cell.y, 0).TileType, Maps::TileType::Ground) << cell.ToString();
            }
            EXPECT_FALSE(build.Resources().empty());
            EXPECT_TRUE(build.LastSpawnFound()) << "an enemy finds a free cell";
            EXPECT_EQ(FloorBesideEmpty(tiles), 0) << "its room is walled where it meets the rock";
        }
        EXPECT_EQ(maps.size(), std::size(GoldenSeeds)) << "each seed draws its own forest";
    }
}

// The queen waits in her room on the dungeon map and on her chapter's map;
// the players start in the map's own room, outside hers wherever it was
// drawn, and walk over the ground to her and, once she has fallen, to the way out in
// her room. On every minute's map (a server seeds its map from the minute)
// for one player and for four, a way over the ground leads from every
// player place to where she stands and to her room's way out.
TEST(ShippedPlanetMaps, EveryPlayerPlaceHasAWayOverTheGroundIntoTheQueensRoom) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("QueenMaps");
    engine.scenes().SetActiveScene(scene);
    MissionMapBuild build(
        engine, scene,
        std::filesystem::temp_directory_path() / ("quillmoor-queen-maps-" + std::to_string(::getpid())));
    ASSERT_TRUE(build.ok());
    for (const char* key : {"Data/Maps/Campaign006.json", "Data/Maps/Planet1_Dungeon.json"}) {
        for (int players : {1, 4}) {
            for (int minute = 0; minute < 60; minute += 3) {
                const std::string seed =
                    std::string("12/30/2026 23:") + (minute < 10 ? "0" : "") + std::to_string(minute);
                SCOPED_TRACE(std::string(key) + " for " + std::to_string(players) + " from " + seed);
                ASSERT_TRUE(build.BuildMap(key, players, seed)) << build.Errors();
                Maps::Map& map = build.map();
                ASSERT_NE(map.RoomData, nullptr);
                ASSERT_NE(map.BossRoomData, nullptr);
                const auto& places = map.RoomData->PositionListsInfo.at("PlayerSpawnPositions");
                ASSERT_TRUE(places && places->ShiftedPositions && !places->ShiftedPositions->empty());
                // Her room's origin, from where its own player places were moved to.
                const auto& hers = map.BossRoomData->PositionListsInfo.at("PlayerSpawnPositions");
                ASSERT_TRUE(hers && hers->ShiftedPositions && !hers->ShiftedPositions->empty());
                const loom::Vector3 origin = (*hers->ShiftedPositions)[0] - hers->Positions[0];
                const loom::Vector3 queen = map.BossRoomData->PositionsInfo.at("Boss")->Position + origin;
                const loom::Vector3 wayOut =
                    map.BossRoomData->PositionsInfo.at("MapExitPortal")->Position + origin;
                // The room's positions are offsets in the world, not cells:
                // she and the way out stand on her room's own floor.
                const Maps::TileGrid& tiles = *map.MainArea().TileData;
                for (const loom::Vector3& in : {queen, wayOut}) {
                    const loom::Vector3Int cell = map.GetGrid()->WorldToCell({in.x, in.y, 0.0f});
                    ASSERT_TRUE(tiles.Contains(cell.x, cell.y, 0)) << cell.ToString();
                    EXPECT_EQ(tiles(cell.x, cell.y, 0).AreaType, Maps::AreaType::BossRoom) << cell.ToString();
                }
                for (const loom::Vector3& at : *places->ShiftedPositions) {
                    // Outside her room, wherever it was drawn: she waits
                    // until a player walks in.
                    const loom::Vector3Int cell = map.GetGrid()->WorldToCell({at.x, at.y, 0.0f});
                    ASSERT_TRUE(tiles.Contains(cell.x, cell.y, 0)) << cell.ToString();
                    EXPECT_NE(tiles(cell.x, cell.y, 0).AreaType, Maps::AreaType::BossRoom) << cell.ToString();
                    for (const loom::Vector3& to : {queen, wayOut}) {
                        Maps::GroundRoute route;
                        route.NextStep({at.x, at.y, 0.0f}, {to.x, to.y, 0.0f});
                        EXPECT_EQ(route.Told().rfind("a way of", 0), 0u)
                            << route.Told() << " from " << at.ToString() << " to " << to.ToString();
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace Quillmoor::DungeonGeneration::Testing
