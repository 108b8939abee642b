#pragma once
// What a runner tells its callback targets, in this slot order. Every
// method does nothing by default; a target overrides what it needs. Targets
// register with NetworkRunner::AddCallbacks and must remove themselves before
// they go away.

#include <string>
#include <vector>

#include "platform/net/NetworkInput.h"
#include "platform/net/PlayerRef.h"
#include "platform/net/SessionInfo.h"
#include "platform/net/Types.h"

namespace loom::net {

class NetworkRunner;

// A client asking to join; a target may refuse it.
struct ConnectRequest {
    std::string address;
    bool refused = false;
    void Refuse() { refused = true; }
};

class RunnerCallbacks {
public:
    virtual ~RunnerCallbacks() = default;
    virtual void OnPlayerJoined(NetworkRunner& runner, PlayerRef player) { (void)runner, (void)player; }
    virtual void OnPlayerLeft(NetworkRunner& runner, PlayerRef player) { (void)runner, (void)player; }
    // Once per forward tick on a runner that provides input: fill `input`.
    virtual void OnInput(NetworkRunner& runner, NetworkInput& input) { (void)runner, (void)input; }
    // On the state authority: no input of `player` arrived for this tick;
    // `input` holds the last known record, which stands in.
    virtual void OnInputMissing(NetworkRunner& runner, PlayerRef player, const NetworkInput& input) {
        (void)runner, (void)player, (void)input;
    }
    virtual void OnShutdown(NetworkRunner& runner, ShutdownReason reason) { (void)runner, (void)reason; }
    virtual void OnConnectedToServer(NetworkRunner& runner) { (void)runner; }
    virtual void OnDisconnectedFromServer(NetworkRunner& runner, ShutdownReason reason) {
        (void)runner, (void)reason;
    }
    virtual void OnConnectRequest(NetworkRunner& runner, ConnectRequest& request) {
        (void)runner, (void)request;
    }
    virtual void OnConnectFailed(NetworkRunner& runner, const std::string& address, ShutdownReason reason) {
        (void)runner, (void)address, (void)reason;
    }
    virtual void OnUserSimulationMessage(NetworkRunner& runner) { (void)runner; }
    virtual void OnSessionListUpdated(NetworkRunner& runner, const std::vector<SessionInfo>& sessions) {
        (void)runner, (void)sessions;
    }
    virtual void OnCustomAuthenticationResponse(NetworkRunner& runner) { (void)runner; }
    virtual void OnHostMigration(NetworkRunner& runner) { (void)runner; }
    virtual void OnReliableDataReceived(NetworkRunner& runner, PlayerRef player) {
        (void)runner, (void)player;
    }
    virtual void OnSceneLoadDone(NetworkRunner& runner) { (void)runner; }
    virtual void OnSceneLoadStart(NetworkRunner& runner) { (void)runner; }
};

}  // namespace loom::net
