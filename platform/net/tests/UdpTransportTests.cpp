#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "UdpTestKit.h"
#include "platform/net/Protocol.h"
#include "platform/net/udp/Enet.h"
#include "platform/net/udp/UdpTransport.h"

using namespace loom::net;
using namespace loom::net::testing;
using Kind = TransportEvent::Kind;

namespace {

udp::UdpTransportSettings Fast() {
    udp::UdpTransportSettings s;
    s.peerTimeoutMs = 500;
    return s;
}

TEST(UdpAddress, OnlyNumericAddressesWithAPortAndSlotParse) {
    struct Case {
        const char* text;
        bool ok;
        bool relay;
        uint32_t slot;
    } cases[] = {
        {"udp://127.0.0.1:4000", true, false, 0},       {"relay://127.0.0.1:5000/77", true, true, 77},
        {"udp://127.0.0.1:0", false, false, 0},         {"udp://127.0.0.1:65536", false, false, 0},
        {"udp://127.0.0.1:40x", false, false, 0},       {"udp://127.0.0.1", false, false, 0},
        {"udp://localhost:4000", false, false, 0},  // never a name look-up
        {"tcp://127.0.0.1:4000", false, false, 0},      {"relay://127.0.0.1:5000", false, false, 0},
        {"relay://127.0.0.1:5000/", false, false, 0},   {"relay://127.0.0.1:5000/0", false, false, 0},
        {"relay://127.0.0.1:5000/9x", false, false, 0}, {"", false, false, 0},
    };
    for (auto& c : cases) {
        auto parsed = udp::ParseAddress(c.text);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->relay, c.relay) << c.text;
        EXPECT_EQ(parsed->slot, c.slot) << c.text;
    }
    auto parsed = udp::ParseAddress("udp://127.0.0.1:4000");
    EXPECT_EQ(udp::FormatAddress(parsed->address), "udp://127.0.0.1:4000");
    EXPECT_EQ(udp::FormatRelayAddress(parsed->address, 9), "relay://127.0.0.1:4000/9");
}

TEST(SimulatedLink, AnOperatorsSettingParsesWholeOrIsRefusedNamingTheBadField) {
    struct Case {
        const char* text;
        double loss;
        uint32_t latency, jitter, duplicates;
        double reorder;
        const char* refusalNames;  // null: accepted
    } cases[] = {
        {"loss=0.05,latency=50,jitter=100", 0.05, 50, 100, 0, 0, nullptr},
        {"jitter=5000,duplicates=8,reorder=1,loss=0.9", 0.9, 0, 5000, 8, 1, nullptr},
        {"", 0, 0, 0, 0, 0, nullptr},
        {"loss=0.95", 0, 0, 0, 0, 0, "'loss'"},
        {"loss=-0.1", 0, 0, 0, 0, 0, "'loss'"},
        {"loss=5%", 0, 0, 0, 0, 0, "'loss'"},
        {"loss=nan", 0, 0, 0, 0, 0, "'loss'"},
        {"latency=100,jitter=50.5", 0, 0, 0, 0, 0, "'jitter'"},
        {"latency=5001", 0, 0, 0, 0, 0, "'latency'"},
        {"latency=", 0, 0, 0, 0, 0, "'latency'"},
        {"latency", 0, 0, 0, 0, 0, "'latency'"},
        {"duplicates=9", 0, 0, 0, 0, 0, "'duplicates'"},
        {"loss=0.05,lose=0.1", 0, 0, 0, 0, 0, "'lose'"},
        {"loss=0.05,", 0, 0, 0, 0, 0, "''"},
        {"loss=0.05,loss=0.1", 0, 0, 0, 0, 0, "'loss' given twice"},
        {"loss=0.05 ,latency=10", 0, 0, 0, 0, 0, "'loss'"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto link = udp::ParseSimulatedLink(c.text, error);
        if (c.refusalNames) {
            EXPECT_FALSE(link.has_value()) << c.text;
            EXPECT_NE(error.find(c.refusalNames), std::string::npos) << c.text << ": " << error;
            continue;
        }
        ASSERT_TRUE(link.has_value()) << c.text << ": " << error;
        EXPECT_DOUBLE_EQ(link->loss, c.loss) << c.text;
        EXPECT_EQ(link->latencyMs, c.latency) << c.text;
        EXPECT_EQ(link->jitterMs, c.jitter) << c.text;
        EXPECT_EQ(link->duplicates, c.duplicates) << c.text;
        EXPECT_DOUBLE_EQ(link->reorder, c.reorder) << c.text;
    }
}

// A server behind a port mapping publishes the address it is reached at;
// a setting that is not one publishes the bound address instead.
TEST(UdpTransport, PublishesItsPublicAddressWhenItIsOne) {
    struct Case {
        const char* publicAddress;
        bool published;
    };
    for (const Case& c :
         {Case{"udp://203.0.113.7:7601", true}, Case{"", false}, Case{"udp://example.org:7601", false},
          Case{"relay://203.0.113.7:7601/3", false}, Case{"udp://203.0.113.7", false}}) {
        udp::UdpTransportSettings settings = Fast();
        settings.publicAddress = c.publicAddress;
        udp::UdpTransport transport(settings);
        ASSERT_TRUE(transport.ok());
        EXPECT_EQ(transport.address(), c.published ? std::string(c.publicAddress)
                                                   : "udp://127.0.0.1:" + std::to_string(transport.port()))
            << c.publicAddress;
    }
}

TEST(UdpTransport, CarriesBothDeliveriesAndReportsTheOtherSidesClose) {
    udp::UdpTransport server(Fast()), client(Fast());
    ASSERT_TRUE(server.ok() && client.ok());
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(server.address(), "udp://127.0.0.1:" + std::to_string(server.port()));
    std::vector<TransportEvent> atServer, atClient;
    std::vector<std::pair<Transport*, std::vector<TransportEvent>*>> both = {{&server, &atServer},
                                                                             {&client, &atClient}};
    ConnectionId c = client.Connect(server.address());
    ASSERT_TRUE(PollUntil(both, [&] {
        return CountKind(atServer, Kind::Connected) == 1 && CountKind(atClient, Kind::Connected) == 1;
    }));
    EXPECT_EQ(atClient[0].connection, c);
    ConnectionId s = atServer[0].connection;

    // Reliable packets arrive whole and in order, also those larger than a
    // datagram; an unreliable one arrives on a quiet loopback.
    std::vector<uint8_t> big(100000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    for (uint8_t i = 0; i < 20; ++i) client.Send(c, {i}, Delivery::Reliable);
    client.Send(c, big, Delivery::Reliable);
    server.Send(s, {42, 43}, Delivery::Unreliable);
    ASSERT_TRUE(PollUntil(both, [&] {
        return CountKind(atServer, Kind::Received) == 21 && CountKind(atClient, Kind::Received) == 1;
    }));
    std::vector<std::vector<uint8_t>> got;
    for (auto& e : atServer)
        if (e.kind == Kind::Received) got.push_back(e.packet);
    for (uint8_t i = 0; i < 20; ++i) EXPECT_EQ(got[i], std::vector<uint8_t>{i});
    EXPECT_EQ(got[20], big);
    EXPECT_EQ(atClient.back().packet, (std::vector<uint8_t>{42, 43}));

    // The packet sent just before the close still arrives, then the close;
    // the closing side hears nothing more of it.
    client.Send(c, {9}, Delivery::Reliable);
    client.Disconnect(c);
    server.Send(s, {1}, Delivery::Reliable);
    ASSERT_TRUE(PollUntil(both, [&] { return CountKind(atServer, Kind::Disconnected) == 1; }));
    EXPECT_EQ(atServer[atServer.size() - 2].packet, std::vector<uint8_t>{9});
    EXPECT_EQ(atServer.back().connection, s);
    PollUntil(
        both, [] { return false; }, 20);
    EXPECT_EQ(CountKind(atClient, Kind::Received), 1);
    EXPECT_EQ(CountKind(atClient, Kind::Disconnected), 0);
}

TEST(UdpTransport, FailedConnectsAreReportedAndASilentPeerIsNoClose) {
    udp::UdpTransport client(Fast());
    std::vector<TransportEvent> events;
    std::vector<std::pair<Transport*, std::vector<TransportEvent>*>> one = {{&client, &events}};
    // Not an address, and a port nobody answers on.
    ConnectionId bad = client.Connect("udp://localhost:1");
    ConnectionId nobody;
    {
        udp::UdpTransport gone(Fast());
        nobody = client.Connect(gone.address());
    }
    ASSERT_TRUE(PollUntil(one, [&] { return CountKind(events, Kind::ConnectFailed) == 2; }));
    EXPECT_EQ(events[0].connection, bad);
    EXPECT_EQ(events[1].connection, nobody);

    // A peer that stops answering is given up after the peer time-out, but
    // not reported as a close: the runner's own time-out reports silence.
    udp::EnsureEnet();
    ENetAddress bind{};
    enet_address_set_host_ip(&bind, "127.0.0.1");
    ENetHost* silent = enet_host_create(&bind, 1, udp::kChannels, 0, 0);
    ASSERT_NE(silent, nullptr);
    ConnectionId c = client.Connect(udp::FormatAddress(udp::BoundAddress(silent)));
    ENetEvent ev{};
    for (int i = 0; i < 500 && ev.type != ENET_EVENT_TYPE_CONNECT; ++i) {
        TransportEvent e;
        while (client.Poll(e)) events.push_back(std::move(e));
        enet_host_service(silent, &ev, 2);
    }
    ASSERT_EQ(ev.type, ENET_EVENT_TYPE_CONNECT);
    ASSERT_TRUE(PollUntil(one, [&] { return client.IsOpen(c); }));
    // Gone without a word: its host goes away without telling anyone.
    enet_host_destroy(silent);
    ASSERT_TRUE(PollUntil(
        one, [&] { return !client.IsOpen(c); }, 3000));
    EXPECT_EQ(CountKind(events, Kind::Disconnected), 0);
    client.Send(c, {1}, Delivery::Reliable);
    client.Disconnect(c);
}

TEST(UdpTransport, SimulatedConditionsLoseUnreliablePacketsAndDelayReliableOnesInOrder) {
    udp::UdpTransportSettings shaped = Fast();
    shaped.simulatedLoss = 0.5;
    shaped.simulatedLatencyMs = 20;
    shaped.simulatedJitterMs = 30;
    udp::UdpTransport server(Fast()), client(shaped);
    std::vector<TransportEvent> atServer, atClient;
    std::vector<std::pair<Transport*, std::vector<TransportEvent>*>> both = {{&server, &atServer},
                                                                             {&client, &atClient}};
    ConnectionId c = client.Connect(server.address());
    ASSERT_TRUE(PollUntil(both, [&] { return CountKind(atServer, Kind::Connected) == 1; }));
    for (uint8_t i = 0; i < 200; ++i) client.Send(c, {1, i}, Delivery::Unreliable);
    for (uint8_t i = 0; i < 20; ++i) client.Send(c, {2, i}, Delivery::Reliable);
    auto reliable = [&] {
        int n = 0;
        for (auto& e : atServer) n += e.kind == Kind::Received && e.packet[0] == 2;
        return n;
    };
    ASSERT_TRUE(PollUntil(both, [&] { return reliable() == 20; }));
    PollUntil(
        both, [] { return false; }, 50);
    std::vector<uint8_t> order;
    int unreliable = 0;
    for (auto& e : atServer) {
        if (e.kind != Kind::Received) continue;
        if (e.packet[0] == 2)
            order.push_back(e.packet[1]);
        else
            ++unreliable;
    }
    for (uint8_t i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
    EXPECT_GT(unreliable, 40);
    EXPECT_LT(unreliable, 160);
}

TEST(UdpTransport, SimulatedLinksCopyAndHoldBackUnreliablePacketsEachWayAndCountTheWire) {
    // Each side plays one direction: the client's copies and late packets
    // on what it sends, the server's delay on what it receives.
    udp::UdpTransportSettings sending = Fast();
    sending.simulatedDuplicates = 2;
    sending.simulatedReorder = 0.5;
    sending.simulatedReorderMs = 30;
    udp::UdpTransportSettings receiving = Fast();
    receiving.simulatedReceive.latencyMs = 40;
    udp::UdpTransport server(receiving), client(sending);
    std::vector<TransportEvent> atServer, atClient;
    std::vector<std::pair<Transport*, std::vector<TransportEvent>*>> both = {{&server, &atServer},
                                                                             {&client, &atClient}};
    ConnectionId c = client.Connect(server.address());
    ASSERT_TRUE(PollUntil(both, [&] { return CountKind(atServer, Kind::Connected) == 1; }));
    const auto sent = std::chrono::steady_clock::now();
    for (uint8_t i = 0; i < 50; ++i) client.Send(c, {1, i}, Delivery::Unreliable);
    for (uint8_t i = 0; i < 10; ++i) client.Send(c, {2, i}, Delivery::Reliable);
    auto received = [&](uint8_t kind) {
        int n = 0;
        for (auto& e : atServer) n += e.kind == Kind::Received && e.packet[0] == kind;
        return n;
    };
    ASSERT_TRUE(PollUntil(both, [&] { return received(1) == 150 && received(2) == 10; }));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(40));
    // Reliable packets once each and in order; unreliable ones three times,
    // some out of order.
    std::vector<uint8_t> reliable, unreliable;
    for (auto& e : atServer) {
        if (e.kind != Kind::Received) continue;
        (e.packet[0] == 2 ? reliable : unreliable).push_back(e.packet[1]);
    }
    for (uint8_t i = 0; i < 10; ++i) EXPECT_EQ(reliable[i], i);
    EXPECT_FALSE(std::is_sorted(unreliable.begin(), unreliable.end()));
    for (uint8_t i = 0; i < 50; ++i)
        EXPECT_EQ(std::count(unreliable.begin(), unreliable.end(), i), 3) << int(i);
    // The wire counts ENet's datagrams (which bundle packets) on both sides.
    const udp::UdpWireStats out = client.wire(), in = server.wire();
    EXPECT_GE(out.bytesSent, 160u * 2);
    EXPECT_GE(in.bytesReceived, 160u * 2);
    EXPECT_GE(in.datagramsReceived, 1u);
    EXPECT_GT(in.largestReceived, 2u);
    EXPECT_LE(in.largestReceived, in.bytesReceived);
}

}  // namespace
