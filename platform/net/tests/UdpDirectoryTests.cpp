#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "UdpTestKit.h"
#include "platform/engine/Log.h"
#include "platform/net/Wire.h"
#include "platform/net/udp/UdpNetwork.h"
#include "platform/net/udp/UdpTransport.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;

namespace {

SessionListing Room(int maxPlayers) {
    SessionListing l;
    l.info.isValid = true;
    l.info.name = "Room";
    l.info.region = "local";
    l.info.properties = {{"map", int32_t{3}}, {"mode", std::string("story")}};
    l.info.maxPlayers = maxPlayers;
    l.info.playerCount = 1;
    l.address = "udp://127.0.0.1:1234";
    return l;
}

udp::RemoteDirectorySettings DirectoryAt(const std::string& address, uint32_t timeoutMs = 2000) {
    return {address, timeoutMs};
}

struct UdpDirectory : ::testing::Test {
    UdpDirectory() { Log::SetStderrEnabled(false); }
    ~UdpDirectory() override { Log::SetStderrEnabled(true); }
};

TEST_F(UdpDirectory, ListingsBelongToTheConnectionThatRegisteredThem) {
    ServiceThread service;
    udp::RemoteSessionDirectory other(DirectoryAt(service.address()));
    std::vector<std::vector<SessionInfo>> lists;
    {
        udp::RemoteSessionDirectory owner(DirectoryAt(service.address()));
        ASSERT_TRUE(owner.reachable());
        EXPECT_EQ(owner.defaultRegion(), "local");
        ASSERT_EQ(owner.Register(Room(4)), ShutdownReason::Ok);
        EXPECT_EQ(other.Register(Room(8)), ShutdownReason::GameIdAlreadyExists);

        auto found = other.Find("Room");
        ASSERT_TRUE(found);
        EXPECT_EQ(found->address, "udp://127.0.0.1:1234");
        EXPECT_EQ(found->info.properties, Room(4).info.properties);
        EXPECT_EQ(found->info.maxPlayers, 4);
        EXPECT_FALSE(other.Find("Elsewhere"));

        // Another connection can neither change nor remove the listing (the
        // Find after them is answered once they were handled).
        other.Update(Room(9));
        other.Unregister("Room");
        ASSERT_TRUE(other.Find("Room"));
        EXPECT_EQ(other.Find("Room")->info.maxPlayers, 4);
        owner.Update(Room(6));
        EXPECT_EQ(owner.Find("Room")->info.maxPlayers, 6);

        other.Subscribe("local", false, [&](const std::vector<SessionInfo>& l) { lists.push_back(l); });
        for (int i = 0; i < 1000 && lists.empty(); ++i) other.Pump(2);
        ASSERT_EQ(lists.size(), 1u);
        ASSERT_EQ(lists[0].size(), 1u);
        EXPECT_EQ(lists[0][0].name, "Room");
        EXPECT_EQ(lists[0][0].maxPlayers, 6);
    }
    // The owner went away: its listing with it, and the lobby hears of it.
    for (int i = 0; i < 1000 && lists.size() < 2; ++i) other.Pump(2);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_TRUE(lists[1].empty());
    EXPECT_FALSE(other.Find("Room"));
    EXPECT_GE(service.Stop().stats().messagesDropped, 2u);
}

TEST_F(UdpDirectory, AnUnreachableServiceAnswersNothingAndTheUserLimitHolds) {
    std::string nowhere;
    {
        udp::UdpTransport gone({});
        nowhere = gone.address();
    }
    for (const std::string& address :
         {nowhere, std::string("udp://localhost:1"), std::string("relay://1.2.3.4:5/6")}) {
        udp::RemoteSessionDirectory dir(DirectoryAt(address, 200));
        EXPECT_FALSE(dir.reachable()) << address;
        EXPECT_FALSE(dir.AcquireUser()) << address;
        EXPECT_EQ(dir.Register(Room(4)), ShutdownReason::CloudTimeout) << address;
        EXPECT_FALSE(dir.Find("Room")) << address;
    }

    udp::DirectoryServiceSettings settings;
    settings.maxConcurrentUsers = 1;
    ServiceThread service(settings);
    udp::RemoteSessionDirectory a(DirectoryAt(service.address())), b(DirectoryAt(service.address()));
    EXPECT_TRUE(a.AcquireUser());
    EXPECT_FALSE(b.AcquireUser());
    a.ReleaseUser();
    a.Find("x");  // the release has been handled once this is answered
    EXPECT_TRUE(b.AcquireUser());
}

TEST_F(UdpDirectory, ARestartedServiceGetsTheListingsBackAsTheyStandNow) {
    auto service = std::make_unique<ServiceThread>();
    const std::string address = service->address();
    udp::RemoteDirectorySettings quick = DirectoryAt(address);
    quick.reconnectIntervalMs = 20;
    udp::RemoteSessionDirectory host(quick), relayed(quick), lobby(DirectoryAt(address));
    ASSERT_EQ(host.Register(Room(4)), ShutdownReason::Ok);
    SessionListing viaRelay = Room(4);
    viaRelay.info.name = "Relayed";
    viaRelay.address = "relay://127.0.0.1:1/7";
    ASSERT_EQ(relayed.Register(viaRelay), ShutdownReason::Ok);
    ASSERT_TRUE(lobby.Find("Relayed"));

    service.reset();
    for (int i = 0; i < 50; ++i) host.Pump(2), relayed.Pump(2);
    host.Update(Room(7));  // while the service is away: kept for later

    udp::DirectoryServiceSettings samePort;
    samePort.port = static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
    ServiceThread again(samePort);
    std::optional<SessionListing> back;
    for (int i = 0; i < 300 && !back; ++i) {
        for (int j = 0; j < 5; ++j) host.Pump(2), relayed.Pump(2);
        back = lobby.Find("Room");
    }
    ASSERT_TRUE(back) << "the host did not list its session again";
    EXPECT_EQ(back->info.maxPlayers, 7);
    EXPECT_EQ(back->address, "udp://127.0.0.1:1234");
    for (int i = 0; i < 50; ++i) relayed.Pump(2);
    EXPECT_FALSE(lobby.Find("Relayed")) << "its relay slot went with the old service";
    // The listing is the host's again: it may change and remove it.
    host.Update(Room(5));
    EXPECT_EQ(host.Find("Room")->info.maxPlayers, 5);
    host.Unregister("Room");
    EXPECT_FALSE(host.Find("Room"));  // answered once the removal was handled
}

// A client that holds nothing listed nor subscribed is not pumped between
// its requests (a phone in a round it plays alone), so it hears of a lost
// link only on its next request: here the service went and came back
// meanwhile. That request connects again and is answered, as are the next.
TEST_F(UdpDirectory, AnIdleClientWhoseLinkWentIsAnsweredOnItsNextRequest) {
    auto service = std::make_unique<ServiceThread>();
    const std::string address = service->address();
    udp::RemoteSessionDirectory dir(DirectoryAt(address));
    ASSERT_TRUE(dir.reachable());
    service.reset();
    udp::DirectoryServiceSettings samePort;
    samePort.port = static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
    ServiceThread again(samePort);
    EXPECT_TRUE(dir.AcquireUser());
    EXPECT_EQ(dir.Register(Room(4)), ShutdownReason::Ok);
    EXPECT_TRUE(dir.Find("Room"));
}

// A phone in the hub as another's guest lists and follows nothing itself,
// so nothing services its link between requests and the service's packets
// go unacknowledged; after ENet's timeout the service drops that link
// without a word. The next request opens a new link and is answered (here
// also with the reopening switched off, which shows the fault).
TEST_F(UdpDirectory, AClientLinkLeftUnservicedPastTheServicesTimeoutIsAnsweredOnItsNextRequest) {
    ServiceThread service;
    udp::RemoteSessionDirectory dir(DirectoryAt(service.address()));
    udp::RemoteDirectorySettings never = DirectoryAt(service.address());
    never.idleReopenMs = 3600000;
    udp::RemoteSessionDirectory stale(never);
    ASSERT_TRUE(dir.AcquireUser());
    ASSERT_TRUE(stale.AcquireUser());
    std::this_thread::sleep_for(std::chrono::seconds(7));
    EXPECT_FALSE(stale.AcquireUser());
    EXPECT_TRUE(dir.AcquireUser());
    EXPECT_EQ(dir.Register(Room(4)), ShutdownReason::Ok);
    EXPECT_TRUE(dir.Find("Room"));
}

TEST_F(UdpDirectory, TheServiceDropsWhatDoesNotDecodeAndKeepsServing) {
    ServiceThread service;
    udp::UdpTransport raw({});
    std::vector<TransportEvent> events;
    std::vector<std::pair<Transport*, std::vector<TransportEvent>*>> one = {{&raw, &events}};
    ConnectionId c = raw.Connect(service.address());
    ASSERT_TRUE(PollUntil(one, [&] { return CountKind(events, TransportEvent::Kind::Connected) == 1; }));
    // Every kind cut short, with a count that asks for far more than is
    // there, and with a byte too many; then headers that are not ours.
    int sent = 0;
    for (uint8_t kind = 1; kind <= 26; ++kind) {
        if (kind == 24) continue;  // a sound join to a slot nobody holds closes the connection
        for (const std::vector<uint8_t>& body :
             {std::vector<uint8_t>{1}, std::vector<uint8_t>{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
              std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}}) {
            std::vector<uint8_t> packet = {'L', 'D', udp::control::kVersion, kind};
            packet.insert(packet.end(), body.begin(), body.end());
            raw.Send(c, packet, Delivery::Reliable);
            ++sent;
        }
    }
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{},
          std::vector<uint8_t>{'L', 'D', static_cast<uint8_t>(udp::control::kVersion + 1), 1},
          std::vector<uint8_t>{'L', 'N', 1, 1}, std::vector<uint8_t>{'L', 'D', udp::control::kVersion, 99}}) {
        raw.Send(c, bad, Delivery::Reliable);
        ++sent;
    }
    // The service still answers, and keeps the sender connected.
    udp::RemoteSessionDirectory dir(DirectoryAt(service.address()));
    ASSERT_EQ(dir.Register(Room(4)), ShutdownReason::Ok);
    EXPECT_TRUE(dir.Find("Room"));
    PollUntil(
        one, [] { return false; }, 50);
    EXPECT_TRUE(raw.IsOpen(c));
    EXPECT_GE(service.Stop().stats().messagesDropped, static_cast<uint64_t>(sent) - 26);
}

TEST_F(UdpDirectory, AFloodingConnectionCannotHideARealSession) {
    udp::DirectoryServiceSettings settings;
    settings.listPageEntries = 2;  // the list below travels in three pages
    ServiceThread service(settings);
    udp::RemoteSessionDirectory flooder(DirectoryAt(service.address())), host(DirectoryAt(service.address())),
        lobby(DirectoryAt(service.address()));
    int listed = 0;
    for (int i = 0; i < 40; ++i) {
        SessionListing l = Room(4);
        l.info.name = "Flood " + std::to_string(i);
        listed += flooder.Register(l) == ShutdownReason::Ok;
    }
    EXPECT_EQ(listed, 4) << "one connection lists a few sessions, no more";
    ASSERT_EQ(host.Register(Room(4)), ShutdownReason::Ok);

    std::vector<std::vector<SessionInfo>> lists;
    lobby.Subscribe("local", false, [&](const std::vector<SessionInfo>& l) { lists.push_back(l); });
    for (int i = 0; i < 1000 && lists.empty(); ++i) lobby.Pump(2);
    ASSERT_EQ(lists.size(), 1u) << "the pages make one list";
    ASSERT_EQ(lists[0].size(), 5u);
    EXPECT_TRUE(
        std::any_of(lists[0].begin(), lists[0].end(), [](const SessionInfo& s) { return s.name == "Room"; }));

    // Every change reaches the lobby; registrations handled in one pump go out as one list.
    flooder.Unregister("Flood 0");
    for (int i = 0; i < 1000 && (lists.size() < 2 || lists.back().size() != 4); ++i) lobby.Pump(2);
    ASSERT_EQ(lists.back().size(), 4u);
    EXPECT_GE(service.Stop().stats().registrationsRefused, 36u);
}

}  // namespace
