/*
 * Keeps one ENet link to a directory service and turns session calls into messages on it. A call
 * that needs an answer goes through Request, which connects if necessary, sends a numbered message
 * and runs Service until OnPacket has stored the reply; Post sends without waiting and drops the
 * message when there is no link. Connection state, replies and session lists move forward while
 * something services the link: a waiting request, Pump, or the frame hook that UpdateHook manages.
 * Listings and subscriptions are remembered here, and Resync sends them again on a new connection.
 */
#include "platform/net/udp/UdpNetwork.h"

#include <chrono>

#include "platform/engine/Log.h"
#include "platform/net/Protocol.h"
#include "platform/net/udp/DirectoryWire.h"

namespace loom::net::udp {

using control::Kind;

namespace {
// The largest UDP payload the directory client sends.
constexpr uint32_t kDirectoryMtu = 1200;
}  // namespace

RemoteSessionDirectory::RemoteSessionDirectory(RemoteDirectorySettings settings)
    : settings_(std::move(settings)) {
    EnsureEnet();
    // Without a bind address this is a client host, and it has a single peer slot: an old peer has
    // to be reset before enet_host_connect can succeed again.
    host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (host_) {
        host_->maximumPacketSize = protocol::kMaxPacketBytes;
        host_->mtu = kDirectoryMtu;
    }
}

RemoteSessionDirectory::~RemoteSessionDirectory() {
    // The hook calls back into this object, so it has to go first. If another engine is current,
    // hookEngine_ may no longer exist; it is compared but not used.
    if (hook_ && Engine::CurrentOrNull() == hookEngine_) hookEngine_->RemoveHook(hook_);
    if (!host_) return;
    if (peer_ && connected_) {
        // Leaving tells the service to drop this process's listings now.
        enet_peer_disconnect(peer_, kClosed);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        ENetEvent ev{};
        while (std::chrono::steady_clock::now() < deadline) {
            int got = enet_host_service(host_, &ev, 10);
            if (got < 0 || (got > 0 && ev.type == ENET_EVENT_TYPE_DISCONNECT)) break;
            if (got > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
    }
    enet_host_destroy(host_);
}

// Opens the link if needed and blocks until it is up or requestTimeoutMs has passed. The Hello at
// the end goes through Request, which calls this method again; that inner call finds connected_
// already set, so it does not connect a second time.
bool RemoteSessionDirectory::EnsureConnected() {
    if (!host_) return false;
    // Nothing services the link while nothing is listed or subscribed: take
    // in what came meanwhile, so a link that went is known before it is used;
    // one left long enough that the service may have dropped it unheard is
    // opened anew.
    if (connected_ && !hook_) {
        // With the default of 3000, a link last serviced 3200 ms ago is reset and opened again,
        // while one serviced 1200 ms ago is caught up with Service(0), which may still find it
        // lost.
        if (std::chrono::steady_clock::now() - lastServiced_ >=
            std::chrono::milliseconds(settings_.idleReopenMs)) {
            if (peer_) enet_peer_reset(peer_);
            peer_ = nullptr;
            connected_ = false;
        } else {
            Service(0);
        }
    }
    if (connected_) return true;
    auto parsed = ParseAddress(settings_.address);
    if (!parsed || parsed->relay) {
        Log::Error("RemoteSessionDirectory: not a directory address: '" + settings_.address + "'");
        return false;
    }
    // A background attempt may still hold the one peer slot; it is given up for this blocking one.
    if (peer_) enet_peer_reset(peer_);
    peer_ = enet_host_connect(host_, &parsed->address, kChannels, 0);
    if (!peer_) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.requestTimeoutMs);
    while (peer_ && !connected_ && std::chrono::steady_clock::now() < deadline) Service(10);
    if (!connected_) {
        Log::Warning("RemoteSessionDirectory: the directory at " + settings_.address + " does not answer");
        if (peer_) enet_peer_reset(peer_);
        peer_ = nullptr;
        return false;
    }
    // The connect event set this flag for Pump. Resync runs right here, so leaving it set would
    // send all subscriptions and listings twice.
    resyncDue_ = false;
    Resync();
    auto hello = Request(Kind::Hello, {});
    if (hello) {
        WireReader r(*hello);
        std::string region = r.Text(256);
        if (r.AtEnd() && !region.empty()) region_ = region;
    }
    return connected_;
}

void RemoteSessionDirectory::Service(uint32_t waitMs) {
    if (!host_) return;
    lastServiced_ = std::chrono::steady_clock::now();
    ServiceHost(host_, waitMs, [this](const ENetEvent& ev) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT && ev.peer == peer_) {
            ConfigurePeer(ev.peer, kDirectoryMtu, 3000);
            connected_ = true;
            resyncDue_ = true;
        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            // OnPacket gets a view into ENet's packet, which is destroyed right after it returns;
            // whatever is kept has to be copied there.
            if (ev.peer == peer_) OnPacket({ev.packet->data, ev.packet->dataLength});
            enet_packet_destroy(ev.packet);
        } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT && ev.peer == peer_) {
            if (connected_) Log::Warning("RemoteSessionDirectory: lost the directory service");
            connected_ = false;
            peer_ = nullptr;
        }
    });
}

// A connection completed by Service is resynchronised in the same call, while one begun by
// TryReconnect is picked up by a later one.
void RemoteSessionDirectory::Pump(uint32_t waitMs) {
    Service(waitMs);
    if (!connected_ && (!listed_.empty() || !subscribers_.empty())) TryReconnect();
    if (connected_ && resyncDue_) {
        resyncDue_ = false;
        Resync();
    }
}

void RemoteSessionDirectory::TryReconnect() {
    // Without waiting: the connection completes in a later Pump. An attempt
    // still under way is left to finish or fail.
    auto now = std::chrono::steady_clock::now();
    // A peer that is set but not connected is an attempt under way.
    if (!host_ || peer_ || now < nextReconnect_) return;
    nextReconnect_ = now + std::chrono::milliseconds(settings_.reconnectIntervalMs);
    auto parsed = ParseAddress(settings_.address);
    if (!parsed || parsed->relay) return;
    peer_ = enet_host_connect(host_, &parsed->address, kChannels, 0);
    if (!peer_) return;
    enet_host_flush(host_);
}

void RemoteSessionDirectory::Resync() {
    // Subscriptions and listings outlive a lost connection; a restarted
    // service knows none of them.
    for (auto& [id, s] : subscribers_) SendSubscribe(id, s);
    for (auto it = listed_.begin(); it != listed_.end();) {
        auto parsed = ParseAddress(it->second.address);
        if (!parsed || parsed->relay) {
            Log::Warning("RemoteSessionDirectory: session '" + it->first +
                         "' was listed through a relay slot that went with the service; it stays unlisted");
            it = listed_.erase(it);
            continue;
        }
        uint32_t id = ++nextRequest_;
        WireWriter w;
        control::WriteHeader(w, Kind::Register);
        w.U32(id);
        WriteListing(w, it->second);
        SendBytes(peer_, w.bytes().data(), w.size(), true);
        relisting_[id] = it->first;
        ++it;
    }
    enet_host_flush(host_);
}

void RemoteSessionDirectory::OnPacket(std::span<const uint8_t> bytes) {
    WireReader r(bytes);
    auto kind = control::ReadHeader(r);
    if (kind == Kind::Reply) {
        uint32_t request = r.U32();
        // Answers to Resync are sorted out first, since Request does not wait for them. The entry
        // is gone before the body is read, so a malformed answer leaves the session in listed_ and
        // the next reconnection tries it again.
        if (auto again = relisting_.find(request); r.ok() && again != relisting_.end()) {
            std::string name = again->second;
            relisting_.erase(again);
            int32_t reason = r.I32();
            std::string why = r.Text(1024);
            if (!r.AtEnd()) {
                Log::Warning("RemoteSessionDirectory: dropped a malformed answer");
                return;
            }
            if (reason == 0) {
                Log::Info("RemoteSessionDirectory: session '" + name + "' is listed again");
            } else {
                Log::Warning("RemoteSessionDirectory: session '" + name +
                             "' could not be listed again: " + why);
                listed_.erase(name);
                UpdateHook();
            }
            return;
        }
        // Only the request being waited for; a late answer is dropped.
        if (!r.ok() || request == 0 || request != awaiting_) return;
        // Stored without the header and request number, so the callers of Request read straight
        // from the body.
        replies_[request].assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.position()), bytes.end());
    } else if (kind == Kind::List) {
        ListPage page;
        if (!ReadListPage(r, page)) {
            Log::Warning("RemoteSessionDirectory: dropped a malformed session list");
            return;
        }
        auto it = subscribers_.find(page.subscription);
        if (it == subscribers_.end()) return;
        auto& pending = it->second.pending;
        // The first page starts the list afresh, discarding what an unfinished one left behind.
        if (page.first == 0) pending.clear();
        if (!page.whole)
            Log::Warning("RemoteSessionDirectory: dropped the unreadable end of a session list page");
        for (size_t i = 0; i < page.sessions.size() && pending.size() < kMaxListedSessions; ++i)
            pending.push_back(std::move(page.sessions[i]));
        // Progress is counted by the page's own figures, not by the sessions kept, so the cap or
        // an unreadable end does not hold the list back. With a total of 120, pages of 50 sessions
        // at first 0 and 50 wait; the page at first 100 with 20 reaches 120 and delivers. An empty
        // list, 0 of 0, is delivered at once.
        if (page.first + page.count < page.total) return;
        auto list = std::move(pending);
        pending.clear();
        // The list is moved out and the handler copied because the handler may unsubscribe, which
        // erases the entry that holds both.
        auto handler = it->second.handler;
        handler(list);
    }
}

void RemoteSessionDirectory::Post(const WireWriter& w) {
    // No reconnecting for these: the background reconnection lists this
    // process's sessions again as they stand by then.
    if (!connected_) return;
    SendBytes(peer_, w.bytes().data(), w.size(), true);
    enet_host_flush(host_);
}

// Blocks until the answer or the deadline. Connecting, the Hello and the request each have their
// own requestTimeoutMs, so with the default 2000 a call that must first connect can take about
// 6000 ms. Session lists arriving meanwhile are delivered too, so list handlers can run inside
// this call.
std::optional<std::vector<uint8_t>> RemoteSessionDirectory::Request(
    Kind kind, const std::function<void(WireWriter&)>& body) {
    if (!EnsureConnected()) return std::nullopt;
    // Taken from the counter Resync uses as well. On a first connection with nothing listed the
    // Hello is 1 and the caller's request 2; 0 stands for no request in awaiting_.
    uint32_t id = ++nextRequest_;
    WireWriter w;
    control::WriteHeader(w, kind);
    w.U32(id);
    if (body) body(w);
    SendBytes(peer_, w.bytes().data(), w.size(), true);
    enet_host_flush(host_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.requestTimeoutMs);
    awaiting_ = id;
    while (connected_ && !replies_.contains(id) && std::chrono::steady_clock::now() < deadline) Service(5);
    awaiting_ = 0;
    auto it = replies_.find(id);
    if (it == replies_.end()) {
        Log::Warning("RemoteSessionDirectory: no answer from the directory service in time");
        return std::nullopt;
    }
    auto reply = std::move(it->second);
    replies_.erase(it);
    return reply;
}

// Not a passive query: it can open the connection and block while doing so.
bool RemoteSessionDirectory::reachable() const {
    return const_cast<RemoteSessionDirectory*>(this)->EnsureConnected();
}

std::string RemoteSessionDirectory::defaultRegion() const {
    return region_;
}

bool RemoteSessionDirectory::AcquireUser() {
    auto reply = Request(Kind::AcquireUser, {});
    if (!reply) return false;
    WireReader r(*reply);
    uint32_t granted = r.U32();
    return r.AtEnd() && granted == 1;
}

void RemoteSessionDirectory::ReleaseUser() {
    WireWriter w;
    control::WriteHeader(w, Kind::ReleaseUser);
    Post(w);
}

ShutdownReason RemoteSessionDirectory::Register(const SessionListing& listing) {
    // A server whose transport could not bind has no address to list.
    if (!ParseAddress(listing.address)) {
        Log::Error("RemoteSessionDirectory: session '" + listing.info.name +
                   "' has no transport address to list; is its UDP port free?");
        return ShutdownReason::Error;
    }
    lastRefusal_.clear();
    auto reply = Request(Kind::Register, [&](WireWriter& w) { WriteListing(w, listing); });
    if (!reply) return ShutdownReason::CloudTimeout;
    WireReader r(*reply);
    int32_t reason = r.I32();
    std::string why = r.Text(1024);
    // Keeps the cast below within the known reasons; a number outside them, or a body with bytes
    // left over, is reported as a plain Error.
    if (!r.AtEnd() || reason < 0 || reason > static_cast<int32_t>(ShutdownReason::OperationCanceled))
        return ShutdownReason::Error;
    if (reason != 0) {
        // The service's own reason (a name taken, a full region), as it said it.
        lastRefusal_ = why;
        return static_cast<ShutdownReason>(reason);
    }
    // Entered after acceptance: Request may itself reconnect and Resync, and an entry made earlier
    // would have been sent twice.
    listed_[listing.info.name] = listing;
    UpdateHook();
    return ShutdownReason::Ok;
}

void RemoteSessionDirectory::Update(const SessionListing& listing) {
    // Kept for listing it again, also while the service is away.
    if (auto it = listed_.find(listing.info.name); it != listed_.end()) it->second = listing;
    WireWriter w;
    control::WriteHeader(w, Kind::Update);
    WriteListing(w, listing);
    Post(w);
}

void RemoteSessionDirectory::Unregister(std::string_view name) {
    if (auto it = listed_.find(name); it != listed_.end()) listed_.erase(it);
    // Otherwise a late refusal of the old listing would erase a new session registered under the
    // same name.
    std::erase_if(relisting_, [&](const auto& e) { return e.second == name; });
    UpdateHook();
    WireWriter w;
    control::WriteHeader(w, Kind::Unregister);
    w.Text(name);
    Post(w);
}

std::optional<DirectoryStatus> RemoteSessionDirectory::Status() {
    auto reply = Request(Kind::Status, {});
    if (!reply) return std::nullopt;
    WireReader r(*reply);
    DirectoryStatus status;
    if (!ReadStatus(r, status)) {
        Log::Warning("RemoteSessionDirectory: dropped a malformed status");
        return std::nullopt;
    }
    return status;
}

std::optional<SessionListing> RemoteSessionDirectory::Find(std::string_view name) const {
    auto self = const_cast<RemoteSessionDirectory*>(this);
    auto reply = self->Request(Kind::Find, [&](WireWriter& w) { w.Text(name); });
    if (!reply) return std::nullopt;
    WireReader r(*reply);
    if (r.U32() != 1) return std::nullopt;
    SessionListing listing;
    if (!ReadListing(r, listing) || !r.AtEnd()) {
        Log::Warning("RemoteSessionDirectory: dropped a malformed listing");
        return std::nullopt;
    }
    return listing;
}

// Leaves flushing to the caller, so Resync can queue many and flush once. Ids count up from 1, so
// the 32-bit number on the wire equals the map key below 2^32.
void RemoteSessionDirectory::SendSubscribe(uint64_t id, const Subscriber& s) {
    WireWriter w;
    control::WriteHeader(w, Kind::Subscribe);
    w.U32(static_cast<uint32_t>(id));
    w.Text(s.region);
    w.U32(s.shared ? 1 : 0);
    SendBytes(peer_, w.bytes().data(), w.size(), true);
}

uint64_t RemoteSessionDirectory::Subscribe(std::string region, bool shared, ListHandler handler) {
    uint64_t id = ++nextSubscriber_;
    auto& s = subscribers_[id] = Subscriber{std::move(region), shared, std::move(handler), {}};
    // The entry is made before connecting, so if the service cannot be reached the id is still
    // valid and Resync subscribes once a connection is up.
    if (EnsureConnected()) {
        SendSubscribe(id, s);
        enet_host_flush(host_);
    }
    UpdateHook();
    return id;
}

// Without a current engine no hook is added, and the owner has to call Pump. A hook is taken off
// only the engine it was added to.
void RemoteSessionDirectory::UpdateHook() {
    bool needed = !subscribers_.empty() || !listed_.empty();
    if (needed && !hook_ && Engine::CurrentOrNull()) {
        hookEngine_ = Engine::CurrentOrNull();
        // Before the runners' own input hooks, so a list is raised the same frame.
        hook_ = hookEngine_->AddHook(
            FramePhase::Input, [this] { Pump(0); }, -1);
    } else if (!needed && hook_ && Engine::CurrentOrNull() == hookEngine_) {
        hookEngine_->RemoveHook(hook_);
        hook_ = 0;
    }
}

void RemoteSessionDirectory::Unsubscribe(uint64_t subscription) {
    if (!subscribers_.erase(subscription)) return;
    if (connected_) {
        WireWriter w;
        control::WriteHeader(w, Kind::Unsubscribe);
        w.U32(static_cast<uint32_t>(subscription));
        SendBytes(peer_, w.bytes().data(), w.size(), true);
        enet_host_flush(host_);
    }
    UpdateHook();
}

// settings_ is declared before directory_, so it is already filled when the directory copies its
// part from it.
UdpNetwork::UdpNetwork(UdpNetworkSettings settings)
    : settings_(std::move(settings)), directory_(settings_.directory) {}

std::unique_ptr<Transport> UdpNetwork::CreateTransport() {
    return std::make_unique<UdpTransport>(settings_.transport);
}

}  // namespace loom::net::udp
