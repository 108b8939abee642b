/*
 * Brings the home space up in one long routine: floor map, occupied tiles and path graph first,
 * then data loads, then the player, and last the events and the view that open the game.
 * File-level storage owns the map, while the manager and the game context only point to it.
 * Entries in the services member replace the real backend calls when they are set. A second
 * routine polls for energy until teardown stops it.
 */
#include "home/scene/HomeSpaceManager.h"

#include <chrono>

#include "agents/player/PlayerManager.h"
#include "agents/player/PlayerSpawner.h"
#include "backend/facade/APIManager.h"
#include "backend/player/PlayerInventoryData.h"
#include "backend/player/SignInInventory.h"
#include "backend/player/UserRuntimeData.h"
#include "backend/records/Json.h"
#include "core/boot/GameInit.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/ui/ViewHelper.h"
#include "maps/model/Map.h"
#include "maps/model/TileInfo.h"
#include "maps/paint/TilePainter.h"
#include "maps/pathfinding/SetupAStarStep.h"
#include "maps/steps/BuildStep.h"
#include "net/GameHandlerUtilities.h"
#include "net/context/GameContext.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Home {

using Maps::Map;
using Maps::Models::GameContext;
using InventoryType = APIInventorySchemaV2::InventoryType;

namespace {

// The last home map built; it outlives its scene while it may still be the
// current map, and goes when the next one is built.
loom::DeviceValue<std::unique_ptr<Map>> ownedMap;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

loom::Task<void> Done() {
    co_return;
}

// The entry when set, else the real call.
loom::Task<void> Call(const std::function<loom::Task<void>()>& set,
                      const std::function<loom::Task<void>()>& real) {
    return set ? set() : real();
}

// A missing manager counts as loaded, so start-up goes on without it; the agent data loader below
// follows the same rule.
loom::Task<void> LoadDataManager() {
    auto* manager = DataManager::Instance();
    if (!manager) return Done();
    return manager->LoadAddressablesDataManager();
}

loom::Task<void> LoadAgentDataManager() {
    auto* manager = AgentDataManager::Instance();
    if (!manager) return Done();
    return manager->LoadAddressablesDataManager();
}

loom::Task<void> FetchGameConfig() {
    auto fetch = APIs::APIManager::FetchGameConfig();
    co_await fetch;
}

loom::Task<void> FetchGameProfile() {
    auto* data = UserRuntimeData::Instance.get();
    if (!data) co_return;
    auto fetch = data->playerProfile.FetchGameProfile();
    co_await fetch;
}

loom::Task<void> FetchAllInventoryData() {
    auto* data = UserRuntimeData::Instance.get();
    if (!data) co_return;
    auto fetch = FetchSignInInventoryAsync(*data);
    co_await fetch;
}

// Waits in a routine, a frame at a time, for a task to end.
loom::Routine WaitFor(loom::Task<void> task) {
    // The task is a parameter and so lives in this routine's frame, which keeps the captured
    // reference valid across frames. Only completion is tested; a result or a failure is not
    // looked at here.
    co_await loom::WaitUntil([&task] { return task.IsCompleted(); });
}

}  // namespace

void HomeSpaceManager::Start() {
    StartCoroutine(StartRoutine(), "HomeSpaceManager.StartRoutine");
}

// The order of the steps matters, because each group uses what the one before it left behind. The
// waits span many frames, so the hub and the runtime data are looked up again after them.
loom::Routine HomeSpaceManager::StartRoutine() {
    loom::Log::Info("HomeSpaceManager.Start");
    GameContext::UpdateCurrentGameState();
    const Services& s = services;
    if (s.setupRegion) {
        s.setupRegion();
    } else {
        Networking::GameHandlerUtilities::SetupRegionAsync();
    }
    if (IMessageHub* hub = Hub()) {
        _tokenList.push_back(hub->Subscribe<InventoryListUpdateFromServerEvent>(
            [this](const InventoryListUpdateFromServerEvent& e) {
                OnInventoryListUpdateFromServerEvent(e);
            }));
        // Subscribed well before the spawn routine starts, because the wait for _isPlayerSpawned
        // below is ended by this event and a late subscription could miss it.
        _tokenList.push_back(hub->Subscribe<MessageHubEvents::PlayerSpawnedInSingleMode>(
            [this](const MessageHubEvents::PlayerSpawnedInSingleMode&) { _isPlayerSpawned = true; }));
    }
    // This must come first: painting, marking buildings and the path graph all work on the map
    // made here.
    GenerateHomeSpaceFloor();
    // Painting runs as a routine of its own, and the steps below do not wait for it to end.
    StartCoroutine(PaintHomeSpace(), "HomeSpaceManager.PaintHomeSpace");
    // Buildings are placed before the graph is set up, so its walkable pass runs on a map that
    // already holds them.
    SetStaticBuildingTilesAsOccupied();
    SetupGridGraph();
    co_await WaitFor(Call(s.loadDataManager, LoadDataManager));
    co_await WaitFor(Call(s.loadAgentDataManager, LoadAgentDataManager));
    co_await WaitFor(Call(s.fetchGameConfig, FetchGameConfig));
    co_await loom::WaitUntil([this] { return playerManager && playerManager->IsSpawned(); });

    ViewInfo viewInfo;
    // On other devices the view info stays empty and is passed to the view like that.
    if (GameInit::IsMobileDevice()) SetupMobileUI(viewInfo);
    // The energy poll refuses to call without a profile, and the bean check further down reads it
    // too, so it is fetched before either.
    co_await WaitFor(Call(s.fetchGameProfile, FetchGameProfile));
    co_await WaitFor(Call(s.fetchAllInventoryData, FetchAllInventoryData));

    StartCoroutine(SpawnPlayerCoroutine(), "HomeSpaceManager.SpawnPlayerCoroutine");
    StartCoroutine(UpdateEnergyCoroutine(), "HomeSpaceManager.UpdateEnergyCoroutine");
    co_await loom::WaitUntil([this] { return _isPlayerSpawned; });

    IMessageHub* hub = Hub();
    auto* data = UserRuntimeData::Instance.get();
    if (hub && data && data->playerProfile.HasBeanNFT()) {
        Agents::PlayerManager* players =
            Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance() : nullptr;
        // Without a local player there is no position to send, so only the companion event is
        // skipped and start-up still completes.
        if (players && players->LocalPlayer)
            hub->Publish(HomeSpaceSpawnSableBeanEvent{players->LocalPlayer->transform()->position()});
    }
    if (hub) {
        hub->Publish(LoadGameCompleteEvent{});
        hub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Default, true});
    }
    ViewHelper::ChangeView(EViewLogicID::HomeSpace, std::move(viewInfo));
    _isStarted = true;
}

void HomeSpaceManager::GenerateHomeSpaceFloor() {
    // An existing home map is kept, which makes repeated calls harmless.
    if (_homeMap) return;
    if (!grid) {
        loom::Log::Error("HomeSpaceManager.GenerateHomeSpaceFloor: the scene has no grid; no home floor");
        return;
    }
    std::unique_ptr<Map> map;
    try {
        // The two extra tiles per axis form the border: a 10 by 6 floor becomes 12 by 8, with x of
        // 0 or 11 and y of 0 or 7 marked as edge and 60 normal tiles inside. The constructor can
        // throw; the error is then logged and no home map is set.
        map = std::make_unique<Map>(Width + 2, Depth + 2, Height, grid.Get());
    } catch (const std::exception& e) {
        loom::Log::Error(std::string("HomeSpaceManager.GenerateHomeSpaceFloor: ") + e.what());
        return;
    }
    Maps::MapAreaData& area = map->MainArea();
    const int32_t w = area.Width(), d = area.Depth();
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < d; ++y) {
            Maps::TileRef tile = (*area.TileData)(x, y, 0);
            tile.TileType = Maps::TileType::Ground;
            tile.TileAreaType = (x == 0 || y == 0 || x == w - 1 || y == d - 1) ? Maps::TileAreaType::Edge
                                                                               : Maps::TileAreaType::Normal;
            tile.AreaType = Maps::AreaType::HomeSpace;
        }
    }
    map->InitRegionalPlaceObjectAlgorithm();
    // The previous home map may still be the current map: it goes only now,
    // when the new one takes its place.
    _homeMap = map.get();
    GameContext::SetCurrentMap(map.get());
    ownedMap = std::move(map);
}

loom::Routine HomeSpaceManager::PaintHomeSpace() {
    // Painting can outlast the frame it began in. The map stays alive in ownedMap until another
    // home map replaces it, even after _homeMap is cleared.
    Map* map = _homeMap;
    if (!map || !tilePainter || !grid) co_return;
    co_await tilePainter->Paint(*map, *grid);
}

void PlaceStaticBuildings(Maps::Map& map, const std::vector<StaticBuilding>& buildings, Maps::AreaType area) {
    // Only normal ground of the given area counts as valid, so the edge tiles around the floor are
    // not on the list.
    const std::vector<Maps::CoreTileInfo> validTiles = {
        Maps::CoreTileInfo(Maps::TileType::Ground, area, Maps::TileAreaType::Normal)};
    for (const StaticBuilding& building : buildings) {
        // A footprint that does not fit a placement is no placement at all.
        if (building.Size.x <= 0 || building.Size.y <= 0 || building.Size.x > 255 || building.Size.y > 255)
            continue;
        // The call needs this output, but nothing reads it or the result: a building that can't be
        // placed is passed over and the loop goes on.
        std::optional<Maps::PlacedObjectData> placed;
        map.TryPlaceObjectAtPosition(
            static_cast<uint8_t>(building.Size.x), static_cast<uint8_t>(building.Size.y),
            loom::Vector3Int{building.Coord.x, building.Coord.y, 2}, &validTiles, placed, false);
    }
}

void HomeSpaceManager::SetStaticBuildingTilesAsOccupied() {
    if (Map* map = GameContext::CurrentMap())
        PlaceStaticBuildings(*map, StaticBuildings, Maps::AreaType::HomeSpace);
}

// Runs in two phases: the scan happens at once, and the walkable nodes are set in a work item
// queued on the path-finding system.
void HomeSpaceManager::SetupGridGraph() {
    auto* system = loom::pathfinding::PathfindingSystem::For(gameObject()->scene());
    Map* home = _homeMap;
    if (!system || !home) {
        loom::Log::Warning(
            "HomeSpaceManager.SetupGridGraph: no path-finding object or home map in the scene");
        return;
    }
    loom::pathfinding::GridGraph* graph = system->gridGraph();
    if (!graph) {
        // A scene without a prepared graph gets one over the home floor.
        graph = system->AddGridGraph();
        Maps::SetupAStarStep::ConfigureGrid(*graph, home->MainArea());
    }
    // Width and depth are passed back unchanged, so only the node size is replaced, on a prepared
    // graph as well as a new one.
    graph->SetDimensions(graph->width(), graph->depth(), GridNodeSize);
    const auto scanStart = std::chrono::steady_clock::now();
    system->Scan(*graph);
    loom::Log::Info(loom::Format("HomeSpace Grid graph scanned! Time elapsed: {0}s",
                                 Maps::SecondsText(SecondsSince(scanStart))));
    loom::Handle<loom::pathfinding::PathfindingSystem> owner(system);
    // The item may run after the scene has gone, so it tests the system's handle before it uses
    // the graph that came from it. _homeMap is read when the item runs, not when it is queued, and
    // is null after teardown.
    system->AddWorkItem([graph, owner] {
        Map* map = _homeMap;
        if (!owner || !map) return;
        const auto start = std::chrono::steady_clock::now();
        Maps::SetupAStarStep::SetUpWalkableNodes(*graph, *map, Maps::MainMapAreaId);
        loom::Log::Info(loom::Format("HomeSpace Walkable nodes for grid graph {0} setup! Time elapsed: {1}s",
                                     static_cast<int32_t>(Maps::MainMapAreaId),
                                     Maps::SecondsText(SecondsSince(start))));
    });
}

// The keys are a contract with the view and don't always match the fields: the shoot stick goes in
// as shootButton. The pointers are borrowed from the scene.
void HomeSpaceManager::SetupMobileUI(ViewInfo& viewInfo) const {
    viewInfo["movementJoystick"] = _mobileJoystick.Get();
    viewInfo["switchGunButton"] = _switchGunButton.Get();
    viewInfo["backpackButton"] = _backpackButton.Get();
    viewInfo["useItemButton"] = _useItemButton.Get();
    viewInfo["shootButton"] = _shootJoystick.Get();
    viewInfo["dashButton"] = _dashButton.Get();
    viewInfo["settingButton"] = _settingButton.Get();
    viewInfo["emoteButton"] = _emoteButton.Get();
}

void HomeSpaceManager::SpawnPlayer() {
    StartCoroutine(SpawnPlayerCoroutine(), "HomeSpaceManager.SpawnPlayerCoroutine");
}

loom::Routine HomeSpaceManager::SpawnPlayerCoroutine() {
    if (!playerManager) co_return;
    if (loom::net::NetworkRunner* runner = playerManager->runner()) {
        if (Agents::PlayerSpawner* spawner = Agents::PlayerSpawner::Of(*runner)) {
            // The templates must reach the spawner before the spawn below starts. An empty name
            // leaves the spawner's own setting in place.
            if (!playerTemplate.empty()) spawner->_playerPrefab = playerTemplate;
            if (!sableBeanTemplate.empty()) spawner->_sableBeanPrefab = sableBeanTemplate;
        }
    }
    co_await playerManager->SpawnPlayersCoroutine();
    // The player manager can disappear during the wait, so it is tested again before it is used.
    if (!playerManager) co_return;
    // Without a spawn point the players are placed at the manager's own position.
    const loom::Vector3 at = spawnPoint ? spawnPoint->position() : transform()->position();
    playerManager->Server_PlacePlayers({at});
}

// The result is true whenever the backend was called, even if the energy stamp did not move. An
// unset fetch entry is passed on empty, and the poll then makes the real call.
loom::Task<bool> HomeSpaceManager::UpdateEnergyOnce() {
    const Services& s = services;
    const int64_t now =
        s.unixNowMilliseconds ? s.unixNowMilliseconds() : loom::DateTime::UnixNowMilliseconds();
    auto pass = _energyPoll.Once(loom::Handle<loom::Component>(this), s.fetchUpdateEnergy, now);
    co_return co_await pass != EnergyPoll::Outcome::NotCalled;
}

loom::Routine HomeSpaceManager::UpdateEnergyCoroutine() {
    loom::WaitForSecondsRealtime second(1.0f);
    while (true) {
        // The small lambda turns the bool task into the void task WaitFor takes. The pass is
        // awaited before the one-second pause, so passes never overlap, and a call lasting 3
        // seconds makes the round about 4.
        co_await WaitFor([](loom::Task<bool> t) -> loom::Task<void> { co_await t; }(UpdateEnergyOnce()));
        co_await second;
    }
}

void HomeSpaceManager::OnInventoryListUpdateFromServerEvent(const InventoryListUpdateFromServerEvent& e) {
    if (!e.Has(InventoryType::building)) return;
    std::string text = "null";
    if (e.ApiInventory && e.ApiInventory->building) text = ToJson(*e.ApiInventory->building);
    loom::Log::Info("HomeSpaceManager.OnInventoryListUpdateFromServerEvent(): building: " + text);
    // This builds a floor only while there is no home map, since the method returns early
    // otherwise.
    if (e.ApiInventory && e.ApiInventory->building) GenerateHomeSpaceFloor();
}

void HomeSpaceManager::OnDestroy() {
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    // Clearing the pointer makes a queued walkable-node item return early and lets the next home
    // scene build a fresh floor. The map itself is not destroyed here.
    _homeMap = nullptr;
    StopAllCoroutines();
    const Services& s = services;
    if (s.stopAllConversations) s.stopAllConversations();
}

}  // namespace Quillmoor::Home
