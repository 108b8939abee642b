/*
 * Starts and ends game rounds against the backend, for one player or a whole room, and requests
 * the advert multiplier on rewards. A start leaves its round in UserRuntimeData, or for a room in
 * two maps keyed by address beside the result in APIData. The matching end reads that state, lets
 * the round manager write statistics into it and posts it, so the start has to come first. Players
 * learn of a start by RPC, and an end is announced with MissionCompleteGameEndEvent.
 */
#include "backend/facade/APIGame.h"

#include <map>

#include "backend/client/API.h"
#include "backend/facade/APIManager.h"
#include "backend/links/CoreLink.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/SessionEvents.h"
#include "platform/engine/Format.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

namespace {
// Gives the engine one frame between two steps. State read before the wait may have changed after
// it.
loom::Task<void> NextFrame() {
    loom::WaitForFrames wait(1);
    co_await wait;
}
}  // namespace

// Builds the report that a start sends and an end later completes. Character 7 becomes "C_7".
// Without a session, default properties are used.
APIGameRound::GameRoundDetails APIGame::GameStartUtilities::InitGameRoundDetails(
    const IRoomPlayer& roomPlayer) {
    APIGameRound::GameRoundDetails details;
    details.characterId = "C_" + std::to_string(roomPlayer.CatCharacterID());
    details.gearIds = roomPlayer.GetAllGearIDsForBackend();
    SessionProps props = Session::Instance() ? Session::Instance()->MainGameSessionProps() : SessionProps{};
    // A mission id takes precedence over the place. Without one, planet 1, biome 2 and quest "q3"
    // give "planet1_biome2_q3"; a missing quest leaves the trailing underscore, "planet1_biome2_".
    if (!props.MissionId || props.MissionId->empty()) {
        details.mapId =
            loom::Format("planet{0}_biome{1}_{2}", props.PlanetId, props.BiomeId, props.QuestId.value_or(""));
        details.gameMode = "quick_match";
    } else {
        details.mapId = *props.MissionId;
        details.gameMode = "mission";
    }
    return details;
}

// The training room is recognised by biome 10 and planet 0 together; either one alone is not
// enough.
bool APIGame::GameStartUtilities::IsTrainingRoom() {
    if (!Session::Instance()) return false;
    SessionProps props = Session::Instance()->MainGameSessionProps();
    return props.BiomeId == 10 && props.PlanetId == 0;
}

// Finds the round answered for one player by address. True means that the output holds a round;
// each refusal logs its reason and returns false.
bool APIGame::GameStartUtilities::TryGetAPIGameRound(
    const IRoomPlayer* roomPlayer, const std::map<std::string, APIGameRound>& gameRoundResponse,
    Nullable<APIGameRound>& apiGameRound) {
    // Cleared first, so a value from an earlier call cannot pass for this player's round.
    apiGameRound.reset();
    if (!roomPlayer) {
        BackendLink::Log(BackendLink::LogLevel::Warning, "APIGame.TryGetAPIGameRound: roomPlayer is null");
        return false;
    }
    const std::string address = roomPlayer->Address();
    if (address.empty()) {
        BackendLink::Log(
            BackendLink::LogLevel::Error,
            loom::Format("APIGame.TryGetAPIGameRound: Address of roomPlayer {0} is null or empty!",
                         roomPlayer->InputAuthority().playerId()));
        return false;
    }
    // The address has to match the key exactly, including letter case.
    auto it = gameRoundResponse.find(address);
    if (it == gameRoundResponse.end()) {
        BackendLink::Log(BackendLink::LogLevel::Error,
                         "APIGame.TryGetAPIGameRound: gameRoundResponse does not contain roomPlayerAddress " +
                             address + "!");
        return false;
    }
    // A round the backend says is another account's is not this player's.
    if (it->second.player_address && *it->second.player_address != address) {
        BackendLink::Log(BackendLink::LogLevel::Error, "APIGame.TryGetAPIGameRound: the round answered for " +
                                                           address + " belongs to another account; refused");
        return false;
    }
    apiGameRound = it->second;
    return true;
}

// Gets a round, stores it, then tells the local player whether energy was spent. Returns true once
// that is done, and false after a failure has been passed to the popup.
loom::Task<bool> APIGame::CallGameStartAPI_Singleplayer() {
    std::exception_ptr failure;
    try {
        co_await NextFrame();
        IRoomPlayer* player = Session::Instance() ? Session::Instance()->TryGetLocalRoomPlayer() : nullptr;
        if (!player) throw std::runtime_error("APIGame.CallGameStartAPI_Singleplayer: no local room player");
        auto details = GameStartUtilities::InitGameRoundDetails(*player);
        APIGameRound round;
        // The training room gets a round made locally from the same details, so no start request
        // is sent for it.
        if (GameStartUtilities::IsTrainingRoom()) {
            round = APIGameRound::CreateIgnoreBackendGameRound(details);
        } else {
            auto request = APIs::API::FetchGameStart(details);
            auto answer = co_await request;
            if (!answer) throw APIs::APIException("the round start answer is empty");
            round = std::move(*answer);
        }
        // The end statistics are written into the round's report: an answer
        // without one keeps the report that was sent.
        if (!round.details) round.details = details;
        // Stored before the RPC goes out, so the round is already in place for whatever the RPC
        // sets off.
        if (UserRuntimeData::Instance) UserRuntimeData::Instance->currentGameRound = round;
        BackendLink::Log(BackendLink::LogLevel::Verbose,
                         loom::Format("APIGame.CallGameStartAPI_Singleplayer: Player has spent energy {0}",
                                      round.hasSpentEnergy ? "True" : "False"));
        // The player may have left while the request ran.
        if (IRoomPlayer* still =
                Session::Instance() ? Session::Instance()->TryGetLocalRoomPlayer() : nullptr) {
            still->RPC_FetchedGameStartAPI(round.hasSpentEnergy);
        }
        // Not reached when an earlier step throws, so a failed start leaves this flag as it was.
        // It is set even if the player has left in the meantime.
        if (Session::Instance()) Session::Instance()->SetHasLocalPlayerCalledGameStart(true);
        co_await NextFrame();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    APIs::APIManager::CommonCatchExceptionAndShowPopup(failure);
    co_return false;
}

// Needs a stored round with details, as a successful single-player start leaves it. Success
// publishes a result with one entry; a failure publishes nothing and offers a retry instead.
loom::Task<void> APIGame::CallGameEndAPI_SinglePlayer(bool isWin, IGameRoundManager* gameRoundManager) {
    co_await NextFrame();
    std::exception_ptr failure;
    try {
        auto* data = UserRuntimeData::Instance.get();
        if (!data || !data->currentGameRound || !data->currentGameRound->details)
            throw std::runtime_error("APIGame.CallGameEndAPI_SinglePlayer: no round in progress");
        const auto& profile = data->playerProfile.Profile();
        // Without a profile address, the result is filed under an empty key.
        std::string address = profile && profile->address ? *profile->address : std::string();
        PlayerRef player = Session::Instance() ? Session::Instance()->LocalPlayer() : PlayerRef{};
        BackendLink::Log(BackendLink::LogLevel::Verbose,
                         "APIGame.CallGameEndAPI_SinglePlayer: call GameEnd for player: " +
                             std::to_string(player.playerId()));
        // Writes into the stored round itself, which is the object posted below. With no manager,
        // the report goes out as it stands. A retry runs this step again on the same details.
        if (gameRoundManager)
            gameRoundManager->UpdateGameRoundDetails(*data->currentGameRound->details, isWin, player);
        co_await NextFrame();
        auto request = APIs::API::FetchGameEnd(*data->currentGameRound);
        auto answer = co_await request;
        co_await NextFrame();
        // A missing answer becomes a default response, so subscribers still find an entry for the
        // player.
        auto result = std::make_shared<std::map<std::string, APIGameRoundEndResponse>>();
        (*result)[address] = answer.value_or(APIGameRoundEndResponse{});
        if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(MissionCompleteGameEndEvent{result});
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The retry runs the whole method again with the same arguments. It can do so because the
    // round is not cleared here and is still in UserRuntimeData.
    auto retry = std::make_shared<GenericPopupData>();
    retry->SetupPopup(APIs::PopupText::Get("ConnectionFailed"),
                      APIs::PopupText::Get("ConnectionFailedContext"),
                      [isWin, gameRoundManager] { CallGameEndAPI_SinglePlayer(isWin, gameRoundManager); });
    APIs::APIManager::CommonCatchExceptionAndShowPopup(failure, retry);
}

// Works in three steps: collect one report per account, post them together, then tell each player
// about their own round. One player without an address fails the start for the whole room.
loom::Task<bool> APIGame::Server_CallGameStartAPI_Multiplayer() {
    std::exception_ptr failure;
    try {
        co_await NextFrame();
        auto* data = UserRuntimeData::Instance.get();
        if (!data || !Session::Instance())
            throw std::runtime_error(
                "APIGame.Server_CallGameStartAPI_Multiplayer: no session or player data");
        // Both maps are emptied before filling, so players of an earlier round are neither posted
        // now nor found at the end.
        data->PlayersAddressToPlayerRef.clear();
        data->currentGameRoundByUserName.clear();
        for (IRoomPlayer* player : Session::Instance()->RoomPlayers()) {
            if (!player) continue;
            const std::string address = player->Address();
            // No account, no round: an empty address is never posted.
            if (address.empty())
                throw std::runtime_error(
                    "APIGame.Server_CallGameStartAPI_Multiplayer: " + player->InputAuthority().ToString() +
                    " has no account (its room player carries no address)");
            // The first player with an address keeps it. If two carry "A", one report is posted
            // for "A", and its reference points to the first of them.
            if (data->PlayersAddressToPlayerRef.count(address)) {
                BackendLink::Log(
                    BackendLink::LogLevel::Error,
                    "APIGame.Server_CallGameStartAPI_Multiplayer: Already included roomPlayerAddress " +
                        address + "!");
                continue;
            }
            // The two maps are filled together under the same key; the end needs an entry in both
            // to update a player's report.
            data->PlayersAddressToPlayerRef[address] = player->InputAuthority();
            data->currentGameRoundByUserName[address] = GameStartUtilities::InitGameRoundDetails(*player);
        }
        auto request = APIs::API::ServerlessGameStart(data->currentGameRoundByUserName);
        co_await request;
        // The rounds come from APIData and not from the awaited call, and the end checks that same
        // field later. If it is unset, the map is empty and no player finds a round.
        const auto rounds =
            APIs::APIData::serverlessGameStartResult.value_or(std::map<std::string, APIGameRound>{});
        // The room is listed again after the wait, because players may have joined or left while
        // the request ran.
        for (IRoomPlayer* player : Session::Instance()->RoomPlayers()) {
            Nullable<APIGameRound> round;
            // A player without a usable round is skipped, and the others are still told.
            if (!GameStartUtilities::TryGetAPIGameRound(player, rounds, round)) continue;
            BackendLink::Log(
                BackendLink::LogLevel::Verbose,
                loom::Format("APIGame.Server_CallGameStartAPI_Multiplayer: Player {0} has spent energy {1}",
                             player->InputAuthority().playerId(), round->hasSpentEnergy ? "True" : "False"));
            player->RPC_FetchedGameStartAPI(round->hasSpentEnergy);
        }
        co_await NextFrame();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    APIs::APIManager::CommonCatchExceptionAndShowPopup(failure);
    co_return false;
}

// Publishes the end event on each of its paths: with empty results when the backend started no
// round, with the backend's answer, or with defaults after a failed request. Listeners therefore
// need not wait for a retry, unlike in the single-player end.
loom::Task<void> APIGame::Server_CallGameEndAPI_Multiplayer(bool isWin, IGameRoundManager* gameRoundManager) {
    co_await NextFrame();
    auto& started = APIs::APIData::serverlessGameStartResult;
    if (!started) {
        // A round the backend never started (a room a device hosts) has no
        // end to post: each player gets an empty result, and nothing leaves.
        BackendLink::Log(BackendLink::LogLevel::Verbose,
                         "APIGame.Server_CallGameEndAPI_Multiplayer: the backend started no round for this "
                         "room; no end request is sent");
        auto empty = std::make_shared<std::map<std::string, APIGameRoundEndResponse>>();
        // Without a session the map stays empty, and the event is still published.
        if (Session::Instance())
            for (IRoomPlayer* player : Session::Instance()->RoomPlayers())
                if (player) (*empty)[player->Address()] = APIGameRoundEndResponse{};
        co_await NextFrame();
        if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(MissionCompleteGameEndEvent{empty});
        co_return;
    }
    // Copied before the next wait, so the failure path can still fill in a result for each
    // address.
    std::vector<std::string> addresses;
    for (const auto& [address, round] : *started) addresses.push_back(address);
    auto result = std::make_shared<std::map<std::string, APIGameRoundEndResponse>>();
    std::exception_ptr failure;
    try {
        auto* data = UserRuntimeData::Instance.get();
        if (!data) throw std::runtime_error("APIGame.Server_CallGameEndAPI_Multiplayer: no player data");
        for (const auto& address : addresses) {
            // A player the start did not register has no round to report.
            auto ref = data->PlayersAddressToPlayerRef.find(address);
            auto details = data->currentGameRoundByUserName.find(address);
            if (ref == data->PlayersAddressToPlayerRef.end() ||
                details == data->currentGameRoundByUserName.end()) {
                BackendLink::Log(
                    BackendLink::LogLevel::Error,
                    "APIGame.Server_CallGameEndAPI_Multiplayer: no round details for " + address);
                continue;
            }
            BackendLink::Log(BackendLink::LogLevel::Verbose,
                             "APIGame.Server_CallGameEndAPI_Multiplayer: call GameEnd for player: " +
                                 std::to_string(ref->second.playerId()));
            // Updates the entry inside the shared map, which is the one posted below, so the
            // statistics need no copying back.
            if (gameRoundManager)
                gameRoundManager->UpdateGameRoundDetails(details->second, isWin, ref->second);
        }
        co_await NextFrame();
        auto request = APIs::API::ServerlessGameEnd(data->currentGameRoundByUserName);
        auto answer = co_await request;
        // With no answer the result stays an empty map, while a failure produces one default entry
        // per address.
        if (answer) *result = std::move(*answer);
    } catch (...) {
        // Only stored here, because C++ does not allow co_await inside a catch handler and the
        // recovery below waits a frame.
        failure = std::current_exception();
    }
    if (failure) {
        APIs::APIManager::CommonCatchExceptionAndShowPopup(failure);
        co_await NextFrame();
        BackendLink::Log(BackendLink::LogLevel::Error,
                         "APIGame.Server_CallGameEndAPI_Multiplayer: Failed, publishing a default game round "
                         "end response");
        // Starts from an empty map: for started rounds "A" and "B", listeners get exactly two
        // default responses.
        result->clear();
        for (const auto& address : addresses) (*result)[address] = APIGameRoundEndResponse{};
    }
    co_await NextFrame();
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(MissionCompleteGameEndEvent{result});
    co_await NextFrame();
}

// Asks for the multiplied rewards. A failed request is logged and reported through the callback,
// without a popup, and the caller gets none. The login check lies outside the try block, so a
// missing login fails the task and does not run the callback.
loom::Task<Nullable<APIGameEndAdRewardsMultiplierResponse>> APIGame::GameEndAdRewardMultiplier(
    std::vector<ResourceInventoryItem> items, int32_t nPhoton, int32_t multiplier,
    std::function<void()> onFailedCallback) {
    APIs::API::RequireLogin();
    Json body = Json::object();
    body["items"] = ToJsonValue(items);
    body["multiplier"] = multiplier;
    body["nPhoton"] = nPhoton;
    // Invalid UTF-8 in a string is replaced instead of making dump throw, which here would happen
    // outside the try block and skip the callback.
    const std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string failure;
    try {
        auto request = APIs::API::Fetch<APIGameEndAdRewardsMultiplierResponse>(
            "/game/end/ad-rewards", "POST", text, nullptr, nullptr, "", "");
        co_return co_await request;
    } catch (const std::exception& e) {
        // The text is copied because the exception may be gone once the handler ends.
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    BackendLink::Log(BackendLink::LogLevel::Error, "APIGame.GameEndAdRewardMultiplier: " + failure);
    // Runs before the task completes, so the callback has finished by the time the caller sees
    // none.
    if (onFailedCallback) onFailedCallback();
    co_return std::nullopt;
}

}  // namespace Quillmoor
