#pragma once
// The connection manager of the home space (session type HomeSpace): the
// local single-player session that shows the home scene or the social-hub
// scene. A connect event first removes the runners it lists, then five
// loading steps run under the loading screen's progress bar; the fourth
// starts the runner, the fifth loads the scene into it.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/hub/SubscriptionToken.h"
#include "net/IGameSessionConnectionManager.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Common {
class NetworkObjectPoolRoot;
}
namespace loom::tracing {
class Span;
}

namespace Quillmoor::Networking {

class GameHandler;
class CustomNetworkSceneManagerDefault;

class HomeSpaceConnectionManager final : public IGameSessionConnectionManager {
public:
    static constexpr const char* HOME_SCENE = "HomeScene";
    static constexpr const char* SOCIAL_HUB_SCENE = "SocialHubScene";

    explicit HomeSpaceConnectionManager(GameHandler* gameHandler);
    ~HomeSpaceConnectionManager() override;

    // Whether a hub connection now goes to the shared hub: the host's
    // setting is on and the signed-in player's onboarding is done. The
    // onboarding's hub steps spawn through the device's own home-space
    // session and read its dialogues, which the shared hub has not.
    static bool UsesSharedSocialHub();

    // The manager of the current device's runner host, or null.
    static HomeSpaceConnectionManager* Instance();

    EGameSessionType GameSessionType() const override { return EGameSessionType::HomeSpace; }
    loom::net::NetworkRunner* Runner() const override { return _runner.Get(); }

    // Leaves the device's own sessions and starts the shared hub of the current channel.
    loom::Task<void> ConnectSharedSocialHubAsync(std::vector<EGameSessionType> runnersToRemove);
    loom::Task<void> OnConnectSinglePlayerSessionEventAsync(std::vector<EGameSessionType> runnersToRemove,
                                                            std::string sceneName);
    // The five loading steps; true when all of them succeeded.
    loom::Task<bool> ConnectSinglePlayerSession(std::string sceneName);

    void OnRemoved() override {}
    void OnPlayerJoined(loom::net::PlayerRef player) override;
    void OnPlayerLeft(loom::net::PlayerRef) override {}
    void HandleDisconnection(loom::net::ShutdownReason) override {}
    void OnShutDown(loom::net::ShutdownReason reason) override;

private:
    loom::Task<bool> StartRunner(std::shared_ptr<loom::tracing::Span> trace,
                                 std::shared_ptr<loom::tracing::Span>& startSpan);
    loom::Task<bool> LoadScene(std::string sceneName, std::shared_ptr<loom::tracing::Span> trace,
                               std::shared_ptr<loom::tracing::Span> startSpan);

    loom::Handle<loom::net::NetworkRunner> _runner;
    loom::Handle<Common::NetworkObjectPoolRoot> _singleModePool;
    loom::Handle<CustomNetworkSceneManagerDefault> _singleModeSceneManager;
    GameHandler* _gameHandler;
    TokenList tokens_;
};

}  // namespace Quillmoor::Networking
