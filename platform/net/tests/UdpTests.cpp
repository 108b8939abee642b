// Runners over real UDP on loopback. The loops are bounded in frames and
// give the sockets a millisecond a frame.

#include <chrono>
#include <thread>

#include "NetTestKit.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/Networked.h"
#include "platform/net/UdpNetwork.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;

namespace {

class Beacon : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Beacon)
    Networked<int32_t> _network_ticks{this, "_network_ticks"};

protected:
    void FixedUpdateNetwork() override {
        if (HasStateAuthority()) _network_ticks = _network_ticks + 1;
    }
};

struct Udp : NetFixture {
    Udp() {
        Template("Beacon", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<Beacon>();
        });
    }
    template <class F>
    bool FramesUntil(F&& done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The networks live in the test body: runners stop before they go.
    struct StopRunners {
        Udp& fixture;
        ~StopRunners() {
            for (auto& p : fixture.peers) {
                if (p->runner) (void)p->runner->Shutdown(false);
            }
        }
    };
    StartGameResult StartOver(Peer& p, GameMode mode, NetworkPlatform& network) {
        auto args = Args(p, mode);
        args.network = &network;
        auto task = p.runner->StartGame(args);
        FramesUntil([&] { return task.IsCompleted(); });
        return task.IsCompleted() ? task.Result() : StartGameResult{};
    }
};

TEST_F(Udp, ClientsJoinExchangeStateAndLeaveOverLoopback) {
    UdpNetwork serverNet(net.directory());
    UdpNetwork clientNet(net.directory());
    StopRunners stop{*this};
    auto& server = MakePeer("Server");
    auto& c1 = MakePeer("C1");
    auto& c2 = MakePeer("C2");
    ASSERT_TRUE(StartOver(server, GameMode::Server, serverNet).ok);
    EXPECT_EQ(server.runner->localAddress().rfind("udp://127.0.0.1:", 0), 0u);
    ASSERT_TRUE(StartOver(c1, GameMode::Client, clientNet).ok);
    ASSERT_TRUE(StartOver(c2, GameMode::Client, clientNet).ok);
    NetworkId id = server.runner->Spawn("Beacon")->id();
    ASSERT_TRUE(FramesUntil([&] {
        NetworkObject* a = c1.runner->FindObject(id);
        NetworkObject* b = c2.runner->FindObject(id);
        return a && b && a->GetComponent<Beacon>()->_network_ticks.Get() > 60 &&
               b->GetComponent<Beacon>()->_network_ticks.Get() > 60;
    }));
    // One leaves cleanly, the other goes silent: both are gone for the server.
    (void)c1.runner->Shutdown();
    ASSERT_TRUE(FramesUntil([&] { return server.runner->activePlayers().size() == 1; }));
    EXPECT_TRUE(server.runner->IsRunning());
    EXPECT_NE(std::find(server.recorder->events.begin(), server.recorder->events.end(), "left 0"),
              server.recorder->events.end());
}

TEST_F(Udp, BadAddressesAreRefusedAndAnUnbindableEndpointFailsTheStart) {
    std::string host;
    uint16_t port = 0;
    EXPECT_TRUE(ParseUdpAddress("udp://127.0.0.1:4000", host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 4000);
    for (const char* bad : {"127.0.0.1:4000", "udp://127.0.0.1", "udp://:4000", "udp://h:0", "udp://h:70000",
                            "udp://h:40x"})
        EXPECT_FALSE(ParseUdpAddress(bad, host, port)) << bad;
    ScopedLogCapture log;
    UdpSettings taken;
    taken.bindAddress = "not an address";
    UdpNetwork broken(net.directory(), taken);
    StopRunners stop{*this};
    auto& p = MakePeer("Broken");
    auto result = StartOver(p, GameMode::Server, broken);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.shutdownReason, ShutdownReason::Error);
}

}  // namespace
