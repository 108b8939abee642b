#pragma once
// The connection manager of the shared social-hub session (session type
// SocialHub): up to 50 players of one of 9 channels. A full channel moves on
// to the next one (at most 10 full channels in a row, then the home space);
// a lost session reconnects or sends the player to the home space.
//
// Main thread only.

#include <functional>
#include <string>

#include "net/IGameSessionConnectionManager.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Common {
class NetworkObjectPoolRoot;
}

namespace Quillmoor::Networking {

class GameHandler;
class CustomNetworkSceneManagerDefault;

class SocialHubConnectionManager final : public IGameSessionConnectionManager {
public:
    static constexpr int32_t CONNECT_SOCIAL_HUB_RETRY_COUNT = 1;

    SocialHubConnectionManager(GameHandler* gameHandler, std::string customSessionName);

    EGameSessionType GameSessionType() const override { return EGameSessionType::SocialHub; }
    loom::net::NetworkRunner* Runner() const override { return runner_.Get(); }
    // The prefix, "_SocialHub_" and the channel.
    std::string SessionName(int32_t channel) const;
    int32_t connectTryCount() const { return connectTryCount_; }

    // Starts the hub session of `channel`; the callback hears the start's result.
    loom::Task<void> StartSocialHubSession(int32_t channel, std::function<void(bool)> onStartGameResult = {});
    loom::Routine RetryConnectSocialHub(int32_t retryCount);

    void OnRemoved() override {}
    void OnPlayerJoined(loom::net::PlayerRef player) override;
    void OnPlayerLeft(loom::net::PlayerRef) override {}
    void HandleDisconnection(loom::net::ShutdownReason reason) override;
    void OnShutDown(loom::net::ShutdownReason reason) override;

private:
    void StartRetry();

    loom::Handle<loom::net::NetworkRunner> runner_;
    loom::Handle<Common::NetworkObjectPoolRoot> hubPool_;
    loom::Handle<CustomNetworkSceneManagerDefault> hubSceneManager_;
    std::function<void()> onShutdownEnd_;
    int32_t connectTryCount_ = 0;
    bool isSwitching_ = false;
    bool isReconnecting_ = false;
    GameHandler* gameHandler_;
    std::string customSessionName_;
};

}  // namespace Quillmoor::Networking
