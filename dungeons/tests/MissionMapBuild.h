#pragma once
// The map of a shipped mission built from its documents, headless, as every
// peer of a round builds it: the map definition's profile at the size its
// player count scales it to, the room drawn from the shared RNG as the
// round's room stage draws it, then the definition's map steps in order
// (terrain in both passes, zones, the resource groups and the zone
// resources). The round's other steps (painting, the path-finding grid, the
// minimap, players, quest, portal) build nothing the map's tiles or
// resources depend on; a run can time the painting, the server's
// path-finding grids and the minimap step on their own. The hash
// check, the benchmark and the tests share it; `QUILLMOOR_SOURCE_DIR` names
// the checkout whose content/ is read.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/DataAssetTypes.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "core/util/RNG.h"
#include "dungeons/documents/DungeonDocuments.h"
#include "dungeons/tests/CampaignZoneStandIns.h"
#include "dungeons/tests/DungeonHash.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/minimap/SetupMinimapStep.h"
#include "maps/paint/PaintMapTileStep.h"
#include "maps/paint/TilePainter.h"
#include "maps/paint/TileSetData.h"
#include "maps/pathfinding/SetupAStarStep.h"
#include "maps/resources/MapResource.h"
#include "maps/steps/BuildStep.h"
#include "maps/zones/MapZoneData.h"
#include "net/context/GameContext.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetComponents.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/PathfindingComponents.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/TilemapComponents.h"

namespace Quillmoor::DungeonGeneration::Testing {

struct MissionBuildHost final : loom::Component {
    LOOM_COMPONENT(MissionBuildHost)
};

// CPU time of the calling thread, in milliseconds: what a build costs the
// peer, whatever else the machine runs.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

class MissionMapBuild {
public:
    // What a build timed: the steps that build the map, then the painting,
    // the server's path-finding grids and the minimap step.
    struct Timing {
        double terrain = 0, zones = 0, resources = 0, spawnSearch = 0, painting = 0, pathGrid = 0,
               minimap = 0;
        double Generation() const { return terrain + zones + resources + spawnSearch; }
    };

    // The checkout's content on a fresh cache under `cacheFolder`.
    MissionMapBuild(loom::Engine& engine, loom::Scene* scene, const std::filesystem::path& cacheFolder)
        : _engine(engine), _scene(scene), _cache(cacheFolder) {
        RegisterDungeonTypes();
        RegisterDataAssetTypes();
        // What the resource templates and the grid template are made of.
        loom::physics::RegisterComponents();
        loom::tilemap::RegisterComponents();
        loom::render::RegisterComponents();
        loom::pathfinding::RegisterComponents();
        // The networked props rooms name (chests, pickable items).
        loom::net::RegisterComponents();
        CampaignStandIns::Register();
        std::filesystem::remove_all(_cache);
        _content.Configure({std::string(QUILLMOOR_SOURCE_DIR) + "/content", {}, _cache.string()});
        _content.InstallResolver();
        auto init = _content.InitializeAsync();
        for (int i = 0; i < 1000 && !init.IsDone(); ++i) _engine.RunFrame();
        _ok = init.Status() == loom::content::OperationStatus::Succeeded;
        _host = loom::GameObject::Create("MissionBuildHost", scene)->AddComponent<MissionBuildHost>();
        // The round's scaling tables, as its template names them.
        auto* scaling = loom::GameObject::Create("MapScaling", scene);
        scaling->SetActive(false);
        _scaling = scaling->AddComponent<MapScaling>();
        _scaling->BaseScaling = AssetRef<MapScalingSO>(std::string("Data/Maps/BaseScaling.json"));
        for (int players = 1; players <= 4; ++players)
            _scaling->PlayerScaling.emplace_back("Data/Maps/PlayerScaling" + std::to_string(players) +
                                                 ".json");
        for (const auto& ref : _scaling->PlayerScaling) Load<MapScalingSO>(ref.key());
        Load<MapScalingSO>(_scaling->BaseScaling.key());
        scaling->SetActive(true);
        // Map-size scaling applies while the data manager exists.
        loom::GameObject::Create("DataManager", scene)->AddComponent<DataManager>();
        _painter = _host->gameObject()->AddComponent<Maps::FasterTilePainter>();
    }
    ~MissionMapBuild() {
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(_cache, ignored);
    }

    bool ok() const { return _ok; }

    // The mission ids of the map list, in its order.
    std::vector<std::string> Missions() {
        std::vector<std::string> ids;
        const nlohmann::json list = Document("Data/Maps/MapList.json");
        for (const auto& key : list["MissionMapDataList"])
            ids.push_back(Document(key.get<std::string>())["MissionID"]);
        return ids;
    }

    // The map definitions of the map list's planets (the special maps left
    // out), in its order.
    std::vector<std::string> PlanetMaps() {
        std::vector<std::string> keys;
        const nlohmann::json list = Document("Data/Maps/MapList.json");
        for (const auto& planet : list["PlanetList"])
            for (const auto& biome : planet["BiomeList"])
                if (biome["MapId"].value("PlanetID", 0) != 0) keys.push_back(biome["MapData"]);
        return keys;
    }

    // Builds mission `id` for `players` from `seed`; false when a document did
    // not load or a step failed. `paint` also paints the map, builds the
    // server's path-finding grids and runs the minimap step (each timed apart).
    bool Build(const std::string& id, int32_t players, const std::string& seed, Timing* timing = nullptr,
               bool paint = false) {
        return BuildMap("Data/Maps/Mission_" + id + ".json", players, seed, timing, paint);
    }

    // The same for the map definition `key`. A boss set-up among its steps
    // names the boss room its terrain lays, as the round's set-up does
    // before the terrain.
    bool BuildMap(const std::string& key, int32_t players, const std::string& seed, Timing* timing = nullptr,
                  bool paint = false) {
        for (Maps::MapResource* r : Resources()) loom::Object::Destroy(r->gameObject());
        if (_gridObject) loom::Object::Destroy(_gridObject);
        // A build that stops early leaves no grid of the last one behind.
        _gridObject = nullptr;
        // The last build's grids would take every obstacle this one places as an update.
        if (_pathfinding) loom::Object::Destroy(_pathfinding);
        _pathfinding = nullptr;
        _engine.RunFrame();
        const nlohmann::json definition = Document(key);
        Maps::BossRoomDataSO* bossRoom = nullptr;
        auto* profile = Load<Maps::MapProfileSO>(definition.value("mapProfile", ""));
        std::vector<Maps::RoomDataSO*> rooms;
        for (const auto& room : definition["RoomDataList"]) rooms.push_back(Load<Maps::RoomDataSO>(room));
        std::vector<Maps::BuildStep*> steps;
        std::vector<std::string> kinds;
        for (const auto& step : definition["NetGameBuildSteps"]) {
            const std::string type = TypeOf(step);
            if (type == "SetupBossStep") {
                bossRoom = dynamic_cast<Maps::BossRoomDataSO*>(
                    Load<Maps::RoomDataSO>(Document(step).value("_bossRoomData", "")));
                if (!bossRoom) return false;
                continue;
            }
            if (type != "GenerateTerrianStep" && type != "GenerateMapZoneStep" &&
                type != "GenerateMapResourcesStep" && type != "GenerateMapZoneResourceStep")
                continue;
            steps.push_back(Load<Maps::BuildStep>(step));
            kinds.push_back(type);
        }
        if (!profile || rooms.empty() || steps.empty()) return false;
        for (auto* r : rooms)
            if (!r) return false;
        for (auto* s : steps)
            if (!s) return false;
        _scaling->SetMapScaling(players);
        // The grid the profile's template makes, with its tilemaps.
        Load<loom::content::TemplateAsset>(profile->GridPrefab);
        _gridObject = loom::Instantiate(profile->GridPrefab);
        if (!_gridObject) return false;
        auto* grid = _gridObject->GetComponent<loom::tilemap::Grid>();
        const loom::Vector3Int size = profile->GetMapSize();
        _map = std::make_unique<Maps::Map>(size.x, size.y, size.z, grid, profile);
        _map->BossRoomData = bossRoom;
        Maps::Models::GameContext::SetCurrentMap(_map.get());
        Maps::Map::MapZoneData = std::make_shared<Maps::MapZoneData>();
        Common::Services::RNG::Set(seed);
        // The round's room stage: one draw among the definition's rooms.
        _map->RoomData =
            rooms[static_cast<size_t>(Common::Services::RNG::Next(0, static_cast<int32_t>(rooms.size())))];
        bool ok = true;
        for (size_t s = 0; s < steps.size(); ++s) {
            const double start = ThreadCpuMs();
            ok = Run(*steps[s]) && ok;
            const double millis = ThreadCpuMs() - start;
            if (!timing) continue;
            if (kinds[s] == "GenerateTerrianStep")
                timing->terrain += millis;
            else if (kinds[s] == "GenerateMapZoneStep")
                timing->zones += millis;
            else
                timing->resources += millis;
        }
        // The enemies' last-resort spawn search: any free cell on the spawn tiles.
        const double searchStart = ThreadCpuMs();
        loom::Vector3Int cell;
        _lastSpawnFound = _map->TryFindValidArea(1, 1, 2, profile->GetValidTilesToSpawnEnemy(), cell);
        if (timing) timing->spawnSearch += ThreadCpuMs() - searchStart;
        if (paint) {
            Maps::PaintMapTileStep step;
            step._tilePainter = _painter;
            const double start = ThreadCpuMs();
            ok = Run(step) && ok;
            if (timing) timing->painting += ThreadCpuMs() - start;
            const double gridStart = ThreadCpuMs();
            BuildPathGrids();
            if (timing) timing->pathGrid += ThreadCpuMs() - gridStart;
            Maps::SetupMinimapStep minimap;
            const double minimapStart = ThreadCpuMs();
            ok = Run(minimap) && ok;
            if (timing) timing->minimap += ThreadCpuMs() - minimapStart;
        }
        return ok;
    }

    // The tiles and every placed resource's asset, GUID and cell.
    uint64_t Hash() const {
        uint64_t h = DungeonTileHash(*_map);
        auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        for (Maps::MapResource* r : Resources()) {
            for (char c : r->AssetID() + r->InstanceGuid().ToString()) mix(static_cast<unsigned char>(c));
            if (const auto& placed = r->GetPlacedObjectData())
                for (int32_t v : {placed->WorldCoord.x, placed->WorldCoord.y, placed->WorldCoord.z})
                    mix(static_cast<uint32_t>(v));
        }
        return h;
    }

    Maps::Map& map() const { return *_map; }
    bool LastSpawnFound() const { return _lastSpawnFound; }
    std::vector<Maps::MapResource*> Resources() const {
        return _gridObject ? _gridObject->GetComponentsInChildren<Maps::MapResource>(true)
                           : std::vector<Maps::MapResource*>{};
    }

    nlohmann::json Document(const std::string& key) const {
        std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/" + key);
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str(), nullptr, false);
    }

private:
    std::string TypeOf(const std::string& key) {
        if (_types.empty()) {
            const nlohmann::json catalog = Document("catalog.json");
            for (const auto& a : catalog["assets"]) _types[a["key"]] = a["type"];
        }
        auto it = _types.find(key);
        return it == _types.end() ? std::string() : it->second;
    }

    template <class T>
    T* Load(const std::string& key) {
        if (key.empty()) return nullptr;
        auto op = _content.LoadAssetAsync<T>(key);
        for (int i = 0; i < 1000 && !op.IsDone(); ++i) _engine.RunFrame();
        if (!op.Result()) _errors += key + ": " + op.ErrorMessage() + "\n";
        return op.Result();
    }

    // The server's half of the path-finding step, on a system of its own for
    // this build: each area's grid configured, scanned against the placed
    // obstacles and closed off where no ground is.
    void BuildPathGrids() {
        _pathfinding = loom::GameObject::Create("Pathfinding", _scene);
        auto* system = _pathfinding->AddComponent<loom::pathfinding::PathfindingSystem>();
        for (const auto& [id, area] : _map->MapAreasData()) {
            loom::pathfinding::GridGraph* graph = system->AddGridGraph();
            Maps::SetupAStarStep::ConfigureGrid(*graph, *area);
            system->Scan(*graph);
            Maps::SetupAStarStep::SetUpWalkableNodes(*graph, *_map, id);
        }
    }

    bool Run(Maps::BuildStep& step) {
        bool stepOk = false;
        loom::RoutineHandle handle =
            _host->StartCoroutine(step.ExecuteStep(nullptr, [&stepOk](bool succeeded) -> loom::Routine {
                stepOk = succeeded;
                co_return;
            }));
        for (int frames = 0; handle.IsRunning() && frames < 100000; ++frames) _engine.RunFrame();
        return stepOk;
    }

public:
    const std::string& Errors() const { return _errors; }

private:
    loom::Engine& _engine;
    loom::Scene* _scene;
    std::filesystem::path _cache;
    loom::content::ContentSystem _content;
    bool _ok = false;
    MissionBuildHost* _host = nullptr;
    MapScaling* _scaling = nullptr;
    Maps::FasterTilePainter* _painter = nullptr;
    loom::GameObject* _gridObject = nullptr;
    loom::GameObject* _pathfinding = nullptr;
    std::unique_ptr<Maps::Map> _map;
    std::map<std::string, std::string> _types;
    std::string _errors;
    bool _lastSpawnFound = false;
};

}  // namespace Quillmoor::DungeonGeneration::Testing
