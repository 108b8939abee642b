// Writes the seed corpus of the packet fuzz target: every packet the two
// runners of the harness exchange while a client joins and plays, then
// mutations of them (cut short, grown, counts made huge, bytes flipped).
//
//   quillmoor_packet_corpus DIR [PAGES_DIR]
//
// With PAGES_DIR, also the seeds of the session list page fuzz target: pages
// of a list as the directory service writes them, status replies as it
// answers an operator, and the same mutations.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "PacketFuzzHarness.h"
#include "platform/net/Protocol.h"
#include "platform/net/udp/DirectoryWire.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: quillmoor_packet_corpus DIR [PAGES_DIR]\n");
        return 64;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // One of each kind and direction is enough to seed the mutations.
    std::set<std::pair<bool, uint8_t>> seen;
    std::vector<std::vector<uint8_t>> real;
    loom::net::fuzz::PacketHarness harness;
    // Also the newest snapshot to the client that names a second baseline:
    // sent after the set-up, it is one the client of a replayed session
    // does not hold yet, against baselines it does, so it reaches the
    // entries coded against the continuation.
    std::vector<uint8_t> next;
    bool ok = harness.Run(nullptr, 0, [&](bool toServer, const std::vector<uint8_t>& packet) {
        uint8_t kind = packet.size() > 3 ? packet[3] : 0;
        if (!toServer && kind == static_cast<uint8_t>(loom::net::protocol::Kind::Snapshot)) {
            loom::net::WireReader r(packet);
            r.Skip(8);
            uint32_t back = r.Varint(), backBefore = r.Varint();
            if (r.ok() && back && backBefore) {
                next = {1};
                next.insert(next.end(), packet.begin(), packet.end());
            }
        }
        if (!seen.insert({toServer, kind}).second) return;
        std::vector<uint8_t> input = {static_cast<uint8_t>(toServer ? 0 : 1)};
        input.insert(input.end(), packet.begin(), packet.end());
        real.push_back(std::move(input));
    });
    if (!ok) {
        std::fprintf(stderr, "quillmoor_packet_corpus: the session did not set up\n");
        return 1;
    }
    if (!next.empty()) real.push_back(std::move(next));
    // Kinds a short session does not send by itself, written by hand.
    auto made = [&](bool toServer, loom::net::protocol::Kind kind, auto body) {
        if (seen.contains({toServer, static_cast<uint8_t>(kind)})) return;
        loom::net::WireWriter w;
        w.U8(toServer ? 0 : 1);
        loom::net::protocol::WriteHeader(w, kind);
        body(w);
        real.push_back(w.Take());
    };
    using K = loom::net::protocol::Kind;
    made(false, K::PlayerJoined, [](auto& w) { w.I32(2); });
    made(false, K::PlayerLeft, [](auto& w) { w.I32(2); });
    made(false, K::Despawn, [](auto& w) { w.U32(1); });
    made(false, K::SessionUpdate, [](auto& w) {
        w.U32(1);
        w.Text("map");
        w.U32(0);
        w.I32(3);
        w.U32(1);
        w.U32(1);
        w.I32(4);
    });
    made(false, K::Refuse, [](auto& w) {
        w.I32(10);
        w.Text("full");
    });
    made(true, K::SnapshotAck, [](auto& w) { w.I32(5); });
    for (bool toServer : {true, false}) {
        // The first of two pieces of a small ping.
        made(toServer, K::Fragment, [](auto& w) {
            w.U32(1);
            w.U16(0);
            w.U16(2);
            w.U32(12);
            w.U32(8);
            w.U8('L');
            w.U8('N');
            w.U8(loom::net::protocol::kVersion);
            w.U8(static_cast<uint8_t>(K::Ping));
            w.U32(0);
        });
        made(toServer, K::Ping, [](auto& w) { w.F64(1.5); });
        made(toServer, K::Pong, [](auto& w) { w.F64(1.5); });
        made(toServer, K::Disconnect, [](auto& w) { w.I32(0); });
    }
    std::mt19937 rng(20261226);
    int n = 0;
    // Each input as it is, cut short, grown, its first body word made huge,
    // and with bytes flipped (the first `keep` bytes spared).
    auto mutations = [&](const std::filesystem::path& to, const std::string& kind,
                         const std::vector<uint8_t>& p, size_t keep) {
        auto write = [&](const std::string& tag, const std::vector<uint8_t>& bytes) {
            char name[64];
            std::snprintf(name, sizeof name, "%03d-%s.bin", n++, tag.c_str());
            std::ofstream(to / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        };
        write("real-" + kind, p);
        write("cut-" + kind,
              std::vector<uint8_t>(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(p.size() / 2 + 1)));
        auto grown = p;
        grown.insert(grown.end(), {0xFF, 0xFF, 0xFF, 0x7F});
        write("grown-" + kind, grown);
        if (p.size() >= keep + 4) {
            auto huge = p;
            for (size_t i = keep; i < keep + 4; ++i) huge[i] = 0xFF;  // the first word of the body
            write("huge-" + kind, huge);
        }
        auto flipped = p;
        for (int i = 0; i < 3 && flipped.size() > keep; ++i)
            flipped[keep + rng() % (flipped.size() - keep)] ^= static_cast<uint8_t>(1 + rng() % 255);
        write("flipped-" + kind, flipped);
    };
    for (auto& p : real)
        mutations(dir, std::to_string(p.size() > 4 ? p[4] : 0) + (p[0] ? "-to-client" : "-to-server"), p, 5);
    std::printf("%d inputs in %s\n", n, dir.c_str());
    if (argc == 3) {
        std::filesystem::path pages = argv[2];
        std::filesystem::create_directories(pages);
        std::vector<loom::net::SessionInfo> list(5);
        for (size_t i = 0; i < list.size(); ++i) {
            list[i].name = "Room" + std::to_string(i);
            list[i].region = "eu";
            list[i].properties["map"] = static_cast<int32_t>(i);
            list[i].playerCount = static_cast<int32_t>(i % 4);
            list[i].maxPlayers = 4;
        }
        std::vector<const loom::net::SessionInfo*> all;
        for (auto& s : list) all.push_back(&s);
        n = 0;
        // An empty list, a whole one, and its middle page of two.
        for (auto [first, count] : {std::pair<size_t, size_t>{0, 0}, {0, 5}, {2, 2}}) {
            loom::net::WireWriter w;
            loom::net::udp::WriteListPage(w, 7, static_cast<uint32_t>(first), count ? 5 : 0,
                                          std::span(all).subspan(first, count));
            mutations(pages, "page-" + std::to_string(first) + "-" + std::to_string(count), w.Take(), 12);
        }
        // A service with no region yet, and one with two regions.
        for (size_t regions : {0u, 2u}) {
            loom::net::udp::DirectoryStatus status{3, 512, {}};
            for (size_t i = 0; i < regions; ++i) status.regions.push_back({i ? "us" : "eu", 5 * i + 1, 1024});
            loom::net::WireWriter w;
            loom::net::udp::WriteStatus(w, status);
            mutations(pages, "status-" + std::to_string(regions), w.Take(), 8);
        }
        std::printf("%d inputs in %s\n", n, pages.c_str());
    }
    return 0;
}
