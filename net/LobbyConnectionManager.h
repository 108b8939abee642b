#pragma once
// The connection manager of the lobby runner (session type Lobby): a runner
// joined to the session lobby of client-server sessions, the source of the
// session list the runner host stores. It plays no session of its own.
//
// Main thread only.

#include <string>

#include "net/IGameSessionConnectionManager.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Networking {

class GameHandler;

class LobbyConnectionManager final : public IGameSessionConnectionManager {
public:
    explicit LobbyConnectionManager(GameHandler* gameHandler) : gameHandler_(gameHandler) {}

    EGameSessionType GameSessionType() const override { return EGameSessionType::Lobby; }
    loom::net::NetworkRunner* Runner() const override { return runner_.Get(); }
    // "Lobby_" and the current channel.
    static std::string LobbyId();

    // True when the runner has joined the lobby.
    loom::Task<bool> TryConnectLobbyAsync();

    void OnRemoved() override {}
    void OnPlayerJoined(loom::net::PlayerRef) override {}
    void OnPlayerLeft(loom::net::PlayerRef) override {}
    void HandleDisconnection(loom::net::ShutdownReason) override {}
    void OnShutDown(loom::net::ShutdownReason reason) override;

private:
    loom::Handle<loom::net::NetworkRunner> runner_;
    GameHandler* gameHandler_;
};

}  // namespace Quillmoor::Networking
