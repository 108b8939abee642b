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
//
// A service that restarts has forgotten everything. While this process
// lists sessions or is subscribed, a frame hook (or Pump) reconnects in the
// background, at most once every `reconnectIntervalMs`, and then subscribes
// again and lists its sessions again as they stand now. A session reached
// through a relay slot is not listed again: its slot went with the service.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/net/NetworkPlatform.h"
#include "platform/net/udp/DirectoryWire.h"
#include "platform/net/udp/Enet.h"
#include "platform/net/udp/UdpTransport.h"

namespace loom::net::udp {

struct RemoteDirectorySettings {
    std::string address;  // "udp://host:port" of the directory service
    uint32_t requestTimeoutMs = 2000;
    uint32_t reconnectIntervalMs = 1000;
    // A link nothing serviced for this long (nothing listed or subscribed)
    // is opened anew before its next request: the service's packets went
    // unacknowledged meanwhile, and after ENet's five-second timeout it drops
    // such a peer without a word, so a request on it would go unanswered.
    uint32_t idleReopenMs = 3000;
};

class RemoteSessionDirectory final : public SessionDirectory {
public:
    explicit RemoteSessionDirectory(RemoteDirectorySettings settings);
    ~RemoteSessionDirectory() override;
    RemoteSessionDirectory(const RemoteSessionDirectory&) = delete;
    RemoteSessionDirectory& operator=(const RemoteSessionDirectory&) = delete;

    // Handles session lists and answers that have arrived, and reconnects a
    // lost connection when something needs it (also done by a frame hook
    // while anything is listed or subscribed).
    void Pump(uint32_t waitMs = 0);

    bool reachable() const override;
    std::string defaultRegion() const override;
    bool AcquireUser() override;
    void ReleaseUser() override;
    ShutdownReason Register(const SessionListing& listing) override;
    std::string lastRefusal() const override { return lastRefusal_; }
    // What the service holds, for an operator; none when it does not answer.
    std::optional<DirectoryStatus> Status();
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
        // The pages of the list being received; handed on with the last.
        std::vector<SessionInfo> pending;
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
    // After a (re)connection: subscriptions and listings again.
    void Resync();
    void TryReconnect();
    // The frame hook runs while anything is listed or subscribed.
    void UpdateHook();

    RemoteDirectorySettings settings_;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool resyncDue_ = false;  // connected in the background; subscribe and list again
    std::string region_ = "local";
    uint32_t nextRequest_ = 0;
    uint32_t awaiting_ = 0;
    std::map<uint32_t, std::vector<uint8_t>> replies_;
    std::map<uint64_t, Subscriber> subscribers_;
    // What this process listed, as it stands now, and the answers still due
    // to listing it again after a reconnection (request id -> name).
    std::map<std::string, SessionListing, std::less<>> listed_;
    std::map<uint32_t, std::string> relisting_;
    std::chrono::steady_clock::time_point nextReconnect_{};
    std::chrono::steady_clock::time_point lastServiced_{};
    uint64_t nextSubscriber_ = 0;
    Engine* hookEngine_ = nullptr;
    HookId hook_ = 0;
    std::string lastRefusal_;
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
