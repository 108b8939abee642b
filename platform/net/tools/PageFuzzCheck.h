#pragma once
// One input of the session list page fuzz target: the body of a list page as
// a client of the directory service reads it, and the same bytes as the
// service's status reply an operator reads. Whatever decodes must encode and
// decode again to the same sessions, or the same fill.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/udp/DirectoryWire.h"

namespace loom::net::fuzz {

// False when a decoded page does not come back the same.
inline bool CheckListPage(const uint8_t* data, size_t size) {
    WireReader r(std::span<const uint8_t>(data, size));
    udp::ListPage page;
    if (!udp::ReadListPage(r, page)) return true;
    std::vector<const SessionInfo*> sessions;
    for (auto& s : page.sessions) sessions.push_back(&s);
    WireWriter w;
    udp::WriteListPage(w, page.subscription, page.first, page.total, sessions);
    WireReader again(w.bytes());
    udp::ListPage back;
    if (!udp::ReadListPage(again, back) || !back.whole || back.sessions.size() != page.sessions.size())
        return false;
    for (size_t i = 0; i < back.sessions.size(); ++i) {
        const SessionInfo &a = page.sessions[i], &b = back.sessions[i];
        if (a.name != b.name || a.region != b.region || a.properties.size() != b.properties.size() ||
            a.isOpen != b.isOpen || a.isVisible != b.isVisible || a.playerCount != b.playerCount ||
            a.maxPlayers != b.maxPlayers)
            return false;
    }
    return true;
}

// False when a decoded status reply does not come back the same.
inline bool CheckStatus(const uint8_t* data, size_t size) {
    WireReader r(std::span<const uint8_t>(data, size));
    udp::DirectoryStatus status;
    if (!udp::ReadStatus(r, status)) return true;
    WireWriter w;
    udp::WriteStatus(w, status);
    WireReader again(w.bytes());
    udp::DirectoryStatus back;
    if (!udp::ReadStatus(again, back) || back.peers != status.peers || back.maxPeers != status.maxPeers ||
        back.regions.size() != status.regions.size())
        return false;
    for (size_t i = 0; i < back.regions.size(); ++i) {
        const auto &a = status.regions[i], &b = back.regions[i];
        if (a.name != b.name || a.listed != b.listed || a.max != b.max) return false;
    }
    return true;
}

}  // namespace loom::net::fuzz
