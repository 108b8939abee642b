// The order a runner runs behaviours in: by the order value of their type
// across every object, equal values by object id and component order, alike
// in forward ticks, resimulated ticks and rendered frames.

#include <map>
#include <string>
#include <vector>

#include "NetTestKit.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/Networked.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;

namespace {

// Per runner, each simulated tick (a tick resimulated twice counts twice)
// with its calls in order.
struct TickKey {
    int32_t tick;
    bool resimulation;
    bool operator==(const TickKey&) const = default;
};
std::map<const NetworkRunner*, std::vector<std::pair<TickKey, std::vector<std::string>>>> g_ticks;
std::map<const NetworkRunner*, std::vector<std::string>> g_renders;

std::string Where(const Component& c) {
    return c.gameObject()->name();
}

void NoteTick(NetworkRunner* r, const std::string& what) {
    auto& ticks = g_ticks[r];
    TickKey key{r->tick(), r->isResimulation()};
    if (ticks.empty() || !(ticks.back().first == key)) ticks.push_back({key, {}});
    ticks.back().second.push_back(what);
}

// A plain behaviour without state (as the early and late controllers are).
template <int Order>
class Controller : public SimulationBehaviour {
public:
    const char* TypeName() const override { return Order < 0 ? "Early" : "Late"; }
    int ExecutionOrder() const override { return Order; }

protected:
    void FixedUpdateNetwork() override { NoteTick(runner(), std::string(TypeName()) + "@" + Where(*this)); }
    void Render() override { g_renders[runner()].push_back(std::string(TypeName()) + "@" + Where(*this)); }
};
using Early = Controller<-100>;
using Late = Controller<100>;

template <int Order>
class Stage : public NetworkBehaviour {
public:
    Networked<int32_t> _network_n{this, "_network_n"};
    const char* TypeName() const override { return Order < 0 ? "Input" : "Agent"; }
    int ExecutionOrder() const override { return Order; }

protected:
    void BeforeTick() override {
        NoteTick(runner(), std::string("before ") + TypeName() + "@" + Where(*this));
    }
    void FixedUpdateNetwork() override {
        _network_n = _network_n + 1;
        NoteTick(runner(), std::string(TypeName()) + "@" + Where(*this));
    }
    void AfterTick() override { NoteTick(runner(), std::string("after ") + TypeName() + "@" + Where(*this)); }
    void Render() override { g_renders[runner()].push_back(std::string(TypeName()) + "@" + Where(*this)); }
};
using InputReader = Stage<-10>;
using Agent = Stage<0>;

// Added to the runner itself: after the objects' behaviours of its value.
class World : public SimulationBehaviour {
protected:
    void FixedUpdateNetwork() override { NoteTick(runner(), "World"); }
};

struct ExecutionOrder : NetFixture {
    ExecutionOrder() {
        g_ticks.clear();
        g_renders.clear();
        // Components deliberately out of order on the object.
        Template("Player", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<Agent>();
            root.AddComponent<Late>();
            root.AddComponent<InputReader>();
            root.AddComponent<Early>();
        });
        Template("Enemy", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<Late>();
            root.AddComponent<Agent>();
        });
    }
    static NetworkObject* Named(NetworkObject* obj, const std::string& name) {
        obj->gameObject()->SetName(name);
        return obj;
    }
};

TEST_F(ExecutionOrder, TypesRunByTheirOrderAcrossObjectsInEveryPassAndRender) {
    auto& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    // The enemy has the lower id: at equal values it goes first.
    Named(solo.runner->Spawn("Enemy"), "E");
    Named(solo.runner->Spawn("Player"), "P");
    auto* world = GameObject::Create("World", solo.scene)->AddComponent<World>();
    solo.runner->AddSimulationBehaviour(world);
    g_ticks.clear();
    g_renders.clear();
    Frames(1);
    auto& ticks = g_ticks[solo.runner.Get()];
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].second,
              (std::vector<std::string>{"before Input@P", "before Agent@E", "before Agent@P",  //
                                        "Early@P", "Input@P", "Agent@E", "Agent@P", "World", "Late@E",
                                        "Late@P", "after Input@P", "after Agent@E", "after Agent@P"}));
    EXPECT_EQ(g_renders[solo.runner.Get()],
              (std::vector<std::string>{"Early@P", "Input@P", "Agent@E", "Agent@P", "Late@E", "Late@P"}));
}

TEST_F(ExecutionOrder, TheOrderHoldsOnEveryPeerAndInResimulatedTicks) {
    net.SetConditions({0.1, 0.02, 0.0});
    auto& host = MakePeer("Host");
    auto& client = MakePeer("Client");
    ASSERT_TRUE(Start(host, GameMode::Host).ok);
    ASSERT_TRUE(Start(client, GameMode::Client).ok);
    host.runner->Spawn("Enemy");
    NetworkId player =
        host.runner->Spawn("Player", {}, Quaternion::identity(), client.runner->localPlayer())->id();
    Frames(30);
    for (auto& p : {&host, &client}) {
        for (NetworkObject* o : p->runner->objects()) o->gameObject()->SetName(o->id() == player ? "P" : "E");
    }
    g_ticks.clear();
    g_renders.clear();
    Frames(60);
    ASSERT_GT(client.runner->stats().resimulatedTicks, 0u);

    // The host simulates both objects; the client only its own player (the
    // enemy is a proxy there: BeforeTick only, and its late controller,
    // plain as it is, is not ticked either).
    const std::vector<std::string> onHost = {"before Input@P", "before Agent@E", "before Agent@P",
                                             "Early@P",        "Input@P",        "Agent@E",
                                             "Agent@P",        "Late@E",         "Late@P",
                                             "after Input@P",  "after Agent@E",  "after Agent@P"};
    const std::vector<std::string> onClient = {"before Input@P", "before Agent@E", "before Agent@P",
                                               "Early@P",        "Input@P",        "Agent@P",
                                               "Late@P",         "after Input@P",  "after Agent@P"};
    int forward = 0, resimulated = 0;
    for (auto& [key, calls] : g_ticks[client.runner.Get()]) {
        (key.resimulation ? resimulated : forward) += 1;
        EXPECT_EQ(calls, onClient) << "tick " << key.tick << (key.resimulation ? " resimulated" : "");
    }
    EXPECT_GT(forward, 30);
    EXPECT_GT(resimulated, 30);
    for (auto& [key, calls] : g_ticks[host.runner.Get()]) EXPECT_EQ(calls, onHost) << "tick " << key.tick;
    // Rendered frames draw every object, proxies included, in the same order.
    auto& drawn = g_renders[client.runner.Get()];
    ASSERT_GE(drawn.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + 6),
              (std::vector<std::string>{"Early@P", "Input@P", "Agent@E", "Agent@P", "Late@E", "Late@P"}));
}

}  // namespace
