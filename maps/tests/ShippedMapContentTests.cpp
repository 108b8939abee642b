/*
 * The tests load the shipped map content through the content system and compare it with sizes, ids
 * and step lists written in code; the wave table alone comes from the test data folder. Each test
 * registers its types, makes an engine on a manual clock, then a content system, and calls
 * InitShippedContent before its first load. Loads advance as the test runs frames, so each one is
 * followed by a bounded frame loop. Terrain lists are compared by running the shipped and the
 * built list from one random seed and comparing the map hashes. The random generator, the current
 * map and the wave template check are shared by the whole process, so the tests that set them put
 * them back at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/util/RNG.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapEntryLinkListSO.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/WaveSO.h"
#include "maps/minimap/MiniMapObject.h"
#include "maps/paint/TileSetData.h"
#include "maps/resources/CollectionVisuals.h"
#include "maps/resources/MapResource.h"
#include "maps/resources/ResourceActions.h"
#include "maps/resources/ResourceComponents.h"
#include "maps/resources/ResourcePlacer.h"
#include "maps/resources/ResourcePresets.h"
#include "maps/steps/BossRoomSteps.h"
#include "maps/steps/GenerateTerrianStep.h"
#include "maps/steps/PreSpawnPrefabs.h"
#include "maps/tests/support/MapScenario.h"
#include "maps/tests/support/ShapeScenario.h"
#include "maps/tests/support/TerrainScenario.h"
#include "maps/tiles/ResourceDataSO.h"
#include "net/context/GameContext.h"
#include "platform/content/Asset.h"
#include "platform/content/AssetTypes.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/pathfinding/GridObstacle.h"
#include "platform/pathfinding/PathfindingComponents.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/TilemapComponents.h"

namespace Quillmoor::Maps::Testing {
namespace {

// Points the content system at the shipped content/ folder, with a cache of
// the test's own in its process's device folder, and runs frames until its
// catalog is read.
void InitShippedContent(loom::Engine& engine, loom::content::ContentSystem& content, const char* cacheName) {
    const std::string cache =
        (std::filesystem::path(loom::Application::persistentDataPath()) / cacheName).string();
    // The root and cache folders have to be set before InitializeAsync, which reads the catalog
    // from them. The resolver goes in between, so asset references can be looked up by key from
    // the first load on.
    content.Configure({std::string(QUILLMOOR_SOURCE_DIR) + "/content", {}, cache});
    content.InstallResolver();
    auto init = content.InitializeAsync();
    // The limit of 200 frames turns a catalog that never finishes into a failed test instead of an
    // endless loop.
    for (int i = 0; i < 200 && !init.IsDone(); ++i) engine.RunFrame();
    // A failed ASSERT returns from this helper only, not from the test. Callers therefore wrap the
    // call in ASSERT_NO_FATAL_FAILURE, which stops them as well.
    ASSERT_TRUE(init.IsDone());
}

TEST(ShippedMapContent, DefinitionsProfilesRoomsAndResourcesLoad) {
    // Registration comes before any load, because assets are created from a registered type name
    // and templates from registered components.
    RegisterMapTypes();
    // The map grid template the definitions name is made of these.
    loom::tilemap::RegisterComponents();
    loom::render::RegisterComponents();
    loom::physics::RegisterComponents();
    // The engine is declared before the content system, so it is destroyed after it. With the
    // manual clock, nothing moves until the test calls RunFrame.
    loom::Engine engine(loom::ManualClockOptions());
    loom::content::ContentSystem content;
    ASSERT_NO_FATAL_FAILURE(InitShippedContent(engine, content, "maps-content-cache"));
    // The pointer argument only carries the type to load; its value is null and is never read. A
    // lambda that returns a value cannot use ASSERT, so a failed load is recorded with EXPECT and
    // null is returned, and callers check the pointer before using it.
    auto load = [&](auto* type, const char* key) {
        using T = std::remove_pointer_t<decltype(type)>;
        auto op = content.LoadAssetAsync<T>(std::string("Data/Maps/Built/") + key);
        for (int i = 0; i < 200 && !op.IsDone(); ++i) engine.RunFrame();
        EXPECT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
        return op.Result();
    };
    // One row per map definition: its file, its size at scale 1, and whether it is a mission map.
    struct Case {
        const char* key;
        loom::Vector3Int size;
        bool mission;
    };
    for (const Case c :
         {Case{"OpenField.json", {100, 80, 3}, false}, Case{"Dungeon.json", {256, 256, 4}, true}}) {
        MapDataSO* map = load(static_cast<MapDataSO*>(nullptr), c.key);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->IsMission, c.mission);
        MapProfileSO* profile = ProfileOf(*map);
        ASSERT_NE(profile, nullptr) << c.key;
        // A factor of 1 leaves the size as the profile states it; the scaled case is checked after
        // the loop.
        EXPECT_EQ(profile->GetMapSize(1.0f), c.size);
        EXPECT_EQ(profile->GridTagName, "MainGrid");
        ASSERT_EQ(RoomsOf(*map).size(), 1u);
        // This has to be an ASSERT, since the next line indexes the first step and would read past
        // the end of an empty list.
        ASSERT_EQ(BuildStepsOf(*map).size(), 1u);
        EXPECT_EQ(BuildStepsOf(*map)[0]->StepName(), "TerrainStep");
    }
    // Four players scale the open field by 1.25: 100 × 80 × 3 → 125 × 100 × 4.
    MapProfileSO* open = ProfileOf(*load(static_cast<MapDataSO*>(nullptr), "OpenField.json"));
    // The height shows the rounding: 3 × 1.25 is 3.75 and comes out as 4, so it is not cut down to
    // 3. The other two products are whole numbers.
    EXPECT_EQ(open->GetMapSize(1.25f), loom::Vector3Int(125, 100, 4));
    RoomDataSO* room = load(static_cast<RoomDataSO*>(nullptr), "SpawnRoom.json");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->RoomTilesData.size(), 80u);
    // The lookup with at throws when the key is missing, which the test framework reports as a
    // failure of this test.
    EXPECT_EQ(room->PositionListsInfo.at("PlayerSpawnPositions")->Positions.size(), 4u);
    EXPECT_EQ(room->SharedPositionsData.size(), 3u);
    EXPECT_TRUE(room->PositionsInfo.count("RoomExit"));
    // The tile set numbers its entries of one kind 0, 1, … and takes its
    // graphics by name.
    TileSetData* tiles = load(static_cast<TileSetData*>(nullptr), "GroundTileSet.json");
    ASSERT_NE(tiles, nullptr);
    // Ids are assigned here, before GetTileBase looks an entry up by its kind and id.
    tiles->AssignTileId();
    std::vector<int32_t> ids;
    for (const TileSet& e : tiles->tileSets) ids.push_back(e.tileId);
    // Numbering starts again at 0 for each kind, so the six zeros among these 14 ids stand for six
    // kinds. Adding, removing or reordering entries in the shipped set changes this list.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 0, 1, 2, 0, 1, 0, 1, 2, 3, 0, 1, 0}));
    // In place of real graphics, the callback makes a tile that bears the requested name. The name
    // of a tile found later thus tells which graphic its entry asked for.
    EXPECT_TRUE(
        tiles->ResolveTiles([](const std::string& name) { return loom::tilemap::Tile::Create(name); }));
    TileInfo second;
    second.TileType = TileType::Ground;
    second.TileId = 1;
    // Ids count from 0, so id 1 is the second ground entry, and its tile has to carry that entry's
    // graphic name.
    EXPECT_EQ(tiles->GetTileBase(second)->name(), "GroundB");
    // The trigger flag is set on the whole set, and AssignTileId runs again before the entries are
    // looked at. The last entry stands in for the rest.
    tiles->IsTrigger = true;
    tiles->AssignTileId();
    EXPECT_TRUE(tiles->tileSets.back().HasTrigger);
    // The spreadsheet export gives the same definitions as the shipped ones.
    auto* sheet = load(static_cast<loom::content::TextAsset*>(nullptr), "ResourceSheet.json");
    ASSERT_NE(sheet, nullptr);
    const auto data = nlohmann::json::parse(sheet->text);
    // Each pair ties a row index of the sheet to the shipped file that has to match it.
    for (const auto& [row, key] : {std::pair{1, "BerryBush.json"}, std::pair{2, "StoneHeap.json"}}) {
        ResourceDataSO* shipped = load(static_cast<ResourceDataSO*>(nullptr), key);
        ASSERT_NE(shipped, nullptr);
        ResourceDataSO imported;
        // The import fills a fresh object, so no value from the shipped asset can leak into the
        // comparison. Id, size and extraction time are the fields compared.
        ASSERT_TRUE(imported.SetResourceData(data, row));
        EXPECT_EQ(imported.AssetID, shipped->AssetID);
        EXPECT_EQ(imported.Size(), shipped->Size());
        EXPECT_FLOAT_EQ(imported.ExtractionTime, shipped->ExtractionTime);
    }
    // The map resources' definitions, placer and jigsaw family.
    const struct {
        // The columns are the file, the size in cells, the extraction time in seconds and the
        // number of entries in the drop list.
        const char* key;
        loom::Vector2Int size;
        float seconds;
        size_t drops;
    } resources[] = {
        {"Stone.json", {1, 1}, 3, 2}, {"Crate.json", {2, 2}, 4, 1}, {"Flower.json", {1, 1}, 1.5f, 0}};
    for (const auto& r : resources) {
        ResourceDataSO* data = load(static_cast<ResourceDataSO*>(nullptr), r.key);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->Size(), r.size) << r.key;
        EXPECT_FLOAT_EQ(data->ExtractionTime, r.seconds);
        ASSERT_EQ(data->ItemDrops.size(), r.drops);
        // A drop must lead to an existing item and not merely be listed. The flower has no drops,
        // so the loop body does not run for it.
        for (const auto& drop : data->ItemDrops) EXPECT_NE(drop.itemData.Get(), nullptr);
    }
    ResourcePlacer* placer = load(static_cast<ResourcePlacer*>(nullptr), "GroundResourcePlacer.json");
    ASSERT_NE(placer, nullptr);
    // Exactly one entry is required before it is indexed on the next line.
    ASSERT_EQ(placer->ValidTiles.size(), 1u);
    EXPECT_EQ(placer->ValidTiles[0].AreaType, AreaType::General);
    JigsawPieceContainer* family =
        load(static_cast<JigsawPieceContainer*>(nullptr), "HedgeJigsawFamily.json");
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->scaledMaxPieceCount(), 5);
}

// The shipped cave definitions carry the step list that the hash check and
// the benchmark build in code: the same seed gives the same map.
TEST(ShippedMapContent, CaveDefinitionsCarryTheCaveStepList) {
    RegisterMapTypes();
    // The map grid template the definitions name is made of these.
    loom::tilemap::RegisterComponents();
    loom::render::RegisterComponents();
    loom::physics::RegisterComponents();
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("Caves");
    engine.scenes().SetActiveScene(scene);
    // The maps built in hashOf need a grid, and this one serves them all. It belongs to the active
    // scene and so lives as long as the engine does.
    auto* grid = loom::GameObject::Create("MainGrid", scene)->AddComponent<loom::tilemap::Grid>();
    loom::content::ContentSystem content;
    ASSERT_NO_FATAL_FAILURE(InitShippedContent(engine, content, "maps-cave-content-cache"));
    // The second value is the side of a square map: 256 stands for 256 × 256 × 3 cells.
    for (const auto& [key, side] : {std::pair{"Cave256.json", 256}, std::pair{"Cave500.json", 500}}) {
        auto op = content.LoadAssetAsync<MapDataSO>(std::string("Data/Maps/Terrain/") + key);
        for (int i = 0; i < 200 && !op.IsDone(); ++i) engine.RunFrame();
        ASSERT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
        MapProfileSO* profile = ProfileOf(*op.Result());
        ASSERT_NE(profile, nullptr) << key;
        EXPECT_EQ(profile->GetMapSize(1.0f), loom::Vector3Int(side, side, 3));
        ASSERT_EQ(BuildStepsOf(*op.Result()).size(), 1u);
        // The cast gives null if the definition's one step is of another type, which the check
        // below reports.
        auto* terrain = dynamic_cast<GenerateTerrianStep*>(BuildStepsOf(*op.Result())[0]);
        ASSERT_NE(terrain, nullptr);
        const std::vector<MapAlgorithm*> shipped = terrain->Algorithms();
        const auto built = CaveStepList();
        // The sizes must agree before the name loop, which uses one index for both lists.
        ASSERT_EQ(shipped.size(), built.size()) << key;
        // Each call starts from an empty map and the same seed, so only the steps can make two
        // hashes differ. The map is 64 × 64 × 3, much smaller than the shipped sizes, so equal
        // hashes speak for the steps and not for the full-size result.
        auto hashOf = [&](const std::vector<MapAlgorithm*>& steps) {
            Map map(64, 64, 3, grid);
            Common::Services::RNG::Set("shipped-caves");
            // Each step is run to its end before the next one starts, because later steps work on
            // the cells and the random state that earlier ones leave behind.
            for (MapAlgorithm* step : steps) RunToEnd(engine, step->ExecuteAsyn(&map, nullptr));
            return MapHash(map);
        };
        // These are borrowed pointers; the built list owns the steps and has to outlive both hash
        // runs.
        std::vector<MapAlgorithm*> builtSteps;
        for (const auto& step : built) builtSteps.push_back(step.get());
        // The names are compared one by one first, since a differing hash alone does not tell
        // which step is wrong.
        for (size_t i = 0; i < built.size(); ++i) EXPECT_EQ(shipped[i]->assetName, built[i]->assetName) << i;
        // The order in which the two calls run does not matter, because each one seeds the
        // generator again.
        EXPECT_EQ(hashOf(shipped), hashOf(builtSteps)) << key;
    }
    // The generator is shared by the process; without the reset, the next test would go on from
    // this seed.
    Common::Services::RNG::Reset();
}

// The shipped island lists lay what the lists built in code lay; the boss
// map's room, cave and pre-spawn list load with their named entries.
TEST(ShippedMapContent, IslandListsMatchTheCodeBuiltListsAndBossContentLoads) {
    RegisterMapTypes();
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("Islands");
    engine.scenes().SetActiveScene(scene);
    auto* grid = loom::GameObject::Create("MainGrid", scene)->AddComponent<loom::tilemap::Grid>();
    loom::content::ContentSystem content;
    ASSERT_NO_FATAL_FAILURE(InitShippedContent(engine, content, "maps-island-content-cache"));
    // Keys are given relative to Data/Maps/ here, as the island and boss assets lie in different
    // subfolders.
    auto load = [&](auto* type, const std::string& key) {
        using T = std::remove_pointer_t<decltype(type)>;
        auto op = content.LoadAssetAsync<T>("Data/Maps/" + key);
        for (int i = 0; i < 200 && !op.IsDone(); ++i) engine.RunFrame();
        EXPECT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
        return op.Result();
    };
    // The generator's check count is returned beside the hash. Two lists that lay the same map but
    // leave the generator at different counts therefore still compare as unequal.
    auto hashOf = [&](const std::vector<MapAlgorithm*>& steps) {
        Map map(256, 256, 3, grid);
        Common::Services::RNG::Set("shipped-islands");
        for (MapAlgorithm* step : steps) RunToEnd(engine, step->ExecuteAsyn(&map, nullptr));
        return std::pair{MapHash(map), Common::Services::RNG::CheckCount()};
    };
    // The result holds plain pointers, so the list passed in must stay alive while the steps are
    // used. The three lists below are locals of the test for that reason.
    auto flat = [](const std::vector<std::shared_ptr<MapAlgorithm>>& list) {
        std::vector<MapAlgorithm*> out;
        for (const auto& step : list) out.push_back(step.get());
        return out;
    };
    const auto flower = FlowerAndBridgesList();
    const auto sakura = SakuraAndParametricList();
    const auto lake = ProjectionList();
    // The shipped sakura step corresponds to the whole sakura list followed by entries 1 and 2 of
    // the projection list; entry 0 is left out. The order counts, since the steps run one after
    // another on the same map.
    std::vector<MapAlgorithm*> sakuraAndLake = flat(sakura);
    sakuraAndLake.push_back(lake[1].get());
    sakuraAndLake.push_back(lake[2].get());
    for (const auto& [key, built] : {std::pair{"Islands/FlowerTerrainStep.json", flat(flower)},
                                     std::pair{"Islands/SakuraTerrainStep.json", sakuraAndLake}}) {
        auto* terrain = load(static_cast<GenerateTerrianStep*>(nullptr), key);
        ASSERT_NE(terrain, nullptr);
        loom::ScopedLogCapture quiet;  // the global light is missing here
        EXPECT_EQ(hashOf(terrain->Algorithms()), hashOf(built)) << key;
    }

    // The room is loaded by its base type, and the cast then checks that the file made a boss
    // room. A failed load gives null, which the cast passes on, so one check covers both cases.
    auto* room = dynamic_cast<BossRoomDataSO*>(load(static_cast<RoomDataSO*>(nullptr), "Boss/BossRoom.json"));
    ASSERT_NE(room, nullptr);
    // The vector is filled as width, depth, height, so the room is 12 wide, 10 deep and 2 high.
    EXPECT_EQ(loom::Vector3Int(room->Width, room->Depth, room->Height), loom::Vector3Int(12, 10, 2));
    // Single positions and lists of positions are kept in separate maps, so a key filed under the
    // wrong kind fails here or in the next loop.
    for (const char* key : {"MapExitPortal", "BossRoomTeleportZone", "Boss"})
        EXPECT_TRUE(room->PositionsInfo.contains(key)) << key;
    for (const char* key : {"PlayerSpawnPositions", "LootBox"})
        EXPECT_TRUE(room->PositionListsInfo.contains(key)) << key;
    // The pillar and the trigger whose touch starts the battle.
    ASSERT_EQ(room->NetworkMapPropsData.size(), 2u);
    // The entry is found by its index, so the order of the props in the file matters: the trigger
    // is second.
    EXPECT_EQ(room->NetworkMapPropsData[1].Prop, "Templates/Bosses/BattleTrigger.json");
    EXPECT_EQ(room->MapPropsData.size(), 1u);
    EXPECT_TRUE(room->SpawnPortalAfterBossDead && room->SpawnTeleportZoneAfterBossDead)
        << "the way out after the boss";
    EXPECT_FALSE(room->TeleportPlayers);
    EXPECT_EQ(room->FairyGUIBossCutscene, EFairyGUIBossCutscene::UFORuins);
    auto* caves = load(static_cast<GenerateCaveEntrance*>(nullptr), "Boss/CaveEntrances.json");
    ASSERT_NE(caves, nullptr);
    ASSERT_NE(caves->caveEntranceData.Get(), nullptr);
    EXPECT_TRUE(caves->caveEntranceData.Get()->PositionsInfo.contains("CaveEntrance"));
    // The two ids pin the direction: swapping the entrance and the exit entry would leave both
    // references valid but fail here.
    EXPECT_EQ(caves->caveEntranceMapEntryData.Get()->EntryId, "CaveIn");
    EXPECT_EQ(caves->caveExitMapEntryData.Get()->EntryId, "CaveOut");
    auto* posts = load(static_cast<PreSpawnPrefabs*>(nullptr), "Boss/PreSpawnObjects.json");
    ASSERT_NE(posts, nullptr);
    EXPECT_EQ(posts->_preSpawnInfoList.size(), 1u);
    auto* boss = load(static_cast<GenerateTerrianStep*>(nullptr), "Boss/BossTerrainStep.json");
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->Algorithms().size(), 3u);
    // hashOf seeded the shared generator, so it is reset for the tests that follow.
    Common::Services::RNG::Reset();
}

// The test has three parts that share only the engine and the content system: a wave table read
// straight from text, the links between map entries, and the items with their loot tables.
TEST(ShippedMapContent, TheWaveAssetKeepsItsTimetableAndTheEntryLinksTheirTargets) {
    RegisterMapTypes();
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("Waves");
    engine.scenes().SetActiveScene(scene);
    auto* grid = loom::GameObject::Create("MainGrid", scene)->AddComponent<loom::tilemap::Grid>();
    loom::content::ContentSystem content;
    ASSERT_NO_FATAL_FAILURE(InitShippedContent(engine, content, "maps-wave-content-cache"));
    auto load = [&](auto* type, const std::string& key) {
        using T = std::remove_pointer_t<decltype(type)>;
        auto op = content.LoadAssetAsync<T>("Data/Maps/" + key);
        for (int i = 0; i < 200 && !op.IsDone(); ++i) engine.RunFrame();
        EXPECT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
        return op.Result();
    };
    // A wave fixture of the tests; its enemies are the enemy layer's
    // templates, which this layer takes on trust here.
    WaveSO::isKnownTemplate = [](const std::string&) { return true; };
    // The table is read with a plain file stream and not through the content system, because it
    // lies outside the content folder.
    std::ifstream fixture(std::string(QUILLMOOR_TEST_DATA) + "/DefaultWaves.json");
    std::stringstream fixtureText;
    fixtureText << fixture.rdbuf();
    // The type is chosen by its registered name. The returned owner has to stay in scope, since
    // the wave pointer taken from it below does not keep the object alive.
    auto read =
        loom::content::AssetTypes::Instance().Create("WaveSO", "DefaultWaves.json", fixtureText.str());
    // The check is a static hook, so it is cleared straight after the read and before any ASSERT
    // can leave the test with it still set.
    WaveSO::isKnownTemplate = nullptr;
    WaveSO* waves = dynamic_cast<WaveSO*>(read.get());
    ASSERT_NE(waves, nullptr);
    {
        loom::ScopedLogCapture quiet;  // the enemies are the enemy layer's to fill in
        // The wave data is validated before the totals below are read. The capture ends with this
        // block, so later messages are logged as usual.
        waves->ValidateValue();
    }
    EXPECT_EQ(waves->TotalNormalWaveEnemyCount, 21);
    EXPECT_EQ(waves->TotalStandaloneWaveEnemyCount, 2);
    EXPECT_EQ(waves->TotalWaveCountWithoutBoss, 3);
    struct Start final : IWaveGenerator {
        int32_t WaveStartTick() const override { return 1000; }
        std::optional<int32_t> CurrentWaveStartTick() const override { return std::nullopt; }
        int32_t CurrentTotalNormalWaveEnemyCount() const override { return 0; }
        void StartNewWave() override {}
    } generator;
    int32_t tick = 0;
    // The tick comes back through the last argument and counts only if the call returns true. The
    // expected 5650 lies 4650 ticks after the generator's start at 1000.
    ASSERT_TRUE(waves->TryGetTickToStartNextSubWave(60, generator, 2, 0, tick));
    EXPECT_EQ(tick, 5650);
    // The indices count from 0, so this is the second sub-wave of the second wave.
    EXPECT_EQ(waves->WaveDataList()[1].SubWaveList[1].SpawnMethodInfo.SpawnAroundPositionKey,
              "TowerSpawnPositions");

    auto* links = load(static_cast<MapEntryLinkListSO*>(nullptr), "Boss/EntryLinks.json");
    ASSERT_NE(links, nullptr);
    auto* caveIn = load(static_cast<MapEntryDataSO*>(nullptr), "Boss/CaveIn.json");
    ASSERT_NE(caveIn, nullptr);
    // The exit entry is loaded only to show that it exists; the loop below compares targets by
    // their id.
    ASSERT_NE(load(static_cast<MapEntryDataSO*>(nullptr), "Boss/CaveOut.json"), nullptr);
    Map map(8, 8, 2, grid);
    // The map keeps a pointer to this profile, so changing the profile's MapId in the loop changes
    // which map the current one passes for.
    MapProfileSO profile;
    map.MapProfile = &profile;
    // The link lookup is given only the entry, so it learns which map it is on from the current
    // map. This has to be set before the loop.
    Models::GameContext::SetCurrentMap(&map);
    // All three maps lead to the same target, so the target alone cannot tell a link from a
    // fallback; the error count does. Map 1, 4 has a link and logs none, while 1, 3 and 2, 2 log
    // one each.
    for (const auto& [planet, biome, target] : std::vector<std::tuple<int32_t, int32_t, std::string>>{
             {1, 4, "CaveOut"}, {1, 3, "CaveOut"}, {2, 2, "CaveOut"}}) {
        profile.MapId = {planet, biome};
        // A new capture for each case starts the count at zero, so an error from one map is not
        // counted for the next.
        loom::ScopedLogCapture log;
        const MapEntryDataSO* found = links->GetMapEntryLinkTarget(*caveIn);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->EntryId, target) << planet << " " << biome;
        // Only the dungeon map links the cave entrance; the others fall back with an error.
        EXPECT_EQ(log->Count(loom::LogLevel::Error), biome == 4 ? 0u : 1u) << planet << " " << biome;
    }
    // The current map is a plain pointer to a local of this test, so it is cleared before that map
    // is destroyed.
    Models::GameContext::SetCurrentMap(nullptr);

    // The pickable fruit and the chests' loot.
    auto item = [&](const char* key) {
        auto op = content.LoadAssetAsync<ItemDataSO>(std::string("Data/Items/") + key);
        for (int i = 0; i < 200 && !op.IsDone(); ++i) engine.RunFrame();
        EXPECT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
        return op.Result();
    };
    ItemDataSO* fruit = item("PICK_Fruit.json");
    ASSERT_NE(fruit, nullptr);
    ASSERT_NE(item("PICK_Crate.json"), nullptr);
    // The comparison is exact, so the value for 2 is written as a float product; a literal 0.72
    // could round to a neighbouring value. For 4 the factor is 0.5.
    EXPECT_EQ(fruit->CalculatePickableItemMovementSlowFactor(2), 0.9f * 0.8f);
    EXPECT_EQ(fruit->CalculatePickableItemMovementSlowFactor(4), 0.5f);
    float chances = 0;
    int cats = 0;
    for (const char* key : {"Loot_ChestCatOnly.json", "Loot_ChestFixed.json", "Loot_ChestRandomA.json",
                            "Loot_ChestRandomB.json"}) {
        auto op = content.LoadAssetAsync<LootDataSO>(std::string("Data/Items/") + key);
        for (int i = 0; i < 200 && !op.IsDone(); ++i) engine.RunFrame();
        ASSERT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
        EXPECT_NE(op.Result()->LootItemData(), nullptr) << key;
        // The chances of the four tables are added up, so the 6.0 below is a total and not the
        // chance of one table.
        chances += op.Result()->LootChance();
        // A table that requires it adds one, so the total of 1 below means a single such table
        // among the four.
        cats += op.Result()->RequireNft();
    }
    EXPECT_EQ(chances, 6.0f);
    EXPECT_EQ(cats, 1);
}

// The shipped resources' objects: each names its definition and carries two
// dissolving parts, the progress bar, the beam's hitbox, the path obstacle
// and its minimap mark, announced once the resource is initialised; the
// crate hides a trap.
TEST(ShippedMapContent, ResourceTemplatesCarryVisualsHitboxObstacleMarkerAndTheCratesTrap) {
    // The templates are built from map, physics, render and pathfinding components, so all of
    // these are registered before the first template is loaded.
    RegisterMapTypes();
    RegisterMapResourceComponents();
    loom::physics::RegisterComponents();
    loom::render::RegisterComponents();
    loom::pathfinding::RegisterComponents();
    loom::Engine engine(loom::ManualClockOptions());
    engine.scenes().SetActiveScene(engine.scenes().CreateScene("Resources"));
    // The hub and both subscriptions exist before any resource is created, so no announcement or
    // removal is missed.
    auto* hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
    std::vector<IMiniMapObject*> announced;
    hub->Subscribe<MiniMapObjectSpawnEvent>(
        [&](MiniMapObjectSpawnEvent& e) { announced.push_back(e.MiniMapObject); });
    std::vector<IMiniMapObject*> removed;
    hub->Subscribe<MiniMapObjectRemoveEvent>(
        [&](MiniMapObjectRemoveEvent& e) { removed.push_back(e.MiniMapObject); });
    loom::content::ContentSystem content;
    ASSERT_NO_FATAL_FAILURE(InitShippedContent(engine, content, "maps-resource-template-cache"));
    // One row per template: its file name, the id of the definition it must name, its kind of
    // minimap mark, and whether it hides a trap.
    const struct {
        const char* name;
        const char* definition;
        MiniMapDisplayType marker;
        bool trap;
    } cases[] = {{"Stone", "R_Stone", MiniMapDisplayType::VelkStone, false},
                 {"Crate", "R_Crate", MiniMapDisplayType::OtherResource, true},
                 {"Flower", "R_Flower", MiniMapDisplayType::OtherResource, false}};
    for (const auto& c : cases) {
        const std::string key = std::string("Templates/Resources/") + c.name + ".json";
        // The template is loaded to its end first, because Instantiate is given only the key and
        // returns the object at once, with no frames run in between.
        auto load = content.LoadAssetAsync<loom::content::TemplateAsset>(key);
        for (int i = 0; i < 200 && !load.IsDone(); ++i) engine.RunFrame();
        ASSERT_NE(load.Result(), nullptr) << key << ": " << load.ErrorMessage();
        loom::GameObject* object = loom::Instantiate(key, loom::Vector3{}, loom::Quaternion::identity());
        ASSERT_NE(object, nullptr) << key;
        auto* resource = object->GetComponent<MapResource>();
        ASSERT_NE(resource, nullptr) << key;
        EXPECT_EQ(resource->AssetID(), c.definition);
        // Two parts are required, and the loop then checks that each is bound to a control; an
        // unbound part would still count towards the size.
        ASSERT_EQ(resource->_dissolveControlData.size(), 2u) << key;
        for (const auto& part : resource->_dissolveControlData) EXPECT_NE(part.Control.Get(), nullptr) << key;
        EXPECT_NE(resource->_progressBar.Get(), nullptr) << key;
        EXPECT_NE(resource->_progressBar->slider.Get(), nullptr) << key;
        EXPECT_NE(object->GetComponent<loom::physics::BoxCollider2D>(), nullptr) << key;
        ASSERT_NE(resource->_dynamicGridObstacle.Get(), nullptr) << key;
        ASSERT_NE(resource->_miniMapObject.Get(), nullptr) << key;
        EXPECT_EQ(resource->_miniMapObject->DisplayType(), c.marker);
        auto* trap = object->GetComponentInChildren<ResourcesHiddenAction>(true);
        // The check works both ways: the crate must have a trap, and the stone and the flower must
        // not.
        EXPECT_EQ(trap != nullptr, c.trap) << key;
        if (trap) {
            EXPECT_EQ(trap->CollectTriggerPercentage, 50);
            EXPECT_EQ(trap->NearbyDistance, 3);
            EXPECT_EQ(trap->MaxTriggerAmount, 2);
            EXPECT_FALSE(trap->SpawnEnemyList.empty());
        }
        // Whatever was announced up to now, by earlier resources or by creating this one, is
        // dropped. The comparison below then sees only what Local_Init causes.
        announced.clear();
        resource->Local_Init(loom::Guid::NewGuid(), std::nullopt);
        // The whole list is compared, so a missing announcement, a second one or another
        // resource's mark would fail.
        EXPECT_EQ(announced, std::vector<IMiniMapObject*>{resource->_miniMapObject.Get()}) << key;
        EXPECT_FALSE(resource->_dynamicGridObstacle->enabled())
            << "the obstacle is off after it told the graph";
        // A discarded resource takes its mark off the minimap.
        IMiniMapObject* marker = resource->_miniMapObject.Get();
        // The mark's address was copied above because the resource goes away below; after that the
        // pointer is only compared, never followed. Clearing the list leaves only removals caused
        // by this resource.
        removed.clear();
        resource->Discard();
        // Pending destruction is carried out here without running a frame, so the removal has been
        // reported by the time the list is searched. The resource must not be used after this.
        engine.FlushDestroyed();
        // A search is used instead of comparing the whole list, so further removals reported at
        // the same time do not fail the test.
        EXPECT_NE(std::find(removed.begin(), removed.end(), marker), removed.end()) << key;
    }
}

}  // namespace
}  // namespace Quillmoor::Maps::Testing
