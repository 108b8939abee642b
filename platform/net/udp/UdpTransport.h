#pragma once
// The transport between processes: one ENet host per endpoint on a UDP
// port of 127.0.0.1 (or the configured address). Reliable packets travel
// in order on one channel, unreliable ones on another. An endpoint may
// also be reached through the relay of a directory service (a host that
// clients cannot reach directly): it then keeps one connection to the
// relay, and each client joined through it is a connection of its own.
//
// What the runner sees is the same as over the in-process transport: a
// connection the other side closed arrives as Disconnected; one that went
// silent (a killed process, a lost network, a lost relay) raises nothing,
// and the runner's own time-out reports it as ConnectionTimeout.

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>

#include "platform/net/Transport.h"
#include "platform/net/udp/Enet.h"

namespace loom::net::udp {

struct UdpTransportSettings {
    std::string bindHost = "127.0.0.1";
    // 0: any free port.
    uint16_t port = 0;
    size_t maxConnections = 64;
    // ENet gives up a silent peer after this long.
    uint32_t peerTimeoutMs = 15000;
    // "udp://host:port" of a directory service whose relay publishes this
    // endpoint; empty: reached directly.
    std::string relay;
    // How long opening a relay slot may take.
    uint32_t relayWaitMs = 2000;
    // Simulated conditions on what this transport sends, for soaks over
    // loopback: the share of unreliable packets lost, and a delay of
    // latency plus up to jitter (reliable packets keep their order).
    double simulatedLoss = 0;
    uint32_t simulatedLatencyMs = 0;
    uint32_t simulatedJitterMs = 0;
};

class UdpTransport final : public Transport {
public:
    explicit UdpTransport(UdpTransportSettings settings);
    ~UdpTransport() override;

    // False when the port could not be bound; every connect then fails.
    bool ok() const { return host_ != nullptr; }
    const std::string& error() const { return error_; }
    uint16_t port() const;

    std::string address() const override;
    ConnectionId Connect(std::string_view address) override;
    void Send(ConnectionId connection, std::vector<uint8_t> packet, Delivery delivery) override;
    void Disconnect(ConnectionId connection) override;
    bool Poll(TransportEvent& out) override;

    // Up, and neither closed nor gone silent.
    bool IsOpen(ConnectionId connection) const;

private:
    struct Connection {
        ENetPeer* peer = nullptr;  // direct, or to the relay for a client through it
        uint32_t link = 0;         // non-zero: a client reached through our relay slot
        uint32_t joinSlot = 0;     // non-zero: we join a host through a relay
        bool up = false;
        bool lost = false;  // went silent; kept until the runner closes it
    };

    struct Held {
        ConnectionId connection;
        std::vector<uint8_t> packet;
        bool reliable;
    };
    void SendNow(ConnectionId connection, const std::vector<uint8_t>& packet, bool reliable);
    void ReleaseHeld();
    void Service(uint32_t waitMs);
    void OnEvent(const ENetEvent& ev);
    void OnRelayControl(std::span<const uint8_t> bytes);
    void Push(TransportEvent::Kind kind, ConnectionId id, std::vector<uint8_t> packet = {});
    bool OpenRelaySlot();
    void Forget(ConnectionId id);

    UdpTransportSettings settings_;
    ENetHost* host_ = nullptr;
    std::string error_;
    ConnectionId next_ = 0;
    std::map<ConnectionId, Connection> connections_;
    std::map<uint32_t, ConnectionId> links_;  // relay link -> connection
    std::deque<TransportEvent> events_;
    // The relay slot, opened on the first address() a host publishes.
    ENetPeer* relayPeer_ = nullptr;
    uint32_t slot_ = 0;
    bool relayTried_ = false;
    ENetAddress relayAddress_{};
    // Packets held back by the simulated delay, and the random source of the
    // simulated conditions.
    std::multimap<std::chrono::steady_clock::time_point, Held> held_;
    std::chrono::steady_clock::time_point lastReliableDue_{};
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace loom::net::udp
