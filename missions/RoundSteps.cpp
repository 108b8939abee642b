/*
 * Brings characters into a newly built round and registers the mission layer's asset kinds and
 * components. The player step waits for the player manager and this peer's own player, takes
 * positions from the spawn algorithm or from an arrival entry, and has the manager place the
 * players. The companion step then looks for places around the room host when there is exactly one
 * player, and the NPC step works through whatever INPCManager::Find returns. The steps meet
 * through singletons such as PlayerManager and GameContext. Companions are placed around the
 * host's agent, so the player step has to run before theirs.
 */
#include "missions/RoundSteps.h"

#include "dungeons/documents/DungeonDocuments.h"
#include "missions/DialogueBridges.h"
#include "missions/DrillQuestManager.h"
#include "missions/GameRoundManager.h"
#include "missions/MissionJudges.h"
#include "missions/MissionManager.h"
#include "missions/QuestObjective.h"
#include "missions/QuestSetupSteps.h"

#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "core/services/ObjectPool.h"
#include "enemies/attacks/CatCharacterAttacks.h"
#include "enemies/bosses/BossContent.h"
#include "enemies/npcs/NetNPCManager.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/model/Map.h"
#include "missions/EnemyGeneratorUtilities.h"
#include "missions/NetGameManager.h"
#include "missions/NetMapBuilder.h"
#include "missions/SetupSteps.h"
#include "missions/WaveEvents.h"
#include "net/ConnectionUtilities.h"
#include "net/NetworkChangeMapService.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"
#include "platform/tilemap/Grid.h"
#include "ui/bars/WorldBars.h"

namespace Quillmoor::Missions {

using Agents::PlayerManager;
using Maps::Models::GameContext;
using namespace MessageHubEvents;

// Null both when the asset reference is empty and when it holds an asset of another type, so
// callers test the result before use.
SpawnPlayerAlgorithm* SpawnPlayersStep::Algorithm() const {
    return dynamic_cast<SpawnPlayerAlgorithm*>(_spawnPlayerAlgorithm.Get());
}

// Suspends until this peer has its own player. A dedicated server has no local player and would
// wait here forever, hence the early return.
loom::Routine SpawnPlayersStep::WaitUntilLocalPlayerIsSpawnedAsync() {
    if (Networking::detail::IsDedicatedServer()) co_return;
    loom::Log::Info(
        loom::Format("NetGameManager.WaitUntilLocalPlayerIsSpawned(): Player is not yet spawned. "
                     "Waiting... [Debug Info] PlayerManager.Instance == null: {0}",
                     PlayerManager::HasInstance() ? "False" : "True"));
    while (!PlayerManager::HasInstance()) co_await loom::NextFrame();
    loom::Log::Info("NetGameManager.WaitUntilLocalPlayerIsSpawned(): Finished waiting!");
    // Waits at least one frame even if the player already exists. The manager is tested again on
    // each pass because it may disappear while the routine is suspended, and Instance() is used
    // only after that test.
    do {
        co_await loom::NextFrame();
    } while (!PlayerManager::HasInstance() || !PlayerManager::Instance()->LocalPlayer);
}

// Passes the load-complete event on to the algorithm once, then drops the subscription so that a
// later load does not reach this step again. The flag is cleared even when the hub is already
// gone.
void SpawnPlayersStep::OnLoadGameCompleteEvent() {
    if (SpawnPlayerAlgorithm* algorithm = Algorithm()) algorithm->OnPlayersSpawned();
    if (_subscribed) {
        if (IMessageHub* hub = Hub()) hub->Unsubscribe(_token);
        _subscribed = false;
    }
}

// Order matters here: subscribe, spawn the agents, wait for the local one, compute positions,
// place the players, then spawn their companion creatures.
loom::Routine SpawnPlayersStep::ExecuteAsync(MapDataSO*) {
    if (IMessageHub* hub = Hub()) {
        // The step can run again before the event has arrived. Dropping the old token first keeps
        // a single live subscription, so the handler does not run twice for one event.
        if (_subscribed) hub->Unsubscribe(_token);
        _token = hub->Subscribe<LoadGameCompleteEvent>([this] { OnLoadGameCompleteEvent(); });
        _subscribed = true;
    }
    while (!PlayerManager::HasInstance()) co_await loom::NextFrame();
    co_await PlayerManager::Instance()->SpawnPlayersCoroutine();
    co_await WaitUntilLocalPlayerIsSpawnedAsync();
    SpawnPlayerAlgorithm* algorithm = Algorithm();
    Maps::Map* map = GameContext::CurrentMap();
    // Four default positions, used as they are when there is no algorithm. Otherwise the
    // algorithm's own list replaces them, and its length may differ from four.
    std::vector<loom::Vector3> positions(4);
    if (algorithm) {
        // Init has to come before the generation, and the positions are read only after the
        // awaited generation has finished.
        algorithm->Init(map, map ? map->MapProfile : nullptr, 4);
        co_await algorithm->GenerateSpawnPositionAsync();
        positions = algorithm->GetSpawnPositions();
    } else {
        loom::Log::Error("SpawnPlayersStep: no spawn-position algorithm; the players start at the origin");
    }
    // Arrived by a portal: beside the entry this map links to the one left by.
    if (const std::string entry = Networking::NetworkChangeMapService::TakeArrivalMapEntry();
        !entry.empty() && arrivalPositions) {
        // An empty result means that the map links no entry to this key, and the positions chosen
        // above stay in force.
        const std::vector<loom::Vector3> linked = arrivalPositions(entry);
        if (!linked.empty()) {
            // Fewer linked places than players are reused in turn: with two linked places,
            // positions 0 to 3 get places 0, 1, 0, 1. The length of `positions` does not change.
            for (size_t i = 0; i < positions.size(); ++i) positions[i] = linked[i % linked.size()];
            loom::Log::Info("SpawnPlayersStep: the players arrive by the entry linked to '" + entry + "'");
        }
    }
    if (PlayerManager::HasInstance()) PlayerManager::Instance()->Server_PlacePlayers(positions);
    co_await loom::NextFrame();
    // The cat displays stay as they are: the arrival stage shows the players.
    if (PlayerManager::HasInstance() && Networking::Session::HasInstance()) {
        // Room players without an object are skipped. The loop runs after the placing and a
        // further frame, so the players have been given their positions by then.
        for (const auto& [player, roomPlayer] : Networking::Session::Instance()->GetRoomPlayers())
            if (roomPlayer) PlayerManager::Instance()->TrySpawnSableBean(*roomPlayer);
    }
    co_await loom::NextFrame();
    Logger::Log("Build Step completed: SpawnPlayersStep.");
}

// Finds a position for each missing companion, then has the manager spawn them all in one call.
// `tries` is taken by value, so the routine keeps its own list while it is suspended.
loom::Routine SpawnAICatStep::SpawnCatAIsAsync(std::vector<loom::Vector3> tries) {
    if (!PlayerManager::HasInstance()) co_return;
    PlayerManager* manager = PlayerManager::Instance();
    loom::net::NetworkRunner* runner = _runner();
    // Four places less the active players; without a runner one player is assumed. One active
    // player gives 4 - 1 = 3 companions, and zero or less skips the search below.
    const int32_t wanted = 4 - (runner ? static_cast<int32_t>(runner->activePlayers().size()) : 1);
    Agents::Agent* host = nullptr;
    if (Networking::Session::HasInstance())
        manager->TryGetPlayer(Networking::Session::Instance()->RoomHost(), host);
    Maps::Map* map = GameContext::CurrentMap();
    std::vector<loom::Vector3> positions;
    if (host && map && wanted > 0) {
        const loom::Vector3 anchor = host->transform()->position();
        loom::Vector3Int cell{};
        if (auto* grid = map->GetGrid()) cell = grid->WorldToCell(anchor);
        // Only the length of `tries` counts, as a cap on the passes; its values are not read. Each
        // pass adds exactly one position, from a tile or from the random fallback. Four tries with
        // three wanted stop after three passes, and an empty list gives none.
        for (size_t k = tries.size(); k-- > 0 && static_cast<int32_t>(positions.size()) < wanted;) {
            std::optional<Maps::PlacedObjectData> placed;
            if (map->TryPlaceObjectAroundPosition(
                    {cell.x, cell.y, 2}, static_cast<int32_t>(_minDistanceFromPlayer),
                    static_cast<int32_t>(_maxDistanceFromPlayer), &_validTiles, placed) &&
                placed) {
                // Reserved until the build's end frees the cached objects.
                map->Network_CachedPlacedObjectData.push_back(*placed);
                const loom::Vector3Int at = placed->WorldCoord;
                loom::Vector3 world = map->GetGrid() ? map->GetGrid()->CellToWorld(at) : loom::Vector3{};
                // The companion takes x and y from the cell but keeps the host's z, so both stand
                // at the same depth.
                positions.push_back({world.x, world.y, anchor.z});
                continue;
            }
            // No valid tile was found, so any random point within the same distances is taken. The
            // result is held by a shared pointer because the awaited routine fills it in before it
            // is read below.
            auto result = std::make_shared<Vector2Result>();
            co_await EnemyGeneratorUtilities::GetRandomPointAroundPositionCoroutine(
                map, anchor, _minDistanceFromPlayer, _maxDistanceFromPlayer, result);
            positions.push_back({result->Value.x, result->Value.y, anchor.z});
        }
    }
    // The manager is tested again since the search may have been suspended. The call is made even
    // with no positions, as happens when there is no host or map.
    if (PlayerManager::HasInstance()) PlayerManager::Instance()->Server_SpawnAndPlaceCatAIs(positions);
}

loom::Routine SpawnAICatStep::ExecuteAsync(MapDataSO*) {
    // Companions are for a lone player: with two or more, or none, the step ends at once without
    // waiting a frame.
    if (!PlayerManager::HasInstance() || PlayerManager::Instance()->GetPlayerCount() != 1) co_return;
    // This round's first companion is "AICat_1", whatever the rounds before had.
    Enemies::CatCharacterAttack::ResetActorInstanceID();
    co_await SpawnCatAIsAsync(PlayerManager::Instance()->PlayerSpawnPositions);
    co_await loom::NextFrame();
    Logger::Log("Build Step completed: SpawnAICatStep.");
}

namespace {
// The scene's manager behind the step's interface; it is looked up at each
// call, so the adapter outlives any one mission scene.
class NetNPCManagerAdapter final : public INPCManager {
public:
    // The list is taken by value so that it lives in this routine's frame, and is then moved on to
    // the manager. With no manager in the scene the call finishes without spawning.
    loom::Routine SpawnNPC(Characters characterAgents) override {
        if (auto* manager = Enemies::NetNPCManager::Instance())
            co_await manager->SpawnNPC(std::move(characterAgents));
    }
    loom::Routine SpawnNPC(Characters characterAgents, loom::Vector3Int cell) override {
        if (auto* manager = Enemies::NetNPCManager::Instance())
            co_await manager->SpawnNPC(std::move(characterAgents), cell);
    }
    loom::Routine SpawnNPC(Characters characterAgents, loom::Vector3 worldPosition) override {
        if (auto* manager = Enemies::NetNPCManager::Instance())
            co_await manager->SpawnNPC(std::move(characterAgents), worldPosition);
    }
};
}  // namespace

// An installed manager takes precedence over the scene's. The adapter holds no state, so one
// shared static object is enough; callers do not own the returned pointer and must not delete it.
INPCManager* INPCManager::Find() {
    if (INPCManager* installed = Current.get()) return installed;
    if (!Enemies::NetNPCManager::Instance()) return nullptr;
    static NetNPCManagerAdapter adapter;
    return &adapter;
}

loom::Routine SpawnNPCStep::ExecuteAsync(MapDataSO*) {
    INPCManager* manager = INPCManager::Find();
    if (!manager) {
        loom::Log::Error("SpawnNPCStep: the scene has no NPC manager");
        co_return;
    }
    // Each call below gets its own copy of this list, since SpawnNPC takes it by value and the
    // list may be used several times.
    const INPCManager::Characters characters = _characterAgents;
    Maps::Map* map = GameContext::CurrentMap();
    switch (_spawnMethod) {
        case SpawnMethod::Randomly:
            co_await manager->SpawnNPC(characters);
            break;
        case SpawnMethod::RandomlyOnTargetTile: {
            loom::Vector3Int cell;
            // When no cell of the wanted tiles is free, the characters still appear, at their
            // default places.
            if (map && map->TryFindValidArea(1, 1, 2, _validTiles, cell))
                co_await manager->SpawnNPC(characters, cell);
            else
                co_await manager->SpawnNPC(characters);
            break;
        }
        case SpawnMethod::CloseToPlayer: {
            bool spawned = false;
            // Handles rather than raw pointers, because each spawn below can suspend the routine
            // and an agent may be gone by its turn. The null test in the loop then skips it.
            std::vector<loom::Handle<Agents::Agent>> players;
            if (PlayerManager::HasInstance())
                for (Agents::Agent* agent : PlayerManager::Instance()->GetPlayers())
                    if (agent) players.emplace_back(agent);
            for (auto& player : players) {
                if (!player || !map) continue;
                Maps::TilePtr tile = map->FindUnoccupiedTileNearGameObject(player->gameObject());
                if (!tile) continue;
                spawned = true;
                // The whole list is spawned once per player with a free tile nearby: two such
                // players and three templates ask for six characters.
                co_await manager->SpawnNPC(characters, static_cast<loom::Vector3Int>(tile->WorldCoord));
            }
            // Reached when no player had a free tile, or when there was no map or player at all.
            // The characters then go to the local player's position, or to the origin without one.
            if (!spawned) {
                loom::Vector3 at{};
                if (PlayerManager::HasInstance())
                    if (Agents::Agent* local = PlayerManager::Instance()->LocalPlayer.Get())
                        at = local->transform()->position();
                co_await manager->SpawnNPC(characters, at);
            }
            break;
        }
    }
    Logger::Log("Build Step completed: SpawnNPCsStep.");
}

void RegisterMissionTypes() {
    // The initialiser of a function-local static runs once, so repeated calls register nothing
    // twice and do not set the hooks again.
    static const bool registered = [] {
        // The mission maps' terrain steps name the dungeon generators too.
        DungeonGeneration::RegisterDungeonTypes();
        auto& types = loom::content::AssetTypes::Instance();
        types.RegisterDataAsset<SpawnPlayersStep>("SpawnPlayersStep");
        types.RegisterDataAsset<SpawnAICatStep>("SpawnAICatStep");
        types.RegisterDataAsset<SpawnNPCStep>("SpawnNPCStep");
        types.RegisterDataAsset<SetupBossStep>("SetupBossStep");
        types.RegisterDataAsset<PostSetupBossStep>("PostSetupBossStep");
        types.RegisterDataAsset<SetupPortalStep>("SetupPortalStep");
        types.RegisterDataAsset<SpawnSceneTemplateStep>("SpawnSceneTemplateStep");
        types.RegisterDataAsset<InitializeWeaponStep>("InitializeWeaponStep");
        types.RegisterDataAsset<AddBuffToPlayerStep>("AddBuffToPlayerStep");
        types.RegisterDataAsset<SetupCoreQuestStep>("SetupCoreQuestStep");
        types.RegisterDataAsset<SetupGeneralQuestStep>("SetupGeneralQuestStep");
        types.RegisterDataAsset<DungeonSpawnPlayerAlgorithm>("DungeonSpawnPlayerAlgorithm");
        types.RegisterDataAsset<SpawnPlayerAtStartZoneAlgorithm>("SpawnPlayerAtStartZoneAlgorithm");
        types.RegisterDataAsset<SpawnPlayerAtRoomAlgorithm>("SpawnPlayerAtRoomAlgorithm");
        types.RegisterDataAsset<SpawnPlayerWithSharedPositionsAlgorithm>(
            "SpawnPlayerWithSharedPositionsAlgorithm");
        types.RegisterDataAsset<SakuraSpawnPlayerAlgorithm>("SakuraSpawnPlayerAlgorithm");
        types.RegisterDataAsset<TestSpawnPlayerAlgorithm>("TestSpawnPlayerAlgorithm");
        types.RegisterDataAsset<UFORuinsCaveSpawnPlayerAlgorithm>("UFORuinsCaveSpawnPlayerAlgorithm");
        types.RegisterDataAsset<UFORuinsSpawnPlayerAlgorithm>("UFORuinsSpawnPlayerAlgorithm");
        types.RegisterCast<SpawnPlayerAlgorithm>();
        RegisterQuestTypes();
        // Wave definitions name their events by these kinds.
        RegisterWaveEventKinds();
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<MessageSystemAdapter>();
        components.Register<GameRoundManager>();
        components.Register<FairyMissionControlDialogueUI>();
        components.Register<NetGameManager>();
        // The round's characters no player drives, on the round's object.
        components.Register<Enemies::NetNPCManager>();
        // A player's zone messages reach the quests of the device's dialogue system.
        Agents::PlayerAgent::findZoneMessages = [] { return DialogueSystemUtilities::Messages(); };
        // The round's arrival effects come from a pool set in its template.
        if (!components.Has(Common::ObjectPool::StaticTypeName())) components.Register<Common::ObjectPool>();
        components.Register<NetMapBuilder>();
        components.Register<EnemyGenerator>();
        components.Register<MissionManager>();
        components.Register<GeneralMissionManager>();
        components.Register<TowerDefenceManager>();
        components.Register<M00G002Manager>();
        // A drill of a drill wave shows its self-destruct countdown over it.
        Enemies::DrillExtension = [](loom::GameObject& root) {
            // The bar is a child of the drill's root, so it moves with the drill, 1.6 units above
            // it. The slider is a child of the bar and must exist before the handle to it is
            // stored.
            auto* bar = loom::GameObject::Create("SelfDestructBar", &root)->AddComponent<SelfDestructBar>();
            bar->transform()->SetLocalPosition({0.0f, 1.6f, 0.0f});
            bar->_slider = loom::Handle<loom::Transform>(
                loom::GameObject::Create("Slider", bar->gameObject())->transform());
        };
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Missions
