// The session's properties and its listing in the directory.
#include "platform/net/NetworkRunner.h"

#include "platform/net/RunnerInternal.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/Networked.h"
#include "platform/net/Protocol.h"
#include "platform/net/Rpc.h"
#include "platform/physics/PhysicsWorld.h"

namespace loom::net {

using protocol::Kind;
using namespace runner_detail;

void NetworkRunner::HandleSessionUpdate(WireReader& r) {
    // Fields are read into a copy, so a malformed packet leaves session_ as it was. playerCount is
    // not in the message and keeps its present value.
    SessionInfo info = session_;
    if (!ReadSessionProperties(r, info.properties, kMaxSessionProperties))
        return Drop("malformed session update");
    info.isOpen = r.U32() != 0;
    info.isVisible = r.U32() != 0;
    info.maxPlayers = r.I32();
    if (!r.AtEnd()) return Drop("malformed session update");
    session_ = info;
}

bool NetworkRunner::UpdateSessionProperties(const SessionProperties& properties) {
    if (!hub_ || state_ != State::Running || lobbyOnly_) {
        Log::Error(
            "NetworkRunner.UpdateSessionProperties: only the session's server can change its properties");
        return false;
    }
    // Merges instead of replacing: {map: a, mode: x} updated with {mode: y} becomes {map: a, mode:
    // y}. Keys that are not named stay, so this cannot remove one.
    for (auto& [k, v] : properties) session_.properties[k] = v;
    PublishSession();
    return true;
}

bool NetworkRunner::SetSessionOpen(bool open) {
    if (!hub_ || state_ != State::Running || lobbyOnly_) {
        Log::Error("NetworkRunner.SetSessionOpen: only the session's server can open or close it");
        return false;
    }
    // Already in the wanted state counts as success, and nothing is published.
    if (session_.isOpen == open) return true;
    session_.isOpen = open;
    PublishSession();
    return true;
}

bool NetworkRunner::SetSessionVisible(bool visible) {
    if (!hub_ || state_ != State::Running || lobbyOnly_) {
        Log::Error("NetworkRunner.SetSessionVisible: only the session's server can list or hide it");
        return false;
    }
    if (session_.isVisible == visible) return true;
    session_.isVisible = visible;
    PublishSession();
    return true;
}

// Brings the directory entry up to date, then tells the clients. HandleSessionUpdate reads the
// fields in this order, so a change here needs the same change there.
void NetworkRunner::PublishSession() {
    PublishListing();
    WireWriter w;
    protocol::WriteHeader(w, Kind::SessionUpdate);
    WriteSessionProperties(w, session_.properties);
    w.U32(session_.isOpen ? 1 : 0);
    w.U32(session_.isVisible ? 1 : 0);
    w.I32(session_.maxPlayers);
    SendToClients(w, Delivery::Reliable);
}

SessionListing NetworkRunner::Listing() const {
    SessionListing l;
    l.info = session_;
    // The count is taken from players_ at this moment, not from session_, so each listing carries
    // the current number.
    l.info.playerCount = static_cast<int>(players_.size());
    l.address = transport_ ? transport_->address() : std::string();
    l.shared = sharedSession_;
    return l;
}

void NetworkRunner::PublishListing() {
    // A session that is not listed is left out of the directory; its clients still get their
    // update from PublishSession.
    if (listed_ && network_) network_->directory().Update(Listing());
}

}  // namespace loom::net
