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
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/RingQueue.h"
#include "platform/net/Transport.h"
#include "platform/net/udp/Enet.h"

namespace loom::net::udp {

// Simulated conditions of a link, for soaks over loopback. Loss,
// duplication and reordering apply to unreliable packets only (ENet repairs
// them for reliable ones); the delay applies to every packet, and reliable
// packets keep their order.
struct SimulatedLink {
    double loss = 0;          // share of unreliable packets lost
    uint32_t latencyMs = 0;   // delay of every packet
    uint32_t jitterMs = 0;    // up to this much more, uniformly
    uint32_t duplicates = 0;  // extra copies of every unreliable packet
    double reorder = 0;       // share of unreliable packets held back...
    uint32_t reorderMs = 40;  // ...this much longer than the others
    bool active() const { return loss > 0 || latencyMs > 0 || jitterMs > 0 || duplicates > 0 || reorder > 0; }
};

// A link read from an operator's setting such as
// "loss=0.05,latency=50,jitter=100": comma-separated fields, each at most
// once, of loss (share 0 to 0.9), latency and jitter (milliseconds, 0 to
// 5000), duplicates (0 to 8) and reorder (share 0 to 1). Empty text is a
// clean link. Anything else is refused whole, with `error` naming the field.
std::optional<SimulatedLink> ParseSimulatedLink(std::string_view text, std::string& error);

struct UdpTransportSettings {
    std::string bindHost = "127.0.0.1";
    // 0: any free port.
    uint16_t port = 0;
    size_t maxConnections = 256;
    // Connections from one address, open or still opening: one machine
    // cannot take every slot.
    size_t maxConnectionsPerAddress = 64;
    // A connection someone opened and never completed frees its slot after
    // this long (a forged open is never completed).
    uint32_t halfOpenTimeoutMs = 3000;
    // ENet gives up a silent peer after this long.
    uint32_t peerTimeoutMs = 15000;
    // The largest UDP payload this endpoint sends (576 to 4096): ENet
    // bundles packets into datagrams up to it, and a packet that would not
    // fit one is cut by the runner, never by the network.
    uint32_t mtu = 1200;
    // ENet's own keep-alive on a quiet connection.
    uint32_t pingIntervalMs = 3000;
    // "udp://a.b.c.d:port" that this endpoint publishes instead of the
    // address it is bound to: a server behind a port mapping (a container's
    // host port) is reached there. Empty: the bound address.
    std::string publicAddress;
    // "udp://host:port" of a directory service whose relay publishes this
    // endpoint; empty: reached directly.
    std::string relay;
    // How long opening a relay slot may take.
    uint32_t relayWaitMs = 2000;
    // Simulated conditions on what this transport sends, for soaks over
    // loopback: the share of unreliable packets lost, and a delay of
    // latency plus up to jitter (reliable packets keep their order); extra
    // copies of unreliable packets, and a share of them held back longer.
    double simulatedLoss = 0;
    uint32_t simulatedLatencyMs = 0;
    uint32_t simulatedJitterMs = 0;
    uint32_t simulatedDuplicates = 0;
    double simulatedReorder = 0;
    uint32_t simulatedReorderMs = 40;
    // The same on what it receives, so that one endpoint can play both
    // directions of a phone's link.
    SimulatedLink simulatedReceive;

    // What this endpoint sends goes through `link`.
    void SimulateSending(const SimulatedLink& link) {
        simulatedLoss = link.loss;
        simulatedLatencyMs = link.latencyMs;
        simulatedJitterMs = link.jitterMs;
        simulatedDuplicates = link.duplicates;
        simulatedReorder = link.reorder;
        simulatedReorderMs = link.reorderMs;
    }
};

// What went over this endpoint's UDP socket, as the network saw it: ENet's
// datagrams with their headers (IPv4 and UDP headers not included).
struct UdpWireStats {
    uint64_t datagramsSent = 0, bytesSent = 0;
    uint64_t datagramsReceived = 0, bytesReceived = 0;
    size_t largestReceived = 0;  // the largest UDP payload that arrived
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
    void Send(ConnectionId connection, const std::vector<uint8_t>& packet, Delivery delivery) override;
    void Disconnect(ConnectionId connection) override;
    bool Poll(TransportEvent& out) override;

    // ENet's headers and command within the UDP payload, and a relay's
    // wrapping around a packet that passes through one.
    size_t maxPacketBytes() const override;
    // IPv4 and UDP headers, ENet's header and command.
    size_t packetOverheadBytes() const override { return 20 + 8 + kEnetPacketOverhead; }
    // A direct peer's IP address; for a client through our relay slot, the
    // address the relay saw it join from (empty when the relay could not say).
    std::string peerHost(ConnectionId connection) const override;
    static constexpr size_t kEnetPacketOverhead = 4 + 8;

    // Up, and neither closed nor gone silent.
    bool IsOpen(ConnectionId connection) const;
    // Counted since the endpoint opened.
    UdpWireStats wire() const;

private:
    struct Connection {
        ENetPeer* peer = nullptr;  // direct, or to the relay for a client through it
        uint32_t link = 0;         // non-zero: a client reached through our relay slot
        uint32_t joinSlot = 0;     // non-zero: we join a host through a relay
        bool up = false;
        bool lost = false;          // went silent; kept until the runner closes it
        std::string relayedHost{};  // a relayed client's address, as the relay saw it
    };
    // The longest address text a relay's RelayOpen may carry.
    static constexpr size_t kMaxHostText = 64;

    struct Held {
        ConnectionId connection;
        std::vector<uint8_t> packet;
        bool reliable;
    };
    using Due = std::chrono::steady_clock::time_point;
    // The simulated links' dice: whether a packet is lost, when it is due.
    bool Chance(double share);
    Due DueUnder(const SimulatedLink& link, bool reliable, Due& lastReliable);
    void SendNow(ConnectionId connection, const std::vector<uint8_t>& packet, bool reliable);
    void ReleaseHeld();
    // A packet that arrived, through the simulated receiving link.
    void Arrived(ConnectionId id, std::vector<uint8_t> packet, bool reliable);
    void CountWire();
    // ENet's settings for a connection that came up.
    void Configure(ENetPeer* peer) const;
    static int Intercept(ENetHost* host, ENetEvent* event);
    void Service(uint32_t waitMs);
    void OnEvent(const ENetEvent& ev);
    void OnRelayControl(std::span<const uint8_t> bytes, bool reliable);
    void Push(TransportEvent::Kind kind, ConnectionId id, std::vector<uint8_t> packet = {});
    bool OpenRelaySlot();
    void Forget(ConnectionId id);

    UdpTransportSettings settings_;
    ENetHost* host_ = nullptr;
    std::string error_;
    ConnectionId next_ = 0;
    std::map<ConnectionId, Connection> connections_;
    std::map<uint32_t, ConnectionId> links_;  // relay link -> connection
    RingQueue<TransportEvent> events_;
    // Packet buffers back from Poll, their room kept: each arriving packet
    // is copied into one of these rather than into a new one.
    std::vector<std::vector<uint8_t>> spareBuffers_;
    // The relay slot, opened on the first address() a host publishes.
    ENetPeer* relayPeer_ = nullptr;
    uint32_t slot_ = 0;
    bool relayTried_ = false;
    ENetAddress relayAddress_{};
    // Packets held back by the simulated delay, and the random source of the
    // simulated conditions.
    std::multimap<Due, Held> held_;
    Due lastReliableDue_{};
    SimulatedLink send_;
    std::multimap<Due, TransportEvent> heldIn_;
    Due lastReliableInDue_{};
    std::mt19937 random_{std::random_device{}()};
    UdpWireStats wire_;
    HalfOpenSince halfOpen_;
};

}  // namespace loom::net::udp
