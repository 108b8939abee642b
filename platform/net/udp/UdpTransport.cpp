/*
 * Moves packets between processes over one ENet host, directly or as numbered links of a relay.
 * Poll hands out queued events and calls Service when there are none; Service runs ENet's events
 * through OnEvent, which feeds the queue by way of Arrived and Push. Outgoing packets go from Send
 * to SendNow, and a simulated link can hold them in between, as it can hold arrivals. A connection
 * id ties these together: it is the key of connections_, is kept in the ENet peer of a direct
 * connection, and is found through links_ for a relayed one.
 */
#include "platform/net/udp/UdpTransport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/engine/Log.h"
#include "platform/net/Protocol.h"
#include "platform/net/WireCounters.h"

namespace loom::net::udp {

namespace {
// A relayed packet carries a header, a link and a blob count on top.
constexpr size_t kRelayOverhead = 16;
// Spare packet buffers kept: more than a busy frame's arrivals, so that
// after a burst the rest are given back.
constexpr size_t kSparePacketBuffers = 64;

// The transport whose host is being served on this thread: ENet's receive
// hook has no user data of its own.
thread_local UdpTransport* t_serving = nullptr;

ConnectionId PeerId(const ENetPeer* peer) {
    return static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(peer->data));
}
void SetPeerId(ENetPeer* peer, ConnectionId id) {
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}
}  // namespace

// Reads comma-separated name=value items; a field not named counts as 0, and an empty text is
// accepted. On failure error says why. The text "loss=0.1,latency=50" gives loss 0.1 and latencyMs
// 50.
std::optional<SimulatedLink> ParseSimulatedLink(std::string_view text, std::string& error) {
    struct Field {
        std::string_view name;
        double most;
        bool whole;
        bool seen = false;
        double value = 0;
    } fields[] = {{"loss", 0.9, false},
                  {"latency", 5000, true},
                  {"jitter", 5000, true},
                  {"duplicates", 8, true},
                  {"reorder", 1, false}};
    // Traced with that text: the first comma is at 8, so the item is "loss=0.1" and from becomes
    // 9; the next search finds none and the last item runs to the end. A trailing comma leaves an
    // empty item, which is refused as an unknown field.
    for (size_t from = 0, comma = 0; !text.empty() && comma != std::string_view::npos; from = comma + 1) {
        comma = text.find(',', from);
        const std::string_view item =
            text.substr(from, comma == std::string_view::npos ? comma : comma - from);
        const size_t equals = item.find('=');
        const std::string_view name = item.substr(0, equals);
        Field* field = nullptr;
        for (Field& f : fields)
            if (f.name == name) field = &f;
        if (!field) {
            error = "unknown field '" + std::string(name) + "' (loss, latency, jitter, duplicates, reorder)";
            return std::nullopt;
        }
        if (field->seen) {
            error = "field '" + std::string(name) + "' given twice";
            return std::nullopt;
        }
        field->seen = true;
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
        double number = -1;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        // Written so that NaN fails too, since it is not >= 0. The end check refuses "50ms", and a
        // whole field refuses 12.5. An item without '=' has an empty value and is refused here as
        // well.
        if (value.empty() || ec != std::errc() || end != value.data() + value.size() || !(number >= 0) ||
            number > field->most || (field->whole && number != std::floor(number))) {
            char most[32];
            std::snprintf(most, sizeof most, "%g", field->most);
            error = "field '" + std::string(name) + "': '" + std::string(value) + "' is not " +
                    (field->whole ? "a whole number" : "a share") + " from 0 to " + most;
            return std::nullopt;
        }
        field->value = number;
    }
    SimulatedLink link;
    link.loss = fields[0].value;
    link.latencyMs = static_cast<uint32_t>(fields[1].value);
    link.jitterMs = static_cast<uint32_t>(fields[2].value);
    link.duplicates = static_cast<uint32_t>(fields[3].value);
    link.reorder = fields[4].value;
    return link;
}

// On failure host_ stays null and error_ tells why. The object can still be called: Connect then
// yields ConnectFailed and address() is empty.
UdpTransport::UdpTransport(UdpTransportSettings settings) : settings_(std::move(settings)) {
    EnsureEnet();
    ENetAddress bind{};
    if (enet_address_set_host_ip(&bind, settings_.bindHost.c_str()) != 0) {
        error_ = "UdpTransport: not a numeric IPv4 address: '" + settings_.bindHost + "'";
        Log::Error(error_);
        return;
    }
    bind.port = settings_.port;
    host_ = enet_host_create(&bind, std::clamp<size_t>(settings_.maxConnections, 1, 4000), kChannels, 0, 0);
    if (!host_) {
        error_ = "UdpTransport: cannot bind UDP " + settings_.bindHost + ":" + std::to_string(settings_.port);
        Log::Error(error_);
        return;
    }
    if (!settings_.publicAddress.empty()) {
        const auto parsed = ParseAddress(settings_.publicAddress);
        if (!parsed || parsed->relay) {
            Log::Error("UdpTransport: the public address '" + settings_.publicAddress +
                       "' is not udp://a.b.c.d:port; publishing the bound address");
            settings_.publicAddress.clear();
        }
    }
    // Leaves room for a full-size packet wrapped in the relay header.
    host_->maximumPacketSize = protocol::kMaxPacketBytes + kRelayOverhead;
    host_->mtu = std::clamp<uint32_t>(settings_.mtu, ENET_PROTOCOL_MINIMUM_MTU, ENET_PROTOCOL_MAXIMUM_MTU);
    // ENet turns away an incoming connection once this many peers share its address, so 0 would
    // refuse all.
    host_->duplicatePeers = std::max<size_t>(settings_.maxConnectionsPerAddress, 1);
    host_->intercept = &UdpTransport::Intercept;
    SizeReceiveBuffer(host_);
    // This covers sending; arrivals use settings_.simulatedReceive, so the two directions can
    // differ.
    send_ = SimulatedLink{settings_.simulatedLoss,     settings_.simulatedLatencyMs,
                          settings_.simulatedJitterMs, settings_.simulatedDuplicates,
                          settings_.simulatedReorder,  settings_.simulatedReorderMs};
}

UdpTransport::~UdpTransport() {
    if (!host_) return;
    // Let the closes (and the reliable packets queued before them) reach
    // the other side, for a bounded moment.
    for (auto& [id, c] : connections_) {
        if (c.peer && !c.link) enet_peer_disconnect_later(c.peer, kClosed);
    }
    if (relayPeer_) enet_peer_disconnect_later(relayPeer_, kClosed);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    ENetEvent ev;
    // Runs until all peers are gone or about 300 ms have passed. enet_peer_disconnect_later needs
    // this servicing to send what is queued before it closes.
    while (host_->connectedPeers > 0 && std::chrono::steady_clock::now() < deadline) {
        int got = enet_host_service(host_, &ev, 10);
        if (got > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        if (got < 0) break;
    }
    enet_host_flush(host_);
    enet_host_destroy(host_);
}

// The relay overhead is taken off for direct connections too, so one limit fits both: an MTU of
// 1200 leaves 1184 less kEnetPacketOverhead.
size_t UdpTransport::maxPacketBytes() const {
    const size_t mtu = host_ ? host_->mtu : settings_.mtu;
    return mtu - kEnetPacketOverhead - kRelayOverhead;
}

void UdpTransport::Configure(ENetPeer* peer) const {
    ConfigurePeer(peer, host_->mtu, settings_.pingIntervalMs);
}

uint16_t UdpTransport::port() const {
    return host_ ? BoundAddress(host_).port : 0;
}

// Prefers the relay slot, then the public address, then the bound one. With a relay set, the first
// call can block for about relayWaitMs while the slot is requested.
std::string UdpTransport::address() const {
    if (!host_) return {};
    // A host behind a router publishes its relay slot, opened when the
    // address is first asked for (only hosts publish an address).
    if (!settings_.relay.empty() && !relayTried_) const_cast<UdpTransport*>(this)->OpenRelaySlot();
    if (slot_) return FormatRelayAddress(relayAddress_, slot_);
    if (!settings_.publicAddress.empty()) return settings_.publicAddress;
    return FormatAddress(BoundAddress(host_));
}

// ENet sees the relay's address for a relayed client, so the text that came with RelayOpen is
// given instead. Unknown and lost direct connections give an empty string.
std::string UdpTransport::peerHost(ConnectionId connection) const {
    auto found = connections_.find(connection);
    if (found == connections_.end() || !found->second.peer) return {};
    if (found->second.link != 0) return found->second.relayedHost;
    char text[64] = {};
    if (enet_address_get_host_ip(&found->second.peer->address, text, sizeof text) != 0) return {};
    return text;
}

// Returns an id at once, also on failure; the outcome comes as a Connected or ConnectFailed event
// from Poll. For a relay address the peer is the relay itself, and the slot is asked for once that
// link is up.
ConnectionId UdpTransport::Connect(std::string_view address) {
    ConnectionId id = ++next_;
    auto parsed = ParseAddress(address);
    if (!host_ || !parsed) {
        if (host_) Log::Warning("UdpTransport: not a transport address: '" + std::string(address) + "'");
        Push(TransportEvent::Kind::ConnectFailed, id);
        return id;
    }
    ENetPeer* peer = enet_host_connect(host_, &parsed->address, kChannels, 0);
    if (!peer) {
        Push(TransportEvent::Kind::ConnectFailed, id);
        return id;
    }
    SetPeerId(peer, id);
    // Minimum and maximum are equal, so a peer that stops acknowledging is given up after about
    // peerTimeoutMs, however the retransmission delay has grown.
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, settings_.peerTimeoutMs, settings_.peerTimeoutMs);
    connections_[id] = Connection{peer, 0, parsed->relay ? parsed->slot : 0, false};
    return id;
}

bool UdpTransport::Chance(double share) {
    return share > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < share;
}

// Chooses when a packet is let through. A reliable one is never due before the previous reliable
// one, which keeps their order: if one is due in 112 ms and the next draws 100 latency plus 5
// jitter, it waits 112 too, not 105. Unreliable ones may overtake each other. lastReliable is
// passed in because each direction keeps its own.
UdpTransport::Due UdpTransport::DueUnder(const SimulatedLink& link, bool reliable, Due& lastReliable) {
    uint32_t jitter = link.jitterMs ? std::uniform_int_distribution<uint32_t>(0, link.jitterMs)(random_) : 0;
    uint32_t late = !reliable && Chance(link.reorder) ? link.reorderMs : 0;
    Due due = std::chrono::steady_clock::now() + std::chrono::milliseconds(link.latencyMs + jitter + late);
    if (reliable) {
        due = std::max(due, lastReliable);
        lastReliable = due;
    }
    return due;
}

// Under a simulated link a reliable packet is delayed but neither lost nor doubled, as ENet would
// hide both. With duplicates 2, an unreliable packet that is not lost goes out three times. Held
// packets leave at a later Send or Service, not on a timer.
void UdpTransport::Send(ConnectionId connection, const std::vector<uint8_t>& packet, Delivery delivery) {
    bool reliable = delivery == Delivery::Reliable;
    if (!send_.active()) return SendNow(connection, packet, reliable);
    if (!reliable && Chance(send_.loss)) return;
    // Each copy on its own delay: duplicates may arrive apart, and out of order.
    uint32_t copies = reliable ? 1 : 1 + send_.duplicates;
    for (uint32_t i = 0; i < copies; ++i)
        held_.emplace(DueUnder(send_, reliable, lastReliableDue_), Held{connection, packet, reliable});
    ReleaseHeld();
}

void UdpTransport::ReleaseHeld() {
    auto now = std::chrono::steady_clock::now();
    while (!held_.empty() && held_.begin()->first <= now) {
        Held h = std::move(held_.begin()->second);
        held_.erase(held_.begin());
        SendNow(h.connection, h.packet, h.reliable);
    }
}

// The connection is looked up at sending time, so held packets of one closed meanwhile are dropped
// here, as are those for one that is not up yet or has gone silent.
void UdpTransport::SendNow(ConnectionId connection, const std::vector<uint8_t>& packet, bool reliable) {
    auto it = connections_.find(connection);
    if (it == connections_.end() || !it->second.up || it->second.lost) return;
    if (it->second.link) {
        if (!relayPeer_) return;
        WireWriter w;
        control::WriteHeader(w, control::Kind::RelayData);
        w.U32(it->second.link);
        w.Blob(packet);
        SendBytes(relayPeer_, w.bytes().data(), w.size(), reliable);
    } else {
        SendBytes(it->second.peer, packet.data(), packet.size(), reliable);
    }
}

// Closing from this side raises no event. Queued and held arrivals are removed; held outgoing
// packets can stay because SendNow no longer finds the id.
void UdpTransport::Disconnect(ConnectionId connection) {
    auto it = connections_.find(connection);
    if (it == connections_.end()) return;
    Connection c = it->second;
    Forget(connection);
    // Nothing more of this connection reaches the runner.
    events_.erase_if([&](const TransportEvent& e) { return e.connection == connection; });
    std::erase_if(heldIn_, [&](const auto& e) { return e.second.connection == connection; });
    if (c.link) {
        if (!relayPeer_) return;
        WireWriter w;
        control::WriteHeader(w, control::Kind::RelayClose);
        w.U32(c.link);
        SendBytes(relayPeer_, w.bytes().data(), w.size(), true);
    } else {
        if (!c.peer) return;
        // Later events of this peer, its own disconnect among them, then match no connection.
        SetPeerId(c.peer, 0);
        enet_peer_disconnect_later(c.peer, kClosed);
    }
}

// False for a connection gone silent, though no Disconnected event was raised for it.
bool UdpTransport::IsOpen(ConnectionId connection) const {
    auto it = connections_.find(connection);
    return it != connections_.end() && it->second.up && !it->second.lost;
}

UdpWireStats UdpTransport::wire() const {
    UdpWireStats w = wire_;
    if (host_) {
        w.datagramsSent += host_->totalSentPackets;
        w.bytesSent += host_->totalSentData;
        w.datagramsReceived += host_->totalReceivedPackets;
        w.bytesReceived += host_->totalReceivedData;
    }
    return w;
}

void UdpTransport::CountWire() {
    // ENet's counters are 32 bits: folded into ours after every service.
    WireCounters::AddSent(host_->totalSentPackets, host_->totalSentData);
    WireCounters::AddReceived(host_->totalReceivedPackets, host_->totalReceivedData);
    wire_.datagramsSent += host_->totalSentPackets;
    wire_.bytesSent += host_->totalSentData;
    wire_.datagramsReceived += host_->totalReceivedPackets;
    wire_.bytesReceived += host_->totalReceivedData;
    host_->totalSentPackets = host_->totalSentData = 0;
    host_->totalReceivedPackets = host_->totalReceivedData = 0;
}

int UdpTransport::Intercept(ENetHost* host, ENetEvent*) {
    if (t_serving && t_serving->host_ == host)
        t_serving->wire_.largestReceived =
            std::max(t_serving->wire_.largestReceived, host->receivedDataLength);
    return 0;
}

void UdpTransport::Arrived(ConnectionId id, std::vector<uint8_t> packet, bool reliable) {
    const SimulatedLink& link = settings_.simulatedReceive;
    if (!link.active()) return Push(TransportEvent::Kind::Received, id, std::move(packet));
    if (!reliable && Chance(link.loss)) return;
    uint32_t copies = reliable ? 1 : 1 + link.duplicates;
    for (uint32_t i = 0; i < copies; ++i)
        heldIn_.emplace(DueUnder(link, reliable, lastReliableInDue_),
                        TransportEvent{TransportEvent::Kind::Received, id, packet});
}

// Call it until it returns false: it services the socket just when no event is waiting. Due
// arrivals are released a second time after servicing because a simulated link puts new packets
// into heldIn_, not events_.
bool UdpTransport::Poll(TransportEvent& out) {
    auto release = [this] {
        auto now = std::chrono::steady_clock::now();
        while (!heldIn_.empty() && heldIn_.begin()->first <= now) {
            events_.push_back(std::move(heldIn_.begin()->second));
            heldIn_.erase(heldIn_.begin());
        }
    };
    release();
    if (events_.empty()) {
        Service(0);
        release();
    }
    if (events_.empty()) return false;
    // The caller's buffer, which it is done with, comes back as a spare.
    TransportEvent& front = events_.front();
    out.kind = front.kind;
    out.connection = front.connection;
    // The caller's old contents are lost here. Swapping instead of copying lets OnEvent reuse the
    // buffer for a later packet, with no allocation if it is large enough.
    out.packet.swap(front.packet);
    if (front.packet.capacity() > 0 && spareBuffers_.size() < kSparePacketBuffers) {
        front.packet.clear();
        spareBuffers_.push_back(std::move(front.packet));
    }
    events_.pop_front();
    return true;
}

void UdpTransport::Service(uint32_t waitMs) {
    if (!host_) return;
    ReleaseHeld();
    // Saved and restored, so servicing another transport from within an event leaves the outer one
    // in place.
    UdpTransport* outer = t_serving;
    t_serving = this;
    ServiceHost(host_, waitMs, [this](const ENetEvent& ev) { OnEvent(ev); });
    t_serving = outer;
    CountWire();
    DropHalfOpen(host_, halfOpen_, settings_.halfOpenTimeoutMs);
}

void UdpTransport::OnEvent(const ENetEvent& ev) {
    // The relay's peer carries no id, so its events have to be handled before the lookup below,
    // which would take its connect for a new client.
    if (ev.peer == relayPeer_ && relayPeer_) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            Configure(ev.peer);
            WireWriter w;
            control::WriteHeader(w, control::Kind::RelayHost);
            w.U32(1);
            SendBytes(relayPeer_, w.bytes().data(), w.size(), true);
        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            OnRelayControl({ev.packet->data, ev.packet->dataLength}, ev.channelID == kReliableChannel);
            enet_packet_destroy(ev.packet);
        } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
            // Its clients did not close: to the runner they fall silent.
            Log::Warning("UdpTransport: lost the relay");
            relayPeer_ = nullptr;
            // The entries stay until the runner calls Disconnect; being lost, they drop what it
            // sends.
            for (auto& [link, id] : links_) connections_[id].lost = true;
            links_.clear();
        }
        return;
    }
    ConnectionId id = PeerId(ev.peer);
    auto it = connections_.find(id);
    switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (it != connections_.end()) {
                // The link to the relay is up, but not yet the one to the host: up stays false
                // until RelayJoined.
                if (it->second.joinSlot) {
                    WireWriter w;
                    control::WriteHeader(w, control::Kind::RelayJoin);
                    w.U32(it->second.joinSlot);
                    SendBytes(ev.peer, w.bytes().data(), w.size(), true);
                } else {
                    it->second.up = true;
                    Push(TransportEvent::Kind::Connected, id);
                }
                Configure(ev.peer);
            } else if (id == 0) {
                // An id of 0 means this side did not open the connection: a client has come in.
                id = ++next_;
                SetPeerId(ev.peer, id);
                Configure(ev.peer);
                enet_peer_timeout(ev.peer, ENET_PEER_TIMEOUT_LIMIT, settings_.peerTimeoutMs,
                                  settings_.peerTimeoutMs);
                connections_[id] = Connection{ev.peer, 0, 0, true};
                Push(TransportEvent::Kind::Connected, id);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            std::vector<uint8_t> bytes;
            if (!spareBuffers_.empty()) {
                bytes = std::move(spareBuffers_.back());
                spareBuffers_.pop_back();
            }
            bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            if (it == connections_.end()) break;
            if (!it->second.up) {
                // Joining through a relay: its answer comes before any packet.
                WireReader r(bytes);
                auto kind = control::ReadHeader(r);
                if (kind == control::Kind::RelayJoined && r.AtEnd()) {
                    it->second.up = true;
                    Push(TransportEvent::Kind::Connected, id);
                } else {
                    Log::Warning("UdpTransport: the relay refused the join");
                    // The id is taken off the peer, so the disconnect that follows does not report
                    // a second failure.
                    Forget(id);
                    SetPeerId(ev.peer, 0);
                    enet_peer_disconnect_later(ev.peer, kClosed);
                    Push(TransportEvent::Kind::ConnectFailed, id);
                }
                break;
            }
            // The host's limit includes the relay overhead, so a direct packet can be slightly too
            // large and is dropped here.
            if (bytes.size() <= protocol::kMaxPacketBytes)
                Arrived(id, std::move(bytes), ev.channelID == kReliableChannel);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            // The peer slot is free again and the next incoming connection
            // may reuse it: it must not inherit this connection's id.
            SetPeerId(ev.peer, 0);
            if (it == connections_.end()) break;
            // ENet reports a connection attempt that got no answer as a disconnect as well.
            if (!it->second.up) {
                Push(TransportEvent::Kind::ConnectFailed, id);
                Forget(id);
            } else if (ev.data == kClosed) {
                Push(TransportEvent::Kind::Disconnected, id);
                Forget(id);
            } else {
                // Given up after silence: as over any network, the runner's
                // own time-out notices and reports it; until it closes the
                // connection, what it sends goes nowhere.
                it->second.lost = true;
                // ENet may give the slot to another connection, so the pointer must not be used
                // again.
                it->second.peer = nullptr;
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

// Handles what the relay sends to a host. A message that is malformed, or names an unknown link,
// is ignored and leaves the state as it was.
void UdpTransport::OnRelayControl(std::span<const uint8_t> bytes, bool reliable) {
    WireReader r(bytes);
    auto kind = control::ReadHeader(r);
    if (!kind) return;
    switch (*kind) {
        case control::Kind::Reply: {
            uint32_t request = r.U32(), slot = r.U32();
            // Setting slot_ ends the wait in OpenRelaySlot; a slot of 0 counts as none.
            if (r.AtEnd() && request == 1 && slot != 0) slot_ = slot;
            break;
        }
        case control::Kind::RelayOpen: {
            uint32_t link = r.U32();
            std::string joinedFrom = r.Text(kMaxHostText);
            if (!r.AtEnd() || link == 0 || links_.contains(link)) return;
            ConnectionId id = ++next_;
            // Up from the start, with no join step on this side. The peer is the relay's, shared
            // by its links, and the link number tells them apart.
            connections_[id] = Connection{relayPeer_, link, 0, true, false, std::move(joinedFrom)};
            links_[link] = id;
            Push(TransportEvent::Kind::Connected, id);
            break;
        }
        case control::Kind::RelayData: {
            uint32_t link = r.U32();
            auto packet = r.Blob(protocol::kMaxPacketBytes);
            auto it = links_.find(link);
            if (!r.AtEnd() || it == links_.end()) return;
            Arrived(it->second, std::move(packet), reliable);
            break;
        }
        case control::Kind::RelayClose: {
            uint32_t link = r.U32();
            auto it = links_.find(link);
            if (!r.AtEnd() || it == links_.end()) return;
            // Copied before Forget erases the link entry that the iterator points to.
            ConnectionId id = it->second;
            Forget(id);
            Push(TransportEvent::Kind::Disconnected, id);
            break;
        }
        default:
            break;
    }
}

bool UdpTransport::OpenRelaySlot() {
    // Set first, so a failed attempt is not repeated and a call of address() during the wait does
    // not start another.
    relayTried_ = true;
    auto parsed = ParseAddress(settings_.relay);
    if (!parsed || parsed->relay) {
        Log::Error("UdpTransport: not a relay address: '" + settings_.relay + "'");
        return false;
    }
    relayAddress_ = parsed->address;
    relayPeer_ = enet_host_connect(host_, &relayAddress_, kChannels, 0);
    if (!relayPeer_) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.relayWaitMs);
    while (relayPeer_ && !slot_ && std::chrono::steady_clock::now() < deadline) Service(10);
    if (slot_) return true;
    Log::Warning("UdpTransport: the relay gave no slot; publishing the direct address");
    // Without the reset a late connect of this peer would find relayPeer_ null and id 0, and be
    // taken for a client.
    if (relayPeer_) enet_peer_reset(relayPeer_);
    relayPeer_ = nullptr;
    return false;
}

// Connected is queued at once, while under simulation a close or failure takes the due time of the
// last reliable arrival if that is later: with that packet due in 80 ms, the close comes no
// earlier than that. Received gets here just when nothing is simulated, as Arrived holds packets
// itself.
void UdpTransport::Push(TransportEvent::Kind kind, ConnectionId id, std::vector<uint8_t> packet) {
    // Under a simulated receiving link a close waits for the reliable
    // packets held before it.
    if (settings_.simulatedReceive.active() && kind != TransportEvent::Kind::Received &&
        kind != TransportEvent::Kind::Connected)
        heldIn_.emplace(std::max(std::chrono::steady_clock::now(), lastReliableInDue_),
                        TransportEvent{kind, id, std::move(packet)});
    else
        events_.push_back(TransportEvent{kind, id, std::move(packet)});
}

// Removes the id from both maps and does no more: raising an event and closing the peer are left
// to the callers.
void UdpTransport::Forget(ConnectionId id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    if (it->second.link) links_.erase(it->second.link);
    connections_.erase(it);
}

}  // namespace loom::net::udp
