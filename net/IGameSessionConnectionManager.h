#pragma once
// What the runner host requires of the connection manager of each session
// type. The host routes every callback of a runner to the manager it made the
// runner for.

#include "core/hub/events/EventFieldTypes.h"
#include "platform/net/PlayerRef.h"
#include "platform/net/Types.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor::Networking {

class IGameSessionConnectionManager {
public:
    virtual ~IGameSessionConnectionManager() = default;
    virtual EGameSessionType GameSessionType() const = 0;
    // The session is about to be removed by GameHandler::RemoveRunnersAsync.
    virtual void OnRemoved() = 0;
    virtual void OnPlayerJoined(loom::net::PlayerRef player) = 0;
    virtual void OnPlayerLeft(loom::net::PlayerRef player) = 0;
    // The runner lost its connection to the server.
    virtual void HandleDisconnection(loom::net::ShutdownReason reason) = 0;
    // The runner has shut down: the manager drops it and unregisters it from
    // the game context.
    virtual void OnShutDown(loom::net::ShutdownReason reason) = 0;
    // The current runner, or null.
    virtual loom::net::NetworkRunner* Runner() const = 0;
};

}  // namespace Quillmoor::Networking
