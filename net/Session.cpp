/*
 * Keeps a mission room's shared state: who is seated, who hosts, whether all are ready, and the
 * session properties. Spawned registers the session, subscribes to the message hub and, on the
 * state authority, seats the players; OnPlayerJoined and OnPlayerLeft then keep the table and the
 * host up to date. A change to the table rechecks readiness and raises a local signal, while hub
 * events lead to readiness checks, leaving the game, results and disconnection. Property changes
 * go through the state authority, which updates the runner and then tells the peers to reread
 * them. Despawned undoes the registrations, so what Spawned adds must be matched there.
 */
#include "net/Session.h"

#include <ctime>

#include "backend/client/API.h"
#include "backend/player/UserRuntimeData.h"
#include "backend/records/APIGameRound.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "net/ConnectionUtilities.h"
#include "net/GameHandler.h"
#include "net/SessionCountdownService.h"
#include "net/SessionMatchmakingService.h"
#include "net/SessionPingService.h"
#include "net/SessionTeamRoomService.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Networking {

using namespace MessageHubEvents;
using loom::net::GameMode;
using Maps::Models::GameContext;

namespace {
// Held outside the Session object and left alone by Despawned, so a subscriber is not dropped when
// one session ends and must unsubscribe itself.
loom::DeviceLocal<loom::Signal<>> roomPlayersUpdated;

// The values are matched by position, so their order here must follow the field order of
// NetworkValorStat.
NetworkValorStat ToNetwork(const Nullable<APIInventorySchemaV2::ValorStats>& stats) {
    auto v = APIInventorySchemaV2::TryGetValorStats(stats);
    return NetworkValorStat{v.valor, v.valorLevel, v.lastValorRequired, v.nextValorRequired};
}
}  // namespace

Session::Session()
    : rpcSetSessionPropsIsInGameValue(
          this, "RPC_SetSessionPropsIsInGameValue", loom::net::RpcSources::All,
          loom::net::RpcTargets::StateAuthority,
          [this](const loom::net::RpcInfo& info, bool isInGame) {
              // The call is open to all sources, so the handler itself has to check the sender
              // before changing anything.
              if (!IsFromHostOrAuthority(info, "RPC_SetSessionPropsIsInGameValue")) return;
              loom::Log::Info(
                  loom::Format("Session.RPC_SetSessionPropsIsInGameValue: _sessionProps.InGame = {0}",
                               isInGame ? "True" : "False"));
              if (auto props = GameContext::SessionProps()) {
                  // Changes a copy and swaps it in, so code still holding the earlier shared
                  // pointer does not see its properties change underneath it.
                  auto updated = std::make_shared<SessionProps>(*props);
                  updated->InGame = isInGame;
                  GameContext::SetSessionProps(updated);
              }
              // Runs even when no properties are held; the routine then skips the runner update
              // but still sends the notice to the peers.
              StartCoroutine(Server_UpdateSessionProps(), "Server_UpdateSessionProps");
          }),
      rpcServerUpdateClientSessionProps(this, "RPC_ServerUpdateClientSessionProps",
                                        loom::net::RpcSources::StateAuthority, loom::net::RpcTargets::All,
                                        [this] {
                                            auto* r = runner();
                                            // A peer whose runner has no properties yet keeps what
                                            // it holds instead of overwriting it with an empty
                                            // set.
                                            if (!r || r->sessionInfo().properties.empty()) return;
                                            auto props =
                                                std::make_shared<SessionProps>(r->sessionInfo().properties);
                                            GameContext::SetSessionProps(props);
                                            // Published after the context is set, so a subscriber
                                            // that reads GameContext gets the same properties as
                                            // the event carries.
                                            detail::Publish(SessionPropsUpdatedEvent{props});
                                        }),
      rpcExitGame(this, "RPC_ExitGame", loom::net::RpcSources::StateAuthority, loom::net::RpcTargets::All,
                  [] { detail::Publish(ExitGameLocalEvent{}); }) {
    // Readiness depends on who is seated as well as on their flags: an unready player joining
    // turns it false, and the last unready one leaving can turn it true. The check therefore runs
    // before the list's listeners are told.
    netRoomPlayers.OnChanged([this](const auto&, const auto& now) {
        loom::Log::Info(loom::Format(
            "Session.Local_OnRoomPlayersChanged. [Debug Info] _network_roomPlayers.Count: {0}", now.size()));
        CheckAllPlayersReadyState();
        Local_OnRoomPlayersUpdatedEvent().Raise();
    });
    netRoomHostPlayer.OnChanged([this](PlayerRef, PlayerRef now) {
        // A dedicated server skips the event; peers in the other modes publish it when the host
        // changes.
        if (runner() && runner()->gameMode() != GameMode::Server)
            detail::Publish(RoomHostPlayerChangedEvent{now});
    });
}

// Returns null, with an error in the log, when no session is spawned. Code that expects that case
// should ask HasInstance first.
Session* Session::Instance() {
    Session* s = _instance;
    if (!s) {
        loom::Log::Error(
            "Session.Instance null! If expected to be null, use Session.HasInstance instead for checking, so "
            "this "
            "error will not show");
    }
    return s;
}

bool Session::HasInstance() {
    return _instance.get() != nullptr;
}

loom::Signal<>& Session::Local_OnRoomPlayersUpdatedEvent() {
    return roomPlayersUpdated.Get();
}

std::string Session::MakeMapSeed() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share one static buffer
    // between threads.
    localtime_r(&now, &local);
    char text[32];
    // The pattern gives 19 characters, ten for the day, a space and eight for the time, so with
    // the terminator it fits the 32 bytes.
    std::strftime(text, sizeof(text), "%m/%d/%Y %H:%M:%S", &local);
    return text;
}

void Session::WriteMapSeed() {
    netMapSeed = loom::net::HashedNetworkString<16>(MakeMapSeed());
}

bool Session::IsFromHostOrAuthority(const loom::net::RpcInfo& info, const char* call) const {
    // The state authority's own call (a dedicated server has no player) and
    // the room host's are accepted; anyone else's is dropped.
    if (info.source.IsNone() || info.source == RoomHost()) return true;
    // Needed when this peer holds the state authority as a player but someone else is room host.
    // Both halves count: being the local player alone does not give a client the right.
    if (runner() && info.source == runner()->localPlayer() && HasStateAuthority()) return true;
    loom::Log::Warning(loom::Format("Session.{0}: refused the call of player {1}, who is not the room host.",
                                    call, info.source.playerId()));
    return false;
}

// Returns a snapshot, so callers may disconnect or despawn players while looping over it. An entry
// whose object can't be found stays in the list with a null RoomPlayer, which callers must check;
// before the session is spawned the list is empty.
std::vector<std::pair<PlayerRef, RoomPlayer*>> Session::GetRoomPlayers() const {
    std::vector<std::pair<PlayerRef, RoomPlayer*>> out;
    if (!IsSpawned() || !runner()) return out;
    for (const auto& [player, ref] : netRoomPlayers.ToVector()) {
        RoomPlayer* rp = nullptr;
        runner()->TryFindBehaviour(ref, rp);
        out.emplace_back(player, rp);
    }
    return out;
}

// Null can mean three things: the session is not spawned, the player is not in the table, or the
// table's reference does not resolve to an object here.
RoomPlayer* Session::GetRoomPlayer(PlayerRef player) const {
    if (!IsSpawned() || !runner()) return nullptr;
    RoomPlayerRef ref;
    if (!netRoomPlayers.TryGet(player, ref)) return nullptr;
    RoomPlayer* rp = nullptr;
    runner()->TryFindBehaviour(ref, rp);
    return rp;
}

SessionCountdownService* Session::CountdownService() const {
    return GetComponent<SessionCountdownService>();
}
SessionPingService* Session::PingService() const {
    return GetComponent<SessionPingService>();
}
SessionMatchmakingService* Session::MatchmakingService() const {
    return GetComponent<SessionMatchmakingService>();
}
SessionTeamRoomService* Session::TeamRoomService() const {
    return GetComponent<SessionTeamRoomService>();
}

// The room host is a role given to a player and differs from the state authority: on a dedicated
// server the server has the authority while a player is host.
bool Session::IsLocalPlayerHost() const {
    return runner() && RoomHost() == runner()->localPlayer();
}

bool Session::IsLocalPlayerReady() const {
    RoomPlayer* local = runner() ? GetRoomPlayer(runner()->localPlayer()) : nullptr;
    return local && local->IsReadyToEnterGame();
}

// Logs an error when there is none, so it suits callers that count on a local player;
// IsLocalPlayerReady uses GetRoomPlayer directly and stays quiet.
bool Session::TryGetLocalRoomPlayer(RoomPlayer*& roomPlayer) {
    roomPlayer = runner() ? GetRoomPlayer(runner()->localPlayer()) : nullptr;
    if (!roomPlayer) loom::Log::Error("Local room player is null!");
    return roomPlayer != nullptr;
}

IRoomPlayer* Session::TryGetLocalRoomPlayer() {
    RoomPlayer* rp = nullptr;
    TryGetLocalRoomPlayer(rp);
    return rp;
}

// Leaves out entries that don't resolve, so the result can be shorter than the player table and
// holds no null pointers.
std::vector<IRoomPlayer*> Session::RoomPlayers() {
    std::vector<IRoomPlayer*> out;
    for (auto& [player, rp] : GetRoomPlayers()) {
        if (rp) out.push_back(rp);
    }
    return out;
}

// Returns a copy, or default properties when none are set; changing the result does not change the
// session.
SessionProps Session::MainGameSessionProps() const {
    auto props = GameContext::SessionProps();
    return props ? *props : SessionProps{};
}

PlayerRef Session::LocalPlayer() const {
    return runner() ? runner()->localPlayer() : PlayerRef::None();
}

// Gives the new object to `player` as input authority, which AddRoomPlayer later reads back as the
// table key. Needs a live runner, and returns null if the template can't be spawned.
RoomPlayer* Session::SpawnRoomPlayer(PlayerRef player) {
    auto* object = runner()->Spawn(roomPlayerPrefab, {}, loom::Quaternion::identity(), player);
    if (!object) {
        loom::Log::Error("Session: the room player template '" + roomPlayerPrefab +
                         "' could not be spawned.");
        return nullptr;
    }
    return object->gameObject()->GetComponent<RoomPlayer>();
}

void Session::AddRoomPlayer(RoomPlayer* roomPlayer) {
    if (!roomPlayer) return;
    const PlayerRef player = roomPlayer->inputAuthority();
    // The history keeps order of arrival, from which OnPlayerLeft picks the next host. Both this
    // and the table insert skip a player already there, so adding someone twice changes nothing.
    if (std::find(_entryHistory.begin(), _entryHistory.end(), player) == _entryHistory.end())
        _entryHistory.push_back(player);
    if (!netRoomPlayers.ContainsKey(player)) netRoomPlayers.Add(player, RoomPlayerRef(roomPlayer));
}

void Session::Spawned() {
    loom::Log::Info("Session.Spawned. Set instance = this.");
    // Set before anything is subscribed or spawned, so code that runs during the rest of this
    // method can already find the session, through this class or through the core one.
    _instance = this;
    Quillmoor::Session::Set(this);
    WriteMapSeed();
    if (IMessageHub* hub = Hub()) {
        // Each token is kept for Despawned to unsubscribe. The handlers capture this session, so
        // one left subscribed would call into an object that is gone.
        _tokenList.push_back(hub->Subscribe<RequestedRemovePlayerEvent>(
            [this](RequestedRemovePlayerEvent& e) { OnRequestedRemovePlayer(e.PlayerRef); }));
        _tokenList.push_back(
            hub->Subscribe<CheckAllPlayersReadyEvent>([this] { CheckAllPlayersReadyState(); }));
        _tokenList.push_back(
            hub->Subscribe<CheckAllPlayersReadyToLeaveGameEvent>([this] { Server_TryExitGame(); }));
        _tokenList.push_back(hub->Subscribe<DisconnectMainGameSessionEvent>([this] {
            // The session is passed as a parameter because a coroutine keeps its parameters in its
            // own frame. A capture would live in this temporary lambda, which is destroyed while
            // the coroutine may still be waiting.
            [](Session* self) -> loom::Task<void> {
                auto closing = self->DisconnectMainGameSessionAsync();
                co_await closing;
            }(this);
        }));
        _tokenList.push_back(hub->Subscribe<MissionCompleteGameEndEvent>(
            [this](MissionCompleteGameEndEvent& e) { SendGameEndResults(e); }));
    }
    // Clears the outcome of the last mission so that it is not taken for a result of this session.
    auto& flags = GameContext::JustEnded();
    flags.HasJustWinMission = false;
    flags.HasJustCompletedMission = false;
    flags.HasJustCompletedNewMission = false;

    const GameMode mode = runner()->gameMode();
    if (mode == GameMode::Server || mode == GameMode::Host || mode == GameMode::Client) {
        if (IMessageHub* hub = Hub()) {
            _tokenList.push_back(hub->Subscribe<SavePlayerStateEvent>([this](SavePlayerStateEvent& e) {
                loom::Log::Info("Session.OnSavePlayerStateEvent");
                RoomPlayer* local = runner() ? GetRoomPlayer(runner()->localPlayer()) : nullptr;
                if (!local || !e.PlayerState) return;
                // SetPlayerStateNetworkData takes a non-const reference, so it gets a copy and the
                // event's record stays as it was for other subscribers.
                APIInventorySchemaV2::PlayerState state = *e.PlayerState;
                local->SetPlayerStateNetworkData(state, e.CurrentCatCharacter.get());
            }));
        }
        // A state authority that is also a player seats itself first, which makes it the host and
        // the first entry in the history. A dedicated server has no player of its own and skips
        // this.
        if (!detail::IsDedicatedServer() && HasStateAuthority()) {
            netRoomPlayers.Clear();
            RoomPlayer* own = SpawnRoomPlayer(runner()->localPlayer());
            if (own) {
                SetRoomHost(own->inputAuthority());
                AddRoomPlayer(own);
            }
        }
        if (HasStateAuthority()) {
            // A player the runner accepted before this session spawned joined
            // when nobody listened for it: it is seated now, in player order.
            for (PlayerRef player : runner()->activePlayers()) {
                if (!player.IsRealPlayer() || netRoomPlayers.ContainsKey(player)) continue;
                RoomPlayer* early = SpawnRoomPlayer(player);
                if (!early) continue;
                loom::Log::Info("Session.Spawned: seated " + player.ToString() +
                                ", in the room before the session");
                // On a dedicated server nobody is host yet, so the first player seated takes the
                // role; where the authority seated itself above, the host is already set.
                if (RoomHost().IsNone()) SetRoomHost(early->inputAuthority());
                AddRoomPlayer(early);
            }
            if (auto* ping = PingService()) ping->Server_StartUpdatingPlayerPing();
        }
    } else if (mode == GameMode::Single) {
        // In single mode OnPlayerJoined returns at once, so the only player has to be seated here.
        netRoomPlayers.Clear();
        RoomPlayer* own = SpawnRoomPlayer(runner()->localPlayer());
        if (own) {
            if (RoomHost().IsNone()) SetRoomHost(own->inputAuthority());
            AddRoomPlayer(own);
        }
    }
    // Comes after the seating, so on the state authority subscribers already find the players in
    // the table.
    detail::Publish(SessionSpawnedEvent{});
    // Remembers the runner it registers with, so Despawned removes the callbacks from that same
    // one. Registration comes this late, which is why earlier joins had to be seated by hand
    // above.
    _callbackRunner = runner();
    _callbackRunner->AddCallbacks(this);
    loom::GameObject::DontDestroyOnLoad(gameObject());
}

void Session::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    loom::Log::Info("Session Despawned!");
    // Cleared only if it still points here; otherwise a newer session that has already registered
    // would be wiped out.
    if (_instance.get() == this) _instance = nullptr;
    if (Quillmoor::Session::Instance() == this) Quillmoor::Session::Set(nullptr);
    // The networked values are touched only while their state still exists.
    if (hasState) {
        netRoomPlayers.Clear();
        if (HasStateAuthority()) netRoomHostPlayer = PlayerRef::None();
    }
    _entryHistory.clear();
    _hasLocalPlayerCalledGameStart = false;
    loom::Log::Info("Session.OnDespawned: APIData.serverlessGameStartResult = null");
    // The stored game start belongs to the round that ended; kept, it could be read as the next
    // session's.
    APIs::APIData::serverlessGameStartResult.reset();
    if (auto* ping = PingService()) ping->Server_StopUpdatingPlayerPing();
    if (IMessageHub* hub = Hub()) {
        for (auto& token : _tokenList) hub->Unsubscribe(token);
    }
    _tokenList.clear();
    if (_callbackRunner) _callbackRunner->RemoveCallbacks(this);
    _callbackRunner = nullptr;
    (void)runner;
    if (_despawnHook) _despawnHook(*this);
    detail::Publish(SessionDespawnedEvent{});
}

void Session::OnPlayerJoined(loom::net::NetworkRunner& r, PlayerRef player) {
    loom::Log::Info("OnPlayerJoined Session: " + player.ToString());
    // Only the state authority seats players, and single mode has already done so in Spawned.
    if (r.gameMode() == GameMode::Single || !HasStateAuthority()) return;
    if (netRoomPlayers.ContainsKey(player)) return;
    RoomPlayer* rp = SpawnRoomPlayer(player);
    if (!rp) return;
    if (RoomHost().IsNone()) SetRoomHost(rp->inputAuthority());
    AddRoomPlayer(rp);
}

void Session::OnPlayerLeft(loom::net::NetworkRunner& r, PlayerRef player) {
    loom::Log::Info(loom::Format("OnPlayerLeft: {0}", player.playerId()));
    if (!IsSpawned()) return;
    if (HasStateAuthority()) {
        RoomPlayerRef ref;
        if (netRoomPlayers.TryGet(player, ref)) {
            RoomPlayer* rp = nullptr;
            // A failed despawn is only logged, so the entry below is still removed; left in, it
            // would count as unready and hold up the whole room.
            try {
                if (r.TryFindBehaviour(ref, rp) && rp) r.Despawn(rp->object());
            } catch (const std::exception& e) {
                loom::Log::Exception(e);
            }
            netRoomPlayers.Remove(player);
        }
        // Must come before the host is chosen, or the leaver could be picked again. With arrivals
        // 1, 2, 3 and host 1 leaving, the history becomes 2, 3 and player 2 takes over.
        _entryHistory.erase(std::remove(_entryHistory.begin(), _entryHistory.end(), player),
                            _entryHistory.end());
        if (player == RoomHost() && !_entryHistory.empty()) SetRoomHost(_entryHistory.front());
    }
    if (r.gameMode() == GameMode::Single) return;
    if (GameContext::CurrentGameState() == Attribute::EGameState::HomeSpaceInRoom) {
        auto* countdown = CountdownService();
        // Someone leaving the room cancels a running countdown. With none running, readiness is
        // checked again, since the leaver may have been the one not ready.
        if (countdown && countdown->Network_StartCountdownTimerStarted())
            countdown->StopCountDown();
        else
            CheckAllPlayersReadyState();
    }
    detail::Publish(UpdatedRoomPlayerListEvent{});
}

void Session::OnShutdown(loom::net::NetworkRunner&, loom::net::ShutdownReason reason) {
    loom::Log::Info(loom::Format("OnShutdown: {0}", static_cast<int>(reason)));
}

// Publishes the result on every call, not just when it changes. A player whose object does not
// resolve counts as not ready, and an empty table counts as all ready.
void Session::CheckAllPlayersReadyState() {
    if (!IsSpawned() || !runner() || runner()->gameMode() == GameMode::Single) return;
    bool all = true;
    for (auto& [player, rp] : GetRoomPlayers()) {
        if (!rp || !rp->IsReadyToEnterGame()) {
            all = false;
            break;
        }
    }
    AllPlayerReadyToEnterGameEvent e;
    e.IsAllReady = all;
    detail::Publish(e);
}

// Runs on each request to check and sends the exit only once no seated player is left unready, so
// in effect the last player to report triggers it. An entry that does not resolve holds it back.
void Session::Server_TryExitGame() {
    if (!HasStateAuthority()) return;
    for (auto& [player, rp] : GetRoomPlayers()) {
        if (!rp || !rp->IsReadyToExitGame()) return;
    }
    rpcExitGame();
}

void Session::OnRequestedRemovePlayer(PlayerRef player) {
    RoomPlayer* rp = GetRoomPlayer(player);
    if (!rp || !runner()) return;
    // Read before the disconnect, which can lead to the room player being despawned.
    const std::string name = rp->DisplayName();
    runner()->Disconnect(player);
    loom::Log::Warning("Removed player (" + name + ")");
}

void Session::ResetRoomState() {
    loom::Log::Info("Session.ResetRoomState");
    _hasLocalPlayerCalledGameStart = false;
    if (_roomResetHook) _roomResetHook(*this);
    WriteMapSeed();
    for (auto& [player, rp] : GetRoomPlayers()) {
        if (rp) rp->ResetRoomPlayer();
    }
    // Sent last and only by the state authority; its handler also reopens the session to new
    // players, by which time the room has been reset.
    if (HasStateAuthority()) rpcSetSessionPropsIsInGameValue(false);
}

// Unlike ResetRoomState, keeps the local game-start flag and leaves InGame as it is, because the
// room only changes its map.
void Session::ChangeMapResetRoomState() {
    loom::Log::Info("Session.ChangeMapResetRoomState");
    if (_roomResetHook) _roomResetHook(*this);
    WriteMapSeed();
    for (auto& [player, rp] : GetRoomPlayers()) {
        if (rp) rp->ResetRoomPlayer();
    }
}

loom::Routine Session::Server_UpdateSessionProps() {
    if (auto props = GameContext::SessionProps(); props && runner()) {
        runner()->UpdateSessionProperties(props->Properties());
        // A round under way takes no one new, whether its listing says so
        // or not (a directory that restarted lists it again).
        runner()->SetSessionOpen(!props->InGame);
    }
    // The notice below carries no data: each peer rereads its own runner's properties. The
    // second's wait gives the update time to arrive, or peers could read the old values.
    co_await loom::WaitForSecondsRealtime(1.0f);
    // Checked again because the session may have despawned during the wait.
    if (IsSpawned()) rpcServerUpdateClientSessionProps();
}

void Session::SendGameEndResults(const MissionCompleteGameEndEvent& e) {
    if (!e.GameEndResult) return;
    // Results go by player: the address the server started that player's
    // round with (the one it sent to the backend), else the room player's.
    UserRuntimeData* runtime = UserRuntimeData::Instance.get();
    for (auto& [player, rp] : GetRoomPlayers()) {
        if (!rp) continue;
        std::string address = rp->Address();
        if (runtime) {
            // The map goes from address to player, so finding a player's address means searching
            // its values; if the player is not in it, the room player's own address stands.
            for (const auto& [known, ref] : runtime->PlayersAddressToPlayerRef) {
                if (ref == player) {
                    address = known;
                    break;
                }
            }
        }
        auto it = e.GameEndResult->find(address);
        if (it == e.GameEndResult->end()) {
            // One missing entry must not cost the others their results.
            loom::Log::Error(
                loom::Format("Session: no game-end result for player {0}; the others still get theirs.",
                             player.playerId()));
            continue;
        }
        const APIGameRoundEndResponse& r = it->second;
        // Gathers the four reward lists into one, in the order given below; the same item in two
        // lists stays as two entries. Each takes 72 bytes in the call, so ten rewards add 720.
        std::vector<NetworkItem> rewards;
        if (r.rewardItems) {
            for (const auto* list : {&r.rewardItems->COMMON, &r.rewardItems->ORIGIN, &r.rewardItems->MOBS,
                                     &r.rewardItems->ADDITIONAL}) {
                // The list pointer leads to an optional: one star tests whether the backend sent
                // the list, two reach the items.
                if (!*list) continue;
                for (const auto& item : **list)
                    rewards.push_back(NetworkItem{item.itemID.value_or(""), item.quantity});
            }
        }
        // The call carries these attributes even without a level-up; the separate flag, taken from
        // lvlUpObj, tells the receiver whether they mean anything.
        NetworkLevelUpAtrributes levelUp;
        if (r.lvlUpObj) {
            levelUp =
                NetworkLevelUpAtrributes{r.lvlUpObj->strength, r.lvlUpObj->tech,     r.lvlUpObj->occult,
                                         r.lvlUpObj->agility,  r.lvlUpObj->vitality, r.lvlUpObj->resilience};
        }
        rp->RPC_ServerUpdateClientGameEndResult(
            static_cast<int32_t>(r.sablePhotonGain), r.firstTimeGamma, r.characterExp, r.lvlUpObj.has_value(),
            levelUp, ToNetwork(r.prevValorStat), ToNetwork(r.currentValorStat), rewards);
    }
}

loom::Task<void> Session::DisconnectMainGameSessionAsync() {
    if (!IsSpawned() || !object()) co_return;
    if (HasStateAuthority()) {
        // Published before anyone is disconnected, so the count still includes the players who are
        // about to go.
        detail::Publish(RoomEndedEvent{RoomPlayerCount()});
        if (auto* countdown = CountdownService()) countdown->Server_ResetCountdownTimer();
        if (RoomPlayerCount() >= 2) {
            for (auto& [player, rp] : GetRoomPlayers()) {
                if (player != RoomHost()) runner()->Disconnect(player);
            }
        }
        auto waiting = WaitUntilAllClientsExceptHostDisconnectedAsync();
        // The authority closes its own session only after the others have gone. A peer without
        // authority skips this block and disconnects straight away.
        co_await waiting;
    }
    auto disconnecting = GameHandler::DisconnectGameSessionAsync(EGameSessionType::MainGame);
    co_await disconnecting;
}

// False means only that the session was already gone. True is also returned in single mode or
// without authority, where nobody is disconnected, so it does not prove that players were removed.
loom::Task<bool> Session::Server_TryDisconnectAllRoomPlayersExceptHostAsync() {
    if (!IsSpawned() || !object()) {
        loom::Log::Error(
            "Session.TryDisconnectAllRoomPlayersExceptHostAsync: Already disconnected! Ignoring...");
        co_return false;
    }
    if (runner()->gameMode() == GameMode::Single || !HasStateAuthority()) co_return true;
    loom::Log::Info(
        loom::Format("Session.TryDisconnectAllRoomPlayersExceptHostAsync: Current roomPlayers.Count: {0}. "
                     "Disconnecting all "
                     "players except host {1}",
                     RoomPlayerCount(), RoomHost().playerId()));
    for (auto& [player, rp] : GetRoomPlayers()) {
        if (player == RoomHost()) continue;
        loom::Log::Info(loom::Format("Session.TryDisconnectAllRoomPlayersExceptHostAsync: Disconnecting {0}",
                                     player.playerId()));
        runner()->Disconnect(player);
    }
    auto waiting = WaitUntilAllClientsExceptHostDisconnectedAsync();
    co_await waiting;
    co_return true;
}

// Ends when at most one player is left or the session despawns; there is no time limit. The
// elapsed figure adds 200 ms per pass instead of reading a clock, so the waiting line is logged on
// every 15th pass, at 3000, 6000 and so on.
loom::Task<void> Session::WaitUntilAllClientsExceptHostDisconnectedAsync() {
    loom::Log::Info(loom::Format(
        "Session.WaitUntilAllClientsExceptHostDisconnectedAsync: Waiting... count: {0}", RoomPlayerCount()));
    int elapsed = 0;
    while (IsSpawned() && RoomPlayerCount() > 1) {
        co_await loom::DelayRealtime(0.2f);
        elapsed += 200;
        if (elapsed % 3000 == 0 && IsSpawned()) {
            loom::Log::Info(
                loom::Format("Session.WaitUntilAllClientsExceptHostDisconnectedAsync: Still waiting... "
                             "elapsed ms: {0}, count: {1}",
                             elapsed, RoomPlayerCount()));
        }
    }
    loom::Log::Info("Session.WaitUntilAllClientsExceptHostDisconnectedAsync: Done!");
}

}  // namespace Quillmoor::Networking
