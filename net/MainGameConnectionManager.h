#pragma once
// The connection manager of mission rooms (session type MainGame): starts or
// joins the room in single-player, host, dedicated-server or client mode,
// spawns the networked session (and, in multiplayer rooms, the team manager)
// on the state authority, and answers the end of the room by taking the
// player back with a popup that says why.
//
// Main thread only.

#include <functional>
#include <string>

#include "core/boot/SessionProps.h"
#include "core/hub/SubscriptionToken.h"
#include "core/wiring/RequiredLink.h"
#include "net/IGameSessionConnectionManager.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Task.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor {
class MapDataSO;
}
namespace Quillmoor::Common {
class NetworkObjectPoolRoot;
}

namespace Quillmoor::Networking {

class GameHandler;
class CustomNetworkSceneManagerDefault;

class MainGameConnectionManager final : public IGameSessionConnectionManager {
public:
    MainGameConnectionManager(GameHandler* gameHandler, std::string customSessionName,
                              loom::TemplateRef sessionPrefab);
    ~MainGameConnectionManager() override;

    // The manager of the current device's runner host, or null.
    static MainGameConnectionManager* Instance();
    // The name of a map's profile, for the room-created event; the map
    // subsystem installs it (the boot does).
    static inline Wiring::RequiredLink<std::string(const MapDataSO&)> mapProfileName{
        "MainGameConnectionManager::mapProfileName", Wiring::Road::Device};

    EGameSessionType GameSessionType() const override { return EGameSessionType::MainGame; }
    loom::net::NetworkRunner* Runner() const override { return runner_.Get(); }
    // The session's name: the custom prefix, "_" and the room's session id.
    std::string SessionName(const SessionProps& props) const;
    // The networked session and team manager spawned last, or null.
    loom::net::NetworkObject* SessionObject() const { return session_.Get(); }
    loom::net::NetworkObject* TeamManager() const { return teamManager_.Get(); }

    // True when the room was started or joined.
    loom::Task<bool> TryConnectSessionAsync(loom::net::GameMode mode, SessionProps props);
    void SpawnTeamManager();

    void OnRemoved() override;
    void OnPlayerJoined(loom::net::PlayerRef) override {}
    void OnPlayerLeft(loom::net::PlayerRef player) override;
    void HandleDisconnection(loom::net::ShutdownReason reason) override;
    void OnShutDown(loom::net::ShutdownReason reason) override;
    void OnDisableMainGameRunnerPhysics();

private:
    loom::Task<bool> TryStartGameAsync(loom::net::GameMode mode, SessionProps props);
    void DisconnectedBackToHomeSpace();
    void AwaitHelperScene(bool toHomeSpace);

    loom::Handle<loom::net::NetworkRunner> runner_;
    loom::Handle<Common::NetworkObjectPoolRoot> pool_;
    loom::Handle<CustomNetworkSceneManagerDefault> sceneManager_;
    loom::TemplateRef sessionPrefab_;
    loom::Handle<loom::net::NetworkObject> session_;
    loom::Handle<loom::net::NetworkObject> teamManager_;
    GameHandler* gameHandler_;
    std::string customSessionName_;
    TokenList tokens_;
    std::optional<SubscriptionToken> changeSceneHelperToken_;
};

}  // namespace Quillmoor::Networking
