#include <algorithm>
#include <map>
#include <random>

#include "NetTestKit.h"
#include "platform/net/BaselineRing.h"
#include "platform/net/DeltaBodies.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/Networked.h"
#include "platform/net/Protocol.h"
#include "platform/net/RunnerInternal.h"
#include "platform/net/SnapshotDelta.h"
#include "platform/net/TickSlots.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;

namespace {

SnapshotState Decode(const WireWriter& w, SnapshotState base) {
    WireReader r(w.bytes());
    EXPECT_TRUE(ReadObjectDeltas(r, base));
    EXPECT_TRUE(r.AtEnd());
    return base;
}

TEST(SnapshotDelta, ObjectsTravelAsChangedRunsAndRebuildTheirWords) {
    std::vector<uint32_t> base(100, 7);
    struct Case {
        const char* name;
        std::vector<uint32_t> base, now;
        size_t maxBytes;  // of the whole encoding, count word included
    };
    auto changed = base;
    changed[3] = 1;
    changed[5] = 2;  // one word apart: one run
    changed[99] = 3;
    std::vector<Case> cases = {
        {"sparse changes", base, changed, 4 + 12 + 4 + 12 + 8},
        {"no baseline", {}, changed, 4 + 12 + 4 + 400},
        {"resized", std::vector<uint32_t>(5, 1), changed, 4 + 12 + 4 + 400},
        {"emptied", base, {}, 4 + 12},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        WireWriter w;
        w.U32(1);
        EXPECT_TRUE(WriteObjectDelta(w, 42, c.base, c.now));
        EXPECT_LE(w.size(), c.maxBytes);
        SnapshotState held;
        if (!c.base.empty()) held[42] = c.base;
        held[9] = {5};  // other objects keep their words
        auto got = Decode(w, held);
        EXPECT_EQ(got[42], c.now);
        EXPECT_EQ(got[9], std::vector<uint32_t>{5});
    }
    WireWriter same;
    EXPECT_FALSE(WriteObjectDelta(same, 42, base, base));
    EXPECT_EQ(same.size(), 0u);
}

TEST(SnapshotDelta, HostileObjectEntriesFailTheRead) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
    };
    std::vector<Case> cases = {
        {"too many words", {1, 42, protocol::kMaxObjectWords + 1, 0}},
        {"run past the end", {1, 42, 4, 1, 3 | (1u << 16), 1, 2}},
        {"runs out of order", {1, 42, 4, 2, 2, 9, 0, 9}},
        {"more runs than words", {1, 42, 1, 2, 0, 1, 0, 1}},
        {"run longer than the packet", {1, 42, 60000, 1, 0 | (59999u << 16), 1}},
        {"huge object count", {0xFFFFFFFF}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        WireWriter w;
        w.Words(c.words);
        WireReader r(w.bytes());
        SnapshotState state;
        EXPECT_FALSE(ReadObjectDeltas(r, state));
        EXPECT_FALSE(r.ok());
    }
}

// Against a second baseline: an entry is coded against the straight-line
// continuation of the two when that is shorter, and both decoders (the
// map, and the shared state a runner keeps) rebuild the exact words.
TEST(SnapshotDelta, EntriesTakeTheShorterOfTheBaselineAndItsContinuation) {
    auto line = [](int32_t at, int32_t step, uint32_t off) {
        std::vector<uint32_t> v;
        for (int32_t k = 0; k < 6; ++k) v.push_back(off + static_cast<uint32_t>((k + 1) * step * at));
        return v;
    };
    struct Case {
        const char* name;
        std::vector<uint32_t> second, base, now;
        Extrapolation ex;
        size_t maxBytes;  // of the entry
    };
    auto held = line(6, 37, 100);
    auto once = held;
    once[2] += 5000;  // changed between the baselines, not since
    auto jumped = line(9, 37, 100);
    jumped[4] = 0xFFFFFFFFu;
    std::vector<Case> cases = {
        {"steady motion", line(3, 37, 100), line(6, 37, 100), line(9, 37, 100), {3, 3}, 2},
        {"twice as far ahead", line(3, 37, 100), line(6, 37, 100), line(12, 37, 100), {6, 3}, 2},
        {"changed once, then held",
         held,
         once,
         [&] {
             auto v = once;
             v[0] += 1;
             return v;
         }(),
         {3, 3},
         4},
        {"one word off the line", line(3, 37, 100), line(6, 37, 100), jumped, {3, 3}, 10},
        {"second of another size", {1, 2}, line(6, 37, 100), line(9, 37, 100), {3, 3}, 12},
        {"wrapping", {0xFFFFFFF0u, 0x7FFFFFF0u}, {0xFFFFFFF8u, 0x7FFFFFF8u}, {0, 0x80000000u}, {3, 3}, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        WireWriter w;
        w.U32(1);
        ASSERT_TRUE(WriteObjectDelta(w, 42, c.base, c.now, 41, std::span<const uint32_t>(c.second), c.ex));
        EXPECT_LE(w.size() - 4, c.maxBytes);
        // The runner encodes entries after one for id 41.
        WireWriter shifted;
        shifted.U32(2);
        ASSERT_TRUE(WriteObjectDelta(shifted, 41, {}, std::vector<uint32_t>{1}));
        ASSERT_TRUE(
            WriteObjectDelta(shifted, 42, c.base, c.now, 41, std::span<const uint32_t>(c.second), c.ex));
        SnapshotState base{{41, {1}}, {42, c.base}}, second{{42, c.second}};
        WireReader r(shifted.bytes());
        ASSERT_TRUE(ReadObjectDeltas(r, base, &second, c.ex));
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(base[42], c.now);
        auto keep = std::make_shared<std::vector<uint32_t>>(std::vector<uint32_t>{7});
        SharedSnapshotState shared{{9, keep}, {42, std::make_shared<std::vector<uint32_t>>(c.base)}};
        SharedSnapshotState sharedSecond{{42, std::make_shared<std::vector<uint32_t>>(c.second)}};
        auto before = shared;
        WireReader again(shifted.bytes());
        ASSERT_TRUE(ReadObjectDeltas(again, shared, &sharedSecond, c.ex));
        ASSERT_EQ(shared.size(), 3u);
        EXPECT_EQ(shared[1].first, 41u);
        EXPECT_EQ(*shared[2].second, c.now);
        EXPECT_EQ(shared[0].second, keep) << "an object left alone keeps its words, not a copy";
        EXPECT_EQ(*before[1].second, c.base) << "the state it was built from is untouched";
    }
}

TEST(SnapshotDelta, HostileEntriesAgainstTheContinuationFailTheRead) {
    // Id 42 (zigzag of 42 - 0 - 1 is 82); the held object has two words.
    auto entry = [](uint32_t flags, std::vector<uint8_t> rest) {
        WireWriter w;
        w.U32(1);
        w.Varint(82u << 3 | flags);
        w.Bytes(rest.data(), rest.size());
        return w.Take();
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
        bool withSecond;
    };
    std::vector<Case> cases = {
        {"continuation without a second baseline", entry(2, {0}), false},
        {"continuation with a size change", entry(2 | 1, {2, 0}), true},
        {"all words of none", entry(4 | 1, {0}), true},
        {"a value above 32 bits", entry(4, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), true},
        {"padding not zero", entry(4, {0x08, 0x10}), false},
        {"a nibble past the end", entry(0, {1, 0, 1, 0x88}), false},
        {"more runs than words", entry(0, {3, 0, 0, 0, 0, 0, 0, 0x00}), false},
        {"header above 32 bits of id", entry(0, {}), false},
        {"held back and all words", entry(4 | 2 | 1, {2, 0}), true},
        {"held back from a baseline without it", {1, 0, 0, 0, 0xA3, 0x05}, false},  // id 43
    };
    cases.back().packet = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 1, 0, 0, 0};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotState state{{42, {1, 2}}}, second{{42, {1, 2}}};
        WireReader r(c.packet);
        bool ok = ReadObjectDeltas(r, state, c.withSecond ? &second : nullptr, {3, c.withSecond ? 3 : 0}) &&
                  r.AtEnd();
        EXPECT_FALSE(ok);
    }
}

// An object held back takes a byte after the previous entry, is named to
// the reader and keeps its baseline words in the state.
TEST(SnapshotDelta, AHeldBackObjectIsNamedAndKeepsItsBaselineWords) {
    WireWriter w;
    w.U32(3);
    ASSERT_TRUE(WriteObjectDelta(w, 41, std::vector<uint32_t>{1}, std::vector<uint32_t>{2}));
    size_t before = w.size();
    WriteObjectHeldBack(w, 42, 41);
    WriteObjectHeldBack(w, 44, 42);
    EXPECT_EQ(w.size() - before, 2u);
    SnapshotState state{{41, {1}}, {42, {5, 6}}, {44, {7}}};
    std::vector<NetworkId> heldBack;
    WireReader r(w.bytes());
    ASSERT_TRUE(ReadObjectDeltas(r, state, nullptr, {}, &heldBack));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(heldBack, (std::vector<NetworkId>{42, 44}));
    EXPECT_EQ(state, (SnapshotState{{41, {2}}, {42, {5, 6}}, {44, {7}}}));
}

FragmentAssembler::Result Feed(FragmentAssembler& a, const std::vector<uint8_t>& fragment,
                               std::vector<uint8_t>& out) {
    WireReader r(fragment);
    EXPECT_TRUE(protocol::ReadHeader(r).has_value());
    return a.Add(r, out);
}

TEST(SnapshotDelta, FragmentsReassembleInAnyOrderAndNeverExceedTheDatagram) {
    std::vector<uint8_t> packet(50000);
    std::mt19937 rng(3);
    for (auto& b : packet) b = static_cast<uint8_t>(rng());
    auto parts = SplitPacket(packet, 7, 1200);
    ASSERT_GT(parts.size(), 40u);
    for (auto& p : parts) EXPECT_LE(p.size(), 1200u);
    parts.push_back(parts[3]);  // a duplicate
    std::shuffle(parts.begin(), parts.end(), rng);
    FragmentAssembler a;
    std::vector<uint8_t> out;
    int complete = 0;
    for (auto& p : parts) {
        auto result = Feed(a, p, out);
        EXPECT_NE(result, FragmentAssembler::Result::Malformed);
        complete += result == FragmentAssembler::Result::Complete;
    }
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(out, packet);
    EXPECT_EQ(a.pendingSets(), 0u);
}

TEST(SnapshotDelta, HostileFragmentsAreRefusedAndStaleSetsGiveWay) {
    std::vector<uint8_t> packet(3000, 1);
    auto good = SplitPacket(packet, 1, 1200);  // 3 fragments of 1180
    ASSERT_EQ(good.size(), 3u);
    auto patched = [&](size_t at, std::vector<uint8_t> bytes, int which = 0) {
        auto f = good[which];
        std::copy(bytes.begin(), bytes.end(), f.begin() + static_cast<std::ptrdiff_t>(at));
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> fragment;
    };
    std::vector<Case> cases = {
        {"index past the count", patched(8, {3, 0})},
        {"count of one", patched(10, {1, 0})},
        {"count against the sizes", patched(10, {9, 0})},
        {"total beyond the largest packet", patched(12, {0, 0, 0x20, 0})},
        {"zero chunk", patched(16, {0, 0, 0, 0})},
        {"cut short", std::vector<uint8_t>(good[0].begin(), good[0].end() - 1)},
        {"header only", std::vector<uint8_t>(good[0].begin(), good[0].begin() + 10)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        FragmentAssembler a;
        std::vector<uint8_t> out;
        EXPECT_EQ(Feed(a, c.fragment, out), FragmentAssembler::Result::Malformed);
        EXPECT_EQ(a.pendingSets(), 0u);
    }
    // A fragment claiming other sizes for a set already begun.
    {
        FragmentAssembler a;
        std::vector<uint8_t> out;
        EXPECT_EQ(Feed(a, good[0], out), FragmentAssembler::Result::Pending);
        auto other = SplitPacket(std::vector<uint8_t>(2500, 2), 1, 1200);
        EXPECT_EQ(Feed(a, other[2], out), FragmentAssembler::Result::Malformed);
    }
    // Partial sets overtaken by much newer ones, or too many at once, go.
    FragmentAssembler a;
    std::vector<uint8_t> out;
    for (uint32_t id = 1; id <= 30; ++id) Feed(a, SplitPacket(packet, id, 1200)[0], out);
    EXPECT_LE(a.pendingSets(), FragmentAssembler::kMaxPendingSets);
    EXPECT_GE(a.setsDropped(), 26u);
    auto late = SplitPacket(packet, 2, 1200);
    EXPECT_EQ(Feed(a, late[1], out), FragmentAssembler::Result::Pending);
    EXPECT_LE(a.pendingSets(), FragmentAssembler::kMaxPendingSets);
    // A newer set still completes.
    auto fresh = SplitPacket(packet, 31, 1200);
    FragmentAssembler::Result last{};
    for (auto& f : fresh) last = Feed(a, f, out);
    EXPECT_EQ(last, FragmentAssembler::Result::Complete);
    EXPECT_EQ(out, packet);
}

// Runner level: deltas, fragments and the byte budget between real runners.

constexpr int kBigWords = 3000;

class Big : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Big)
    NetworkArray<int32_t, kBigWords> words{this, "words"};
};

class Small : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Small)
    Networked<int32_t> value{this, "value"};
};

// Remembers the largest packet any runner handed its transport, and the
// snapshots while asked to.
class WatchedTransport final : public Transport {
public:
    WatchedTransport(std::unique_ptr<Transport> inner, size_t& largest,
                     std::vector<std::vector<uint8_t>>*& snapshots)
        : inner_(std::move(inner)), largest_(largest), snapshots_(snapshots) {}
    std::string address() const override { return inner_->address(); }
    ConnectionId Connect(std::string_view a) override { return inner_->Connect(a); }
    void Send(ConnectionId c, const std::vector<uint8_t>& p, Delivery d) override {
        largest_ = std::max(largest_, p.size());
        WireReader r(p);
        if (snapshots_ && protocol::ReadHeader(r) == protocol::Kind::Snapshot) snapshots_->push_back(p);
        inner_->Send(c, p, d);
    }
    void Disconnect(ConnectionId c) override { inner_->Disconnect(c); }
    bool Poll(TransportEvent& out) override { return inner_->Poll(out); }

private:
    std::unique_ptr<Transport> inner_;
    size_t& largest_;
    std::vector<std::vector<uint8_t>>*& snapshots_;
};

// Static: runners still reach their network while the fixture goes.
class WatchedNetwork final : public NetworkPlatform {
public:
    explicit WatchedNetwork(InProcessNetwork& net) : net_(net) {}
    static WatchedNetwork& Instance() {
        static InProcessNetwork net;
        static WatchedNetwork watched(net);
        return watched;
    }
    SessionDirectory& directory() override { return net_.directory(); }
    std::unique_ptr<Transport> CreateTransport() override {
        return std::make_unique<WatchedTransport>(net_.CreateTransport(), largest, snapshots);
    }
    InProcessNetwork& net() { return net_; }
    size_t largest = 0;
    std::vector<std::vector<uint8_t>>* snapshots = nullptr;

private:
    InProcessNetwork& net_;
};

struct Snapshots : NetFixture {
    Snapshots() {
        snapshotRate = StartGameArgs{}.snapshotRate;
        WatchedNetwork::Instance().net().SetSeed(5);
        Template("Big", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<Big>();
        });
        Template("Small", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<Small>();
        });
    }
    StartGameArgs Watched(Peer& p, GameMode mode) {
        auto a = Args(p, mode);
        a.network = &watched;
        return a;
    }
    WatchedNetwork& watched = WatchedNetwork::Instance();
};

TEST_F(Snapshots, ClientsConvergeUnderLossIncludingALateJoinerAndNoDatagramExceedsTheLimit) {
    Peer& host = MakePeer("Host");
    Peer& early = MakePeer("Early");
    Peer& late = MakePeer("Late");
    ASSERT_TRUE(Start(host, Watched(host, GameMode::Server)).ok);
    ASSERT_TRUE(Start(early, Watched(early, GameMode::Client)).ok);
    watched.net().SetConditions({.loss = 0.05});

    NetworkObject* big = host.runner->Spawn("Big");
    std::vector<NetworkObject*> smalls;
    for (int i = 0; i < 40; ++i) smalls.push_back(host.runner->Spawn("Small"));
    std::mt19937 rng(9);
    auto churn = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            auto* b = big->GetComponent<Big>();
            for (int k = 0; k < 200; ++k)
                b->words.Set(static_cast<int>(rng() % kBigWords), static_cast<int32_t>(rng()));
            for (auto* s : smalls) s->GetComponent<Small>()->value = static_cast<int32_t>(rng());
            Frames(1);
        }
    };
    churn(90);
    // The room and its players already exist when this one joins.
    ASSERT_TRUE(Start(late, Watched(late, GameMode::Client)).ok);
    churn(60);
    Frames(120);  // quiet: every client catches up

    for (Peer* p : {&early, &late}) {
        SCOPED_TRACE(p->scene->name());
        NetworkObject* b = p->runner->FindObject(big->id());
        ASSERT_NE(b, nullptr);
        int differing = 0;
        for (int i = 0; i < kBigWords; ++i)
            differing += b->GetComponent<Big>()->words[i] != big->GetComponent<Big>()->words[i];
        EXPECT_EQ(differing, 0);
        for (auto* s : smalls) {
            NetworkObject* o = p->runner->FindObject(s->id());
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->GetComponent<Small>()->value.Get(), s->GetComponent<Small>()->value.Get());
        }
        EXPECT_EQ(p->runner->stats().packetsDropped, 0u);
    }
    EXPECT_LE(watched.largest, 1200u);
    EXPECT_GT(host.runner->stats().objectsDeferred, 0u) << "the budget held some objects back";
}

// A late joiner's spawns and its first full snapshot (an object of 3,000
// random words: more than a second of its byte rate) hold back the next
// snapshot or so, not the seconds it would take to pay them back.
TEST_F(Snapshots, ALateJoinersSpawnBurstHoldsBackItsSnapshotsOnlyBriefly) {
    watched.net().SetConditions({});
    Peer& host = MakePeer("Host");
    Peer& late = MakePeer("Late");
    ASSERT_TRUE(Start(host, Watched(host, GameMode::Server)).ok);
    NetworkObject* big = host.runner->Spawn("Big");
    std::mt19937 rng(4);
    for (int i = 0; i < kBigWords; ++i) big->GetComponent<Big>()->words.Set(i, static_cast<int32_t>(rng()));
    std::vector<NetworkObject*> smalls;
    for (int i = 0; i < 20; ++i) smalls.push_back(host.runner->Spawn("Small"));
    Frames(10);
    ASSERT_TRUE(Start(late, Watched(late, GameMode::Client)).ok);
    auto churn = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            for (auto* o : smalls) o->GetComponent<Small>()->value = static_cast<int32_t>(rng());
            Frames(1);
        }
    };
    churn(15);
    uint64_t deferred = host.runner->stats().objectsDeferred;
    churn(60);
    EXPECT_EQ(host.runner->stats().objectsDeferred, deferred) << "every change goes with the next snapshot";
    Frames(10);
    for (auto* o : smalls) {
        NetworkObject* mine = late.runner->FindObject(o->id());
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->GetComponent<Small>()->value.Get(), o->GetComponent<Small>()->value.Get());
    }
}

TEST_F(Snapshots, RunnersRefuseADatagramLimitTooSmall) {
    Peer& host = MakePeer("Host");
    auto a = Args(host, GameMode::Server);
    a.maxDatagramBytes = 10;
    auto r = Start(host, a);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.shutdownReason, ShutdownReason::InvalidArguments);
}

TEST_F(Snapshots, AFarObjectUpdatesLessOftenButReachesItsExactStateAndAtOnceWhenNear) {
    Peer& host = MakePeer("Host");
    Peer& client = MakePeer("Client");
    auto args = Watched(host, GameMode::Server);
    args.snapshotBytesPerSecond = 4000;  // a third of what the busy objects want
    ASSERT_TRUE(Start(host, args).ok);
    ASSERT_TRUE(Start(client, Watched(client, GameMode::Client)).ok);
    std::vector<NetworkObject*> busy;
    for (int i = 0; i < 60; ++i) busy.push_back(host.runner->Spawn("Small"));
    // Its changes are larger than what is left of a snapshot once the near
    // objects are in: it goes only when it is the most urgent.
    NetworkObject* far = host.runner->Spawn("Big");
    bool near = false;
    host.runner->SetRelevance(
        [&](const NetworkObject& o, PlayerRef) { return &o == far && !near ? 0.0f : 1.0f; });
    Frames(30);
    std::mt19937 rng(3);
    auto same = [&] {
        auto* mine = client.runner->FindObject(far->id())->GetComponent<Big>();
        for (int i = 0; i < kBigWords; ++i)
            if (mine->words[i] != far->GetComponent<Big>()->words[i]) return false;
        return true;
    };
    auto churnUntilSame = [&](int frames) {
        for (int f = 0; f < frames && !same(); ++f) {
            for (auto* b : busy) b->GetComponent<Small>()->value = static_cast<int32_t>(rng());
            Frames(1);
        }
        return same();
    };
    auto change = [&] {
        for (int i = 0; i < 100; ++i) far->GetComponent<Big>()->words.Set(i, static_cast<int32_t>(rng()));
    };
    ASSERT_TRUE(churnUntilSame(600));  // the whole object reached the client once
    // Weighed 1/64, a change waits until it is 64 ticks old, while changes
    // of the near objects go in turn.
    change();
    EXPECT_FALSE(churnUntilSame(45)) << "the far object waits while near ones change";
    EXPECT_TRUE(churnUntilSame(3000)) << "but is never starved";
    change();
    near = true;
    EXPECT_TRUE(churnUntilSame(30)) << "near again, it goes with the next snapshots";
}

// Objects that change every tick, more than the byte rate carries: each
// snapshot leaves some of them out. A client must never see one step back
// to an older state (its change callbacks would undo and redo the object),
// with or without loss, and every client still reaches the server's state.
TEST_F(Snapshots, AnObjectHeldBackByTheByteRateKeepsTheClientsNewestState) {
    for (double loss : {0.0, 0.1}) {
        SCOPED_TRACE(loss);
        watched.net().SetConditions({});
        Peer& host = MakePeer("Host" + std::to_string(peers.size()));
        Peer& client = MakePeer("Client" + std::to_string(peers.size()));
        auto args = Watched(host, GameMode::Server);
        args.sessionName = host.scene->name();
        args.snapshotBytesPerSecond = 3000;
        ASSERT_TRUE(Start(host, args).ok);
        auto joining = Watched(client, GameMode::Client);
        joining.sessionName = args.sessionName;
        ASSERT_TRUE(Start(client, joining).ok);
        watched.net().SetConditions({.latency = 0.03, .jitter = 0.02, .loss = loss});
        std::vector<NetworkObject*> busy;
        for (int i = 0; i < 60; ++i) busy.push_back(host.runner->Spawn("Small"));
        std::mt19937 rng(7);
        std::map<NetworkId, int32_t> newest;
        std::map<NetworkId, int32_t> newestDrawn;  // the newest of the two snapshots it is drawn between
        int backwards = 0, drawnBackwards = 0;
        for (int32_t frame = 1; frame <= 300; ++frame) {
            // Rising, but not along a line the encoding would predict.
            for (auto* o : busy)
                o->GetComponent<Small>()->value = frame * 1000 + static_cast<int32_t>(rng() % 1000);
            Frames(1);
            for (auto* o : busy) {
                NetworkObject* mine = client.runner->FindObject(o->id());
                if (!mine) continue;
                int32_t v = mine->GetComponent<Small>()->value.Get();
                auto [at, fresh] = newest.emplace(o->id(), v);
                if (!fresh && v < at->second) ++backwards;
                at->second = std::max(at->second, v);
                const uint32_t *from = nullptr, *to = nullptr;
                float alpha = 0;
                ASSERT_TRUE(mine->GetComponent<Small>()->TryGetInterpolationWords(from, to, alpha));
                auto [drawn, first] = newestDrawn.emplace(o->id(), static_cast<int32_t>(*to));
                if (!first && static_cast<int32_t>(*to) < drawn->second) ++drawnBackwards;
                drawn->second = std::max(drawn->second, static_cast<int32_t>(*to));
            }
        }
        EXPECT_EQ(backwards, 0) << "a held-back object stepped back to an older state";
        EXPECT_EQ(drawnBackwards, 0) << "its proxy was drawn towards an older state";
        EXPECT_GT(host.runner->stats().objectsDeferred, 100u) << "the byte rate held objects back";
        watched.net().SetConditions({});
        Frames(60);
        for (auto* o : busy)
            EXPECT_EQ(client.runner->FindObject(o->id())->GetComponent<Small>()->value.Get(),
                      o->GetComponent<Small>()->value.Get());
        EXPECT_EQ(client.runner->stats().packetsDropped, 0u);
    }
}

// Records share unchanged words, hold what each tick put, forget what falls
// out of the history, and free (and reuse) versions no record names.
TEST(SnapshotDelta, BaselineRingSharesWordsAcrossRecords) {
    constexpr size_t kHistory = 4;
    BaselineRing ring(kHistory);
    const std::vector<uint32_t> still = {5, 6, 7};
    for (int32_t tick = 1; tick <= 20; ++tick) {
        const BaselineRing::Record* base = ring.Newest();
        ring.Begin(tick);
        // Object 1 changes every tick, object 2 never, object 3 is reserved and never put.
        size_t moving = base ? ring.Keep(1, base->objects[0].version) : ring.Reserve(1);
        ring.Put(moving, std::vector<uint32_t>{static_cast<uint32_t>(tick)});
        if (base)
            ring.Keep(2, base->objects[1].version);
        else
            ring.Put(ring.Reserve(2), still);
        ring.Reserve(3);
        if (tick % 5 == 0) {
            ring.Discard();  // an empty snapshot left out
            continue;
        }
        ring.Commit();
    }
    ASSERT_EQ(ring.records(), kHistory);
    EXPECT_EQ(ring.Find(1), nullptr);
    for (int32_t tick : {16, 17, 18, 19}) {
        const BaselineRing::Record* r = ring.Find(tick);
        ASSERT_NE(r, nullptr) << tick;
        ASSERT_EQ(r->objects.size(), 2u);
        EXPECT_EQ(r->objects[0].id, 1u);
        EXPECT_EQ(ring.Words(r->objects[0].version)[0], static_cast<uint32_t>(tick));
        auto words = ring.Words(r->objects[1].version);
        EXPECT_TRUE(std::equal(words.begin(), words.end(), still.begin(), still.end()));
    }
    EXPECT_EQ(ring.Find(20), nullptr);
    // One version per record of the moving object, one shared by all for the still one.
    EXPECT_EQ(ring.liveVersions(), kHistory + 1);
    // Versions no record names any more are reused, not piled up.
    EXPECT_LE(ring.storedVersions(), 2 * (kHistory + 1));
}

// A room that grows: one more object each send, every object changing
// size now and then, the ring turning long after it filled. Every record
// held still gives each object's words of its own tick, and the storage
// follows what the records name instead of piling up as the room grows.
TEST(SnapshotDelta, AGrowingRoomsRingHoldsEveryRecordsWordsAndLittleMoreThanItNames) {
    constexpr size_t kHistory = 8;
    BaselineRing ring(kHistory);
    auto wordsOf = [](NetworkId id, int32_t tick) {
        // Changes on ticks where (id + tick) % 3 == 0; its size with the tick's tenth.
        const int32_t changed = tick - static_cast<int32_t>((id + static_cast<uint32_t>(tick)) % 3);
        std::vector<uint32_t> w(static_cast<size_t>(2 + (id + static_cast<uint32_t>(changed / 10)) % 3 * 9));
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = id * 1000u + static_cast<uint32_t>(changed) + static_cast<uint32_t>(i);
        return w;
    };
    size_t mostStored = 0, mostLive = 0;
    for (int32_t tick = 1; tick <= 300; ++tick) {
        const BaselineRing::Record* base = ring.Newest();
        ring.Begin(tick);
        const NetworkId objects = static_cast<NetworkId>(std::min<int32_t>(tick, 120));
        for (NetworkId id = 1; id <= objects; ++id) {
            const auto now = wordsOf(id, tick);
            const BaselineRing::Entry* held = nullptr;
            if (base)
                for (const auto& e : base->objects)
                    if (e.id == id) held = &e;
            if (held && ring.Holds(held->version, now, 0)) {
                ring.Keep(*held);
            } else {
                ring.Put(ring.Reserve(id), now);
            }
        }
        ring.Commit();
        mostStored = std::max(mostStored, ring.storedVersions());
        mostLive = std::max(mostLive, ring.liveVersions());
    }
    ASSERT_EQ(ring.records(), kHistory);
    for (int32_t tick = 293; tick <= 300; ++tick) {
        const BaselineRing::Record* r = ring.Find(tick);
        ASSERT_NE(r, nullptr) << tick;
        ASSERT_EQ(r->objects.size(), 120u);
        for (const auto& e : r->objects) {
            const auto expected = wordsOf(e.id, tick);
            const auto words = ring.Words(e.version);
            ASSERT_TRUE(std::equal(words.begin(), words.end(), expected.begin(), expected.end()))
                << "object " << e.id << " at tick " << tick;
        }
    }
    EXPECT_LE(mostStored * 2, mostLive * 3) << mostStored << " stored for at most " << mostLive << " named";
}

}  // namespace

namespace {

// A delta coded once and repeated for many connections is, byte for byte,
// what coding it for each connection writes.
TEST(SnapshotDelta, ABodyCodedOnceWritesTheSameEntryAfterAnyId) {
    std::mt19937 rng(7);
    auto words = [&](size_t n, uint32_t spread) {
        std::vector<uint32_t> v(n);
        for (auto& w : v) w = rng() % spread;
        return v;
    };
    std::vector<uint32_t> base = words(40, 50), second = words(40, 50);
    std::vector<uint32_t> near = base;
    for (size_t i = 0; i < near.size(); i += 7) near[i] += 2 * base[i] - second[i];  // on the continuation
    struct Case {
        const char* name;
        std::vector<uint32_t> base, now;
        std::optional<std::vector<uint32_t>> second;
        Extrapolation extrapolation;
    };
    const std::vector<Case> cases = {
        {"new object", {}, words(12, 1000), std::nullopt, {}},
        {"unchanged", base, base, std::nullopt, {}},
        {"a few words",
         base,
         [&] {
             auto v = base;
             v[3] += 1;
             v[30] -= 9;
             return v;
         }(),
         std::nullopt,
         {}},
        {"all words", base, words(40, 1u << 30), std::nullopt, {}},
        {"resized", base, words(45, 100), std::nullopt, {}},
        {"against the continuation", base, near, second, {1, 1}},
        {"a continuation that does not help", base, words(40, 1u << 20), second, {2, 1}},
        {"second without a span", base, near, second, {}},
    };
    for (const Case& c : cases) {
        std::optional<std::span<const uint32_t>> second;
        if (c.second) second = std::span<const uint32_t>(*c.second);
        ObjectDeltaBody body;
        const bool some = CodeObjectDelta(body, c.base, c.now, second, c.extrapolation);
        for (auto [id, previous] :
             {std::pair<NetworkId, NetworkId>{1, 0}, {9, 3}, {300, 2}, {70000, 69999}}) {
            WireWriter direct, repeated;
            EXPECT_EQ(WriteObjectDelta(direct, id, c.base, c.now, previous, second, c.extrapolation), some)
                << c.name;
            if (some) WriteObjectDeltaBody(repeated, id, previous, body);
            EXPECT_EQ(repeated.bytes(), direct.bytes()) << c.name << " id " << id;
        }
    }
}

// Content stamps only answer what comparing the words would: equal stamps
// mean equal words, and words put back to an old value under a new stamp
// are still found equal (and take that stamp).
TEST(SnapshotDelta, ABaselineHoldsWordsByStampOrByComparingThem) {
    BaselineRing ring;
    const std::vector<uint32_t> a = {1, 2, 3}, b = {1, 9, 3};
    ring.Begin(1);
    ring.Put(ring.Reserve(4), a, 10);
    ring.Commit();
    const uint32_t v = ring.Newest()->objects[0].version;
    struct Case {
        const char* name;
        const std::vector<uint32_t>& words;
        uint64_t stamp;
        bool holds;
        uint64_t stampAfter;
    };
    const Case cases[] = {
        {"same stamp", a, 10, true, 10},
        {"changed under a new stamp", b, 11, false, 10},
        {"restored under a newer stamp", a, 12, true, 12},
        {"the old stamp no longer names it", a, 10, true, 10},
        {"no stamp", a, 0, true, 0},
        {"no stamp, other words", b, 0, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ring.Holds(v, c.words, c.stamp), c.holds) << c.name;
        EXPECT_EQ(ring.Stamp(v), c.stampAfter) << c.name;
    }
}

// Objects whose words change, stay, and go back to a value a baseline
// still holds (the acknowledgements come late), sent to two clients: the
// snapshots are byte for byte those sent when every object's words are
// compared with each baseline, and the clients reach the server's words.
TEST_F(Snapshots, StampedObjectsSendTheBytesOfComparingTheirWords) {
    auto run = [&](bool stamps) {
        runner_detail::ContentStamps() = stamps;
        watched.net().SetConditions({});
        std::vector<std::vector<uint8_t>> sent;
        const std::string n = std::to_string(peers.size());
        Peer& host = MakePeer("Host" + n);
        Peer& one = MakePeer("One" + n);
        Peer& two = MakePeer("Two" + n);
        auto args = Watched(host, GameMode::Server);
        args.sessionName = host.scene->name();
        EXPECT_TRUE(Start(host, args).ok);
        auto joining = Watched(one, GameMode::Client);
        joining.sessionName = args.sessionName;
        EXPECT_TRUE(Start(one, joining).ok);
        EXPECT_TRUE(Start(two, joining).ok);
        std::vector<NetworkObject*> smalls;
        for (int i = 0; i < 6; ++i) smalls.push_back(host.runner->Spawn("Small"));
        Frames(30);
        watched.net().SetConditions({.latency = 0.1});
        watched.snapshots = &sent;
        // Per step, each object's value: toggled between two values, back
        // after a few steps, changed once, never changed.
        const int32_t steps[][6] = {{1, 5, 0, 0, 7, 0}, {2, 5, 0, 0, 7, 0}, {1, 6, 0, 3, 7, 0},
                                    {1, 6, 0, 0, 7, 0}, {2, 5, 0, 0, 8, 0}, {1, 5, 0, 3, 7, 0},
                                    {1, 5, 0, 3, 7, 0}, {2, 6, 0, 0, 7, 0}, {1, 6, 0, 0, 7, 0}};
        for (const auto& step : steps)
            for (int frame = 0; frame < 3; ++frame) {
                for (size_t i = 0; i < smalls.size(); ++i) smalls[i]->GetComponent<Small>()->value = step[i];
                Frames(1);
            }
        Frames(40);
        for (Peer* p : {&one, &two})
            for (size_t i = 0; i < smalls.size(); ++i)
                EXPECT_EQ(p->runner->FindObject(smalls[i]->id())->GetComponent<Small>()->value.Get(),
                          std::end(steps)[-1][i])
                    << p->scene->name() << " object " << i;
        watched.snapshots = nullptr;
        runner_detail::ContentStamps() = true;
        for (Peer* p : {&two, &one, &host}) {
            auto stop = p->runner->Shutdown(false);
            Frames(3);
        }
        return sent;
    };
    const auto compared = run(false);
    const auto stamped = run(true);
    EXPECT_GT(compared.size(), 20u);
    EXPECT_EQ(stamped, compared);
}

// A server reads every input packet into the same records: a run read after
// a longer one, after records of other sizes or after a refused packet must
// read exactly as into fresh records.
TEST(SnapshotDelta, InputRunsReadIntoReusedRecordsAsIntoFreshOnes) {
    std::mt19937 random(97);
    InputRunRecords reused;
    for (int round = 0; round < 400; ++round) {
        const uint32_t count = 1 + random() % protocol::kMaxInputTicks;
        const size_t words = 1 + random() % 9;
        std::vector<std::vector<uint32_t>> run(count + 1, std::vector<uint32_t>(words));
        for (auto& w : run[0]) w = random() % 50;
        for (uint32_t t = 1; t <= count; ++t) {
            // Held, moving steadily, or jumping; now and then another size.
            run[t] = run[t - 1];
            const uint32_t how = random() % 4;
            for (size_t k = 0; k < words; ++k)
                if (how == 1)
                    run[t][k] += static_cast<uint32_t>(k + 1);
                else if (how == 2)
                    run[t][k] = random() % 1000;
            if (how == 3 && random() % 3 == 0) run[t].resize(1 + random() % 9, 5);
        }
        WireWriter w;
        WriteInputRun(w, run);
        const bool refused = round % 7 == 3;
        std::vector<uint8_t> bytes = w.bytes();
        if (refused) bytes.resize(bytes.size() / 2);
        auto read = [&](InputRunRecords& into) {
            into.Reset(run[0]);
            WireReader r(bytes);
            return ReadInputRun(r, into, count, 16) && r.AtEnd();
        };
        InputRunRecords fresh;
        const bool freshRead = read(fresh);
        ASSERT_EQ(read(reused), freshRead) << "round " << round;
        if (refused) continue;
        ASSERT_TRUE(freshRead) << "round " << round;
        ASSERT_EQ(reused.size(), count + 1u);
        for (uint32_t t = 0; t <= count; ++t) {
            ASSERT_EQ(fresh[t], run[t]) << "round " << round << " tick " << t;
            ASSERT_EQ(reused[t], run[t]) << "round " << round << " tick " << t;
        }
    }
}

// Ticks put, found and taken out in any order give what an ordered map
// gives, whatever the reused slots held before.
TEST(SnapshotDelta, TickSlotsHoldWhatAnOrderedMapHolds) {
    std::mt19937 random(7);
    TickSlots<std::vector<uint32_t>> slots;
    std::map<int32_t, std::vector<uint32_t>> map;
    int32_t base = 100;
    for (int step = 0; step < 20000; ++step) {
        const int32_t tick = base + static_cast<int32_t>(random() % 40) - 8;
        switch (random() % 5) {
            case 0:
            case 1: {
                std::vector<uint32_t> value(random() % 6, static_cast<uint32_t>(step));
                slots.Put(tick) = value;
                map[tick] = value;
                break;
            }
            case 2:
                slots.EraseThrough(tick);
                map.erase(map.begin(), map.upper_bound(tick));
                break;
            case 3: {
                const size_t n = random() % 4;
                slots.EraseFirst(n);
                for (size_t i = 0; i < n && !map.empty(); ++i) map.erase(map.begin());
                break;
            }
            default:
                ++base;
        }
        ASSERT_EQ(slots.size(), map.size()) << "step " << step;
        if (!map.empty()) {
            ASSERT_EQ(slots.FirstTick(), map.begin()->first);
            ASSERT_EQ(slots.LastTick(), map.rbegin()->first);
        }
        const int32_t probe = base + static_cast<int32_t>(random() % 40) - 8;
        const auto it = map.find(probe);
        const std::vector<uint32_t>* found = slots.Find(probe);
        ASSERT_EQ(found != nullptr, it != map.end()) << "step " << step << " tick " << probe;
        if (found) {
            ASSERT_EQ(*found, it->second) << "step " << step << " tick " << probe;
        }
    }
}

}  // namespace
