#pragma once
// Session listings as the directory service and its clients exchange them:
// text name; text region; properties; word open; word visible; player
// count; max players; then, for a full listing, text address and word shared.
// A session list reaches a subscriber as pages: word subscription id, word
// index of the page's first session in the list, word total of the list,
// word count, then the sessions.

#include <span>
#include <string>
#include <vector>

#include "platform/net/SessionDirectory.h"
#include "platform/net/Wire.h"

namespace loom::net::udp {

void WriteSessionInfo(WireWriter& w, const SessionInfo& info);
bool ReadSessionInfo(WireReader& r, SessionInfo& out);
void WriteListing(WireWriter& w, const SessionListing& listing);
bool ReadListing(WireReader& r, SessionListing& out);

// The most sessions one list holds.
inline constexpr uint32_t kMaxListedSessions = 4096;

struct ListPage {
    uint32_t subscription = 0, first = 0, total = 0;
    uint32_t count = 0;  // as the page says
    std::vector<SessionInfo> sessions;
    // False when the page's end did not read: `sessions` holds those before it.
    bool whole = true;
};
void WriteListPage(WireWriter& w, uint32_t subscription, uint32_t first, uint32_t total,
                   std::span<const SessionInfo* const> sessions);
// Reads a page (after the packet header). False when its numbers do not hold
// together (a count beyond the bytes or the list); an unreadable session
// ends the page early instead.
bool ReadListPage(WireReader& r, ListPage& out);

// What a service holds, for its operator: connections, and per region the
// sessions listed against the limit. As a Status reply: word peers, word
// max peers, count of regions, then per region a text name, word listed
// and word max.
struct DirectoryStatus {
    size_t peers = 0, maxPeers = 0;
    struct Region {
        std::string name;
        size_t listed = 0, max = 0;
    };
    std::vector<Region> regions;
};
void WriteStatus(WireWriter& w, const DirectoryStatus& status);
bool ReadStatus(WireReader& r, DirectoryStatus& out);

}  // namespace loom::net::udp
