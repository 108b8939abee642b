/*
 * Hosts the network sessions of one engine: it creates runners, ties each to the connection
 * manager that asked for it, and passes the runner's callbacks on to that manager. Awake claims
 * the per-engine slot, CreateManagers builds the four managers on first need, and the static entry
 * points work through the slot. Starts pass from the mission checks to the main game manager, with
 * an extra scene wait on a dedicated server. A runner stays registered from CreateRunner until
 * OnShutdown, which also destroys its object. Coroutines hold a handle to the host where it may go
 * away while they wait.
 */
#include "net/GameHandler.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "core/content/AddressablesManager.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/net/Session.h"
#include "core/services/AudioService.h"
#include "core/settings/ApplicationSettings.h"
#include "core/settings/Const.h"
#include "net/ConnectionUtilities.h"
#include "net/HomeSpaceConnectionManager.h"
#include "net/LobbyConnectionManager.h"
#include "net/MainGameConnectionManager.h"
#include "net/PlayerVerification.h"
#include "net/SocialHubConnectionManager.h"
#include "net/context/GameContext.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Networking {

using loom::net::NetworkRunner;
using loom::net::ShutdownReason;
using Settings::NetworkSettings;

namespace {

// Adds one to a stored play counter and returns the new count.
int CountPlay(const std::string& key) {
    loom::PlayerPrefs::SetInt(key, loom::PlayerPrefs::GetInt(key, 0) + 1);
    return loom::PlayerPrefs::GetInt(key, 0);
}

// Used for telemetry names: an id such as "a-b" becomes "a_b".
std::string Underscored(std::string id) {
    std::replace(id.begin(), id.end(), '-', '_');
    return id;
}

// The static accessors return references, so the answer given without a handler must outlive the
// call.
const std::vector<loom::net::SessionInfo> kNoSessions;

// The host of each device.
struct InstanceSlot {
    explicit InstanceSlot(loom::Engine& engine) : engine_(&engine) {}
    loom::Engine& engine() const { return *engine_; }
    loom::Engine* engine_;
    GameHandler* handler = nullptr;
};

// Returns a reference so that Awake and OnDestroy can assign through it. With no current engine, a
// single process-wide slot is used instead.
GameHandler*& Slot() {
    static loom::EngineLocal<InstanceSlot> perEngine;
    static GameHandler* withoutEngine = nullptr;
    return loom::Engine::CurrentOrNull() ? perEngine.Get().handler : withoutEngine;
}
const GameHandlerDevSettings kDefaultDevSettings;

}  // namespace

GameHandler::GameHandler() = default;

GameHandler* GameHandler::Instance() {
    return Slot();
}
GameHandler::~GameHandler() = default;

int32_t GameHandler::SessionListUpdateCount() {
    return Slot() ? Slot()->_sessionListUpdateCount : 0;
}
const std::vector<loom::net::SessionInfo>& GameHandler::SessionList() {
    return Slot() ? Slot()->_sessionList : kNoSessions;
}
const GameHandlerDevSettings& GameHandler::DEV_DevSettings() {
    return Slot() ? Slot()->_devSettings : kDefaultDevSettings;
}
bool GameHandler::isSkillAutoAim() {
    return Slot() && Slot()->_isSkillAutoAim;
}

// Settings of this device win over the handler's shared ones, and each field falls back by itself:
// a device that sets only the verifier still gets the shared network. The adjust function runs
// last, so it sees the chosen values and can replace them.
void GameHandler::ApplyStartSettings(loom::net::StartGameArgs& args) {
    const StartSettings& own = deviceStart.Get();
    if (auto* chosen = own.network ? own.network : network) args.network = chosen;
    if (args.gameMode == loom::net::GameMode::Server)
        args.connectVerifier = own.connectVerifier ? own.connectVerifier : connectVerifier;
    if (args.gameMode == loom::net::GameMode::Host) {
        // A team room this device hosts checks its code; any other room it
        // hosts is open, and forgets the code of an earlier team room.
        if (SessionProps(args.sessionProperties).TeamRoomHint >= 0 && TeamRoomLock::Active())
            args.connectVerifier = std::make_shared<RoomCodeVerifier>();
        else
            TeamRoomLock::Set({});
    }
    if (const auto& adjust = own.adjustStartArgs ? own.adjustStartArgs : adjustStartArgs) adjust(args);
}

// The first handler to wake keeps the slot. A later one destroys its own object, and the slot
// tests in Start and OnDestroy keep it from building managers or tearing down state meanwhile.
void GameHandler::Awake() {
    if (Slot() && Slot() != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    Slot() = this;
    // The host and the runners created under it have to outlast scene changes.
    loom::GameObject::DontDestroyOnLoad(gameObject());
    Maps::Models::GameContext::InstallCoreViews();
}

void GameHandler::Start() {
    if (Slot() != this) return;
    CreateManagers();
}

// May be called repeatedly: the main game manager marks that the set exists, so the logout
// subscription is made once. Entry points call this too, which lets a session be requested before
// Start has run.
void GameHandler::CreateManagers() {
    if (_mainGameConnectionManager) return;
    if (auto* owner = MessageHubSingleton::Instance()) {
        // The callback captures this handler, so its token is kept for OnDestroy to unsubscribe.
        _tokenList.push_back(owner->GetMessageHub().Subscribe<LogoutEvent>([this] { ShutdownAllRunners(); }));
    }
    _socialHubConnectionManager =
        std::make_unique<SocialHubConnectionManager>(this, GetSocialHubSessionName());
    _mainGameConnectionManager =
        std::make_unique<MainGameConnectionManager>(this, GetMainGameSessionName(), _sessionPrefab);
    _homeSpaceConnectionManager = std::make_unique<HomeSpaceConnectionManager>(this);
    _lobbyConnectionManager = std::make_unique<LobbyConnectionManager>(this);
    // The stored value is inverted: 0 means auto aim is on, and so does a missing key, because the
    // default read is 0.
    _isSkillAutoAim = loom::PlayerPrefs::GetInt("AutoAimSetting", 0) == 0;
}

// Sources of calls are cut before their targets go: first the hub subscription and the runner
// callbacks, then the map with its raw manager pointers, then the managers. The slot is freed
// last, after which another handler can claim it.
void GameHandler::OnDestroy() {
    if (Slot() != this) return;
    if (auto* owner = MessageHubSingleton::Instance()) owner->GetMessageHub().Unsubscribe(_tokenList);
    for (auto& runner : runnerOrder_) {
        if (runner) runner->RemoveCallbacks(this);
    }
    runnerOrder_.clear();
    _connectionManagerByRunner.clear();
    _mainGameConnectionManager.reset();
    _socialHubConnectionManager.reset();
    _homeSpaceConnectionManager.reset();
    _lobbyConnectionManager.reset();
    Slot() = nullptr;
}

// Ties the name to the build: version "1.2" gives "PROD_1.2", so builds with different versions
// get different names.
std::string GameHandler::GetMainGameSessionName() const {
    return "PROD_" + loom::Application::version();
}

std::string GameHandler::GetSocialHubSessionName() {
    // The developer's name takes precedence over both the shared and the private hub name.
    if (_devSettings.UseCustomDevSessionName) return _devSettings.CustomDevSessionName;
    // The shared hub is where the devices of one build meet: a prefix of its
    // own per run would leave every device alone in its channel.
    if (sharedSocialHub.Get()) return GetMainGameSessionName();
    // The identifier is made once and kept, so later calls on this handler return the same private
    // name.
    if (socialHubSessionName_.empty()) socialHubSessionName_ = loom::Guid::NewGuid().ToString();
    return socialHubSessionName_;
}

// ---- mission rooms

loom::Task<bool> GameHandler::TryCreateGameAsync(Networking::Models::CreateGameParameters parameters) {
    SessionProps props(parameters);
    const GameMode mode = parameters.GameMode();
    // Runs before the map check so that the check and the start both see the planet and biome it
    // may set.
    HARDCODE_MapWithQuest(props);
    loom::Log::Info("MapSelectionManager.CreateGameAsync: " + props.DEBUG_PROP_VALUES());
    // Server and other modes are refused here; they reach TryConnectSessionAsync by a different
    // way. The slot is tested as well, since the connection below runs on the handler in it.
    if (!Slot() || (mode != GameMode::Single && mode != GameMode::Host)) {
        loom::Log::Error(
            loom::Format("MapSelectionManager.CreateGameAsync: Unexpected edge case! gameMode ({0}) is not "
                         "Single or Host!",
                         loom::net::ToString(mode)));
        co_return false;
    }
    // A start whose map the content does not have would enter the mission
    // scene and build nothing: it is refused before the scene changes.
    if (!HasMapDefinition(props)) {
        loom::Log::Error("MapSelectionManager.CreateGameAsync: no map definition for " +
                         props.DEBUG_PROP_VALUES() + "; the game does not start");
        detail::ShowPopup(detail::PopupText("ErrorTitle"), detail::PopupText("MapNotFound"));
        co_return false;
    }
    // The properties are moved only now, after the logs and checks above have read them.
    auto connecting = Slot()->TryConnectSessionAsync(mode, std::move(props));
    co_return co_await connecting;
}

// Refuses only what can be shown to be missing: without a data manager, a map list or an id to
// look up, the answer is true. A non-empty mission id decides alone, and the map id is consulted
// only in its absence.
bool GameHandler::HasMapDefinition(const SessionProps& props) {
    MapDataManager* maps = MapDataManager::Instance();
    if (!maps || !maps->MapList()) return true;
    if (props.MissionId && !props.MissionId->empty()) return maps->GetMapDataSO(*props.MissionId) != nullptr;
    if (auto mapId = props.GetMapId()) return maps->GetMapDataSO(*mapId) != nullptr;
    return true;
}

// Sets the map for three fixed quests and reports whether a quest or mission is being played for
// the first time. Properties without a map id, or on the Special planet, pass through unchanged
// and uncounted.
void GameHandler::HARDCODE_MapWithQuest(SessionProps& props) {
    auto mapId = props.GetMapId();
    if (!mapId || mapId->PlanetID == EPlanetID::Special) return;
    const std::string quest = props.QuestId.value_or("");
    if (quest == "m00g002" || quest == "m00g003" || quest == "m00g006") {
        props.PlanetId = 1;
        props.BiomeId = 2;
        // The count is raised before it is compared, so 1 means first time: a stored 0 becomes 1
        // and publishes the first-time event, the next play gives 2 and publishes the repeat one.
        const bool first =
            CountPlay(Settings::Const::PlayerPrefsKey::MissionPlayCountPlayerPrefs(quest)) == 1;
        if (quest == "m00g002") {
            first ? detail::Publish(FirstTimePlayingEliminationQuestEvent{})
                  : detail::Publish(AgainPlayingEliminationQuestEvent{});
        } else if (quest == "m00g003") {
            first ? detail::Publish(FirstTimePlayingCollectionQuestEvent{})
                  : detail::Publish(AgainPlayingCollectionQuestEvent{});
        } else {
            first ? detail::Publish(FirstTimePlayingEscortQuestEvent{})
                  : detail::Publish(AgainPlayingEscortQuestEvent{});
        }
        // These quests are counted under their quest id, so the mission count below must not run
        // as well.
        return;
    }
    if (!props.MissionId || props.MissionId->empty()) return;
    const std::string& mission = *props.MissionId;
    // The counter key uses the id as it stands, while the event name has its dashes replaced:
    // mission "a-b" is first reported as "FirstTimePlaying_a_b".
    if (CountPlay(Settings::Const::PlayerPrefsKey::MissionPlayCountPlayerPrefs(mission)) == 1) {
        detail::Publish(FirstTimePlayingMissionEvent{"FirstTimePlaying_" + Underscored(mission)});
    } else {
        detail::Publish(AgainPlayingMissionEvent{"AgainPlaying_" + Underscored(mission)});
    }
}

// Makes sure the managers exist, then picks the route: a Server start on a dedicated server waits
// for its scene first, and other starts go straight to the main game manager.
loom::Task<bool> GameHandler::TryConnectSessionAsync(GameMode gameMode, SessionProps props) {
    CreateManagers();
    if (gameMode == GameMode::Server && detail::IsDedicatedServer()) {
        // A team room's code is its server's launch setting, never a listed property.
        if (!ApplyTeamRoomLaunchSetting(props)) co_return false;
        auto starting = StartServerSession(std::move(props));
        co_return co_await starting;
    }
    auto connecting = _mainGameConnectionManager->TryConnectSessionAsync(gameMode, std::move(props));
    co_return co_await connecting;
}

loom::Task<bool> GameHandler::StartServerSession(SessionProps props) {
    // The server's scene is the game-init scene, which the content start-up
    // loads in place of every other scene; the session starts in it.
    using MyAddressables::AddressablesManager;
    if (AddressablesManager::Instance()) {
        // The call's result is not awaited; the wait for the active scene below is what holds the
        // session back.
        AddressablesManager::InitAsync();
    } else {
        loom::Log::Error("GameHandler: no content manager; the game-init scene cannot load");
    }
    loom::Handle<GameHandler> self(this);
    // The engine scene the content address names.
    static constexpr const char* scene = "GameInit";
    // The engine and its active scene are looked up afresh on each test, because both may be
    // absent or change while waiting.
    loom::WaitUntil active([] {
        auto* engine = loom::Engine::CurrentOrNull();
        auto* activeScene = engine ? engine->scenes().GetActiveScene() : nullptr;
        return activeScene && activeScene->name() == scene;
    });
    co_await active;
    // The handler owns the manager used below, so it must still exist after the wait.
    if (!self) co_return false;
    loom::Log::Info("GameHandler: the game-init scene is active; starting the server session");
    auto connecting = _mainGameConnectionManager->TryConnectSessionAsync(GameMode::Server, std::move(props));
    co_return co_await connecting;
}

// Without a handler the answer is false; otherwise the managers are made on demand before the
// lobby manager is used.
loom::Task<bool> GameHandler::TryConnectLobbyAsync() {
    if (!Slot()) co_return false;
    Slot()->CreateManagers();
    auto connecting = Slot()->_lobbyConnectionManager->TryConnectLobbyAsync();
    co_return co_await connecting;
}

// The caller passes the count it read earlier. Comparing for a difference, not waiting for an
// event, means an update that arrived between that reading and this call is noticed at once.
loom::Task<bool> GameHandler::WaitUntilSessionListUpdatedAsync(int32_t previousUpdateCount) {
    loom::Log::Info("GameHandler.WaitUntilSessionListUpdated: Waiting...");
    int waitedMs = 0;
    while (true) {
        if (SessionListUpdateCount() != previousUpdateCount) {
            loom::Log::Info("GameHandler.WaitUntilSessionListUpdated: Updated!");
            co_return true;
        }
        loom::Task<void> wait = loom::DelayRealtime(0.1f);
        co_await wait;
        // Adds up the nominal steps: 100 waits of 100 ms reach the limit of 10000 ms. The delay
        // uses real time, so a paused or scaled game clock does not stretch it.
        waitedMs += 100;
        if (waitedMs >= 10000) {
            loom::Log::Error(
                "GameHandler.WaitUntilSessionListUpdated: Timeout! Did not receive any session list update!");
            co_return false;
        }
    }
}

// ---- runners

NetworkRunner* GameHandler::CreateRunner(IGameSessionConnectionManager* manager) {
    loom::GameObject* object =
        loom::Instantiate(_NetworkRunnerPrefab, {}, loom::Quaternion::identity(), gameObject());
    NetworkRunner* runner = object ? object->GetComponent<NetworkRunner>() : nullptr;
    // Covers both a template that makes no object and one whose object has no runner. In the
    // second case the useless object is destroyed before the bare one takes its place.
    if (!runner) {
        loom::Log::Error("GameHandler.CreateRunner: the runner template '" + _NetworkRunnerPrefab.key +
                         "' makes no runner; using a bare one");
        if (object) loom::Object::Destroy(object);
        object = loom::GameObject::Create("NetworkRunner", gameObject());
        runner = object->AddComponent<NetworkRunner>();
    }
    // These three registrations belong together: callbacks arrive here, the map finds the manager
    // for them, and the list keeps creation order for DisconnectGameSessionAsync. OnShutdown
    // undoes all three.
    runner->AddCallbacks(this);
    _connectionManagerByRunner[runner] = manager;
    runnerOrder_.push_back(runner);
    return runner;
}

// The runtime type picks the Destroy call, since callers pass components as well as other objects.
// Null is ignored.
void GameHandler::DestroyGameObject(loom::Object* object) {
    if (!object) return;
    if (auto* component = dynamic_cast<loom::Component*>(object)) {
        loom::Object::Destroy(component);
    } else {
        loom::Object::Destroy(object);
    }
}

// Shuts runners down through a queue that overlapping calls share. An entry is taken off before
// its shutdown is awaited, so two loops cannot handle the same entry.
loom::Task<void> GameHandler::DisconnectRunnerAsync(NetworkRunner* runner) {
    loom::Handle<NetworkRunner> handle(runner);
    // A null or no longer valid runner ends the call early, so callers can pass on whatever a
    // manager currently holds.
    if (!handle || !handle->IsValid()) {
        loom::Log::Info("GameHandler.Disconnect(): runner == null, nothing to disconnect");
        co_return;
    }
    _disconnectingRunnerQueue.push_back(handle);
    loom::Log::Info(loom::Format(
        "GameHandler.DisconnectRunnerAsync(): Enqueued runner to _disconnectingRunnerQueue. Total runners to "
        "disconnect: {0}",
        _disconnectingRunnerQueue.size()));
    loom::Handle<GameHandler> self(this);
    while (self && !_disconnectingRunnerQueue.empty()) {
        loom::Handle<NetworkRunner> next = _disconnectingRunnerQueue.front();
        _disconnectingRunnerQueue.pop_front();
        loom::Log::Info(loom::Format(
            "GameHandler.Disconnect(): Disconnecting runner... Total runners left to disconnect: {0}",
            _disconnectingRunnerQueue.size()));
        // An entry may have lost its runner since it was queued, so validity is tested again.
        if (next && next->IsValid()) {
            loom::Task<void> shutdown = next->Shutdown(true, ShutdownReason::Ok, false);
            co_await shutdown;
        }
        // The shutdown may outlast the handler, and the queue is a member of it.
        if (!self) co_return;
        loom::Log::Info(loom::Format(
            "GameHandler.DisconnectRunnerAsync(): Runner successfully disconnected! Total runners left to "
            "disconnect: {0}",
            _disconnectingRunnerQueue.size()));
    }
}

// Disconnects the first runner, in creation order, whose manager has this session type, and then
// publishes the event. With no such runner, nothing is published.
loom::Task<void> GameHandler::DisconnectGameSessionAsync(EGameSessionType gameSession) {
    if (!Slot()) co_return;
    GameHandler* self = Slot();
    // Walks a copy, because a shutdown ends in OnShutdown, which erases from the original list.
    for (NetworkRunner* runner :
         std::vector<NetworkRunner*>(self->runnerOrder_.begin(), self->runnerOrder_.end())) {
        if (!runner) continue;
        auto it = self->_connectionManagerByRunner.find(runner);
        if (it == self->_connectionManagerByRunner.end() || it->second->GameSessionType() != gameSession)
            continue;
        loom::Task<void> disconnecting = self->DisconnectRunnerAsync(runner);
        co_await disconnecting;
        MessageHubEvents::DisconnectedGameSessionEvent e;
        e.GameSession = gameSession;
        detail::Publish(e);
        co_return;
    }
}

loom::Task<void> GameHandler::RemoveRunnersOnInstanceAsync(std::vector<EGameSessionType> types) {
    if (!Slot()) co_return;
    loom::Task<void> removing = Slot()->RemoveRunnersAsync(std::move(types));
    co_await removing;
}

// Works through the types in the order given and awaits each disconnection before starting the
// next. A manager without a live runner costs nothing, as DisconnectRunnerAsync returns early for
// it.
loom::Task<void> GameHandler::RemoveRunnersAsync(std::vector<EGameSessionType> types) {
    CreateManagers();
    loom::Handle<GameHandler> self(this);
    for (EGameSessionType type : types) {
        if (!self) co_return;
        IGameSessionConnectionManager* manager = nullptr;
        switch (type) {
            case EGameSessionType::MainGame:
                // The main game manager is told before its runner starts to shut down; the other
                // managers get no such call.
                _mainGameConnectionManager->OnRemoved();
                manager = _mainGameConnectionManager.get();
                break;
            case EGameSessionType::HomeSpace:
                manager = _homeSpaceConnectionManager.get();
                break;
            case EGameSessionType::SocialHub:
                manager = _socialHubConnectionManager.get();
                break;
            case EGameSessionType::Lobby:
                manager = _lobbyConnectionManager.get();
                break;
            default:
                // Continues the loop over the types, so an unhandled type is skipped without
                // reaching the disconnection below.
                continue;
        }
        loom::Task<void> disconnecting = DisconnectRunnerAsync(manager->Runner());
        co_await disconnecting;
    }
}

// Also the reaction to a logout. The shutdowns are started but not awaited, so runners may still
// be closing when this returns; their cleanup follows in OnShutdown.
void GameHandler::ShutdownAllRunners() {
    CreateManagers();
    IGameSessionConnectionManager* managers[] = {
        _homeSpaceConnectionManager.get(), _mainGameConnectionManager.get(),
        _socialHubConnectionManager.get(), _lobbyConnectionManager.get()};
    for (auto* manager : managers) {
        if (auto* runner = manager->Runner(); runner && runner->IsValid())
            runner->Shutdown(true, ShutdownReason::Ok);
    }
    // Resets the channel and region in use, while the region SetRegion stored in the player
    // preferences stays.
    NetworkSettings::CurrentChannel = 0;
    NetworkSettings::CurrentRegion.clear();
}

// Takes the same path as OnDisconnectedFromServer, with the same reason, but leaves the runner
// itself alone.
void GameHandler::DEV_ForceMainGameDisconnect() {
    CreateManagers();
    _mainGameConnectionManager->HandleDisconnection(ShutdownReason::DisconnectedByServerLogic);
}

// The other players are disconnected first. If that fails, the method stops before the loading
// screen, the music and the hub event, so the game scene stays as it is. Without a session object
// this step is skipped.
loom::Task<void> GameHandler::MainGameBackToSocialHub() {
    if (auto* session = Session::Instance()) {
        auto disconnecting = session->Server_TryDisconnectAllRoomPlayersExceptHostAsync();
        if (!co_await disconnecting) {
            loom::Log::Error(
                "GameHandler.MainGameBackToSocialHub: Unable to disconnect session from game scene!");
            co_return;
        }
    }
    detail::OpenLoadingScreen(detail::LoadingViewInfo("HomeSpace", "HomeSpace"));
    AudioService::SetState("ChooseBGM", "SpaceStation");
    detail::Publish(ConnectSocialHubEvent{{EGameSessionType::MainGame}});
}

// The region is set in three places that must agree: the network layer, the stored preference and
// the current settings.
void GameHandler::SetRegion(const std::string& region) {
    loom::Log::Info("GameHandler.SetRegion: '" + region + "'");
    loom::net::SetFixedRegion(region);
    loom::PlayerPrefs::SetString("Region", region);
    NetworkSettings::CurrentRegion = region;
}

void GameHandler::UpdateAutoAimSetting(bool isSkillAutoAim) {
    if (Slot()) Slot()->_isSkillAutoAim = isSkillAutoAim;
    // Writes the inverted form that CreateManagers reads back: on is 0, off is 1. It is stored
    // even without a handler, so the next one starts with it.
    loom::PlayerPrefs::SetInt("AutoAimSetting", isSkillAutoAim ? 0 : 1);
}

// ---- callbacks

IGameSessionConnectionManager* GameHandler::ManagerOf(NetworkRunner& runner) const {
    // Null marks a runner this handler does not know or has already let go in OnShutdown; the
    // callbacks below ignore such a runner.
    auto it = _connectionManagerByRunner.find(&runner);
    return it == _connectionManagerByRunner.end() ? nullptr : it->second;
}

namespace {
// The account each seated player was verified as, by runner and player: the
// runner forgets it before it says the player left, and the operator's log
// names the account on both lines. Peers of several engines may share the
// process, hence the lock.
std::mutex seatedMutex;
// The runner is part of the key because player numbers can repeat between runners: player 1 of two
// runners makes two entries. Hold seatedMutex while using the map.
std::map<std::pair<const NetworkRunner*, int32_t>, std::string>& SeatedAccounts() {
    static std::map<std::pair<const NetworkRunner*, int32_t>, std::string> accounts;
    return accounts;
}
std::string AccountPart(const std::string& account) {
    return account.empty() ? std::string() : " (account " + account + ")";
}
}  // namespace

void GameHandler::OnPlayerJoined(NetworkRunner& runner, loom::net::PlayerRef player) {
    auto* manager = ManagerOf(runner);
    if (!manager) return;
    const std::string account = runner.VerifiedIdentity(player);
    // A player without a verified account gets no entry, and the log line then omits the account
    // part.
    if (!account.empty()) {
        std::lock_guard lock(seatedMutex);
        SeatedAccounts()[{&runner, player.playerId()}] = account;
    }
    loom::Log::Info(loom::Format("OnPlayerJoined: {0}{1}", player.playerId(), AccountPart(account)));
    manager->OnPlayerJoined(player);
}

void GameHandler::OnPlayerLeft(NetworkRunner& runner, loom::net::PlayerRef player) {
    auto* manager = ManagerOf(runner);
    if (!manager) return;
    std::string account;
    // A lock that can be released early: it covers the lookup and the erase, but not the log, the
    // hub subscribers or the manager, which may take time or come back here.
    std::unique_lock lock(seatedMutex);
    if (auto seated = SeatedAccounts().find({&runner, player.playerId()}); seated != SeatedAccounts().end()) {
        account = seated->second;
        SeatedAccounts().erase(seated);
    }
    lock.unlock();
    loom::Log::Info(loom::Format("OnPlayerLeft: {0}{1}", player.playerId(), AccountPart(account)));
    MessageHubEvents::PlayerLeftEvent e;
    e.Runner = &runner;
    e.PlayerRef = player;
    e.GameSessionType = manager->GameSessionType();
    // Subscribers are told before the manager does its own handling of the leaving player.
    detail::Publish(e);
    manager->OnPlayerLeft(player);
}

// Final step of a runner's life. The manager is informed while the runner is still registered,
// then the map, the list and the callbacks let go of it, and its object is destroyed last.
void GameHandler::OnShutdown(NetworkRunner& runner, ShutdownReason reason) {
    auto* manager = ManagerOf(runner);
    if (!manager) return;
    loom::Log::Info(loom::Format("OnShutdown: {0}", loom::net::ToString(reason)));
    {
        std::lock_guard lock(seatedMutex);
        // Players still seated get their entries removed here. Entries are keyed by the runner's
        // address, which a later runner could receive, and would then inherit old accounts.
        std::erase_if(SeatedAccounts(),
                      [&runner](const auto& seated) { return seated.first.first == &runner; });
    }
    if (reason == ShutdownReason::MaxConcurrentUsersReached) loom::Log::Error("Max ccu reached.");
    manager->OnShutDown(reason);
    _connectionManagerByRunner.erase(&runner);
    // Also drops handles whose runner has already gone.
    std::erase_if(runnerOrder_,
                  [&runner](const loom::Handle<NetworkRunner>& h) { return !h || h.Get() == &runner; });
    runner.RemoveCallbacks(this);
    // The shutdown may itself be destroying the object, so it is not destroyed a second time.
    if (!runner.gameObject()->IsDestroying()) loom::Object::Destroy(runner.gameObject());
}

void GameHandler::OnConnectedToServer(NetworkRunner& runner) {
    if (ManagerOf(runner)) loom::Log::Info("OnConnectedToServer");
}

// The reason given by the network layer is not used; the manager is told DisconnectedByServerLogic
// whatever the cause.
void GameHandler::OnDisconnectedFromServer(NetworkRunner& runner, ShutdownReason) {
    auto* manager = ManagerOf(runner);
    if (!manager) return;
    loom::Log::Info("OnDisconnectedFromServer");
    manager->HandleDisconnection(ShutdownReason::DisconnectedByServerLogic);
}

void GameHandler::OnSessionListUpdated(NetworkRunner& runner,
                                       const std::vector<loom::net::SessionInfo>& sessions) {
    if (!ManagerOf(runner)) return;
    // The list is replaced before the count rises and the event goes out, so whoever reacts to
    // either reads the new sessions.
    _sessionList = sessions;
    ++_sessionListUpdateCount;
    loom::Log::Info(
        loom::Format("GameHandler: OnSessionListUpdated. Session List Count: {0}. Update Count: {1}",
                     _sessionList.size(), _sessionListUpdateCount));
    detail::Publish(MessageHubEvents::UpdateSessionListEvent{});
}

}  // namespace Quillmoor::Networking
