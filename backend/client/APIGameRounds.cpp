// The round start and end of a player alone and of the dedicated server, and
// the server requests.

#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "backend/links/Neighbours.h"
#include "platform/engine/Log.h"
#include "platform/http/Url.h"

namespace Quillmoor::APIs {

using BackendLink::LogLevel;

namespace {

// The deployed key file's text; a line break at its end is not part of the key
// (it would also break the header it travels in).
Nullable<std::string> ReadServerKey() {
    Nullable<std::string> key = Neighbours().readStreamingAssetsText("/SK.key");
    if (key) {
        while (!key->empty() && (key->back() == '\n' || key->back() == '\r')) key->pop_back();
        BackendLink::RegisterSecret(*key);
    }
    return key;
}

// The server key for a request of `caller`, read again while none is held;
// a server without one sends nothing.
std::string RequireServerKey(const char* caller) {
    if (!API::SK || API::SK->empty()) API::SK = ReadServerKey();
    if (!API::SK || API::SK->empty())
        throw InvalidOperationException(std::string(caller) + ": no server key (SK.key)");
    return *API::SK;
}

// The answer of a join-ticket request.
struct JoinTicketAnswer {
    Nullable<std::string> ticket;
    int64_t expires_at = 0;
    template <class V>
    void Visit(V& v) {
        v("ticket", ticket);
        v("expires_at", expires_at);
    }
};

// "2 accounts (0xANN, 0xBEN)": whom a server request is about, for the
// operator's log; the accounts are the only player data it names.
template <class Map>
std::string AccountsOf(const Map& byAccount) {
    std::string text = std::to_string(byAccount.size()) + (byAccount.size() == 1 ? " account" : " accounts");
    std::string names;
    for (const auto& [account, value] : byAccount) names += (names.empty() ? "" : ", ") + account;
    return names.empty() ? text : text + " (" + names + ")";
}

// Sends a server request about `details`, with a line for the request and
// one for its answer or failure.
template <class Answer>
loom::Task<Nullable<Answer>> PostLogged(std::string name, std::string path, std::string route,
                                        std::map<std::string, APIGameRound::GameRoundDetails> details,
                                        std::string key) {
    loom::Log::Info(name + ": posting for " + AccountsOf(details));
    std::exception_ptr failure;
    try {
        auto request = API::Fetch<Answer>(path, "POST", ToJson(details), nullptr, nullptr, route, key);
        Nullable<Answer> answer = co_await request;
        loom::Log::Info(name + ": answered for " + (answer ? AccountsOf(*answer) : "no account"));
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    loom::Log::Warning(name + ": failed: " + loom::ExceptionMessage(failure));
    std::rethrow_exception(failure);
}

}  // namespace

loom::Task<Nullable<APIGameRound>> API::FetchGameStart(APIGameRound::GameRoundDetails details) {
    RequireLogin();
    BackendLink::Log(LogLevel::Verbose, "API.FetchGameStart: Sending request...");
    std::string body;
    if (!IgnoreBackend()) {
        auto builder = JWTHelper::GetJwtBuilder();
        builder.AddClaim("details", ToJson(details));
        body = JWTHelper::ToJWTJSON(builder);
    }
    auto request = Fetch<APIGameRound>(
        "/game/start", "POST", body, nullptr,
        [details] { return Nullable<APIGameRound>(APIGameRound::CreateIgnoreBackendGameRound(details)); }, "",
        "");
    Nullable<APIGameRound> round = co_await request;
    BackendLink::Log(LogLevel::Verbose, "API.FetchGameStart: Success!");
    co_return round;
}

loom::Task<Nullable<APIGameRoundEndResponse>> API::FetchGameEnd(APIGameRound round) {
    RequireLogin();
    std::string body;
    if (!IgnoreBackend()) {
        auto builder = JWTHelper::GetJwtBuilder();
        builder.AddClaim("id", round.id.value_or(""));
        builder.AddClaim("details", ToJson(round.details));
        body = JWTHelper::ToJWTJSON(builder);
    }
    auto request = Fetch<APIGameRoundEndResponse>(
        "/game/end", "POST", body, nullptr,
        [round] {
            APIGameRoundEndResponse answer;
            answer.updatedGameRound = round;
            return Nullable<APIGameRoundEndResponse>(answer);
        },
        "", "");
    co_return co_await request;
}

loom::Task<Nullable<std::map<std::string, APIGameRound>>> API::ServerlessGameStart(
    std::map<std::string, APIGameRound::GameRoundDetails> details) {
    BackendLink::Log(LogLevel::Verbose, "API.ServerlessGameStart: Sending request...");
    if (!SK) SK = ReadServerKey();
    if (!SK || SK->empty()) {
        BackendLink::Log(LogLevel::Error, "API.ServerlessGameStart: SK.key is null!");
        // Without its key the request would go out unauthorised: refuse it.
        if (!IgnoreBackend())
            throw InvalidOperationException("API.ServerlessGameStart: no server key (SK.key)");
    }
    using Answer = std::map<std::string, APIGameRound>;
    auto request = PostLogged<Answer>("API.ServerlessGameStart", "/game/s_start/" + GID(),
                                      "/game/s_start/{GID}", details, SK.value_or(""));
    Nullable<Answer> answer = co_await request;
    BackendLink::Log(LogLevel::Verbose, "API.ServerlessGameStart: Success. Result: " + ToJson(answer));
    APIData::serverlessGameStartResult = answer;
    co_return answer;
}

loom::Task<Nullable<std::map<std::string, APIGameRoundEndResponse>>> API::ServerlessGameEnd(
    std::map<std::string, APIGameRound::GameRoundDetails> details) {
    BackendLink::Log(LogLevel::Verbose, "API.ServerlessGameEnd: Sending request...");
    if (!SK || SK->empty()) SK = ReadServerKey();
    if (!SK || SK->empty()) {
        BackendLink::Log(LogLevel::Error, "API.ServerlessGameEnd: SK.key is null or empty!");
        if (!IgnoreBackend())
            throw InvalidOperationException("API.ServerlessGameEnd: no server key (SK.key)");
    }
    using Answer = std::map<std::string, APIGameRoundEndResponse>;
    auto request = PostLogged<Answer>("API.ServerlessGameEnd", "/game/s_end/" + GID(), "/game/s_end/{GID}",
                                      details, SK.value_or(""));
    Nullable<Answer> answer = co_await request;
    BackendLink::Log(LogLevel::Verbose, "API.ServerlessGameEnd: Success. Result: " + ToJson(answer));
    co_return answer;
}

loom::Task<void> API::FetchRequestStartServer(std::string roomName, std::string sessionId,
                                              int32_t playerLimit, int32_t mainMapIndex, int32_t difficulty,
                                              bool shareResources) {
    RequireLogin();
    Json body = Json::object();
    body["roomName"] = roomName;
    body["sessionId"] = sessionId;
    body["playerLimit"] = std::to_string(playerLimit);
    body["mainMapIndex"] = std::to_string(mainMapIndex);
    body["difficulty"] = std::to_string(difficulty);
    body["shareResources"] = shareResources ? "True" : "False";
    auto request = Fetch("/game/start_headless", "POST", body.dump(), nullptr, "", "");
    co_await request;
}

loom::Task<void> API::FetchHealthCheck() {
    if (!AccessToken) co_return;
    auto request = Fetch("/health_check", "GET", "", nullptr, "", "");
    co_await request;
}

loom::Task<Nullable<std::string>> API::FetchJoinTicket(std::string sessionName) {
    const Nullable<std::string>& token = AccessToken;
    if (!token || token->empty() || *token == PlaceholderGrant || IgnoreBackend()) co_return std::nullopt;
    Json body = Json::object();
    body["session"] = std::move(sessionName);
    auto request = Fetch<JoinTicketAnswer>("/game/join_ticket", "POST", body.dump(), nullptr, nullptr, "", "",
                                           RequestOptions{.credentials = true});
    Nullable<JoinTicketAnswer> answer = co_await request;
    if (!answer || !answer->ticket || answer->ticket->empty()) co_return std::nullopt;
    co_return std::move(answer->ticket);
}

loom::Task<Nullable<APIProfile>> API::RedeemJoinTicket(std::string ticket, std::string sessionName) {
    if (IgnoreBackend()) co_return std::nullopt;
    const std::string key = RequireServerKey("API.RedeemJoinTicket");
    Json body = Json::object();
    body["ticket"] = std::move(ticket);
    body["session"] = std::move(sessionName);
    auto request = Fetch<APIProfile>("/game/s_join_ticket/" + GID(), "POST", body.dump(), nullptr, nullptr,
                                     "/game/s_join_ticket/{GID}", key, RequestOptions{.credentials = true});
    co_return co_await request;
}

loom::Task<Nullable<APIInventorySchemaV2>> API::FetchSeatedInventory(
    std::string address, std::vector<APIInventorySchemaV2::InventoryType> types) {
    if (IgnoreBackend()) co_return std::nullopt;
    const std::string key = RequireServerKey("API.FetchSeatedInventory");
    const std::string path = "/game/s_inventory/" + GID() + "/" + loom::http::EncodePathSegment(address) +
                             "/" + APIInventorySchemaV2::PathWords(types);
    auto request = Fetch<APIInventorySchemaV2>(path, "GET", "", ValidateInventoryResponseText, nullptr,
                                               "/game/s_inventory/{GID}/{address}/{types}", key);
    co_return co_await request;
}

}  // namespace Quillmoor::APIs
