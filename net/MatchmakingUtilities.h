#pragma once
// What quick match and team rooms share: room codes, the random quest,
// joining a listed room, leaving the room, and the clients-first start of a
// round (the state authority starts its own game once every client has).

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/boot/SessionProps.h"
#include "platform/engine/Task.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Rpc.h"
#include "platform/net/RunnerCallbacks.h"

namespace Quillmoor::Networking {

using Models::SessionProps;

class MatchmakingUtilities {
public:
    static constexpr int ROOM_CODE_LENGTH = 6;
    static constexpr std::string_view kRoomCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

    // Six characters of the alphabet drawn from the system's entropy: a team
    // room's code is its only lock, so it must not be guessable from a seed.
    static std::string GenerateRandomRoomCode();
    // A typed code as rooms are named: upper case.
    static std::string NormalizeRoomCode(std::string code);
    // Whether `code` is a room code as typed (any case).
    static bool IsRoomCode(const std::string& code);
    // What a team room's listing says of its code: the first 12 bits of the
    // code's digest, 0 to 4095. The public list holds no more, so each hint
    // fits some 2 × 10^5 codes; the room's server checks the code itself.
    static int32_t TeamRoomHint(const std::string& code);
    static constexpr int32_t kTeamRoomHintBits = 12;
    // A fresh name for a listed room: 32 hex digits from the system's
    // entropy, saying nothing of the room.
    static std::string RandomRoomId();
    static std::string GetRandomQuestId();
    static loom::Task<std::pair<bool, SessionProps>> Local_TryJoinRoomAsync(loom::net::SessionInfo entry);
    static loom::Task<void> Local_LeaveRoomAsync();
    // Waits up to 10 s (in 0.1 s steps) for a room service to appear.
    template <class Present>
    static loom::Task<bool> WaitForServiceAsync(Present present);
};

// The room service half both room kinds share: the game-start request on
// the state authority, then every client starts first and answers, then the
// state authority starts. Answers count once per sending player; a player who
// leaves during the wait is no longer waited for.
class ClientsFirstStartService : public loom::net::NetworkBehaviour, public loom::net::RunnerCallbacks {
public:
    ClientsFirstStartService();

    int ExpectedResponses() const {
        return static_cast<int>(_server_waitingFor.size()) + _server_responseCount;
    }
    int ResponseCount() const { return _server_responseCount; }
    // How many times this peer has begun its local start of the round.
    int LocalStartCount() const { return _localStartCount; }

protected:
    virtual const char* LogName() const = 0;
    virtual void OnServerWarmedUp() = 0;
    // The backend refused the game start and the host has left the room.
    virtual void OnStartRefusedAndLeft() = 0;

    loom::Task<void> Server_WarmUpServerAndStartGameAsync();
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void OnPlayerLeft(loom::net::NetworkRunner& runner, loom::net::PlayerRef player) override;

private:
    void OnResponse(const loom::net::RpcInfo& info);
    void Forget(loom::net::PlayerRef player);
    void Server_StartGameAfterAllClients();
    loom::Task<void> ClientStartAsync();

    loom::net::Rpc<> rpcClientsStartGameFirst;
    loom::net::Rpc<int32_t> rpcRespondToServer;
    std::set<int32_t> _server_waitingFor;  // player ids
    int _server_responseCount = 0;
    bool _server_waiting = false;
    int _localStartCount = 0;
    loom::net::NetworkRunner* _callbackRunner = nullptr;
};

template <class Present>
loom::Task<bool> MatchmakingUtilities::WaitForServiceAsync(Present present) {
    for (int waits = 0; waits < 100; ++waits) {
        if (present()) co_return true;
        co_await loom::WaitForSeconds(0.1f);
    }
    co_return false;
}

}  // namespace Quillmoor::Networking
