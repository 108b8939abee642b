// The runner's life: starting, joining a lobby, stopping, callbacks and players.
#include "platform/net/NetworkRunner.h"

#include "platform/net/RunnerInternal.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/Networked.h"
#include "platform/net/Protocol.h"
#include "platform/net/Rpc.h"
#include "platform/physics/PhysicsWorld.h"

namespace loom::net {

using protocol::Kind;
using namespace runner_detail;

// ---------------------------------------------------------------------------
// Object provider

GameObject* DefaultObjectProvider::AcquireInstance(NetworkRunner& runner, const AcquireInfo& info) {
    return TemplateRegistry::Instance().Instantiate(info.templateName, nullptr, info.position, info.rotation,
                                                    runner.scene());
}

void DefaultObjectProvider::ReleaseInstance(NetworkRunner&, GameObject* instance, bool isSceneObject) {
    if (!isSceneObject) Object::Destroy(instance);
}

// ---------------------------------------------------------------------------
// Lifecycle

NetworkRunner::NetworkRunner() : lagCompensation_(std::make_unique<LagCompensation>(*this)) {}

NetworkRunner::~NetworkRunner() {
    *alive_ = false;
    // The hooks capture `this`, so one left registered would call into a destroyed runner. After
    // OnDestroy or StopNow the list is already empty and this does nothing.
    RemoveHooks();
}

void NetworkRunner::OnDestroy() {
    if (state_ == State::Running || state_ == State::Starting) StopNow(ShutdownReason::Ok, true);
    RemoveHooks();
}

void NetworkRunner::AddCallbacks(RunnerCallbacks* target) {
    // Null and repeated targets are ignored, so a target added twice is still called once for each
    // event.
    if (target && std::find(callbacks_.begin(), callbacks_.end(), target) == callbacks_.end())
        callbacks_.push_back(target);
}

void NetworkRunner::RemoveCallbacks(RunnerCallbacks* target) {
    // May be called from inside a callback: Raise walks a copy of the list and skips a target that
    // has since left it.
    std::erase(callbacks_, target);
}

bool NetworkRunner::isServer() const {
    return mode_ == GameMode::Server || mode_ == GameMode::Host || mode_ == GameMode::Single;
}

bool NetworkRunner::isClient() const {
    // A Shared runner counts as a client even when it is the hub that created the session, so use
    // hub_, not isServer(), to ask who holds the connections.
    return mode_ == GameMode::Client || mode_ == GameMode::Shared;
}

bool NetworkRunner::hasActiveConnections() const {
    if (state_ != State::Running) return false;
    if (hub_) return std::any_of(peers_.begin(), peers_.end(), [](const Peer& p) { return p.accepted; });
    // A lobby-only runner is Running too, but it has neither hub_ nor a server connection, so it
    // gives false here.
    return server_ != 0;
}

std::vector<PlayerRef> NetworkRunner::activePlayers() const {
    auto out = players_;
    std::sort(out.begin(), out.end());
    return out;
}

std::string NetworkRunner::VerifiedIdentity(PlayerRef player) const {
    for (const auto& p : peers_) {
        if (p.accepted && p.player == player) return p.identity;
    }
    return {};
}

namespace {

// Why the directory refused to list a session, in words.
std::string RegistrationFailure(ShutdownReason reason, const SessionListing& listing,
                                const std::string& why) {
    const std::string name = "'" + listing.info.name + "'";
    if (reason == ShutdownReason::GameIdAlreadyExists)
        return "NetworkRunner.StartGame: a session named " + name + " already exists";
    if (reason == ShutdownReason::MaxConcurrentUsersReached)
        return "NetworkRunner.StartGame: the session directory lists no more sessions, so " + name +
               " is not listed" + (why.empty() ? std::string() : ": " + why);
    if (reason == ShutdownReason::CloudTimeout)
        return "NetworkRunner.StartGame: the session directory did not answer the registration of " + name;
    // Tested after the reasons above, so a missing address explains only a refusal that none of
    // them has named.
    if (listing.address.empty())
        return "NetworkRunner.StartGame: session " + name +
               " has no transport address to list (its network endpoint could not be opened; is its port "
               "free?)";
    return "NetworkRunner.StartGame: the session directory refused to list " + name + " at " +
           listing.address;
}

}  // namespace

// Single mode and the modes that list a session finish within this call. A connecting client
// leaves its task open until pendingStart_ is completed, at the latest by StopNow. Once the state
// has left Idle, a failure goes through FailStart, which ends in Stopped, so a runner whose start
// failed cannot be started again.
Task<StartGameResult> NetworkRunner::StartGame(StartGameArgs args) {
    if (state_ != State::Idle) {
        co_return StartGameResult{false, ShutdownReason::AlreadyRunning,
                                  "NetworkRunner.StartGame: the runner has already been started"};
    }
    pendingStart_.emplace();
    // Taken before anything can fail. Each later exit awaits this one task, so the caller gets
    // whichever result was set first, be it from here, FailStart or StopNow.
    auto task = pendingStart_->GetTask();
    state_ = State::Starting;
    mode_ = args.gameMode;
    tickRate_ = args.tickRate;
    scene_ = args.scene ? args.scene : Engine::Current().scenes().GetActiveScene();
    provider_ = args.objectProvider ? args.objectProvider : &defaultProvider_;
    network_ = args.network ? args.network : &InProcessNetwork::Default();
    connectTimeout_ = args.connectTimeoutSeconds;
    credentials_ = std::move(args.credentials);
    // Only Server and Host keep the verifier; in the other modes one that was passed in is
    // dropped.
    verifier_ =
        mode_ == GameMode::Server || mode_ == GameMode::Host ? std::move(args.connectVerifier) : nullptr;
    connectionTimeout_ = args.peerTimeoutSeconds;
    pendingTimeout_ = args.pendingTimeoutSeconds;
    maxDatagram_ = args.maxDatagramBytes;
    {
        // Input packets at most `inputRate` a second while the input
        // changes, four a second while it does not.
        int rate = std::max(args.inputRate, 1);
        // Rounds up, so packets stay at or below the asked rate: at 60 ticks a second, 15 gives
        // (60 + 14) / 15 = 4 ticks, and 25 gives 84 / 25 = 3 ticks, which is 20 packets a second.
        // The max on tickRate_ is needed because a bad tick rate is only rejected further down.
        inputInterval_ = std::max(1, (std::max(tickRate_, 1) + rate - 1) / rate);
        // The resting interval is not allowed below the active one: at 60 ticks a second it is 15
        // ticks, but an input rate of 2 makes the active interval 30, and resting then uses 30 as
        // well.
        inputRestInterval_ =
            std::max(inputInterval_, static_cast<int>(std::lround(std::max(tickRate_, 1) / 4.0)));
        // A shared session's client simulates what it has authority over
        // itself and sends the master its state; the master takes its inputs
        // for their acknowledgements and clock, which two a second carry.
        if (mode_ == GameMode::Shared)
            inputInterval_ = inputRestInterval_ =
                std::max(inputRestInterval_, static_cast<int>(std::lround(std::max(tickRate_, 1) / 2.0)));
    }
    {
        // The upper bound is held at 1 or more because std::clamp needs ordered bounds and the
        // tick rate has not been checked yet.
        int rate = std::clamp(args.snapshotRate, 1, std::max(tickRate_, 1));
        snapshotInterval_ = std::max(1, static_cast<int>(std::lround(static_cast<double>(tickRate_) / rate)));
        // Scaled by the rounded interval, not the asked rate, so the bytes per second come out
        // right. With 60 ticks and 16000 bytes, a rate of 20 gives 3 ticks and 800 bytes; a rate
        // of 25 rounds to 2 ticks and about 533 bytes, 30 times a second.
        snapshotBytesPerSnapshot_ =
            static_cast<double>(args.snapshotBytesPerSecond) * snapshotInterval_ / std::max(tickRate_, 1);
    }
    // A manager that is not a NetworkSceneManagerBase leaves this null, the same as passing none.
    sceneManager_ = dynamic_cast<NetworkSceneManagerBase*>(args.sceneManager);
    if (sceneManager_) sceneManager_->runner_ = this;

    // Tick rates of 1 and 1000 pass, 0 and 1001 do not. Checked before the directory is asked for
    // anything, so a start refused here has no user slot or listing to give back.
    if (tickRate_ < 1 || tickRate_ > 1000 || args.playerCount < 1 || maxDatagram_ < kMinDatagramBytes ||
        maxDatagram_ > protocol::kMaxPacketBytes || credentials_.size() > kMaxCredentialBytes) {
        FailStart(ShutdownReason::InvalidArguments,
                  "NetworkRunner.StartGame: invalid tick rate, player count, datagram size or credentials");
        co_return co_await task;
    }
    session_ = {};
    session_.isValid = true;
    session_.name = args.sessionName;
    session_.properties = args.sessionProperties;
    session_.maxPlayers = args.playerCount;

    if (mode_ == GameMode::Single) {
        session_.region = FixedRegion();
        // Single mode is a hub without connections: it skips the directory and the transport, so
        // StopNow later finds nobody to tell and nothing to unlist.
        hub_ = true;
        localPlayer_ = PlayerRef::FromIndex(nextPlayer_++);
        players_ = {localPlayer_};
        session_.playerCount = 1;
        BeginRunning();
        pendingStart_->TrySetResult(StartGameResult{true, ShutdownReason::Ok, {}});
        // Raised after the result is set, so a callback that shuts the runner down at once cannot
        // turn the finished start into a failure.
        RaisePlayerJoined(localPlayer_);
        co_return co_await task;
    }

    SessionDirectory& dir = network_->directory();
    if (!dir.reachable()) {
        FailStart(ShutdownReason::CloudTimeout,
                  "NetworkRunner.StartGame: the session directory cannot be reached");
        co_return co_await task;
    }
    if (!dir.AcquireUser()) {
        FailStart(ShutdownReason::MaxConcurrentUsersReached,
                  "NetworkRunner.StartGame: the maximum number of concurrent users is reached");
        co_return co_await task;
    }
    // Set as soon as the slot is held: any failure from here on reaches StopNow, which releases
    // the slot by this flag. The refusal above leaves it false, so nothing is released that was
    // not taken.
    userAcquired_ = true;
    session_.region = FixedRegion().empty() ? dir.defaultRegion() : FixedRegion();

    bool serve = mode_ == GameMode::Server || mode_ == GameMode::Host;
    std::optional<SessionListing> listing;
    if (!serve) {
        listing = dir.Find(args.sessionName);
        // A session of this name in another region counts as missing. A Shared start that may
        // create sessions then tries to register the name itself, and other starts fail with
        // GameNotFound.
        if (listing && listing->info.region != session_.region) listing.reset();
        if (!listing) {
            if (mode_ == GameMode::Shared && args.enableClientSessionCreation) {
                serve = true;
            } else {
                FailStart(ShutdownReason::GameNotFound,
                          "NetworkRunner.StartGame: no session named '" + args.sessionName + "'");
                co_return co_await task;
            }
        } else if (listing->shared != (mode_ == GameMode::Shared)) {
            FailStart(ShutdownReason::IncompatibleConfiguration,
                      "NetworkRunner.StartGame: the session runs in another mode");
            co_return co_await task;
        }
    }

    transport_ = network_->CreateTransport();
    if (!transport_) {
        FailStart(ShutdownReason::Error, "NetworkRunner.StartGame: no network endpoint could be opened");
        co_return co_await task;
    }
    // No packet larger than the network's datagrams leaves whole: the
    // network would cut it, and losing any piece loses it all.
    maxDatagram_ = std::clamp(std::min(maxDatagram_, transport_->maxPacketBytes()), kMinDatagramBytes,
                              protocol::kMaxPacketBytes);
    if (serve) {
        hub_ = true;
        sharedSession_ = mode_ == GameMode::Shared;
        // A dedicated server seats no player of its own, so its player count starts at 0 and the
        // join callback below is skipped. Host and Shared start at 1.
        if (mode_ != GameMode::Server) {
            localPlayer_ = PlayerRef::FromIndex(nextPlayer_++);
            players_ = {localPlayer_};
        }
        masterPlayer_ = localPlayer_;
        session_.playerCount = static_cast<int>(players_.size());
        SessionListing listing = Listing();
        // Registered before BeginRunning, so a name that is already taken fails the start before
        // any hook, scene object or running count exists.
        ShutdownReason registered = dir.Register(listing);
        if (registered != ShutdownReason::Ok) {
            FailStart(registered, RegistrationFailure(registered, listing, dir.lastRefusal()));
            co_return co_await task;
        }
        // Set only once the directory has accepted. StopNow unregisters by name, and after
        // GameIdAlreadyExists that name belongs to someone else's session.
        listed_ = true;
        Log::Info("NetworkRunner: session '" + session_.name + "' is listed at the directory (region '" +
                  session_.region + "', " + std::to_string(session_.maxPlayers) + " players at most)");
        BeginRunning();
        pendingStart_->TrySetResult(StartGameResult{true, ShutdownReason::Ok, {}});
        if (localPlayer_.IsRealPlayer()) RaisePlayerJoined(localPlayer_);
        co_return co_await task;
    }

    // Client: connect, then wait for the server's answer (Receive).
    sharedSession_ = mode_ == GameMode::Shared;
    connectStarted_ = Now();
    server_ = transport_->Connect(listing->address);
    // The hooks go in while the state is still Starting, because the answer arrives through
    // Receive. When BeginRunning calls AddHooks again, it finds them present and adds no second
    // set.
    AddHooks();
    co_return co_await task;
}

// Joining a lobby uses the runner up: its state becomes Running, so a later StartGame on it
// answers AlreadyRunning. The refusals for an unreachable directory or too many users return while
// it is still Idle, so those can be retried on the same runner.
Task<StartGameResult> NetworkRunner::JoinSessionLobby(SessionLobby lobby, std::string lobbyId,
                                                      NetworkPlatform* network) {
    (void)lobbyId;  // one lobby per region and kind of session
    if (state_ != State::Idle) {
        co_return StartGameResult{false, ShutdownReason::AlreadyRunning,
                                  "NetworkRunner.JoinSessionLobby: the runner has already been started"};
    }
    network_ = network ? network : &InProcessNetwork::Default();
    SessionDirectory& dir = network_->directory();
    if (!dir.reachable()) {
        co_return StartGameResult{false, ShutdownReason::CloudTimeout,
                                  "NetworkRunner.JoinSessionLobby: the session directory cannot be reached"};
    }
    if (!dir.AcquireUser()) {
        co_return StartGameResult{
            false, ShutdownReason::MaxConcurrentUsersReached,
            "NetworkRunner.JoinSessionLobby: the maximum number of concurrent users is reached"};
    }
    userAcquired_ = true;
    // Set directly, not through BeginRunning, so a lobby runner is left out of RunningCount() and
    // registers no scene objects.
    state_ = State::Running;
    lobbyOnly_ = true;
    std::string region = FixedRegion().empty() ? dir.defaultRegion() : FixedRegion();
    // Lists are raised from the runner's own frame hook, never from inside
    // another runner's code that changed the directory.
    lobbySubscription_ =
        dir.Subscribe(region, lobby == SessionLobby::Shared,
                      [this](const std::vector<SessionInfo>& list) { lobbyLists_.push_back(list); });
    AddHooks();
    co_return StartGameResult{true, ShutdownReason::Ok, {}};
}

Task<void> NetworkRunner::Shutdown(bool destroyObject, ShutdownReason reason, bool forced) {
    (void)forced;
    // A runner that is still Idle is not stopped: it raises no OnShutdown and, unless its object
    // is destroyed below, can still be started.
    if (state_ == State::Running || state_ == State::Starting) StopNow(reason, true);
    // Comes after the stop, so OnDestroy finds the state Stopped and the caller's `reason` is the
    // one reported, not the Ok that OnDestroy would pass.
    if (destroyObject && gameObject()) Object::Destroy(gameObject());
    co_return;
}

void NetworkRunner::FailStart(ShutdownReason reason, std::string message) {
    Log::Warning(message);
    // Must come before StopNow, which completes the same start with a general text; the first
    // result set is the one kept. The message is moved away here, so it has to be logged first.
    if (pendingStart_) pendingStart_->TrySetResult(StartGameResult{false, reason, std::move(message)});
    StopNow(reason, true);
}

void NetworkRunner::BeginRunning() {
    state_ = State::Running;
    runningSince_ = Now();
    accumulator_ = 0;
    // counted_ pairs this increment with the single decrement in StopNow, which also runs for
    // starts that failed before they were counted.
    if (!counted_) {
        counted_ = true;
        ++runningCount_.Get();
    }
    physics_ = gameObject() ? gameObject()->GetComponent<RunnerSimulatePhysics2D>() : nullptr;
    if (physics_) physics_->Attach(scene_);
    AddHooks();
    // Runs with state_ already Running, since NetworkObject::IsValid() is false for any object
    // whose runner is not.
    RegisterSceneObjects(scene_);
}

void NetworkRunner::AddHooks() {
    if (!hooks_.empty()) return;
    Engine& e = Engine::Current();
    hookEngine_ = &e;
    hooks_.push_back(e.AddHook(FramePhase::Input, [this] { Receive(); }));
    hooks_.push_back(e.AddHook(FramePhase::Update, [this] { AdvanceTicks(); }));
    hooks_.push_back(e.AddHook(FramePhase::Render, [this] { RenderFrame(); }));
}

void NetworkRunner::RemoveHooks() {
    // The hooks belong to the engine that ticks this runner, whichever is
    // current now.
    if (hookEngine_) {
        for (HookId id : hooks_) hookEngine_->RemoveHook(id);
    }
    hooks_.clear();
    hookEngine_ = nullptr;
}

// Every stop ends here, and setting Stopped first makes it happen once: a callback that calls
// Shutdown during the teardown finds nothing left to do. The order matters. Peers are told while
// the transport still exists, then objects, hooks and directory entries go, and OnShutdown is
// raised last, when the session has been taken down.
void NetworkRunner::StopNow(ShutdownReason reason, bool notifyPeers) {
    if (state_ == State::Stopped) return;
    state_ = State::Stopped;
    if (counted_) {
        counted_ = false;
        --runningCount_.Get();
    }
    if (notifyPeers && transport_) {
        WireWriter w;
        protocol::WriteHeader(w, Kind::Disconnect);
        if (hub_) {
            // Clients of a stopping hub are told DisconnectedByServerLogic whatever `reason` is;
            // `reason` itself reaches only this peer's callbacks and its waiting start.
            w.I32(static_cast<int32_t>(ShutdownReason::DisconnectedByServerLogic));
            for (auto& p : peers_) {
                SendPacket(p.connection, w.bytes(), Delivery::Reliable);
                transport_->Disconnect(p.connection);
            }
        } else if (server_) {
            w.I32(static_cast<int32_t>(ShutdownReason::Ok));
            SendPacket(server_, w.bytes(), Delivery::Reliable);
            transport_->Disconnect(server_);
        }
    }
    peers_.clear();
    credentials_.clear();
    verifier_.reset();
    server_ = 0;
    masterLink_.reset();
    joining_ = false;
    joinWords_.clear();
    // objects() returns a list of its own, so this walk, last to first, does not depend on
    // objects_ staying unchanged while objects despawn.
    auto objs = objects();
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) DespawnLocal(**it, true);
    objects_.clear();
    // The map was emptied directly, so the version and the cached execution order must be brought
    // up to date by hand, or holders of either would still count on the old set.
    ++objectSetVersion_;
    orderValid_ = false;
    pendingRpcs_.clear();
    predictedSpawns_.clear();
    lagCompensation_->Clear();
    DropTemporaryScene();
    RemoveHooks();
    if (network_) {
        SessionDirectory& dir = network_->directory();
        // Each flag marks something this runner really took, so a start that failed halfway gives
        // back just that much. A lobby runner, for instance, has a subscription and a user slot
        // but no listing.
        if (listed_) dir.Unregister(session_.name);
        if (lobbySubscription_) dir.Unsubscribe(lobbySubscription_);
        if (userAcquired_) dir.ReleaseUser();
    }
    listed_ = false;
    lobbySubscription_ = 0;
    userAcquired_ = false;
    // A stop can come from a packet being handled inside Receive. The transport must then outlive
    // that call, so it is only marked for dropping.
    if (inReceive_)
        dropTransport_ = true;
    else
        transport_.reset();
    // Ends a start that is still waiting, such as a client's before it was accepted; without this
    // its awaiter would never resume. A start that already has its result keeps it.
    if (pendingStart_) {
        pendingStart_->TrySetResult(StartGameResult{
            false, reason, std::string("NetworkRunner: shut down (") + ToString(reason) + ")"});
    }
    Raise([&](RunnerCallbacks& t) { t.OnShutdown(*this, reason); });
}

double NetworkRunner::GetPlayerRtt(PlayerRef player) const {
    if (player.IsNone()) return 0;
    // Off the hub the only round trip known is the one to the server. It is given for the local
    // player, and any other player reads as 0.
    if (!hub_) return player == localPlayer_ ? serverRtt_ : 0;
    for (auto& p : peers_) {
        if (p.accepted && p.player == player) return p.rtt;
    }
    return 0;
}

void NetworkRunner::SetPlayerObject(PlayerRef player, NetworkObject* object) {
    // Null removes the player's entry, so SetPlayerObject(player, nullptr) is how an assignment is
    // cleared.
    if (object)
        playerObjects_[player] = object;
    else
        playerObjects_.erase(player);
}

NetworkObject* NetworkRunner::GetPlayerObject(PlayerRef player) const {
    auto it = playerObjects_.find(player);
    return it == playerObjects_.end() ? nullptr : it->second.Get();
}

bool NetworkRunner::TryGetPlayerObject(PlayerRef player, NetworkObject*& out) const {
    // `out` is overwritten even on failure, so a pointer the caller held in it before becomes
    // null.
    out = GetPlayerObject(player);
    return out != nullptr;
}

void NetworkRunner::SetSimulationPaused(bool paused) {
    // In the other modes the call is logged and ignored, including one that asks to resume.
    if (mode_ != GameMode::Single) {
        Log::Warning("NetworkRunner.SetSimulationPaused: only a single-player runner can pause");
        return;
    }
    paused_ = paused;
}

void NetworkRunner::RaisePlayerJoined(PlayerRef player) {
    Raise([&](RunnerCallbacks& t) { t.OnPlayerJoined(*this, player); });
}

void NetworkRunner::RaisePlayerLeft(PlayerRef player) {
    Raise([&](RunnerCallbacks& t) { t.OnPlayerLeft(*this, player); });
}

}  // namespace loom::net
