/*
 * Times a single ENet connection attempt. The constructor only queues the connect; ENet sends and
 * receives while it is serviced, so nothing leaves until isDone is polled. Once Finish has run,
 * isDone returns without touching the host, which may be null after a failed start.
 */
#include "platform/net/udp/Ping.h"

#include "platform/net/udp/Enet.h"

namespace loom::net::udp {

Ping::Ping(std::string address) : address_(std::move(address)), start_(std::chrono::steady_clock::now()) {
    auto parsed = ParseAddress(address_);
    if (!parsed || parsed->relay) {
        Finish(-1);
        return;
    }
    EnsureEnet();
    host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
    peer_ = host_ ? enet_host_connect(host_, &parsed->address, kChannels, 0) : nullptr;
    if (!peer_) Finish(-1);
}

Ping::~Ping() {
    if (peer_) enet_peer_reset(peer_);
    if (host_) enet_host_destroy(host_);
}

void Ping::Finish(int time) {
    done_ = true;
    time_ = time;
}

bool Ping::isDone() {
    if (done_) return true;
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            // The clock stops at the poll that sees the reply: a 20 ms round trip polled every 16
            // ms reads about 32.
            auto elapsed = std::chrono::steady_clock::now() - start_;
            Finish(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
            enet_peer_disconnect_now(peer_, kClosed);
            // The peer was reset by the call above, so the destructor must not reset it again.
            peer_ = nullptr;
            return true;
        }
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            peer_ = nullptr;
            Finish(-1);
            return true;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    return false;
}

}  // namespace loom::net::udp
