/*
 * Carries packets over UDP through ENet, behind the Transport interface. ENet's events are
 * translated into TransportEvents and queued, and Poll hands them out one at a time. A connection
 * is known by an id that is kept both in a map and in the ENet peer's data pointer, so either side
 * can be found from the other. The library itself is started by the first transport and stopped by
 * the last. Only that count is locked; calls on one transport must not overlap.
 */
#include "platform/net/UdpNetwork.h"

#include <enet/enet.h>

#include <charconv>
#include <deque>
#include <map>
#include <mutex>

#include "platform/engine/Log.h"
#include "platform/net/Transport.h"

namespace loom::net {

namespace {

std::mutex g_enetMutex;
int g_enetUsers = 0;

// A failed start leaves the count at 0, so a later call tries again. Each success needs exactly
// one ReleaseEnet, which is why the error paths in Create call it.
bool AcquireEnet() {
    std::lock_guard lock(g_enetMutex);
    if (g_enetUsers == 0 && enet_initialize() != 0) return false;
    ++g_enetUsers;
    return true;
}

void ReleaseEnet() {
    std::lock_guard lock(g_enetMutex);
    if (--g_enetUsers == 0) enet_deinitialize();
}

// Both must stay below the channel count of 2 given to enet_host_create and enet_host_connect.
constexpr enet_uint8 kReliableChannel = 0, kUnreliableChannel = 1;

class EnetTransport final : public Transport {
public:
    static std::unique_ptr<EnetTransport> Create(const UdpSettings& s) {
        if (!AcquireEnet()) {
            Log::Error("UdpNetwork: ENet cannot start");
            return nullptr;
        }
        ENetAddress a{};
        if (enet_address_set_host_ip(&a, s.bindAddress.c_str()) != 0) {
            Log::Error("UdpNetwork: '" + s.bindAddress + "' is not an address to bind");
            ReleaseEnet();
            return nullptr;
        }
        a.port = s.port;
        ENetHost* host = enet_host_create(&a, s.maxConnections, 2, 0, 0);
        if (!host) {
            Log::Error("UdpNetwork: cannot bind udp://" + s.bindAddress + ":" + std::to_string(s.port));
            ReleaseEnet();
            return nullptr;
        }
        // With port 0 the system picks a free port, so the real one is read back from the socket.
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        return std::unique_ptr<EnetTransport>(new EnetTransport(host, s.bindAddress, bound.port));
    }

    ~EnetTransport() override {
        // Notifies each peer at once without waiting for an answer. The host must be destroyed
        // before ReleaseEnet, which may shut the library down.
        for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer, 0);
        enet_host_flush(host_);
        enet_host_destroy(host_);
        ReleaseEnet();
    }

    std::string address() const override { return "udp://" + bindHost_ + ":" + std::to_string(port_); }

    // Always returns a fresh id, even on failure: the caller learns of a bad address or a lack of
    // free peers from a queued ConnectFailed, like any later failure. Resolving a host name can
    // block.
    ConnectionId Connect(std::string_view address) override {
        ConnectionId id = ++nextId_;
        std::string host;
        uint16_t port = 0;
        ENetAddress a{};
        ENetPeer* peer = nullptr;
        if (ParseUdpAddress(address, host, port) && enet_address_set_host(&a, host.c_str()) == 0) {
            a.port = port;
            peer = enet_host_connect(host_, &a, 2, 0);
        }
        if (!peer) {
            pending_.push_back({TransportEvent::Kind::ConnectFailed, id, {}});
            return id;
        }
        // Bound before any event is serviced, so that the connect event finds a non-zero id and is
        // not taken for an incoming peer.
        Bind(peer, id);
        connecting_[id] = true;
        enet_host_flush(host_);
        return id;
    }

    void Send(ConnectionId c, std::vector<uint8_t> packet, Delivery d) override {
        auto it = peers_.find(c);
        if (it == peers_.end()) return;
        bool reliable = d == Delivery::Reliable;
        // Without the fragment flag ENet would send an oversized unreliable packet as reliable
        // fragments.
        ENetPacket* p = enet_packet_create(
            packet.data(), packet.size(),
            reliable ? ENET_PACKET_FLAG_RELIABLE : (ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT));
        // ENet owns the packet only once the send succeeds; on failure, for instance while the
        // peer is still connecting, it is freed here and the data is dropped silently.
        if (!p || enet_peer_send(it->second, reliable ? kReliableChannel : kUnreliableChannel, p) != 0) {
            if (p) enet_packet_destroy(p);
            return;
        }
        enet_host_flush(host_);
    }

    void Disconnect(ConnectionId c) override {
        auto it = peers_.find(c);
        if (it == peers_.end()) return;
        // Queued packets (a last Disconnect message) go out first.
        enet_peer_disconnect_later(it->second, 0);
        enet_host_flush(host_);
        // Later events from this peer now read as id 0 and are discarded, so the side that closes
        // gets no Disconnected event.
        it->second->data = nullptr;
        closing_.push_back(it->second);
        connecting_.erase(c);
        peers_.erase(it);
    }

    // ENet also does its acknowledgements, resends and timeouts while being serviced, so this has
    // to be called regularly, until it returns false.
    bool Poll(TransportEvent& out) override {
        if (pending_.empty()) Service();
        if (pending_.empty()) return false;
        out = std::move(pending_.front());
        pending_.pop_front();
        return true;
    }

private:
    EnetTransport(ENetHost* host, std::string bindHost, uint16_t port)
        : host_(host), bindHost_(std::move(bindHost)), port_(port) {}

    // The id itself is stored in the pointer, not the address of one, so there is nothing to free.
    // A null pointer reads back as id 0.
    void Bind(ENetPeer* peer, ConnectionId id) {
        peers_[id] = peer;
        peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    }
    static ConnectionId IdOf(const ENetPeer* peer) {
        return static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(peer->data));
    }

    // Drains everything ENet has ready; the zero timeout means it never waits.
    void Service() {
        ENetEvent ev;
        while (enet_host_service(host_, &ev, 0) > 0) {
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT: {
                    ConnectionId id = IdOf(ev.peer);
                    if (id == 0) {  // someone connected to us
                        id = ++nextId_;
                        Bind(ev.peer, id);
                    }
                    connecting_.erase(id);
                    pending_.push_back({TransportEvent::Kind::Connected, id, {}});
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT: {
                    ConnectionId id = IdOf(ev.peer);
                    std::erase(closing_, ev.peer);
                    if (id == 0) break;  // closed by this side
                    // Still listed in connecting_ means no connect event ever came: the attempt
                    // failed. Otherwise an established link ended, by the other side or by
                    // timeout.
                    bool neverUp = connecting_.erase(id) > 0;
                    peers_.erase(id);
                    // ENet reuses peer slots, and a stale id here would make the next incoming
                    // connection look like an old one.
                    ev.peer->data = nullptr;
                    pending_.push_back(
                        {neverUp ? TransportEvent::Kind::ConnectFailed : TransportEvent::Kind::Disconnected, id, {}});
                    break;
                }
                case ENET_EVENT_TYPE_RECEIVE: {
                    ConnectionId id = IdOf(ev.peer);
                    if (id != 0) {
                        TransportEvent e{TransportEvent::Kind::Received, id, {}};
                        e.packet.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                        pending_.push_back(std::move(e));
                    }
                    // A received packet belongs to the receiver, so it is freed even when its
                    // connection is already closed here.
                    enet_packet_destroy(ev.packet);
                    break;
                }
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
    }

    ENetHost* host_;
    std::string bindHost_;
    uint16_t port_;
    // Incremented before use, so the first id is 1 and 0 stays free to mean an unbound peer.
    ConnectionId nextId_ = 0;
    std::map<ConnectionId, ENetPeer*> peers_;
    // Outgoing attempts with no outcome yet; only the presence of a key counts.
    std::map<ConnectionId, bool> connecting_;
    std::vector<ENetPeer*> closing_;
    std::deque<TransportEvent> pending_;
};

}  // namespace

// Splits at the last colon and writes host and port only on success.
bool ParseUdpAddress(std::string_view address, std::string& host, uint16_t& port) {
    constexpr std::string_view scheme = "udp://";
    if (address.substr(0, scheme.size()) != scheme) return false;
    address.remove_prefix(scheme.size());
    size_t colon = address.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view p = address.substr(colon + 1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
    // The end check refuses trailing characters as in "77x". Parsing into a wider type lets 70000
    // be rejected instead of wrapping to 4464.
    if (ec != std::errc() || end != p.data() + p.size() || value == 0 || value > 65535) return false;
    host.assign(address.substr(0, colon));
    port = static_cast<uint16_t>(value);
    return true;
}

UdpNetwork::UdpNetwork(SessionDirectory& directory, UdpSettings settings)
    : directory_(directory), settings_(std::move(settings)) {}

// Null when ENet cannot start or the configured address cannot be bound; the cause is logged.
std::unique_ptr<Transport> UdpNetwork::CreateTransport() {
    return EnetTransport::Create(settings_);
}

}  // namespace loom::net
