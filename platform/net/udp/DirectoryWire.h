#pragma once
// Session listings as the directory service and its clients exchange them:
// text name; text region; properties; word open; word visible; player
// count; max players; then, for a full listing, text address and word shared.

#include "platform/net/SessionDirectory.h"
#include "platform/net/Wire.h"

namespace loom::net::udp {

void WriteSessionInfo(WireWriter& w, const SessionInfo& info);
bool ReadSessionInfo(WireReader& r, SessionInfo& out);
void WriteListing(WireWriter& w, const SessionListing& listing);
bool ReadListing(WireReader& r, SessionListing& out);

}  // namespace loom::net::udp
