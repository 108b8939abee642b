#include "platform/net/udp/DirectoryWire.h"

namespace loom::net::udp {

namespace {
constexpr size_t kMaxName = 256;
constexpr size_t kMaxPropertyText = 4096;
constexpr uint32_t kMaxProperties = 256;
constexpr size_t kMaxAddress = 256;
}  // namespace

void WriteSessionInfo(WireWriter& w, const SessionInfo& info) {
    w.Text(info.name);
    w.Text(info.region);
    w.U32(static_cast<uint32_t>(info.properties.size()));
    for (auto& [key, value] : info.properties) {
        w.Text(key);
        if (auto* i = std::get_if<int32_t>(&value)) {
            w.U32(0);
            w.I32(*i);
        } else {
            w.U32(1);
            w.Text(std::get<std::string>(value));
        }
    }
    w.U32(info.isOpen ? 1 : 0);
    w.U32(info.isVisible ? 1 : 0);
    w.I32(info.playerCount);
    w.I32(info.maxPlayers);
}

bool ReadSessionInfo(WireReader& r, SessionInfo& out) {
    out = {};
    out.isValid = true;
    out.name = r.Text(kMaxName);
    out.region = r.Text(kMaxName);
    // A property takes at least a key count, a tag and a value word.
    uint32_t n = r.Count(12, kMaxProperties);
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        std::string key = r.Text(kMaxName);
        uint32_t tag = r.U32();
        if (tag == 0)
            out.properties[key] = r.I32();
        else if (tag == 1)
            out.properties[key] = r.Text(kMaxPropertyText);
        else
            r.Fail();
    }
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

bool ReadListing(WireReader& r, SessionListing& out) {
    out = {};
    ReadSessionInfo(r, out.info);
    out.address = r.Text(kMaxAddress);
    out.shared = r.U32() != 0;
    return r.ok() && !out.info.name.empty();
}

}  // namespace loom::net::udp
