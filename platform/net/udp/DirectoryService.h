#pragma once
// The session directory as a service of its own, over UDP: hosts and
// dedicated servers register their sessions, lobby runners subscribe to a
// region's session list, clients resolve a session name to an address. It
// also relays the traffic of hosts that clients cannot reach directly: such
// a host holds a slot, and each client joining through the slot gets a
// link whose packets the service forwards between the two, and nowhere else.
//
// A listing belongs to the connection that registered it: only that
// connection may update or remove it, and it disappears when that
// connection closes. A process runs the service by calling Pump() in a loop.

#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/net/SessionDirectory.h"
#include "platform/net/udp/DirectoryWire.h"
#include "platform/net/udp/Enet.h"

namespace loom::net::udp {

struct DirectoryServiceSettings {
    std::string bindHost = "127.0.0.1";
    uint16_t port = 0;  // 0: any free port
    size_t maxPeers = 512;
    // Connections from one address, open or opening: one machine cannot
    // take every slot.
    size_t maxPeersPerAddress = 64;
    // A connection someone opened and never completed frees its slot after
    // this long.
    uint32_t halfOpenTimeoutMs = 3000;
    // A connection that holds nothing here (no listing, subscription, user,
    // relay slot or link) is closed once it has said nothing for this long:
    // keeping it open takes a slot from everyone else. Its owner opens a
    // new one when it next asks something.
    uint32_t idleTimeoutMs = 10000;
    // The largest UDP payload the service sends.
    uint32_t mtu = 1200;
    std::string defaultRegion = "local";
    int maxConcurrentUsers = 0;  // 0: no limit
    // A host or dedicated server lists one session, or a few: one connection
    // cannot fill a region with listings of its own.
    size_t maxListingsPerConnection = 4;
    // At most this many sessions per region are listed; lists travel in
    // pages of `listPageEntries`.
    size_t maxListedPerRegion = 1024;
    size_t listPageEntries = 64;
};

struct DirectoryServiceStats {
    uint64_t messagesDropped = 0;  // malformed, or about a listing or link not the sender's
    uint64_t packetsRelayed = 0;
    uint64_t registrationsRefused = 0;  // over the limit of the connection or the region
    uint64_t idleClosed = 0;            // connections closed for holding nothing
};

class DirectoryService {
public:
    explicit DirectoryService(DirectoryServiceSettings settings = {});
    ~DirectoryService();
    DirectoryService(const DirectoryService&) = delete;
    DirectoryService& operator=(const DirectoryService&) = delete;

    bool ok() const { return host_ != nullptr; }
    uint16_t port() const;
    std::string address() const;
    // Handles what has arrived, waiting at most `waitMs` for the first event.
    void Pump(uint32_t waitMs = 0);

    size_t sessionCount() const { return sessions_.size(); }
    int concurrentUsers() const { return users_; }
    const DirectoryServiceStats& stats() const { return stats_; }
    DirectoryStatus Status() const;

private:
    struct Subscription {
        std::string region;
        bool shared = false;
    };
    struct Client {
        std::chrono::steady_clock::time_point lastHeard;
        int users = 0;
        std::map<uint32_t, Subscription> subscriptions;
        uint32_t slot = 0;  // a host's relay slot
        uint32_t link = 0;  // a client joined through a relay slot
        size_t listings = 0;
    };
    struct Session {
        SessionListing listing;
        ENetPeer* owner = nullptr;
    };
    struct Link {
        ENetPeer* client = nullptr;
        ENetPeer* host = nullptr;
    };

    void OnReceive(ENetPeer* peer, const uint8_t* data, size_t size, bool reliable);
    void OnControl(ENetPeer* peer, Client& client, WireReader& r);
    void OnGone(ENetPeer* peer);
    void Drop(const std::string& why);
    void Send(ENetPeer* peer, const WireWriter& w, bool reliable = true);
    // Marks a region's list as changed; every changed list goes out once at
    // the end of the pump, however many registrations changed it.
    void Publish(const std::string& region);
    void SendList(ENetPeer* peer, uint32_t subscription, const Subscription& s);
    void CloseIdle();
    size_t Listed(const std::string& region) const;

    DirectoryServiceSettings settings_;
    ENetHost* host_ = nullptr;
    std::map<ENetPeer*, Client> clients_;
    std::map<std::string, Session, std::less<>> sessions_;
    std::map<uint32_t, ENetPeer*> slots_;
    std::map<uint32_t, Link> links_;
    std::set<std::string> changedRegions_;
    uint32_t nextLink_ = 0;
    bool reliable_ = true;  // how the message being handled came
    int users_ = 0;
    std::mt19937 random_{std::random_device{}()};
    DirectoryServiceStats stats_;
    HalfOpenSince halfOpen_;
};

}  // namespace loom::net::udp
