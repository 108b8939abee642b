#pragma once
// Real network: runners exchange packets over UDP through ENet (reliable
// ordered packets on one channel, unreliable unsequenced ones on another,
// both fragmented by ENet above the path MTU). Sessions are found through a
// session directory given to the network (the in-process one, or a client
// of a directory service).
//
// Addresses are "udp://host:port". A transport made by a network with a port
// listens there (the dedicated server's port is this setting, not a command
// line switch); port 0 takes any free port. Hosts bind to the configured
// address only (loopback by default).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/NetworkPlatform.h"

namespace loom::net {

struct UdpSettings {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 0;
    size_t maxConnections = 64;
};

class UdpNetwork final : public NetworkPlatform {
public:
    UdpNetwork(SessionDirectory& directory, UdpSettings settings = {});
    SessionDirectory& directory() override { return directory_; }
    // Null, with an error line, when the address cannot be bound.
    std::unique_ptr<Transport> CreateTransport() override;
    const UdpSettings& settings() const { return settings_; }

private:
    SessionDirectory& directory_;
    UdpSettings settings_;
};

// "udp://host:port" into its parts; false for anything else.
bool ParseUdpAddress(std::string_view address, std::string& host, uint16_t& port);

}  // namespace loom::net
