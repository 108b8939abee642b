/*
 * Runs a team room from creation or joining by code to the start of its mission. A networked state
 * moves from Idle through Countdown and WarmingUpServer to StartingGame, and its change callback
 * raises a signal on the device. Start requests, whether made on the authority or sent to it by
 * RPC, end in Server_TryStartCountdown, which sets the end tick that FixedUpdateNetwork waits for.
 * Static calls that need the spawned service reach it through Instance(), which is null before
 * Spawned has run.
 */
#include "net/SessionTeamRoomService.h"

#include <cmath>
#include <stdexcept>

#include "net/GameHandler.h"
#include "net/PlayerVerification.h"
#include "net/Session.h"
#include "net/context/CreateGameParameters.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"

namespace Quillmoor::Networking {

using Common::Models::MapId;
using loom::net::PlayerRef;
using Maps::Models::GameContext;
using Quillmoor::EPlanetID;

namespace {
loom::DeviceLocal<loom::Signal<ETeamRoomState>> stateChanged;
loom::DeviceLocal<loom::Signal<>> forceLeave;
}  // namespace

SessionTeamRoomService::SessionTeamRoomService()
    : rpcRequestStart(this, "RPC_RequestStartCountdown", loom::net::RpcSources::All,
                      loom::net::RpcTargets::StateAuthority,
                      [this](const loom::net::RpcInfo& info) { OnStartRequested(info); }) {
    netState.OnChanged([](ETeamRoomState, ETeamRoomState now) { Local_OnStateChangedEvent().Raise(now); });
}

SessionTeamRoomService* SessionTeamRoomService::Instance() {
    SessionTeamRoomService* s = _instance;
    // A registered service that no longer has a game object counts as absent, so callers have just
    // null to check for.
    return s && s->gameObject() ? s : nullptr;
}

loom::Signal<ETeamRoomState>& SessionTeamRoomService::Local_OnStateChangedEvent() {
    return stateChanged.Get();
}
loom::Signal<>& SessionTeamRoomService::Local_ForceLeaveRoomEvent() {
    return forceLeave.Get();
}

void SessionTeamRoomService::Spawned() {
    ClientsFirstStartService::Spawned();
    _instance = this;
    if (HasStateAuthority()) {
        netState = ETeamRoomState::Idle;
        netCountdownEndTick = 0;
        // A dedicated server's team room has its code from its launch
        // setting, never from a host that made it: the room shows its
        // players the code they joined with, so they can pass it on.
        if (TeamRoomLock::Active()) netRoomCode = TeamRoomLock::Code();
    }
}

void SessionTeamRoomService::Despawned(loom::net::NetworkRunner& r, bool hasState) {
    ClientsFirstStartService::Despawned(r, hasState);
    // Clears the slot just for the service it holds: if a newer one has registered in Spawned, the
    // late despawn of the old one leaves it in place.
    if (_instance.get() == this) _instance = nullptr;
}

bool SessionTeamRoomService::IsCurrentlyInRoomAndIdleState() {
    SessionTeamRoomService* s = Instance();
    return s && s->netState.Get() == ETeamRoomState::Idle;
}

void SessionTeamRoomService::Server_StartCountdown() {
    if (SessionTeamRoomService* s = Instance()) s->Server_TryStartCountdown();
}

bool SessionTeamRoomService::IsLocalPlayerLeader() {
    return Session::HasInstance() && !Session::Instance()->RoomHost().IsNone() &&
           Session::Instance()->IsLocalPlayerHost();
}

void SessionTeamRoomService::Local_RequestStart() {
    SessionTeamRoomService* s = Instance();
    if (!s) return;
    if (s->HasStateAuthority())
        s->Server_TryStartCountdown();
    else
        s->rpcRequestStart();
}

void SessionTeamRoomService::OnStartRequested(const loom::net::RpcInfo& info) {
    // The sender the link names counts, never what a device says of itself.
    const PlayerRef leader = Session::HasInstance() ? Session::Instance()->RoomHost() : PlayerRef::None();
    // The first test matters when no leader is known: a source that is no real player could equal
    // PlayerRef::None() and would pass the comparison alone.
    if (!info.source.IsRealPlayer() || info.source != leader) {
        loom::Log::Warning(loom::Format(
            "SessionTeamRoomService.RPC_RequestStartCountdown: refused the start of player {0}, who does "
            "not lead the room.",
            info.source.playerId()));
        return;
    }
    loom::Log::Info(
        loom::Format("SessionTeamRoomService.RPC_RequestStartCountdown: the room's leader {0} starts it.",
                     info.source.playerId()));
    Server_TryStartCountdown();
}

void SessionTeamRoomService::Server_TryStartCountdown() {
    // A second start during the countdown returns here, so it cannot move the end tick further
    // away.
    if (netState.Get() != ETeamRoomState::Idle || !runner()) return;
    netState = ETeamRoomState::Countdown;
    // Rounds up so the countdown is not shorter than asked. With 3.0 seconds at 60 ticks a second,
    // a start at tick 1000 ends at 1180; 0.33 seconds would be 19.8 ticks and count as 20.
    netCountdownEndTick =
        runner()->tick() +
        static_cast<int32_t>(std::ceil(_gameCountdownDuration * static_cast<float>(runner()->tickRate())));
    if (auto props = GameContext::SessionProps()) {
        // Changes a copy, so holders of the earlier props object see no change under them, then
        // stores it as the current props and sends the same values to the session.
        auto updated = std::make_shared<SessionProps>(*props);
        updated->InGame = true;
        GameContext::SetSessionProps(updated);
        loom::Log::Info("SessionTeamRoomService.Server_TryStartGameCountdown: sessionProps.InGame = true");
        runner()->UpdateSessionProperties(updated->Properties());
    }
}

void SessionTeamRoomService::FixedUpdateNetwork() {
    loom::net::NetworkRunner* r = runner();
    if (!r || !r->IsValid() || !object() || !object()->IsValid()) return;
    // Runs on proxies too, since SimulateOnProxies is true. The Countdown test is needed because
    // Spawned sets the end tick to 0, which would already have passed in Idle. The state moves on
    // before the warm-up call, so the next tick does not start it again.
    if (r->tick() >= std::max(netCountdownEndTick.Get(), 0) && netState.Get() == ETeamRoomState::Countdown) {
        netState = ETeamRoomState::WarmingUpServer;
        if (HasStateAuthority()) Server_WarmUpServerAndStartGameAsync();
    }
}

loom::Task<bool> SessionTeamRoomService::Local_TryCreateNewRoomAsync() {
    const std::string code = MatchmakingUtilities::GenerateRandomRoomCode();
    const auto& dev = GameHandler::DEV_DevSettings();
    MapId map = dev.UseCustomMapId ? dev.CustomMapId : MapId(EPlanetID::Planet1, 2);
    Models::CreateGameParameters parameters(map, MatchmakingUtilities::GetRandomQuestId());
    // The list is public and the code is the key: the listing names the
    // room at random and carries only a coarse hint of its code.
    parameters.WithRoomName(MatchmakingUtilities::RandomRoomId())
        .WithTeamRoomHint(MatchmakingUtilities::TeamRoomHint(code))
        .WithGameMode(loom::net::GameMode::Host);
    // The room this device hosts seats only who typed its code.
    TeamRoomLock::Set(code);
    auto create = GameHandler::TryCreateGameAsync(parameters);
    if (!co_await create) co_return false;
    SessionTeamRoomService* s = Instance();
    if (!s) {
        loom::Log::Error("SessionTeamRoomService not yet spawned! Unable to initialize!");
        co_return false;
    }
    s->Server_InitializeAfterSpawned(code);
    co_return true;
}

loom::Task<SessionTeamRoomService::AsyncResult> SessionTeamRoomService::Local_TryJoinRoomAsync(
    std::string roomCode) {
    if (roomCode.empty()) co_return AsyncResult::Error("Room code cannot be empty");
    // Counts the characters as typed, before normalizing, so a valid code with one extra space is
    // refused.
    if (roomCode.size() != static_cast<size_t>(MatchmakingUtilities::ROOM_CODE_LENGTH))
        co_return AsyncResult::Error(
            loom::Format("Room code must have {0} characters", MatchmakingUtilities::ROOM_CODE_LENGTH));
    roomCode = MatchmakingUtilities::NormalizeRoomCode(std::move(roomCode));
    const int32_t hint = MatchmakingUtilities::TeamRoomHint(roomCode);
    // Read before connecting: a list that arrives during the connect then already counts as newer
    // than this number.
    const int32_t updates = GameHandler::SessionListUpdateCount();
    auto lobby = GameHandler::TryConnectLobbyAsync();
    if (!co_await lobby) co_return AsyncResult::Error("Unable to connect");
    auto listed = GameHandler::WaitUntilSessionListUpdatedAsync(updates);
    if (!co_await listed) co_return AsyncResult::Error("Timeout");
    // Every open room whose hint matches may be the one: each is tried with
    // the typed code, which its server checks; one that refuses is not it.
    std::vector<loom::net::SessionInfo> rooms;
    for (const auto& entry : GameHandler::SessionList()) {
        SessionProps props(entry.properties);
        // Entries are copied, since the lobby is closed before the joins below and they no longer
        // read its list.
        if (props.CanJoinSession(entry) && props.TeamRoomHint == hint) rooms.push_back(entry);
    }
    auto closeLobby = GameHandler::DisconnectGameSessionAsync(EGameSessionType::Lobby);
    co_await closeLobby;
    if (rooms.empty()) co_return AsyncResult::Error("Unable to find room with code " + roomCode);
    bool joined = false;
    for (const auto& room : rooms) {
        // Stays a named local so that it lives through the awaited join and ends with this pass;
        // each room tried gets its own. If the first of three matching rooms refuses and the
        // second accepts, the third is not tried.
        TypedRoomCode typed(roomCode);
        auto join = MatchmakingUtilities::Local_TryJoinRoomAsync(room);
        joined = (co_await join).first;
        if (joined) break;
    }
    if (!joined) co_return AsyncResult::Error("Unable to join room " + roomCode);
    auto present = MatchmakingUtilities::WaitForServiceAsync([] { return Instance() != nullptr; });
    if (!co_await present) {
        // A room without its service can never start: do not stay in it.
        auto leave = MatchmakingUtilities::Local_LeaveRoomAsync();
        co_await leave;
        co_return AsyncResult::Error("Timeout. Unable to join room " + roomCode);
    }
    co_return AsyncResult::Success();
}

loom::Task<bool> SessionTeamRoomService::Local_TryLeaveRoomAsync() {
    SessionTeamRoomService* s = Instance();
    if (!s) throw std::runtime_error("SessionTeamRoomService: not in a team room");
    // Leaving works just in Idle: false means the start is already under way, while being in no
    // room ends in an exception instead.
    if (s->netState.Get() != ETeamRoomState::Idle) co_return false;
    auto leave = MatchmakingUtilities::Local_LeaveRoomAsync();
    co_await leave;
    co_return true;
}

}  // namespace Quillmoor::Networking
