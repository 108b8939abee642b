#pragma once
// Cheap ways of keeping players out of a room or a directory, played on
// this machine's loopback only, for the tests that show a real player still
// gets in and for `quillmoor_netpeer attack`. Every attack is bounded by
// what its caller asks for and refuses any address outside 127.0.0.0/8.
//
//   ForgedConnects  raw UDP datagrams that open an ENet connection and
//                   never answer: a half-open peer slot each
//   Pingers         ENet connections that never send the runner's Connect
//                   and send a runner Ping every second
//   Lingerers       ENet connections that send nothing at all

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/net/Protocol.h"
#include "platform/net/Wire.h"
#include "platform/net/udp/Enet.h"

namespace loom::net::testing {

inline bool IsLoopback(const ENetAddress& a) {
    return (ntohl(a.host) >> 24) == 127;
}

// "udp://127.x.y.z:port" (or a bare numeric address for a source) on loopback.
inline std::optional<ENetAddress> LoopbackTarget(const std::string& address) {
    auto parsed = udp::ParseAddress(address);
    if (!parsed || parsed->relay || !IsLoopback(parsed->address)) return std::nullopt;
    return parsed->address;
}
inline std::optional<ENetAddress> LoopbackSource(const std::string& host) {
    ENetAddress a{};
    if (enet_address_set_host_ip(&a, host.c_str()) != 0 || !IsLoopback(a)) return std::nullopt;
    return a;
}

// One ENet CONNECT command in a datagram of its own, as a peer opening a
// connection sends it (52 bytes).
inline std::vector<uint8_t> ForgedConnectDatagram(uint32_t connectId, uint16_t sentTime) {
    std::vector<uint8_t> out(sizeof(ENetProtocolHeader) + sizeof(ENetProtocolConnect));
    ENetProtocolHeader header{};
    header.peerID = htons(static_cast<uint16_t>(static_cast<unsigned>(ENET_PROTOCOL_MAXIMUM_PEER_ID) |
                                                static_cast<unsigned>(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME)));
    header.sentTime = htons(sentTime);
    ENetProtocolConnect c{};
    c.header.command = static_cast<uint8_t>(static_cast<unsigned>(ENET_PROTOCOL_COMMAND_CONNECT) |
                                            static_cast<unsigned>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
    c.header.channelID = 0xFF;
    c.header.reliableSequenceNumber = htons(1);
    c.outgoingPeerID = htons(0);
    c.incomingSessionID = 0xFF;
    c.outgoingSessionID = 0xFF;
    c.mtu = htonl(ENET_HOST_DEFAULT_MTU);
    c.windowSize = htonl(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    c.channelCount = htonl(udp::kChannels);
    c.packetThrottleInterval = htonl(ENET_PEER_PACKET_THROTTLE_INTERVAL);
    c.packetThrottleAcceleration = htonl(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    c.packetThrottleDeceleration = htonl(ENET_PEER_PACKET_THROTTLE_DECELERATION);
    c.connectID = connectId;
    std::memcpy(out.data(), &header, sizeof header);
    std::memcpy(out.data() + sizeof header, &c, sizeof c);
    return out;
}

// `ports` UDP sockets bound to the source address; each round sends
// `perPort` forged CONNECTs from every one.
class ForgedConnects {
public:
    ForgedConnects(const ENetAddress& from, const ENetAddress& target, int ports, int perPort)
        : perPort_(perPort) {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(target.port);
        to_.sin_addr.s_addr = target.host;
        if (!IsLoopback(from) || !IsLoopback(target)) return;
        for (int i = 0; i < ports; ++i) {
            int fd = socket(AF_INET, SOCK_DGRAM, 0);
            if (fd < 0) break;
            sockaddr_in bind{};
            bind.sin_family = AF_INET;
            bind.sin_addr.s_addr = from.host;
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&bind), sizeof bind) != 0) {
                close(fd);
                break;
            }
            fds_.push_back(fd);
        }
    }
    ~ForgedConnects() {
        for (int fd : fds_) close(fd);
    }
    ForgedConnects(const ForgedConnects&) = delete;
    ForgedConnects& operator=(const ForgedConnects&) = delete;

    void Round() {
        for (int fd : fds_) {
            for (int k = 0; k < perPort_; ++k) {
                auto d =
                    ForgedConnectDatagram(static_cast<uint32_t>(random_()), static_cast<uint16_t>(random_()));
                if (sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_) >
                    0) {
                    ++sent_;
                    bytes_ += d.size();
                }
            }
        }
    }
    size_t ports() const { return fds_.size(); }
    uint64_t sent() const { return sent_; }
    uint64_t bytes() const { return bytes_; }

private:
    std::vector<int> fds_;
    sockaddr_in to_{};
    int perPort_;
    std::mt19937 random_{std::random_device{}()};
    uint64_t sent_ = 0, bytes_ = 0;
};

// One ENet host bound to the source address holding `count` connections to
// the target (ENet tells them apart by their connect ids).
class EnetCrowd {
public:
    EnetCrowd(const ENetAddress& from, const ENetAddress& target, size_t count) {
        udp::EnsureEnet();
        if (!IsLoopback(from) || !IsLoopback(target) || count == 0) return;
        ENetAddress bind = from;
        bind.port = 0;
        host_ = enet_host_create(&bind, count, udp::kChannels, 0, 0);
        if (!host_) return;
        for (size_t i = 0; i < count; ++i) {
            if (ENetPeer* p = enet_host_connect(host_, &target, udp::kChannels, 0)) peers_.push_back(p);
        }
    }
    ~EnetCrowd() {
        if (host_) enet_host_destroy(host_);
    }
    EnetCrowd(const EnetCrowd&) = delete;
    EnetCrowd& operator=(const EnetCrowd&) = delete;

    // Serves the host; with `ping`, every connection up sends a runner Ping
    // once a second.
    void Pump(bool ping) {
        if (!host_) return;
        ENetEvent ev;
        while (enet_host_service(host_, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
        auto now = std::chrono::steady_clock::now();
        if (ping && now - lastPing_ >= std::chrono::seconds(1)) {
            lastPing_ = now;
            WireWriter w;
            protocol::WriteHeader(w, protocol::Kind::Ping);
            w.F64(0.0);
            for (ENetPeer* p : peers_) {
                if (p->state == ENET_PEER_STATE_CONNECTED)
                    udp::SendBytes(p, w.bytes().data(), w.size(), false);
            }
        }
        enet_host_flush(host_);
    }
    size_t connected() const {
        size_t n = 0;
        for (ENetPeer* p : peers_) n += p->state == ENET_PEER_STATE_CONNECTED;
        return n;
    }
    size_t size() const { return peers_.size(); }

private:
    ENetHost* host_ = nullptr;
    std::vector<ENetPeer*> peers_;
    std::chrono::steady_clock::time_point lastPing_{};
};

}  // namespace loom::net::testing
