#pragma once
// The networked object of one main-game session (a mission room or a
// single-player mission). The state authority spawns one room player per
// player, hands the room host on when the host leaves, and every peer reads
// the room through it: its players, its host, the map seed, the aggregated
// readiness, the in-game flag, the exit together and the round's results.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/events/SessionEvents.h"
#include "core/net/Session.h"
#include "core/util/MapId.h"
#include "net/RoomPlayer.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Task.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkString.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"
#include "platform/net/RunnerCallbacks.h"

namespace Quillmoor::Networking {

class SessionCountdownService;
class SessionPingService;
class SessionMatchmakingService;
class SessionTeamRoomService;

class Session final : public loom::net::NetworkBehaviour, public ISession, public loom::net::RunnerCallbacks {
public:
    LOOM_COMPONENT(Session)
    using RoomPlayerRef = loom::net::NetworkBehaviourRef<RoomPlayer>;

    Session();

    // The spawned session, or null after an error line; HasInstance asks
    // without the line.
    static Session* Instance();
    static bool HasInstance();
    // Raised on this peer after every change of the room players and of a
    // room player's display name.
    static loom::Signal<>& Local_OnRoomPlayersUpdatedEvent();

    // The template of the room players.
    std::string roomPlayerPrefab = "RoomPlayer";

    PlayerRef RoomHost() const { return netRoomHostPlayer.Get(); }
    std::string MapSeed() const { return netMapSeed.Get().Value(); }
    // The room players by player, in the dictionary's order.
    std::vector<std::pair<PlayerRef, RoomPlayer*>> GetRoomPlayers() const;
    RoomPlayer* GetRoomPlayer(PlayerRef player) const;
    RoomPlayer* RoomHostPlayer() const { return GetRoomPlayer(RoomHost()); }
    int RoomPlayerCount() const { return netRoomPlayers.Count(); }

    SessionCountdownService* CountdownService() const;
    SessionPingService* PingService() const;
    SessionMatchmakingService* MatchmakingService() const;
    SessionTeamRoomService* TeamRoomService() const;

    bool IsLocalPlayerHost() const;
    bool IsLocalPlayerReady() const;
    bool TryGetLocalRoomPlayer(RoomPlayer*& roomPlayer);

    void SetRoomHost(PlayerRef player) { netRoomHostPlayer = player; }
    void ResetRoomState();
    void ChangeMapResetRoomState();

    // What a room reset asks of the layers above the session (the agent
    // registry, the session runtime data on this object): they install it once
    // at start-up, since the session cannot reach them.
    static void SetRoomResetHook(std::function<void(Session&)> hook) { _roomResetHook = std::move(hook); }
    // What the end of the session asks of the same layers (the list of
    // characters following the players), installed the same way.
    static void SetDespawnHook(std::function<void(Session&)> hook) { _despawnHook = std::move(hook); }
    void CheckAllPlayersReadyState();
    void Server_TryExitGame();
    loom::Task<void> DisconnectMainGameSessionAsync();
    loom::Task<bool> Server_TryDisconnectAllRoomPlayersExceptHostAsync() override;

    void RPC_SetSessionPropsIsInGameValue(bool isInGame) { rpcSetSessionPropsIsInGameValue(isInGame); }
    void RPC_ServerUpdateClientSessionProps() { rpcServerUpdateClientSessionProps(); }
    void RPC_ExitGame() { rpcExitGame(); }

    // The map of the current round on this peer.
    Common::Models::MapId CurrentMapId{-1, 0};
    // The players in the order their room players were added (state authority).
    const std::vector<PlayerRef>& EntryHistory() const { return _entryHistory; }

    // ISession.
    IRoomPlayer* TryGetLocalRoomPlayer() override;
    std::vector<IRoomPlayer*> RoomPlayers() override;
    SessionProps MainGameSessionProps() const override;
    PlayerRef LocalPlayer() const override;
    void SetHasLocalPlayerCalledGameStart(bool called) override { _hasLocalPlayerCalledGameStart = called; }
    bool HasLocalPlayerCalledGameStart() const override { return _hasLocalPlayerCalledGameStart; }

    // The text the seed is made of: the local date and time to the minute.
    static std::string MakeMapSeed();

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

    void OnPlayerJoined(loom::net::NetworkRunner& runner, PlayerRef player) override;
    void OnPlayerLeft(loom::net::NetworkRunner& runner, PlayerRef player) override;
    void OnShutdown(loom::net::NetworkRunner& runner, loom::net::ShutdownReason reason) override;

private:
    RoomPlayer* SpawnRoomPlayer(PlayerRef player);
    void AddRoomPlayer(RoomPlayer* roomPlayer);
    void WriteMapSeed();
    void OnRequestedRemovePlayer(PlayerRef player);
    void SendGameEndResults(const MissionCompleteGameEndEvent& e);
    loom::Routine Server_UpdateSessionProps();
    loom::Task<void> WaitUntilAllClientsExceptHostDisconnectedAsync();
    // Whether a call that only the room host or the state authority may make
    // came from one of them.
    bool IsFromHostOrAuthority(const loom::net::RpcInfo& info, const char* call) const;

    loom::net::Networked<PlayerRef> netRoomHostPlayer{this, "_networked_roomHostPlayer", PlayerRef::None()};
    loom::net::Networked<loom::net::HashedNetworkString<16>> netMapSeed{this, "_networked_mapSeed"};
    loom::net::NetworkDictionary<PlayerRef, RoomPlayerRef, 4> netRoomPlayers{this, "_network_roomPlayers"};

    loom::net::Rpc<bool> rpcSetSessionPropsIsInGameValue;
    loom::net::Rpc<> rpcServerUpdateClientSessionProps;
    loom::net::Rpc<> rpcExitGame;

    static inline loom::DeviceSlot<Session> _instance;
    static inline std::function<void(Session&)> _roomResetHook;
    static inline std::function<void(Session&)> _despawnHook;
    bool _hasLocalPlayerCalledGameStart = false;
    std::vector<PlayerRef> _entryHistory;
    std::vector<SubscriptionToken> _tokenList;
    loom::net::NetworkRunner* _callbackRunner = nullptr;
};

}  // namespace Quillmoor::Networking
