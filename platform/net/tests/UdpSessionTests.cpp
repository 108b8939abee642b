// Runners in one process, over real UDP on 127.0.0.1, with the directory
// service on its own thread: directly, and through the relay.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "NetTestKit.h"
#include "UdpTestKit.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Protocol.h"
#include "platform/net/SnapshotDelta.h"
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
    int32_t TotalSeenBy(Peer& viewer) {
        for (NetworkObject* o : viewer.runner->objects()) {
            if (o->inputAuthority() == viewer.runner->localPlayer())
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

    // A server and one client playing over UDP; the server's port.
    uint16_t ServeOneClient() {
        hostNet.emplace(Settings());
        clientNet.emplace(Settings());
        server = &MakePeer("Server");
        client = &MakePeer("Client");
        if (!StartOn(*server, GameMode::Server, *hostNet).ok ||
            !StartOn(*client, GameMode::Client, *clientNet).ok)
            return 0;
        for (int i = 0; i < 3000 && TotalSeenBy(*client) < 10; ++i) Pump(1);
        const std::string address = server->runner->localAddress();
        return static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
    }
    // Pumps until the client's inputs have raised its total by `by`.
    bool InputsKeepArriving(int32_t by) {
        int32_t from = TotalSeenBy(*client);
        for (int i = 0; i < 3000 && TotalSeenBy(*client) < from + by; ++i) Pump(1);
        return TotalSeenBy(*client) >= from + by && client->runner->IsRunning();
    }

    ServiceThread service;
    Spawner spawner;
    Peer* server = nullptr;
    Peer* client = nullptr;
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
    // The host limits each relayed client by the address the relay saw it
    // join from, not one bucket for everyone behind the relay.
    EXPECT_EQ(host.peerHost(h), "127.0.0.1");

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

// One fragment of a set, as any sender may put it on the wire.
std::vector<uint8_t> Fragment(uint32_t set, uint16_t index, uint32_t total, uint32_t chunk) {
    WireWriter w;
    protocol::WriteHeader(w, protocol::Kind::Fragment);
    w.U32(set);
    w.U16(index);
    uint32_t count = (total + chunk - 1) / chunk;
    w.U16(static_cast<uint16_t>(count));
    w.U32(total);
    w.U32(chunk);
    std::vector<uint8_t> bytes(index + 1u == count ? total - index * chunk : chunk, 0xAB);
    w.Bytes(bytes.data(), bytes.size());
    return w.Take();
}

TEST_F(UdpSession, AFloodOfEmptyDatagramsLeavesTheServerServingItsClient) {
    uint16_t port = ServeOneClient();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(InputsKeepArriving(10));
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // 500 empty datagrams a frame (30,000 a second at 60 frames a second),
    // far more than one read of the socket used to take.
    auto flood = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            for (int k = 0; k < 500; ++k)
                sendto(fd, "", 0, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
    };
    flood(60);  // the socket's buffer would be full by now
    // The server repeats the last input for a tick whose input is missing:
    // count those, not the client's total.
    uint64_t missingBefore = server->runner->stats().inputsMissing;
    flood(120);
    uint64_t missing = server->runner->stats().inputsMissing - missingBefore;
    close(fd);
    EXPECT_LE(missing, 20u) << "the client's inputs stopped reaching the server";
    EXPECT_TRUE(client->runner->IsRunning());
    EXPECT_EQ(server->runner->activePlayers().size(), 1u);
}

TEST_F(UdpSession, FragmentsHoldNothingBeforeAJoinAndLittleAfter) {
    uint16_t port = ServeOneClient();
    ASSERT_NE(port, 0);
    const std::string address = "udp://127.0.0.1:" + std::to_string(port);
    // Connections that never join, each starting four sets of a size a
    // joined peer could send.
    std::vector<std::unique_ptr<udp::UdpTransport>> strangers;
    std::vector<std::vector<TransportEvent>> seen(60);
    std::vector<std::pair<Transport*, std::vector<TransportEvent>*>> all;
    std::vector<ConnectionId> ids;
    for (size_t i = 0; i < seen.size(); ++i) {
        strangers.push_back(std::make_unique<udp::UdpTransport>(udp::UdpTransportSettings{}));
        all.emplace_back(strangers.back().get(), &seen[i]);
        ids.push_back(strangers.back()->Connect(address));
    }
    auto connected = [&] {
        for (auto& events : seen)
            if (CountKind(events, TransportEvent::Kind::Connected) != 1) return false;
        return true;
    };
    for (int i = 0; i < 1000 && !connected(); ++i) PollUntil(all, connected, 1), Pump(1);
    ASSERT_TRUE(connected());
    uint64_t droppedBefore = server->runner->stats().packetsDropped;
    for (size_t i = 0; i < strangers.size(); ++i)
        for (uint32_t set = 1; set <= 4; ++set)
            strangers[i]->Send(ids[i], Fragment(set, 0, 100000, 1000), Delivery::Unreliable);
    for (int i = 0; i < 100; ++i)
        PollUntil(
            all, [] { return false; }, 1),
            Pump(1);
    EXPECT_EQ(server->runner->stats().fragmentBytesPending, 0u);
    EXPECT_GE(server->runner->stats().packetsDropped - droppedBefore, 200u);

    // A peer that joined holds at most its cap, however many sets it starts.
    udp::UdpTransport& joined = *strangers[0];
    WireWriter connect;
    protocol::WriteHeader(connect, protocol::Kind::Connect);
    connect.Text("Room");
    connect.U32(0);
    connect.Text("");
    joined.Send(ids[0], connect.Take(), Delivery::Reliable);
    for (int i = 0; i < 1000 && server->runner->activePlayers().size() < 2; ++i)
        PollUntil(
            all, [] { return false; }, 1),
            Pump(1);
    ASSERT_EQ(server->runner->activePlayers().size(), 2u);
    size_t most = 0;
    for (uint32_t set = 10; set < 18; ++set) {
        for (uint16_t k = 0; k < 99; ++k)
            joined.Send(ids[0], Fragment(set, k, 100000, 1000), Delivery::Unreliable);
        joined.Send(ids[0], Fragment(set + 100, 0, 1u << 20, 1000), Delivery::Unreliable);
        for (int i = 0; i < 5; ++i)
            PollUntil(
                all, [] { return false; }, 1),
                Pump(1);
        most = std::max(most, server->runner->stats().fragmentBytesPending);
    }
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, size_t{128} << 10);
    EXPECT_GT(server->runner->stats().fragmentSetsDropped, 0u);
    EXPECT_TRUE(InputsKeepArriving(20));
}

}  // namespace
