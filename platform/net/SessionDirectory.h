#pragma once
// The service through which sessions are found: servers list their session,
// clients look a session up by name, and runners joined to the lobby receive
// the session list whenever it changes. A real directory service replaces
// the in-process one behind this interface.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/SessionInfo.h"
#include "platform/net/Types.h"

namespace loom::net {

struct SessionListing {
    SessionInfo info;
    std::string address;  // the transport address of the session's server
    bool shared = false;  // shared-mode session (all traffic through the master client)
};

class SessionDirectory {
public:
    using ListHandler = std::function<void(const std::vector<SessionInfo>&)>;

    virtual ~SessionDirectory() = default;
    // False while the service cannot be reached.
    virtual bool reachable() const = 0;
    // The region a runner uses when no fixed region is set.
    virtual std::string defaultRegion() const = 0;
    // Counts a running runner against the concurrent-user limit; false when
    // the limit is reached.
    virtual bool AcquireUser() = 0;
    virtual void ReleaseUser() = 0;
    // Ok; GameIdAlreadyExists when the name is taken, CloudTimeout when the
    // service does not answer, Error when the listing cannot be listed (a
    // server without a transport address), MaxConcurrentUsersReached when
    // the service lists no more (its region, or what one connection may
    // list, is full).
    virtual ShutdownReason Register(const SessionListing& listing) = 0;
    // Why the last registration was refused, in the service's words (empty
    // when it gave none).
    virtual std::string lastRefusal() const { return {}; }
    virtual void Update(const SessionListing& listing) = 0;
    virtual void Unregister(std::string_view name) = 0;
    virtual std::optional<SessionListing> Find(std::string_view name) const = 0;
    // The lobby: `handler` gets the list of visible sessions of `region` (of
    // shared sessions, or of client-server ones) now and after every change.
    virtual uint64_t Subscribe(std::string region, bool shared, ListHandler handler) = 0;
    virtual void Unsubscribe(uint64_t subscription) = 0;
};

// The process-wide fixed region: the region every runner of this process
// connects to; empty means the directory's default (best) region.
void SetFixedRegion(std::string region);
const std::string& FixedRegion();

}  // namespace loom::net
