#pragma once
// A team room: a private mission room opened for friends. The creator hosts
// a room named by a random six-character code, the others join by typing the
// code, and the host starts the mission once everyone is in.

#include <string>

#include "core/util/AsyncResult.h"
#include "net/MatchmakingUtilities.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Signal.h"
#include "platform/net/NetworkString.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace Quillmoor::Networking {

enum class ETeamRoomState : int32_t { Idle = 0, Countdown = 1, WarmingUpServer = 2, StartingGame = 3 };

class SessionTeamRoomService final : public ClientsFirstStartService {
public:
    LOOM_COMPONENT(SessionTeamRoomService)
    using AsyncResult = Common::Utilities::AsyncResult;

    SessionTeamRoomService();

    float _gameCountdownDuration = 3.0f;

    static SessionTeamRoomService* Instance();
    static loom::Signal<ETeamRoomState>& Local_OnStateChangedEvent();
    static loom::Signal<>& Local_ForceLeaveRoomEvent();

    static loom::Task<bool> Local_TryCreateNewRoomAsync();
    static loom::Task<AsyncResult> Local_TryJoinRoomAsync(std::string roomCode);
    static loom::Task<bool> Local_TryLeaveRoomAsync();
    static void Server_StartCountdown();
    // The team-room screen's Start on this device: the countdown at once on a
    // device that hosts the room; from a device in a dedicated server's room,
    // a request the server takes only from the player it holds as the room's
    // leader (the first still in it), whatever the device thinks it is.
    static void Local_RequestStart();
    // Whether this device's player leads its room: the one whose Start starts it.
    static bool IsLocalPlayerLeader();
    static bool IsCurrentlyInRoomAndIdleState();

    void Server_InitializeAfterSpawned(const std::string& roomCode) { netRoomCode = roomCode; }
    std::string RoomCode() const { return netRoomCode.Get().Value(); }
    ETeamRoomState State() const { return netState.Get(); }

    bool SimulateOnProxies() const override { return true; }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    const char* LogName() const override { return "SessionTeamRoomService"; }
    void OnServerWarmedUp() override { netState = ETeamRoomState::StartingGame; }
    void OnStartRefusedAndLeft() override { Local_ForceLeaveRoomEvent().Raise(); }

private:
    void Server_TryStartCountdown();
    void OnStartRequested(const loom::net::RpcInfo& info);

    loom::net::Networked<ETeamRoomState> netState{this, "_network_state", ETeamRoomState::Idle};
    loom::net::Networked<loom::net::NetworkString<8>> netRoomCode{this, "_network_roomCode"};
    loom::net::Networked<int32_t> netCountdownEndTick{this, "_network_countdownEndTick"};
    loom::net::Rpc<> rpcRequestStart;

    static inline loom::DeviceSlot<SessionTeamRoomService> _instance;
};

}  // namespace Quillmoor::Networking
