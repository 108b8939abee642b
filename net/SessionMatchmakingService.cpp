/*
 * Takes a device from the lobby's session list into a quick-match room, then moves that room by
 * ticks from waiting through the countdown to the server's warm-up. The static Local_ half works
 * before any room object exists and raises its states by hand; once the object is there, changes
 * of its networked state raise the same signal, so a listener follows both halves in one place.
 * Server_InitializeAfterSpawned joins the two by writing the end ticks that FixedUpdateNetwork
 * compares with the current tick.
 */
#include "net/SessionMatchmakingService.h"

#include <cmath>

#include "core/hub/events/SessionEvents.h"
#include "core/ui/UIToggleMediator.h"
#include "net/ConnectionUtilities.h"
#include "net/GameHandler.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"

namespace Quillmoor::Networking {

using namespace MessageHubEvents;
using Common::Models::MapId;
using Maps::Models::GameContext;
using Quillmoor::EPlanetID;

namespace {
// Kept outside the component, so that listeners can subscribe and hear the search states while no
// room exists.
loom::DeviceLocal<loom::Signal<EMatchmakingState>> stateChanged;

// A part of a tick counts as a whole one: 0.25 s at 30 ticks per second is 7.5, so 8.
int32_t CeilTicks(float seconds, const loom::net::NetworkRunner& r) {
    return static_cast<int32_t>(std::ceil(seconds * static_cast<float>(r.tickRate())));
}

// A dedicated server's room listed for quick match: nobody creates it from
// a device, so its own players start its wait.
bool IsServersQuickMatchRoom(const loom::net::NetworkRunner* r) {
    // A room opened by a device runs in Host mode and fails this test; Local_TryCreateNewRoomAsync
    // starts its wait instead. Missing session props also give false.
    const auto& props = GameContext::SessionProps();
    return r && r->gameMode() == loom::net::GameMode::Server && props && props->IsQuickMatch;
}
}  // namespace

SessionMatchmakingService::SessionMatchmakingService() {
    netState.OnChanged([](EMatchmakingState, EMatchmakingState now) { Raise(now); });
}

SessionMatchmakingService* SessionMatchmakingService::Instance() {
    SessionMatchmakingService* s = _instance;
    // An instance whose game object is gone counts as no instance.
    return s && s->gameObject() ? s : nullptr;
}

loom::Signal<EMatchmakingState>& SessionMatchmakingService::Local_OnStateChangedEvent() {
    return stateChanged.Get();
}

void SessionMatchmakingService::Spawned() {
    ClientsFirstStartService::Spawned();
    _instance = this;
    if (HasStateAuthority()) {
        netState = EMatchmakingState::Idle;
        netCreatedRoomTick = 0;
        netWaitForPlayersEndTick = 0;
        netCountdownEndTick = 0;
        // Players already in the room when this object spawns start the wait here; later ones
        // start it through OnPlayerJoined.
        if (IsServersQuickMatchRoom(runner()) && !runner()->activePlayers().empty())
            Server_InitializeAfterSpawned();
    }
}

void SessionMatchmakingService::OnPlayerJoined(loom::net::NetworkRunner& r, loom::net::PlayerRef) {
    if (!HasStateAuthority() || !IsServersQuickMatchRoom(&r)) return;
    // Only the first player starts the wait. One who joins 4 s into it finds WaitingForPlayers and
    // does not push the end back.
    if (netState.Get() == EMatchmakingState::Idle) Server_InitializeAfterSpawned();
}

void SessionMatchmakingService::OnPlayerLeft(loom::net::NetworkRunner& r, loom::net::PlayerRef player) {
    ClientsFirstStartService::OnPlayerLeft(r, player);
    if (!HasStateAuthority() || !IsServersQuickMatchRoom(&r)) return;
    // Everyone left before the countdown: the room waits for its next first player.
    if (netState.Get() == EMatchmakingState::WaitingForPlayers && r.activePlayers().empty())
        netState = EMatchmakingState::Idle;
}

void SessionMatchmakingService::Despawned(loom::net::NetworkRunner& r, bool hasState) {
    ClientsFirstStartService::Despawned(r, hasState);
    // Cleared only while it still points here, so a late despawn cannot wipe the entry of a newer
    // room's service.
    if (_instance.get() == this) _instance = nullptr;
}

void SessionMatchmakingService::Server_InitializeAfterSpawned() {
    const int32_t t = runner() ? runner()->tick() : 0;
    netState = EMatchmakingState::WaitingForPlayers;
    netCreatedRoomTick = t;
    // At 60 ticks per second a wait begun at tick 100 ends at 100 + 600 + 1 = 701.
    netWaitForPlayersEndTick = t + CeilTicks(WAIT_FOR_PLAYERS_DURATION, *runner()) + 1;
    netCountdownEndTick = 0;
}

void SessionMatchmakingService::FixedUpdateNetwork() {
    loom::net::NetworkRunner* r = runner();
    if (r && r->gameMode() == loom::net::GameMode::Single) return;
    // The state is the real gate: an end tick that was never set is 0, which any tick has already
    // reached.
    if (r && r->tick() >= std::max(netWaitForPlayersEndTick.Get(), 0) &&
        netState.Get() == EMatchmakingState::WaitingForPlayers) {
        netState = EMatchmakingState::Countdown;
        UIToggleMediator::ToggleOffAllActiveToggles();
        // At 60 ticks per second, a wait that ends at tick 701 gives a countdown end of 1001.
        netCountdownEndTick = r->tick() + CeilTicks(_countdownDuration, *r);
        if (auto props = GameContext::SessionProps()) {
            // A changed copy replaces the props, so a holder of the old pointer keeps seeing
            // unchanged values.
            auto updated = std::make_shared<SessionProps>(*props);
            updated->InGame = true;
            GameContext::SetSessionProps(updated);
            loom::Log::Info(
                loom::Format("SessionMatchmakingService: sessionProps.InGame = true (forward tick: {0})",
                             r->isForward() ? "True" : "False"));
            // Each simulating peer updates its own props above, but only the authority writes them
            // to the session.
            if (HasStateAuthority()) r->UpdateSessionProperties(updated->Properties());
        }
    }
    // The code above tests the runner at each use; from here on it is used without a test.
    if (!r || !object() || !object()->IsValid()) {
        loom::Log::Error(
            loom::Format("SessionMatchmakingService: the networked object is missing or invalid; step "
                         "skipped (runner missing: {0}, "
                         "object missing: {1})",
                         r ? "False" : "True", object() ? "False" : "True"));
        return;
    }
    if (r->tick() >= std::max(netCountdownEndTick.Get(), 0) &&
        netState.Get() == EMatchmakingState::Countdown) {
        // Moved on before the start is launched, so the next step cannot launch it again. The task
        // is not awaited; OnServerWarmedUp later sets StartingGame. With a countdown duration of 0
        // this follows in the same step as the countdown's beginning.
        netState = EMatchmakingState::WarmingUpServer;
        if (HasStateAuthority()) Server_WarmUpServerAndStartGameAsync();
    }
}

int SessionMatchmakingService::GetSecondsSinceRoomCreated() {
    SessionMatchmakingService* s = Instance();
    // No room service (not matchmaking, or the room is gone): no time passed.
    if (!s || !s->runner() || !s->runner()->IsValid() || !s->object() || !s->object()->IsValid()) return 0;
    loom::net::NetworkRunner* r = s->runner();
    // Rounds up: 90 ticks of 1/60 s are 1.5 s and give 2. Until the wait has begun, the created
    // tick is 0 and the count runs from tick 0.
    return static_cast<int>(
        std::ceil(r->deltaTime() * static_cast<float>(r->tick() - s->netCreatedRoomTick.Get())));
}

std::string SessionMatchmakingService::GetGameCountdownSecondsLeft() {
    SessionMatchmakingService* s = Instance();
    if (!s || !s->runner() || !s->runner()->IsValid() || !s->object() || !s->object()->IsValid())
        return "00:00";
    loom::net::NetworkRunner* r = s->runner();
    const float left = r->deltaTime() * static_cast<float>(s->netCountdownEndTick.Get() - r->tick());
    const int whole = static_cast<int>(std::floor(left));
    // Cuts off rather than rounds: 3.456 s left gives 3 and 45, shown as "3.45".
    const int hundredths = static_cast<int>((left - static_cast<float>(whole)) * 100.0f);
    return loom::Format("{0}.{1:00}", whole, hundredths);
}

bool SessionMatchmakingService::Local_TryFindOpenRoom(const std::string& targetRoomName,
                                                      loom::net::SessionInfo& entry) {
    const auto& list = GameHandler::SessionList();
    loom::Log::Info(
        loom::Format("SessionMatchmakingService.TryFindOpenRoom: sessionList.Count: {0}", list.size()));
    const auto& dev = GameHandler::DEV_DevSettings();
    for (const auto& candidate : list) {
        SessionProps props(candidate.properties);
        if (!props.IsQuickMatch || !props.CanJoinSession(candidate)) continue;
        // A room without a name compares as empty, so it never matches a requested name.
        const std::string name = props.RoomName.value_or("");
        // The developer's room name applies besides the target name; with both set, a room must
        // match both.
        if (dev.UseCustomDevRoomName && name != dev.CustomDevRoomName) continue;
        if (!targetRoomName.empty() && name != targetRoomName) continue;
        loom::Log::Info(
            loom::Format("SessionMatchmakingService.TryFindOpenRoom: Found! {0}", candidate.name));
        // Written only on a match; otherwise the caller's entry stays as it was.
        entry = candidate;
        return true;
    }
    loom::Log::Info("SessionMatchmakingService.TryFindOpenRoom: No open rooms");
    return false;
}

loom::Task<std::pair<bool, Models::CreateGameParameters>>
SessionMatchmakingService::Local_TryCreateNewRoomAsync() {
    const auto& dev = GameHandler::DEV_DevSettings();
    std::string roomName =
        dev.UseCustomDevRoomName ? dev.CustomDevRoomName : MatchmakingUtilities::GenerateRandomRoomCode();
    MapId map = dev.UseCustomMapId ? dev.CustomMapId : MapId(EPlanetID::Planet1, 2);
    Models::CreateGameParameters parameters(map, MatchmakingUtilities::GetRandomQuestId());
    parameters.WithRoomName(roomName).WithGameMode(loom::net::GameMode::Host).WithIsQuickMatch(true);
    auto create = GameHandler::TryCreateGameAsync(parameters);
    // The parameters are returned on failure too, but the caller reads the room name only on
    // success.
    if (!co_await create) co_return std::pair{false, parameters};
    // The service must be there as soon as the creation returns, since there is no wait here;
    // without it the wait for players could not begin, so the creation counts as failed.
    SessionMatchmakingService* s = Instance();
    if (!s) {
        loom::Log::Error("SessionMatchmakingService not yet spawned! Unable to initialize!");
        co_return std::pair{false, parameters};
    }
    s->Server_InitializeAfterSpawned();
    co_return std::pair{true, parameters};
}

// The name is taken by value because the coroutine still reads it after its first suspension, when
// a caller's string could be gone.
loom::Task<bool> SessionMatchmakingService::Local_TryStartQuickMatchAsync(std::string targetRoomName) {
    if (!targetRoomName.empty())
        loom::Log::Info("SessionMatchmakingService.Local_TryStartQuickMatchAsync: targetRoomName: " +
                        targetRoomName);
    Raise(EMatchmakingState::SearchingForOpenRoom);
    // Counted before connecting, so that a list arriving during the connection counts as new.
    // Counted afterwards, it would be missed and the wait would need yet another update.
    const int32_t updates = GameHandler::SessionListUpdateCount();
    auto lobby = GameHandler::TryConnectLobbyAsync();
    if (!co_await lobby) {
        Raise(EMatchmakingState::Idle);
        co_return false;
    }
    auto listed = GameHandler::WaitUntilSessionListUpdatedAsync(updates);
    if (!co_await listed) {
        Raise(EMatchmakingState::Idle);
        co_return false;
    }
    loom::net::SessionInfo entry;
    const bool found = Local_TryFindOpenRoom(targetRoomName, entry);
    // A player who asked for a certain room gets a message, not a new room in its place.
    if (!found && !targetRoomName.empty()) {
        Raise(EMatchmakingState::Idle);
        detail::ShowPopup(detail::PopupText("NoOpenRoomFailedTitle"),
                          detail::PopupText("NoOpenRoomFailedContent"));
        co_return false;
    }
    bool joined = false, created = false;
    std::string roomName;
    if (found) {
        Raise(EMatchmakingState::JoiningOpenRoom);
        auto join = MatchmakingUtilities::Local_TryJoinRoomAsync(entry);
        auto [ok, props] = co_await join;
        joined = ok;
        if (joined) roomName = props.RoomName.value_or("");
    }
    // Also reached when an open room was found but the join failed.
    if (!joined) {
        Raise(EMatchmakingState::CreatingNewRoom);
        auto create = Local_TryCreateNewRoomAsync();
        auto [ok, parameters] = co_await create;
        created = ok;
        if (created) roomName = parameters.RoomName();
    }
    // The lobby is closed only after joining or creating is settled, whether or not it succeeded.
    auto closeLobby = GameHandler::DisconnectGameSessionAsync(EGameSessionType::Lobby);
    co_await closeLobby;
    if (!joined && !created) {
        Raise(EMatchmakingState::Idle);
        co_return false;
    }
    // A created room has already shown its service; a joined one may still have to receive the
    // networked object.
    auto present = MatchmakingUtilities::WaitForServiceAsync([] { return Instance() != nullptr; });
    if (!co_await present) {
        // A room without its service can never start: leave it rather than
        // keep the player in a room that goes nowhere.
        loom::Log::Error(
            "SessionMatchmakingService: the room's service did not appear in 10 s; leaving the room.");
        auto leave = MatchmakingUtilities::Local_LeaveRoomAsync();
        co_await leave;
        Raise(EMatchmakingState::Idle);
        co_return false;
    }
    detail::Publish(MatchmakingOpenRoomEvent(roomName));
    // Raised by hand for this device; the room's later states come through the networked state's
    // change callback.
    Raise(EMatchmakingState::WaitingForPlayers);
    co_return true;
}

}  // namespace Quillmoor::Networking
