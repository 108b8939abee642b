// Runners in one process, over real UDP on 127.0.0.1, with the directory
// service on its own thread: directly, and through the relay.

#include <optional>
#include <thread>

#include "NetTestKit.h"
#include "UdpTestKit.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/udp/UdpNetwork.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;

namespace {

struct Press {
    int32_t count = 0;
};

class Counter : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Counter)
    Networked<int32_t> _network_total{this, "_network_total"};

protected:
    void FixedUpdateNetwork() override {
        Press in;
        if (HasStateAuthority() && runner()->TryGetInput(inputAuthority(), in))
            _network_total = _network_total.Get() + in.count;
    }
};

struct Spawner : RunnerCallbacks {
    void OnPlayerJoined(NetworkRunner& r, PlayerRef p) override {
        if (r.isServer()) r.Spawn("Counter", {}, Quaternion::identity(), p);
    }
    void OnInput(NetworkRunner&, NetworkInput& input) override { input.Set(Press{2}); }
};

struct UdpSession : NetFixture {
    UdpSession() {
        Template("Counter", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<Counter>();
        });
    }
    // The runners stop while the networks they use still exist.
    ~UdpSession() override {
        for (auto& p : peers) {
            if (!p->runner) continue;
            p->runner->RemoveCallbacks(&spawner);
            p->runner->RemoveCallbacks(p->recorder.get());
            p->runner->Shutdown();
        }
        engine.FlushDestroyed();
    }
    udp::UdpNetworkSettings Settings(bool relay = false) {
        udp::UdpNetworkSettings s;
        s.directory.address = service.address();
        if (relay) s.transport.relay = service.address();
        return s;
    }
    // Frames with a moment between them for the datagrams.
    void Pump(int n) {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    StartGameResult StartOn(Peer& p, GameMode mode, NetworkPlatform& network) {
        p.runner->AddCallbacks(&spawner);
        p.runner->SetProvideInput(mode == GameMode::Client);
        auto args = Args(p, mode);
        args.network = &network;
        auto task = p.runner->StartGame(args);
        for (int i = 0; i < 1000 && !task.IsCompleted(); ++i) Pump(1);
        return task.IsCompleted() ? task.Result() : StartGameResult{};
    }
    int32_t TotalSeenBy(Peer& client) {
        for (NetworkObject* o : client.runner->objects()) {
            if (o->inputAuthority() == client.runner->localPlayer())
                return o->GetComponent<Counter>()->_network_total.Get();
        }
        return -1;
    }
    // A client finds the host by name, both play for a while, then the
    // client leaves.
    void JoinPlayAndLeave(bool relay, const std::string& hostAddressPrefix) {
        hostNet.emplace(Settings(relay));
        clientNet.emplace(Settings());
        Peer& host = MakePeer("Host");
        Peer& client = MakePeer("Client");
        ASSERT_TRUE(StartOn(host, GameMode::Host, *hostNet).ok);
        EXPECT_TRUE(host.runner->localAddress().starts_with(hostAddressPrefix))
            << host.runner->localAddress();
        StartGameResult joined = StartOn(client, GameMode::Client, *clientNet);
        ASSERT_TRUE(joined.ok) << joined.errorMessage;
        for (int i = 0; i < 3000 && TotalSeenBy(client) < 40; ++i) Pump(1);
        EXPECT_GE(TotalSeenBy(client), 40);
        EXPECT_EQ(host.recorder->events, (std::vector<std::string>{"joined 0", "joined 1"}));
        client.runner->Shutdown();
        for (int i = 0; i < 1000 && host.recorder->events.size() < 3; ++i) Pump(1);
        EXPECT_EQ(host.recorder->events.back(), "left 1");
        EXPECT_TRUE(host.runner->IsRunning());
    }

    ServiceThread service;
    Spawner spawner;
    std::optional<udp::UdpNetwork> hostNet, clientNet;
};

TEST_F(UdpSession, AClientJoinsAHostByNameAndPlays) {
    JoinPlayAndLeave(false, "udp://127.0.0.1:");
}

TEST_F(UdpSession, AHostBehindARouterIsReachedThroughTheRelay) {
    JoinPlayAndLeave(true, "relay://127.0.0.1:");
    EXPECT_GT(service.Stop().stats().packetsRelayed, 0u);
}

TEST_F(UdpSession, AServerServesOnItsPortAndFailsToStartWhenThePortIsTaken) {
    auto taken = std::make_unique<udp::UdpTransport>(udp::UdpTransportSettings{});
    auto settings = Settings();
    settings.transport.port = taken->port();
    hostNet.emplace(settings);
    Peer& first = MakePeer("First");
    StartGameResult failed = StartOn(first, GameMode::Server, *hostNet);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.shutdownReason, ShutdownReason::Error);
    // The real cause, not a name clash.
    EXPECT_NE(failed.errorMessage.find("no transport address"), std::string::npos) << failed.errorMessage;
    EXPECT_EQ(failed.errorMessage.find("already exists"), std::string::npos) << failed.errorMessage;

    taken.reset();
    Peer& second = MakePeer("Second");
    ASSERT_TRUE(StartOn(second, GameMode::Server, *hostNet).ok);
    EXPECT_EQ(second.runner->localAddress(), "udp://127.0.0.1:" + std::to_string(settings.transport.port));
}

TEST_F(UdpSession, TheRelayForwardsOnlyAlongItsOwnLinks) {
    udp::UdpTransportSettings relayed;
    relayed.relay = service.address();
    udp::UdpTransport host(relayed), intruder(relayed), client({});
    std::string hostAddress = host.address();
    ASSERT_TRUE(hostAddress.starts_with("relay://"));
    ASSERT_TRUE(intruder.address().starts_with("relay://"));
    std::vector<TransportEvent> atHost, atIntruder, atClient;
    std::vector<std::pair<Transport*, std::vector<TransportEvent>*>> all = {
        {&host, &atHost}, {&intruder, &atIntruder}, {&client, &atClient}};

    // A slot nobody holds is refused.
    client.Connect(hostAddress.substr(0, hostAddress.rfind('/') + 1) + "1");
    ConnectionId c = client.Connect(hostAddress);
    ASSERT_TRUE(PollUntil(all, [&] {
        return CountKind(atClient, TransportEvent::Kind::ConnectFailed) == 1 &&
               CountKind(atClient, TransportEvent::Kind::Connected) == 1 &&
               CountKind(atHost, TransportEvent::Kind::Connected) == 1;
    }));
    ConnectionId h = atHost[0].connection;

    // The intruder speaks the relay's language for the host's link; the
    // service drops it, and only the host's own packet reaches the client.
    WireWriter w;
    udp::control::WriteHeader(w, udp::control::Kind::RelayData);
    w.U32(1);
    w.Blob(std::vector<uint8_t>{66});
    udp::UdpTransportSettings plain;
    udp::UdpTransport raw(plain);
    ConnectionId toService = raw.Connect(service.address());
    std::vector<TransportEvent> atRaw;
    all.emplace_back(&raw, &atRaw);
    ASSERT_TRUE(PollUntil(all, [&] { return CountKind(atRaw, TransportEvent::Kind::Connected) == 1; }));
    raw.Send(toService, w.Take(), Delivery::Reliable);
    host.Send(h, {7}, Delivery::Reliable);
    client.Send(c, {8}, Delivery::Reliable);
    ASSERT_TRUE(PollUntil(all, [&] {
        return CountKind(atClient, TransportEvent::Kind::Received) == 1 &&
               CountKind(atHost, TransportEvent::Kind::Received) == 1;
    }));
    PollUntil(
        all, [] { return false; }, 20);
    EXPECT_EQ(CountKind(atClient, TransportEvent::Kind::Received), 1);
    EXPECT_EQ(atClient.back().packet, std::vector<uint8_t>{7});
    EXPECT_EQ(atHost.back().packet, std::vector<uint8_t>{8});
    EXPECT_TRUE(atIntruder.empty());

    // The host closes the link: the client sees its connection close.
    host.Disconnect(h);
    ASSERT_TRUE(PollUntil(all, [&] { return CountKind(atClient, TransportEvent::Kind::Disconnected) == 1; }));
    EXPECT_GE(service.Stop().stats().messagesDropped, 1u);
}

}  // namespace
