/*
 * Sets up a scene once and then builds any number of maps in it. The constructor makes what lasts:
 * the grid, its tilemaps, the painter, the resource templates and the room document. Build clears
 * the previous resources, has MakeSteps create new steps, publishes the map, the zone data and the
 * asset resolver through shared static state, seeds the RNG and runs the five steps one after
 * another on a single host. The steps are not handed the map as an argument, so this shared state
 * has to be in place before the first one starts.
 */
#pragma once
// A whole map build, headless, through each build step's ExecuteStep: the
// terrain (the section-group dungeon, its modification and the stamped room),
// the zones, two resource groups and the zone resources, and the painting into
// a ground, a carpet and a collision tilemap. The tests and the benchmark share
// it; `QUILLMOOR_SOURCE_DIR` names the repository (for the stamped room).

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dungeons/DungeonContent.h"
#include "dungeons/rooms/GenerateRoom.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/paint/PaintMapTileStep.h"
#include "maps/paint/TilePainter.h"
#include "maps/paint/TileSetData.h"
#include "maps/resources/MapResource.h"
#include "maps/resources/MapResourceSteps.h"
#include "maps/steps/GenerateTerrianStep.h"
#include "maps/tests/ResourceTestKit.h"
#include "maps/zones/GenerateMapZoneStep.h"
#include "net/context/GameContext.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/TilemapCollider2D.h"

namespace Quillmoor::DungeonGeneration::Testing {

struct BuildHost final : loom::Component {
    LOOM_COMPONENT(BuildHost)
};

// One device's scene for map builds: the grid with its three tilemaps, the
// resource definitions and templates, and the steps with their content.
class FullMapBuild {
public:
    using Clock = std::chrono::steady_clock;
    // Sizes both the name table and the step array in Build, which must keep the same order, since
    // timings and names are matched by index. A caller's `stepMillis` needs room for this many
    // doubles.
    static constexpr int32_t StepCount = 5;
    static constexpr const char* StepNames[StepCount] = {"terrain", "zones", "resource groups",
                                                         "zone resources", "painting"};

    explicit FullMapBuild(loom::Scene* scene) : _scene(scene) {
        Maps::RegisterMapComponents();
        _gridObject = loom::GameObject::Create("MainGrid", scene);
        _grid = _gridObject->AddComponent<loom::tilemap::Grid>();
        _host = loom::GameObject::Create("BuildHost", scene)->AddComponent<BuildHost>();
        // One tile set is shared by the three tilemaps below, so a change to it reaches all of
        // them.
        auto set = std::make_shared<Maps::TileSetData>();
        Maps::TileSet ground;
        ground.mapId = {-2, 0};
        ground.tileType = Maps::TileType::Ground;
        ground.tileBase = loom::tilemap::Tile::Create("Ground", nullptr, loom::tilemap::ColliderType::Grid);
        set->IgnoreTileId = true;
        set->tileSets.push_back(ground);
        for (const char* name : {"Ground", "Carpet", "Collision"}) {
            auto* object = loom::GameObject::Create(name, _gridObject);
            object->AddComponent<loom::tilemap::Tilemap>();
            auto* data = object->AddComponent<Maps::TileMapData>();
            data->tileSetData = set;
            // The names double as the switch for the extra setup: the carpet map gets its data
            // type and one default CarpetInfo, the collision map a collider, and the ground map
            // keeps its defaults.
            if (std::string(name) == "Carpet") {
                data->tileMapDataType = Maps::TileMapDataType::Carpet;
                data->carpetInfo.push_back(Maps::CarpetInfo{});
            }
            if (std::string(name) == "Collision") object->AddComponent<loom::tilemap::TilemapCollider2D>();
        }
        // The painter sits on the host object and outlives the single builds; MakeSteps lends this
        // same one to each new paint step.
        _painter = _host->gameObject()->AddComponent<Maps::FasterTilePainter>();
        // The shipped-like resources: a stone, a crate, a flower and a bush.
        _definitions.Add("stone", 1, 1, 3, 40, 2);
        _definitions.Add("crate", 2, 2, 4, 10, 1);
        _definitions.Add("flower", 1, 1, 1, 30, 0);
        _definitions.Add("bush", 2, 1, 2, 20, 1);
        loom::AssetResolver::SetCurrent(&_definitions);
        // The templates hang under their own inactive parent and not under the grid.
        // PlacedResources searches the grid's children, so it does not return them and Build does
        // not destroy them with the placed resources.
        _templates = loom::GameObject::Create("ResourceTemplates", scene);
        _templates->SetActive(false);
        // This order fixes the pool indices that MakeSteps relies on: 0 stone, 1 crate, 2 flower,
        // 3 bush. The keys have to match the definitions added above.
        for (const char* key : {"stone", "crate", "flower", "bush"}) {
            auto* resource = Maps::Testing::ResourceTemplate(key, scene);
            resource->transform()->SetParent(_templates->transform());
            _pool.emplace_back(resource->gameObject());
        }
        std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/Maps/Built/StampedRoom.json");
        std::stringstream text;
        text << in.rdbuf();
        // Read once here; each build then lends the same room data to its map.
        _room = std::make_shared<Maps::RoomDataSO>();
        _room->ReadDocument("StampedRoom.json", text.str());
    }
    ~FullMapBuild() {
        if (loom::AssetResolver::Current() == &_definitions) loom::AssetResolver::SetCurrent(nullptr);
        // The current map is a bare pointer to `_map`, which is destroyed with this object.
        Maps::Models::GameContext::SetCurrentMap(nullptr);
    }

    // The steps of a map of `side` tiles: the shipped dungeon at 256, the
    // larger set of about 32 sections beyond.
    void MakeSteps(int32_t side) {
        // The limit is inclusive: a side of 256 gets the standard dungeon, 257 already the sized
        // one.
        _dungeon = side <= 256 ? StandardDungeon() : SizedDungeon(5, 2, 1);
        auto stamp = std::make_shared<GenerateRoom>();
        stamp->spawnCoord = {2, 2};
        _terrain = std::make_unique<Maps::GenerateTerrianStep>();
        _terrain->MapAlgorithms = _dungeon.List();
        // The stamped room is appended, so it stands behind the dungeon's own algorithms in the
        // list.
        _terrain->MapAlgorithms.push_back(stamp);
        _zones = std::make_unique<Maps::GenerateMapZoneStep>();
        _zones->CellSize = {2, 2};
        _zones->ZoneSize = {2, 2};
        _zones->ZoneMargin = 0;
        _zones->DeadEndCount = 5;
        // Replacing the placer destroys the one of the previous build. `_groupPlacer` is renewed
        // in the loop below, and Build copies it to the resolver, so MakeSteps has to run before
        // that copy.
        _placer = std::make_unique<Maps::ResourcePlacer>();
        _placer->ValidTiles = Maps::Map::DefaultValidTiles();
        _resources = std::make_unique<Maps::GenerateMapResourcesStep>();
        for (const char* title : {"ores", "plants"}) {
            Maps::PreGenResourceGroup group;
            group.title = title;
            // The key is just a label here, because Resolver answers a request for a placer by its
            // type and ignores the key.
            group.ResourcePlacerSO = loom::AssetRef<Maps::ResourcePlacer>("GroundResourcePlacer");
            _groupPlacer = _placer.get();
            // Gives each group two generators, such as "ores-3" and "ores-5". The second asks for
            // 5 from a pool of four templates with a repetition limit of 1, so it can place 4;
            // with the first one's 3 that makes 7 a group and 14 for both.
            for (const auto& [amount, repetition] : {std::pair{3, -1}, std::pair{5, 1}}) {
                auto generator = std::make_shared<Maps::ResourceGenerator>();
                generator->title = std::string(title) + "-" + std::to_string(amount);
                generator->TotalGenerateAmount = amount;
                generator->AdvancedOptions.MaxRepetition = repetition;
                generator->ResourcePool = _pool;
                group.PreGenResources.push_back(generator);
            }
            _resources->PreGenResourceGroups.push_back(std::move(group));
        }
        _zoneResources = std::make_unique<Maps::GenerateMapZoneResourceStep>();
        _zoneResources->ValidTiles = Maps::Map::DefaultValidTiles();
        // By pool index: the centre takes crates, the start stones and flowers, the end bushes,
        // dead ends all but flowers, and links flowers and stones.
        _zoneResources->CenterZoneResourcePool = {_pool[1]};
        _zoneResources->StartZoneResourcePool = {_pool[0], _pool[2]};
        _zoneResources->EndZoneResourcePool = {_pool[3]};
        _zoneResources->DeadendZoneResourcePool = {_pool[0], _pool[1], _pool[3]};
        _zoneResources->LinkZoneResourcePool = {_pool[2], _pool[0]};
        _paint = std::make_unique<Maps::PaintMapTileStep>();
        _paint->_tilePainter = _painter;
    }

    // Builds a fresh map of `side` × `side` × 4 from `seed`, frame by frame;
    // the time each step took lands in `stepMillis`. False when a step failed.
    bool Build(loom::Engine& engine, int32_t side, const std::string& seed, double* stepMillis = nullptr) {
        // Clears what the last build placed; on the first build there is nothing to clear. The
        // frame run after it lets the destruction take effect, so old resources are not counted
        // with the new ones.
        for (loom::GameObject* placed : PlacedResources()) loom::Object::Destroy(placed);
        engine.RunFrame();
        MakeSteps(side);
        // Destroys the previous map, so references taken earlier from map() end here.
        _map = std::make_unique<Maps::Map>(side, side, 4, _grid);
        _map->RoomData = _room.get();
        Maps::Models::GameContext::SetCurrentMap(_map.get());
        // The zone data is a static member of Map and would carry over from the previous build, so
        // each build starts with a new object.
        Maps::Map::MapZoneData = std::make_shared<Maps::MapZoneData>();
        // This resolver adds the placer to the definitions, which on their own were the current
        // resolver until the first build.
        loom::AssetResolver::SetCurrent(&_resolver);
        _resolver.definitions = &_definitions;
        _resolver.placer = _groupPlacer;
        // Seeded after the setup above, so the steps start from the same RNG state on each build
        // and the draw count covers them alone.
        Common::Services::RNG::Set(seed);
        bool ok = true;
        Maps::BuildStep* steps[StepCount] = {_terrain.get(), _zones.get(), _resources.get(),
                                             _zoneResources.get(), _paint.get()};
        // A failed step does not stop the loop: the later steps still run and get their times,
        // while `ok` stays false.
        for (int32_t s = 0; s < StepCount; ++s) {
            const auto start = Clock::now();
            // Stays false until the step's callback reports. A step that uses up its 100000 frames
            // without reporting therefore counts as failed.
            bool stepOk = false;
            loom::RoutineHandle handle = _host->StartCoroutine(
                steps[s]->ExecuteStep(nullptr, [&stepOk](bool succeeded) -> loom::Routine {
                    stepOk = succeeded;
                    co_return;
                }));
            for (int frames = 0; handle.IsRunning() && frames < 100000; ++frames) engine.RunFrame();
            if (stepMillis)
                stepMillis[s] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            ok = ok && stepOk;
        }
        return ok;
    }

    // Valid only after a first Build, since `_map` is null until then.
    Maps::Map& map() const { return *_map; }
    loom::tilemap::Grid* grid() const { return _grid; }
    // The resources placed by the last build, in the order of the scene.
    std::vector<loom::GameObject*> PlacedResources() const {
        std::vector<loom::GameObject*> placed;
        // The `true` includes inactive objects, so a resource that is switched off is still listed
        // and cleared.
        for (Maps::MapResource* r : _gridObject->GetComponentsInChildren<Maps::MapResource>(true))
            placed.push_back(r->gameObject());
        return placed;
    }
    std::vector<Maps::MapResource*> Resources() const {
        return _gridObject->GetComponentsInChildren<Maps::MapResource>(true);
    }

private:
    // The definitions, and the one resource placer the groups name.
    struct Resolver final : loom::AssetResolver {
        Maps::Testing::Definitions* definitions = nullptr;
        Maps::ResourcePlacer* placer = nullptr;
        void* Resolve(std::type_index type, std::string_view key) override {
            // A request for a placer gets the one placer whatever its key, or null before Build
            // has set it. Other types go on to the definitions.
            if (type == std::type_index(typeid(Maps::ResourcePlacer*))) return placer;
            return definitions ? definitions->Resolve(type, key) : nullptr;
        }
    };

    loom::Scene* _scene;
    loom::GameObject* _gridObject = nullptr;
    loom::tilemap::Grid* _grid = nullptr;
    BuildHost* _host = nullptr;
    Maps::FasterTilePainter* _painter = nullptr;
    Maps::Testing::Definitions _definitions;
    Resolver _resolver;
    loom::GameObject* _templates = nullptr;
    std::vector<loom::Handle<loom::GameObject>> _pool;
    std::shared_ptr<Maps::RoomDataSO> _room;
    DungeonAlgorithms _dungeon;
    std::unique_ptr<Maps::GenerateTerrianStep> _terrain;
    std::unique_ptr<Maps::GenerateMapZoneStep> _zones;
    std::unique_ptr<Maps::ResourcePlacer> _placer;
    Maps::ResourcePlacer* _groupPlacer = nullptr;
    std::unique_ptr<Maps::GenerateMapResourcesStep> _resources;
    std::unique_ptr<Maps::GenerateMapZoneResourceStep> _zoneResources;
    std::unique_ptr<Maps::PaintMapTileStep> _paint;
    // Declared last and so destroyed first, while the room data and the steps it worked with still
    // exist.
    std::unique_ptr<Maps::Map> _map;
};

}  // namespace Quillmoor::DungeonGeneration::Testing
