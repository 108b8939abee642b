// Cheap ways of keeping players out, over real UDP on loopback, each with a
// real player joining (or a real lobby listing) while it goes on. The
// attackers speak from 127.0.0.2 and 127.0.0.3, the players from 127.0.0.1. The limits
// are made small so that without the defences each attack would fill
// every slot.

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "NetTestKit.h"
#include "UdpTestKit.h"
#include "platform/net/testing/Attacks.h"
#include "platform/net/udp/UdpNetwork.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;

namespace {

struct UdpAttack : NetFixture {
    ~UdpAttack() override {
        for (auto& p : peers)
            if (p->runner) p->runner->Shutdown();
        engine.FlushDestroyed();
    }
    // A frame, some real time, and whatever the attack does meanwhile.
    void Pump(int frames, const std::function<void()>& attack = {}) {
        for (int i = 0; i < frames; ++i) {
            if (attack) attack();
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::optional<udp::UdpNetwork> serverNet, playerNet;
    ServiceThread service;
};

ENetAddress LoopbackAt(const std::string& address) {
    return *LoopbackTarget(address);
}

TEST_F(UdpAttack, ForgedOpensAndConnectionsThatOnlyPingLeaveRoomForAPlayer) {
    for (const bool forged : {true, false}) {
        SCOPED_TRACE(forged ? "forged opens" : "connections that only ping");
        udp::UdpNetworkSettings s;
        s.directory.address = service.address();
        // Eight slots, four a source: the attacker could take them all.
        s.transport.maxConnections = 8;
        s.transport.maxConnectionsPerAddress = 4;
        s.transport.halfOpenTimeoutMs = 300;
        serverNet.emplace(s);
        udp::UdpNetworkSettings p;
        p.directory.address = service.address();
        playerNet.emplace(p);
        Peer& server = MakePeer(std::string("Server") + (forged ? "A" : "B"));
        auto args = Args(server, GameMode::Server);
        args.network = &*serverNet;
        args.sessionName = server.scene->name();
        args.pendingTimeoutSeconds = 1.0f;
        ASSERT_TRUE(Start(server, args).ok);
        const ENetAddress target = LoopbackAt(server.runner->localAddress());
        const ENetAddress from = *LoopbackSource("127.0.0.2");
        // 64 forged opens a round, or eight connections that never join and
        // ping once a second: each a slot of its own without the limits.
        ForgedConnects opens(from, target, 64, 1);
        EnetCrowd pingers(from, target, forged ? 0 : 8);
        double next = 0;
        auto attack = [&] {
            if (forged) {
                if (engine.clock().Now() >= next) {
                    opens.Round();
                    next = engine.clock().Now() + 0.5;
                }
            } else {
                pingers.Pump(true);
            }
        };
        Pump(30, attack);
        Peer& player = MakePeer(std::string("Player") + (forged ? "A" : "B"));
        auto joining = Args(player, GameMode::Client);
        joining.network = &*playerNet;
        joining.sessionName = args.sessionName;
        auto task = player.runner->StartGame(joining);
        for (int i = 0; i < 1500 && !task.IsCompleted(); ++i) Pump(1, attack);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_TRUE(task.Result().ok) << task.Result().errorMessage;
        EXPECT_EQ(server.runner->activePlayers().size(), 1u);
        if (!forged) {
            // Joined or not, a connection that does not join is closed.
            Pump(90, attack);
            EXPECT_LT(pingers.connected(), 8u);
        }
        player.runner->Shutdown();
        server.runner->Shutdown();
        Pump(5);
    }
}

TEST_F(UdpAttack, TheDirectoryServesALobbyThroughForgedOpensAndIdleConnections) {
    udp::DirectoryServiceSettings settings;
    settings.maxPeers = 16;
    settings.maxPeersPerAddress = 4;
    settings.halfOpenTimeoutMs = 300;
    settings.idleTimeoutMs = 500;
    ServiceThread directory(settings);
    udp::RemoteSessionDirectory host({directory.address(), 2000});
    SessionListing room;
    room.info.isValid = true;
    room.info.name = "Room";
    room.info.region = "local";
    room.info.maxPlayers = 4;
    room.address = "udp://127.0.0.1:1234";
    ASSERT_EQ(host.Register(room), ShutdownReason::Ok);

    // Forged opens from one address, connections that just stay from another.
    const ENetAddress target = LoopbackAt(directory.address());
    ForgedConnects opens(*LoopbackSource("127.0.0.2"), target, 32, 2);
    EnetCrowd idle(*LoopbackSource("127.0.0.3"), target, 16);
    auto started = std::chrono::steady_clock::now();
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    double next = 0;
    std::vector<std::vector<SessionInfo>> lists;
    std::optional<udp::RemoteSessionDirectory> lobby;
    // Past the idle time-out, and until the lobby has its list.
    while (seconds() < 4 && (lists.empty() || seconds() < 2)) {
        if (seconds() >= next) {
            opens.Round();
            next = seconds() + 0.5;
        }
        idle.Pump(false);
        host.Pump(0);
        if (!lobby && seconds() > 1) {
            lobby.emplace(udp::RemoteDirectorySettings{directory.address(), 2000});
            lobby->Subscribe("local", false, [&](const std::vector<SessionInfo>& l) { lists.push_back(l); });
        }
        if (lobby) lobby->Pump(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(lists.empty()) << "the lobby was kept out";
    ASSERT_EQ(lists.back().size(), 1u);
    EXPECT_EQ(lists.back()[0].name, "Room");
    EXPECT_LE(idle.connected(), 4u) << "one address holds a few connections at most";
    EXPECT_GT(directory.Stop().stats().idleClosed, 0u);
}

// A region full of listings refuses a new server with that reason, not a
// name clash, and the operator sees how full it is.
TEST_F(UdpAttack, AFullRegionRefusesANewServerWithItsReasonAndShowsItsFill) {
    udp::DirectoryServiceSettings settings;
    settings.maxListedPerRegion = 3;
    ServiceThread directory(settings);
    std::vector<std::unique_ptr<udp::RemoteSessionDirectory>> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(std::make_unique<udp::RemoteSessionDirectory>(
            udp::RemoteDirectorySettings{directory.address(), 2000}));
        SessionListing l;
        l.info.isValid = true;
        l.info.name = "Filler " + std::to_string(i);
        l.info.region = "local";
        l.info.maxPlayers = 4;
        l.address = "udp://127.0.0.1:9";
        ASSERT_EQ(fillers.back()->Register(l), ShutdownReason::Ok);
    }
    udp::UdpNetworkSettings s;
    s.directory.address = directory.address();
    serverNet.emplace(s);
    Peer& server = MakePeer("Server");
    auto args = Args(server, GameMode::Server);
    args.network = &*serverNet;
    StartGameResult refused = Start(server, args);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.shutdownReason, ShutdownReason::MaxConcurrentUsersReached);
    EXPECT_NE(refused.errorMessage.find("region 'local' is full (3 of 3 sessions listed)"), std::string::npos)
        << refused.errorMessage;
    EXPECT_EQ(refused.errorMessage.find("already exists"), std::string::npos) << refused.errorMessage;

    auto status = fillers[0]->Status();
    ASSERT_TRUE(status);
    ASSERT_EQ(status->regions.size(), 1u);
    EXPECT_EQ(status->regions[0].name, "local");
    EXPECT_EQ(status->regions[0].listed, 3u);
    EXPECT_EQ(status->regions[0].max, 3u);
    EXPECT_GE(status->peers, 3u);
}

}  // namespace
