/*
 * Turns sessions, listings, list pages and status reports into words and texts, and back. Each
 * writer has a reader that takes the same fields in the same order: nothing on the wire names a
 * field, so a change to one must be matched in the other. Listings and pages both build on the
 * session info pair.
 */
#include "platform/net/udp/DirectoryWire.h"

namespace loom::net::udp {

namespace {
constexpr size_t kMaxName = 256;
constexpr uint32_t kMaxProperties = 256;
constexpr size_t kMaxAddress = 256;
}  // namespace

void WriteSessionInfo(WireWriter& w, const SessionInfo& info) {
    w.Text(info.name);
    w.Text(info.region);
    WriteSessionProperties(w, info.properties);
    w.U32(info.isOpen ? 1 : 0);
    w.U32(info.isVisible ? 1 : 0);
    w.I32(info.playerCount);
    w.I32(info.maxPlayers);
}

// Fields are read with no check in between; the one at the end covers them all. On false, `out`
// may be partly filled and already has isValid set, so callers must go by the result.
bool ReadSessionInfo(WireReader& r, SessionInfo& out) {
    out = {};
    out.isValid = true;
    out.name = r.Text(kMaxName);
    out.region = r.Text(kMaxName);
    ReadSessionProperties(r, out.properties, kMaxProperties);
    out.isOpen = r.U32() != 0;
    out.isVisible = r.U32() != 0;
    out.playerCount = r.I32();
    out.maxPlayers = r.I32();
    return r.ok();
}

void WriteListing(WireWriter& w, const SessionListing& listing) {
    WriteSessionInfo(w, listing.info);
    w.Text(listing.address);
    w.U32(listing.shared ? 1 : 0);
}

// A listing with an empty name is refused even if every field could be read.
bool ReadListing(WireReader& r, SessionListing& out) {
    out = {};
    ReadSessionInfo(r, out.info);
    out.address = r.Text(kMaxAddress);
    out.shared = r.U32() != 0;
    return r.ok() && !out.info.name.empty();
}

void WriteListPage(WireWriter& w, uint32_t subscription, uint32_t first, uint32_t total,
                   std::span<const SessionInfo* const> sessions) {
    w.U32(subscription);
    w.U32(first);
    w.U32(total);
    w.U32(static_cast<uint32_t>(sessions.size()));
    for (const SessionInfo* info : sessions) WriteSessionInfo(w, *info);
}

bool ReadListPage(WireReader& r, ListPage& out) {
    out = {};
    out.subscription = r.U32();
    out.first = r.U32();
    out.total = r.U32();
    // A session info takes at least 28 bytes.
    uint32_t n = out.count = r.Count(28, kMaxListedSessions);
    // `first` is compared with `total` before the subtraction, which would otherwise wrap around.
    // With first 64 and total 100, a count of 36 passes and 37 fails.
    if (!r.ok() || out.first > out.total || n > out.total - out.first) return false;
    out.sessions.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        SessionInfo info;
        if (!ReadSessionInfo(r, info)) break;
        out.sessions.push_back(std::move(info));
    }
    // Bytes left over after the last session also clear `whole`, not only a session that could not
    // be read.
    out.whole = out.sessions.size() == n && r.AtEnd();
    return true;
}

void WriteStatus(WireWriter& w, const DirectoryStatus& status) {
    w.U32(static_cast<uint32_t>(status.peers));
    w.U32(static_cast<uint32_t>(status.maxPeers));
    w.U32(static_cast<uint32_t>(status.regions.size()));
    for (const auto& region : status.regions) {
        w.Text(region.name);
        w.U32(static_cast<uint32_t>(region.listed));
        w.U32(static_cast<uint32_t>(region.max));
    }
}

bool ReadStatus(WireReader& r, DirectoryStatus& out) {
    out = {};
    out.peers = r.U32();
    out.maxPeers = r.U32();
    // A region takes at least a text count and two words.
    uint32_t n = r.Count(12, 4096);
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        DirectoryStatus::Region region;
        region.name = r.Text(256);
        region.listed = r.U32();
        region.max = r.U32();
        out.regions.push_back(std::move(region));
    }
    // Unlike a list page, a status with bytes left over is refused.
    return r.AtEnd();
}

}  // namespace loom::net::udp
