// Prediction, rollback, predicted spawns, interpolation and lag compensation
// over an in-process link with 100 ms latency, jitter and 5 % loss.

#include <cmath>
#include <map>
#include <set>

#include "NetTestKit.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/engine/Transform.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkAnimator.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;

namespace {

// `fire` selects what a tick does in Mover: 1 spawns a predicted "Shot", 2 makes the server run
// two overlap queries at the aim point, and other values only move. `aimX` and `aimY` are a world
// position, not a direction, because they go straight in as the centre of the overlap sphere.
struct MoveInput {
    float x = 0, y = 0;
    int32_t fire = 0;
    float aimX = 0, aimY = 0;
};

// Whether the server makes the shot a client predicts (per key).
std::map<uint32_t, bool> g_serverMakesShot;
// Shared by the Alarm instances of all runners in the process, so one list shows the calls of
// server and clients together, in the order they ran.
std::vector<std::string> g_events;

// Moves its body by forces from the input, as a player's movement does, and
// shoots with a prediction key when the input says so.
class Mover : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Mover)
    std::map<uint32_t, std::set<NetworkObject*>> shots;  // key -> instances returned
    // Both counts are overwritten by each tick with `fire` 2, so a test reads the result of the
    // last shot and not a sum. `lastRoot` differs: a miss leaves the root of an earlier hit in
    // place.
    int lagHits = 0, presentHits = 0;
    HitboxRoot* lastRoot = nullptr;

protected:
    void FixedUpdateNetwork() override {
        MoveInput in;
        // Without input for this tick the object neither pushes its body nor shoots.
        if (!runner()->TryGetInput(inputAuthority(), in)) return;
        GetComponent<physics::Rigidbody2D>()->AddForce(Vector2(in.x, in.y) * 20.0f);
        if (in.fire == 1) {
            // The key is the low byte of the tick plus the player, so client and server reach the
            // same key for the same tick without exchanging it, and a resimulated tick reaches it
            // again. Tick 300 gives 300 - 256 = 44, the same byte as tick 44, so shots of one
            // player share a key when they lie a multiple of 256 ticks apart.
            NetworkObjectPredictionKey key(static_cast<uint8_t>(runner()->tick()),
                                           static_cast<uint8_t>(inputAuthority().raw));
            // Looking up an unknown key inserts false, so the server refuses each shot a test has
            // not allowed beforehand. The client skips this check and predicts the shot either
            // way.
            if (runner()->isServer() && !g_serverMakesShot[key.value()]) return;
            NetworkObject* shot = runner()->Spawn("Shot", transform()->position(), Quaternion::identity(),
                                                  inputAuthority(), {}, key);
            // A set of instances, so a resimulated tick that gets the same object back leaves the
            // size at 1, while a second object for the same key would raise it. Entries stay after
            // their object is gone; for a dropped shot use only the size.
            if (shot) shots[key.value()].insert(shot);
        }
        // Only the authority judges the hit, and only in forward ticks, so a rerun of the tick
        // could not overwrite the counts.
        if (in.fire == 2 && runner()->isServer() && runner()->isForward()) {
            std::vector<LagCompensatedHit> hits;
            Vector3 aim(in.aimX, in.aimY, 0);
            // The same point is asked twice: first as the shooting player saw the world, then with
            // `PlayerRef::None()` as the present. `lastRoot` has to be taken in between, because
            // the second query reuses `hits`.
            lagHits = runner()->lagCompensation().OverlapSphere(aim, 0.1f, inputAuthority(), hits);
            if (!hits.empty()) lastRoot = hits[0].root;
            presentHits = runner()->lagCompensation().OverlapSphere(aim, 0.1f, PlayerRef::None(), hits);
        }
    }
};

// Moves every tick; is seen by clients as a proxy.
class Runner15 : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Runner15)

protected:
    void FixedUpdateNetwork() override {
        // A fixed step per tick, not scaled by time. The target's sphere of radius 0.5 and the
        // query's 0.1 touch up to a distance of 0.6, so three ticks of movement (0.75) are enough
        // to take it out of reach of a shot at its old centre.
        transform()->SetPosition(transform()->position() + Vector3(0.25f, 0.0f, 0.0f));
    }
};

// An event due at a tick, and a counter whose callbacks must never see a
// resimulation.
class Alarm : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Alarm)
    Networked<int32_t> _network_dueTick{this, "_network_dueTick"};
    // Raised in each tick by the peers that hold state or input authority, so it changes steadily
    // and keeps the change callback busy.
    Networked<int32_t> _network_count{this, "_network_count"};
    // The recorded text depends on whether Spawned() has already run on this instance, which shows
    // a call that overtook the spawn of its object as "hello early".
    Rpc<int32_t> RPC_Hello{
        this, "RPC_Hello", RpcSources::StateAuthority, RpcTargets::All, [this](const RpcInfo&, int32_t v) {
            g_events.push_back(std::string(spawned ? "hello after spawn " : "hello early ") +
                               std::to_string(v));
        }};
    // Stays 0 if a clock correction skips the due tick and reaches 2 if that tick runs forward
    // twice, so exactly 1 proves neither happened.
    int fired = 0;
    int callbacksInResimulation = 0;
    int callbacks = 0;
    bool spawned = false;
    // Needed for a peer with neither state nor input authority: it too must run
    // FixedUpdateNetwork, or its `fired` would stay 0.
    bool SimulateOnProxies() const override { return true; }
    Alarm() {
        // Registered in the constructor, when there is no runner to ask yet; `runner()` is read
        // only when a change is reported.
        _network_count.OnChanged([this](int32_t, int32_t) {
            ++callbacks;
            if (runner()->isResimulation()) ++callbacksInResimulation;
        });
    }

protected:
    void Spawned() override { spawned = true; }
    void FixedUpdateNetwork() override {
        if (runner()->tick() == _network_dueTick && runner()->isForward()) ++fired;
        // A plain proxy does not count for itself. Its value, and so its callbacks, come from the
        // state it receives, while the input owner predicts the count and has it corrected.
        if (HasStateAuthority() || HasInputAuthority()) _network_count = _network_count + 1;
    }
};

// `make` must be set before a client that provides input starts, since calling an empty
// std::function throws. It gets the runner's own tick, so a test can script input for exact ticks.
struct MoveInputSource : RunnerCallbacks {
    std::function<MoveInput(int32_t tick)> make;
    void OnInput(NetworkRunner& r, NetworkInput& input) override { input.Set(make(r.tick())); }
};

// Registers the templates before a test makes its peers, and clears the globals because they
// outlive a single test in the process. Clients started with StartClientWithInput share the one
// `input`.
struct Prediction : NetFixture {
    Prediction() {
        g_serverMakesShot.clear();
        g_events.clear();
        // A fixed seed makes jitter and loss repeat from run to run, which the numeric bounds in
        // the tests rely on.
        net.SetSeed(7);
        Template("Mover", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            auto* body = root.AddComponent<physics::Rigidbody2D>();
            body->SetGravityScale(0.0f);
            // With no gravity and this drag the body comes to rest once the input stops. The tests
            // that compare final states word for word depend on that.
            body->SetDrag(5.0f);
            body->SetFreezeRotation(true);
            root.AddComponent<physics::CircleCollider2D>()->SetRadius(0.5f);
            root.AddComponent<NetworkRigidbody2D>();
            root.AddComponent<Mover>();
        });
        // No behaviour of its own: the tests look only at whether a shot exists, under which id
        // and in which instance.
        Template("Shot", [](GameObject& root) { root.AddComponent<NetworkObject>(); });
        Template("Target", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<NetworkTransform>();
            root.AddComponent<Runner15>();
            root.AddComponent<HitboxRoot>();
            auto* h = root.AddComponent<Hitbox>();
            h->type = HitboxType::Sphere;
            h->sphereRadius = 0.5f;
        });
        // The drawn position goes to a child, "Visual", so smoothing on a client does not move the
        // root that carries the replicated position.
        Template("Puppet", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            auto* t = root.AddComponent<NetworkTransform>();
            GameObject* visual = GameObject::Create("Visual", root.scene());
            visual->transform()->SetParent(root.transform());
            t->SetInterpolationTarget(visual->transform());
            auto controller = std::make_shared<animation::AnimatorController>("Puppet");
            controller->AddParameter("Hit", animation::AnimatorParameterType::Trigger)
                .AddParameter("speed", animation::AnimatorParameterType::Float)
                .AddParameter("weapon", animation::AnimatorParameterType::Int);
            root.AddComponent<animation::Animator>()->SetRuntimeAnimatorController(controller);
            root.AddComponent<NetworkAnimator>();
        });
        Template("Alarm", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<Alarm>();
        });
    }
    // `input` belongs to this derived fixture and is destroyed before the base class and its
    // engine, so runners still alive must let go of it here. The base destructor does the same
    // only for the recorders.
    ~Prediction() override {
        for (auto& p : peers) {
            if (p->runner) p->runner->RemoveCallbacks(&input);
        }
    }

    // A peer whose runner steps its scene's physics in its ticks.
    Peer& PhysicsPeer(const std::string& name) {
        Peer& p = MakePeer(name);
        // Added to the runner's own object before the test starts the runner.
        p.runner->gameObject()->AddComponent<RunnerSimulatePhysics2D>();
        return p;
    }
    // Call this only after `input.make` is set, and before spawning an object for this player,
    // since `localPlayer()` is needed as its input authority.
    void StartClientWithInput(Peer& c) {
        c.runner->SetProvideInput(true);
        c.runner->AddCallbacks(&input);
        ASSERT_TRUE(Start(c, GameMode::Client).ok);
    }
    // A plain object without a NetworkObject, so it exists only in the scene of the given peer.
    // The box is 1 wide: at x = 3 it covers 2.5 to 3.5, and a Mover of radius 0.5 coming from the
    // left touches it with its centre at 2.0.
    static void Wall(Peer& p, float x) {
        GameObject* wall = GameObject::Create("Wall", p.scene);
        wall->transform()->SetPosition({x, 0, 0});
        wall->AddComponent<physics::BoxCollider2D>()->SetSize({1.0f, 20.0f});
    }
    // Copies the state so that it can be kept per tick and compared bit for bit. It is empty while
    // the peer does not have the object, so a missing object differs from one with state.
    static std::vector<uint32_t> Words(Peer& p, NetworkId id) {
        NetworkObject* o = p.runner->FindObject(id);
        return o ? std::vector<uint32_t>(o->stateWords().begin(), o->stateWords().end())
                 : std::vector<uint32_t>{};
    }

    MoveInputSource input;
};

TEST_F(Prediction, BodyMovedByForcesMatchesTheServerWithoutDrift) {
    net.SetConditions({0.1, 0.02, 0.05});
    auto& server = PhysicsPeer("Server");
    auto& client = PhysicsPeer("Client");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    // Zero means no end yet. The lambda captures it by reference, so setting it later stops the
    // input from the tick after it on.
    int32_t stopAt = 0;
    input.make = [&](int32_t t) {
        if (stopAt && t > stopAt) return MoveInput{};
        return MoveInput{std::cos(t * 0.05f), std::sin(t * 0.031f), 0, 0, 0};
    };
    StartClientWithInput(client);
    NetworkId id =
        server.runner->Spawn("Mover", {}, Quaternion::identity(), client.runner->localPlayer())->id();
    Frames(30);
    stopAt = client.runner->tick() + 600;

    // What the client predicted at each tick, against what the server made.
    std::map<int32_t, std::vector<uint32_t>> predicted, authoritative;
    while (client.runner->tick() < stopAt) {
        Frames(1);
        // The client runs ahead, so in one frame the two runners stand at different ticks; keying
        // both maps by tick lines them up afterwards. The client's words are stored when the tick
        // is newly predicted, before the server's result for it can arrive.
        predicted[client.runner->tick()] = Words(client, id);
        authoritative[server.runner->tick()] = Words(server, id);
    }
    Frames(180);  // input stops; the body comes to rest
    int compared = 0, wrong = 0, wrongLate = 0;
    for (auto& [tick, words] : predicted) {
        // The loop ends when the client reaches `stopAt`, with the server still behind, so the
        // client's last ticks have no partner and are left out.
        auto it = authoritative.find(tick);
        if (it == authoritative.end()) continue;
        ++compared;
        if (it->second != words) {
            ++wrong;
            // Errors that built up over the run would gather in the last 100 ticks, so these are
            // counted apart from the total.
            if (tick > stopAt - 100) ++wrongLate;
        }
    }
    EXPECT_GT(compared, 400);
    // Mispredictions come only from inputs that arrived too late; they are
    // corrected and do not accumulate.
    EXPECT_LT(wrong, compared / 10);
    EXPECT_LE(wrongLate, 10);
    // Shows that prediction was really exercised: many rollbacks, and on average more than one
    // tick rerun for each.
    EXPECT_GT(client.runner->stats().rollbacks, 100u);
    EXPECT_GT(client.runner->stats().resimulatedTicks, client.runner->stats().rollbacks);
    EXPECT_EQ(Words(client, id), Words(server, id));
    // Two bodies that never moved would also match, so the body must have left its starting point.
    EXPECT_GT(Vector2(server.runner->FindObject(id)->transform()->position()).magnitude(), 0.1f);
}

TEST_F(Prediction, AMispredictionAgainstAWallIsCorrected) {
    net.SetConditions({0.1, 0.02, 0.05});
    auto& server = PhysicsPeer("Server");
    auto& client = PhysicsPeer("Client");
    Wall(server, 3.0f);  // a wall the client does not know of
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    input.make = [](int32_t) { return MoveInput{1.0f, 0, 0, 0, 0}; };
    StartClientWithInput(client);
    NetworkId id =
        server.runner->Spawn("Mover", {}, Quaternion::identity(), client.runner->localPlayer())->id();
    // The largest x over all frames is kept because each correction pulls the client back, and its
    // final position alone would not show that it overran.
    float furthest = 0;
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        if (NetworkObject* o = client.runner->FindObject(id))
            furthest = std::max(furthest, o->transform()->position().x);
    }
    float serverX = server.runner->FindObject(id)->transform()->position().x;
    float clientX = client.runner->FindObject(id)->transform()->position().x;
    EXPECT_LT(serverX, 2.5f + 0.05f);  // stopped by the wall
    EXPECT_GT(furthest, 2.6f);         // the client ran into where the wall is
    // Every frame the client restarts from the authority's state, so it is
    // never more than its lead of prediction past the wall.
    EXPECT_LT(clientX - serverX, 1.5f);
    // Without a push the client no longer predicts its way into a wall it does not have, so its
    // body settles on the server's state and the two can be compared exactly.
    input.make = [](int32_t) { return MoveInput{}; };
    Frames(180);
    EXPECT_EQ(Words(client, id), Words(server, id));
}

TEST_F(Prediction, TickEventsFireOnceAndChangeCallbacksNeverInResimulation) {
    net.SetConditions({0.1, 0.02, 0.05});
    auto& server = PhysicsPeer("Server");
    auto& owner = PhysicsPeer("Owner");
    auto& other = PhysicsPeer("Other");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    input.make = [](int32_t) { return MoveInput{}; };
    StartClientWithInput(owner);
    ASSERT_TRUE(Start(other, GameMode::Client).ok);
    NetworkObject* alarm =
        server.runner->Spawn("Alarm", {}, Quaternion::identity(), owner.runner->localPlayer(),
                             [&](NetworkRunner& r, NetworkObject& o) {
                                 // The due tick is about 200 frames away, while the link changes
                                 // after 60 and again after 180. It therefore falls shortly after
                                 // the second change, when the clients' clocks may still be
                                 // correcting.
                                 o.GetComponent<Alarm>()->_network_dueTick = r.tick() + 200;
                             });
    NetworkId id = alarm->id();
    Frames(60);
    net.SetConditions({0.2, 0.04, 0.05});  // the clients' clocks correct
    Frames(120);
    net.SetConditions({0.1, 0.02, 0.05});
    Frames(120);
    // Each peer has its own Alarm instance under the same id, so the counters are separate for
    // each peer.
    for (Peer* p : {&server, &owner, &other}) {
        Alarm* a = p->runner->FindObject(id)->GetComponent<Alarm>();
        EXPECT_EQ(a->fired, 1) << p->scene->name();
        EXPECT_EQ(a->callbacksInResimulation, 0) << p->scene->name();
        // Without many callbacks the zero for resimulation would prove nothing.
        EXPECT_GT(a->callbacks, 100) << p->scene->name();
    }
    EXPECT_GT(owner.runner->stats().resimulatedTicks, 0u);
}

TEST_F(Prediction, PredictedSpawnsAreMatchedReusedInResimulationOrDropped) {
    net.SetConditions({0.1, 0.02, 0.05});
    auto& server = PhysicsPeer("Server");
    auto& client = PhysicsPeer("Client");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    std::vector<int32_t> fireTicks;
    input.make = [&](int32_t t) {
        // Fires in exactly the listed ticks. The list is filled later, through the captured
        // reference, once the client's tick is known.
        bool fire = std::find(fireTicks.begin(), fireTicks.end(), t) != fireTicks.end();
        return MoveInput{0, 0, fire ? 1 : 0, 0, 0};
    };
    StartClientWithInput(client);
    NetworkObject* mover =
        server.runner->Spawn("Mover", {}, Quaternion::identity(), client.runner->localPlayer());
    NetworkId moverId = mover->id();
    Frames(60);
    // Ten ticks ahead, so the client has not yet made input for them. Being 30 apart, the two
    // ticks also give different low bytes and so different keys: 300 gives 44 and 330 gives 74.
    int32_t t1 = client.runner->tick() + 10, t2 = t1 + 30;
    fireTicks = {t1, t2};
    auto player = static_cast<uint8_t>(client.runner->localPlayer().raw);
    uint32_t kept = NetworkObjectPredictionKey(static_cast<uint8_t>(t1), player).value();
    uint32_t refused = NetworkObjectPredictionKey(static_cast<uint8_t>(t2), player).value();
    // Only the first key is allowed. The second stays absent from the map, which the server reads
    // as a refusal.
    g_serverMakesShot[kept] = true;

    NetworkObject* predictedShot = nullptr;
    NetworkId idBefore = 0;
    // Stops at the first frame that shows the shot, while it is still a prediction: the server's
    // answer needs a trip in each direction over the slow link.
    for (int i = 0; i < 30 && !predictedShot; ++i) {
        Frames(1);
        auto& shots = client.runner->FindObject(moverId)->GetComponent<Mover>()->shots;
        if (shots.contains(kept)) {
            predictedShot = *shots[kept].begin();
            idBefore = predictedShot->id();
        }
    }
    ASSERT_NE(predictedShot, nullptr);
    EXPECT_TRUE(predictedShot->isPredictedSpawn());
    // The provisional id has its top bit set. It is kept in `idBefore` because matching gives the
    // object another id.
    EXPECT_GE(idBefore, 0x80000000u);
    EXPECT_EQ(client.runner->FindObject(idBefore), predictedShot);
    // A handle and not a raw pointer, because this object is expected to be destroyed when the
    // prediction is dropped, and the check at the end must still be able to ask about it.
    Handle<NetworkObject> refusedShot;
    bool seenRefused = false;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        auto& shots = client.runner->FindObject(moverId)->GetComponent<Mover>()->shots;
        if (!seenRefused && shots.contains(refused)) {
            seenRefused = true;
            refusedShot = *shots[refused].begin();
            EXPECT_TRUE(refusedShot->isPredictedSpawn());
        }
    }
    EXPECT_TRUE(seenRefused);
    Mover* clientMover = client.runner->FindObject(moverId)->GetComponent<Mover>();
    // Resimulated ticks asked again and got the same instance.
    EXPECT_EQ(clientMover->shots[kept].size(), 1u);
    EXPECT_EQ(clientMover->shots[refused].size(), 1u);
    EXPECT_GT(client.runner->stats().resimulatedTicks, 0u);
    // Matched: the authority's id, no longer only a prediction.
    Mover* serverMover = server.runner->FindObject(moverId)->GetComponent<Mover>();
    ASSERT_EQ(serverMover->shots[kept].size(), 1u);
    NetworkId serverId = (*serverMover->shots[kept].begin())->id();
    EXPECT_FALSE(predictedShot->isPredictedSpawn());
    // Same pointer, new id: a match renames the predicted instance instead of replacing it, so
    // references held by game code stay good.
    EXPECT_EQ(predictedShot->id(), serverId);
    EXPECT_EQ(client.runner->FindObject(serverId), predictedShot);
    EXPECT_EQ(client.runner->FindObject(idBefore), nullptr);
    // Dropped: the server never made it.
    EXPECT_TRUE(serverMover->shots[refused].empty());
    EXPECT_FALSE(refusedShot && refusedShot->IsSpawned());
    EXPECT_EQ(client.runner->stats().predictedSpawnsMatched, 1u);
    EXPECT_EQ(client.runner->stats().predictedSpawnsDropped, 1u);
    // Both sides end with the mover and the one confirmed shot; a leftover prediction or a
    // duplicate would make the counts differ.
    EXPECT_EQ(client.runner->objects().size(), server.runner->objects().size());
}

TEST_F(Prediction, TemplatesSpawnByTheirIdentity) {
    auto& server = PhysicsPeer("Server");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    NetworkTemplateId id = NetworkTemplateId::FromName("Alarm");
    EXPECT_EQ(id, NetworkTemplateId::FromName("Alarm"));
    EXPECT_NE(id, NetworkTemplateId::FromName("Alarm2"));
    EXPECT_TRUE(id.IsValid());
    // Peers and builds must agree on it: pinned.
    EXPECT_EQ(id.ToString(), "1a616378-cbbd-93cd-2939-f0010f7baee0");
    NetworkObject* o = server.runner->Spawn(id);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->templateName(), "Alarm");
    EXPECT_EQ(o->templateId(), id);
    ScopedLogCapture log;
    EXPECT_EQ(server.runner->Spawn(NetworkTemplateId::FromName("Nothing")), nullptr);
}

TEST_F(Prediction, AClientSpawnsOnlyWithAKeyAndInsideATick) {
    auto& server = PhysicsPeer("Server");
    auto& client = PhysicsPeer("Client");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    ASSERT_TRUE(Start(client, GameMode::Client).ok);
    ScopedLogCapture log;
    EXPECT_EQ(client.runner->Spawn("Shot"), nullptr);
    // This call has a key but comes from the test body between frames, outside a tick, and is
    // refused for that reason.
    EXPECT_EQ(client.runner->Spawn("Shot", {}, Quaternion::identity(), PlayerRef::None(), {},
                                   NetworkObjectPredictionKey(7u)),
              nullptr);
    EXPECT_TRUE(client.runner->objects().empty());
}

TEST_F(Prediction, LagCompensatedOverlapHitsWhereTheShooterSawTheTarget) {
    net.SetConditions({0.1, 0.02, 0.05});
    auto& server = PhysicsPeer("Server");
    auto& client = PhysicsPeer("Client");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    // Zero stands for "not spawned yet". The input lambda already runs while the client starts,
    // and later the object may still be on its way, so both cases give input without a shot.
    NetworkId targetId = 0;
    bool fire = false;
    input.make = [&](int32_t) {
        MoveInput in;
        NetworkObject* target = targetId ? client.runner->FindObject(targetId) : nullptr;
        if (fire && target) {
            // Aim at the target as this client draws it.
            Vector2 seen = target->GetComponent<NetworkTransform>()->renderPosition();
            in = MoveInput{0, 0, 2, seen.x, seen.y};
        }
        return in;
    };
    StartClientWithInput(client);
    NetworkObject* mover =
        server.runner->Spawn("Mover", {0, 5, 0}, Quaternion::identity(), client.runner->localPlayer());
    // Starts at x = -20 and gains 0.25 a tick, so it is still moving past x = 0 when the shots are
    // fired. The mover stands at y = 5, off its path.
    NetworkObject* target = server.runner->Spawn("Target", {-20, 0, 0});
    targetId = target->id();
    Frames(60);
    fire = true;
    Frames(40);
    Mover* m = mover->GetComponent<Mover>();
    EXPECT_EQ(m->lagHits, 1);
    EXPECT_EQ(m->lastRoot, target->GetComponent<HitboxRoot>());
    // The shot aims at an old picture and then travels to the server. At 60 ticks a second, 100 ms
    // alone is 6 ticks or 1.5 units, well beyond the 0.6 at which sphere and query still touch.
    EXPECT_EQ(m->presentHits, 0);  // where it is now, it has long moved on
    // Proxies are drawn in the past, between two snapshots.
    InterpolationView v = client.runner->proxyView();
    EXPECT_LE(v.fromTick, v.toTick);
    EXPECT_LT(v.toTick, server.runner->tick());
    // The client predicts its own mover ahead of the server but draws the target from received
    // snapshots, so the proxy's time must be the earlier of the two.
    EXPECT_LT(client.runner->GetFloatTick(*client.runner->FindObject(targetId)),
              client.runner->GetFloatTick(*client.runner->FindObject(mover->id())));
}

TEST_F(Prediction, PresentOverlapsFollowEveryMoveOffsetActivationAndSpawnBetweenQueries) {
    auto& server = MakePeer("Server");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    Template("Still", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<HitboxRoot>();
        root.AddComponent<Hitbox>();
    });
    NetworkObject* a = server.runner->Spawn("Still", {0, 0, 0});
    Frames(1);
    std::vector<LagCompensatedHit> hits;
    auto at = [&](float x) {
        return server.runner->lagCompensation().OverlapSphere({x, 0, 0}, 0.1f, PlayerRef::None(), hits);
    };
    EXPECT_EQ(at(0), 1);
    // Moved, offset, switched off and on, another spawned: each seen at once,
    // with no tick in between.
    a->transform()->SetPosition({3, 0, 0});
    EXPECT_EQ(at(0), 0);
    EXPECT_EQ(at(3), 1);
    // The offset adds to the object's position: 3 + 2 puts the box at 5, and the old place must be
    // empty at once.
    a->GetComponent<Hitbox>()->offset = {2, 0, 0};
    EXPECT_EQ(at(3), 0);
    EXPECT_EQ(at(5), 1);
    a->GetComponent<Hitbox>()->SetEnabled(false);
    EXPECT_EQ(at(5), 0);
    a->GetComponent<Hitbox>()->SetEnabled(true);
    EXPECT_EQ(at(5), 1);
    NetworkObject* b = server.runner->Spawn("Still", {-4, 0, 0});
    EXPECT_EQ(at(-4), 1);
    server.runner->Despawn(b);
    EXPECT_EQ(at(-4), 0);
}

TEST_F(Prediction, TransformsDrawBetweenSnapshotsTeleportAndAnimatorsReplicate) {
    // No jitter and no loss here, so the bounds on the drawn positions below hold without
    // allowance for late or missing snapshots.
    net.SetConditions({0.05, 0.0, 0.0});
    auto& server = PhysicsPeer("Server");
    auto& client = PhysicsPeer("Client");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    ASSERT_TRUE(Start(client, GameMode::Client).ok);
    NetworkObject* puppet = server.runner->Spawn("Puppet");
    NetworkId id = puppet->id();
    Frames(30);
    auto* sa = puppet->GetComponent<animation::Animator>();
    sa->SetFloat("speed", 2.5f);
    sa->SetInteger("weapon", 3);
    // Raised through the NetworkAnimator, while the two parameters above are set on the Animator
    // itself and picked up from there.
    puppet->GetComponent<NetworkAnimator>()->SetTrigger("Hit");
    // Walks one unit a tick for a while.
    std::vector<float> drawn;
    for (int i = 0; i < 30; ++i) {
        puppet->transform()->SetPosition({static_cast<float>(i), 0, 0});
        Frames(1);
        drawn.push_back(client.runner->FindObject(id)->GetComponent<NetworkTransform>()->renderPosition().x);
    }
    NetworkObject* proxy = client.runner->FindObject(id);
    Transform* visual = proxy->GetComponent<NetworkTransform>()->interpolationTarget();
    EXPECT_FLOAT_EQ(visual->position().x, drawn.back());
    auto* ca = proxy->GetComponent<animation::Animator>();
    EXPECT_FLOAT_EQ(ca->GetFloat("speed"), 2.5f);
    EXPECT_EQ(ca->GetInteger("weapon"), 3);
    EXPECT_TRUE(ca->GetBool("Hit"));
    // The trigger is cleared by hand on the client. If later snapshots raised it again, it would
    // be set once more after the ten frames.
    ca->ResetTrigger("Hit");
    Frames(10);
    EXPECT_FALSE(ca->GetBool("Hit"));  // one raise, one trigger
    // Drawn behind the authority, never past it, and moving on smoothly.
    EXPECT_LT(drawn.back(), 29.0f);
    // The authority ended at 29, one unit a frame, so a drawn value above 15 means the client lags
    // by less than 14 frames.
    EXPECT_GT(drawn.back(), 15.0f);
    for (size_t i = 1; i < drawn.size(); ++i) EXPECT_LE(drawn[i] - drawn[i - 1], 2.0f) << i;
    // A teleport is drawn as a jump.
    Frames(30);
    puppet->GetComponent<NetworkTransform>()->Teleport({500.0f, 0.0f});
    // The 30 frames before the teleport let the drawn position catch up with the resting
    // authority, so `before` is a settled value.
    float before = visual->position().x;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        float x = visual->position().x;
        // Each frame must show the old place or the new one. A blend between the two, such as 264
        // halfway from 29 to 500, would fail.
        EXPECT_TRUE(std::abs(x - before) < 0.01f || std::abs(x - 500.0f) < 0.01f) << x;
    }
    EXPECT_NEAR(visual->position().x, 500.0f, 0.01f);
}

TEST_F(Prediction, OverTheLossyLinkCallsFollowSpawnsAndLateJoinersGetTheFullState) {
    net.SetConditions({0.1, 0.02, 0.05});
    auto& server = PhysicsPeer("Server");
    auto& first = PhysicsPeer("First");
    auto& late = PhysicsPeer("Late");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    ASSERT_TRUE(Start(first, GameMode::Client).ok);
    NetworkObject* a = server.runner->Spawn("Alarm");
    // Called right after the spawn, with no frame in between, so the call and the spawn travel
    // close together and loss or jitter could swap them.
    a->GetComponent<Alarm>()->RPC_Hello(1);
    NetworkObject* b = server.runner->Spawn("Target", {2, 3, 0});
    Frames(120);
    ASSERT_TRUE(Start(late, GameMode::Client).ok);
    Frames(1);
    // Checked one frame after the start completed: the late joiner must already hold both objects,
    // though they were spawned long before it came.
    EXPECT_EQ(late.runner->objects().size(), server.runner->objects().size());
    Frames(60);
    // The server's own run and the first client's; the late joiner was not there.
    EXPECT_EQ(g_events, (std::vector<std::string>{"hello after spawn 1", "hello after spawn 1"}));
    // The proxy follows the authority's moving state.
    EXPECT_NEAR(late.runner->FindObject(b->id())->GetComponent<NetworkTransform>()->_network_position.Get().x,
                b->GetComponent<NetworkTransform>()->_network_position.Get().x, 0.25f * 30);
}

}  // namespace
