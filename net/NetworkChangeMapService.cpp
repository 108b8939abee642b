/*
 * Moves a room from one map to another in steps that its players take together. On the state
 * authority ChangeMapSequence sends an RPC for each step and, where the step has a stage, waits
 * until every active player has answered for it; the peers do the work locally and reply through
 * rpcRespondToServer. The last RPC runs ChangeMap on every peer, which loads the assets, and the
 * authority activates the game scene after one more wait. OnAnswer collects the answers by stage
 * in _answers, and the wait empties them. Requests arrive as hub events, subscribed from Spawned
 * to Despawned.
 */
#include "net/NetworkChangeMapService.h"

#include "core/content/ChangeSceneManager.h"
#include "core/content/SceneSO.h"
#include "core/data/DataManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "net/ChangeMapEvents.h"
#include "net/ConnectionUtilities.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Networking {

using namespace MessageHubEvents;
using Common::Models::MapId;
using loom::net::RpcSources;
using loom::net::RpcTargets;
using Maps::Models::GameContext;

namespace {
constexpr const char* kGameScene = "GameScene";
constexpr const char* kHelperScene = "ChangeSceneHelperScene";

// Whether a round may be built on the map: the tutorial's or a listed one.
// Says nothing either way (the map list's own look-up logs a miss).
bool IsListedMap(const MapDataManager& maps, const MapId& mapId) {
    if (maps._tutorialMapBiomeInfo.MapId.ToMapId().Equals(mapId)) return true;
    // The map list must not be null here; Server_RequestChangeMap tests it before the call.
    for (const auto& planet : maps.MapList()->PlanetList)
        for (const auto& biome : planet.BiomeList)
            if (mapId.Equals(biome.MapId.ToMapId())) return true;
    return false;
}

}  // namespace

// The requests go from the authority to all peers, itself included, and rpcRespondToServer is the
// one RPC in the other direction. A host therefore runs the handlers and answers like any other
// player.
NetworkChangeMapService::NetworkChangeMapService()
    : rpcPublishBeforeChangeMapEvent(this, "RPC_PublishBeforeChangeMapEvent", RpcSources::StateAuthority,
                                     RpcTargets::All, [] { detail::Publish(BeforeChangeMapLocalEvent{}); }),
      rpcRequestClientUpdateRoomPlayer(
          this, "RPC_RequestClientUpdateRoomPlayer", RpcSources::StateAuthority, RpcTargets::All,
          [this] { StartCoroutine(ClientUpdateRoomPlayer(), "ClientUpdateRoomPlayer"); }),
      rpcStopAllDialogueSystemConversations(this, "RPC_StopAllDialogueSystemConversations",
                                            RpcSources::StateAuthority, RpcTargets::All,
                                            [] {
                                                // The hook is optional; with none installed the RPC
                                                // does nothing.
                                                if (stopAllConversations) stopAllConversations();
                                            }),
      rpcForceUpdateClientSessionProps(
          this, "RPC_ForceUpdateClientSessionProps", RpcSources::StateAuthority, RpcTargets::All,
          [this](int32_t planetId, int32_t biomeId) {
              MapId mapId(planetId, biomeId);
              // The answer below is sent whether or not the props had to change, or exist at all.
              // Without it the authority would wait at this stage for as long as the player stays
              // in the room.
              if (auto props = GameContext::SessionProps()) {
                  auto current = props->GetMapId();
                  if (!current || !current->Equals(mapId)) {
                      loom::Log::Info(
                          "Session.RPC_ChangeMap(): SessionProps.MapId not updated! Updating now ...");
                      props->SetMapId(mapId.Clone());
                  }
              }
              loom::Log::Info("SessionProps force update complete!");
              Answer(EStage::UpdatedSessionProps);
          }),
      rpcRequestChangeToHelperScene(
          this, "RPC_RequestChangeToHelperScene", RpcSources::StateAuthority, RpcTargets::All,
          [this] {
              loom::Log::Info("Session.RPC_ChangeMap(): Temporarily going to an empty scene...");
              // The authority alone asks for the scene change, while each peer waits for its own
              // scene manager and answers for itself.
              if (HasStateAuthority()) runner()->SetActiveScene(kHelperScene);
              StartCoroutine(LocalWaitUntilSceneManagerIsReady(), "WaitSceneManager");
          }),
      rpcRespondToServer(this, "RPC_RespondToServer", RpcSources::All, RpcTargets::StateAuthority,
                         [this](const loom::net::RpcInfo& info, int32_t stage) { OnAnswer(info, stage); }),
      rpcRequestLoadMap(this, "RPC_RequestLoadMap", RpcSources::StateAuthority, RpcTargets::All,
                        [this](int32_t planetId, int32_t biomeId) {
                            StartCoroutine(ChangeMap(MapId(planetId, biomeId)), "ChangeMap");
                        }) {}

NetworkChangeMapService* NetworkChangeMapService::Instance() {
    // A service whose game object is gone counts as none.
    NetworkChangeMapService* s = _instance;
    return s && s->gameObject() ? s : nullptr;
}

void NetworkChangeMapService::Spawned() {
    _instance = this;
    if (IMessageHub* hub = Hub()) {
        // This handler goes through the static method, which looks the service up again; the other
        // two act on this object directly.
        _tokenList.push_back(hub->Subscribe<ServerRequestChangeMapEvent>(
            [](ServerRequestChangeMapEvent& e) { Server_RequestChangeMap(e.MapId, e.MapEntry); }));
        _tokenList.push_back(hub->Subscribe<RequestChangeMapWithSceneEvent>(
            [this](RequestChangeMapWithSceneEvent& e) { RequestChangeMap(e.SceneName); }));
        _tokenList.push_back(hub->Subscribe<RequestChangeMapWithMapIdEvent>(
            [this](RequestChangeMapWithMapIdEvent& e) { RequestChangeMap(e.MapId); }));
    }
}

void NetworkChangeMapService::Despawned(loom::net::NetworkRunner&, bool) {
    // Another service may have registered itself before this one goes, and its registration must
    // then stay.
    if (_instance.get() == this) _instance = nullptr;
    if (IMessageHub* hub = Hub()) {
        for (auto& token : _tokenList) hub->Unsubscribe(token);
    }
    _tokenList.clear();
}

void NetworkChangeMapService::Server_RequestChangeMap(MapId mapId, std::string mapEntry) {
    auto* self = Instance();
    // The event can be published on a peer without authority, where it ends here. Without map data
    // or a map list the check below is skipped and the request goes on.
    if (!self || !self->HasStateAuthority()) return;
    // A map the list does not hold could never be built: the room stays
    // where it is instead of parking every peer for a round that ends at once.
    if (MapDataManager* maps = MapDataManager::Instance();
        maps && maps->MapList() && !IsListedMap(*maps, mapId)) {
        loom::Log::Error(
            loom::Format("NetworkChangeMapService: no listed map with PlanetID {0} and BiomeID {1}; the map "
                         "stays as it is",
                         ToString(mapId.PlanetID), mapId.GetBiomeID()));
        return;
    }
    // Stored only once the request has passed the checks, so a refused one does not overwrite an
    // entry that is still to be taken.
    _arrivalMapEntry = std::move(mapEntry);
    self->OnRequestChangeMap(mapId);
}

std::string NetworkChangeMapService::TakeArrivalMapEntry() {
    std::string entry = std::move(_arrivalMapEntry.Get());
    // A moved-from string has an unspecified value, so it is emptied by hand. A second call then
    // returns an empty entry, and each arrival uses its entry once.
    _arrivalMapEntry = std::string();
    return entry;
}

void NetworkChangeMapService::RequestChangeMap(MapId mapId) {
    OnRequestChangeMapWithAddressables(mapId);
}
void NetworkChangeMapService::RequestChangeMap(const std::string& scene) {
    OnRequestChangeMapWithAddressables(scene);
}
void NetworkChangeMapService::OnRequestChangeMap(MapId mapId) {
    StartCoroutine(ChangeMapSequence(mapId), "ChangeMapSequence");
}
// Goes straight to loading, without the stages of ChangeMapSequence and on this peer alone, as no
// RPC asks the others to load.
void NetworkChangeMapService::OnRequestChangeMapWithAddressables(MapId mapId) {
    StartCoroutine(ChangeMap(mapId), "ChangeMap");
}
void NetworkChangeMapService::OnRequestChangeMapWithAddressables(const std::string& scene) {
    StartCoroutine(ChangeMap(scene), "ChangeMap");
}

void NetworkChangeMapService::OnAnswer(const loom::net::RpcInfo& info, int32_t stage) {
    // The stage arrives as a plain number, so its range is checked before it is cast and used as a
    // key of _answers.
    if (stage < static_cast<int32_t>(EStage::LoadedMap) || stage > static_cast<int32_t>(EStage::LoadedScene))
        return;
    PlayerRef from = info.source;
    // The state authority's own answer; a dedicated server is no player and
    // is not waited for.
    if (from.IsNone()) return;
    auto players = runner()->activePlayers();
    if (std::find(players.begin(), players.end(), from) == players.end()) {
        loom::Log::Warning(loom::Format(
            "NetworkChangeMapService: ignored an answer of {0}, no player of the session.", from.playerId()));
        return;
    }
    // One set per stage counts a player once however often the answer comes. It also keeps answers
    // that arrive before the authority has begun to wait for that stage.
    auto& answered = _answers[static_cast<EStage>(stage)];
    if (!answered.insert(from).second) return;  // counted already
    loom::Log::Info(
        loom::Format("Received a client response! _numberOfClientsResponded: {0}", answered.size()));
}

void NetworkChangeMapService::Answer(EStage stage) {
    StartCoroutine(RespondToServer(stage), "RespondToServer");
}

loom::Routine NetworkChangeMapService::RespondToServer(EStage stage) {
    // The pause lets the RPC handler that asked for the answer return before the reply is sent.
    co_await loom::NextFrame();
    loom::Log::Info("Sending response to server...");
    rpcRespondToServer(static_cast<int32_t>(stage));
    co_await loom::NextFrame();
}

loom::Routine NetworkChangeMapService::WaitForAllClientsResponse(EStage stage, std::string message) {
    // Other peers pass straight through, so ChangeMap can run the same code everywhere.
    if (!HasStateAuthority()) co_return;
    auto players = runner()->activePlayers();
    loom::Log::Info(loom::Format("Server waiting for clients to respond to '{0}'. Active players: {1}",
                                 message, players.size()));
    while (true) {
        // A player who left is no longer waited for.
        players = runner()->activePlayers();
        const auto& answered = _answers[stage];
        // Example: players 1, 2 and 3 are active and 1 and 2 have answered, so the wait goes on;
        // if 3 leaves, the fresh list is 1 and 2 and the wait ends. With no active players it ends
        // at once. There is no time limit, so the handler of a stage has to answer on each of its
        // paths.
        const bool all =
            std::all_of(players.begin(), players.end(), [&](PlayerRef p) { return answered.count(p); });
        if (all) break;
        co_await loom::NextFrame();
    }
    // Answers left behind would let the next wait for this stage pass before anybody has done the
    // work again.
    _answers[stage].clear();
    _completedStages.push_back(stage);
    loom::Log::Info("All clients responded to '" + message + "'!");
    co_await loom::NextFrame();
}

loom::Routine NetworkChangeMapService::ChangeMap(MapId mapId) {
    // Loading runs beside this coroutine and reports through the callback, which sends this peer's
    // answer; the authority's wait below counts those answers.
    auto loading = ChangeSceneManager::LoadSceneAssetsAsync(
        kGameScene, ToString(mapId.PlanetID), false,
        [this] { rpcRespondToServer(static_cast<int32_t>(EStage::LoadedMap)); },
        ToString(mapId.SpecialEvents));
    (void)loading;
    co_await WaitForAllClientsResponse(EStage::LoadedMap, "Loaded Addressables.");
    // The scene is activated after the active players have answered that their assets are loaded.
    // On other peers the routine simply ends here.
    if (HasStateAuthority()) runner()->SetActiveScene(kGameScene);
}

// Follows the map form but has a stage of its own, so the answers of the two forms do not mix.
loom::Routine NetworkChangeMapService::ChangeMap(std::string scene) {
    // The scene form answers like the map form, so the wait can end.
    auto loading = ChangeSceneManager::LoadSceneAssetsAsync(scene, std::nullopt, false, [this] {
        rpcRespondToServer(static_cast<int32_t>(EStage::LoadedScene));
    });
    (void)loading;
    co_await WaitForAllClientsResponse(EStage::LoadedScene, "Loaded scene " + scene + ".");
    if (HasStateAuthority()) runner()->SetActiveScene(scene);
}

loom::Routine NetworkChangeMapService::ClientUpdateRoomPlayer() {
    co_await loom::NextFrame();
    // A peer without a local agent has nothing to update and still answers, as the authority waits
    // for players, not for agents.
    if (ILocalPlayerAgent* agent = ILocalPlayerAgent::Instance())
        agent->Local_UpdateRoomPlayerPlayerStateData();
    loom::Log::Info("Update RoomPlayer PlayerState complete!");
    co_await loom::NextFrame();
    // Awaited directly because this is a coroutine already; Answer is for plain handlers that
    // cannot wait.
    co_await RespondToServer(EStage::UpdatedRoomPlayer);
}

loom::Routine NetworkChangeMapService::LocalWaitUntilSceneManagerIsReady() {
    loom::Log::Info("Locally waiting until scene manager is ready...");
    while (runner() && !runner()->isSceneReady()) co_await loom::NextFrame();
    // The runner can go away during the wait, and there is then nobody to answer.
    if (!runner()) co_return;
    loom::Log::Info("Scene manager is ready!");
    Answer(EStage::InHelperScene);
}

loom::Routine NetworkChangeMapService::ChangeMapSequence(MapId mapId) {
    if (!HasStateAuthority()) co_return;
    // This step has no stage and no answer; the sequence gives it one frame and goes on.
    rpcPublishBeforeChangeMapEvent();
    co_await loom::NextFrame();

    // The stage awaited here must be the one the RPC's handler answers with. A new step needs both
    // halves, or the sequence stops at its wait.
    rpcRequestClientUpdateRoomPlayer();
    co_await WaitForAllClientsResponse(EStage::UpdatedRoomPlayer, "Update RoomPlayer's Player State");

    rpcStopAllDialogueSystemConversations();
    // The authority changes its own props first and derives the session properties from them. The
    // RPC that follows carries the same map to each peer and, unlike the property update, brings
    // back an answer to wait for.
    if (auto props = GameContext::SessionProps()) {
        props->SetMapId(mapId.Clone());
        runner()->UpdateSessionProperties(props->Properties());
    }
    rpcForceUpdateClientSessionProps(static_cast<int32_t>(mapId.PlanetID), mapId.GetBiomeID());
    co_await WaitForAllClientsResponse(EStage::UpdatedSessionProps, "Force Update Session Props");

    // The players leave the old map for the helper scene before anyone is asked to load the new
    // one.
    rpcRequestChangeToHelperScene();
    co_await WaitForAllClientsResponse(EStage::InHelperScene, "Change to Helper Scene");

    // Every peer loads the new map and answers; a room of several players
    // would otherwise wait for answers that never come.
    rpcRequestLoadMap(static_cast<int32_t>(mapId.PlanetID), mapId.GetBiomeID());
}

}  // namespace Quillmoor::Networking
