/*
 * Runs whole sessions of network runners in one process, over a simulated network, and checks what
 * each peer sees of spawns, property changes, remote calls, inputs, lobby lists and shutdowns. A
 * test makes peers, starts them in a mode, acts on one of them and then runs frames so that
 * messages can travel before it checks the others. The test behaviours write each event as a line
 * of text into a global log keyed by runner, which lets one process tell the peers apart and
 * compare order as well as content. That log is shared by the tests, so the fixture empties it
 * before each one. What a call does before any frame runs is checked straight after the call,
 * which separates local effects from those that crossed the network.
 */
#include <functional>
#include <map>
#include <memory>

#include "NetTestKit.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/Networked.h"
#include "platform/net/Protocol.h"
#include "platform/net/Rpc.h"
#include "platform/net/Wire.h"
#include "platform/net/WireCounters.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;

namespace {

// Event lines per runner, in the order they happened. Looking up a runner with operator[] adds an
// empty list, so a peer that logged nothing compares equal to an empty vector.
std::map<const NetworkRunner*, std::vector<std::string>> g_seen;
// The forward ticks of the Box that despawned last. It is a copy, so it can still be read when
// that Box is gone; each further despawn overwrites it, on whichever peer it happens.
std::vector<int32_t> g_ticksAtDespawn;

// The input payload of these tests. Carrying the tick it was made for lets the receiver tell a
// fresh input from an older one that was used again.
struct InputRecord {
    int32_t tick = 0;
    int32_t buttons = 0;
};

class Box : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Box)
    Networked<int32_t> _network_hp{this, "_network_hp", 100};
    // The remote calls below differ in who may call and who runs them, so a test can provoke both
    // delivery and refusal by choosing the peer that calls. Each handler only logs, which makes
    // the order of arrival visible.
    Rpc<int32_t> RPC_ToAll{this, "RPC_ToAll", RpcSources::StateAuthority, RpcTargets::All,
                           [this](const RpcInfo& i, int32_t v) { Note("ToAll", i, std::to_string(v)); }};
    Rpc<int32_t> RPC_ToServer{
        this, "RPC_ToServer", RpcSources::InputAuthority, RpcTargets::StateAuthority,
        [this](const RpcInfo& i, int32_t v) { Note("ToServer", i, std::to_string(v)); }};
    Rpc<std::string> RPC_AnyToAll{this, "RPC_AnyToAll", RpcSources::All, RpcTargets::All,
                                  [this](const RpcInfo& i, const std::string& v) { Note("AnyToAll", i, v); }};
    // Declared for all targets like RPC_ToAll, but the test calls it through InvokeOn, which
    // narrows one call to a single player.
    Rpc<int32_t> RPC_Notify{this, "RPC_Notify", RpcSources::StateAuthority, RpcTargets::All,
                            [this](const RpcInfo& i, int32_t v) { Note("Notify", i, std::to_string(v)); }};

    // Filled only where this Box has state authority, and only on forward ticks for which an input
    // was found.
    std::vector<std::pair<int32_t, int32_t>> inputs;  // (tick, tick the input was made for)
    // Forward ticks this copy has simulated, oldest first. Without gaps or repeats, each entry is
    // one more than the entry before it.
    std::vector<int32_t> ticks;

    Box() {
        // The handler asks for the runner when it is raised, not here: during construction the
        // object does not belong to a session yet.
        _network_hp.OnChanged([this](int32_t before, int32_t after) {
            Seen().push_back("hp " + std::to_string(before) + ">" + std::to_string(after));
        });
    }
    std::vector<std::string>& Seen() { return g_seen[runner()]; }

protected:
    // Logs the value as it stands at spawn, so a write made in the spawn callback shows here as
    // the initial state (50 instead of the default 100) and not as a change.
    void Spawned() override { Seen().push_back("spawned hp=" + std::to_string(_network_hp.Get())); }
    // Logs under the runner passed in, so the line lands in the right list without relying on the
    // behaviour's own link to its runner during teardown.
    void Despawned(NetworkRunner& r, bool hasState) override {
        g_seen[&r].push_back(std::string("despawned ") + (hasState ? "with state" : "without state"));
        g_ticksAtDespawn = ticks;
    }
    void FixedUpdateNetwork() override {
        // Without this return a tick that is simulated again would be listed twice, and the test
        // for consecutive ticks would fail on the client.
        if (!runner()->isForward()) return;  // the client's rollbacks run ticks again
        ticks.push_back(runner()->tick());
        InputRecord in;
        // The input is looked up by the player with input authority, but only on the state
        // authority. If there is none for this tick, nothing is recorded, so the length of the
        // list also counts the ticks that had an input.
        if (HasStateAuthority() && runner()->TryGetInput(inputAuthority(), in))
            inputs.emplace_back(runner()->tick(), in.tick);
    }

private:
    // Builds lines such as "ToAll 5 from 0 local": name, argument, raw number of the calling
    // player, and "local" only when the caller runs its own call. The tests compare these strings
    // whole, so a change of format breaks them.
    void Note(const char* what, const RpcInfo& info, const std::string& v) {
        Seen().push_back(std::string(what) + " " + v + " from " + std::to_string(info.source.raw) +
                         (info.isInvokeLocal ? " local" : ""));
    }
};

// Placed in a scene by hand instead of spawned from a template. It has no isForward check, so
// localTicks also counts ticks that a client runs again and is no measure of elapsed ticks.
class Countdown : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Countdown)
    Networked<int32_t> _network_count{this, "_network_count"};
    Rpc<int32_t> RPC_Hello{
        this, "RPC_Hello", RpcSources::StateAuthority, RpcTargets::All,
        [this](const RpcInfo&, int32_t v) { g_seen[runner()].push_back("hello " + std::to_string(v)); }};
    int localTicks = 0;
    // Lets FixedUpdateNetwork run on a client that has no authority over the object; the test
    // relies on it when it expects localTicks to grow there.
    bool SimulateOnProxies() const override { return true; }

protected:
    void FixedUpdateNetwork() override {
        ++localTicks;
        // Only the authority counts up, so a value above zero on a client must have come over the
        // network.
        if (HasStateAuthority()) _network_count = _network_count + 1;
    }
};

// Supplies an input record stamped with the tick it is made for.
struct FixedInputSource : RunnerCallbacks {
    // Called on the peer that provides input. runner.tick() is here the tick the input is meant
    // for, which the server later compares with the tick it uses it in.
    void OnInput(NetworkRunner& runner, NetworkInput& input) override {
        input.Set(InputRecord{runner.tick(), 7});
    }
};

// A remote call bound to no object. The caller therefore passes its runner as the first argument,
// and the handler receives the runner it arrived on, which picks the right list in the log.
StaticRpc<int32_t> g_choice{
    "Tests.RPC_SelectDialogChoice", RpcSources::All, RpcTargets::All,
    [](NetworkRunner& r, const RpcInfo& i, int32_t v) {
        g_seen[&r].push_back("choice " + std::to_string(v) + " from " + std::to_string(i.source.raw));
    }};

struct Runners : NetFixture {
    Runners() {
        // The log is keyed by address and outlives a fixture. A runner in a later test may get the
        // address of an earlier one and would otherwise start with its lines.
        g_seen.clear();
        // Registers the recipe behind Spawn("Box"). Each peer builds its own instance from it, so
        // the peers share state only through the network.
        Template("Box", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<Box>();
        });
    }
    // Finds the copy of an object that belongs to one peer, or null if that runner does not know
    // the id, as before a spawn arrives or after a despawn.
    static Box* BoxOf(NetworkRunner* r, NetworkId id) {
        NetworkObject* o = r->FindObject(id);
        return o ? o->GetComponent<Box>() : nullptr;
    }
    // The start order fixes the player numbers the tests use: the host is itself a player and
    // takes index 0, then the clients get 1 and 2.
    std::tuple<Peer*, Peer*, Peer*> HostAndTwoClients() {
        Peer& host = MakePeer("Host");
        Peer& c1 = MakePeer("C1");
        Peer& c2 = MakePeer("C2");
        EXPECT_TRUE(Start(host, GameMode::Host).ok);
        EXPECT_TRUE(Start(c1, GameMode::Client).ok);
        EXPECT_TRUE(Start(c2, GameMode::Client).ok);
        return {&host, &c1, &c2};
    }
    static std::vector<std::string>& Seen(Peer& p) { return g_seen[p.runner.Get()]; }
    // Matches a whole line, not a part of one: "hello 4" does not match "hello 4 local".
    static bool Has(Peer& p, const std::string& s) {
        auto& v = g_seen[p.runner.Get()];
        return std::find(v.begin(), v.end(), s) != v.end();
    }
};

}  // namespace

TEST_F(Runners, SpawnsStateAndDespawnsReachEveryPeer) {
    auto [hostPtr, c1Ptr, c2Ptr] = HostAndTwoClients();
    ASSERT_FALSE(HasFatalFailure());
    Peer &host = *hostPtr, &c1 = *c1Ptr, &c2 = *c2Ptr;
    EXPECT_EQ(c1.runner->localPlayer(), PlayerRef::FromIndex(1));
    EXPECT_EQ(c2.runner->localPlayer(), PlayerRef::FromIndex(2));

    // The callback runs before the object counts as spawned, so hp is already 50 when Spawned logs
    // it. The exact list checked below holds no "hp 100>50" line on either client.
    NetworkObject* obj =
        host.runner->Spawn("Box", {1, 2, 0}, Quaternion::identity(), PlayerRef::FromIndex(1),
                           [](NetworkRunner&, NetworkObject& o) { o.GetComponent<Box>()->_network_hp = 50; });
    ASSERT_NE(obj, nullptr);
    Frames(3);
    for (Peer* p : {&c1, &c2}) {
        Box* b = BoxOf(p->runner, obj->id());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->_network_hp.Get(), 50) << "writes before spawn are every peer's initial state";
        EXPECT_EQ(b->transform()->position(), Vector3(1, 2, 0));
        EXPECT_EQ(b->object()->inputAuthority(), PlayerRef::FromIndex(1));
        EXPECT_EQ(Seen(*p), (std::vector<std::string>{"spawned hp=50"}));
    }
    EXPECT_TRUE(BoxOf(c1.runner, obj->id())->HasInputAuthority());
    Box* found = nullptr;
    // The reference is built from the host's instance, yet it resolves to the instance c2 made for
    // itself. It identifies the behaviour, not a memory address.
    ASSERT_TRUE(c2.runner->TryFindBehaviour(NetworkBehaviourRef<Box>(obj->GetComponent<Box>()), found));
    EXPECT_EQ(found, BoxOf(c2.runner, obj->id())) << "a behaviour reference resolves on every peer";
    EXPECT_TRUE(BoxOf(c2.runner, obj->id())->IsProxy());
    EXPECT_EQ(c1.runner->Spawn("Box"), nullptr) << "a client may not spawn";

    obj->GetComponent<Box>()->_network_hp = 75;  // outside a tick, on the authority
    Frames(3);
    for (Peer* p : {&host, &c1, &c2}) {
        // The count must be exactly one on the host as well: the writer hears its own change
        // through the same callback as the peers that receive it.
        EXPECT_EQ(std::count(Seen(*p).begin(), Seen(*p).end(), "hp 50>75"), 1) << p->scene->name();
        EXPECT_EQ(BoxOf(p->runner, obj->id())->_network_hp.Get(), 75);
    }
    // c2 has neither state nor input authority. Its write changes only its own copy, and the
    // authority's value 75 is back within the next frames.
    BoxOf(c2.runner, obj->id())->_network_hp = 1;
    Frames(3);
    EXPECT_EQ(BoxOf(c2.runner, obj->id())->_network_hp.Get(), 75) << "a proxy's write does not last";

    // Taken before the despawn, since obj must not be used after it.
    NetworkId id = obj->id();
    host.runner->Despawn(obj);
    Frames(3);
    for (Peer* p : {&host, &c1, &c2}) {
        EXPECT_EQ(p->runner->FindObject(id), nullptr);
        EXPECT_EQ(Seen(*p).back(), "despawned with state");
    }
}

TEST_F(Runners, PlayersJoinAndLeaveWithCallbacksInOrder) {
    auto& server = MakePeer("Server");
    auto& c1 = MakePeer("C1");
    auto& c2 = MakePeer("C2");
    auto args = Args(server, GameMode::Server);
    // Only the server asks for 30. The client never sets a rate, so reading 30 there shows that it
    // took over the session's.
    args.tickRate = 30;
    ASSERT_TRUE(Start(server, args).ok);
    EXPECT_TRUE(server.runner->isServer());
    EXPECT_FALSE(server.runner->isPlayer());
    ASSERT_TRUE(Start(c1, GameMode::Client).ok);
    EXPECT_EQ(c1.runner->tickRate(), 30) << "the session's tick rate holds on every peer";
    ASSERT_TRUE(Start(c2, GameMode::Client).ok);
    Frames(2);
    // A dedicated server is no player, so the first client gets index 0 here, whereas under a host
    // it gets 1.
    EXPECT_EQ(server.runner->activePlayers(),
              (std::vector<PlayerRef>{PlayerRef::FromIndex(0), PlayerRef::FromIndex(1)}));
    EXPECT_EQ(c1.runner->sessionInfo().playerCount, 2);

    // The shutdown completes inside the call; no frame has to run before the task is done.
    auto stop = c1.runner->Shutdown();
    EXPECT_TRUE(stop.IsCompleted());
    Frames(3);
    EXPECT_EQ(server.recorder->events, (std::vector<std::string>{"joined 0", "joined 1", "left 0"}));
    EXPECT_EQ(c1.recorder->events,
              (std::vector<std::string>{"connected", "joined 0", "joined 1", "shutdown Ok"}));
    // A late joiner is told of the players already present and then of itself, so c2 hears "joined
    // 0" although that player came before it.
    EXPECT_EQ(c2.recorder->events, (std::vector<std::string>{"connected", "joined 0", "joined 1", "left 0"}));
    // The player who stays keeps index 1; indices do not move up when a lower one leaves.
    EXPECT_EQ(server.runner->activePlayers(), (std::vector<PlayerRef>{PlayerRef::FromIndex(1)}));
}

// Callbacks that a callback adds or removes while the runner raises an
// event: the removed one hears nothing more, even later in the same raise;
// the added one hears from the next event on; the same for a few targets
// and for many.
TEST_F(Runners, CallbacksAddedOrRemovedDuringARaiseCountFromTheNextEvent) {
    struct Joins final : RunnerCallbacks {
        std::function<void()> onJoin;
        void OnPlayerJoined(NetworkRunner&, PlayerRef) override { onJoin(); }
    };
    for (int count : {3, 20}) {
        SCOPED_TRACE(count);
        // The peers of the first round are still running in the second, and two sessions may not
        // share a name, so each round gets its own room.
        const std::string room = "Room" + std::to_string(count);
        auto& server = MakePeer("Server" + room);
        auto& c1 = MakePeer("First" + room);
        auto& c2 = MakePeer("Second" + room);
        std::vector<std::unique_ptr<Joins>> targets;
        // One slot more than the targets registered at first: the last belongs to the target that
        // is added during a raise.
        std::vector<int> heard(static_cast<size_t>(count) + 1, 0);
        for (int i = 0; i <= count; ++i) {
            targets.push_back(std::make_unique<Joins>());
            targets.back()->onJoin = [&, i] {
                // Every target counts its call first. Only target 0, and only on its first call,
                // goes on to remove the last registered target and add the spare one.
                if (++heard[i] != 1 || i != 0) return;
                server.runner->RemoveCallbacks(targets[count - 1].get());
                server.runner->AddCallbacks(targets[count].get());
            };
        }
        // Stops before the spare target at index count, which gets in only through target 0.
        for (int i = 0; i < count; ++i) server.runner->AddCallbacks(targets[i].get());
        for (Peer* p : {&server, &c1, &c2}) {
            auto args = Args(*p, p == &server ? GameMode::Server : GameMode::Client);
            args.sessionName = room;
            ASSERT_TRUE(Start(*p, args).ok);
            Frames(2);
        }
        // Two clients join, so a target present throughout hears 2. The removed one is dropped
        // before its turn in the first raise and hears 0; the added one misses that raise and
        // hears 1. For a count of 3 the result is {2, 2, 0, 1}.
        std::vector<int> expected(static_cast<size_t>(count) + 1, 2);
        expected[count - 1] = 0;
        expected[count] = 1;
        EXPECT_EQ(heard, expected);
        // The targets die with this round while the server runner lives on, so it must not keep
        // pointers to them.
        for (auto& target : targets) server.runner->RemoveCallbacks(target.get());
    }
}

TEST_F(Runners, RemoteCallsFollowTheirDeclaredCallersAndTargets) {
    auto [hostPtr, c1Ptr, c2Ptr] = HostAndTwoClients();
    ASSERT_FALSE(HasFatalFailure());
    Peer &host = *hostPtr, &c1 = *c1Ptr, &c2 = *c2Ptr;
    NetworkObject* obj = host.runner->Spawn("Box", {}, Quaternion::identity(), PlayerRef::FromIndex(1));
    Frames(3);
    // Drops the "spawned" lines, so the exact lists below hold remote calls only.
    g_seen.clear();
    Box* hb = obj->GetComponent<Box>();
    Box* b1 = BoxOf(c1.runner, obj->id());
    Box* b2 = BoxOf(c2.runner, obj->id());

    // The host is both caller and target, so its own handler runs inside the call; the clients get
    // theirs when frames run.
    hb->RPC_ToAll(5);
    EXPECT_EQ(Seen(host), (std::vector<std::string>{"ToAll 5 from 0 local"}))
        << "a caller that is a target runs at once";
    // c1 has input authority, so it may call, but the only target is the state authority: the line
    // appears on the host and not on c1.
    b1->RPC_ToServer(7);
    b2->RPC_AnyToAll("hi");
    EXPECT_EQ(Seen(c2), (std::vector<std::string>{"AnyToAll hi from 2 local"}));
    {
        ScopedLogCapture log;
        b2->RPC_ToServer(8);  // c2 is no input authority of this object
        b1->RPC_ToAll(9);     // c1 is no state authority
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "Box.RPC_ToServer refused"));
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "Box.RPC_ToAll refused"));
        // Too long to send. The call is dropped as a whole, local run included: the list checked
        // for c2 below holds no line for it.
        b2->RPC_AnyToAll(std::string(70000, 'x'));
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Box.RPC_AnyToAll not sent"));
    }
    // Only player 2 gets it. The host and c1 lists show no "Notify" although the call is declared
    // for all.
    hb->RPC_Notify.InvokeOn(PlayerRef::FromIndex(2), 3);
    Frames(3);
    EXPECT_EQ(Seen(host),
              (std::vector<std::string>{"ToAll 5 from 0 local", "ToServer 7 from 1", "AnyToAll hi from 2"}));
    EXPECT_EQ(Seen(c1), (std::vector<std::string>{"ToAll 5 from 0", "AnyToAll hi from 2"}));
    EXPECT_EQ(Seen(c2),
              (std::vector<std::string>{"AnyToAll hi from 2 local", "ToAll 5 from 0", "Notify 3 from 0"}));
    // Of c2's calls only the one made without input authority counts as refused; the oversized one
    // is an error, not a refusal.
    EXPECT_EQ(c2.runner->stats().rpcsRefused, 1u);

    g_choice(c1.runner, 2);
    g_choice(nullptr, 1);  // argument error, logged, nothing sent
    Frames(3);
    for (Peer* p : {&host, &c1, &c2}) EXPECT_TRUE(Has(*p, "choice 2 from 1")) << p->scene->name();
}

TEST_F(Runners, RemoteCallsWaitUntilTheObjectExistsOnTheReceiver) {
    for (const char* name : {"Host", "C1"}) MakePeer(name);
    auto& host = *peers[0];
    auto& c1 = *peers[1];
    // Both peers must build the object with the same name and components, since a scene object has
    // no spawn message to carry its id: each peer works the number out for itself.
    auto addCounter = [](Scene* s) {
        auto* go = GameObject::Create("Counter", s);
        go->AddComponent<NetworkObject>();
        return go->AddComponent<Countdown>();
    };
    // The host's object is in its scene before the start, while the client's scene is still empty
    // when it joins.
    Countdown* hc = addCounter(host.scene);
    ASSERT_TRUE(Start(host, GameMode::Host).ok);
    ASSERT_TRUE(Start(c1, GameMode::Client).ok);
    // Sent while c1 has no such object. The call has to be kept on the client, neither lost nor
    // run without a target.
    hc->RPC_Hello(4);
    Frames(3);
    EXPECT_FALSE(Has(c1, "hello 4"));
    Countdown* cc = addCounter(c1.scene);  // the client's copy of the scene arrives later
    // A scene object that appears after the start must be registered by hand. Doing so also
    // delivers the waiting call at once: "hello 4" is checked with no frame in between.
    c1.runner->RegisterSceneObjects(c1.scene);
    EXPECT_EQ(cc->object()->id(), hc->object()->id()) << "scene objects are numbered alike on every peer";
    EXPECT_TRUE(Has(c1, "hello 4"));
    Frames(10);
    EXPECT_GT(cc->localTicks, 0) << "behaviours that simulate on proxies tick on clients";
    EXPECT_GT(cc->_network_count.Get(), 0);
}

TEST_F(Runners, InputsReachTheAuthorityForTheirTick) {
    net.SetConditions({0.05, 0.01, 0.0});
    auto& server = MakePeer("Server");
    auto& c1 = MakePeer("C1");
    FixedInputSource source;
    // The source is set before the start, so it can provide input from the first tick.
    c1.runner->AddCallbacks(&source);
    c1.runner->SetProvideInput(true);
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    ASSERT_TRUE(Start(c1, GameMode::Client).ok);
    Box* box = server.runner->Spawn("Box", {}, Quaternion::identity(), c1.runner->localPlayer())
                   ->GetComponent<Box>();
    // Lets the client's clock settle first; the list is then cleared so that only steady running
    // is judged.
    Frames(120);
    box->inputs.clear();
    int missingBefore = server.recorder->missing;
    Frames(60);
    // Sixty frames give sixty ticks, each with an input. As a reused input would also be recorded,
    // the loop below checks that each was made for its own tick.
    ASSERT_EQ(box->inputs.size(), 60u);
    for (auto& [tick, madeFor] : box->inputs) EXPECT_EQ(madeFor, tick);
    EXPECT_EQ(server.recorder->missing, missingBefore);
    EXPECT_GT(c1.runner->tick(), server.runner->tick()) << "the client runs ahead of the server";
    double rtt = server.runner->GetPlayerRtt(c1.runner->localPlayer());
    // Twice the 0.05 set above is 0.10, so the bounds leave 0.01 below that and 0.07 above it.
    EXPECT_GT(rtt, 0.09);
    EXPECT_LT(rtt, 0.17);

    // A short outage: the inputs are missing, and the last one stands in.
    net.SetPartitioned(c1.runner->localAddress(), true);
    Frames(20);
    net.SetPartitioned(c1.runner->localAddress(), false);
    EXPECT_GT(server.recorder->missing, missingBefore);
    // A copy, as the list keeps growing. During the outage a tick such as 200 may be paired with
    // an input made for 190, so the second number must be the smaller one.
    auto last = box->inputs.back();
    EXPECT_LT(last.second, last.first);
    Frames(120);
    EXPECT_EQ(box->inputs.back().second, box->inputs.back().first);
    // The source is local to the test while the runner belongs to the fixture and lives longer.
    c1.runner->RemoveCallbacks(&source);
}

TEST_F(Runners, EveryTickNumberIsSimulatedOnceWhileTheClockIsCorrected) {
    net.SetConditions({0.02, 0.0, 0.0});
    auto& server = MakePeer("Server");
    auto& c1 = MakePeer("C1");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    ASSERT_TRUE(Start(c1, GameMode::Client).ok);
    // With input authority c1's copy is no proxy, and c1 is expected to simulate it; the check
    // below needs ticks from both peers.
    NetworkId id = server.runner->Spawn("Box", {}, Quaternion::identity(), c1.runner->localPlayer())->id();
    Frames(60);
    // Moves from a mild to a bad and then to a better network, so the client has to correct its
    // lead over the server in both directions.
    net.SetConditions({0.15, 0.03, 0.1});
    Frames(120);
    net.SetConditions({0.01, 0.0, 0.0});
    engine.RunFrames(30, 1.0 / 30.0);  // a slower frame rate too
    Frames(120);
    for (Peer* p : {&server, &c1}) {
        auto& ticks = BoxOf(p->runner, id)->ticks;
        ASSERT_FALSE(ticks.empty());
        // Compares neighbours only, so the peers may begin at different ticks: 10, 11, 12 passes,
        // while 10, 12 and 10, 10 fail.
        for (size_t i = 1; i < ticks.size(); ++i)
            ASSERT_EQ(ticks[i], ticks[i - 1] + 1) << p->scene->name() << " at " << i;
    }
    EXPECT_GT(c1.runner->tick(), server.runner->tick());
    // After the delay has dropped again, the client must also have given up the larger lead it
    // needed before.
    EXPECT_LT(c1.runner->tick(), server.runner->tick() + 10);
}

TEST_F(Runners, SessionListReachesTheLobbyAndPropertiesReachClients) {
    auto& server = MakePeer("Server");
    auto& lobby = MakePeer("Lobby");
    auto& c1 = MakePeer("C1");
    auto args = Args(server, GameMode::Server);
    args.sessionProperties = {{"map", 3}, {"mode", std::string("quick")}};
    ASSERT_TRUE(Start(server, args).ok);
    // This runner only joins the lobby. It starts no game and still receives lists.
    auto joined = lobby.runner->JoinSessionLobby(SessionLobby::ClientServer, "Lobby_0", &net);
    ASSERT_TRUE(joined.IsCompleted() && joined.Result().ok);
    Frames(1);
    ASSERT_FALSE(lobby.recorder->lists.empty());
    ASSERT_EQ(lobby.recorder->lists.back().size(), 1u);
    SessionInfo entry = lobby.recorder->lists.back()[0];
    EXPECT_EQ(entry.name, "Room");
    EXPECT_EQ(entry.region, "local");
    EXPECT_EQ(entry.maxPlayers, 4);
    // A dedicated server does not count as a player; the figure becomes 1 when c1 joins below.
    EXPECT_EQ(entry.playerCount, 0);
    // at() throws on a missing key and std::get on another type, so a property that lost its type
    // on the way fails the test too.
    EXPECT_EQ(std::get<int32_t>(entry.properties.at("map")), 3);
    EXPECT_EQ(std::get<std::string>(entry.properties.at("mode")), "quick");
    EXPECT_FALSE(c1.recorder->lists.size()) << "only runners in the lobby get lists";
    auto& sharedLobby = MakePeer("SharedLobby");
    ASSERT_TRUE(sharedLobby.runner->JoinSessionLobby(SessionLobby::Shared, {}, &net).Result().ok);
    Frames(1);
    ASSERT_FALSE(sharedLobby.recorder->lists.empty());
    EXPECT_TRUE(sharedLobby.recorder->lists.back().empty()) << "the shared lobby lists shared sessions only";

    ASSERT_TRUE(Start(c1, GameMode::Client).ok);
    Frames(2);
    EXPECT_EQ(lobby.recorder->lists.back()[0].playerCount, 1);
    EXPECT_FALSE(c1.runner->UpdateSessionProperties({{"InGame", 1}})) << "clients cannot change the session";
    // An update merges into the properties: "InGame" is added, and "map" from the start is still 3
    // in the check below.
    EXPECT_TRUE(server.runner->UpdateSessionProperties({{"InGame", 1}}));
    Frames(3);
    EXPECT_EQ(std::get<int32_t>(lobby.recorder->lists.back()[0].properties.at("InGame")), 1);
    EXPECT_EQ(std::get<int32_t>(c1.runner->sessionInfo().properties.at("InGame")), 1);
    EXPECT_EQ(std::get<int32_t>(c1.runner->sessionInfo().properties.at("map")), 3);

    // A server that drains hides its session: the list drops it, its players
    // are told, and it shows again when the server says so.
    EXPECT_FALSE(c1.runner->SetSessionVisible(false)) << "clients cannot hide the session";
    EXPECT_TRUE(server.runner->SetSessionVisible(false));
    Frames(3);
    EXPECT_TRUE(lobby.recorder->lists.back().empty());
    EXPECT_FALSE(c1.runner->sessionInfo().isVisible);
    EXPECT_TRUE(server.runner->SetSessionVisible(true));
    Frames(3);
    ASSERT_EQ(lobby.recorder->lists.back().size(), 1u);
    EXPECT_TRUE(c1.runner->sessionInfo().isVisible);

    server.runner->Shutdown();
    Frames(2);
    EXPECT_TRUE(lobby.recorder->lists.back().empty());
}

TEST_F(Runners, StartFailuresCarryTheirShutdownReason) {
    // One way a start can fail: setUp brings about the situation, then a new peer starts in the
    // given mode and must fail with the expected reason.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        GameMode mode;
        ShutdownReason expected;
        std::string message = {};          // a part of the error text, when it matters
        // The default stands for no counted refusal: the comparison below then expects every
        // figure to stay as it was.
        Refusal counted = Refusal::Count;  // the refusal the refusing side counts, if one refused
    };
    // The set-up functions return void, as ASSERT_TRUE needs, and a failed assertion inside leaves
    // only that function. In "session full" the limit is 1 and the host is a player, so the host
    // alone fills it.
    Case cases[] = {
        {"no such session", [] {}, GameMode::Client, ShutdownReason::GameNotFound},
        {"session full", [&] { ASSERT_TRUE(Start(MakePeer("H"), GameMode::Host, 1).ok); }, GameMode::Client,
         ShutdownReason::GameIsFull, "", Refusal::SessionFull},
        {"name taken", [&] { ASSERT_TRUE(Start(MakePeer("H"), GameMode::Host).ok); }, GameMode::Server,
         ShutdownReason::GameIdAlreadyExists, "a session named 'Room' already exists"},
        {"too many users",
         [&] {
             net.SetMaxConcurrentUsers(1);
             ASSERT_TRUE(Start(MakePeer("H"), GameMode::Host).ok);
         },
         GameMode::Client, ShutdownReason::MaxConcurrentUsersReached},
        {"directory unreachable", [&] { net.SetReachable(false); }, GameMode::Host,
         ShutdownReason::CloudTimeout},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        // The counters run on across cases, so only differences mean anything. Reading after setUp
        // leaves out whatever its own starts counted.
        const WireTotals before = WireCounters::Read();
        Peer& p = MakePeer("Joiner");
        StartGameResult r = Start(p, c.mode);
        // The operator's figures count the refusal by its reason, once.
        const WireTotals after = WireCounters::Read();
        for (size_t i = 0; i < after.refused.size(); ++i)
            EXPECT_EQ(after.refused[i] - before.refused[i], i == static_cast<size_t>(c.counted) ? 1u : 0u)
                << RefusalLabel(static_cast<Refusal>(i));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.shutdownReason, c.expected);
        EXPECT_FALSE(r.errorMessage.empty());
        EXPECT_NE(r.errorMessage.find(c.message), std::string::npos) << r.errorMessage;
        // The reason must come by both ways, in the returned result and through the shutdown
        // callback.
        EXPECT_TRUE(p.recorder->shutDown);
        EXPECT_EQ(p.recorder->shutdown, c.expected);
        // Ends each session, so its name and users are free for the next case. The list also holds
        // peers of earlier cases that are already shut down, hence the IsValid check.
        for (auto& peer : peers) {
            if (peer->runner && peer->runner->IsValid()) peer->runner->Shutdown();
        }
        Frames(2);
        // The settings belong to the network shared by all cases; left in place, one case's limit
        // would decide the next one's result.
        net.SetReachable(true);
        net.SetMaxConcurrentUsers(0);
    }
    // Failed starts must give their user back as well, otherwise the count would stay above zero.
    EXPECT_EQ(net.concurrentUsers(), 0);
}

TEST_F(Runners, LostConnectionsShutDownWithTheirReason) {
    // Pins the numeric values, so an entry inserted into or moved within the enum is noticed here.
    EXPECT_EQ(static_cast<int>(ShutdownReason::Error), 1);
    EXPECT_EQ(static_cast<int>(ShutdownReason::DisconnectedByServerLogic), 4);
    EXPECT_EQ(static_cast<int>(ShutdownReason::CloudTimeout), 14);
    EXPECT_EQ(static_cast<int>(ShutdownReason::ConnectionTimeout), 18);

    auto& host = MakePeer("Host");
    auto& kicked = MakePeer("Kicked");
    auto& timedOut = MakePeer("TimedOut");
    auto& stays = MakePeer("Stays");
    ASSERT_TRUE(Start(host, GameMode::Host).ok);
    for (Peer* p : {&kicked, &timedOut, &stays}) ASSERT_TRUE(Start(*p, GameMode::Client).ok);

    host.runner->Disconnect(kicked.runner->localPlayer());
    Frames(3);
    EXPECT_EQ(kicked.recorder->events.back(), "shutdown DisconnectedByServerLogic");
    // The second last event: the disconnect is raised before the shutdown, and both carry the same
    // reason.
    EXPECT_EQ(kicked.recorder->events[kicked.recorder->events.size() - 2],
              "disconnected DisconnectedByServerLogic");

    // Both ends of the cut connection get the short limit, since each has to notice the silence by
    // itself. The client that stays keeps a long one.
    timedOut.runner->SetConnectionTimeout(1.0);
    host.runner->SetConnectionTimeout(1.0);
    stays.runner->SetConnectionTimeout(30.0);
    // Cut one client off: everything to and from its endpoint is lost.
    net.SetPartitioned(timedOut.runner->localAddress(), true);
    Frames(90);
    EXPECT_EQ(timedOut.recorder->shutdown, ShutdownReason::ConnectionTimeout);
    // Players are numbered in start order: host 0, kicked 1, timedOut 2, stays 3. The host must
    // report the loss exactly once.
    EXPECT_EQ(std::count(host.recorder->events.begin(), host.recorder->events.end(), "left 2"), 1);

    host.runner->Shutdown();
    Frames(3);
    EXPECT_EQ(stays.recorder->shutdown, ShutdownReason::DisconnectedByServerLogic);
    EXPECT_EQ(host.recorder->shutdown, ShutdownReason::Ok);
}

TEST_F(Runners, SinglePlayerRunsWithoutConnections) {
    auto& p = MakePeer("Solo");
    ASSERT_TRUE(Start(p, GameMode::Single).ok);
    EXPECT_TRUE(p.runner->isServer());
    EXPECT_TRUE(p.runner->isPlayer());
    EXPECT_EQ(p.runner->localPlayer(), PlayerRef::FromIndex(0));
    EXPECT_EQ(p.recorder->events, (std::vector<std::string>{"joined 0"}));
    Box* b = p.runner->Spawn("Box", {}, Quaternion::identity(), p.runner->localPlayer())->GetComponent<Box>();
    // The only runner is state authority, input authority and target at once, so both calls run
    // inside the call and no frame is needed.
    b->RPC_ToAll(1);
    b->RPC_ToServer(2);
    EXPECT_EQ(Seen(p), (std::vector<std::string>{"spawned hp=100", "ToAll 1 from 0 local",
                                                 "ToServer 2 from 0 local"}));
    Frames(10);
    int32_t t = p.runner->tick();
    EXPECT_GE(t, 9);
    p.runner->SetSimulationPaused(true);
    Frames(10);
    EXPECT_EQ(p.runner->tick(), t);
    p.runner->SetSimulationPaused(false);
    Frames(1);
    // Exactly one tick more: the ten paused frames are not caught up afterwards.
    EXPECT_EQ(p.runner->tick(), t + 1);
}

TEST_F(Runners, SharedModeGivesEachClientItsOwnObjects) {
    auto& a = MakePeer("A");
    auto& b = MakePeer("B");
    // Each peer builds the same "Thing" in its own scene before the start, so both copies stand
    // for one networked object.
    auto* sceneThing = GameObject::Create("Thing", a.scene);
    sceneThing->AddComponent<NetworkObject>();
    auto* bThing = GameObject::Create("Thing", b.scene);
    bThing->AddComponent<NetworkObject>();
    ASSERT_TRUE(Start(a, GameMode::Shared).ok);
    ASSERT_TRUE(Start(b, GameMode::Shared).ok);
    EXPECT_TRUE(a.runner->isSharedModeMasterClient());
    EXPECT_EQ(bThing->GetComponent<NetworkObject>()->stateAuthority(), a.runner->localPlayer())
        << "the master client holds the scene objects";

    // In shared mode a client may spawn, and the new object belongs to it, whereas under a host
    // the same call returns null.
    NetworkObject* mine = b.runner->Spawn("Box");
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->HasStateAuthority());
    Frames(3);
    Box* seenByA = BoxOf(a.runner, mine->id());
    ASSERT_NE(seenByA, nullptr);
    EXPECT_EQ(seenByA->object()->stateAuthority(), b.runner->localPlayer());
    EXPECT_FALSE(seenByA->HasStateAuthority());
    mine->GetComponent<Box>()->_network_hp = 5;
    Frames(3);
    EXPECT_EQ(seenByA->_network_hp.Get(), 5);
    // A's request is ignored because B holds the state authority; the object is still there after
    // the frames.
    a.runner->Despawn(seenByA->object());
    Frames(2);
    EXPECT_NE(a.runner->FindObject(mine->id()), nullptr) << "only the state authority despawns";
}

namespace {
// Counts what the runners made on it send: bytes, datagrams and snapshots.
// Static: runners still reach it while the fixture goes.
class UploadCounter final : public NetworkPlatform {
public:
    // There is one counter for the whole process. Each call points it at the given network and
    // zeroes the totals, so an earlier user's figures are gone.
    static UploadCounter& Over(InProcessNetwork& net) {
        static UploadCounter counter;
        counter.net_ = &net;
        counter.Reset();
        return counter;
    }
    SessionDirectory& directory() override { return net_->directory(); }
    // Wraps each new transport, and all of them add to the same totals. The directory is passed
    // through unchanged, so a peer on this platform finds the sessions of peers that use the
    // network directly.
    std::unique_ptr<Transport> CreateTransport() override {
        return std::make_unique<Counted>(net_->CreateTransport(), *this);
    }
    void Reset() { bytes = datagrams = snapshots = 0; }
    // What the sent bytes take on a phone's link: IPv4, UDP and ENet's
    // headers with each datagram.
    double WireBytesPerSecond(double seconds) const {
        // For example, 100 datagrams with 5000 bytes in all over 10 seconds give (5000 + 4400) /
        // 10 = 940: with small messages the headers weigh almost as much as the content.
        return (static_cast<double>(bytes) + 44.0 * static_cast<double>(datagrams)) / seconds;
    }
    uint64_t bytes = 0, datagrams = 0, snapshots = 0;

private:
    // Owns the real transport and passes every call on to it; only Send does anything more.
    class Counted final : public Transport {
    public:
        Counted(std::unique_ptr<Transport> inner, UploadCounter& to) : inner_(std::move(inner)), to_(to) {}
        std::string address() const override { return inner_->address(); }
        ConnectionId Connect(std::string_view a) override { return inner_->Connect(a); }
        // Counts each call as one datagram. The header is read through a separate reader, so the
        // payload goes on unchanged.
        void Send(ConnectionId c, const std::vector<uint8_t>& p, Delivery d) override {
            to_.bytes += p.size();
            ++to_.datagrams;
            WireReader r(p);
            if (protocol::ReadHeader(r) == protocol::Kind::Snapshot) ++to_.snapshots;
            inner_->Send(c, p, d);
        }
        void Disconnect(ConnectionId c) override { inner_->Disconnect(c); }
        bool Poll(TransportEvent& out) override { return inner_->Poll(out); }

    private:
        std::unique_ptr<Transport> inner_;
        UploadCounter& to_;
    };
    InProcessNetwork* net_ = nullptr;
};

struct WalkingInput : RunnerCallbacks {
    bool walking = false;
    void OnInput(NetworkRunner& r, NetworkInput& in) override {
        // At rest the record is the same for every tick. When walking, the tick stamp changes each
        // time and buttons every seventh tick: 20 / 7 is 2, 21 / 7 is 3.
        in.Set(InputRecord{walking ? r.tick() : 0, walking ? r.tick() / 7 : 0});
    }
};
}  // namespace

// A shared session's client sends its master what it changed and its
// inputs; nothing else is sent again while nothing changes.
TEST_F(Runners, ASharedClientUploadsLittleAtRestAndWithinItsShareWhileItsObjectsChange) {
    snapshotRate = StartGameArgs{}.snapshotRate;
    UploadCounter& counter = UploadCounter::Over(net);
    WalkingInput input;
    auto& master = MakePeer("Master");
    auto& client = MakePeer("Client");
    ASSERT_TRUE(Start(master, GameMode::Shared).ok);
    client.runner->SetProvideInput(true);
    client.runner->AddCallbacks(&input);
    auto args = Args(client, GameMode::Shared);
    // Only the client sends through the counter, so the master's traffic stays out of the figures.
    args.network = &counter;
    ASSERT_TRUE(Start(client, args).ok);
    NetworkObject* mine =
        client.runner->Spawn("Box", {}, Quaternion::identity(), client.runner->localPlayer());
    ASSERT_NE(mine, nullptr);
    Box* box = mine->GetComponent<Box>();
    Frames(120);

    struct Phase {
        const char* name;
        bool changing;
        double wireBytesPerSecond;  // at most
        uint64_t snapshots;         // at most
    };
    // The last phase repeats the first, so an upload that keeps running after the changes stop is
    // caught. While changing, 20 * 10 allows 20 snapshots a second for ten seconds, against 600
    // writes, so a snapshot has to cover several of them.
    const Phase phases[] = {
        {"at rest", false, 500, 0},
        {"changing every tick", true, 2000, 20 * 10},
        {"at rest again", false, 500, 0},
    };
    for (const Phase& phase : phases) {
        input.walking = phase.changing;
        Frames(60);  // the last changes of the phase before go out
        counter.Reset();
        for (int f = 0; f < 600; ++f) {
            if (phase.changing) box->_network_hp = box->_network_hp + 1;
            Frames(1);
        }
        EXPECT_LE(counter.WireBytesPerSecond(10.0), phase.wireBytesPerSecond) << phase.name;
        EXPECT_LE(counter.snapshots, phase.snapshots) << phase.name;
        // Gives the last write time to arrive. The saving must not cost the final value: the
        // master has to end on the same hp as the client.
        Frames(10);
        EXPECT_EQ(BoxOf(master.runner, mine->id())->_network_hp.Get(), box->_network_hp.Get()) << phase.name;
    }
    client.runner->RemoveCallbacks(&input);
}

TEST_F(Runners, TheFixedRegionDecidesWhichSessionsAreFound) {
    // The region set when a runner starts is the one that counts: the server stays in "eu" while
    // the setting changes, so a client started under "us" does not find it and one started under
    // "eu" does.
    SetFixedRegion("eu");
    auto& server = MakePeer("Server");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    EXPECT_EQ(server.runner->sessionInfo().region, "eu");
    SetFixedRegion("us");
    auto& elsewhere = MakePeer("Elsewhere");
    EXPECT_EQ(Start(elsewhere, GameMode::Client).shutdownReason, ShutdownReason::GameNotFound);
    SetFixedRegion("eu");
    auto& here = MakePeer("Here");
    EXPECT_TRUE(Start(here, GameMode::Client).ok);
    SetFixedRegion("");
}

namespace {
// Counts requests and leaves the work to the default provider. The count goes up before the work
// is done, so a request that fails is counted too.
struct CountingPool : NetworkObjectProvider {
    int acquired = 0, released = 0;
    GameObject* AcquireInstance(NetworkRunner& runner, const AcquireInfo& info) override {
        ++acquired;
        return DefaultObjectProvider().AcquireInstance(runner, info);
    }
    void ReleaseInstance(NetworkRunner& runner, GameObject* instance, bool isSceneObject) override {
        ++released;
        DefaultObjectProvider().ReleaseInstance(runner, instance, isSceneObject);
    }
};
}  // namespace

TEST_F(Runners, ObjectsComeFromAndGoBackToTheProvider) {
    CountingPool hostPool, clientPool;
    auto& host = MakePeer("Host");
    auto& c1 = MakePeer("C1");
    auto ha = Args(host, GameMode::Host);
    ha.objectProvider = &hostPool;
    auto ca = Args(c1, GameMode::Client);
    ca.objectProvider = &clientPool;
    ASSERT_TRUE(Start(host, ha).ok);
    ASSERT_TRUE(Start(c1, ca).ok);
    NetworkObject* a = host.runner->Spawn("Box");
    host.runner->Spawn("Box");
    EXPECT_EQ(host.runner->Spawn("NoSuchTemplate"), nullptr);
    Frames(3);
    // The client takes instances for its own copies from its own provider, one for each object the
    // host spawned.
    EXPECT_EQ(clientPool.acquired, 2);
    host.runner->Despawn(a);
    Frames(3);
    EXPECT_EQ(hostPool.released, 1);
    EXPECT_EQ(clientPool.released, 1);
    c1.runner->Shutdown();
    // Checked with no frame in between: the shutdown itself returns the object that was still
    // alive.
    EXPECT_EQ(clientPool.released, 2) << "a shutdown gives every object back";
}

namespace {
// Runs before every networked behaviour and despawns its target on tick 5.
class Reaper : public SimulationBehaviour {
public:
    // A handle becomes false once its object is gone, so the test before the despawn guards
    // against an object that went earlier.
    Handle<NetworkObject> target;
    int ExecutionOrder() const override { return -10; }

protected:
    void FixedUpdateNetwork() override {
        // Runs first in tick 5, when the Box has not had its turn yet. The Box must then be
        // skipped within that same tick.
        if (runner()->tick() == 5 && target) runner()->Despawn(target.Get());
    }
};
}  // namespace

TEST_F(Runners, AnObjectDespawnedDuringATickIsNotTickedAgain) {
    auto& p = MakePeer("Solo");
    ASSERT_TRUE(Start(p, GameMode::Single).ok);
    NetworkObject* obj = p.runner->Spawn("Box");
    // A handle rather than a pointer, because the test asks afterwards whether the Box still
    // exists.
    Handle<Box> box(obj->GetComponent<Box>());
    auto* reaper = GameObject::Create("Reaper", p.scene)->AddComponent<Reaper>();
    reaper->target = obj;
    // The reaper sits on an object without a NetworkObject, so the runner gets it by hand.
    p.runner->AddSimulationBehaviour(reaper);
    Frames(10);
    EXPECT_FALSE(box);
    // Ends at 4: tick 5 is missing because the despawn came before the Box's turn. The list is
    // read from the copy made in Despawned.
    EXPECT_EQ(g_ticksAtDespawn, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Seen(p).back(), "despawned with state");
}

TEST_F(Runners, RunnersOfDifferentModesShareTheEngineScenes) {
    // A home-space runner beside a main-game client, both in the active scene.
    auto& home = MakePeer("Home");
    auto& host = MakePeer("Host");
    auto& client = MakePeer("Client");
    auto homeArgs = Args(home, GameMode::Single);
    // With no scene given the runner uses the engine's active scene, which the check on the
    // spawned object below confirms.
    homeArgs.scene = nullptr;
    homeArgs.sessionName = "Home";
    auto clientArgs = Args(client, GameMode::Client);
    clientArgs.scene = nullptr;
    ASSERT_TRUE(Start(home, homeArgs).ok);
    ASSERT_TRUE(Start(host, GameMode::Host).ok);
    ASSERT_TRUE(Start(client, clientArgs).ok);
    NetworkObject* pet = home.runner->Spawn("Box");
    NetworkObject* room = host.runner->Spawn("Box");
    Frames(3);
    EXPECT_EQ(home.runner->objects().size(), 1u);
    EXPECT_EQ(client.runner->objects().size(), 1u);
    // Each session numbers its own objects, so two unrelated objects can have the same id. An id
    // means something only together with a runner of its session.
    EXPECT_EQ(pet->id(), room->id()) << "ids are per session";
    EXPECT_NE(client.runner->FindObject(room->id()), pet);
    EXPECT_EQ(client.runner->FindObject(room->id())->gameObject()->scene(), engine.scenes().GetActiveScene());
    EXPECT_GT(home.runner->tick(), 0);
    EXPECT_GT(client.runner->tick(), 0);
}

namespace {
// Change callbacks that write other properties of the same object.
class Chain : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Chain)
    Networked<int32_t> _network_first{this, "_network_first", 0};
    // Forty values between the first property and the later ones, so _network_mid and
    // _network_last lie well behind _network_first in the object's state. The order of declaration
    // matters to the expected results.
    NetworkArray<int32_t, 40> _network_wide{this, "_network_wide"};
    Networked<int32_t> _network_mid{this, "_network_mid", 0};
    Networked<int32_t> _network_last{this, "_network_last", 0};
    std::vector<std::string> seen;

    Chain() {
        _network_first.OnChanged(
            [this](int32_t, int32_t v) { seen.push_back("first " + std::to_string(v)); });
        _network_wide.OnChanged(
            [this](const std::vector<int32_t>& before, const std::vector<int32_t>& after) {
                for (size_t i = 0; i < after.size(); ++i)
                    if (before[i] != after[i])
                        seen.push_back("wide[" + std::to_string(i) + "] " + std::to_string(after[i]));
            });
        _network_mid.OnChanged([this](int32_t, int32_t v) {
            seen.push_back("mid " + std::to_string(v));
            // Writes one property that lies before this one and one that lies after it. The pass
            // over the changes has already gone by the first, which waits for the next tick, but
            // still has the last ahead of it.
            _network_first = v;
            _network_last = v;
        });
        _network_last.OnChanged([this](int32_t, int32_t v) { seen.push_back("last " + std::to_string(v)); });
    }
};
}  // namespace

TEST_F(Runners, ChangesWrittenByAChangeCallbackAreRaisedInWordOrder) {
    Template("Chain", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<Chain>();
    });
    auto& p = MakePeer("Solo");
    ASSERT_TRUE(Start(p, GameMode::Single).ok);
    Chain* chain = p.runner->Spawn("Chain")->GetComponent<Chain>();
    Frames(2);
    EXPECT_TRUE(chain->seen.empty()) << "nothing changed";
    // Runs frames until the tick moves, as a frame need not contain one, and then makes sure it
    // moved by just one. Otherwise changes of two ticks could appear together in the list.
    auto oneTick = [&] {
        const int32_t before = p.runner->tick();
        while (p.runner->tick() == before) Frames(1);
        ASSERT_EQ(p.runner->tick(), before + 1);
    };
    // Written between ticks, so nothing is raised until the next tick compares the state.
    chain->_network_wide.Set(20, 7);
    chain->_network_mid = 3;
    oneTick();
    // The later property the callback wrote is raised in the same tick, the
    // earlier one in the next.
    EXPECT_EQ(chain->seen, (std::vector<std::string>{"wide[20] 7", "mid 3", "last 3"}));
    chain->seen.clear();
    oneTick();
    EXPECT_EQ(chain->seen, (std::vector<std::string>{"first 3"}));
    chain->seen.clear();
    // The chain ends here, since the handlers of first and last write nothing; a change raised
    // twice would show up now.
    Frames(2);
    EXPECT_TRUE(chain->seen.empty());
}
