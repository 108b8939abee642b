/*
 * Wraps the ENet calls the UDP code shares: start-up, text addresses, sending, serving and peer
 * upkeep. EnsureEnet has to run before a host is created. What SendBytes queues goes out when the
 * host is next serviced or flushed, and ServiceHost does both. DropHalfOpen keeps its times in a
 * map the caller owns and passes in again on each call.
 */
#include "platform/net/udp/Enet.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <mutex>

#include "platform/net/WireCounters.h"

namespace loom::net::udp {

void EnsureEnet() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() == 0) std::atexit(enet_deinitialize);
    });
}

namespace {
// The number must fill the whole text: "80x" stops early and fails, and so do "", "0" and "65536".
bool ParsePort(std::string_view text, uint16_t& out) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return false;
    out = static_cast<uint16_t>(value);
    return true;
}
}  // namespace

std::optional<ParsedAddress> ParseAddress(std::string_view text) {
    ParsedAddress out;
    if (text.starts_with("udp://")) {
        text.remove_prefix(6);
    } else if (text.starts_with("relay://")) {
        text.remove_prefix(8);
        out.relay = true;
        size_t slash = text.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        std::string_view slot = text.substr(slash + 1);
        // Everything after the first slash must be the slot number, so "5/6" fails at the second
        // slash. Slot 0 is refused, as it stands for no slot.
        auto [end, ec] = std::from_chars(slot.data(), slot.data() + slot.size(), out.slot);
        if (ec != std::errc() || end != slot.data() + slot.size() || out.slot == 0) return std::nullopt;
        text = text.substr(0, slash);
    } else {
        return std::nullopt;
    }
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // inet_pton needs a terminated string, which a view into the middle of the text is not.
    std::string host(text.substr(0, colon));
    in_addr ip{};
    if (inet_pton(AF_INET, host.c_str(), &ip) != 1) return std::nullopt;
    // ENet keeps the host in network byte order, as inet_pton delivers it, but the port in the
    // machine's own order.
    out.address.host = ip.s_addr;
    if (!ParsePort(text.substr(colon + 1), out.address.port)) return std::nullopt;
    return out;
}

std::string FormatAddress(const ENetAddress& address) {
    char ip[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address.host;
    inet_ntop(AF_INET, &a, ip, sizeof ip);
    return std::string("udp://") + ip + ":" + std::to_string(address.port);
}

std::string FormatRelayAddress(const ENetAddress& relay, uint32_t slot) {
    return "relay://" + FormatAddress(relay).substr(6) + "/" + std::to_string(slot);
}

ENetAddress BoundAddress(ENetHost* host) {
    ENetAddress a = host->address;
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) == 0) a.port = bound.port;
    return a;
}

void SendBytes(ENetPeer* peer, const uint8_t* data, size_t size, bool reliable) {
    ENetPacket* packet =
        enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (!packet) return;
    // ENet takes over the packet only when the send succeeds; after a failure it is still ours to
    // free.
    if (enet_peer_send(peer, reliable ? kReliableChannel : kUnreliableChannel, packet) != 0)
        enet_packet_destroy(packet);
}

void ServiceHost(ENetHost* host, uint32_t waitMs, const std::function<void(const ENetEvent&)>& onEvent) {
    ENetEvent ev;
    int events = 0;
    for (int pass = 0; pass < kMaxServicePasses && events < kMaxEventsPerService; ++pass) {
        int got = enet_host_service(host, &ev, pass == 0 ? waitMs : 0);
        if (got < 0) break;
        if (got > 0) {
            ++events;
            // The callback takes over the packet of a receive event: nothing here destroys it.
            onEvent(ev);
            continue;
        }
        // No event does not prove the socket empty, so it is asked directly, without waiting. If
        // there is more to read, another pass follows; such passes raise no event count, which is
        // why passes have a limit of their own.
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        if (enet_socket_wait(host->socket, &condition, 0) != 0 || !(condition & ENET_SOCKET_WAIT_RECEIVE))
            break;
    }
    enet_host_flush(host);
}

void SizeReceiveBuffer(ENetHost* host) {
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
}

void ConfigurePeer(ENetPeer* peer, uint32_t mtu, uint32_t pingIntervalMs) {
    peer->mtu = std::clamp<uint32_t>(mtu, ENET_PROTOCOL_MINIMUM_MTU, ENET_PROTOCOL_MAXIMUM_MTU);
    // With acceleration and deceleration both 0, the throttle stays where it is whatever the round
    // trip does.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
    enet_peer_ping_interval(peer, pingIntervalMs);
}

void DropHalfOpen(ENetHost* host, HalfOpenSince& since, uint32_t timeoutMs) {
    const auto now = std::chrono::steady_clock::now();
    // Rebuilt on every call, so a peer that completed or went away loses its entry and a later
    // open in the same slot starts afresh.
    HalfOpenSince still;
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p) {
        // Opened by the other side and not completed.
        if (p->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) continue;
        auto it = since.find(p);
        // Age counts from the first call that saw the peer: with a timeout of 3000 it is reset by
        // the first call at least 3000 ms after that one.
        const auto first = it == since.end() ? now : it->second;
        if (now - first >= std::chrono::milliseconds(timeoutMs)) {
            enet_peer_reset(p);
            WireCounters::AddRefusal(Refusal::HalfOpen);
            continue;
        }
        still.emplace(p, first);
    }
    since = std::move(still);
}

}  // namespace loom::net::udp
