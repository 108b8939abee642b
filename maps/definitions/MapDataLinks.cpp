/*
 * Resolves the loosely typed asset references of a map definition into the map layer's own classes
 * and fills the registries that content loading uses for those classes. The lookups cast whatever
 * a reference holds at the time of the call and hand back plain pointers without passing on
 * ownership, so a missing asset and one of the wrong type look the same to the caller. The valor
 * level lookup goes from mission id to map to wave schedule and builds on the wave lookup.
 * Registration works on process-wide tables and has to come before documents of these types are
 * read.
 */
#include "maps/definitions/MapDataLinks.h"

#include "core/data/DataAssetTypes.h"
#include "core/data/DataManager.h"

#include "maps/definitions/CheckedDataAssets.h"
#include "maps/definitions/MapEntryDataSO.h"
#include "maps/definitions/MapEntryLinkListSO.h"
#include "maps/definitions/WaveSO.h"
#include "maps/minimap/SetupMinimapStep.h"
#include "maps/paint/PaintMapTileStep.h"
#include "maps/paint/TileSetData.h"
#include "maps/pathfinding/SetupAStarStep.h"
#include "maps/resources/MapResourceSteps.h"
#include "maps/resources/ResourcePlacer.h"
#include "maps/resources/ResourcePresets.h"
#include "maps/steps/BossRoomSteps.h"
#include "maps/steps/CellularSteps.h"
#include "maps/steps/EmptyBorderAndFindEdges.h"
#include "maps/steps/GenerateTerrianStep.h"
#include "maps/steps/HeartShapeSteps.h"
#include "maps/steps/IslandSteps.h"
#include "maps/steps/LightSteps.h"
#include "maps/steps/NoiseShapeSteps.h"
#include "maps/steps/OutlineShapeSteps.h"
#include "maps/steps/PreSpawnPrefabs.h"
#include "maps/steps/TileReplacementSteps.h"
#include "maps/tiles/ResourceDataSO.h"
#include "maps/zones/GenerateMapZoneStep.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

// Null when the reference is empty as well as when it holds an asset of another type, since a
// dynamic_cast of null is null. Nothing is logged, so callers must test the result.
MapProfileSO* ProfileOf(const MapDataSO& map) {
    return dynamic_cast<MapProfileSO*>(map.mapProfile.Get());
}

// The list's order and any duplicates are kept, but positions are not: a list of room A, a missing
// entry and room B gives {A, B}, with B at index 1 instead of 2. Don't use an index into the
// result to address RoomDataList.
std::vector<RoomDataSO*> RoomsOf(const MapDataSO& map) {
    std::vector<RoomDataSO*> out;
    for (const auto& ref : map.RoomDataList)
        if (auto* room = dynamic_cast<RoomDataSO*>(ref.Get())) out.push_back(room);
    return out;
}

// Filters like RoomsOf and keeps the order of NetGameBuildSteps. A dropped entry is not reported
// here, so a definition with an unresolved step simply yields a shorter list.
std::vector<BuildStep*> BuildStepsOf(const MapDataSO& map) {
    std::vector<BuildStep*> out;
    for (const auto& ref : map.NetGameBuildSteps)
        if (auto* step = dynamic_cast<BuildStep*>(ref.Get())) out.push_back(step);
    return out;
}

WaveSO* GetEnemyWaveSO(const MapDataSO& map) {
    auto* wave = dynamic_cast<WaveSO*>(map._defaultWave.Get());
    // Also reached when _defaultWave holds an asset that is not a WaveSO, because the cast turns
    // both cases into null. Each call on such a map logs again.
    if (!wave) loom::Log::Warning(map.assetName + ".GetEnemyWaveSO: _defaultWave null!");
    return wave;
}

// An empty optional keeps "no level known" apart from any number ValorLevel may return, including
// 0.
std::optional<int32_t> MissionWaveValorLevel(const std::string& missionId) {
    MapDataManager* maps = MapDataManager::Instance();
    // Without a map manager the mission counts as unknown, so the error below can also mean that
    // the catalogue itself does not exist yet.
    MapDataSO* map = maps ? maps->GetMapDataSO(missionId) : nullptr;
    if (!map) {
        loom::Log::Error("MissionWaveValorLevel: no map definition for mission '" + missionId + "'");
        return std::nullopt;
    }
    const WaveSO* wave = GetEnemyWaveSO(*map);
    // Silent because GetEnemyWaveSO has already logged the warning.
    if (!wave) return std::nullopt;
    return wave->ValorLevel();
}

// The work sits in the initializer of a function-local static, so it runs on the first call and
// later calls do nothing; the language also makes concurrent first calls wait for it. Should the
// lambda throw, the static stays uninitialized and the next call starts again from the top.
void RegisterMapTypes() {
    static const bool registered = [] {
        RegisterDataAssetTypes();
        auto& types = loom::content::AssetTypes::Instance();
        types.RegisterDataAsset<MapProfileSO>("MapProfileSO");
        types.RegisterDataAsset<TileSetData>("TileSetData");
        types.RegisterDataAsset<ResourceDataSO>("ResourceDataSO");
        types.RegisterDataAsset<GenerateTerrianStep>("GenerateTerrianStep");
        types.RegisterDataAsset<GenerateMapZoneStep>("GenerateMapZoneStep");
        types.RegisterDataAsset<SetupAStarStep>("SetupAStarStep");
        types.RegisterDataAsset<SetupMinimapStep>("SetupMinimapStep");
        types.RegisterDataAsset<PaintMapTileStep>("PaintMapTileStep");
        // Registered through the checked variant, which calls CheckValues after reading and throws
        // a ContentException when the answer is not empty. A type passed to it must therefore
        // declare that method, or the template does not compile.
        RegisterCheckedDataAsset<GenerateMapResourcesStep>(types, "GenerateMapResourcesStep");
        RegisterCheckedDataAsset<GenerateMapZoneResourceStep>(types, "GenerateMapZoneResourceStep");
        // Only the cast is registered, with no type name and no reader: BuildStep is a base that
        // other assets are viewed as, not a kind a document can name here. MapAlgorithm below is
        // treated the same way.
        types.RegisterCast<BuildStep>();
        types.RegisterDataAsset<CellulaAutomata>("CellulaAutomata");
        types.RegisterDataAsset<SmoothMap>("SmoothMap");
        types.RegisterDataAsset<FillEmptyHoles>("FillEmptyHoles");
        types.RegisterDataAsset<AddEdgeBlock>("AddEdgeBlock");
        types.RegisterDataAsset<DeleteTooSmallIslands>("DeleteTooSmallIslands");
        types.RegisterDataAsset<ConnectIslands>("ConnectIslands");
        types.RegisterDataAsset<EmptyBorderAndFindEdges>("EmptyBorderAndFindEdges");
        types.RegisterDataAsset<GeneratePerlinNoiseShape>("GeneratePerlinNoiseShape");
        types.RegisterDataAsset<RemoveClosedOffAreas>("RemoveClosedOffAreas");
        types.RegisterDataAsset<ConvertTileTypeToAnotherOne>("ConvertTileTypeToAnotherOne");
        types.RegisterDataAsset<FindAndReplaceTile>("FindAndReplaceTile");
        types.RegisterDataAsset<ReplaceTileWithCondition>("ReplaceTileWithCondition");
        types.RegisterDataAsset<GenerateFlowerShape>("GenerateFlowerShape");
        types.RegisterDataAsset<GenerateSakuraShape>("GenerateSakuraShape");
        types.RegisterDataAsset<ConnectHeartIslands>("ConnectHeartIslands");
        types.RegisterDataAsset<GenerateParametricShape>("GenerateParametricShape");
        types.RegisterDataAsset<GenerateProjectionShape>("GenerateProjectionShape");
        types.RegisterDataAsset<GenerateRandomPosition>("GenerateRandomPosition");
        types.RegisterDataAsset<GenerateBossRoom>("GenerateBossRoom");
        types.RegisterDataAsset<GenerateBossRoomOutsideMap>("GenerateBossRoomOutsideMap");
        types.RegisterDataAsset<GenerateCaveEntrance>("GenerateCaveEntrance");
        types.RegisterDataAsset<PreSpawnPrefabs>("PreSpawnPrefabs");
        types.RegisterDataAsset<SetGlobalLight>("SetGlobalLight");
        types.RegisterDataAsset<EnablePlayerLightSource>("EnablePlayerLightSource");
        types.RegisterCast<MapAlgorithm>();
        types.RegisterDataAsset<ParametricParameters>("ParametricParameters");
        types.RegisterDataAsset<MapEntryDataSO>("MapEntryDataSO");
        types.RegisterDataAsset<MapEntryLinkListSO>("MapEntryLinkListSO");
        // Checked like the two resource steps above, so a schedule with unusable values fails at
        // load and never reaches GetEnemyWaveSO.
        RegisterCheckedDataAsset<WaveSO>(types, "WaveSO");
        types.RegisterDataAsset<ResourcePlacer>("ResourcePlacer");
        types.RegisterDataAsset<JigsawPieceContainer>("JigsawPieceContainer");
        types.RegisterDataAsset<MapResourcePickByCount>("MapResourcePickByCount");
        // Rooms fill themselves through ReadDocument instead of the ReadDataAsset path, so they
        // need a reader of their own. The two room kinds share one, which differs only in the
        // class it creates.
        for (const char* name : {"RoomDataSO", "BossRoomDataSO"}) {
            // The string_view makes this a comparison of characters; comparing the two const char
            // pointers directly would compare addresses.
            const bool boss = std::string_view(name) == "BossRoomDataSO";
            types.Register(
                name,
                [boss](std::string_view key, std::string_view text) -> std::unique_ptr<loom::content::Asset> {
                    // Both branches must meet in one type: the pointer to BossRoomDataSO converts
                    // to a pointer to its base RoomDataSO. The flag is captured by value because
                    // the reader is called long after this loop iteration has ended.
                    std::unique_ptr<RoomDataSO> room =
                        boss ? std::make_unique<BossRoomDataSO>() : std::make_unique<RoomDataSO>();
                    // The room is still owned by the local pointer here, so if reading throws, the
                    // half-filled object is freed and never handed out.
                    room->ReadDocument(key, text);
                    return room;
                });
        }
        // Register was given just a name and a reader for the rooms, so the cast is added by hand,
        // as RegisterCheckedDataAsset does for its own types.
        types.RegisterCast<RoomDataSO>();
        // Each name is paired with its enumerator by hand, here and in the tables below. A new
        // enumerator has no registered name until it gets an entry.
        loom::RegisterEnumNames<TileType>({{"EMPTY", TileType::EMPTY},
                                           {"ALL", TileType::ALL},
                                           {"Ground", TileType::Ground},
                                           {"Water", TileType::Water},
                                           {"Prop", TileType::Prop}});
        // Names need to be distinct only within one enumeration, as each table is registered for
        // its own enum type: "ALL" also occurs for TileType, AreaType and CarpetType.
        loom::RegisterEnumNames<TileAreaType>({{"ALL", TileAreaType::ALL},
                                               {"Normal", TileAreaType::Normal},
                                               {"Entrance", TileAreaType::Entrance},
                                               {"Outside", TileAreaType::Outside},
                                               {"Wall", TileAreaType::Wall},
                                               {"Edge", TileAreaType::Edge}});
        loom::RegisterEnumNames<AreaType>({{"ALL", AreaType::ALL},
                                           {"General", AreaType::General},
                                           {"HomeSpace", AreaType::HomeSpace},
                                           {"BossRoom", AreaType::BossRoom},
                                           {"NormalRoom", AreaType::NormalRoom},
                                           {"EggRoom", AreaType::EggRoom},
                                           {"EnemyRoom", AreaType::EnemyRoom},
                                           {"CorpseRoom", AreaType::CorpseRoom},
                                           {"TreasureRoom", AreaType::TreasureRoom},
                                           {"EntryRoom", AreaType::EntryRoom},
                                           {"CaveEntrance", AreaType::CaveEntrance},
                                           {"BossRoomEntryRoom", AreaType::BossRoomEntryRoom},
                                           {"SecretBase", AreaType::SecretBase},
                                           {"SocialHub", AreaType::SocialHub},
                                           {"Bridge", AreaType::Bridge}});
        loom::RegisterEnumNames<ReplaceCondition>(
            {{"IsBottommostOrLeftmost", ReplaceCondition::IsBottommostOrLeftmost}});
        loom::RegisterEnumNames<TileMapDataType>({{"General", TileMapDataType::General},
                                                  {"Carpet", TileMapDataType::Carpet},
                                                  {"FogOfWar", TileMapDataType::FogOfWar}});
        loom::RegisterEnumNames<CarpetType>(
            {{"ALL", CarpetType::ALL}, {"Grass", CarpetType::Grass}, {"Water", CarpetType::Water}});
        // The same names stand in the array of ToString(EMapLocalization), where the position
        // counts. A new map has to be added to the enum, to this table and to that array.
        loom::RegisterEnumNames<EMapLocalization>({{"NONE", EMapLocalization::NONE},
                                                   {"Tutorial", EMapLocalization::Tutorial},
                                                   {"Map1_1", EMapLocalization::Map1_1},
                                                   {"Map1_2", EMapLocalization::Map1_2},
                                                   {"Map1_3", EMapLocalization::Map1_3},
                                                   {"Map2_1", EMapLocalization::Map2_1},
                                                   {"Map2_2", EMapLocalization::Map2_2},
                                                   {"Camp001", EMapLocalization::Camp001},
                                                   {"Camp002", EMapLocalization::Camp002},
                                                   {"Camp003", EMapLocalization::Camp003},
                                                   {"Camp004", EMapLocalization::Camp004},
                                                   {"Camp005", EMapLocalization::Camp005},
                                                   {"Camp006", EMapLocalization::Camp006},
                                                   {"TrainingRoom", EMapLocalization::TrainingRoom},
                                                   {"Dirty", EMapLocalization::Dirty}});
        loom::RegisterEnumNames<ESpawnMethod>({{"SpawnAroundPlayer", ESpawnMethod::SpawnAroundPlayer},
                                               {"SpawnAroundPosition", ESpawnMethod::SpawnAroundPosition}});
        loom::RegisterEnumNames<EWaveStartCondition>(
            {{"None", EWaveStartCondition::None},
             {"StartWhenAllEnemiesInPreviousWavesAreCleared",
              EWaveStartCondition::StartWhenAllEnemiesInPreviousWavesAreCleared}});
        // Components are registered inside the same one-time block, so a repeated call cannot
        // register them twice.
        RegisterMapComponents();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Maps
