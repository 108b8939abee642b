/*
 * Sends hand-built packets to a running host and to a joining client and checks that what does not
 * belong changes no game state and stops neither of them. Small builders write sound packets field
 * by field, Mangled() derives broken ones from them, and a bare transport sends them while
 * Frames() lets the runners read. Both tests send junk before the join is accepted and again
 * afterwards, since different packets are in place then. Results are read from the runners'
 * counters, their objects and one global count of RPC calls, which the fixture resets.
 */
#include <random>

#include "NetTestKit.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/Networked.h"
#include "platform/net/Protocol.h"
#include "platform/net/Rpc.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;
using protocol::Kind;

namespace {

int g_serverCalls = 0;

// Lays out as a single 32-bit word, which the spawn and snapshot packets below depend on. Its RPC
// may be called by the input authority only and runs at the state authority.
class Target : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Target)
    Networked<int32_t> _network_value{this, "_network_value"};
    Rpc<int32_t> RPC_ToServer{this, "RPC_ToServer", RpcSources::InputAuthority, RpcTargets::StateAuthority,
                              [](const RpcInfo&, int32_t) { ++g_serverCalls; }};
};

std::vector<uint8_t> Packet(Kind kind, const std::function<void(WireWriter&)>& body = {}) {
    WireWriter w;
    protocol::WriteHeader(w, kind);
    if (body) body(w);
    return w.Take();
}

std::vector<uint8_t> SpawnPacket(NetworkId id, const std::string& name, int32_t inputAuthority,
                                 const std::vector<uint32_t>& words) {
    return Packet(Kind::Spawn, [&](WireWriter& w) {
        w.U32(id);
        w.Text(name);
        w.U32(Fnv1a(name));
        for (int i = 0; i < 7; ++i) w.F32(i == 6 ? 1.0f : 0.0f);  // origin, identity rotation
        w.I32(inputAuthority);
        w.I32(-1);
        w.U32(0);
        // The count is taken from `words`, so a caller makes a packet that is sound in itself yet
        // wrong for Target by passing three words.
        w.U32(static_cast<uint32_t>(words.size()));
        for (uint32_t x : words) w.U32(x);
    });
}

// Accepts player 1 into "Room" at server tick 100.
std::vector<uint8_t> AcceptPacket(int32_t tickRate, const std::vector<int32_t>& players) {
    return Packet(Kind::Accept, [&](WireWriter& w) {
        w.I32(1);
        w.I32(tickRate);
        w.I32(100);
        w.I32(-1);
        w.Text("Room");
        w.Text("local");
        w.U32(0);
        w.U32(1);
        w.U32(1);
        w.I32(4);
        w.U32(static_cast<uint32_t>(players.size()));
        for (int32_t p : players) w.I32(p);
    });
}

// Every prefix of a sound packet, and a packet of random bytes behind a
// sound header for each kind.
std::vector<std::vector<uint8_t>> Mangled(const std::vector<std::vector<uint8_t>>& sound, std::mt19937& rng) {
    // Fixed openings: nothing, one byte, a wrong first byte, a version one too high, and the kinds
    // 0 and 200, which lie outside the 1 to 15 used below.
    std::vector<std::vector<uint8_t>> out = {{},
                                             {'L'},
                                             {'X', 'N', protocol::kVersion, 1},
                                             {'L', 'N', protocol::kVersion + 1, 1},
                                             {'L', 'N', protocol::kVersion, 0},
                                             {'L', 'N', protocol::kVersion, 200}};
    for (auto& p : sound) {
        // n stops short of the full size, so the sound packet itself is not added: one of 10 bytes
        // gives prefixes of 0 to 9 bytes, then a copy of 11 with a byte left over.
        for (size_t n = 0; n < p.size(); ++n)
            out.emplace_back(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(n));
        auto longer = p;
        longer.push_back(0);
        out.push_back(longer);
    }
    // 15 kinds by 20 packets make 300, each with 0 to 64 random bytes after the header. The tests
    // seed the generator with constants, so runs repeat.
    for (int k = 1; k <= 15; ++k) {
        for (int i = 0; i < 20; ++i) {
            std::vector<uint8_t> p = {'L', 'N', protocol::kVersion, static_cast<uint8_t>(k)};
            int n = std::uniform_int_distribution<int>(0, 64)(rng);
            for (int j = 0; j < n; ++j) p.push_back(static_cast<uint8_t>(rng()));
            out.push_back(std::move(p));
        }
    }
    return out;
}

struct Hostile : NetFixture {
    Hostile() {
        g_serverCalls = 0;
        Template("Target", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<Target>();
        });
    }
    // Delivers everything queued for `t` and returns the packets.
    std::vector<std::vector<uint8_t>> Drain(Transport& t) {
        std::vector<std::vector<uint8_t>> out;
        TransportEvent ev;
        while (t.Poll(ev)) {
            if (ev.kind == TransportEvent::Kind::Received) out.push_back(ev.packet);
        }
        return out;
    }
};

}  // namespace

TEST_F(Hostile, ServerDropsAndCountsWhatAClientCannotSend) {
    auto& host = MakePeer("Host");
    auto& c1 = MakePeer("C1");
    ASSERT_TRUE(Start(host, GameMode::Host).ok);
    ASSERT_TRUE(Start(c1, GameMode::Client).ok);
    // C1 holds the input authority, so the RPC that another connection sends in its name must be
    // refused.
    NetworkObject* obj = host.runner->Spawn("Target", {}, Quaternion::identity(), c1.runner->localPlayer());
    Frames(2);

    auto attacker = net.CreateTransport();
    ConnectionId conn = attacker->Connect(net.Find("Room")->address);
    Frames(2);
    std::mt19937 rng(7);
    auto connect = Packet(Kind::Connect, [](WireWriter& w) {
        w.Text("Room");
        w.U32(0);
        w.Text("");
    });
    // Four 0xFF bytes stand where the session name should begin, with nothing after them.
    auto hugeText = Packet(Kind::Connect, [](WireWriter& w) { w.U32(0xFFFFFFFFu); });
    auto junk = Mangled({connect}, rng);
    junk.push_back(hugeText);
    for (auto& p : junk) attacker->Send(conn, p, Delivery::Reliable);
    Frames(2);
    uint64_t dropped = host.runner->stats().packetsDropped;
    EXPECT_GE(dropped, junk.size() - 20) << "nearly all of it is malformed; the rest is out of place";
    EXPECT_EQ(host.runner->activePlayers().size(), 2u) << "no malformed connect got a player";

    // Now as an accepted player that tries what it may not.
    attacker->Send(conn, connect, Delivery::Reliable);
    // The same connection now joins with the sound Connect, which shows that the junk neither
    // closed it nor used up its chance to join.
    Frames(2);
    ASSERT_EQ(host.runner->activePlayers().size(), 3u);
    // The source field names C1 while the packet arrives over another connection; running the
    // handler would raise g_serverCalls.
    auto claimSource = Packet(Kind::Rpc, [&](WireWriter& w) {
        w.U32(obj->id());
        w.U16(0);
        w.U16(0);
        w.I32(c1.runner->localPlayer().raw);  // pretends to be the input authority
        w.I32(-1);
        w.Blob(std::vector<uint8_t>{1, 0, 0, 0});
    });
    auto spawn = SpawnPacket(99, "Target", -1, {0});
    auto snapshot = Packet(Kind::Snapshot, [&](WireWriter& w) {
        w.I32(1);
        w.I32(0);  // no baseline
        w.U32(0);  // nothing gone
        w.U32(1);
        w.U32(obj->id());
        w.U32(1);  // words
        w.U32(1);  // runs
        w.U32(0);  // offset 0, one word
        w.U32(666);
    });
    auto badIndex = Packet(Kind::Rpc, [&](WireWriter& w) {
        w.U32(obj->id());
        w.U16(40);
        w.U16(40);
        w.I32(0);
        w.I32(-1);
        w.Blob({});
    });
    std::vector<std::vector<uint8_t>> sound = {claimSource, spawn, snapshot, badIndex};
    for (auto& p : sound) attacker->Send(conn, p, Delivery::Reliable);
    for (auto& p : Mangled(sound, rng)) attacker->Send(conn, p, Delivery::Unreliable);
    Frames(3);
    EXPECT_EQ(g_serverCalls, 0);
    EXPECT_GE(host.runner->stats().rpcsRefused, 1u);
    EXPECT_EQ(host.runner->FindObject(99), nullptr);
    EXPECT_EQ(obj->GetComponent<Target>()->_network_value.Get(), 0);
    EXPECT_GT(host.runner->stats().packetsDropped, dropped);

    // The session goes on for everybody else.
    ASSERT_TRUE(host.runner->IsRunning());
    ASSERT_TRUE(c1.runner->IsRunning());
    // A write at the host and a call from C1 go opposite ways, so both directions are seen to
    // work; the count of exactly 1 also shows that no earlier packet ran the handler late.
    obj->GetComponent<Target>()->_network_value = 3;
    c1.runner->FindObject(obj->id())->GetComponent<Target>()->RPC_ToServer(1);
    Frames(3);
    EXPECT_EQ(c1.runner->FindObject(obj->id())->GetComponent<Target>()->_network_value.Get(), 3);
    EXPECT_EQ(g_serverCalls, 1);
}

TEST_F(Hostile, ClientSurvivesAServerThatSendsGarbage) {
    // A fake server: listed in the directory, speaking raw packets.
    auto fake = net.CreateTransport();
    // The client looks the room up in the directory, so the listing must be registered with the
    // fake's address before StartGame.
    SessionListing listing;
    listing.info.isValid = true;
    listing.info.name = "Room";
    listing.info.region = net.defaultRegion();
    listing.info.maxPlayers = 4;
    listing.address = fake->address();
    ASSERT_EQ(net.Register(listing), ShutdownReason::Ok);

    auto& c1 = MakePeer("C1");
    auto task = c1.runner->StartGame(Args(c1, GameMode::Client));
    Frames(2);
    TransportEvent ev;
    ConnectionId conn = 0;
    while (fake->Poll(ev)) {
        if (ev.kind == TransportEvent::Kind::Connected) conn = ev.connection;
    }
    ASSERT_NE(conn, 0u);
    auto accept = AcceptPacket(60, {0, 1});
    std::mt19937 rng(11);
    // Well formed to the last byte, but without a usable tick rate, so only a check of the value
    // can reject it.
    auto badAccept = AcceptPacket(0, {});  // tick rate 0
    std::vector<std::vector<uint8_t>> junk = Mangled({accept}, rng);
    junk.push_back(badAccept);
    for (auto& p : junk) fake->Send(conn, p, Delivery::Reliable);
    Frames(2);
    EXPECT_FALSE(task.IsCompleted()) << "nothing malformed completes the join";
    fake->Send(conn, accept, Delivery::Reliable);
    Frames(2);
    ASSERT_TRUE(task.IsCompleted());
    ASSERT_TRUE(task.Result().ok);
    EXPECT_EQ(c1.runner->localPlayer(), PlayerRef::FromIndex(1));

    auto spawn = SpawnPacket(5, "Target", 1, {9});
    auto wrongSize = SpawnPacket(6, "Target", 1, {0, 0, 0});  // this build lays Target out in one word
    auto unknownTemplate = SpawnPacket(7, "Nope", 1, {});
    auto snapshot = Packet(Kind::Snapshot, [](WireWriter& w) {
        w.I32(200);
        w.Varint(0);  // no baseline
        w.Varint(0);  // no second baseline
        w.Varint(0);  // nothing gone
        w.U32(2);
        w.Varint(8 << 3 | 4 | 1);  // id 5 (zigzag of 5 - 0 - 1), all words, and the word count
        w.Varint(1);
        // 20 is 10100 in binary: its low three bits, 100, plus the 8 that announces another nibble
        // give C, and the remaining 10 gives 2, stored low nibble first. Undoing the zigzag turns
        // 20 into 10, the value expected below.
        w.U8(0x2C);                 // zigzag 20 in nibbles: 4 | 8, then 2
        w.Varint(24678u << 3 | 1);  // unknown object 12345 (zigzag of 12345 - 5 - 1): ignored
        w.Varint(0);                // no words
        w.Varint(0);                // no runs
    });
    std::vector<std::vector<uint8_t>> sound = {spawn, wrongSize, unknownTemplate, snapshot};
    uint64_t before = c1.runner->stats().packetsDropped;
    // Order matters: the snapshot addresses object 5, which exists only once the spawn before it
    // has been read.
    for (auto& p : sound) fake->Send(conn, p, Delivery::Reliable);
    for (auto& p : Mangled(sound, rng)) fake->Send(conn, p, Delivery::Reliable);
    Frames(2);
    ASSERT_TRUE(c1.runner->IsRunning());
    NetworkObject* o = c1.runner->FindObject(5);
    ASSERT_NE(o, nullptr);
    // The spawn carried 9, so 10 proves that the snapshot was applied and that the mangled copies
    // after it left the value alone.
    EXPECT_EQ(o->GetComponent<Target>()->_network_value.Get(), 10);
    EXPECT_EQ(c1.runner->FindObject(6), nullptr);
    EXPECT_EQ(c1.runner->FindObject(7), nullptr);
    EXPECT_GT(c1.runner->stats().packetsDropped, before + 100);
    Drain(*fake);
}
