/*
 * Runs a UDP directory over one ENet host: it keeps the sessions that peers register, sends each
 * subscriber the list for its region, counts concurrent users, and passes packets between a host
 * and clients that cannot reach it directly. Pump drives it all: events go through OnReceive to
 * OnControl, or straight to a relay host once the sender is joined to one. Handlers answer at once
 * but only mark a region as changed; Pump sends the lists at its end. What a peer holds (users,
 * listings, slot, link) is recorded both in its Client entry and in the shared tables, and OnGone
 * takes it out of both.
 */
#include "platform/net/udp/DirectoryService.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/net/Protocol.h"
#include "platform/net/WireCounters.h"
#include "platform/net/udp/DirectoryWire.h"

namespace loom::net::udp {

using control::Kind;

namespace {
// Counted for each connection, not for the whole service.
constexpr uint32_t kMaxSubscriptions = 64;
}  // namespace

// Either failure below is logged and returns early with no host. The object still exists then, and
// Pump, port, address and the destructor each test host_ before they use it.
DirectoryService::DirectoryService(DirectoryServiceSettings settings) : settings_(std::move(settings)) {
    EnsureEnet();
    ENetAddress bind{};
    if (enet_address_set_host_ip(&bind, settings_.bindHost.c_str()) != 0) {
        Log::Error("DirectoryService: not a numeric IPv4 address: '" + settings_.bindHost + "'");
        return;
    }
    bind.port = settings_.port;
    // The two zeros leave bandwidth unlimited in both directions. The clamp keeps the peer count
    // within what ENet accepts and above zero.
    host_ = enet_host_create(&bind, std::clamp<size_t>(settings_.maxPeers, 1, 4000), kChannels, 0, 0);
    if (!host_) {
        Log::Error("DirectoryService: cannot bind UDP " + settings_.bindHost + ":" +
                   std::to_string(settings_.port));
        return;
    }
    // The 64 bytes are room for what RelayData wraps around a packet: the header, the link number
    // and the blob length. Without them a packet of the full protocol size could be sent directly
    // but not through the relay.
    host_->maximumPacketSize = protocol::kMaxPacketBytes + 64;
    host_->mtu = std::clamp<uint32_t>(settings_.mtu, ENET_PROTOCOL_MINIMUM_MTU, ENET_PROTOCOL_MAXIMUM_MTU);
    // ENet refuses a connection once an address already has this many, so zero would turn everyone
    // away.
    host_->duplicatePeers = std::max<size_t>(settings_.maxPeersPerAddress, 1);
    SizeReceiveBuffer(host_);
}

DirectoryService::~DirectoryService() {
    if (!host_) return;
    // The disconnects are only queued here. The flush puts them on the wire before the host and
    // its peers are destroyed.
    for (auto& [peer, client] : clients_) enet_peer_disconnect(peer, kClosed);
    enet_host_flush(host_);
    enet_host_destroy(host_);
}

// Read from the bound socket rather than the settings, so that a port of 0 in the settings yields
// the one the system chose. Returns 0 when there is no host.
uint16_t DirectoryService::port() const {
    return host_ ? BoundAddress(host_).port : 0;
}

std::string DirectoryService::address() const {
    return host_ ? FormatAddress(BoundAddress(host_)) : std::string();
}

void DirectoryService::Pump(uint32_t waitMs) {
    if (!host_) return;
    ServiceHost(host_, waitMs, [this](const ENetEvent& ev) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // ENet reuses its peer structures, so the same pointer can come back as a
                // different connection. The entry is reset to keep the new one from inheriting
                // anything.
                clients_[ev.peer] = {};
                clients_[ev.peer].lastHeard = std::chrono::steady_clock::now();
                // The relay carries sessions' snapshots: no throttle drops them.
                ConfigurePeer(ev.peer, host_->mtu, 3000);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                // The channel tells how the packet was sent, and the relay sends it on the same
                // way. The data belongs to the packet destroyed on the next line, so no handler
                // may keep a pointer into it.
                OnReceive(ev.peer, ev.packet->data, ev.packet->dataLength, ev.channelID == kReliableChannel);
                enet_packet_destroy(ev.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                OnGone(ev.peer);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    });
    // ENet's counters are 32 bits: folded into the process's after every pump.
    WireCounters::AddSent(host_->totalSentPackets, host_->totalSentData);
    WireCounters::AddReceived(host_->totalReceivedPackets, host_->totalReceivedData);
    // Zeroed after being added, so that the next pump adds only its own traffic.
    host_->totalSentPackets = host_->totalSentData = 0;
    host_->totalReceivedPackets = host_->totalReceivedData = 0;
    DropHalfOpen(host_, halfOpen_, settings_.halfOpenTimeoutMs);
    CloseIdle();
    // Runs after the events and CloseIdle, so sessions lost in this pump are already out of the
    // lists. A region touched by a registration and two updates in one pump is sent once to each
    // of its subscriptions, in its final state.
    auto changed = std::move(changedRegions_);
    // A moved-from container may still hold something, so it is emptied explicitly.
    changedRegions_.clear();
    for (auto& region : changed) {
        for (auto& [peer, client] : clients_) {
            for (auto& [id, s] : client.subscriptions) {
                if (s.region == region) SendList(peer, id, s);
            }
        }
    }
    // Sends what this pump queued now, instead of leaving it until the next one.
    enet_host_flush(host_);
}

void DirectoryService::Drop(const std::string& why) {
    ++stats_.messagesDropped;
    Log::Warning("DirectoryService: dropped a message: " + why);
}

void DirectoryService::Send(ENetPeer* peer, const WireWriter& w, bool reliable) {
    SendBytes(peer, w.bytes().data(), w.size(), reliable);
}

// Closes connections that hold nothing and have been silent longer than the idle timeout. Holding
// a single user, subscription, slot, link or listing keeps a peer however long it is silent; one
// that said Hello and nothing more is closed.
void DirectoryService::CloseIdle() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<ENetPeer*> idle;
    for (auto& [peer, c] : clients_) {
        const bool holds = c.users > 0 || !c.subscriptions.empty() || c.slot || c.link || c.listings > 0;
        if (!holds && now - c.lastHeard > std::chrono::milliseconds(settings_.idleTimeoutMs))
            idle.push_back(peer);
    }
    // A separate pass, because OnGone erases from clients_ and would invalidate the loop above.
    for (ENetPeer* peer : idle) {
        ++stats_.idleClosed;
        OnGone(peer);
        // This call raises no disconnect event on this side, so OnGone has to be called by hand.
        enet_peer_disconnect_now(peer, kClosed);
    }
}

// Counts by walking every session, visible or not, so hidden sessions use up a region's limit too.
size_t DirectoryService::Listed(const std::string& region) const {
    return static_cast<size_t>(std::count_if(sessions_.begin(), sessions_.end(), [&](const auto& e) {
        return e.second.listing.info.region == region;
    }));
}

DirectoryStatus DirectoryService::Status() const {
    DirectoryStatus out;
    out.peers = clients_.size();
    out.maxPeers = settings_.maxPeers;
    std::map<std::string, size_t> regions;
    // Seeds the default region so that it is reported even with nothing listed. With default "eu"
    // and two sessions in "us", the reply has eu at 0 and us at 2; other regions appear only while
    // they have a session.
    regions[settings_.defaultRegion] = 0;
    for (auto& [name, session] : sessions_) ++regions[session.listing.info.region];
    for (auto& [name, n] : regions) out.regions.push_back({name, n, settings_.maxListedPerRegion});
    return out;
}

void DirectoryService::OnReceive(ENetPeer* peer, const uint8_t* data, size_t size, bool reliable) {
    auto it = clients_.find(peer);
    if (it == clients_.end()) return;
    Client& client = it->second;
    client.lastHeard = std::chrono::steady_clock::now();
    // From the moment a link is set, nothing the peer sends is read as a control message: even
    // bytes that look like an Unregister go to the host unchanged.
    if (client.link) {
        // A client joined through a relay slot: everything it sends is for
        // its host, and only for its host.
        auto link = links_.find(client.link);
        if (link == links_.end()) return;
        WireWriter w;
        control::WriteHeader(w, Kind::RelayData);
        w.U32(client.link);
        w.Blob({data, size});
        Send(link->second.host, w, reliable);
        ++stats_.packetsRelayed;
        return;
    }
    WireReader r({data, size});
    // Kept in a member because OnControl does not receive it; the RelayData case needs it to pass
    // the packet on by the same kind of delivery.
    reliable_ = reliable;
    OnControl(peer, client, r);
}

// Each case reads its message to the end before it changes any state, so a malformed one is
// dropped whole and gets no reply. Where a reply is sent, it repeats the request number so that
// the sender can match the two.
void DirectoryService::OnControl(ENetPeer* peer, Client& client, WireReader& r) {
    auto kind = control::ReadHeader(r);
    if (!kind) return Drop("bad header");
    WireWriter reply;
    control::WriteHeader(reply, Kind::Reply);
    switch (*kind) {
        case Kind::Hello: {
            uint32_t request = r.U32();
            if (!r.AtEnd()) return Drop("malformed hello");
            reply.U32(request);
            reply.Text(settings_.defaultRegion);
            return Send(peer, reply);
        }
        case Kind::AcquireUser: {
            uint32_t request = r.U32();
            if (!r.AtEnd()) return Drop("malformed user request");
            // A limit of zero or less means no limit. With a limit of 2 and two users counted, the
            // reply carries 0 and neither count moves.
            bool granted = settings_.maxConcurrentUsers <= 0 || users_ < settings_.maxConcurrentUsers;
            if (granted) ++users_, ++client.users;
            reply.U32(request);
            reply.U32(granted ? 1 : 0);
            return Send(peer, reply);
        }
        case Kind::ReleaseUser:
            if (!r.AtEnd()) return Drop("malformed user release");
            // The peer's own count is the guard, so a surplus release cannot free a user another
            // peer holds. Both counts move together, which lets OnGone subtract client.users from
            // the total.
            if (client.users > 0) --client.users, --users_;
            return;
        case Kind::Register: {
            uint32_t request = r.U32();
            SessionListing listing;
            if (!ReadListing(r, listing) || !r.AtEnd()) return Drop("malformed listing");
            reply.U32(request);
            // A refusal says why, in words an operator can act on.
            auto refuse = [&](ShutdownReason reason, const std::string& why) {
                reply.I32(static_cast<int32_t>(reason));
                reply.Text(why);
                Send(peer, reply);
            };
            // Sessions are keyed by name alone, so a name is unique across all regions.
            if (sessions_.contains(listing.info.name))
                return refuse(ShutdownReason::GameIdAlreadyExists,
                              "a session named '" + listing.info.name + "' already exists");
            std::string region = listing.info.region;
            const size_t inRegion = Listed(region);
            if (client.listings >= settings_.maxListingsPerConnection) {
                ++stats_.registrationsRefused;
                return refuse(ShutdownReason::MaxConcurrentUsersReached,
                              "this connection lists its most sessions (" +
                                  std::to_string(settings_.maxListingsPerConnection) + ")");
            }
            if (inRegion >= settings_.maxListedPerRegion) {
                ++stats_.registrationsRefused;
                const std::string why = "region '" + region + "' is full (" + std::to_string(inRegion) +
                                        " of " + std::to_string(settings_.maxListedPerRegion) +
                                        " sessions listed)";
                Log::Warning("DirectoryService: " + why + "; refused '" + listing.info.name + "'");
                return refuse(ShutdownReason::MaxConcurrentUsersReached, why);
            }
            // Copied before the move: the right side of the assignment is evaluated first, so
            // using listing.info.name as the key would look up a moved-from string.
            std::string name = listing.info.name;
            sessions_[name] = Session{std::move(listing), peer};
            ++client.listings;
            reply.I32(static_cast<int32_t>(ShutdownReason::Ok));
            reply.Text("");
            Send(peer, reply);
            return Publish(region);
        }
        case Kind::Update: {
            SessionListing listing;
            if (!ReadListing(r, listing) || !r.AtEnd()) return Drop("malformed listing");
            auto it = sessions_.find(listing.info.name);
            if (it == sessions_.end() || it->second.owner != peer)
                return Drop("update of a session the sender did not register");
            // Remembered before the listing is overwritten. A session that moves from "eu" to "us"
            // changes two lists: it must vanish from the first and appear in the second.
            std::string before = it->second.listing.info.region;
            it->second.listing = std::move(listing);
            Publish(before);
            if (it->second.listing.info.region != before) Publish(it->second.listing.info.region);
            return;
        }
        case Kind::Unregister: {
            std::string name = r.Text(256);
            if (!r.AtEnd()) return Drop("malformed unregister");
            auto it = sessions_.find(name);
            // Removing a name that is not listed is ignored quietly and not counted as a dropped
            // message.
            if (it == sessions_.end()) return;
            if (it->second.owner != peer) return Drop("removal of a session the sender did not register");
            std::string region = it->second.listing.info.region;
            sessions_.erase(it);
            --client.listings;
            return Publish(region);
        }
        case Kind::Find: {
            uint32_t request = r.U32();
            std::string name = r.Text(256);
            if (!r.AtEnd()) return Drop("malformed find");
            reply.U32(request);
            // Looks up the exact name whatever the region or visibility, so a session hidden from
            // lists can still be found. The listing follows only when the flag is 1.
            auto it = sessions_.find(name);
            reply.U32(it != sessions_.end() ? 1 : 0);
            if (it != sessions_.end()) WriteListing(reply, it->second.listing);
            return Send(peer, reply);
        }
        case Kind::Subscribe: {
            uint32_t id = r.U32();
            std::string region = r.Text(256);
            bool shared = r.U32() != 0;
            if (!r.AtEnd()) return Drop("malformed subscribe");
            // At the limit, an id already in use is still accepted, since it replaces its old
            // subscription instead of adding one.
            if (client.subscriptions.size() >= kMaxSubscriptions && !client.subscriptions.contains(id))
                return Drop("too many subscriptions");
            Subscription& s = client.subscriptions[id] = Subscription{std::move(region), shared};
            // The current list goes out at once; otherwise the subscriber would see nothing until
            // its region next changed.
            return SendList(peer, id, s);
        }
        case Kind::Unsubscribe: {
            uint32_t id = r.U32();
            if (!r.AtEnd()) return Drop("malformed unsubscribe");
            client.subscriptions.erase(id);
            return;
        }
        case Kind::Status: {
            uint32_t request = r.U32();
            if (!r.AtEnd()) return Drop("malformed status request");
            reply.U32(request);
            WriteStatus(reply, Status());
            return Send(peer, reply);
        }
        case Kind::RelayHost: {
            uint32_t request = r.U32();
            if (!r.AtEnd()) return Drop("malformed relay request");
            // A peer has at most one slot, and asking again returns the same number. Zero means no
            // slot, so it is never drawn.
            if (!client.slot) {
                uint32_t slot = 0;
                while (slot == 0 || slots_.contains(slot)) slot = random_();
                client.slot = slot;
                slots_[slot] = peer;
            }
            reply.U32(request);
            reply.U32(client.slot);
            return Send(peer, reply);
        }
        case Kind::RelayJoin: {
            uint32_t slot = r.U32();
            if (!r.AtEnd()) return Drop("malformed relay join");
            auto it = slots_.find(slot);
            WireWriter answer;
            // Refuses an unknown slot, and also a sender that hosts a slot itself: with a link
            // set, its own RelayData would be forwarded to another host instead of being read.
            if (it == slots_.end() || client.slot) {
                control::WriteHeader(answer, Kind::RelayRefused);
                Send(peer, answer);
                // The later form of disconnect waits until queued packets are delivered, so the
                // refusal arrives first.
                enet_peer_disconnect_later(peer, 0);
                return;
            }
            uint32_t link = ++nextLink_;
            links_[link] = Link{peer, it->second};
            client.link = link;
            WireWriter open;
            control::WriteHeader(open, Kind::RelayOpen);
            open.U32(link);
            // The host limits each sender by the address the client joined
            // from; only this service sees it.
            char joinedFrom[64] = {};
            if (enet_address_get_host_ip(&peer->address, joinedFrom, sizeof joinedFrom) != 0)
                joinedFrom[0] = 0;
            open.Text(joinedFrom);
            Send(it->second, open);
            control::WriteHeader(answer, Kind::RelayJoined);
            return Send(peer, answer);
        }
        case Kind::RelayData: {
            uint32_t link = r.U32();
            auto packet = r.Blob(protocol::kMaxPacketBytes);
            if (!r.AtEnd()) return Drop("malformed relay data");
            auto it = links_.find(link);
            // Only the host at the other end of a link may send on it or close it.
            if (it == links_.end() || it->second.host != peer)
                return Drop("relay data on a link not the sender's");
            // The client gets the bare packet, without the envelope the host put around it.
            SendBytes(it->second.client, packet.data(), packet.size(), reliable_);
            ++stats_.packetsRelayed;
            return;
        }
        case Kind::RelayClose: {
            uint32_t link = r.U32();
            if (!r.AtEnd()) return Drop("malformed relay close");
            auto it = links_.find(link);
            if (it == links_.end() || it->second.host != peer)
                return Drop("close of a link not the sender's");
            // Copied out because erasing the link invalidates the iterator.
            ENetPeer* client = it->second.client;
            links_.erase(it);
            // With the link cleared, the disconnect event that follows does not make OnGone report
            // a close back to the host that asked for it.
            if (auto c = clients_.find(client); c != clients_.end()) c->second.link = 0;
            enet_peer_disconnect_later(client, kClosed);
            return;
        }
        default:
            return Drop("a message only the service sends");
    }
}

// Undoes everything a peer held, whether it left by itself or was closed as idle. A second call
// for the same peer finds no entry and does nothing.
void DirectoryService::OnGone(ENetPeer* peer) {
    auto it = clients_.find(peer);
    if (it == clients_.end()) return;
    // The entry is taken out before the rest is undone, so the peer is no longer among the clients
    // that Pump sends lists to.
    Client client = std::move(it->second);
    clients_.erase(it);
    users_ -= client.users;
    std::set<std::string> regions;
    for (auto s = sessions_.begin(); s != sessions_.end();) {
        if (s->second.owner == peer) {
            regions.insert(s->second.listing.info.region);
            s = sessions_.erase(s);
        } else {
            ++s;
        }
    }
    // The set names each region once, even if the peer had several sessions there.
    for (auto& region : regions) Publish(region);
    if (client.slot) {
        slots_.erase(client.slot);
        for (auto l = links_.begin(); l != links_.end();) {
            if (l->second.host == peer) {
                if (auto c = clients_.find(l->second.client); c != clients_.end()) c->second.link = 0;
                // The host went away without closing: to its clients that
                // is silence, not a close.
                enet_peer_disconnect_later(l->second.client, 0);
                l = links_.erase(l);
            } else {
                ++l;
            }
        }
    }
    // The peer was a relayed client: its host is told that the link has ended, since it has no
    // connection of its own to notice this by.
    if (client.link) {
        auto l = links_.find(client.link);
        if (l != links_.end()) {
            WireWriter w;
            control::WriteHeader(w, Kind::RelayClose);
            w.U32(client.link);
            Send(l->second.host, w);
            links_.erase(l);
        }
    }
}

void DirectoryService::SendList(ENetPeer* peer, uint32_t subscription, const Subscription& s) {
    std::vector<const SessionInfo*> list;
    for (auto& [name, session] : sessions_) {
        auto& l = session.listing;
        // Hidden sessions are left out, and the shared flag must equal the subscription's, so a
        // subscription gets either shared sessions or the others, not both. The pointers refer
        // into sessions_, which must not change until the pages are written.
        if (l.info.region == s.region && l.info.isVisible && l.shared == s.shared) list.push_back(&l.info);
    }
    // Pages in order on the reliable channel; the last one completes the list.
    size_t page = std::max<size_t>(settings_.listPageEntries, 1);
    // With five sessions and pages of two, the pages start at 0, 2 and 4 and hold 2, 2 and 1
    // entries, each giving 5 as the total. The page size is at least 1, as with 0 this position
    // would never advance and the loop would not end.
    size_t first = 0;
    // The body runs before the test so that an empty list still sends one page, with a total of 0.
    // That is how a subscriber learns that its last session is gone.
    do {
        size_t n = std::min(page, list.size() - first);
        WireWriter w;
        control::WriteHeader(w, Kind::List);
        WriteListPage(w, subscription, static_cast<uint32_t>(first), static_cast<uint32_t>(list.size()),
                      std::span(list).subspan(first, n));
        Send(peer, w);
        first += n;
    } while (first < list.size());
}

// Sends nothing itself, so it can be called in the middle of a change to the sessions; the list is
// built later in Pump from the settled state.
void DirectoryService::Publish(const std::string& region) {
    changedRegions_.insert(region);
}

}  // namespace loom::net::udp
