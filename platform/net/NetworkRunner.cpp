#include "platform/net/NetworkRunner.h"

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

namespace {

constexpr int kMaxTicksPerFrame = 10;
constexpr int kRedundantInputs = 4;
constexpr double kPingInterval = 0.25;
constexpr NetworkId kSceneIdBase = 0xF0000000u;
constexpr size_t kMaxPendingRpcs = 1024;
constexpr uint8_t kRoleState = 1, kRoleInput = 2, kRoleProxy = 4;
// Predicted spawns are numbered locally above the shared-mode ranges and
// below the scene range.
constexpr NetworkId kPredictedIdBase = 0x80000000u;
// A client keeps its inputs and predicted states this many ticks back.
constexpr size_t kPredictionHistory = 256;
constexpr size_t kSnapshotHistory = 32;
// Proxies are drawn this many ticks behind the newest snapshot expected.
constexpr double kInterpolationDelayTicks = 2.0;
constexpr uint32_t kSpawnFlagPredicted = 1u, kSpawnFlagKey = 2u, kSpawnFlagPhysicsSync = 4u;
constexpr uint32_t kSpawnFlags = kSpawnFlagPredicted | kSpawnFlagKey | kSpawnFlagPhysicsSync;

double Now() {
    return Engine::Current().clock().Now();
}

bool ValidReason(int32_t v) {
    return v >= 0 && v <= static_cast<int32_t>(ShutdownReason::OperationCanceled);
}

// A session's properties as the runner sends them to its clients.
constexpr uint32_t kMaxSessionProperties = 1024;

void WriteSession(WireWriter& w, const SessionInfo& s) {
    w.Text(s.name);
    w.Text(s.region);
    WriteSessionProperties(w, s.properties);
    w.U32(s.isOpen ? 1 : 0);
    w.U32(s.isVisible ? 1 : 0);
    w.I32(s.maxPlayers);
}

bool ReadSession(WireReader& r, SessionInfo& s) {
    s.name = r.Text(256);
    s.region = r.Text(256);
    if (!ReadSessionProperties(r, s.properties, kMaxSessionProperties)) return false;
    s.isOpen = r.U32() != 0;
    s.isVisible = r.U32() != 0;
    s.maxPlayers = r.I32();
    s.isValid = true;
    return r.ok() && s.maxPlayers >= 0;
}

template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + ": " + e.what());
    }
}

}  // namespace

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
    RemoveHooks();
}

void NetworkRunner::OnDestroy() {
    if (state_ == State::Running || state_ == State::Starting) StopNow(ShutdownReason::Ok, true);
    RemoveHooks();
}

void NetworkRunner::AddCallbacks(RunnerCallbacks* target) {
    if (target && std::find(callbacks_.begin(), callbacks_.end(), target) == callbacks_.end())
        callbacks_.push_back(target);
}

void NetworkRunner::RemoveCallbacks(RunnerCallbacks* target) {
    std::erase(callbacks_, target);
}

bool NetworkRunner::isServer() const {
    return mode_ == GameMode::Server || mode_ == GameMode::Host || mode_ == GameMode::Single;
}

bool NetworkRunner::isClient() const {
    return mode_ == GameMode::Client || mode_ == GameMode::Shared;
}

bool NetworkRunner::hasActiveConnections() const {
    if (state_ != State::Running) return false;
    if (hub_) return std::any_of(peers_.begin(), peers_.end(), [](const Peer& p) { return p.accepted; });
    return server_ != 0;
}

std::vector<PlayerRef> NetworkRunner::activePlayers() const {
    auto out = players_;
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

// Why the directory refused to list a session, in words.
std::string RegistrationFailure(ShutdownReason reason, const SessionListing& listing) {
    const std::string name = "'" + listing.info.name + "'";
    if (reason == ShutdownReason::GameIdAlreadyExists)
        return "NetworkRunner.StartGame: a session named " + name + " already exists";
    if (reason == ShutdownReason::CloudTimeout)
        return "NetworkRunner.StartGame: the session directory did not answer the registration of " + name;
    if (listing.address.empty())
        return "NetworkRunner.StartGame: session " + name +
               " has no transport address to list (its network endpoint could not be opened; is its port free?)";
    return "NetworkRunner.StartGame: the session directory refused to list " + name + " at " + listing.address;
}

}  // namespace

Task<StartGameResult> NetworkRunner::StartGame(StartGameArgs args) {
    if (state_ != State::Idle) {
        co_return StartGameResult{false, ShutdownReason::AlreadyRunning,
                                  "NetworkRunner.StartGame: the runner has already been started"};
    }
    pendingStart_.emplace();
    auto task = pendingStart_->GetTask();
    state_ = State::Starting;
    mode_ = args.gameMode;
    tickRate_ = args.tickRate;
    scene_ = args.scene ? args.scene : Engine::Current().scenes().GetActiveScene();
    provider_ = args.objectProvider ? args.objectProvider : &defaultProvider_;
    network_ = args.network ? args.network : &InProcessNetwork::Default();
    connectTimeout_ = args.connectTimeoutSeconds;
    maxDatagram_ = args.maxDatagramBytes;
    snapshotBudget_ = args.snapshotBudgetBytes;
    sceneManager_ = dynamic_cast<NetworkSceneManagerBase*>(args.sceneManager);
    if (sceneManager_) sceneManager_->runner_ = this;

    if (tickRate_ < 1 || tickRate_ > 1000 || args.playerCount < 1 || maxDatagram_ < kMinDatagramBytes ||
        maxDatagram_ > protocol::kMaxPacketBytes) {
        FailStart(ShutdownReason::InvalidArguments,
                  "NetworkRunner.StartGame: invalid tick rate, player count or datagram size");
        co_return co_await task;
    }
    session_ = {};
    session_.isValid = true;
    session_.name = args.sessionName;
    session_.properties = args.sessionProperties;
    session_.maxPlayers = args.playerCount;

    if (mode_ == GameMode::Single) {
        session_.region = FixedRegion();
        hub_ = true;
        localPlayer_ = PlayerRef::FromIndex(nextPlayer_++);
        players_ = {localPlayer_};
        session_.playerCount = 1;
        BeginRunning();
        pendingStart_->TrySetResult(StartGameResult{true, ShutdownReason::Ok, {}});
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
    userAcquired_ = true;
    session_.region = FixedRegion().empty() ? dir.defaultRegion() : FixedRegion();

    bool serve = mode_ == GameMode::Server || mode_ == GameMode::Host;
    std::optional<SessionListing> listing;
    if (!serve) {
        listing = dir.Find(args.sessionName);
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
    if (serve) {
        hub_ = true;
        sharedSession_ = mode_ == GameMode::Shared;
        if (mode_ != GameMode::Server) {
            localPlayer_ = PlayerRef::FromIndex(nextPlayer_++);
            players_ = {localPlayer_};
        }
        masterPlayer_ = localPlayer_;
        session_.playerCount = static_cast<int>(players_.size());
        SessionListing listing = Listing();
        ShutdownReason registered = dir.Register(listing);
        if (registered != ShutdownReason::Ok) {
            FailStart(registered, RegistrationFailure(registered, listing));
            co_return co_await task;
        }
        listed_ = true;
        BeginRunning();
        pendingStart_->TrySetResult(StartGameResult{true, ShutdownReason::Ok, {}});
        if (localPlayer_.IsRealPlayer()) RaisePlayerJoined(localPlayer_);
        co_return co_await task;
    }

    // Client: connect, then wait for the server's answer (Receive).
    sharedSession_ = mode_ == GameMode::Shared;
    connectStarted_ = Now();
    server_ = transport_->Connect(listing->address);
    AddHooks();
    co_return co_await task;
}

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
    if (state_ == State::Running || state_ == State::Starting) StopNow(reason, true);
    if (destroyObject && gameObject()) Object::Destroy(gameObject());
    co_return;
}

void NetworkRunner::FailStart(ShutdownReason reason, std::string message) {
    Log::Warning(message);
    if (pendingStart_) pendingStart_->TrySetResult(StartGameResult{false, reason, std::move(message)});
    StopNow(reason, true);
}

void NetworkRunner::BeginRunning() {
    state_ = State::Running;
    accumulator_ = 0;
    if (!counted_) {
        counted_ = true;
        ++runningCount_.Get();
    }
    physics_ = gameObject() ? gameObject()->GetComponent<RunnerSimulatePhysics2D>() : nullptr;
    if (physics_) physics_->Attach(scene_);
    AddHooks();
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
    server_ = 0;
    auto objs = objects();
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) DespawnLocal(**it, true);
    objects_.clear();
    pendingRpcs_.clear();
    predictedSpawns_.clear();
    lagCompensation_->Clear();
    DropTemporaryScene();
    RemoveHooks();
    if (network_) {
        SessionDirectory& dir = network_->directory();
        if (listed_) dir.Unregister(session_.name);
        if (lobbySubscription_) dir.Unsubscribe(lobbySubscription_);
        if (userAcquired_) dir.ReleaseUser();
    }
    listed_ = false;
    lobbySubscription_ = 0;
    userAcquired_ = false;
    if (inReceive_)
        dropTransport_ = true;
    else
        transport_.reset();
    if (pendingStart_) {
        pendingStart_->TrySetResult(StartGameResult{
            false, reason, std::string("NetworkRunner: shut down (") + ToString(reason) + ")"});
    }
    Raise([&](RunnerCallbacks& t) { t.OnShutdown(*this, reason); });
}

// ---------------------------------------------------------------------------
// Frame hooks

void NetworkRunner::Receive() {
    double now = Now();
    inReceive_ = true;
    TransportEvent ev;
    while (transport_ && state_ != State::Stopped && !dropTransport_ && transport_->Poll(ev)) {
        switch (ev.kind) {
            case TransportEvent::Kind::Connected:
                if (hub_) {
                    Peer p;
                    p.connection = ev.connection;
                    p.lastHeard = now;
                    peers_.push_back(std::move(p));
                } else if (ev.connection == server_) {
                    WireWriter w;
                    protocol::WriteHeader(w, Kind::Connect);
                    w.Text(session_.name);
                    w.U32(provideInput_ ? 1u : 0u);
                    SendTo(server_, w, Delivery::Reliable);
                }
                break;
            case TransportEvent::Kind::ConnectFailed:
                if (!hub_ && ev.connection == server_ && state_ == State::Starting) {
                    Raise([&](RunnerCallbacks& t) {
                        t.OnConnectFailed(*this, "", ShutdownReason::ConnectionRefused);
                    });
                    FailStart(ShutdownReason::ConnectionRefused,
                              "NetworkRunner.StartGame: the server cannot be reached");
                }
                break;
            case TransportEvent::Kind::Disconnected:
                if (hub_) {
                    OnPeerGone(ev.connection, ShutdownReason::Ok);
                } else if (ev.connection == server_) {
                    server_ = 0;
                    if (state_ == State::Starting) {
                        FailStart(ShutdownReason::ConnectionRefused,
                                  "NetworkRunner.StartGame: the server closed the connection");
                    } else {
                        auto reason = ShutdownReason::DisconnectedByServerLogic;
                        Raise([&](RunnerCallbacks& t) { t.OnDisconnectedFromServer(*this, reason); });
                        StopNow(reason, false);
                    }
                }
                break;
            case TransportEvent::Kind::Received:
                ++stats_.packetsReceived;
                HandlePacket(ev.connection, ev.packet);
                break;
        }
    }
    if (state_ == State::Running && !lobbyLists_.empty()) {
        auto lists = std::move(lobbyLists_);
        lobbyLists_.clear();
        for (auto& list : lists) Raise([&](RunnerCallbacks& t) { t.OnSessionListUpdated(*this, list); });
    }
    if (state_ != State::Stopped && transport_) {
        CheckTimeouts(now);
        if (state_ != State::Stopped) SendPings(now);
    }
    inReceive_ = false;
    if (dropTransport_) {
        transport_.reset();
        dropTransport_ = false;
    }
}

double NetworkRunner::ServerTickNow(double now) const {
    return serverTickEstimate_ + (now - serverTickTime_) * tickRate_;
}

double NetworkRunner::TargetLead() const {
    return serverRtt_ * 0.5 * tickRate_ + 2.0;
}

void NetworkRunner::AdvanceTicks() {
    if (state_ != State::Running || paused_ || lobbyOnly_) return;
    const double dt = 1.0 / tickRate_;
    double frame = Engine::Current().time().unscaledDeltaTime;
    if (!hub_) {
        // Run slightly faster or slower until this peer's clock leads the
        // server's by its lead; never skip or repeat a tick.
        double error = ServerTickNow(Now()) + TargetLead() - (tick_ + accumulator_ / dt);
        timeScale_ = error < -tickRate_ ? 0.0 : 1.0 + std::clamp(error * 0.1, -0.5, 1.0);
    }
    if (!hub_) {
        DropUnmatchedPredictions();
        if (rollbackPending_) Reconcile();
        if (state_ != State::Running) return;
    }
    accumulator_ += frame * timeScale_;
    int n = 0;
    auto started = std::chrono::steady_clock::now();
    while (accumulator_ + 1e-9 >= dt && n < kMaxTicksPerFrame && state_ == State::Running) {
        accumulator_ -= dt;
        ++tick_;
        SimulateTick();
        ++n;
    }
    stats_.lastTicks = n;
    stats_.lastTicksSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // After a stall the backlog of time is given up rather than ticks skipped.
    if (n == kMaxTicksPerFrame) accumulator_ = std::min(accumulator_, dt);
}

bool NetworkRunner::ResimulatesAt(const NetworkObject& obj) const {
    // A resimulated tick runs only what was rolled back, and only once it
    // existed.
    return !resimulating_ || (PredictsHere(obj) && obj.spawnTick_ < tick_);
}

void NetworkRunner::SimulateTick() {
    if (resimulating_) {
        auto it = localInputs_.find(tick_);
        if (it != localInputs_.end()) localCurrent_ = it->second;
    } else {
        CollectInputs();
    }
    auto objs = objects();
    if (!resimulating_) {
        for (NetworkObject* obj : objs) obj->previous_ = obj->state_;
    }
    // One order for the whole tick, so BeforeTick, FixedUpdateNetwork and
    // AfterTick all run in the same execution order.
    std::vector<Ordered> order = OrderedBehaviours();
    // Which behaviours a pass runs: BeforeTick reaches every spawned object
    // (proxies too) except, in a resimulation, objects that did not exist
    // yet or are not rolled back; the other passes only what this peer
    // simulates and, in a resimulation, rolled back.
    enum class Pass { Before, Simulate, After };
    auto runPass = [&](Pass pass, const char* what, auto&& f) {
        for (Ordered& e : order) {
            SimulationBehaviour* b = e.behaviour.Get();
            // Despawned or destroyed earlier in this tick: no longer this runner's.
            if (!b || b->runner_ != this || !b->isActiveAndEnabled()) continue;
            NetworkObject* obj = e.object.Get();
            if (e.onObject && (!obj || !obj->spawned_ || obj->runner_ != this)) continue;
            // BeforeTick and AfterTick move an object's words: networked
            // behaviours of objects only.
            NetworkBehaviour* nb = e.networked;
            if (pass != Pass::Simulate && (!nb || !obj)) continue;
            if (obj) {
                if (pass == Pass::Before) {
                    if (obj->spawnTick_ >= tick_ && !ResimulatesAt(*obj)) continue;
                } else if (!ResimulatesAt(*obj) || !Simulates(*obj, *b)) {
                    continue;
                }
            }
            Guarded(what, [&] { f(*b, nb); });
            if (state_ != State::Running) return;
        }
    };
    runPass(Pass::Before, "BeforeTick", [](SimulationBehaviour&, NetworkBehaviour* nb) { nb->BeforeTick(); });
    if (state_ != State::Running) return;
    inSimulation_ = true;
    runPass(Pass::Simulate, "FixedUpdateNetwork",
            [](SimulationBehaviour& b, NetworkBehaviour*) { b.FixedUpdateNetwork(); });
    if (state_ == State::Running && physics_) physics_->Step(deltaTime());
    if (state_ == State::Running)
        runPass(Pass::After, "AfterTick", [](SimulationBehaviour&, NetworkBehaviour* nb) { nb->AfterTick(); });
    inSimulation_ = false;
    if (state_ != State::Running) return;
    if (!hub_) {
        // What this client predicts, as it stood after the tick, for later
        // rollbacks of objects the next confirmed state does not cover.
        for (NetworkObject* obj : objects()) {
            if (!PredictsHere(*obj)) continue;
            obj->tickStates_[tick_] = obj->state_;
            while (obj->tickStates_.size() > kPredictionHistory) obj->tickStates_.erase(obj->tickStates_.begin());
        }
    }
    if (resimulating_) return;
    lagCompensation_->Record(tick_);
    DetectChanges();
    if (hub_)
        SendSnapshots();
    else
        SendInputs();
}

void NetworkRunner::RenderFrame() {
    if (state_ != State::Running) return;
    for (Ordered& e : OrderedBehaviours()) {
        SimulationBehaviour* b = e.behaviour.Get();
        if (!b || b->runner_ != this || !b->isActiveAndEnabled()) continue;
        if (e.onObject && (!e.object || !e.object->spawned_)) continue;
        Guarded("Render", [&] { b->Render(); });
        if (state_ != State::Running) break;
    }
}

bool NetworkRunner::Simulates(const NetworkObject& object, const SimulationBehaviour& behaviour) const {
    return object.HasStateAuthority() || object.HasInputAuthority() || object.predicted() ||
           object.predictedSpawn_ || behaviour.SimulateOnProxies();
}

bool NetworkRunner::PredictsHere(const NetworkObject& object) const {
    return !hub_ && !object.HasStateAuthority() &&
           (object.HasInputAuthority() || object.predicted_ || object.predictedSpawn_);
}

void NetworkRunner::Reconcile() {
    rollbackPending_ = false;
    int32_t confirmed = lastSnapshotTick_;
    bool any = false;
    for (NetworkObject* obj : objects()) {
        if (!PredictsHere(*obj)) continue;
        if (obj->hasConfirmed_) {
            obj->state_ = obj->confirmed_;
            obj->hasConfirmed_ = false;
        } else if (obj->spawnTick_ >= confirmed) {
            // Made after the confirmed tick: back to how it was made.
            auto it = obj->tickStates_.find(obj->spawnTick_);
            if (it != obj->tickStates_.end()) obj->state_ = it->second;
        } else {
            auto it = obj->tickStates_.find(confirmed);
            if (it != obj->tickStates_.end()) obj->state_ = it->second;
        }
        std::erase_if(obj->tickStates_,
                      [&](const auto& e) { return e.first < confirmed && e.first != obj->spawnTick_; });
        any = true;
    }
    if (!any) return;
    ++stats_.rollbacks;
    std::erase_if(localInputs_, [&](const auto& e) { return e.first <= confirmed - kRedundantInputs; });
    std::erase_if(localViews_, [&](const auto& e) { return e.first <= confirmed - kRedundantInputs; });
    int32_t now = tick_;
    NetworkInput current = localCurrent_;
    resimulating_ = true;
    auto started = std::chrono::steady_clock::now();
    stats_.lastResimulatedTicks = 0;
    for (int32_t t = std::max(confirmed, 0) + 1; t <= now && state_ == State::Running; ++t) {
        tick_ = t;
        SimulateTick();
        ++stats_.resimulatedTicks;
        ++stats_.lastResimulatedTicks;
    }
    stats_.lastResimulationSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    resimulating_ = false;
    tick_ = now;
    localCurrent_ = current;
}

void NetworkRunner::DropUnmatchedPredictions() {
    // The authority has simulated the spawn's tick and more without making
    // the same object: the prediction was wrong.
    int32_t grace = std::max(2, tickRate_ / 4);
    for (auto it = predictedSpawns_.begin(); it != predictedSpawns_.end();) {
        NetworkObject* obj = it->second.Get();
        if (!obj || !obj->spawned_ || obj->runner_ != this) {
            it = predictedSpawns_.erase(it);
            continue;
        }
        if (!obj->predictedSpawn_) {
            // Matched; kept while a resimulation may still ask for it.
            if (obj->spawnTick_ + static_cast<int32_t>(kPredictionHistory) < tick_)
                it = predictedSpawns_.erase(it);
            else
                ++it;
            continue;
        }
        if (lastSnapshotTick_ > obj->spawnTick_ + grace) {
            it = predictedSpawns_.erase(it);
            ++stats_.predictedSpawnsDropped;
            DespawnLocal(*obj, true);
            if (state_ != State::Running) return;
            continue;
        }
        ++it;
    }
}

InterpolationView NetworkRunner::proxyView() const {
    if (hub_ || snapshotTicks_.empty()) return {tick_, tick_, 0.0f};
    double at = ServerTickNow(Now()) - serverRtt_ * 0.5 * tickRate_ - kInterpolationDelayTicks;
    int32_t from = snapshotTicks_.front(), to = snapshotTicks_.back();
    if (at <= from) return {from, from, 0.0f};
    if (at >= to) return {to, to, 0.0f};
    for (size_t i = 1; i < snapshotTicks_.size(); ++i) {
        if (snapshotTicks_[i] > at) {
            from = snapshotTicks_[i - 1];
            to = snapshotTicks_[i];
            break;
        }
    }
    float alpha = to == from ? 0.0f : static_cast<float>((at - from) / (to - from));
    return {from, to, std::clamp(alpha, 0.0f, 1.0f)};
}

float NetworkRunner::stateAlpha() const {
    return static_cast<float>(std::clamp(accumulator_ * tickRate_, 0.0, 1.0));
}

double NetworkRunner::GetFloatTick(const NetworkObject& object) const {
    bool simulated = object.HasStateAuthority() || object.HasInputAuthority() || object.predicted_ ||
                     object.predictedSpawn_;
    if (simulated) return tick_ + stateAlpha();
    InterpolationView v = proxyView();
    return v.fromTick + (v.toTick - v.fromTick) * static_cast<double>(v.alpha);
}

physics::PhysicsWorld* NetworkRunner::GetPhysicsScene2D() const {
    if (physics_ && physics_->world()) return physics_->world();
    return physics::PhysicsWorld::ForScene(scene_);
}

InterpolationView NetworkRunner::ViewOf(PlayerRef player) const {
    if (player == localPlayer_) return hub_ ? InterpolationView{tick_, tick_, 0.0f} : proxyView();
    if (!hub_) return {tick_, tick_, 0.0f};
    for (auto& p : peers_) {
        if (p.accepted && p.player == player) return p.currentView;
    }
    return {tick_, tick_, 0.0f};
}

std::vector<NetworkRunner::Ordered> NetworkRunner::OrderedBehaviours() const {
    std::vector<Ordered> out;
    // Objects by id, their behaviours in component order, then the runner's
    // own behaviours as added: the order equal values keep on every peer.
    for (auto& [id, handle] : objects_) {
        NetworkObject* obj = handle.Get();
        if (!obj || !obj->spawned_) continue;
        for (SimulationBehaviour* b : obj->ticked_)
            out.push_back({Handle<SimulationBehaviour>(b), dynamic_cast<NetworkBehaviour*>(b), handle, true});
    }
    for (auto& h : simulationBehaviours_) {
        if (h) out.push_back({h, dynamic_cast<NetworkBehaviour*>(h.Get()), {}, false});
    }
    std::stable_sort(out.begin(), out.end(), [](const Ordered& a, const Ordered& b) {
        return a.behaviour->ExecutionOrder() < b.behaviour->ExecutionOrder();
    });
    return out;
}

void NetworkRunner::AddSimulationBehaviour(SimulationBehaviour* behaviour) {
    if (!behaviour) return;
    if (behaviour->gameObject()->GetComponentInParent<NetworkObject>(true)) {
        // Ticked with its object already; a second entry would tick it twice.
        Log::Warning("NetworkRunner.AddSimulationBehaviour: '" + behaviour->gameObject()->name() +
                     "' sits on a networked object, which ticks it");
        return;
    }
    behaviour->runner_ = this;
    simulationBehaviours_.emplace_back(behaviour);
}

void NetworkRunner::RemoveSimulationBehaviour(SimulationBehaviour* behaviour) {
    std::erase_if(simulationBehaviours_,
                  [&](const Handle<SimulationBehaviour>& h) { return !h || h.Get() == behaviour; });
}

void NetworkRunner::CollectInputs() {
    if (provideInput_ && localPlayer_.IsRealPlayer()) {
        NetworkInput in;
        Raise([&](RunnerCallbacks& t) { t.OnInput(*this, in); });
        localCurrent_ = in;
        if (!hub_) {
            localInputs_[tick_] = std::move(in);
            localViews_[tick_] = proxyView();
            while (localInputs_.size() > kPredictionHistory) localInputs_.erase(localInputs_.begin());
            while (localViews_.size() > kPredictionHistory) localViews_.erase(localViews_.begin());
        }
    }
    if (!hub_) return;
    std::vector<PlayerRef> players;
    for (auto& p : peers_) {
        if (p.accepted && p.providesInput) players.push_back(p.player);
    }
    for (PlayerRef player : players) {
        Peer* p = FindPeer(player);
        if (!p) continue;
        auto it = p->inputs.find(tick_);
        auto view = p->views.find(tick_);
        if (view != p->views.end()) p->currentView = view->second;
        if (it != p->inputs.end()) {
            p->current = it->second;
        } else {
            ++stats_.inputsMissing;
            NetworkInput last = p->current;
            Raise([&](RunnerCallbacks& t) { t.OnInputMissing(*this, player, last); });
            p = FindPeer(player);
            if (!p) continue;
        }
        p->inputs.erase(p->inputs.begin(), p->inputs.upper_bound(tick_));
        p->views.erase(p->views.begin(), p->views.upper_bound(tick_));
    }
}

const NetworkInput* NetworkRunner::GetInput(PlayerRef player) const {
    if (player.IsNone()) return nullptr;
    if (player == localPlayer_) return localCurrent_.IsSet() ? &localCurrent_ : nullptr;
    if (!hub_) return nullptr;
    for (auto& p : peers_) {
        if (p.accepted && p.player == player) return p.current.IsSet() ? &p.current : nullptr;
    }
    return nullptr;
}

void NetworkRunner::DetectChanges() {
    std::vector<NetworkId> ids;
    for (auto& [id, h] : objects_) ids.push_back(id);
    for (NetworkId id : ids) {
        auto it = objects_.find(id);
        if (it == objects_.end() || !it->second || !it->second->spawned_) continue;
        NetworkObject* obj = it->second.Get();
        Handle<NetworkObject> alive(obj);
        auto behaviours = obj->behaviours_;
        for (NetworkBehaviour* b : behaviours) {
            for (PropertyBase* p : b->properties_) {
                size_t off = static_cast<size_t>(b->wordOffset_ + p->offset());
                size_t n = static_cast<size_t>(p->words());
                if (std::equal(obj->state_.begin() + off, obj->state_.begin() + off + n,
                               obj->presented_.begin() + off))
                    continue;
                std::vector<uint32_t> before(obj->presented_.begin() + off,
                                             obj->presented_.begin() + off + n);
                std::vector<uint32_t> after(obj->state_.begin() + off, obj->state_.begin() + off + n);
                std::copy(after.begin(), after.end(), obj->presented_.begin() + off);
                if (p->HasChangeCallback()) {
                    Guarded("change callback", [&] { p->RaiseChanged(before.data(), after.data()); });
                }
                if (!alive || !obj->spawned_ || state_ != State::Running) break;
            }
            if (!alive || !obj->spawned_ || state_ != State::Running) break;
        }
        if (state_ != State::Running) return;
    }
}

uint32_t NetworkRunner::WriteSnapshot(WireWriter& w,
                                      const std::function<bool(const NetworkObject&)>& include) const {
    // Against no baseline: every object whole.
    protocol::WriteHeader(w, Kind::Snapshot);
    w.I32(tick_);
    w.I32(0);
    w.U32(0);
    size_t countAt = w.size();
    w.U32(0);
    uint32_t count = 0;
    for (auto& [id, h] : objects_) {
        NetworkObject* obj = h.Get();
        if (!obj || !obj->spawned_ || !include(*obj)) continue;
        if (WriteObjectDelta(w, id, {}, obj->state_)) ++count;
    }
    w.PatchU32(countAt, count);
    return count;
}

void NetworkRunner::SendSnapshot(Peer& p) {
    static const SnapshotState kNone;
    const SnapshotState* base = &kNone;
    int32_t baseTick = 0;
    for (auto it = p.sent.rbegin(); it != p.sent.rend(); ++it) {
        if (it->first == p.acked) {
            base = &it->second;
            baseTick = it->first;
            break;
        }
    }
    // What the peer will hold once it applies this snapshot: the baseline
    // with the objects this tick sends.
    SnapshotState record;
    struct Change {
        int32_t since;
        NetworkId id;
        const std::vector<uint32_t>* words;
    };
    std::vector<Change> changes;
    for (auto& [id, h] : objects_) {
        NetworkObject* obj = h.Get();
        // A shared client is the authority of its own objects.
        if (!obj || !obj->spawned_ || (sharedSession_ && obj->stateAuthority_ == p.player)) continue;
        auto b = base->find(id);
        if (b != base->end() && b->second == obj->state_) {
            record.emplace(id, b->second);
            p.waitingSince.erase(id);
            continue;
        }
        if (b != base->end()) record.emplace(id, b->second);
        auto w = p.waitingSince.find(id);
        changes.push_back({w == p.waitingSince.end() ? tick_ : w->second, id, &obj->state_});
    }
    std::erase_if(p.waitingSince, [&](const auto& e) { return !FindObject(e.first); });
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.since < b.since; });
    WireWriter w;
    protocol::WriteHeader(w, Kind::Snapshot);
    w.I32(tick_);
    w.I32(baseTick);
    std::vector<NetworkId> gone;
    for (auto& [id, words] : *base) {
        NetworkObject* obj = FindObject(id);
        if (!obj || !obj->spawned_ || (sharedSession_ && obj->stateAuthority_ == p.player)) gone.push_back(id);
    }
    w.U32(static_cast<uint32_t>(gone.size()));
    for (NetworkId id : gone) w.U32(id);
    size_t countAt = w.size();
    w.U32(0);
    uint32_t count = 0;
    for (auto& c : changes) {
        auto b = base->find(c.id);
        std::span<const uint32_t> baseWords;
        if (b != base->end()) baseWords = b->second;
        size_t before = w.size();
        // An object without words that the peer does not hold yet has nothing to send.
        if (!WriteObjectDelta(w, c.id, baseWords, *c.words)) continue;
        if (count > 0 && w.size() > snapshotBudget_) {
            // Over the budget: this object waits, the peer keeps its baseline words.
            w.Truncate(before);
            p.waitingSince.emplace(c.id, c.since);
            ++stats_.objectsDeferred;
            continue;
        }
        ++count;
        record[c.id] = *c.words;
        p.waitingSince.erase(c.id);
    }
    w.PatchU32(countAt, count);
    p.sent.emplace_back(tick_, std::move(record));
    while (p.sent.size() > kSnapshotHistory) p.sent.pop_front();
    SendPacket(p.connection, w.bytes(), Delivery::Unreliable);
}

void NetworkRunner::SendSnapshots() {
    if (!transport_) return;
    for (auto& p : peers_) {
        if (p.accepted) SendSnapshot(p);
    }
}

void NetworkRunner::SendInputs() {
    if (!transport_ || !server_) return;
    if (provideInput_ && localPlayer_.IsRealPlayer()) {
        WireWriter w;
        protocol::WriteHeader(w, Kind::Input);
        size_t n = std::min(localInputs_.size(), static_cast<size_t>(kRedundantInputs));
        w.U32(static_cast<uint32_t>(n));
        auto first = std::prev(localInputs_.end(), static_cast<std::ptrdiff_t>(n));
        for (auto it = first; it != localInputs_.end(); ++it) {
            InterpolationView v = localViews_[it->first];
            w.I32(it->first);
            w.I32(v.fromTick);
            w.I32(v.toTick);
            w.F32(v.alpha);
            w.Blob(it->second.bytes());
        }
        SendTo(server_, w, Delivery::Unreliable);
    }
    if (sharedSession_) {
        // A shared client sends the state of what it has authority over.
        WireWriter w;
        if (WriteSnapshot(w, [&](const NetworkObject& o) { return o.stateAuthority_ == localPlayer_; }))
            SendTo(server_, w, Delivery::Unreliable);
    }
}

void NetworkRunner::SendPings(double now) {
    if (now - lastPing_ < kPingInterval) return;
    lastPing_ = now;
    WireWriter w;
    protocol::WriteHeader(w, Kind::Ping);
    w.F64(now);
    if (hub_) {
        for (auto& p : peers_) {
            if (p.accepted) SendPacket(p.connection, w.bytes(), Delivery::Unreliable);
        }
    } else if (server_) {
        SendTo(server_, w, Delivery::Unreliable);
    }
}

void NetworkRunner::CheckTimeouts(double now) {
    if (state_ == State::Starting && !hub_) {
        if (now - connectStarted_ > connectTimeout_) {
            FailStart(ShutdownReason::ConnectionTimeout,
                      "NetworkRunner.StartGame: no answer from the server in time");
        }
        return;
    }
    if (state_ != State::Running) return;
    if (hub_) {
        std::vector<ConnectionId> gone;
        for (auto& p : peers_) {
            if (now - p.lastHeard > connectionTimeout_) gone.push_back(p.connection);
        }
        for (ConnectionId c : gone) {
            transport_->Disconnect(c);
            OnPeerGone(c, ShutdownReason::ConnectionTimeout);
        }
    } else if (server_ && now - serverLastHeard_ > connectionTimeout_) {
        auto reason = ShutdownReason::ConnectionTimeout;
        Raise([&](RunnerCallbacks& t) { t.OnDisconnectedFromServer(*this, reason); });
        StopNow(reason, true);
    }
}

// ---------------------------------------------------------------------------
// Packets

void NetworkRunner::Drop(const char* why) {
    ++stats_.packetsDropped;
    Log::Warning(std::string("NetworkRunner: dropped a packet: ") + why);
}

void NetworkRunner::SendTo(ConnectionId to, const WireWriter& w, Delivery delivery) {
    if (transport_ && to) SendPacket(to, w.bytes(), delivery);
}

void NetworkRunner::SendPacket(ConnectionId to, const std::vector<uint8_t>& packet, Delivery delivery) {
    if (packet.size() <= maxDatagram_) return transport_->Send(to, packet, delivery);
    uint32_t& next = nextFragmentSet_[to];
    uint32_t id = (next++ & 0x7FFFFFFFu) | (delivery == Delivery::Reliable ? 0x80000000u : 0u);
    for (auto& f : SplitPacket(packet, id, maxDatagram_)) transport_->Send(to, f, delivery);
}

void NetworkRunner::HandleFragment(ConnectionId from, WireReader& r) {
    auto& assembler = assemblers_[from];
    uint64_t droppedBefore = assembler.setsDropped();
    std::vector<uint8_t> whole;
    auto result = assembler.Add(r, whole);
    stats_.fragmentSetsDropped += assembler.setsDropped() - droppedBefore;
    if (result == FragmentAssembler::Result::Malformed) return Drop("malformed fragment");
    if (result != FragmentAssembler::Result::Complete) return;
    if (whole.size() > 3 && whole[3] == static_cast<uint8_t>(Kind::Fragment)) return Drop("fragment in a fragment");
    HandlePacket(from, whole);
}

void NetworkRunner::SendToClients(const WireWriter& w, Delivery delivery, ConnectionId except) {
    if (!transport_) return;
    for (auto& p : peers_) {
        if (p.accepted && p.connection != except) SendPacket(p.connection, w.bytes(), delivery);
    }
}

NetworkRunner::Peer* NetworkRunner::FindPeer(ConnectionId connection) {
    for (auto& p : peers_) {
        if (p.connection == connection) return &p;
    }
    return nullptr;
}

NetworkRunner::Peer* NetworkRunner::FindPeer(PlayerRef player) {
    for (auto& p : peers_) {
        if (p.accepted && p.player == player) return &p;
    }
    return nullptr;
}

void NetworkRunner::HandlePacket(ConnectionId from, const std::vector<uint8_t>& packet) {
    if (packet.size() > protocol::kMaxPacketBytes) return Drop("too large");
    WireReader r(packet);
    auto kind = protocol::ReadHeader(r);
    if (!kind) return Drop("bad header");
    double now = Now();
    if (hub_) {
        Peer* p = FindPeer(from);
        if (!p) return Drop("unknown connection");
        p->lastHeard = now;
        // Fragments are let in: what they carry is checked again when whole.
        bool early = *kind == Kind::Connect || *kind == Kind::Ping || *kind == Kind::Pong ||
                     *kind == Kind::Disconnect || *kind == Kind::Fragment;
        if (!p->accepted && !early) return Drop("message before the peer was accepted");
    } else {
        if (from != server_) return Drop("not from the server");
        serverLastHeard_ = now;
        if (state_ == State::Starting && *kind != Kind::Accept && *kind != Kind::Refuse &&
            *kind != Kind::Ping && *kind != Kind::Pong && *kind != Kind::Disconnect && *kind != Kind::Fragment)
            return Drop("message before the session was joined");
    }
    switch (*kind) {
        case Kind::Connect:
            if (!hub_) return Drop("connect to a client");
            return HandleConnect(from, r);
        case Kind::Accept:
            if (hub_ || state_ != State::Starting) return Drop("unexpected accept");
            return HandleAccept(r);
        case Kind::Refuse: {
            if (hub_ || state_ != State::Starting) return Drop("unexpected refusal");
            int32_t reason = r.I32();
            std::string message = r.Text(1024);
            if (!r.AtEnd() || !ValidReason(reason)) return Drop("malformed refusal");
            auto why = static_cast<ShutdownReason>(reason);
            Raise([&](RunnerCallbacks& t) { t.OnConnectFailed(*this, "", why); });
            return FailStart(why, "NetworkRunner.StartGame: refused by the server: " + message);
        }
        case Kind::Disconnect: {
            int32_t reason = r.I32();
            if (!r.AtEnd() || !ValidReason(reason)) return Drop("malformed disconnect");
            if (hub_) {
                transport_->Disconnect(from);
                return OnPeerGone(from, static_cast<ShutdownReason>(reason));
            }
            auto why = static_cast<ShutdownReason>(reason);
            server_ = 0;
            if (state_ == State::Starting)
                return FailStart(why, "NetworkRunner.StartGame: disconnected by the server");
            Raise([&](RunnerCallbacks& t) { t.OnDisconnectedFromServer(*this, why); });
            return StopNow(why, false);
        }
        case Kind::PlayerJoined:
        case Kind::PlayerLeft: {
            if (hub_) return Drop("player list from a client");
            int32_t id = r.I32();
            if (!r.AtEnd() || id < 0) return Drop("malformed player message");
            PlayerRef player = PlayerRef::FromIndex(id);
            bool known = std::find(players_.begin(), players_.end(), player) != players_.end();
            if (*kind == Kind::PlayerJoined && !known) {
                players_.push_back(player);
                session_.playerCount = static_cast<int>(players_.size());
                RaisePlayerJoined(player);
            } else if (*kind == Kind::PlayerLeft && known) {
                std::erase(players_, player);
                session_.playerCount = static_cast<int>(players_.size());
                RaisePlayerLeft(player);
            }
            return;
        }
        case Kind::Spawn:
            return HandleSpawn(from, r);
        case Kind::Despawn:
            return HandleDespawn(from, r);
        case Kind::Snapshot:
            return HandleSnapshot(from, r);
        case Kind::SnapshotAck: {
            if (!hub_) return Drop("snapshot acknowledgement to a client");
            int32_t tick = r.I32();
            if (!r.AtEnd()) return Drop("malformed snapshot acknowledgement");
            Peer* p = FindPeer(from);
            // Only a tick this server sent can be a baseline; anything else is ignored.
            if (tick > p->acked && tick <= tick_) p->acked = tick;
            return;
        }
        case Kind::Fragment:
            return HandleFragment(from, r);
        case Kind::Input:
            if (!hub_) return Drop("input to a client");
            return HandleInput(from, r);
        case Kind::Rpc:
            return HandleRpc(from, packet, r);
        case Kind::SessionUpdate:
            if (hub_) return Drop("session update from a client");
            return HandleSessionUpdate(r);
        case Kind::Scene:
            if (hub_) return Drop("scene change from a client");
            return HandleScene(r);
        case Kind::Ping: {
            double t = r.F64();
            if (!r.AtEnd()) return Drop("malformed ping");
            WireWriter w;
            protocol::WriteHeader(w, Kind::Pong);
            w.F64(t);
            return SendTo(from, w, Delivery::Unreliable);
        }
        case Kind::Pong: {
            double t = r.F64();
            if (!r.AtEnd() || !std::isfinite(t)) return Drop("malformed pong");
            double sample = now - t;
            if (sample < 0 || sample > 60) return;
            double& rtt = hub_ ? FindPeer(from)->rtt : serverRtt_;
            rtt = rtt == 0 ? sample : rtt * 0.8 + sample * 0.2;
            return;
        }
    }
}

void NetworkRunner::HandleConnect(ConnectionId from, WireReader& r) {
    std::string name = r.Text(256);
    uint32_t flags = r.U32();
    if (!r.AtEnd()) return Drop("malformed connect");
    Peer* peer = FindPeer(from);
    if (peer->accepted) return Drop("second connect");
    auto refuse = [&](ShutdownReason reason, const std::string& message) {
        WireWriter w;
        protocol::WriteHeader(w, Kind::Refuse);
        w.I32(static_cast<int32_t>(reason));
        w.Text(message);
        SendTo(from, w, Delivery::Reliable);
        transport_->Disconnect(from);
        std::erase_if(peers_, [&](const Peer& p) { return p.connection == from; });
    };
    if (name != session_.name) return refuse(ShutdownReason::GameNotFound, "no such session");
    if (!session_.isOpen) return refuse(ShutdownReason::GameClosed, "the session is closed");
    if (static_cast<int>(players_.size()) >= session_.maxPlayers)
        return refuse(ShutdownReason::GameIsFull, "the session is full");
    ConnectRequest request;
    Raise([&](RunnerCallbacks& t) { t.OnConnectRequest(*this, request); });
    if (request.refused) return refuse(ShutdownReason::ConnectionRefused, "refused by the server");

    peer = FindPeer(from);
    if (!peer) return;
    PlayerRef player = PlayerRef::FromIndex(nextPlayer_++);
    peer->accepted = true;
    peer->providesInput = (flags & 1u) != 0;
    peer->player = player;
    players_.push_back(player);
    session_.playerCount = static_cast<int>(players_.size());

    WireWriter w;
    protocol::WriteHeader(w, Kind::Accept);
    w.I32(player.raw);
    w.I32(tickRate_);
    w.I32(tick_);
    w.I32(masterPlayer_.raw);
    WriteSession(w, session_);
    auto all = activePlayers();
    w.U32(static_cast<uint32_t>(all.size()));
    for (PlayerRef p : all) w.I32(p.raw);
    SendTo(from, w, Delivery::Reliable);

    WireWriter joined;
    protocol::WriteHeader(joined, Kind::PlayerJoined);
    joined.I32(player.raw);
    SendToClients(joined, Delivery::Reliable, from);

    for (NetworkObject* obj : objects()) {
        if (obj->sceneObject_) continue;
        WireWriter s;
        WriteSpawn(s, *obj);
        SendTo(from, s, Delivery::Reliable);
    }
    if (activeScene_.IsValid()) {
        WireWriter sc;
        WriteScene(sc);
        SendTo(from, sc, Delivery::Reliable);
    }
    RaisePlayerJoined(player);
    PublishListing();
}

void NetworkRunner::HandleAccept(WireReader& r) {
    int32_t player = r.I32();
    int32_t rate = r.I32();
    int32_t serverTick = r.I32();
    int32_t master = r.I32();
    SessionInfo info;
    bool sessionOk = ReadSession(r, info);
    uint32_t n = r.Count(4, 4096);
    std::vector<PlayerRef> players;
    for (uint32_t i = 0; i < n && r.ok(); ++i) players.push_back(PlayerRef::FromIndex(r.I32()));
    if (!sessionOk || !r.AtEnd() || player < 0 || rate < 1 || rate > 1000 || serverTick < 0)
        return Drop("malformed accept");
    double now = Now();
    localPlayer_ = PlayerRef::FromIndex(player);
    masterPlayer_ = PlayerRef{master};
    tickRate_ = rate;
    info.playerCount = static_cast<int>(players.size());
    session_ = info;
    players_ = players;
    serverRtt_ = std::max(0.0, now - connectStarted_);
    serverTickEstimate_ = serverTick + serverRtt_ * 0.5 * rate;
    serverTickTime_ = now;
    serverLastHeard_ = now;
    // The first tick this peer simulates is the first it has never seen.
    tick_ = static_cast<int32_t>(std::floor(serverTickEstimate_ + TargetLead()));
    BeginRunning();
    Raise([&](RunnerCallbacks& t) { t.OnConnectedToServer(*this); });
    for (PlayerRef p : activePlayers()) RaisePlayerJoined(p);
    if (pendingStart_) pendingStart_->TrySetResult(StartGameResult{true, ShutdownReason::Ok, {}});
}

void NetworkRunner::OnPeerGone(ConnectionId connection, ShutdownReason reason) {
    (void)reason;
    Peer* p = FindPeer(connection);
    if (!p) return;
    bool accepted = p->accepted;
    PlayerRef player = p->player;
    std::erase_if(peers_, [&](const Peer& x) { return x.connection == connection; });
    assemblers_.erase(connection);
    nextFragmentSet_.erase(connection);
    if (!accepted) return;
    std::erase(players_, player);
    session_.playerCount = static_cast<int>(players_.size());
    WireWriter w;
    protocol::WriteHeader(w, Kind::PlayerLeft);
    w.I32(player.raw);
    SendToClients(w, Delivery::Reliable);
    RaisePlayerLeft(player);
    PublishListing();
}

void NetworkRunner::Disconnect(PlayerRef player) {
    if (!hub_ || state_ != State::Running) {
        Log::Error("NetworkRunner.Disconnect: only the server can disconnect a player");
        return;
    }
    Peer* p = FindPeer(player);
    if (!p) return;
    ConnectionId c = p->connection;
    WireWriter w;
    protocol::WriteHeader(w, Kind::Disconnect);
    w.I32(static_cast<int32_t>(ShutdownReason::DisconnectedByServerLogic));
    SendTo(c, w, Delivery::Reliable);
    transport_->Disconnect(c);
    OnPeerGone(c, ShutdownReason::DisconnectedByServerLogic);
}

void NetworkRunner::HandleInput(ConnectionId from, WireReader& r) {
    uint32_t n = r.Count(20, 64);
    struct Entry {
        int32_t tick;
        InterpolationView view;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        Entry e;
        e.tick = r.I32();
        e.view.fromTick = r.I32();
        e.view.toTick = r.I32();
        e.view.alpha = r.F32();
        e.bytes = r.Blob(protocol::kMaxInputBytes);
        entries.push_back(std::move(e));
    }
    if (!r.AtEnd()) return Drop("malformed input");
    Peer* p = FindPeer(from);
    if (!p->providesInput) return;
    for (size_t i = 0; i < entries.size(); ++i) {
        int32_t t = entries[i].tick;
        auto& bytes = entries[i].bytes;
        if (t <= tick_) {
            // Older entries are the redundant copies; only a late newest one counts.
            if (i + 1 == entries.size()) ++stats_.inputsLate;
            continue;
        }
        if (t > tick_ + 4 * tickRate_ || p->inputs.size() >= 256) continue;
        if (p->inputs.contains(t)) continue;
        p->inputs[t].SetBytes(std::move(bytes));
        // A view the player cannot have seen (ahead of this tick, behind the
        // kept history, reversed or a broken fraction) means the present.
        InterpolationView v = entries[i].view;
        bool sound = v.fromTick <= v.toTick && v.toTick <= t && v.fromTick > t - 2 * tickRate_ &&
                     std::isfinite(v.alpha) && v.alpha >= 0.0f && v.alpha <= 1.0f;
        p->views[t] = sound ? v : InterpolationView{t - 1, t - 1, 0.0f};
    }
}

void NetworkRunner::HandleSessionUpdate(WireReader& r) {
    SessionInfo info = session_;
    if (!ReadSessionProperties(r, info.properties, kMaxSessionProperties)) return Drop("malformed session update");
    info.isOpen = r.U32() != 0;
    info.isVisible = r.U32() != 0;
    info.maxPlayers = r.I32();
    if (!r.AtEnd()) return Drop("malformed session update");
    session_ = info;
}

bool NetworkRunner::UpdateSessionProperties(const SessionProperties& properties) {
    if (!hub_ || state_ != State::Running || lobbyOnly_) {
        Log::Error(
            "NetworkRunner.UpdateSessionProperties: only the session's server can change its properties");
        return false;
    }
    for (auto& [k, v] : properties) session_.properties[k] = v;
    PublishListing();
    WireWriter w;
    protocol::WriteHeader(w, Kind::SessionUpdate);
    WriteSessionProperties(w, session_.properties);
    w.U32(session_.isOpen ? 1 : 0);
    w.U32(session_.isVisible ? 1 : 0);
    w.I32(session_.maxPlayers);
    SendToClients(w, Delivery::Reliable);
    return true;
}

SessionListing NetworkRunner::Listing() const {
    SessionListing l;
    l.info = session_;
    l.info.playerCount = static_cast<int>(players_.size());
    l.address = transport_ ? transport_->address() : std::string();
    l.shared = sharedSession_;
    return l;
}

void NetworkRunner::PublishListing() {
    if (listed_ && network_) network_->directory().Update(Listing());
}

double NetworkRunner::GetPlayerRtt(PlayerRef player) const {
    if (player.IsNone()) return 0;
    if (!hub_) return player == localPlayer_ ? serverRtt_ : 0;
    for (auto& p : peers_) {
        if (p.accepted && p.player == player) return p.rtt;
    }
    return 0;
}

void NetworkRunner::SetPlayerObject(PlayerRef player, NetworkObject* object) {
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
    out = GetPlayerObject(player);
    return out != nullptr;
}

void NetworkRunner::SetSimulationPaused(bool paused) {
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

// ---------------------------------------------------------------------------
// Objects

std::vector<NetworkObject*> NetworkRunner::objects() const {
    std::vector<NetworkObject*> out;
    for (auto& [id, h] : objects_) {
        if (h && h->spawned_) out.push_back(h.Get());
    }
    return out;
}

NetworkObject* NetworkRunner::FindObject(NetworkId id) const {
    auto it = objects_.find(id);
    if (it == objects_.end() || !it->second || !it->second->spawned_) return nullptr;
    return it->second.Get();
}

bool NetworkRunner::TryFindObject(NetworkId id, NetworkObject*& out) const {
    out = FindObject(id);
    return out != nullptr;
}

NetworkBehaviour* NetworkRunner::FindBehaviour(NetworkBehaviourId id) const {
    NetworkObject* obj = FindObject(id.object);
    return obj ? obj->behaviour(id.behaviour) : nullptr;
}

NetworkId NetworkRunner::NextId() {
    if (sharedSession_) {
        // Each shared client numbers its own objects in its own range.
        return (static_cast<NetworkId>(localPlayer_.raw + 1) << 22) | (++nextId_ & 0x3FFFFFu);
    }
    return ++nextId_;
}

NetworkObject* NetworkRunner::Spawn(const std::string& templateName, Vector3 position, Quaternion rotation,
                                    PlayerRef inputAuthority, const BeforeSpawned& onBeforeSpawned,
                                    std::optional<NetworkObjectPredictionKey> predictionKey, bool physicsSync) {
    if (state_ != State::Running || lobbyOnly_) {
        Log::Error("NetworkRunner.Spawn: the runner is not running a session ('" + templateName + "')");
        return nullptr;
    }
    bool predict = !hub_ && !sharedSession_;
    if (predict && !predictionKey) {
        Log::Error("NetworkRunner.Spawn: only the state authority can spawn ('" + templateName + "')");
        return nullptr;
    }
    if (predict && predictionKey) {
        auto known = predictedSpawns_.find(predictionKey->value());
        if (known != predictedSpawns_.end() && known->second && known->second->spawned_) {
            // The same spawn again, in a resimulated tick.
            return known->second.Get();
        }
        // A prediction belongs to a forward tick; outside one nothing
        // would ever be matched or rolled back.
        if (!inSimulation_ || resimulating_) return nullptr;
    }
    if (resimulating_) return nullptr;
    AcquireInfo info{templateName, Fnv1a(templateName), position, rotation};
    GameObject* go = provider_->AcquireInstance(*this, info);
    if (!go) {
        Log::Error("NetworkRunner.Spawn: no instance of template '" + templateName + "'");
        return nullptr;
    }
    // A provider may hand out a reused instance wherever it was.
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(rotation);
    auto* obj = go->GetComponent<NetworkObject>();
    if (!obj) {
        Log::Error("NetworkRunner.Spawn: template '" + templateName + "' has no NetworkObject on its root");
        provider_->ReleaseInstance(*this, go, false);
        return nullptr;
    }
    obj->id_ = predict ? kPredictedIdBase | (++nextPredictedId_ & 0x0FFFFFFFu) : NextId();
    obj->runner_ = this;
    obj->inputAuthority_ = inputAuthority;
    obj->stateAuthority_ = sharedSession_ ? localPlayer_ : PlayerRef::None();
    obj->sceneObject_ = false;
    obj->templateName_ = templateName;
    obj->templateHash_ = info.templateHash;
    obj->Layout();
    obj->predictionKey_ = predictionKey;
    obj->physicsSync_ = physicsSync;
    obj->spawnTick_ = tick_;
    objects_[obj->id_] = obj;
    Handle<NetworkObject> alive(obj);
    for (NetworkBehaviour* b : obj->behaviours_) Guarded("InitializeState", [&] { b->InitializeState(); });
    if (onBeforeSpawned) Guarded("onBeforeSpawned", [&] { onBeforeSpawned(*this, *obj); });
    if (!alive || state_ != State::Running) return nullptr;
    if (predict) {
        obj->predictedSpawn_ = true;
        obj->tickStates_[tick_] = obj->state_;
        predictedSpawns_[predictionKey->value()] = obj;
        Activate(*obj);
        return alive.Get();
    }
    WireWriter w;
    WriteSpawn(w, *obj);
    if (hub_)
        SendToClients(w, Delivery::Reliable);
    else
        SendTo(server_, w, Delivery::Reliable);
    Activate(*obj);
    return alive.Get();
}

NetworkObject* NetworkRunner::Spawn(NetworkTemplateId templateId, Vector3 position, Quaternion rotation,
                                    PlayerRef inputAuthority, const BeforeSpawned& onBeforeSpawned,
                                    std::optional<NetworkObjectPredictionKey> predictionKey, bool physicsSync) {
    for (const std::string& name : TemplateRegistry::Instance().Names()) {
        if (NetworkTemplateId::FromName(name) == templateId)
            return Spawn(name, position, rotation, inputAuthority, onBeforeSpawned, predictionKey, physicsSync);
    }
    Log::Error("NetworkRunner.Spawn: no template with the identity " + templateId.ToString());
    return nullptr;
}

void NetworkRunner::WriteSpawn(WireWriter& w, const NetworkObject& obj) const {
    protocol::WriteHeader(w, Kind::Spawn);
    w.U32(obj.id_);
    w.Text(obj.templateName_);
    w.U32(obj.templateHash_);
    Vector3 p = obj.transform()->position();
    Quaternion q = obj.transform()->rotation();
    w.F32(p.x);
    w.F32(p.y);
    w.F32(p.z);
    w.F32(q.x);
    w.F32(q.y);
    w.F32(q.z);
    w.F32(q.w);
    w.I32(obj.inputAuthority_.raw);
    w.I32(obj.stateAuthority_.raw);
    w.U32((obj.predicted_ ? kSpawnFlagPredicted : 0u) | (obj.predictionKey_ ? kSpawnFlagKey : 0u) |
          (obj.physicsSync_ ? kSpawnFlagPhysicsSync : 0u));
    if (obj.predictionKey_) w.U32(obj.predictionKey_->value());
    w.U32(static_cast<uint32_t>(obj.state_.size()));
    w.Words(obj.state_);
}

void NetworkRunner::HandleSpawn(ConnectionId from, WireReader& r) {
    NetworkId id = r.U32();
    std::string name = r.Text(protocol::kMaxTemplateName);
    uint32_t hash = r.U32();
    float v[7];
    for (float& f : v) f = r.F32();
    int32_t input = r.I32();
    int32_t stateAuth = r.I32();
    uint32_t flags = r.U32();
    std::optional<NetworkObjectPredictionKey> key;
    if (flags & kSpawnFlagKey) key = NetworkObjectPredictionKey(r.U32());
    uint32_t n = r.Count(4, protocol::kMaxObjectWords);
    std::vector<uint32_t> words(n);
    for (auto& x : words) x = r.U32();
    if (!r.AtEnd()) return Drop("malformed spawn");
    for (float f : v) {
        if (!std::isfinite(f)) return Drop("spawn with a broken transform");
    }
    if (id == 0 || id >= kSceneIdBase || hash != Fnv1a(name)) return Drop("spawn with a bad id or template");
    if (hub_) {
        // Only a shared client spawns toward the master, and only in its range.
        Peer* p = FindPeer(from);
        if (!sharedSession_ || stateAuth != p->player.raw ||
            (id >> 22) != static_cast<NetworkId>(p->player.raw + 1))
            return Drop("spawn from a peer that may not spawn it");
    }
    if (objects_.contains(id)) return Drop("spawn of an existing object");
    if (flags & ~kSpawnFlags) return Drop("spawn with unknown flags");
    if (!hub_ && key) {
        auto known = predictedSpawns_.find(key->value());
        NetworkObject* mine = known != predictedSpawns_.end() ? known->second.Get() : nullptr;
        if (mine && mine->spawned_ && mine->predictedSpawn_ && mine->templateHash_ == hash &&
            mine->state_.size() == words.size()) {
            // The authority made what this client predicted: it takes over
            // the instance, which keeps its predicted words until the next
            // confirmed state.
            objects_.erase(mine->id_);
            mine->id_ = id;
            mine->inputAuthority_ = PlayerRef{input < 0 ? -1 : input};
            mine->stateAuthority_ = PlayerRef{stateAuth < 0 ? -1 : stateAuth};
            mine->predicted_ = (flags & kSpawnFlagPredicted) != 0;
            mine->predictedSpawn_ = false;
            if (!PredictsHere(*mine)) mine->state_ = std::move(words);
            objects_[id] = mine;
            ++stats_.predictedSpawnsMatched;
            FlushPendingRpcs(id);
            return;
        }
    }

    GameObject* go = provider_->AcquireInstance(
        *this, {name, hash, Vector3(v[0], v[1], v[2]), Quaternion(v[3], v[4], v[5], v[6])});
    if (!go) {
        ++stats_.packetsDropped;
        Log::Error("NetworkRunner: cannot spawn object " + std::to_string(id) + " of unknown template '" +
                   name + "'");
        return;
    }
    go->transform()->SetPosition(Vector3(v[0], v[1], v[2]));
    go->transform()->SetRotation(Quaternion(v[3], v[4], v[5], v[6]));
    auto* obj = go->GetComponent<NetworkObject>();
    if (!obj) {
        provider_->ReleaseInstance(*this, go, false);
        return Drop("template without a NetworkObject");
    }
    obj->id_ = id;
    obj->runner_ = this;
    obj->inputAuthority_ = PlayerRef{input < 0 ? -1 : input};
    obj->stateAuthority_ = PlayerRef{stateAuth < 0 ? -1 : stateAuth};
    obj->sceneObject_ = false;
    obj->predicted_ = (flags & kSpawnFlagPredicted) != 0;
    obj->templateName_ = name;
    obj->templateHash_ = hash;
    obj->Layout();
    obj->predictionKey_ = key;
    obj->physicsSync_ = (flags & kSpawnFlagPhysicsSync) != 0;
    obj->spawnTick_ = tick_;
    if (obj->state_.size() != words.size()) {
        Log::Error("NetworkRunner: object " + std::to_string(id) + " of '" + name + "' arrived with " +
                   std::to_string(words.size()) + " words of state; this build lays it out in " +
                   std::to_string(obj->state_.size()));
        obj->runner_ = nullptr;
        provider_->ReleaseInstance(*this, go, false);
        ++stats_.packetsDropped;
        return;
    }
    obj->state_ = std::move(words);
    obj->previous_ = obj->state_;
    if (!hub_ && PredictsHere(*obj)) obj->tickStates_[tick_] = obj->state_;
    objects_[id] = obj;
    if (hub_) {
        WireWriter w;
        WriteSpawn(w, *obj);
        SendToClients(w, Delivery::Reliable, from);
    }
    Activate(*obj);
}

void NetworkRunner::Activate(NetworkObject& obj) {
    obj.spawned_ = true;
    obj.presented_ = obj.state_;
    Handle<NetworkObject> alive(&obj);
    auto behaviours = obj.behaviours_;
    for (NetworkBehaviour* b : behaviours) {
        Guarded("Spawned", [&] { b->Spawned(); });
        if (!alive || !obj.spawned_) return;
    }
    if (obj.physicsSync_) {
        if (physics::PhysicsWorld* world = physics::PhysicsWorld::Find(obj.gameObject()->scene()))
            world->SyncTransforms(obj.gameObject());
    }
    FlushPendingRpcs(obj.id_);
}

void NetworkRunner::Despawn(NetworkObject* obj) {
    if (!obj || !obj->spawned_ || obj->runner_ != this || resimulating_) return;
    if (!obj->HasStateAuthority()) {
        Log::Warning("NetworkRunner.Despawn: only the state authority can despawn '" +
                     obj->gameObject()->name() + "'");
        return;
    }
    AnnounceDespawn(obj->id_);
    DespawnLocal(*obj, true);
}

void NetworkRunner::AnnounceDespawn(NetworkId id) {
    WireWriter w;
    protocol::WriteHeader(w, Kind::Despawn);
    w.U32(id);
    if (hub_)
        SendToClients(w, Delivery::Reliable);
    else
        SendTo(server_, w, Delivery::Reliable);
}

void NetworkRunner::HandleDespawn(ConnectionId from, WireReader& r) {
    NetworkId id = r.U32();
    if (!r.AtEnd()) return Drop("malformed despawn");
    std::erase_if(pendingRpcs_, [&](const PendingRpc& p) { return p.object == id; });
    NetworkObject* obj = FindObject(id);
    if (!obj) return;
    if (hub_) {
        Peer* p = FindPeer(from);
        if (!sharedSession_ || obj->stateAuthority_ != p->player)
            return Drop("despawn from a peer without authority");
        WireWriter w;
        protocol::WriteHeader(w, Kind::Despawn);
        w.U32(id);
        SendToClients(w, Delivery::Reliable, from);
    }
    DespawnLocal(*obj, true);
}

void NetworkRunner::DespawnLocal(NetworkObject& obj, bool release) {
    if (!obj.spawned_) return;
    Handle<NetworkObject> alive(&obj);
    auto behaviours = obj.behaviours_;
    for (NetworkBehaviour* b : behaviours) {
        Guarded("Despawned", [&] { b->Despawned(*this, true); });
        if (!alive) break;
    }
    NetworkId id = obj.id_;
    objects_.erase(id);
    std::erase_if(pendingRpcs_, [&](const PendingRpc& p) { return p.object == id; });
    for (auto it = playerObjects_.begin(); it != playerObjects_.end();) {
        if (!it->second || it->second.Get() == &obj)
            it = playerObjects_.erase(it);
        else
            ++it;
    }
    if (!alive) return;
    obj.spawned_ = false;
    obj.state_.clear();
    obj.presented_.clear();
    bool scene = obj.sceneObject_;
    obj.runner_ = nullptr;
    for (SimulationBehaviour* b : obj.ticked_) b->runner_ = nullptr;
    if (release) provider_->ReleaseInstance(*this, obj.gameObject(), scene);
}

void NetworkRunner::ForgetObject(NetworkObject* obj) {
    // Destroyed under the runner's feet: the other peers must not keep it.
    if (state_ == State::Running && obj->HasStateAuthority()) AnnounceDespawn(obj->id_);
    DespawnLocal(*obj, false);
}

void NetworkRunner::RegisterSceneObjects(Scene* scene) {
    if (!scene || state_ != State::Running) return;
    for (NetworkObject* obj : scene->FindObjectsOfType<NetworkObject>(true)) {
        if (obj->spawned_ || obj->runner_) continue;
        AttachSceneObject(*obj);
        if (state_ != State::Running) return;
    }
}

void NetworkRunner::AttachSceneObject(NetworkObject& obj) {
    obj.id_ = kSceneIdBase + ((sceneSwitch_ & 0xFFFu) << 16) + (++nextSceneId_ & 0xFFFFu);
    obj.runner_ = this;
    obj.sceneObject_ = true;
    obj.inputAuthority_ = PlayerRef::None();
    obj.stateAuthority_ = sharedSession_ ? masterPlayer_ : PlayerRef::None();
    obj.templateName_ = obj.gameObject()->name();
    obj.templateHash_ = Fnv1a(obj.templateName_);
    obj.Layout();
    obj.spawnTick_ = tick_;
    objects_[obj.id_] = &obj;
    Activate(obj);
}

void NetworkRunner::HandleSnapshot(ConnectionId from, WireReader& r) {
    int32_t tick = r.I32();
    int32_t baseTick = r.I32();
    uint32_t goneCount = r.Count(4, 1u << 16);
    std::vector<NetworkId> gone(goneCount);
    for (auto& id : gone) id = r.U32();
    if (!r.ok()) return Drop("malformed snapshot");
    Peer* peer = hub_ ? FindPeer(from) : nullptr;
    if (hub_ && !sharedSession_) return Drop("snapshot from a client");
    if (hub_ && (baseTick != 0 || goneCount != 0)) return Drop("delta snapshot from a client");
    if (!hub_ && tick <= lastSnapshotTick_) return;  // an older one overtaken by a newer
    SnapshotState state;
    if (baseTick != 0) {
        auto it = std::find_if(receivedStates_.begin(), receivedStates_.end(),
                               [&](const auto& s) { return s.first == baseTick; });
        if (it == receivedStates_.end()) {
            // Lost or long gone here; the server falls back to a full one.
            ++stats_.snapshotsWithoutBaseline;
            return;
        }
        state = it->second;
    }
    for (NetworkId id : gone) state.erase(id);
    if (!ReadObjectDeltas(r, state) || !r.AtEnd()) return Drop("malformed snapshot");
    struct Entry {
        NetworkId id;
        std::vector<uint32_t> words;
    };
    std::vector<Entry> entries;
    entries.reserve(state.size());
    for (auto& [id, words] : state) entries.push_back({id, words});
    if (!hub_) {
        lastSnapshotTick_ = tick;
        snapshotTicks_.push_back(tick);
        while (snapshotTicks_.size() > kSnapshotHistory) snapshotTicks_.pop_front();
        receivedStates_.emplace_back(tick, std::move(state));
        while (receivedStates_.size() > kSnapshotHistory) receivedStates_.pop_front();
        WireWriter ack;
        protocol::WriteHeader(ack, Kind::SnapshotAck);
        ack.I32(tick);
        SendTo(server_, ack, Delivery::Unreliable);
        double now = Now();
        double sample = tick + serverRtt_ * 0.5 * tickRate_;
        double predicted = ServerTickNow(now);
        serverTickEstimate_ =
            std::abs(sample - predicted) > tickRate_ ? sample : predicted + 0.1 * (sample - predicted);
        serverTickTime_ = now;
    }
    for (auto& e : entries) {
        NetworkObject* obj = FindObject(e.id);
        if (!obj) continue;
        if (hub_) {
            if (obj->stateAuthority_ != peer->player) {
                ++stats_.packetsDropped;
                continue;
            }
        } else if (obj->HasStateAuthority()) {
            continue;
        }
        if (e.words.size() != obj->state_.size()) {
            ++stats_.packetsDropped;
            continue;
        }
        if (!hub_) {
            obj->history_.emplace_back(tick, e.words);
            while (obj->history_.size() > kSnapshotHistory) obj->history_.pop_front();
            if (PredictsHere(*obj)) {
                // Rolled back to before the next tick (see Reconcile).
                obj->confirmed_ = std::move(e.words);
                obj->hasConfirmed_ = true;
                rollbackPending_ = true;
                continue;
            }
        }
        obj->state_ = std::move(e.words);
    }
    DetectChanges();
}

// ---------------------------------------------------------------------------
// Remote calls

uint8_t NetworkRunner::RolesOf(PlayerRef player, bool serverPeer, const NetworkObject* obj) const {
    bool state =
        obj ? (obj->stateAuthority_.IsNone() ? serverPeer : player == obj->stateAuthority_) : serverPeer;
    bool input = obj && player.IsRealPlayer() && player == obj->inputAuthority_;
    uint8_t roles = static_cast<uint8_t>((state ? kRoleState : 0) | (input ? kRoleInput : 0));
    return roles ? roles : kRoleProxy;
}

uint8_t NetworkRunner::LocalRoles(const NetworkObject* obj) const {
    return RolesOf(localPlayer_, hub_, obj);
}

void NetworkRunner::WriteRpc(WireWriter& w, const RpcBase& rpc, PlayerRef source, PlayerRef target,
                             const std::vector<uint8_t>& args) const {
    protocol::WriteHeader(w, Kind::Rpc);
    if (rpc.owner()) {
        w.U32(rpc.owner()->object()->id_);
        w.U16(static_cast<uint16_t>(rpc.owner()->index_));
        w.U16(static_cast<uint16_t>(rpc.index()));
    } else {
        w.U32(0);
        w.U32(rpc.staticKey());
    }
    w.I32(source.raw);
    w.I32(target.raw);
    w.Blob(args);
}

void NetworkRunner::RouteRpc(RpcBase& rpc, std::vector<uint8_t> args, PlayerRef targetPlayer,
                             const std::function<void(const RpcInfo&)>& runLocal) {
    std::string label = (rpc.owner() ? rpc.owner()->ClassName() + "." : std::string()) + rpc.name();
    if (state_ != State::Running || lobbyOnly_) {
        Log::Warning("RPC " + label + " dropped: the runner is not running a session");
        return;
    }
    if (resimulating_) return;
    NetworkObject* obj = rpc.owner() ? rpc.owner()->object() : nullptr;
    uint8_t mine = LocalRoles(obj);
    auto sources = static_cast<uint8_t>(rpc.sources());
    auto targets = static_cast<uint8_t>(rpc.targets());
    if (args.size() > protocol::kMaxRpcArgBytes) {
        Log::Error("RPC " + label + " not sent: its arguments take " + std::to_string(args.size()) +
                   " bytes, more than a remote call carries");
        return;
    }
    if (!(mine & sources)) {
        ++stats_.rpcsRefused;
        Log::Warning("RPC " + label + " refused: this peer is not an allowed caller");
        return;
    }
    bool targeted = targetPlayer.IsRealPlayer();
    bool localTarget = targeted ? targetPlayer == localPlayer_ : (mine & targets) != 0;
    if (localTarget && rpc.invokeLocal()) {
        RpcInfo info{localPlayer_, tick_, true};
        Guarded(label.c_str(), [&] { runLocal(info); });
    }
    if (!transport_ || state_ != State::Running) return;
    WireWriter w;
    WriteRpc(w, rpc, localPlayer_, targetPlayer, args);
    if (hub_) {
        for (auto& p : peers_) {
            if (!p.accepted) continue;
            bool isTarget =
                targeted ? p.player == targetPlayer : (RolesOf(p.player, false, obj) & targets) != 0;
            if (isTarget) SendTo(p.connection, w, Delivery::Reliable);
        }
        return;
    }
    // A client sends through the server, unless no other peer can be a target.
    bool onlyMine =
        targeted ? targetPlayer == localPlayer_ : ((targets & ~kRoleInput) == 0 && (mine & kRoleInput) != 0);
    if (!onlyMine) SendTo(server_, w, Delivery::Reliable);
}

void NetworkRunner::RunRpc(RpcBase& rpc, PlayerRef source, std::span<const uint8_t> args) {
    WireReader r(args);
    RpcInfo info{source, tick_, false};
    bool ok = true;
    Guarded(rpc.name(), [&] { ok = rpc.Dispatch(*this, info, r); });
    if (!ok) Drop("malformed remote-call arguments");
}

void NetworkRunner::HandleRpc(ConnectionId from, const std::vector<uint8_t>& packet, WireReader& r) {
    NetworkId id = r.U32();
    uint16_t behaviourIndex = 0, rpcIndex = 0;
    uint32_t key = 0;
    if (id) {
        behaviourIndex = r.U16();
        rpcIndex = r.U16();
    } else {
        key = r.U32();
    }
    int32_t source = r.I32();
    int32_t target = r.I32();
    std::vector<uint8_t> args = r.Blob(protocol::kMaxRpcArgBytes);
    if (!r.AtEnd()) return Drop("malformed remote call");

    RpcBase* rpc = nullptr;
    NetworkObject* obj = nullptr;
    if (id == 0) {
        rpc = RpcBase::FindStatic(key);
        if (!rpc) return Drop("unknown static remote call");
    } else {
        obj = FindObject(id);
        if (!obj) {
            if (hub_) return;  // gone on the authority: nothing to deliver to
            if (pendingRpcs_.size() >= kMaxPendingRpcs)
                return Drop("too many remote calls for missing objects");
            pendingRpcs_.push_back({id, packet, from});
            return;
        }
        NetworkBehaviour* b = obj->behaviour(behaviourIndex);
        if (!b || rpcIndex >= b->rpcs_.size()) return Drop("remote call that this build does not declare");
        rpc = b->rpcs_[rpcIndex];
    }
    PlayerRef targetPlayer = target >= 0 ? PlayerRef::FromIndex(target) : PlayerRef::None();
    auto targets = static_cast<uint8_t>(rpc->targets());
    if (hub_) {
        // The hub knows who sent it; whatever the packet claims is ignored.
        PlayerRef sender = FindPeer(from)->player;
        if (!(RolesOf(sender, false, obj) & static_cast<uint8_t>(rpc->sources()))) {
            ++stats_.rpcsRefused;
            ++stats_.packetsDropped;
            Log::Warning(std::string("RPC ") + rpc->name() + " refused: " + sender.ToString() +
                         " is not an allowed caller");
            return;
        }
        WireWriter w;
        WriteRpc(w, *rpc, sender, targetPlayer, args);
        for (auto& p : peers_) {
            if (!p.accepted || p.connection == from) continue;
            bool isTarget = targetPlayer.IsRealPlayer() ? p.player == targetPlayer
                                                        : (RolesOf(p.player, false, obj) & targets) != 0;
            if (isTarget) SendTo(p.connection, w, Delivery::Reliable);
        }
        bool here =
            targetPlayer.IsRealPlayer() ? targetPlayer == localPlayer_ : (LocalRoles(obj) & targets) != 0;
        if (here) RunRpc(*rpc, sender, args);
        return;
    }
    bool here = targetPlayer.IsRealPlayer() ? targetPlayer == localPlayer_ : (LocalRoles(obj) & targets) != 0;
    if (here) RunRpc(*rpc, source >= 0 ? PlayerRef::FromIndex(source) : PlayerRef::None(), args);
}

void NetworkRunner::FlushPendingRpcs(NetworkId id) {
    std::vector<PendingRpc> ready;
    for (auto it = pendingRpcs_.begin(); it != pendingRpcs_.end();) {
        if (it->object == id) {
            ready.push_back(std::move(*it));
            it = pendingRpcs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : ready) {
        if (state_ != State::Running) return;
        WireReader r(p.packet);
        protocol::ReadHeader(r);
        HandleRpc(p.from, p.packet, r);
    }
}

// ---------------------------------------------------------------------------
// Scenes

bool NetworkRunner::isSceneReady() const {
    return !sceneManager_ || sceneManager_->IsReady();
}

bool NetworkRunner::SetActiveScene(std::string_view nameOrPath) {
    SceneRef scene;
    if (!sceneManager_ || !sceneManager_->TryGetSceneRef(nameOrPath, scene)) {
        Log::Warning("NetworkRunner.SetActiveScene: no scene '" + std::string(nameOrPath) + "'");
        return false;
    }
    return SetActiveScene(scene);
}

bool NetworkRunner::SetActiveScene(SceneRef scene) {
    if (!sceneManager_ || !hub_ || state_ != State::Running || lobbyOnly_) {
        Log::Error("NetworkRunner.SetActiveScene: only a running state authority with a scene manager "
                   "can change the scene");
        return false;
    }
    ++sceneSwitch_;
    SceneRef previous = activeScene_;
    activeScene_ = scene;
    WireWriter w;
    WriteScene(w);
    SendToClients(w, Delivery::Reliable);
    activeScene_ = previous;  // the switch moves from it
    StartSceneSwitch(scene);
    return true;
}

void NetworkRunner::WriteScene(WireWriter& w) const {
    protocol::WriteHeader(w, Kind::Scene);
    w.U32(activeScene_.raw);
    w.U32(sceneSwitch_);
}

void NetworkRunner::HandleScene(WireReader& r) {
    SceneRef scene{r.U32()};
    uint32_t number = r.U32();
    if (!r.AtEnd()) return Drop("malformed scene change");
    if (number <= sceneSwitch_ && sceneSwitch_ != 0) return;  // an older switch
    if (!sceneManager_) {
        Log::Warning("NetworkRunner: the session changed its scene, but this runner has no scene manager");
        return;
    }
    sceneSwitch_ = number;
    StartSceneSwitch(scene);
}

void NetworkRunner::StartSceneSwitch(SceneRef next) {
    SceneRef previous = activeScene_;
    activeScene_ = next;
    // The objects of the scene left behind go; the new scene's are numbered
    // afresh within the switch's own range, alike on every peer (late
    // joiners included: the switch number travels with the scene).
    for (NetworkObject* obj : objects()) {
        if (obj->sceneObject_) DespawnLocal(*obj, false);
    }
    nextSceneId_ = 0;
    sceneManager_->switching_ = true;
    std::erase_if(sceneTasks_, [](const Task<void>& t) { return t.IsCompleted(); });
    sceneTasks_.push_back(RunSceneSwitch(previous, next, sceneSwitch_));
}

Task<void> NetworkRunner::RunSceneSwitch(SceneRef previous, SceneRef next, uint32_t switchNumber) {
    std::shared_ptr<bool> alive = alive_;
    Handle<NetworkSceneManagerBase> manager(sceneManager_);
    // Named, not a temporary of the awaited call: temporaries with
    // destructors inside a co_await operand are not safe with every compiler.
    NetworkSceneManagerBase::Finished finished = [this, alive, switchNumber](
                                                     const std::vector<NetworkObject*>& objects) {
        if (*alive) AttachSceneObjects(objects, switchNumber);
    };
    try {
        Task<void> switching = manager->SwitchScene(previous, next, std::move(finished));
        co_await switching;
    } catch (const std::exception& e) {
        Log::Error(std::string("NetworkRunner: scene switch failed: ") + e.what());
    }
    if (*alive && manager && switchNumber == sceneSwitch_) manager->switching_ = false;
}

void NetworkRunner::AttachSceneObjects(const std::vector<NetworkObject*>& objects, uint32_t switchNumber) {
    if (state_ != State::Running || switchNumber != sceneSwitch_) return;
    Scene* loaded = sceneManager_ ? sceneManager_->currentScene() : nullptr;
    if (loaded && (temporary_ || sceneManager_->isMultiplePeer())) EnterPeerScene(loaded);
    std::vector<Handle<NetworkObject>> handles(objects.begin(), objects.end());
    for (auto& h : handles) {
        NetworkObject* obj = h.Get();
        if (!obj || obj->spawned_ || obj->runner_) continue;
        obj->gameObject()->SetActive(true);
        AttachSceneObject(*obj);
        if (state_ != State::Running) return;
    }
    if (sceneManager_) sceneManager_->switching_ = false;
    Raise([&](RunnerCallbacks& t) { t.OnSceneLoadDone(*this); });
}

bool NetworkRunner::MoveToTemporaryScene() {
    if (state_ != State::Running) return false;
    if (!temporary_) {
        std::string owner = gameObject() ? gameObject()->name() : std::string("NetworkRunner");
        temporary_ = Engine::Current().scenes().CreateScene(owner + " (temporary)");
    }
    scene_ = temporary_.Get();
    if (physics_) physics_->Attach(scene_);
    return true;
}

void NetworkRunner::EnterPeerScene(Scene* scene) {
    Scene* temporary = temporary_.Get();
    scene_ = scene;
    if (physics_) physics_->Attach(scene_);
    if (!temporary || temporary == scene) {
        temporary_ = nullptr;
        return;
    }
    SceneManager& scenes = Engine::Current().scenes();
    for (GameObject* root : temporary->GetRootGameObjects()) {
        if (!root->IsDestroying()) scenes.MoveGameObjectToScene(root, scene);
    }
    // Their bodies join the world of the scene they are now in.
    if (physics::PhysicsWorld* world = physics::PhysicsWorld::Find(temporary)) world->SyncTransforms();
    DropTemporaryScene();
}

void NetworkRunner::DropTemporaryScene() {
    Scene* temporary = temporary_.Get();
    temporary_ = nullptr;
    if (!temporary) return;
    if (scene_ == temporary) scene_ = nullptr;
    if (Engine* engine = Engine::CurrentOrNull()) engine->scenes().UnloadScene(temporary);
}

}  // namespace loom::net
