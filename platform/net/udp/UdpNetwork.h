#pragma once
// The network between processes: a session directory reached over UDP and
// transports that are ENet hosts. A dedicated server sets `transport.port`
// to the port it serves on; clients leave it 0 (any free port). A host that
// clients cannot reach directly sets `transport.relay` to the directory's
// address and is published as a slot of its relay.
//
// The directory calls of the runner are answered before they return: each
// one is a round trip to the service, bounded by `requestTimeoutMs`. An
// unreachable service makes the runner fail its start with CloudTimeout.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/net/NetworkPlatform.h"
#include "platform/net/udp/Enet.h"
#include "platform/net/udp/UdpTransport.h"

namespace loom::net::udp {

struct RemoteDirectorySettings {
    std::string address;  // "udp://host:port" of the directory service
    uint32_t requestTimeoutMs = 2000;
};

class RemoteSessionDirectory final : public SessionDirectory {
public:
    explicit RemoteSessionDirectory(RemoteDirectorySettings settings);
    ~RemoteSessionDirectory() override;
    RemoteSessionDirectory(const RemoteSessionDirectory&) = delete;
    RemoteSessionDirectory& operator=(const RemoteSessionDirectory&) = delete;

    // Handles session lists that have arrived (also done by a frame hook
    // while anything is subscribed).
    void Pump(uint32_t waitMs = 0);

    bool reachable() const override;
    std::string defaultRegion() const override;
    bool AcquireUser() override;
    void ReleaseUser() override;
    ShutdownReason Register(const SessionListing& listing) override;
    void Update(const SessionListing& listing) override;
    void Unregister(std::string_view name) override;
    std::optional<SessionListing> Find(std::string_view name) const override;
    uint64_t Subscribe(std::string region, bool shared, ListHandler handler) override;
    void Unsubscribe(uint64_t subscription) override;

private:
    struct Subscriber {
        std::string region;
        bool shared = false;
        ListHandler handler;
    };
    bool EnsureConnected();
    void Post(const WireWriter& w);
    // Sends a request and waits for its reply; none when the service does
    // not answer in time.
    std::optional<std::vector<uint8_t>> Request(control::Kind kind,
                                                const std::function<void(WireWriter&)>& body);
    void Service(uint32_t waitMs);
    void OnPacket(std::span<const uint8_t> bytes);
    void SendSubscribe(uint64_t id, const Subscriber& s);

    RemoteDirectorySettings settings_;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    std::string region_ = "local";
    uint32_t nextRequest_ = 0;
    uint32_t awaiting_ = 0;
    std::map<uint32_t, std::vector<uint8_t>> replies_;
    std::map<uint64_t, Subscriber> subscribers_;
    uint64_t nextSubscriber_ = 0;
    Engine* hookEngine_ = nullptr;
    HookId hook_ = 0;
};

struct UdpNetworkSettings {
    RemoteDirectorySettings directory;
    UdpTransportSettings transport;
};

class UdpNetwork final : public NetworkPlatform {
public:
    explicit UdpNetwork(UdpNetworkSettings settings);

    RemoteSessionDirectory& remoteDirectory() { return directory_; }
    SessionDirectory& directory() override { return directory_; }
    std::unique_ptr<Transport> CreateTransport() override;

private:
    UdpNetworkSettings settings_;
    RemoteSessionDirectory directory_;
};

}  // namespace loom::net::udp
