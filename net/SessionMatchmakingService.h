#pragma once
// Quick match: one button finds an open quick-match room in the session list
// (a dedicated server's, listed so by its launch settings) and joins it, or
// opens a new one as host. The room then waits a fixed time for players,
// counts down, asks the backend to start (a dedicated server only) and
// starts the mission on every peer, clients first. A server's room begins
// its wait when its first player joins.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net/MatchmakingUtilities.h"
#include "net/context/CreateGameParameters.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Signal.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Networking {

enum class EMatchmakingState : int32_t {
    Idle = 0,
    SearchingForOpenRoom = 1,
    JoiningOpenRoom = 2,
    CreatingNewRoom = 3,
    WaitingForPlayers = 4,
    Countdown = 5,
    WarmingUpServer = 6,
    StartingGame = 7,
};

class SessionMatchmakingService final : public ClientsFirstStartService {
public:
    LOOM_COMPONENT(SessionMatchmakingService)
    static constexpr float WAIT_FOR_PLAYERS_DURATION = 10.0f;

    SessionMatchmakingService();

    // Seconds of countdown once the waiting for players is over.
    float _countdownDuration = 5.0f;

    static SessionMatchmakingService* Instance();
    static loom::Signal<EMatchmakingState>& Local_OnStateChangedEvent();

    static loom::Task<bool> Local_TryStartQuickMatchAsync(std::string targetRoomName);
    static int GetSecondsSinceRoomCreated();
    static std::string GetGameCountdownSecondsLeft();
    // The first quick-match room of the list that may be joined (and has
    // the target's name when one is given).
    static bool Local_TryFindOpenRoom(const std::string& targetRoomName, loom::net::SessionInfo& entry);

    void Server_InitializeAfterSpawned();
    EMatchmakingState State() const { return netState.Get(); }

    bool SimulateOnProxies() const override { return true; }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    void OnPlayerJoined(loom::net::NetworkRunner& runner, loom::net::PlayerRef player) override;
    void OnPlayerLeft(loom::net::NetworkRunner& runner, loom::net::PlayerRef player) override;
    const char* LogName() const override { return "SessionMatchmakingService"; }
    void OnServerWarmedUp() override { netState = EMatchmakingState::StartingGame; }
    void OnStartRefusedAndLeft() override { Local_OnStateChangedEvent().Raise(EMatchmakingState::Idle); }

private:
    static loom::Task<std::pair<bool, Models::CreateGameParameters>> Local_TryCreateNewRoomAsync();
    static void Raise(EMatchmakingState state) { Local_OnStateChangedEvent().Raise(state); }

    loom::net::Networked<EMatchmakingState> netState{this, "_network_state", EMatchmakingState::Idle};
    loom::net::Networked<int32_t> netCreatedRoomTick{this, "_network_createdRoomTick"};
    loom::net::Networked<int32_t> netWaitForPlayersEndTick{this, "_network_waitForPlayersEndTick"};
    loom::net::Networked<int32_t> netCountdownEndTick{this, "_network_countdownEndTick"};

    static inline loom::DeviceSlot<SessionMatchmakingService> _instance;
};

}  // namespace Quillmoor::Networking
