/*
 * Starts, joins and ends the networked room of a mission, and decides where the player goes when
 * the room is lost. TryConnectSessionAsync refuses a second session and otherwise hands over to
 * TryStartGameAsync, which drops the previous runner, races the start of a new one against a time
 * limit and spawns the session unless this peer is a client. The end of a runner comes back
 * through OnShutDown, which picks a popup or HandleDisconnection by the reason and then lets the
 * runner go. HandleDisconnection chooses by the active scene, in some cases going through a helper
 * scene first.
 */
#include "net/MainGameConnectionManager.h"

#include <algorithm>

#include "core/content/AnalyticsLog.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/net/IServerInit.h"
#include "core/net/NetworkObjectPoolRoot.h"
#include "core/net/PlayerManager.h"
#include "core/net/Session.h"
#include "core/services/AudioService.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/LoadingViewLogic.h"
#include "net/ConnectionUtilities.h"
#include "net/CustomNetworkSceneManagerDefault.h"
#include "net/GameHandler.h"
#include "net/HomeSpaceConnectionManager.h"
#include "net/PlayerVerification.h"
#include "net/StartGameSequences.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkTransform.h"

namespace Quillmoor::Networking {

using loom::net::GameMode;
using loom::net::NetworkRunner;
using loom::net::ShutdownReason;
using Maps::Models::GameContext;

namespace {

// Gives an empty name when there is no engine or no active scene; HandleDisconnection then matches
// none of its scenes and logs an error.
std::string ActiveSceneName() {
    auto* engine = loom::Engine::CurrentOrNull();
    auto* scene = engine ? engine->scenes().GetActiveScene() : nullptr;
    return scene ? scene->name() : std::string();
}

// Does nothing for a null runner or one without the 2D physics component, so callers can pass
// Runner() as it is.
void SetPhysics(NetworkRunner* runner, bool enabled) {
    if (!runner) return;
    if (auto* physics = runner->gameObject()->GetComponent<loom::net::RunnerSimulatePhysics2D>()) {
        physics->SetEnabled(enabled);
    }
}

}  // namespace

// Null as long as there is no GameHandler, so callers have to test the result.
MainGameConnectionManager* MainGameConnectionManager::Instance() {
    auto* host = GameHandler::Instance();
    return host ? host->mainGame() : nullptr;
}

MainGameConnectionManager::MainGameConnectionManager(GameHandler* gameHandler, std::string customSessionName,
                                                     loom::TemplateRef sessionPrefab)
    : sessionPrefab_(std::move(sessionPrefab)),
      gameHandler_(gameHandler),
      customSessionName_(std::move(customSessionName)) {
    // Both handlers capture this object, so their tokens are kept for the destructor. If there is
    // no hub at construction, neither event reaches this manager, as nothing subscribes it later.
    if (auto* owner = MessageHubSingleton::Instance()) {
        auto& hub = owner->GetMessageHub();
        tokens_.push_back(
            hub.Subscribe<DisableMainGameRunnerPhysicsEvent>([this] { OnDisableMainGameRunnerPhysics(); }));
        tokens_.push_back(
            hub.Subscribe<MessageHubEvents::RequestSpawnTeamManagerEvent>([this] { SpawnTeamManager(); }));
    }
}

// The helper-scene subscription has a token of its own because it comes and goes while the manager
// lives. It is still set here if a disconnection was waiting for the helper scene, and its handler
// captures this object too.
MainGameConnectionManager::~MainGameConnectionManager() {
    if (auto* owner = MessageHubSingleton::Instance()) {
        owner->GetMessageHub().Unsubscribe(tokens_);
        if (changeSceneHelperToken_) owner->GetMessageHub().Unsubscribe(*changeSceneHelperToken_);
    }
}

// With the prefix "Mission", the session id "42" gives "Mission_42"; without an id the name ends
// in the underscore. The join ticket and the start arguments both take the name from here, so they
// name the same room.
std::string MainGameConnectionManager::SessionName(const SessionProps& props) const {
    return customSessionName_ + "_" + props.SessionId.value_or("");
}

// The test for an existing session comes before anything is torn down, so a refused call leaves
// the running room and its runner as they were. That path shows a popup but does not publish
// UnableToJoinSessionEvent.
loom::Task<bool> MainGameConnectionManager::TryConnectSessionAsync(GameMode mode, SessionProps props) {
    if (Session::HasInstance()) {
        loom::Log::Error(
            loom::Format("MainGameConnectionManager.TryStartSessionAsync: A Session instance already exists! "
                         "Unable to start "
                         "session... [Debug Info] gameMode: {0}, props: {1}",
                         loom::net::ToString(mode), props.DEBUG_PROP_VALUES()));
        detail::ShowPopup(detail::PopupText("ErrorTitle"), detail::PopupText("NoSession"));
        co_return false;
    }
    auto starting = TryStartGameAsync(mode, std::move(props));
    const bool started = co_await starting;
    if (!started) {
        // A dedicated server publishes nothing and reports the failure through the result alone.
        if (!detail::IsDedicatedServer()) {
            detail::Publish(MessageHubEvents::UnableToJoinSessionEvent{});
        }
        co_return false;
    }
    co_return true;
}

// False after a timeout or a failed start. In single-player the result is that of the start
// sequence, so false can also come after the runner has started and the session was spawned.
loom::Task<bool> MainGameConnectionManager::TryStartGameAsync(GameMode mode, SessionProps props) {
    loom::Log::Info(
        loom::Format("GameHandler.TryStartGameAsync(): gameMode: '{0}'. Starting... [Debug Info] props: {1}",
                     loom::net::ToString(mode), props.DEBUG_PROP_VALUES()));
    // The disconnect is awaited before a new runner is created: runner_ holds one runner, and
    // overwriting it earlier would lose track of one that is still running.
    if (auto* previous = Runner(); previous && previous->IsValid()) {
        loom::Task<void> disconnecting = gameHandler_->DisconnectRunnerAsync(previous);
        co_await disconnecting;
    }
    // A room's server seats a player only as the account of the join ticket
    // its Connect carries, issued for this very room; the access token stays
    // on the device.
    std::string credentials;
    if (mode == GameMode::Client) {
        loom::Task<std::string> ticket = ConnectCredentialsOfThisDevice(SessionName(props));
        credentials = co_await ticket;
    }
    NetworkRunner* runner = gameHandler_->CreateRunner(this);
    runner_ = runner;
    // OnShutDown can reset runner_ while the start is awaited, so this call keeps a handle of its
    // own and tests that after the wait.
    loom::Handle<NetworkRunner> handle(runner);
    if (!pool_) pool_ = runner->gameObject()->AddComponent<Common::NetworkObjectPoolRoot>();
    sceneManager_ = runner->gameObject()->AddComponent<CustomNetworkSceneManagerDefault>();
    runner->SetProvideInput(true);

    loom::net::StartGameArgs args;
    args.gameMode = mode;
    args.sessionName = SessionName(props);
    args.objectProvider = pool_.Get();
    args.sceneManager = sceneManager_.Get();
    args.playerCount = props.PlayerLimit;
    args.sessionProperties = props.Properties();
    // A client joins a room that is already there and does not open one under the name it asks
    // for.
    args.enableClientSessionCreation = false;
    args.credentials = std::move(credentials);
    GameHandler::ApplyStartSettings(args);
    // The arguments are moved into StartGame below, so the name is copied out first for the log
    // line after the start.
    const std::string sessionName = args.sessionName;

    loom::Task<loom::net::StartGameResult> start = runner->StartGame(std::move(args));
    // The start stays in its own task during the race. On true its result is read below; on false
    // it may still be running, which is why its runner is then shut down.
    loom::Task<bool> race = detail::FinishesInTime(start, detail::kStartTimeoutSeconds);
    const bool inTime = co_await race;
    if (!inTime) {
        loom::Log::Error("MainGameConnectionManager.TryStartGameAsync: Timed out!");
        detail::ShowPopup("Error", "Start Game: Timed out!");
        // A start that loses the race is given up: its runner goes quietly, so
        // a late success never seats the player in a room the game left.
        if (handle && handle->IsValid()) handle->Shutdown(true, ShutdownReason::OperationCanceled);
        co_return false;
    }
    const loom::net::StartGameResult result = start.Result();
    // The runner may be gone by the time this resumes even if the start reported ok, so both are
    // tested before the raw pointer is used again.
    if (!result.ok || !handle) {
        detail::ShowPopup("Error", "Unable to start game!");
        co_return false;
    }
    GameContext::AddGameSessionRunner(EGameSessionType::MainGame, runner);
    // This class only ever switches the simulation off: here, on DisableMainGameRunnerPhysicsEvent
    // and at shutdown. Code that needs it running has to enable it elsewhere.
    if (runner->gameObject()->GetComponent<loom::net::RunnerSimulatePhysics2D>()) {
        SetPhysics(runner, false);
    } else {
        loom::Log::Error(
            "MainGameConnectionManager.TryStartGameAsync: the runner has no 2D physics simulation");
    }
    // Only a host announces the room, and only if the props name a map. The map name is empty when
    // the map is not found or mapProfileName is not installed; the event goes out all the same.
    if (mode == GameMode::Host) {
        if (auto mapId = props.GetMapId()) {
            auto* maps = MapDataManager::Instance();
            auto* map = maps ? maps->GetMapDataSO(*mapId) : nullptr;
            const std::string mapName = map && mapProfileName ? mapProfileName(*map) : std::string();
            detail::Publish(RoomCreatedEvent{mapName, props.QuestId.value_or("")});
        }
    }
    loom::Log::Info(loom::Format(
        "MainGameConnectionManager.TryStartGameAsync: Starting Session '{0}'... IsServer: {1}, Mode: {2}",
        sessionName, runner->isServer() ? "True" : "False", loom::net::ToString(runner->gameMode())));
    // In a networked room the props are rebuilt from what the session itself carries, so a client
    // ends up with the room's values, not those it was called with. Single-player keeps the props
    // of the call.
    switch (runner->gameMode()) {
        case GameMode::Server:
        case GameMode::Host:
        case GameMode::Client:
            GameContext::SetSessionProps(std::make_shared<SessionProps>(runner->sessionInfo().properties));
            break;
        case GameMode::Single:
            GameContext::SetSessionProps(std::make_shared<SessionProps>(props));
            break;
        default:
            break;
    }
    // A client is finished here; spawning the session is left to the peer that runs the room.
    if (runner->gameMode() != GameMode::Server && runner->gameMode() != GameMode::Host &&
        runner->gameMode() != GameMode::Single) {
        co_return true;
    }
    loom::Log::Info(loom::Format("MainGameConnectionManager: spawning the session ({0})",
                                 loom::net::ToString(runner->gameMode())));
    session_ = runner->Spawn(sessionPrefab_.key);
    if (runner->gameMode() != GameMode::Single) {
        SpawnTeamManager();
        co_return true;
    }
    auto sequence = SingleplayerStartGameSequence::TryStartAsync(runner);
    co_return co_await sequence;
}

// Runs after the session spawn on a server or host, and again for each
// RequestSpawnTeamManagerEvent. A call before the runner is running does nothing and is not made
// up for later.
void MainGameConnectionManager::SpawnTeamManager() {
    auto* runner = Runner();
    if (!runner || !runner->IsRunning()) return;
    loom::TemplateRef prefab;
    if (auto* agents = AgentDataManager::Instance()) prefab = agents->TeamManagerPrefab();
    if (prefab.empty()) {
        // Until the downloaded agent data names one, the team manager of the shipped templates.
        prefab.key = "TeamManager";
    }
    teamManager_ = runner->Spawn(prefab.key);
    // The components that implement IServerInit are set up right after the spawn, on the peer that
    // spawned the object; without an object there is nothing to set up.
    if (auto* object = teamManager_.Get()) {
        for (auto* init : object->gameObject()->GetComponents<IServerInit>()) init->ServerInit();
    }
}

void MainGameConnectionManager::OnPlayerLeft(loom::net::PlayerRef player) {
    auto* runner = Runner();
    if (!runner || !detail::IsDedicatedServer()) return;
    // The room closes with its last player. Counting the player agents alone
    // would close it under the others when one leaves before the round has
    // spawned anybody's agent (a silent client removed during the build).
    int remaining = 0;
    // The leaving player may still be listed, so it is left out by comparison. Example: two
    // players are in the room, no agent has spawned and one leaves. The loop gives 1, the agent
    // count is 0, the larger is 1 and the room stays open.
    for (auto p : runner->activePlayers()) remaining += p == player ? 0 : 1;
    if (auto* players = PlayerManager::Instance())
        remaining = std::max(remaining, players->PlayerAgentCount());
    if (remaining == 0) runner->Shutdown(true, ShutdownReason::Ok);
}

// Reasons not listed pass without a popup. Among them are Ok, used when the last player has left,
// and OperationCanceled, used for a start that timed out and has shown its own popup.
void MainGameConnectionManager::OnShutDown(ShutdownReason reason) {
    switch (reason) {
        case ShutdownReason::Error:
        case ShutdownReason::DisconnectedByServerLogic:
        case ShutdownReason::CloudTimeout:
        case ShutdownReason::ConnectionTimeout:
            HandleDisconnection(reason);
            break;
        case ShutdownReason::GameNotFound:
            detail::ShowPopup(detail::PopupText("ErrorTitle"), detail::PopupText("GameNotFound"));
            break;
        case ShutdownReason::GameIsFull:
            detail::ShowPopup(detail::PopupText("ErrorTitle"),
                              loom::Format(detail::PopupText("GameIsFull"), 4),
                              [] { detail::Publish(MessageHubEvents::UnableToJoinSessionEvent{}); });
            break;
        default:
            break;
    }
    // Physics has to be switched off before the reset: Runner() reads runner_, and afterwards
    // SetPhysics would get null and do nothing.
    SetPhysics(Runner(), false);
    runner_.Reset();
    detail::ReleaseRunner(gameHandler_, pool_, EGameSessionType::MainGame);
}

void MainGameConnectionManager::HandleDisconnection(ShutdownReason reason) {
    const std::string scene = ActiveSceneName();
    loom::Log::Info(
        loom::Format("MainGameConnectionManager.HandleDisconnection: reason: {0}, currentScene: {1}",
                     loom::net::ToString(reason), scene));
    AnalyticsLog::ForceLogEvent("MainGameConnection_Disconnected", "disconnect_reason",
                                loom::net::ToString(reason));
    auto* engine = loom::Engine::CurrentOrNull();
    if (scene == "HomeScene") {
        // Without a loading screen the event is enough and the player stays in the scene. While
        // one is up, the helper scene is loaded instead, and the way on from there is a new
        // connect to the home space.
        if (!LoadingViewLogic::IsLoading()) {
            detail::Publish(MessageHubEvents::DisconnectInHomeSpaceEvent{});
            return;
        }
        if (engine) engine->scenes().LoadScene("ChangeSceneHelperScene");
        AwaitHelperScene(true);
    } else if (scene == "GameScene") {
        // No popup is opened from here. The reason travels as a number in the event that follows
        // the request for the social hub.
        DisconnectedBackToHomeSpace();
        detail::Publish(
            MessageHubEvents::ShowGameSceneDisconnectedPopupInHomeSpace{static_cast<int32_t>(reason)});
    } else if (scene == "SocialHubScene") {
        auto* home = HomeSpaceConnectionManager::Instance();
        auto* homeRunner = home ? home->Runner() : nullptr;
        // A valid home-space runner makes the scene change itself; loading directly is the way
        // when there is no such runner. Both continue to the social hub.
        if (homeRunner && homeRunner->IsValid()) {
            loom::Log::Info(
                "MainGameConnectionManager.HandleDisconnection: the home-space runner loads "
                "ChangeSceneHelperScene");
            homeRunner->SetActiveScene("ChangeSceneHelperScene");
        } else {
            loom::Log::Info(
                "MainGameConnectionManager.HandleDisconnection: loading ChangeSceneHelperScene directly");
            if (engine) engine->scenes().LoadScene("ChangeSceneHelperScene");
        }
        AwaitHelperScene(false);
    } else {
        loom::Log::Error("MainGameConnectionManager.HandleDisconnection: Did not handle scene " + scene +
                         "!");
    }
}

// Waits for one start event of the helper scene, then shows a popup whose callback asks for the
// new connection. A second disconnection before that event replaces the first subscription, so the
// event leads to one popup, with the latest destination. Without a hub there is neither a wait nor
// a popup.
void MainGameConnectionManager::AwaitHelperScene(bool toHomeSpace) {
    auto* owner = MessageHubSingleton::Instance();
    if (!owner) return;
    auto& hub = owner->GetMessageHub();
    if (changeSceneHelperToken_) hub.Unsubscribe(*changeSceneHelperToken_);
    changeSceneHelperToken_ = hub.Subscribe<ChangeSceneHelperStartEvent>([this, toHomeSpace] {
        if (auto* o = MessageHubSingleton::Instance(); o && changeSceneHelperToken_) {
            o->GetMessageHub().Unsubscribe(*changeSceneHelperToken_);
        }
        changeSceneHelperToken_.reset();
        detail::ShowPopup(detail::PopupText("DisconnectedTitle"), detail::PopupText("HostLeft"),
                          [toHomeSpace] {
                              if (toHomeSpace) {
                                  detail::Publish(ConnectHomeSpaceEvent{{EGameSessionType::MainGame}});
                              } else {
                                  detail::Publish(ConnectSocialHubEvent{{EGameSessionType::MainGame}});
                              }
                          });
    });
}

// The destination is the social hub. The loading screen is opened before the connect event is
// published, so it is already up when the change begins.
void MainGameConnectionManager::DisconnectedBackToHomeSpace() {
    detail::OpenLoadingScreen(detail::LoadingViewInfo("SocialHub", "SocialHub"));
    AudioService::SetState("ChooseBGM", "SpaceStation");
    detail::Publish(ConnectSocialHubEvent{{EGameSessionType::MainGame}});
}

// The session handle is filled only on a peer that spawned the session, so on a client this does
// nothing. It also does nothing once OnShutDown has reset the runner.
void MainGameConnectionManager::OnRemoved() {
    auto* runner = Runner();
    if (runner && session_) runner->Despawn(session_.Get());
}

void MainGameConnectionManager::OnDisableMainGameRunnerPhysics() {
    SetPhysics(Runner(), false);
}

}  // namespace Quillmoor::Networking
