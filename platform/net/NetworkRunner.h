#pragma once
// The runner of one networked session on this peer. It is a component of a
// scene object (made from a template, usually under the object that hosts
// the runners); a process may run several at once in different modes.
//
// The tick loop. Once started, the runner joins the engine frame with three
// hooks: Input (receive and handle packets), Update (simulate as many ticks
// as real time asks for, at the session's tick rate), Render (Render of every
// behaviour). Ticks are numbered from 1; tick() is 0 before the first. Each
// tick number is simulated forward exactly once on every peer: a client
// corrects its clock against the server by running slightly faster or slower,
// never by skipping or repeating a tick.
//
// Who ticks what: the state authority ticks every object; a client ticks the
// objects it has input authority over, objects marked predicted, and the
// behaviours that SimulateOnProxies(). In what order: see
// SimulationBehaviour.h. The state authority may also spawn,
// despawn and write state outside ticks (remote-call handlers, routines).
//
// What is sent when: spawns, despawns, remote calls, player joins and leaves
// and session updates go reliably and in order, as they happen; after every
// tick the server sends each client a snapshot of every object's words
// (unreliable: a lost one is replaced by the next); a client sends after
// every tick its input of the last few ticks (unreliable, redundant).
//
// Change callbacks run after every forward tick and after every snapshot, on
// each peer, against the value that peer last presented, so one change gives
// one callback, with the value before and after.
//
// Prediction: a client keeps the snapshot words of what it simulates (its
// input-authority objects, predicted objects, its predicted spawns) as their
// confirmed state and, before its next forward tick, resets them to it and
// simulates the ticks since again (isResimulation()). Nothing is sent, spawned
// or despawned and no change callback runs during a resimulation.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Task.h"
#include "platform/engine/Vector3.h"
#include "platform/net/BaselineRing.h"
#include "platform/net/ConnectVerifier.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkInput.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkObjectProvider.h"
#include "platform/net/NetworkPlatform.h"
#include "platform/net/NetworkSceneManager.h"
#include "platform/net/PlayerRef.h"
#include "platform/net/Rpc.h"
#include "platform/net/RunnerCallbacks.h"
#include "platform/net/SessionInfo.h"
#include "platform/net/SnapshotDelta.h"
#include "platform/net/TickSlots.h"
#include "platform/net/Types.h"
#include "platform/net/Wire.h"

namespace loom::physics {
class PhysicsWorld;
}

namespace loom::net {

class LagCompensation;
class RunnerSimulatePhysics2D;

struct StartGameArgs {
    GameMode gameMode = GameMode::Single;
    std::string sessionName;
    NetworkObjectProvider* objectProvider = nullptr;  // the default provider when null
    NetworkSceneManager* sceneManager = nullptr;
    int playerCount = 4;  // the session's maximum players
    SessionProperties sessionProperties;
    // Shared mode: create the session when it does not exist. Client mode
    // never creates one: a missing session fails with GameNotFound.
    bool enableClientSessionCreation = true;
    int tickRate = 60;
    // Where spawned objects go, and whose scene-placed networked objects
    // spawn with the session; the active scene when null.
    Scene* scene = nullptr;
    NetworkPlatform* network = nullptr;  // InProcessNetwork::Default() when null
    float connectTimeoutSeconds = 10.0f;
    // A connection nothing has been heard from for this long is closed
    // (ConnectionTimeout): a killed or vanished peer is noticed this soon.
    float peerTimeoutSeconds = 5.0f;
    // Server: a connection that has not joined (its Connect accepted) this
    // long after it opened is closed; pings do not keep it.
    float pendingTimeoutSeconds = 5.0f;
    // No packet this runner sends is larger: bigger ones travel as
    // fragments. At least 64. A network whose datagrams are smaller lowers
    // it to theirs.
    size_t maxDatagramBytes = 1200;
    // Snapshots a second to each connection (at most the tick rate); clients
    // interpolate between the ticks they carry.
    int snapshotRate = 20;
    // Snapshot bytes a second per connection; changed objects beyond what is
    // left of it wait for a later snapshot, the longest waiting first. One
    // object is always sent, however large (the rate then pays it back).
    size_t snapshotBytesPerSecond = 16000;
    // Client: input packets a second while the input changes, at most (each
    // carries the ticks since the last and, again, those the last one
    // carried); while it stays the same, four a second.
    int inputRate = 15;
    // Client: what its Connect carries for the server's verifier (at most
    // kMaxCredentialBytes; a start with more fails). Sent once, then dropped.
    std::string credentials;
    // Server (client-server mode): decides who each connection is before it
    // is seated; none seats every connection that fits the session.
    std::shared_ptr<ConnectVerifier> connectVerifier;
};

struct StartGameResult {
    bool ok = false;
    ShutdownReason shutdownReason = ShutdownReason::Ok;
    std::string errorMessage;
};

enum class SessionLobby { ClientServer = 0, Shared = 1 };

// What a peer draws its proxies between: two snapshot ticks and the fraction
// from the first to the second.
struct InterpolationView {
    int32_t fromTick = 0;
    int32_t toTick = 0;
    float alpha = 0.0f;
};

struct RunnerStats {
    uint64_t packetsReceived = 0;
    uint64_t packetsDropped = 0;  // malformed, hostile or out of place
    uint64_t rpcsRefused = 0;
    uint64_t inputsMissing = 0;
    uint64_t inputsLate = 0;
    uint64_t rollbacks = 0;         // client: confirmed states that reset predicted objects
    uint64_t resimulatedTicks = 0;  // client: ticks simulated again after a rollback
    uint64_t predictedSpawnsMatched = 0;
    uint64_t predictedSpawnsDropped = 0;
    // Wall time of the last frame's forward ticks (sends included) and of
    // the last rollback's resimulation, for measurements.
    double lastTicksSeconds = 0;
    int lastTicks = 0;
    double lastResimulationSeconds = 0;
    int lastResimulatedTicks = 0;
    uint64_t fragmentSetsDropped = 0;       // partial fragment sets given up (stale or too many)
    uint64_t snapshotsWithoutBaseline = 0;  // client: deltas against a tick no longer held
    uint64_t objectsDeferred = 0;           // server: changed objects left to a later tick by the budget
    size_t fragmentBytesPending = 0;        // held now by partial fragment sets of every connection
    uint64_t snapshotsSent = 0;             // server: snapshots sent, to every connection
    uint64_t snapshotsFragmented = 0;       // server: of those, the ones larger than a datagram
    uint64_t snapshotsApplied =
        0;                       // client: snapshots taken in whole (overtaken ones in time to be drawn too)
    uint64_t snapshotsLate = 0;  // client: overtaken ones that came too late to be drawn
    int32_t newestSnapshotTick = 0;  // client: the tick of the newest of them
};

class NetworkRunner final : public Component {
public:
    LOOM_COMPONENT(NetworkRunner)
    NetworkRunner();
    ~NetworkRunner() override;

    using BeforeSpawned = std::function<void(NetworkRunner&, NetworkObject&)>;

    // Callback targets, raised in the order they were added.
    void AddCallbacks(RunnerCallbacks* target);
    void RemoveCallbacks(RunnerCallbacks* target);
    bool provideInput() const { return provideInput_; }
    void SetProvideInput(bool provide) { provideInput_ = provide; }

    Task<StartGameResult> StartGame(StartGameArgs args);
    // Joins the session list of client-server sessions of this process's
    // region; the list then arrives through OnSessionListUpdated.
    Task<StartGameResult> JoinSessionLobby(SessionLobby lobby, std::string lobbyId = {},
                                           NetworkPlatform* network = nullptr);
    // Leaves the session, despawns every object on this peer, raises
    // OnShutdown with `reason` and, when asked, destroys the runner's object.
    // It completes at once: peers are told before the connections close.
    //
    // Reasons a runner shuts down (or fails to start) by itself:
    //   session directory unreachable            CloudTimeout
    //   concurrent-user limit reached            MaxConcurrentUsersReached
    //   session name already listed              GameIdAlreadyExists
    //   no transport address to list the session under  Error
    //   no such session (in this region)         GameNotFound
    //   server refuses: full / closed            GameIsFull / GameClosed
    //   server refuses through a connect-request callback, or cannot be
    //   reached                                  ConnectionRefused
    //   no answer to the connect in time         ConnectionTimeout
    //   server closes the link, removes this player or shuts down
    //                                            DisconnectedByServerLogic
    //   nothing heard for the peer time-out     ConnectionTimeout
    Task<void> Shutdown(bool destroyObject = true, ShutdownReason reason = ShutdownReason::Ok,
                        bool forced = false);

    bool IsValid() const { return !IsDestroying() && state_ != State::Stopped; }
    bool IsRunning() const { return state_ == State::Running; }
    bool isInSessionLobby() const { return lobbySubscription_ != 0; }

    // Modes and queries.
    GameMode gameMode() const { return mode_; }
    bool isServer() const;  // the state authority of the session (host, server, single)
    bool isClient() const;  // client or shared client
    bool isPlayer() const { return localPlayer_.IsRealPlayer(); }
    bool isSharedModeMasterClient() const { return mode_ == GameMode::Shared && hub_; }
    bool isForward() const { return !resimulating_; }
    bool isResimulation() const { return resimulating_; }
    bool isInSimulation() const { return inSimulation_; }
    bool hasActiveConnections() const;
    PlayerRef localPlayer() const { return localPlayer_; }
    // Every player of the session, by player id.
    std::vector<PlayerRef> activePlayers() const;
    // Server: who the connector's verifier found `player` to be; empty for
    // an unknown player, the local one, or one seated without a verifier.
    std::string VerifiedIdentity(PlayerRef player) const;
    int32_t tick() const { return tick_; }
    int tickRate() const { return tickRate_; }
    float deltaTime() const { return 1.0f / static_cast<float>(tickRate_); }
    // Seconds of simulation: the tick times the tick duration.
    double simulationTime() const { return static_cast<double>(tick_) / tickRate_; }
    const SessionInfo& sessionInfo() const { return session_; }
    // State authority only: sets (adds or replaces) session properties,
    // pushed to the session list and to every client.
    bool UpdateSessionProperties(const SessionProperties& properties);
    // State authority only: whether the session takes new players (a closed
    // one refuses them with GameClosed, listed or not); told to the session
    // list and to every client.
    bool SetSessionOpen(bool open);
    // State authority only: whether the session list shows the session (a
    // hidden one is still joined by whoever knows it, unless it is closed).
    bool SetSessionVisible(bool visible);
    // Seconds; 0 for an unknown player and the local one.
    double GetPlayerRtt(PlayerRef player) const;
    // State authority only: removes a client from the session.
    void Disconnect(PlayerRef player);
    void SetPlayerObject(PlayerRef player, NetworkObject* object);
    NetworkObject* GetPlayerObject(PlayerRef player) const;
    bool TryGetPlayerObject(PlayerRef player, NetworkObject*& out) const;
    // Server only: how much an object matters to a player now, from 0 to 1
    // (an area of interest around the player's object, say). Changed
    // objects go to a client by how long they waited times this weight, so
    // far objects update less often; the weight never counts below 1/64, so
    // none is starved, and an object whose weight rises (it came near, or
    // the game asks for it) goes with the next snapshots. None: all weigh 1
    // (the longest waiting go first).
    using Relevance = std::function<float(const NetworkObject& object, PlayerRef player)>;
    void SetRelevance(Relevance relevance) { relevance_ = std::move(relevance); }
    // Single-player only: the simulation stops advancing while paused.
    void SetSimulationPaused(bool paused);
    bool simulationPaused() const { return paused_; }
    // Where this runner's objects live and spawned ones go: its own scene
    // (in multiple-peer mode the scene the last switch loaded for it) or,
    // while a switch loads the next one, its temporary scene.
    Scene* scene() const { return scene_; }
    // Multiple-peer scene switches (several runners in one process): while
    // the next scene loads, what this runner spawns or receives lives in a
    // temporary scene of its own, which moves into the loaded scene once it
    // is ready (see NetworkSceneManager.h). False when not running.
    bool MoveToTemporaryScene();
    Scene* temporaryScene() const { return temporary_.Get(); }
    bool isInTemporaryScene() const { return temporary_ && scene_ == temporary_.Get(); }
    const RunnerStats& stats() const { return stats_; }
    // Server: the bytes the snapshot baselines of every connection hold now,
    // with the deltas this thread's runners keep for one tick (measured,
    // not kept up to date: it walks them).
    size_t replicationBytes() const;
    // The transport address of this runner's endpoint; empty without one.
    std::string localAddress() const { return transport_ ? transport_->address() : std::string(); }

    // Objects.
    // With a prediction key, a client may spawn too, inside a forward tick:
    // the instance is a prediction (isPredictedSpawn()) until the state
    // authority's spawn with the same key arrives and takes it over, or it
    // is dropped when none comes. In a resimulated tick the same key returns
    // the instance already made. The prediction may return null.
    //
    // With `physicsSync`, the object's bodies and colliders are taken into
    // its scene's physics world as soon as it has spawned (after the
    // before-spawn callback and Spawned), on this peer and on every peer the
    // spawn reaches, so a query later in the same tick finds it where it was
    // placed. Without it the world takes it in at its next step.
    NetworkObject* Spawn(const std::string& templateName, Vector3 position = {},
                         Quaternion rotation = Quaternion::identity(),
                         PlayerRef inputAuthority = PlayerRef::None(),
                         const BeforeSpawned& onBeforeSpawned = {},
                         std::optional<NetworkObjectPredictionKey> predictionKey = std::nullopt,
                         bool physicsSync = false);
    // Spawns the registered template with that identity; null, with an
    // error line, when no template has it.
    NetworkObject* Spawn(NetworkTemplateId templateId, Vector3 position = {},
                         Quaternion rotation = Quaternion::identity(),
                         PlayerRef inputAuthority = PlayerRef::None(),
                         const BeforeSpawned& onBeforeSpawned = {},
                         std::optional<NetworkObjectPredictionKey> predictionKey = std::nullopt,
                         bool physicsSync = false);
    void Despawn(NetworkObject* object);
    NetworkObject* FindObject(NetworkId id) const;
    bool TryFindObject(NetworkId id, NetworkObject*& out) const;
    NetworkBehaviour* FindBehaviour(NetworkBehaviourId id) const;
    template <class T>
    bool TryFindBehaviour(const NetworkBehaviourRef<T>& ref, T*& out) const {
        out = dynamic_cast<T*>(FindBehaviour(ref.id));
        return out != nullptr;
    }
    std::vector<NetworkObject*> objects() const;
    // Grows whenever an object joins or leaves objects().
    uint64_t objectSetVersion() const { return objectSetVersion_; }
    // Spawns the scene-placed networked objects of `scene` not yet spawned
    // (done for the runner's scene at start; call again after loading more
    // into it). Every peer numbers them alike, in hierarchy order.
    void RegisterSceneObjects(Scene* scene);
    // Scenes (see NetworkSceneManager.h). The state authority sets the
    // active scene; it reaches every peer, whose scene manager switches to
    // it and whose runner then attaches the scene's networked objects.
    // False without a scene manager, off the authority, or for a name the
    // manager does not know.
    bool SetActiveScene(SceneRef scene);
    bool SetActiveScene(std::string_view nameOrPath);
    SceneRef activeScene() const { return activeScene_; }
    // No scene switch running on this peer.
    bool isSceneReady() const;
    // Runners running on this device (in the process, unless the engine is a
    // separate device).
    static int RunningCount() { return runningCount_.Get(); }
    void AddSimulationBehaviour(SimulationBehaviour* behaviour);
    void RemoveSimulationBehaviour(SimulationBehaviour* behaviour);

    // Input: the record of `player` for the current tick (the last known one
    // when it is missing); on a client only its own player's.
    const NetworkInput* GetInput(PlayerRef player) const;
    template <class T>
    bool TryGetInput(PlayerRef player, T& out) const {
        const NetworkInput* in = GetInput(player);
        return in && in->TryGet(out);
    }

    // Render interpolation. Proxies are drawn between two received
    // snapshots; objects this peer simulates between their previous and
    // current tick by stateAlpha() (the part of the next tick that real time
    // has already covered).
    InterpolationView proxyView() const;
    float stateAlpha() const;
    // The tick a behaviour of `object` is drawn at, with its fraction.
    double GetFloatTick(const NetworkObject& object) const;
    // The physics world this runner's ticks step (its scene's), or null.
    physics::PhysicsWorld* GetPhysicsScene2D() const;
    LagCompensation& lagCompensation() { return *lagCompensation_; }
    // The view (see proxyView) `player`'s input of the current tick was made
    // in; on the local player its own view.
    InterpolationView ViewOf(PlayerRef player) const;

    // Clock settings (tests may tighten them): the peer time-out of the
    // start arguments.
    void SetConnectionTimeout(double seconds) { connectionTimeout_ = seconds; }

protected:
    void OnDestroy() override;

private:
    friend class RpcBase;
    friend class NetworkObject;

    enum class State { Idle, Starting, Running, Stopped };
    struct PendingInput {
        NetworkInput input;
        InterpolationView view;
    };
    struct Peer {
        ConnectionId connection = 0;
        PlayerRef player;
        bool accepted = false;
        bool providesInput = false;
        double opened = 0;  // when the connection came up
        // Its Connect waits for the verifier's answer (the ticket names the
        // question) until `verifyUntil`; `identity` is who it was found to be.
        bool verifying = false;
        uint64_t verifyTicket = 0;
        double verifyUntil = 0;
        uint32_t connectFlags = 0;
        std::string identity;
        double lastHeard = 0;
        double rtt = 0;
        double lastPong = 0;  // the clock of the newest pong taken
        // Inputs taken in for ticks to come, with where the player drew its
        // proxies for each.
        TickSlots<PendingInput> inputs;
        NetworkInput current;  // the record of the tick being simulated
        InterpolationView currentView;
        // Snapshots: what this peer holds for each tick sent lately, the
        // newest tick it acknowledged, and since when changed objects wait.
        BaselineRing sent;
        int32_t acked = 0;
        std::map<NetworkId, int32_t> waitingSince;
        // The tick of the next snapshot, the bytes the rate still allows,
        // and the empty snapshots left out in a row.
        int32_t nextSnapshotTick = 0;
        double snapshotAllowance = 0;
        int emptySnapshotsSkipped = 0;
        // A baseline it must take in before it gets more snapshots (what the
        // spawns of its join carried, a snapshot sent reliably; 0: none),
        // and until when it is waited for.
        int32_t waitFor = 0;
        double waitUntil = 0;
        // The input records of its latest ticks, which its next inputs are
        // coded against, and where it last drew its proxies (ticks behind
        // the input's tick).
        TickSlots<std::vector<uint32_t>> heldInputs;
        double viewLag = 0;
        bool hasViewLag = false;
        // A client whose input stays the same says for how many ticks after
        // its packet it holds: those are not missing.
        int32_t holdThrough = 0;
        NetworkInput holdRecord;
        // The clock its newest input or acknowledgement carried (+ 1; 0:
        // none) and when it came: echoed in its snapshots for its round trip.
        uint32_t echoClock = 0;
        double echoAt = 0;
        // Shared mode: what this peer holds of its own objects after each of
        // its latest snapshots, and the newest of them taken in.
        std::deque<std::pair<int32_t, SharedSnapshotState>> states;
        int32_t stateAcked = 0;
        // Objects too large for a datagram go in parts: where the next part
        // of each begins.
        std::map<NetworkId, uint32_t> partialFrom;
    };
    struct PendingRpc {
        NetworkId object;
        std::vector<uint8_t> packet;
        ConnectionId from;
    };

    // Start and stop.
    Task<StartGameResult> StartServer(StartGameArgs args);
    Task<StartGameResult> StartClient(StartGameArgs args, SessionListing listing);
    void BeginRunning();
    void AddHooks();
    void RemoveHooks();
    void StopNow(ShutdownReason reason, bool notifyPeers);
    void FailStart(ShutdownReason reason, std::string message);

    // Frame hooks.
    void Receive();
    void AdvanceTicks();
    void RenderFrame();
    void SimulateTick();
    // Client: resets what it predicts to the last confirmed state and
    // simulates the ticks since again.
    void Reconcile();
    void DropUnmatchedPredictions();
    void CollectInputs();
    void DetectChanges();
    void SendSnapshots();
    // One spawned object as every connection's snapshot of a tick sees it.
    struct Outgoing;
    void SendSnapshot(Peer& p, const std::vector<Outgoing>& objects);
    // Writes as much of an object's changes as fits `cap` (its words then
    // in partialWords_); false when not even a little does.
    bool WritePartial(WireWriter& w, Peer& p, NetworkId id, NetworkId previous,
                      std::span<const uint32_t> base, std::span<const uint32_t> now, size_t cap);
    std::vector<uint32_t> partialWords_;
    // Every packet leaves through here, split when larger than a datagram.
    void SendPacket(ConnectionId to, const std::vector<uint8_t>& packet, Delivery delivery);
    void HandleFragment(ConnectionId from, WireReader& r);
    void SendInputs();
    // A client without input acknowledges its newest baseline on its own.
    void SendAck();
    uint16_t ClockStamp() const;
    void HandleBaseline(WireReader& r);
    // The view `player`'s proxies were drawn in at `tick`, `lag` ticks behind
    // it, between the snapshots this server sent the peer.
    InterpolationView ViewFromLag(const Peer& p, int32_t tick, double lag) const;
    void SendPings(double now);
    double ServerTickNow(double now) const;
    // Ticks this client runs ahead of the server: half the round trip plus
    // a margin, so its input for a tick arrives before the tick is simulated.
    double TargetLead() const;
    void CheckTimeouts(double now);

    // Packets.
    void HandlePacket(ConnectionId from, const std::vector<uint8_t>& packet);
    void Drop(const char* why);
    void SendTo(ConnectionId to, const WireWriter& w, Delivery delivery);
    void SendToClients(const WireWriter& w, Delivery delivery, ConnectionId except = 0);
    void HandleConnect(ConnectionId from, WireReader& r);
    void OnVerified(uint64_t ticket, ConnectVerdict verdict);
    void RefuseConnection(ConnectionId from, ShutdownReason reason, const std::string& message);
    void SeatPeer(ConnectionId from);
    void HandleAccept(WireReader& r);
    void HandleSpawn(ConnectionId from, WireReader& r);
    void HandleDespawn(ConnectionId from, WireReader& r);
    void HandleSnapshot(ConnectionId from, WireReader& r);
    void HandleInput(ConnectionId from, WireReader& r);
    void HandleRpc(ConnectionId from, const std::vector<uint8_t>& packet, WireReader& r);
    void HandleSessionUpdate(WireReader& r);
    void HandleScene(WireReader& r);
    void WriteScene(WireWriter& w) const;
    void StartSceneSwitch(SceneRef next);
    Task<void> RunSceneSwitch(SceneRef previous, SceneRef next, uint32_t switchNumber);
    void AttachSceneObjects(const std::vector<NetworkObject*>& objects, uint32_t switchNumber);
    // Makes `scene` this runner's scene; what waited in the temporary scene
    // moves into it and the temporary scene goes.
    void EnterPeerScene(Scene* scene);
    void DropTemporaryScene();
    // A provider's root instance moves into this runner's scene.
    void IntoRunnerScene(GameObject* instance);
    void AttachSceneObject(NetworkObject& object);
    void OnPeerGone(ConnectionId connection, ShutdownReason reason);
    Peer* FindPeer(ConnectionId connection);
    Peer* FindPeer(PlayerRef player);

    // Objects.
    NetworkId NextId();
    // Spawned callbacks, waiting calls, then the physics take-in the spawn
    // asked for.
    void Activate(NetworkObject& object);
    void WriteSpawn(WireWriter& w, const NetworkObject& object) const;
    void DespawnLocal(NetworkObject& object, bool release);
    void AnnounceDespawn(NetworkId id);
    void ForgetObject(NetworkObject* object);
    void FlushPendingRpcs(NetworkId id);
    // A behaviour to tick or render, with the object it sits on.
    struct Ordered {
        Handle<SimulationBehaviour> behaviour;
        NetworkBehaviour* networked = nullptr;  // the same, when it has networked state
        Handle<NetworkObject> object;
        bool onObject = false;
    };
    // Every behaviour of the spawned objects and the runner's own, in
    // execution order (see SimulationBehaviour.h).
    // Built once and kept until an object spawns or goes or the runner's own
    // behaviours change. A pass holds the list it started with: a spawn or
    // despawn during it builds a fresh list for later passes rather than
    // changing the one being walked, and no pass copies it.
    using OrderedList = std::shared_ptr<const std::vector<Ordered>>;
    OrderedList OrderedBehaviours() const;
    mutable OrderedList order_;
    mutable bool orderValid_ = false;
    bool Simulates(const NetworkObject& object, const SimulationBehaviour& behaviour) const;
    // A client object that this peer simulates ahead of the authority.
    bool PredictsHere(const NetworkObject& object) const;
    bool ResimulatesAt(const NetworkObject& object) const;

    // Remote calls.
    uint8_t RolesOf(PlayerRef player, bool serverPeer, const NetworkObject* object) const;
    uint8_t LocalRoles(const NetworkObject* object) const;
    void RouteRpc(RpcBase& rpc, std::vector<uint8_t> args, PlayerRef targetPlayer,
                  const std::function<void(const RpcInfo&)>& runLocal);
    void WriteRpc(WireWriter& w, const RpcBase& rpc, PlayerRef source, PlayerRef target,
                  const std::vector<uint8_t>& args) const;
    void RunRpc(RpcBase& rpc, PlayerRef source, std::span<const uint8_t> args);

    // Callbacks.
    // Over the targets as they stood when raised (a callback may add or
    // remove some): a copy on the stack while they are few, as they are,
    // for inputs raise this every tick.
    template <class F>
    void Raise(F&& f) {
        constexpr size_t kOnStack = 16;
        RunnerCallbacks* onStack[kOnStack];
        std::vector<RunnerCallbacks*> many;
        std::span<RunnerCallbacks* const> targets;
        if (callbacks_.size() <= kOnStack) {
            std::copy(callbacks_.begin(), callbacks_.end(), onStack);
            targets = {onStack, callbacks_.size()};
        } else {
            many = callbacks_;
            targets = many;
        }
        for (RunnerCallbacks* t : targets) {
            if (std::find(callbacks_.begin(), callbacks_.end(), t) != callbacks_.end()) f(*t);
        }
    }
    void RaisePlayerJoined(PlayerRef player);
    void RaisePlayerLeft(PlayerRef player);
    void PublishListing();
    // The session as it stands, to the list and to every client.
    void PublishSession();
    SessionListing Listing() const;

    std::vector<RunnerCallbacks*> callbacks_;
    bool provideInput_ = false;
    State state_ = State::Idle;
    GameMode mode_ = GameMode::Single;
    bool lobbyOnly_ = false;
    bool inReceive_ = false;
    TransportEvent received_;  // Receive's event, its packet's room kept (see Receive)
    bool dropTransport_ = false;
    PlayerRef masterPlayer_;  // shared mode: state authority of scene objects
    bool hub_ = false;        // holds the connections of the session (server, host, shared master)
    int tickRate_ = 60;
    int32_t tick_ = 0;
    double accumulator_ = 0;
    double timeScale_ = 1.0;
    bool inSimulation_ = false;
    bool resimulating_ = false;
    bool paused_ = false;
    PlayerRef localPlayer_;
    int32_t nextPlayer_ = 0;
    std::vector<PlayerRef> players_;
    SessionInfo session_;
    bool sharedSession_ = false;
    Scene* scene_ = nullptr;
    NetworkObjectProvider* provider_ = nullptr;
    DefaultObjectProvider defaultProvider_;
    NetworkPlatform* network_ = nullptr;
    std::unique_ptr<Transport> transport_;
    bool userAcquired_ = false;
    bool listed_ = false;
    uint64_t lobbySubscription_ = 0;
    std::vector<std::vector<SessionInfo>> lobbyLists_;
    std::vector<HookId> hooks_;
    Engine* hookEngine_ = nullptr;

    // Server side.
    std::vector<Peer> peers_;
    // Kept between ticks and packets, so that taking in inputs allocates
    // nothing once warm: the players whose input a tick takes, and the
    // records of the input packet being read.
    std::vector<std::pair<PlayerRef, size_t>> inputPlayers_;
    InputRunRecords inputRecords_;
    std::vector<uint8_t> inputBytes_;
    NetworkId nextId_ = 0;
    NetworkId nextSceneId_ = 0;

    // Client side.
    ConnectionId server_ = 0;
    double serverLastHeard_ = 0;
    double serverRtt_ = 0;
    double connectStarted_ = 0;
    double connectSent_ = 0;  // when the Connect went: the accept answers it a round trip later
    double runningSince_ = 0;
    double connectTimeout_ = 10;
    int32_t lastSnapshotTick_ = 0;
    double serverTickEstimate_ = 0;  // server tick at serverTickTime_
    double serverTickTime_ = 0;
    double snapshotJitter_ = 0;  // how unevenly snapshots arrive, in ticks
    std::optional<TaskCompletionSource<StartGameResult>> pendingStart_;
    std::map<int32_t, NetworkInput> localInputs_;
    std::map<int32_t, InterpolationView> localViews_;
    NetworkInput localCurrent_;
    // Inputs sent: the newest tick sent, the first new tick of the packet
    // before the last and of the last, and the newest input tick the server
    // said it holds.
    int32_t inputSentThrough_ = 0;
    int32_t inputLastFirst_ = 0, inputLatestFirst_ = 0;
    int32_t inputAcked_ = 0;
    int inputInterval_ = 4;  // ticks between input packets while it changes
    int inputRestInterval_ = 15;
    // The newest baseline this client holds (a snapshot applied whole, or
    // its join's), acknowledged to the server.
    int32_t baselineAck_ = 0;
    // While joining: the words each spawn brought, the baseline the
    // server's first snapshots are coded against.
    bool joining_ = false;
    std::map<NetworkId, std::vector<uint32_t>> joinWords_;
    // Shared mode: what this client sends the master of its own objects.
    std::optional<Peer> masterLink_;
    double lastServerPong_ = 0;
    bool rollbackPending_ = false;
    std::deque<int32_t> snapshotTicks_;                                   // the latest received, oldest first
    std::deque<std::pair<int32_t, SharedSnapshotState>> receivedStates_;  // baselines, oldest first
    NetworkId nextPredictedId_ = 0;
    std::map<uint32_t, Handle<NetworkObject>> predictedSpawns_;  // by key
    std::unique_ptr<LagCompensation> lagCompensation_;
    Handle<RunnerSimulatePhysics2D> physics_;
    NetworkSceneManagerBase* sceneManager_ = nullptr;
    Handle<Scene> temporary_;
    SceneRef activeScene_;
    uint32_t sceneSwitch_ = 0;
    bool counted_ = false;
    std::vector<Task<void>> sceneTasks_;
    // Read by scene switches still running when the runner is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Runners running on this device.
    static inline DeviceValue<int> runningCount_;

    double lastPing_ = 0;
    double connectionTimeout_ = 5;
    double pendingTimeout_ = 5;
    std::string credentials_;
    std::shared_ptr<ConnectVerifier> verifier_;
    uint64_t nextVerifyTicket_ = 1;
    std::map<NetworkId, Handle<NetworkObject>> objects_;
    uint64_t objectSetVersion_ = 0;
    std::map<PlayerRef, Handle<NetworkObject>> playerObjects_;
    std::vector<Handle<SimulationBehaviour>> simulationBehaviours_;
    std::deque<PendingRpc> pendingRpcs_;
    size_t maxDatagram_ = 1200;
    Relevance relevance_;
    int snapshotInterval_ = 3;  // ticks between snapshots to one connection
    double snapshotBytesPerSnapshot_ = 800;
    std::map<ConnectionId, uint32_t> nextFragmentSet_;
    std::map<ConnectionId, FragmentAssembler> assemblers_;
    RunnerStats stats_;
};

}  // namespace loom::net
