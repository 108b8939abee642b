#pragma once
// Who a connection is, decided before a server seats it. A client's Connect
// carries credentials (opaque bytes the game defines, at most
// kMaxCredentialBytes); a server runner given a verifier hands them to it and
// keeps the connection pending (no player, no Accept) until the verifier
// answers, at most kVerifySeconds after the Connect arrived. The runner never
// logs, lists or echoes credentials; a refusal tells the client only its
// reason.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "platform/net/Types.h"

namespace loom::net {

class NetworkRunner;

inline constexpr size_t kMaxCredentialBytes = 4096;
inline constexpr double kVerifySeconds = 5.0;

struct ConnectVerdict {
    // Ok seats the connection; InvalidAuthentication, AuthenticationFailed
    // or AuthenticationTicketExpired refuse it with that reason.
    ShutdownReason reason = ShutdownReason::AuthenticationFailed;
    // Who the connection is once seated; the runner seats one live
    // connection per identity and refuses a second while the first lives.
    std::string identity;

    static ConnectVerdict Accept(std::string identity) { return {ShutdownReason::Ok, std::move(identity)}; }
    static ConnectVerdict Refuse(ShutdownReason reason) { return {reason, {}}; }
};

class ConnectVerifier {
public:
    virtual ~ConnectVerifier() = default;
    // Called on the main thread with what the Connect carried and the host
    // it came from (Transport::peerHost; empty when unknown). `answer` is
    // called at most once, on the main thread, now or later; an answer that
    // comes after the deadline, for a connection gone, or from a runner
    // stopped, is ignored.
    virtual void Verify(NetworkRunner& runner, const std::string& fromHost, std::string credentials,
                        std::function<void(ConnectVerdict)> answer) = 0;
};

}  // namespace loom::net
