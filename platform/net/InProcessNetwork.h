#pragma once
// Several runners of one process exchanging packets through queues, with a
// session directory. Latency, jitter and loss can be set for tests; reliable
// packets are delayed but never lost or reordered, unreliable ones may be
// lost and reordered by jitter. Time is the current engine's clock.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/net/NetworkPlatform.h"

namespace loom::net {

struct LinkConditions {
    double latency = 0.0;  // seconds, one way
    double jitter = 0.0;   // up to this many seconds more, uniformly
    double loss = 0.0;     // probability that an unreliable packet is lost
};

class InProcessNetwork final : public NetworkPlatform, public SessionDirectory {
public:
    InProcessNetwork();
    ~InProcessNetwork() override;

    // The network runners use when their start arguments name none.
    static InProcessNetwork& Default();

    void SetConditions(LinkConditions conditions) { conditions_ = conditions; }
    void SetSeed(uint32_t seed) { random_.seed(seed); }
    // Tests: the directory becomes unreachable; packets to and from an
    // address stop flowing (the connection then times out).
    void SetReachable(bool reachable) { reachable_ = reachable; }
    void SetPartitioned(const std::string& address, bool partitioned);
    void SetMaxConcurrentUsers(int max) { maxUsers_ = max; }
    void SetDefaultRegion(std::string region) { defaultRegion_ = std::move(region); }
    int concurrentUsers() const { return users_; }

    // NetworkPlatform
    SessionDirectory& directory() override { return *this; }
    std::unique_ptr<Transport> CreateTransport() override;

    // SessionDirectory
    bool reachable() const override { return reachable_; }
    std::string defaultRegion() const override { return defaultRegion_; }
    bool AcquireUser() override;
    void ReleaseUser() override;
    ShutdownReason Register(const SessionListing& listing) override;
    void Update(const SessionListing& listing) override;
    void Unregister(std::string_view name) override;
    std::optional<SessionListing> Find(std::string_view name) const override;
    uint64_t Subscribe(std::string region, bool shared, ListHandler handler) override;
    void Unsubscribe(uint64_t subscription) override;

private:
    class Endpoint;
    friend class Endpoint;
    struct Link {
        Endpoint* a = nullptr;  // the connecting side
        Endpoint* b = nullptr;  // the accepting side
        ConnectionId idAtA = 0, idAtB = 0;
        double lastReliableAtA = 0, lastReliableAtB = 0;  // keeps reliable order per direction
        bool open = true;
    };
    struct Pending {
        double due;
        uint64_t seq;
        TransportEvent event;
    };

    double Now() const;
    void Deliver(Endpoint* to, TransportEvent event, double due);
    void Publish(const std::string& region);
    std::vector<SessionInfo> ListFor(const std::string& region, bool shared) const;

    LinkConditions conditions_;
    std::mt19937 random_{12345};
    bool reachable_ = true;
    int maxUsers_ = 0;
    int users_ = 0;
    std::string defaultRegion_ = "local";
    uint64_t nextEndpoint_ = 0;
    uint64_t seq_ = 0;
    std::map<std::string, Endpoint*> endpoints_;
    std::map<std::string, bool> partitioned_;
    std::vector<std::shared_ptr<Link>> links_;
    std::map<std::string, SessionListing, std::less<>> sessions_;
    struct Subscriber {
        std::string region;
        bool shared = false;
        ListHandler handler;
    };
    std::map<uint64_t, Subscriber> subscribers_;
    uint64_t nextSubscriber_ = 0;
};

}  // namespace loom::net
