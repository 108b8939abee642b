#pragma once
// The short countdown the room host starts once every player is ready. Every
// peer that simulates the session sees it expire at the same tick and moves
// into the game; only the state authority makes the backend's game start.

#include <cstdint>

#include "platform/engine/Task.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"
#include "platform/net/TickTimer.h"

namespace Quillmoor::Networking {

class SessionCountdownService final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(SessionCountdownService)
    static constexpr float kCountdownSeconds = 5.0f;

    SessionCountdownService();

    void StartCountDown() { rpcStartCountDown(); }
    void StopCountDown() { rpcStopCountDown(); }
    void Server_ResetCountdownTimer();
    bool Network_StartCountdownTimerStarted() const { return netTimerStarted.Get(); }
    int32_t SecondsLeft() const { return netTimerSecondsLeft.Get(); }
    // How many times this peer has begun entering the game.
    int EnterGameCount() const { return _enterGameCount; }

    bool SimulateOnProxies() const override { return true; }

protected:
    void FixedUpdateNetwork() override;

private:
    void Network_UpdateStartCountdownTimer();
    loom::Task<void> Network_EnterGameSceneAsync();
    // Only the room host and the state authority may start or stop it.
    bool IsFromHostOrAuthority(const loom::net::RpcInfo& info, const char* call) const;

    loom::net::Networked<loom::net::TickTimer> netTimer{this, "_networked_timer"};
    loom::net::Networked<bool> netTimerStarted{this, "_networked_timerStarted"};
    loom::net::Networked<int32_t> netTimerSecondsLeft{this, "_networked_timerSecondsLeft", -1};

    loom::net::Rpc<> rpcStartCountDown;
    loom::net::Rpc<> rpcStopCountDown;
    int _enterGameCount = 0;
};

}  // namespace Quillmoor::Networking
