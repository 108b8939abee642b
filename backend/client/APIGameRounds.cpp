// The round start and end of a player alone and of the dedicated server, and
// the server requests.

#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "backend/links/Neighbours.h"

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
    auto request = Fetch<Answer>("/game/s_start/" + GID(), "POST", ToJson(details), nullptr, nullptr,
                                 "/game/s_start/{GID}", SK.value_or(""));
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
    auto request = Fetch<Answer>("/game/s_end/" + GID(), "POST", ToJson(details), nullptr, nullptr,
                                 "/game/s_end/{GID}", SK.value_or(""));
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

}  // namespace Quillmoor::APIs
