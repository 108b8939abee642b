/*
 * Makes room codes, room ids and quest draws, joins and leaves rooms, and runs the start handshake
 * of a round. The state authority asks the backend, notes which players have to answer and sends
 * the start RPC; each client begins its own start and answers a frame later. Answers and
 * departures shrink the same waiting set, and the authority's own start follows when it is empty.
 */
#include "net/MatchmakingUtilities.h"

#include <algorithm>
#include <cctype>

#include "backend/player/UserRuntimeData.h"
#include "core/hub/events/SessionEvents.h"
#include "net/ConnectionUtilities.h"
#include "net/GameHandler.h"
#include "net/Session.h"
#include "net/StartGameSequences.h"
#include "platform/content/BundleFiles.h"
#include "platform/engine/Format.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace Quillmoor::Networking {

using namespace MessageHubEvents;
using loom::net::RpcSources;
using loom::net::RpcTargets;

// A GUID has 16 bytes, 14 of them usable here, and the outer loop draws another if too many are
// rejected. Example: byte 40 gives 40 % 31 = 9, the letter K; byte 250 is skipped.
std::string MatchmakingUtilities::GenerateRandomRoomCode() {
    std::string code;
    while (code.size() < static_cast<size_t>(ROOM_CODE_LENGTH)) {
        const loom::Guid guid = loom::Guid::NewGuid();
        for (size_t i = 0; i < guid.bytes.size() && code.size() < static_cast<size_t>(ROOM_CODE_LENGTH);
             ++i) {
            if (i == 6 || i == 8) continue;  // the version and variant bytes are not random
            // 248 = 8 × 31: bytes above it would favour the first letters.
            if (guid.bytes[i] >= 248) continue;
            code += kRoomCodeAlphabet[guid.bytes[i] % kRoomCodeAlphabet.size()];
        }
    }
    return code;
}

std::string MatchmakingUtilities::NormalizeRoomCode(std::string code) {
    // The character goes through unsigned char because toupper is undefined for negative values
    // other than EOF.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return code;
}

bool MatchmakingUtilities::IsRoomCode(const std::string& code) {
    // The alphabet lacks I, L, O, 0 and 1; a code that contains one of them is refused, not
    // corrected.
    if (code.size() != static_cast<size_t>(ROOM_CODE_LENGTH)) return false;
    for (char c : NormalizeRoomCode(code))
        if (kRoomCodeAlphabet.find(c) == std::string_view::npos) return false;
    return true;
}

int32_t MatchmakingUtilities::TeamRoomHint(const std::string& code) {
    // Normalizing first gives "abc234" and "ABC234" the same hint. A digest that begins with a3f
    // gives 0xa3f = 2623.
    const std::string digest = loom::content::Sha256Hex("quillmoor-team-room:" + NormalizeRoomCode(code));
    // Three hex digits are the first 12 bits.
    return static_cast<int32_t>(std::stoul(digest.substr(0, kTeamRoomHintBits / 4), nullptr, 16));
}

std::string MatchmakingUtilities::RandomRoomId() {
    const loom::Guid guid = loom::Guid::NewGuid();
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    // Each byte gives its high half first, then its low half: 0xA7 becomes "a7".
    for (uint8_t b : guid.bytes) {
        id += kHex[b >> 4];
        id += kHex[b & 15];
    }
    return id;
}

std::string MatchmakingUtilities::GetRandomQuestId() {
    const int draw = loom::Random::Range(0, 2);
    const auto& dev = GameHandler::DEV_DevSettings();
    // A quest id from the dev settings wins over the draw.
    if (dev.UseCustomGeneralQuestId) return dev.CustomGeneralQuestId;
    return draw == 1 ? "m00g003" : "m00g002";
}

loom::Task<std::pair<bool, SessionProps>> MatchmakingUtilities::Local_TryJoinRoomAsync(
    loom::net::SessionInfo entry) {
    // The save is awaited before the connect begins, so the two do not overlap. The props are
    // returned on failure as well.
    auto save =
        UserRuntimeData::SaveGameAsync(SaveGameParameters({ESaveType::Inventory, ESaveType::PlayerState}));
    co_await save;
    SessionProps props(entry.properties);
    GameHandler* handler = GameHandler::Instance();
    if (!handler) co_return std::pair{false, props};
    auto connect = handler->TryConnectSessionAsync(loom::net::GameMode::Client, props);
    const bool joined = co_await connect;
    co_return std::pair{joined, props};
}

loom::Task<void> MatchmakingUtilities::Local_LeaveRoomAsync() {
    if (!Session::HasInstance()) co_return;
    auto leaving = Session::Instance()->DisconnectMainGameSessionAsync();
    co_await leaving;
}

ClientsFirstStartService::ClientsFirstStartService()
    : rpcClientsStartGameFirst(this, "RPC_ClientsStartGameFirstAfterServerWarmedUpAsync",
                               RpcSources::StateAuthority, RpcTargets::All,
                               [this] {
                                   // The RPC goes to all peers, the sender included; the authority
                                   // starts last and must not answer itself.
                                   if (HasStateAuthority()) return;
                                   ClientStartAsync();
                               }),
      rpcRespondToServer(this, "RPC_RespondToServerThatClientHasStartedGame", RpcSources::All,
                         RpcTargets::StateAuthority,
                         [this](const loom::net::RpcInfo& info, int32_t) { OnResponse(info); }) {}

// Only the authority waits for players, so only it listens for departures. The runner is
// remembered so that Despawned takes the callback off the same one; on clients it stays null.
void ClientsFirstStartService::Spawned() {
    if (!HasStateAuthority()) return;
    _callbackRunner = runner();
    _callbackRunner->AddCallbacks(this);
}

void ClientsFirstStartService::Despawned(loom::net::NetworkRunner&, bool) {
    if (_callbackRunner) _callbackRunner->RemoveCallbacks(this);
    _callbackRunner = nullptr;
}

void ClientsFirstStartService::OnPlayerLeft(loom::net::NetworkRunner&, loom::net::PlayerRef player) {
    Forget(player);
}

loom::Task<void> ClientsFirstStartService::Server_WarmUpServerAndStartGameAsync() {
    loom::Log::Info(loom::Format("{0}: server warming up...", LogName()));
    auto request = MultiplayerStartGameSequence::Server_CallGameStartAPIAsync();
    const bool started = co_await request;
    // No client has been asked to start yet at this point. The room is left before
    // OnStartRefusedAndLeft runs, as that method's contract says.
    if (!started) {
        loom::Log::Error(loom::Format("{0}: Server unable to call game start API!", LogName()));
        auto leave = MatchmakingUtilities::Local_LeaveRoomAsync();
        co_await leave;
        OnStartRefusedAndLeft();
        co_return;
    }
    loom::Log::Info(loom::Format("{0}: server warmed up!", LogName()));
    OnServerWarmedUp();
    // Every active player but this peer's own answers once.
    _server_waitingFor.clear();
    // With players 1, 2 and 3 and this peer being 1, the set holds 2 and 3. Once 2 has answered,
    // ExpectedResponses is still 1 + 1 = 2.
    for (loom::net::PlayerRef p : runner()->activePlayers()) {
        if (p != runner()->localPlayer()) _server_waitingFor.insert(p.playerId());
    }
    _server_responseCount = 0;
    _server_waiting = true;
    co_await loom::NextFrame();
    if (!IsSpawned()) co_return;
    if (_server_waitingFor.empty()) {
        Server_StartGameAfterAllClients();
        co_return;
    }
    rpcClientsStartGameFirst();
}

loom::Task<void> ClientsFirstStartService::ClientStartAsync() {
    loom::Log::Info(
        loom::Format("{0}: client {1} starting game!", LogName(), runner()->localPlayer().playerId()));
    ++_localStartCount;
    // The start is not awaited, so the answer a frame later says that this client has begun, not
    // that it has finished.
    MultiplayerStartGameSequence::Local_StartAsync(runner());
    co_await loom::NextFrame();
    // The object can be despawned during that frame, and the answer is then dropped.
    if (!IsSpawned()) co_return;
    rpcRespondToServer(runner()->localPlayer().playerId());
}

void ClientsFirstStartService::OnResponse(const loom::net::RpcInfo& info) {
    // The sender counts, not what it claims; once per player per wait.
    if (!_server_waiting || !_server_waitingFor.erase(info.source.playerId())) return;
    ++_server_responseCount;
    loom::Log::Info(
        loom::Format("{0}: client started game! received response from {1}! responseCount: {2}, target: {3}",
                     LogName(), info.source.playerId(), _server_responseCount, ExpectedResponses()));
    if (_server_waitingFor.empty()) Server_StartGameAfterAllClients();
}

// A departure lowers ExpectedResponses, as the response count is not raised. If the player was the
// last one awaited, the start has to come from here, since no further answer will arrive.
void ClientsFirstStartService::Forget(loom::net::PlayerRef player) {
    if (!_server_waiting || !_server_waitingFor.erase(player.playerId())) return;
    loom::Log::Info(loom::Format("{0}: player {1} left during the start; no longer waited for.", LogName(),
                                 player.playerId()));
    if (_server_waitingFor.empty()) Server_StartGameAfterAllClients();
}

void ClientsFirstStartService::Server_StartGameAfterAllClients() {
    // Closing the wait first makes OnResponse and Forget ignore whatever still comes in.
    _server_waiting = false;
    loom::Log::Info(loom::Format("{0}: server starting game after all clients!", LogName()));
    ++_localStartCount;
    MultiplayerStartGameSequence::Local_StartAsync(runner());
}

}  // namespace Quillmoor::Networking
