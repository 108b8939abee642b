#pragma once
// What the runner needs of a network: connections that carry packets either
// reliably and in order, or unreliably (may be lost or reordered). The
// in-process implementation serves tests and the embedded default; a UDP
// implementation plugs in behind the same interface. Timeouts and the
// reasons for refusing or closing a connection are the runner's business
// (its own messages), not the transport's.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace loom::net {

using ConnectionId = uint32_t;

enum class Delivery { Reliable, Unreliable };

struct TransportEvent {
    enum class Kind {
        Connected,      // an outgoing connection is up, or a peer connected to us
        ConnectFailed,  // an outgoing connection could not be made
        Disconnected,   // the other side closed the connection
        Received,       // a packet arrived
    };
    Kind kind = Kind::Received;
    ConnectionId connection = 0;
    std::vector<uint8_t> packet;
};

class Transport {
public:
    virtual ~Transport() = default;
    // Where other peers reach this endpoint.
    virtual std::string address() const = 0;
    // Starts an outgoing connection; its outcome arrives as an event.
    virtual ConnectionId Connect(std::string_view address) = 0;
    // The transport copies what it keeps: the caller reuses `packet`.
    virtual void Send(ConnectionId connection, const std::vector<uint8_t>& packet, Delivery delivery) = 0;
    // Closes a connection; the other side sees Disconnected.
    virtual void Disconnect(ConnectionId connection) = 0;
    // The next event that is due, if any.
    virtual bool Poll(TransportEvent& out) = 0;
    // The largest packet that still travels in one datagram of the network
    // (larger ones are cut by the transport or the network below it); none
    // for a network without datagrams.
    virtual size_t maxPacketBytes() const { return SIZE_MAX; }
    // The bytes the network adds to every packet it carries (its own headers
    // and those of the layers below), for a byte rate that counts what goes
    // on the wire.
    virtual size_t packetOverheadBytes() const { return 0; }
    // The host the other side of `connection` is seen at (no port: a sender
    // may open connections from many), for a server's limits per sender; a
    // client through a relay is seen at the address the relay saw it at.
    // Empty when the network cannot tell.
    virtual std::string peerHost(ConnectionId connection) const {
        (void)connection;
        return {};
    }
};

}  // namespace loom::net
