#pragma once
// One input of the session list page fuzz target: the body of a list page as
// a client of the directory service reads it. Whatever decodes must encode
// and decode again to the same sessions.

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

}  // namespace loom::net::fuzz
