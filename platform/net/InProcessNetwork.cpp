/*
 * Passes transport events between endpoints by queuing each in the receiver's inbox with a due
 * time, and keeps a session directory that tells subscribers of changes at once, inside the
 * changing call. Connect joins two endpoints through a Link, Send and Close use it to find the
 * peer and its id for the connection, and Poll releases an event once the clock reaches its due
 * time. Endpoints and the network point at each other, so whichever is destroyed first cuts the
 * tie.
 */
#include "platform/net/InProcessNetwork.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace loom::net {

namespace {
// Built on first use, so it can be called during static initialisation too.
std::string& FixedRegionStorage() {
    static std::string region;
    return region;
}
}  // namespace

void SetFixedRegion(std::string region) {
    FixedRegionStorage() = std::move(region);
}
const std::string& FixedRegion() {
    return FixedRegionStorage();
}

class InProcessNetwork::Endpoint final : public Transport {
public:
    Endpoint(InProcessNetwork& net, std::string address) : net_(&net), address_(std::move(address)) {
        net_->endpoints_[address_] = this;
    }
    ~Endpoint() override {
        if (!net_) return;
        // Close needs both ends of a link to find the peer, so it runs before the pointers are
        // cleared.
        for (auto& link : net_->links_) {
            if (link->open && (link->a == this || link->b == this)) Close(*link);
        }
        // Closed links stay in the list as well, and their pointers must not outlive this
        // endpoint.
        for (auto& link : net_->links_) {
            if (link->a == this) link->a = nullptr;
            if (link->b == this) link->b = nullptr;
        }
        net_->endpoints_.erase(address_);
    }

    std::string address() const override { return address_; }

    // The outcome comes only through Poll. With latency 0.05 at time 10, the accepting side is
    // told at 10.05 and the caller at 10.10; a failure reaches the caller at 10.05.
    ConnectionId Connect(std::string_view address) override {
        ConnectionId id = ++nextConnection_;
        if (!net_) return id;
        auto it = net_->endpoints_.find(std::string(address));
        double due = net_->Now() + net_->conditions_.latency;
        if (it == net_->endpoints_.end() || net_->partitioned_[address_] ||
            net_->partitioned_[std::string(address)]) {
            net_->Deliver(this, {TransportEvent::Kind::ConnectFailed, id, {}}, due);
            return id;
        }
        auto link = std::make_shared<Link>();
        link->a = this;
        link->b = it->second;
        link->idAtA = id;
        link->idAtB = ++it->second->nextConnection_;
        net_->links_.push_back(link);
        net_->Deliver(link->b, {TransportEvent::Kind::Connected, link->idAtB, {}}, due);
        net_->Deliver(this, {TransportEvent::Kind::Connected, id, {}}, due + net_->conditions_.latency);
        // Reliable packets start from this floor, so none overtakes the peer's Connected event.
        link->lastReliableAtA = link->lastReliableAtB = due;
        return id;
    }

    void Send(ConnectionId connection, const std::vector<uint8_t>& packet, Delivery delivery) override {
        if (!net_) return;
        Link* link = Find(connection);
        if (!link || !link->open) return;
        Endpoint* to = link->a == this ? link->b : link->a;
        // A partition drops reliable packets as well, and the link stays open.
        if (!to || net_->partitioned_[address_] || net_->partitioned_[to->address_]) return;
        auto& c = net_->conditions_;
        double due = net_->Now() + c.latency;
        if (c.jitter > 0) due += std::uniform_real_distribution<double>(0.0, c.jitter)(net_->random_);
        ConnectionId idThere = link->a == this ? link->idAtB : link->idAtA;
        if (delivery == Delivery::Unreliable) {
            if (c.loss > 0 && std::uniform_real_distribution<double>(0.0, 1.0)(net_->random_) < c.loss)
                return;
        } else {
            // Jitter must not reorder reliable packets: if one is due at 10.08 and the next draws
            // 10.05, the second is raised to 10.08 and the tie falls to the sequence number.
            double& last = link->a == this ? link->lastReliableAtA : link->lastReliableAtB;
            due = std::max(due, last);
            last = due;
        }
        net_->Deliver(to, {TransportEvent::Kind::Received, idThere, packet}, due);
    }

    void Disconnect(ConnectionId connection) override {
        if (!net_) return;
        if (Link* link = Find(connection); link && link->open) Close(*link);
    }

    bool Poll(TransportEvent& out) override {
        if (!net_ || inbox_.empty()) return false;
        // The inbox is in sending order, not due order, so the earliest is searched for; equal
        // times go by sequence number.
        auto it = std::min_element(inbox_.begin(), inbox_.end(), [](const Pending& x, const Pending& y) {
            return x.due != y.due ? x.due < y.due : x.seq < y.seq;
        });
        // The small tolerance absorbs rounding in summed times.
        if (it->due > net_->Now() + 1e-9) return false;
        out = std::move(it->event);
        inbox_.erase(it);
        return true;
    }

    void Detach() { net_ = nullptr; }

    std::vector<Pending> inbox_;

private:
    Link* Find(ConnectionId id) {
        for (auto& link : net_->links_) {
            if ((link->a == this && link->idAtA == id) || (link->b == this && link->idAtB == id))
                return link.get();
        }
        return nullptr;
    }
    // The other side sees the close after everything reliable already sent.
    void Close(Link& link) {
        link.open = false;
        // Nothing more is delivered to this side on the closed link.
        ConnectionId idHere = link.a == this ? link.idAtA : link.idAtB;
        // Drops even a Connected event not yet polled; the closing side gets no Disconnected
        // event.
        std::erase_if(inbox_, [&](const Pending& p) { return p.event.connection == idHere; });
        Endpoint* other = link.a == this ? link.b : link.a;
        // Across a cut link not even the close gets through.
        if (!other || net_->partitioned_[address_] || net_->partitioned_[other->address_]) return;
        ConnectionId idThere = link.a == this ? link.idAtB : link.idAtA;
        double last = link.a == this ? link.lastReliableAtA : link.lastReliableAtB;
        // Closing at 10.02 with latency 0.05 gives 10.07, but a reliable packet due at 10.08 holds
        // the close back to 10.08.
        double due = std::max(net_->Now() + net_->conditions_.latency, last);
        net_->Deliver(other, {TransportEvent::Kind::Disconnected, idThere, {}}, due);
    }

    InProcessNetwork* net_;
    std::string address_;
    // Counts outgoing and accepted connections together, so an id is unique within this endpoint;
    // Close relies on that when it clears the inbox.
    ConnectionId nextConnection_ = 0;
};

InProcessNetwork::InProcessNetwork() = default;

InProcessNetwork::~InProcessNetwork() {
    // Transports belong to their callers and may outlive the network; once detached, their calls
    // do nothing.
    for (auto& [address, endpoint] : endpoints_) endpoint->Detach();
}

InProcessNetwork& InProcessNetwork::Default() {
    static InProcessNetwork network;
    return network;
}

// Without an engine time stands at 0, so only events with no delay come out.
double InProcessNetwork::Now() const {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->clock().Now() : 0.0;
}

void InProcessNetwork::Deliver(Endpoint* to, TransportEvent event, double due) {
    to->inbox_.push_back({due, ++seq_, std::move(event)});
}

// Packets already queued still arrive.
void InProcessNetwork::SetPartitioned(const std::string& address, bool partitioned) {
    partitioned_[address] = partitioned;
}

std::unique_ptr<Transport> InProcessNetwork::CreateTransport() {
    return std::make_unique<Endpoint>(*this, "inproc://" + std::to_string(++nextEndpoint_));
}

// A limit of 0 or less means no limit.
bool InProcessNetwork::AcquireUser() {
    if (maxUsers_ > 0 && users_ >= maxUsers_) return false;
    ++users_;
    return true;
}

void InProcessNetwork::ReleaseUser() {
    if (users_ > 0) --users_;
}

// Names are unique across all regions.
ShutdownReason InProcessNetwork::Register(const SessionListing& listing) {
    if (sessions_.contains(listing.info.name)) return ShutdownReason::GameIdAlreadyExists;
    sessions_[listing.info.name] = listing;
    Publish(listing.info.region);
    return ShutdownReason::Ok;
}

void InProcessNetwork::Update(const SessionListing& listing) {
    auto it = sessions_.find(listing.info.name);
    if (it == sessions_.end()) return;
    it->second = listing;
    Publish(listing.info.region);
}

void InProcessNetwork::Unregister(std::string_view name) {
    auto it = sessions_.find(name);
    if (it == sessions_.end()) return;
    // Copied because erasing destroys the listing that holds it.
    std::string region = it->second.info.region;
    sessions_.erase(it);
    Publish(region);
}

// Finds hidden sessions too, unlike ListFor.
std::optional<SessionListing> InProcessNetwork::Find(std::string_view name) const {
    auto it = sessions_.find(name);
    if (it == sessions_.end()) return std::nullopt;
    return it->second;
}

std::vector<SessionInfo> InProcessNetwork::ListFor(const std::string& region, bool shared) const {
    std::vector<SessionInfo> out;
    for (auto& [name, listing] : sessions_) {
        if (listing.info.region == region && listing.info.isVisible && listing.shared == shared)
            out.push_back(listing.info);
    }
    return out;
}

uint64_t InProcessNetwork::Subscribe(std::string region, bool shared, ListHandler handler) {
    uint64_t id = ++nextSubscriber_;
    // Built before the region is moved away. The handler gets this first list before the caller
    // has the subscription id.
    auto list = ListFor(region, shared);
    subscribers_[id] = {std::move(region), shared, handler};
    handler(list);
    return id;
}

void InProcessNetwork::Unsubscribe(uint64_t subscription) {
    subscribers_.erase(subscription);
}

void InProcessNetwork::Publish(const std::string& region) {
    // Handlers may subscribe or unsubscribe while this runs, so it walks a copy and skips those
    // removed meanwhile.
    auto subs = subscribers_;
    for (auto& [id, sub] : subs) {
        if (sub.region == region && subscribers_.contains(id)) sub.handler(ListFor(region, sub.shared));
    }
}

}  // namespace loom::net
