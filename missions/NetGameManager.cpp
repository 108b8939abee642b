/*
 * Runs a mission round's build as a queue of stages that the peers work through in step. Spawned
 * picks the map definition, fills the queue and sends a first report; ServerBuildGame, on the
 * state authority, then waits for its own flag and the players' flags, clears them and sends
 * rpcProceedToNextProgress, on which a peer pops and starts its next stage. A stage ends by
 * awaiting SetFinishedLoadingProgress, which reports it back, so _stage, _buildGameQueue and
 * _playersFinishedLoading together hold the lockstep. StartGame, the last stage, sends no report
 * because nothing follows it. The same object also supplies the map's global light and keeps the
 * list of pause sources.
 */
#include "missions/NetGameManager.h"

#include <algorithm>
#include <cmath>

#include "agents/Agent.h"
#include "agents/AgentFSM.h"
#include "agents/PauseService.h"
#include "agents/player/PlayerManager.h"
#include "backend/client/API.h"
#include "core/boot/SessionProps.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/services/ObjectPool.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/LoadingViewLogic.h"
#include "core/ui/ViewHelper.h"
#include "core/util/RNG.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/model/Map.h"
#include "maps/resources/MapResourceManager.h"
#include "missions/DialogueBridges.h"
#include "missions/NetMapBuilder.h"
#include "net/ConnectionUtilities.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/Light2D.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "ui/camera/VirtualCamera.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/skills/AgentSkillController.h"

namespace Quillmoor::Missions {

using loom::net::RpcInfo;
using loom::net::RpcSources;
using loom::net::RpcTargets;
using Maps::Models::GameContext;
using Networking::Session;
using namespace MessageHubEvents;

namespace {

// Takes the event by value so the hub gets an lvalue: the handlers in this code receive a
// non-const reference, and whatever they change stays in this copy. Without a hub the event is
// dropped silently.
template <class T>
void Publish(T event) {
    if (IMessageHub* hub = Hub()) hub->Publish(event);
}

// For events that carry no data: the hub is given only the type.
template <class T>
void PublishType() {
    if (IMessageHub* hub = Hub()) hub->Publish<T>();
}

// Feeds log lines only, so 0 for a missing runner is harmless and spares the callers a null check.
int32_t CurrentTick(const loom::net::NetworkRunner* runner) {
    return runner ? runner->tick() : 0;
}

// Null when there is no session or the session has no room player for this device, as on a peer
// that takes no part as a player. Callers have to test it.
Networking::RoomPlayer* LocalRoomPlayer() {
    if (!Session::HasInstance()) return nullptr;
    Networking::RoomPlayer* roomPlayer = nullptr;
    return Session::Instance()->TryGetLocalRoomPlayer(roomPlayer) ? roomPlayer : nullptr;
}

Agents::Agent* LocalPlayerAgent() {
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    return Agents::PlayerManager::Instance()->LocalPlayer.Get();
}

// Content assets live as long as the content layer; a renderer only
// borrows them.
template <class T>
std::shared_ptr<T> Borrow(const std::string& key) {
    // An empty key is a normal case, a profile that names no asset, and gives null without a
    // lookup.
    T* asset = key.empty() ? nullptr : loom::AssetRef<T>(key).Get();
    // The aliasing constructor with an empty owner gives a pointer that can be used but has no
    // reference count, so dropping the last copy deletes nothing. A null asset gives a null
    // pointer, which lets Spawned leave the background's material alone.
    return asset ? std::shared_ptr<T>(std::shared_ptr<T>(), asset) : nullptr;
}

}  // namespace

// The four RPCs form the protocol of the build. The state authority tells everyone to advance, to
// pause or to repeat a report; reports travel the other way, to the state authority alone.
NetGameManager::NetGameManager()
    : rpcProceedToNextProgress(this, "RPC_ProceedToNextProgress", RpcSources::StateAuthority, RpcTargets::All,
                               [this] {
                                   // Counted even when the queue is empty, so the number stays in
                                   // line with the other peers. The report sent from Spawned
                                   // belongs to stage 0, SetupMapData runs as stage 1 and
                                   // SetupRoomData as stage 2.
                                   ++_stage;
                                   if (_buildGameQueue.empty()) return;
                                   // Moved out before the pop destroys the queue's copy. The
                                   // factories are plain lambdas that return a routine, not
                                   // coroutines themselves, so the started routine does not need
                                   // `next` after this handler returns.
                                   StageFactory next = std::move(_buildGameQueue.front());
                                   _buildGameQueue.pop_front();
                                   StartCoroutine(next(), "NetGameManager.Stage");
                               }),
      // Any peer reports, but only for itself: the sender is the runner's
      // word on who sent it, so one client cannot finish another's stage.
      rpcLocalPlayerFinishedLoading(
          this, "RPC_LocalPlayerFinishedLoading", RpcSources::All, RpcTargets::StateAuthority,
          [this](const RpcInfo& info, PlayerRef player, int32_t stage) {
              PlayerRef marked = player;
              // A local call comes from this very process, so its player argument is taken as it
              // is; only calls from the network are compared with the sender.
              if (!info.isInvokeLocal) {
                  if (player != info.source) {
                      loom::Log::Warning(loom::Format(
                          "NetGameManager.RPC_LocalPlayerFinishedLoading: {0} reported for {1}; ignored.",
                          info.source.ToString(), player.ToString()));
                      return;
                  }
                  marked = info.source;
              }
              // A repeated report of a stage already passed says nothing of this one.
              if (stage != _stage) {
                  loom::Log::Info(
                      loom::Format("NetGameManager.RPC_LocalPlayerFinishedLoading: {0} reported stage {1} "
                                   "during stage {2}; ignored.",
                                   marked.ToString(), stage, _stage));
                  return;
              }
              loom::Log::Info(loom::Format(
                  "NetGameManager.RPC_LocalPlayerFinishedLoading: {0}, stage {1}. [Debug Info] Tick: {2}",
                  marked.ToString(), stage, CurrentTick(runner())));
              // Setting the flag twice changes nothing, so a report repeated after
              // rpcRequestStageReport does no harm. The entry is created if the player has none
              // yet, which ServerBuildGame relies on for early reports.
              _playersFinishedLoading[marked] = true;
          }),
      rpcServerPauseGame(this, "RPC_ServerPauseGame", RpcSources::StateAuthority, RpcTargets::All,
                         [this](bool pause, EPauseSource source) { Local_PauseGameEvent(pause, source); }),
      rpcRequestStageReport(
          this, "RPC_RequestStageReport", RpcSources::StateAuthority, RpcTargets::All, [this](int32_t stage) {
              // Only a peer that already reported this stage repeats it; the
              // others report when they are done, as usual.
              if (HasStateAuthority() || !runner() || stage != _stage || _reportedStage != stage) return;
              loom::Log::Info(loom::Format(
                  "NetGameManager: the state authority asked again; reporting stage {0}", stage));
              rpcLocalPlayerFinishedLoading(runner()->localPlayer(), stage);
          }) {}

NetGameManager::~NetGameManager() {
    // The context holds a bare pointer to the map this object owns, so it must be cleared before
    // _map goes. The comparison leaves the context alone if another round has already set its own
    // map there.
    if (_map && GameContext::CurrentMap() == _map.get()) GameContext::SetCurrentMap(nullptr);
}

// The light under _globalLighting wins, whether it was assigned or made in Awake; only without one
// is the scene searched. The result can be null, which is how Awake knows that it has to create a
// light.
loom::render::Light2D* NetGameManager::GlobalLight() const {
    if (loom::GameObject* lighting = _globalLighting.Get())
        if (auto* light = lighting->GetComponentInChildren<loom::render::Light2D>(true)) return light;
    return loom::render::Light2D::FindGlobalLight(gameObject()->scene());
}

void NetGameManager::Awake() {
    _instance = this;
    // A round whose scene brings no global light gets a neutral one, so the
    // map's lighting step has a light to set.
    if (!GlobalLight()) {
        auto* light =
            loom::GameObject::Create("GlobalLight", gameObject())->AddComponent<loom::render::Light2D>();
        light->lightType = loom::render::Light2DType::Global;
        // Remembered here so that later GlobalLight calls find this light first, without searching
        // the scene.
        _globalLighting = light->gameObject();
    }
    Maps::IGlobalLightSource::Set(this);
    // A round given no phone sticks takes the device's shipped ones (where
    // the device has controls to drive: none on a server), so the mission
    // screen's sticks move the player and fire.
    auto& templates = loom::TemplateRegistry::Instance();
    if (!_mobileJoystick && templates.Has("movementJoystick"))
        _mobileJoystick = loom::Instantiate("movementJoystick", gameObject());
    if (!_shootButton && templates.Has("shootButton"))
        _shootButton = loom::Instantiate("shootButton", gameObject());
}

void NetGameManager::OnDestroy() {
    // Both pointers are cleared only if they still name this object. A manager that woke up before
    // this one was destroyed has already put itself there and must stay.
    if (_instance.get() == this) _instance = nullptr;
    if (Maps::IGlobalLightSource::Instance() == this) Maps::IGlobalLightSource::Set(nullptr);
}

// Maps the stages still queued to 0 to 100, reaching 100 before the queue is empty. With four map
// steps the queue starts at 10 and totalProgress is 8: the first report gives (8 - 10 + 3) / 8,
// 12.5 cut to 12; SetupMapData leaves 9 and gives 25; PostBuildSteps leaves 3 and gives 100.
// ReadyToStart leaves 2 and would give 112, hence the clamp. A zero total returns 100 instead of
// dividing by zero.
int32_t NetGameManager::LoadingPercent(uint8_t totalProgress, size_t remaining) {
    if (totalProgress == 0) return 100;
    const float t = static_cast<float>(totalProgress);
    const float value = (1.0f / t) * (t - static_cast<float>(remaining) + 3.0f) * 100.0f;
    const auto percent = static_cast<int32_t>(std::trunc(value));
    return std::clamp(percent, 0, 100);
}

// Runs on every peer. The definition has to be chosen before BuildQueue, which reads the map's
// steps from it, and the stage fields have to be reset before the coroutines at the end start
// using them.
void NetGameManager::Spawned() {
    loom::Log::Info(loom::Format("NetGameManager.Spawned. [Debug Info] Tick: {0}", CurrentTick(runner())));
    GameContext::UpdateCurrentGameState();
    _mapBuilder = scene() ? scene()->FindFirstObjectOfType<NetMapBuilder>() : nullptr;
    if (auto* dialogue = DialogueSystemUtilities::Manager.get())
        dialogue->SetLanguage(Localization::LocalizationData::GetSelectedLocale().code);

    // On a mission map with a mission id, the definition is looked up by that id; otherwise by the
    // session's map id. A mission id that finds no definition does not fall back to the map id: it
    // leaves null and ends the round below.
    _usingMapData = nullptr;
    const auto& props = GameContext::SessionProps();
    if (auto* maps = MapDataManager::Instance(); maps && props) {
        if (GameContext::IsMissionMap() && props->MissionId) {
            _usingMapData = maps->GetMapDataSO(*props->MissionId);
        } else if (auto mapId = props->GetMapId()) {
            _usingMapData = maps->GetMapDataSO(*mapId);
        }
    }
    if (!_usingMapData) {
        // Nothing could ever be built: the round ends at once instead of
        // waiting for stages no peer will report, and the session's end
        // takes the players back with the disconnection notice.
        loom::Log::Error("NetGameManager.Spawned: no map definition for the session; the round ends");
        StartCoroutine(EndRoundWithoutMap(), "NetGameManager.EndRoundWithoutMap");
        return;
    }
    if (Maps::MapProfileSO* profile = _usingMapData ? Maps::ProfileOf(*_usingMapData) : nullptr) {
        if (loom::render::SpriteRenderer* background = _backgroundImageSpriteRenderer.Get()) {
            background->SetSprite(Borrow<loom::render::Sprite>(profile->backgroundImage));
            if (auto material = Borrow<loom::render::Material>(profile->backgroundImageMaterial))
                background->SetSharedMaterial(std::move(material));
        }
        if (Session::HasInstance()) Session::Instance()->CurrentMapId = profile->MapId.ToMapId();
    }

    BuildQueue();
    _startBuildTime = loom::Time::time();
    _stage = 0;
    // -1 matches no stage, so a request for stage 0 that arrives before this peer's first report
    // is not answered too early. In the two time fields below, a negative value means that nothing
    // is running.
    _reportedStage = -1;
    _waitingSince = -1.0;
    _lastReportRequest = -1.0;

    if (HasStateAuthority()) {
        int32_t limit = 0;
        // An operator can set how long a stage waits for silent players: a value of 90 gives 90
        // seconds. Zero or less is refused with an error and the field keeps the value it had.
        if (Settings::ApplicationUtility::GetCommandLineArgument("-BuildStageWaitSeconds", limit)) {
            if (limit > 0) {
                _buildStageWaitSeconds = static_cast<float>(limit);
            } else {
                loom::Log::Error(
                    loom::Format("NetGameManager: -BuildStageWaitSeconds {0} is not a number of seconds "
                                 "above 0; stages wait {1} s",
                                 limit, _buildStageWaitSeconds));
            }
        }
        // The handlers capture this, so their tokens are kept in _tokenList and released in
        // Despawned. A ServerPauseGameEvent raised on the state authority is passed on to all
        // peers as an RPC, while a LocalPauseGameEvent acts only here.
        if (IMessageHub* hub = Hub()) {
            _tokenList.push_back(hub->Subscribe<ServerPauseGameEvent>(
                [this](ServerPauseGameEvent& e) { RPC_ServerPauseGame(e.IsPause, e.PauseSource); }));
            // An event that names no runner is accepted; one that names a different runner
            // concerns another session in the same process and must not remove a player from this
            // round's list.
            _tokenList.push_back(hub->Subscribe<PlayerLeftEvent>([this](PlayerLeftEvent& e) {
                if (!e.Runner || e.Runner == runner()) OnPlayerLeft(e.PlayerRef);
            }));
            _tokenList.push_back(hub->Subscribe<LocalPauseGameEvent>(
                [this](LocalPauseGameEvent& e) { Local_PauseGameEvent(e.IsPause, e.PauseSource); }));
        }
        StartCoroutine(ServerBuildGame(), "NetGameManager.ServerBuildGame");
    }
    // Reports stage 0 although no stage has run yet. ServerBuildGame sends the first advance only
    // once these reports are in, so the build starts when every listed player has spawned this
    // object.
    StartCoroutine(SetFinishedLoadingProgress(), "NetGameManager.SetFinishedLoadingProgress");
}

loom::Routine NetGameManager::EndRoundWithoutMap() {
    // Not from inside the runner's own spawn handling.
    co_await loom::NextFrame();
    // The runner is fetched again after the frame and checked, because it may have gone or shut
    // down in the meantime.
    if (loom::net::NetworkRunner* net = runner(); net && net->IsValid())
        (void)net->Shutdown(true, loom::net::ShutdownReason::InvalidArguments);
}

// Clears the report flags here because Spawned does not: ServerBuildGame keeps entries it finds,
// so a true left from this round would count as a report in the next. Stopping the coroutines ends
// a stage that is waiting, which would otherwise go on with a despawned object.
void NetGameManager::Despawned(loom::net::NetworkRunner&, bool) {
    ReleaseTokens();
    if (_instance.get() == this) _instance = nullptr;
    _serverFinishedLoading = false;
    _playersFinishedLoading.clear();
    _buildGameQueue.clear();
    StopAllCoroutines();
}

// The list is emptied even if the hub is already gone, so a second call finds nothing to release.
void NetGameManager::ReleaseTokens() {
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

// The advance RPC does not say which stage comes next; a peer just takes the front of its own
// queue. The order must therefore be the same on all peers, and any stage added here other than
// the last has to end with a report or the round waits at it.
void NetGameManager::BuildQueue() {
    _buildGameQueue.clear();
    _buildGameQueue.push_back([this] { return SetupMapData(); });
    _buildGameQueue.push_back([this] { return SetupRoomData(); });
    if (_usingMapData) {
        for (Maps::BuildStep* step : Maps::BuildStepsOf(*_usingMapData)) {
            _buildGameQueue.push_back([this, step] {
                // A map step gets the report as a callback and awaits it when its work is done, so
                // the step itself decides when its stage is over. The bool it passes is not used.
                return step->ExecuteStep(_usingMapData,
                                         [this](bool) { return SetFinishedLoadingProgress(); });
            });
        }
    }
    _buildGameQueue.push_back([this] { return PostBuildSteps(); });
    _buildGameQueue.push_back([this] { return ReadyToStart(); });
    _buildGameQueue.push_back([this] { return TeleportPlayers(); });
    _buildGameQueue.push_back([this] { return StartGame(); });
    // The total used by LoadingPercent leaves out two of the queued stages: six fixed ones and
    // four map steps make 10, stored as 8. It is taken once, while the queue is still full.
    _totalProgress = static_cast<uint8_t>(static_cast<uint8_t>(_buildGameQueue.size()) - 2);
}

// With no players listed, the result rests on the server's flag alone, so a stage can still end
// after the last waited-for player has left.
bool NetGameManager::AllFinishedLoading() const {
    for (const auto& [player, finished] : _playersFinishedLoading)
        if (!finished) return false;
    return _serverFinishedLoading;
}

void NetGameManager::ResetFinishedLoading() {
    // Only the players the session still lists get an entry again, so a
    // player who left is not waited for.
    if (Session::HasInstance()) {
        for (const auto& [player, roomPlayer] : Session::Instance()->GetRoomPlayers())
            _playersFinishedLoading[player] = false;
    }
    _serverFinishedLoading = false;
    _waitingSince = -1.0;
    _lastReportRequest = -1.0;
}

// Erasing is enough to let the stage go on: AllFinishedLoading looks only at the entries present,
// and ResetFinishedLoading adds back only players the session still lists.
void NetGameManager::OnPlayerLeft(PlayerRef player) {
    _playersFinishedLoading.erase(player);
}

// Called on each frame in which a stage is not finished. The clock runs only once the state
// authority itself is done, so players are not charged for time it spent on its own work.
void NetGameManager::WatchStageWait() {
    const bool waitingForPlayers =
        _serverFinishedLoading && std::any_of(_playersFinishedLoading.begin(), _playersFinishedLoading.end(),
                                              [](const auto& entry) { return !entry.second; });
    if (!waitingForPlayers) {
        _waitingSince = -1.0;
        return;
    }
    const double now = loom::Time::realtimeSinceStartupAsDouble();
    if (_waitingSince < 0) _waitingSince = now;
    // The first request goes out on the first frame of waiting, then one every
    // kReportRequestSeconds. It recovers a report that was sent but did not count here; a peer
    // still working on the stage stays quiet.
    if (_lastReportRequest < 0 || now - _lastReportRequest >= kReportRequestSeconds) {
        _lastReportRequest = now;
        rpcRequestStageReport(_stage);
    }
    // Past the limit, the players still missing are dropped, so the next frame's
    // AllFinishedLoading can succeed.
    if (now - _waitingSince >= static_cast<double>(_buildStageWaitSeconds)) RemoveSilentPlayers();
}

void NetGameManager::RemoveSilentPlayers() {
    loom::net::NetworkRunner* net = runner();
    // Collected first and handled afterwards, because erasing from the map while looping over it
    // would invalidate the loop's iterator.
    std::vector<PlayerRef> silent;
    for (const auto& [player, finished] : _playersFinishedLoading)
        if (!finished) silent.push_back(player);
    for (PlayerRef player : silent) {
        loom::Log::Warning(
            loom::Format("NetGameManager: {0} did not report stage {1} within {2} s; it leaves the room",
                         player.ToString(), _stage, _buildStageWaitSeconds));
        // Not waited for any more, whatever the runner makes of the removal.
        _playersFinishedLoading.erase(player);
        // On a host, the local player may be among the silent ones. Its entry is erased like the
        // others, but it is not disconnected from the runner it hosts.
        if (net && player != net->localPlayer()) net->Disconnect(player);
    }
    _waitingSince = -1.0;
}

// The state authority's loop, checked once per frame. Waiting for a first room player matters:
// with an empty player map AllFinishedLoading needs only the server's flag, and stages would run
// before anyone was listed.
loom::Routine NetGameManager::ServerBuildGame() {
    loom::Log::Info("NetGameManager.ServerBuildGame: Waiting for Session.Instance.RoomPlayers.Count != 0...");
    while (!Session::HasInstance() || Session::Instance()->RoomPlayerCount() == 0) co_await loom::NextFrame();
    loom::Log::Info("NetGameManager.ServerBuildGame: Session.Instance.RoomPlayers.Count != 0!");
    // A client whose first report arrived before the room players were
    // listed keeps it.
    for (const auto& [player, roomPlayer] : Session::Instance()->GetRoomPlayers())
        _playersFinishedLoading.try_emplace(player, false);
    loom::Log::Info("NetGameManager.ServerBuildGame: Waiting for _buildGameQueue.Count <= 0...");
    int64_t frames = 0;
    while (true) {
        // The queue shrinks in the RPC handler, not here. Once StartGame has been popped the loop
        // ends, and so no report is expected from that stage.
        if (_buildGameQueue.empty()) {
            loom::Log::Info("NetGameManager.ServerBuildGame: _buildGameQueue.Count <= 0!");
            co_return;
        }
        if (AllFinishedLoading()) {
            // The operator's line for each stage of the round's build.
            loom::Log::Info(loom::Format("NetGameManager: every player finished stage {0}", _stage));
            // Cleared before the RPC goes out. Cleared afterwards, it could wipe a report that
            // already belongs to the new stage; not cleared at all, the old flags would advance
            // the round again on the next frame.
            ResetFinishedLoading();
            RPC_ProceedToNextProgress();
        } else {
            WatchStageWait();
        }
        co_await loom::NextFrame();
        // A sign of life every 300 frames, about every 5 seconds at 60 frames per second.
        if (++frames % 300 == 0)
            loom::Log::Info(
                loom::Format("NetGameManager.ServerBuildGame: Still waiting for _buildGameQueue.Count <= "
                             "0... [Debug Info]: "
                             "_buildGameQueue.Count: {0}",
                             _buildGameQueue.size()));
    }
}

// Ends a stage on this peer: it works out the loading percentage, reports to the state authority
// and, on a server or host, sets the server's own flag.
loom::Routine NetGameManager::SetFinishedLoadingProgress() {
    loom::net::NetworkRunner* net = runner();
    const PlayerRef local = net ? net->localPlayer() : PlayerRef::None();
    // The stage this report ends.
    const int32_t stage = _stage;
    loom::Log::Info(
        loom::Format("NetGameManager.SetFinishedLoadingProgress: PlayerRef: {0} [Debug Info] Tick: {1}",
                     local.ToString(), CurrentTick(net)));
    co_await loom::NextFrame();
    net = runner();
    if (!net) co_return;
    // A dedicated server has no player of its own, so it only sets its flag: no progress bar, no
    // room player and no report.
    if (Networking::detail::IsDedicatedServer() || net->gameMode() == loom::net::GameMode::Server) {
        loom::Log::Info("NetGameManager.SetFinishedLoadingProgress: _serverFinishedLoading = true");
        if (stage == _stage) _serverFinishedLoading = true;
        co_return;
    }
    const int32_t percent = LoadingPercent(_totalProgress, _buildGameQueue.size());
    loom::Log::Info(loom::Format("NetGameManager.SetFinishedLoadingProgress: percentage = {0}", percent));
    Publish(ProgressBarValueUpdatedEvent{.Value = percent});
    const auto mode = net->gameMode();
    if (mode == loom::net::GameMode::Single || mode == loom::net::GameMode::Host) {
        loom::Log::Info(
            loom::Format("NetGameManager.SetFinishedLoadingProgress: Host {0} finished loading. [Debug "
                         "Info] Tick: {1}",
                         local.ToString(), CurrentTick(net)));
        _reportedStage = stage;
        // A host is both player and server, so it needs both marks: its entry in the player map,
        // through a local call of the RPC, and _serverFinishedLoading. With only one of them set,
        // AllFinishedLoading stays false.
        rpcLocalPlayerFinishedLoading(local, stage);
        if (Networking::RoomPlayer* roomPlayer = LocalRoomPlayer()) roomPlayer->SetLoadingPercentage(percent);
        if (stage == _stage) _serverFinishedLoading = true;
    } else if (mode == loom::net::GameMode::Client) {
        loom::Log::Info(
            loom::Format("NetGameManager.SetFinishedLoadingProgress: Client {0} finished loading. [Debug "
                         "Info] Tick: {1}",
                         local.ToString(), CurrentTick(net)));
        // Noted before sending, so a later rpcRequestStageReport for this stage is answered with
        // the same report.
        _reportedStage = stage;
        rpcLocalPlayerFinishedLoading(local, stage);
        if (Networking::RoomPlayer* roomPlayer = LocalRoomPlayer())
            roomPlayer->RPC_SetLoadingPercentage(percent);
    }
    co_await loom::NextFrame();
}

// A dedicated server watches the API result itself, other peers the flag on their room player.
// Without a local room player there is no wait at all.
loom::Routine NetGameManager::WaitUntilGameStartAPIIsReceived() {
    loom::Log::Info("Waiting for Game Start API...");
    if (Networking::detail::IsDedicatedServer()) {
        while (!APIs::APIData::serverlessGameStartResult.Get().has_value()) co_await loom::NextFrame();
    } else if (Networking::RoomPlayer* roomPlayer = LocalRoomPlayer()) {
        // A handle instead of the raw pointer, because the room player can be destroyed during the
        // wait; the handle then turns false and the loop ends.
        loom::Handle<Networking::RoomPlayer> watched = roomPlayer;
        while (watched && !watched->FetchedGameStartAPI()) co_await loom::NextFrame();
    }
    loom::Log::Info("Game Start API received.");
}

// The first stage that does work. Scaling and grid come first, then the map, and the random
// generator is seeded last, before any later stage draws from it.
loom::Routine NetGameManager::SetupMapData() {
    co_await WaitUntilGameStartAPIIsReceived();
    if (auto* scaling = MapScaling::Instance())
        scaling->SetMapScaling(Session::HasInstance() ? Session::Instance()->RoomPlayerCount() : 1);
    Maps::MapProfileSO* profile = _usingMapData ? Maps::ProfileOf(*_usingMapData) : nullptr;
    loom::Log::Info("Instantiate main grid");
    if (profile && !profile->GridPrefab.empty()) {
        loom::Instantiate(profile->GridPrefab);
    }
    // The map's own screen treatment, once per map, before its data is built.
    if (profile) profile->ApplyPostProcessing(_backgroundImageSpriteRenderer.Get());
    co_await loom::NextFrame();
    co_await loom::NextFrame();
    _map = _mapBuilder ? _mapBuilder->GetNewMap(_usingMapData, runner()) : nullptr;
    if (!_map) loom::Log::Error("NetGameManager.SetupMapData(): no map was created; the build cannot go on");
    // Set even when null, so the stages that read CurrentMap do not find the map of an earlier
    // round.
    GameContext::SetCurrentMap(_map.get());
    // A custom seed wins over the session's. Peers that seed alike make the same draws, which is
    // how SetupRoomData can pick the same room on each of them without sending it; an extra draw
    // on one peer would break that.
    std::string seed = _useCustomMapSeed
                           ? _customMapSeed
                           : (Session::HasInstance() ? Session::Instance()->MapSeed() : std::string());
    loom::Log::Info("NetGameManager.SetupMapData(): Map seed used: >>>" + seed + "<<<");
    Common::Services::RNG::Set(seed);
    loom::Log::Info("LoadingProgress_SetupMapData Completed.");
    // Without a map no build step has anything to work on: this peer stops
    // here, and the round waits as it would for any peer that never reports.
    if (!_map) co_return;
    co_await SetFinishedLoadingProgress();
}

loom::Routine NetGameManager::SetupRoomData() {
    Maps::Map* map = GameContext::CurrentMap();
    const std::vector<Maps::RoomDataSO*> rooms =
        _usingMapData ? Maps::RoomsOf(*_usingMapData) : std::vector<Maps::RoomDataSO*>{};
    if (rooms.empty()) {
        // Nothing to draw from: no draw, no room data; the round goes on
        // without the room's positions.
        loom::Log::Error(
            "RoomDataList is empty! Make sure to have at least 1 option in the RoomDataList of " +
            (_usingMapData ? _usingMapData->assetName : std::string()));
    } else if (map) {
        // The result indexes the list directly, so it has to lie between 0 and size - 1: with 4
        // rooms, between 0 and 3. The list's order matters as much as the seed.
        const int32_t index = Common::Services::RNG::Next(0, static_cast<int32_t>(rooms.size()));
        Maps::RoomDataSO* room = rooms[static_cast<size_t>(index)];
        map->RoomData = room;
        // Creates a fresh, empty list in the optional; the push_back calls below need it to hold a
        // value.
        map->CachedSharedPositions.emplace();
        for (const loom::Vector2& position : room->SharedPositionsData)
            map->CachedSharedPositions->push_back(position);
        loom::Log::Info("NetGameManager.SetupRoomData(): Room data used: >>>" + room->assetName + "<<<");
    }
    co_await SetFinishedLoadingProgress();
}

loom::Routine NetGameManager::PostBuildSteps() {
    co_await loom::NextFrame();
    // Published before the cached placement data is cleared, so a handler that runs during the
    // call can still read it from the map.
    PublishType<PostBuildStepEvent>();
    if (auto* resources = Maps::MapResourceManager::Instance())
        resources->Local_DiscardAllCollectedMapResourcesFromMap();
    if (Maps::Map* map = GameContext::CurrentMap()) map->ClearCachedPlacedObjectData();
    co_await SetFinishedLoadingProgress();
    loom::Log::Info("NetGameManager: PostBuidSteps.");
}

// Passes the controls to the mission view under string keys. Awake fills in only the movement
// stick and the shoot button, so the other entries are whatever the scene assigned and may be
// null.
void NetGameManager::SetupMobileUI(ViewInfo& viewInfo) const {
    viewInfo["movementJoystick"] = _mobileJoystick.Get();
    viewInfo["shootButton"] = _shootButton.Get();
    viewInfo["dashButton"] = _dashButton.Get();
    viewInfo["useItemButton"] = _useItemButton.Get();
    viewInfo["backpackButton"] = _backpackButton.Get();
    viewInfo["reviveButton"] = _reviveButton.Get();
    viewInfo["switchGunButton"] = _switchGunButton.Get();
    viewInfo["minimapButton"] = _minimapButton.Get();
    viewInfo["settingButton"] = _settingButton.Get();
    viewInfo["emoteButton"] = _emoteButton.Get();
}

// Points the camera at the local player and opens the mission view. A single-player round skips
// the two-second wait; a peer without a local agent reports without opening a view.
loom::Routine NetGameManager::ReadyToStart() {
    if (!runner() || runner()->gameMode() != loom::net::GameMode::Single) {
        loom::Log::Info("Waiting for 2 seconds...");
        co_await loom::WaitForSecondsRealtime(2.0f);
    }
    Agents::Agent* local = LocalPlayerAgent();
    if (local) {
        if (auto* camera = VirtualCamera::Instance()) camera->InitWithTarget(local->transform());
    }
    ViewInfo viewInfo;
    viewInfo["MiniMapRenderTexture"] = _miniMapRenderTexture.Get();
    SetupMobileUI(viewInfo);
    PublishType<LoadGameCompleteEvent>();
    loom::Log::Info(loom::Format("NetGameManager: Load Game Completed. Time elapsed {0}",
                                 loom::Time::time() - _startBuildTime));
    if (!local) {
        co_await SetFinishedLoadingProgress();
        loom::Log::Info("NetGameManager: ReadyToStart.");
        co_return;
    }
    // Shared rather than a plain local, because the subscription stays in _tokenList until
    // Despawned and can fire long after this coroutine and its locals are gone.
    auto created = std::make_shared<bool>(false);
    if (IMessageHub* hub = Hub())
        _tokenList.push_back(hub->Subscribe<GameViewCreatedEvent>([created] { *created = true; }));
    // The subscription above has to come first: if the view were created during this call, an
    // event raised then would be missed and the loop below would never end.
    ViewHelper::ChangeView(EViewLogicID::MissionStart, viewInfo);
    loom::Log::Info("NetGameManager.ReadyToStart: Waiting for gameViewCreated = true...");
    while (!*created) co_await loom::NextFrame();
    loom::Log::Info("NetGameManager.ReadyToStart: gameViewCreated = true!");
    co_await SetFinishedLoadingProgress();
    loom::Log::Info("NetGameManager: ReadyToStart.");
}

loom::Routine NetGameManager::TeleportPlayers() {
    PublishType<NetGameManager_OnBeforeTeleportPlayers>();
    // Handles, because agents can leave during the waits below; both loops test them again before
    // use.
    std::vector<loom::Handle<Agents::Agent>> players;
    if (Agents::PlayerManager::HasInstance())
        for (Agents::Agent* agent : Agents::PlayerManager::Instance()->GetPlayers())
            if (agent) players.emplace_back(agent);
    float duration = 0;
    for (auto& player : players) {
        if (!player) continue;
        if (auto* fsm = player->GetAgentFSM())
            fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::StartTeleporting);
        if (Common::ObjectPool* pool = _teleportObjectPool.Get()) {
            if (loom::GameObject* effect = pool->GetObjectFromPool(nullptr)) {
                // The first effect with a particle system sets the duration for everyone. If the
                // first player yields none, _teleportEffectDuration is used, and a nonzero value
                // is not replaced by later players.
                if (duration == 0)
                    if (auto* particles = effect->GetComponentInChildren<loom::render::ParticleSystem>(true))
                        duration = particles->Duration();
                effect->transform()->SetPosition(player->transform()->position());
                effect->SetActive(true);
            }
        }
        if (duration == 0) duration = _teleportEffectDuration;
    }
    // The duration is waited in two parts, all but the last second here and that second below. An
    // effect of 2.5 seconds waits 1.5 and then 1; one of 0.8 waits a frame and then 1 second. With
    // no players the whole wait is a single frame.
    if (duration - 1.0f > 0)
        co_await loom::WaitForSeconds(duration - 1.0f);
    else
        co_await loom::NextFrame();
    if (!players.empty()) co_await loom::WaitForSeconds(1.0f);
    for (auto& player : players) {
        if (!player) continue;
        if (auto* fsm = player->GetAgentFSM())
            fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::FinishedTeleporting);
    }
    Publish(LocalPlayerToggleUIEvent{.isOn = true});
    co_await SetFinishedLoadingProgress();
}

// Tells the hub that the local player entered the map and that the quest began. Both need session
// properties with a map id and a local agent, so a dedicated server publishes neither.
void NetGameManager::PublishEnterMap() {
    const auto& props = GameContext::SessionProps();
    Agents::Agent* local = LocalPlayerAgent();
    if (!props || !props->GetMapId() || !local || Networking::detail::IsDedicatedServer()) return;
    EnterMapEvent e;
    e.GameRoundID = props->SessionId.value_or("");
    if (Maps::MapProfileSO* profile = _usingMapData ? Maps::ProfileOf(*_usingMapData) : nullptr)
        e.MapID = profile->mapName;
    e.MissionID = props->QuestId.value_or("");
    e.PlayerCount = Session::HasInstance() ? Session::Instance()->RoomPlayerCount() : 1;
    if (Agents::IHealth* health = local->GetHealth()) e.PlayerHealth = health->CurrentHP();
    e.TokenMirelID = "bfoap_ezufq_oy";
    if (auto* weapons = local->GetComponent<Weapons::AgentWeaponController>()) {
        e.WeaponID = weapons->Network_PrimaryWeaponID().value_or(0);
        e.AugmentWeaponID = weapons->Network_AugmentSkillWeaponID();
    }
    if (auto* skills = local->GetComponent<Weapons::AgentSkillController>()) {
        // Stays 0 when the lookup finds no main skill, just as a missing primary weapon is given
        // as 0.
        uint16_t skill = 0;
        e.MainSkillID = skills->Network_TryGetSkillID(ESkillType::MainSkill, skill) ? skill : 0;
    }
    Publish(std::move(e));
    Publish(QuestStartEvent{.QuestID = props->QuestId.value_or("")});
}

// Enemies are spawned and awaited before the completed event, so its listeners run after that
// spawn step.
loom::Routine NetGameManager::StartGame() {
    PublishType<SetActiveCaveEntranceZoneCountdown>();
    PublishType<SetNPCAsInteractableEvent>();
    if (_mapBuilder) co_await _mapBuilder->SpawnEnemy(_usingMapData);
    PublishEnterMap();
    PublishType<GameManagerCompletedLoadingEvent>();
    loom::Log::Info("NetGameManager: StartGame.");
}

// Keeps a list of who asked for the pause and acts only when it becomes non-empty or empty. If two
// sources pause, the first blocks input and the second is only recorded; releasing one changes
// nothing, and releasing the other gives input back.
void NetGameManager::Local_PauseGameEvent(bool pause, EPauseSource source) {
    const size_t before = _pauseSources.size();
    if (pause) {
        // A source is listed once however often it pauses, so a single release is enough to remove
        // it.
        if (std::find(_pauseSources.begin(), _pauseSources.end(), source) == _pauseSources.end())
            _pauseSources.push_back(source);
        if (before == 0) {
            Publish(AllowPlayerInputEvent{.Source = EBlockLocalInputSource::Pause, .CanInput = false});
            Networking::PauseService::TrySingleplayerPauseGame(true);
        }
        return;
    }
    auto it = std::find(_pauseSources.begin(), _pauseSources.end(), source);
    if (it != _pauseSources.end()) _pauseSources.erase(it);
    if (_pauseSources.empty()) {
        Publish(AllowPlayerInputEvent{.Source = EBlockLocalInputSource::Pause, .CanInput = true});
        Networking::PauseService::TrySingleplayerPauseGame(false);
    }
}

}  // namespace Quillmoor::Missions
