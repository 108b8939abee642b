/*
 * Sends backend requests over the shared HTTP client and holds the settings that shape them. Fetch
 * first asks whether any ignore source is on and, if so, answers locally; otherwise it awaits
 * GetHttpResponseMessageAsync, which picks the base URL, adds the headers, sends, and turns a
 * missing answer or a bad status into an exception. Settings live in one process-wide object that
 * is read while a request is being built, so a change affects later requests and not those already
 * sent. Bodies and answers pass through ForLog on the request path before they are logged.
 * Failures are logged on the way up and rethrown, so the caller still receives the exception.
 */
#include "backend/client/API.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "backend/client/RequestSpan.h"
#include "backend/links/Neighbours.h"
#include "platform/tracing/Tracer.h"

namespace Quillmoor::APIs {

using BackendLink::LogCategory;
using BackendLink::LogLevel;

namespace {

struct Settings {
    Nullable<std::string> gameVersion;
    Nullable<std::string> buildKey;
    std::vector<EIgnoreBackendSource> ignoreBackendSources;
    std::string prodUrl;
    std::string devUrl;

    // The environment is read once, when the object is built. An empty variable counts as unset,
    // so both cases fall back to the default origin.
    Settings() {
        const char* prod = std::getenv("QUILLMOOR_API_PROD_URL");
        const char* dev = std::getenv("QUILLMOOR_API_DEV_URL");
        prodUrl = prod && *prod ? prod : "https://api.quillmoor.invalid";
        devUrl = dev && *dev ? dev : "https://api-staging.quillmoor.invalid";
    }
};

// Built on first use, so code running during static initialisation can call it too. After that
// first call, only SetBaseURLs changes the two origins.
Settings& settings() {
    static Settings s;
    return s;
}

// Builds a random GUID in its 36-character text form from two 64-bit numbers: hi fills the first
// three groups, lo the last two.
std::string MakeGuid() {
    std::random_device device;
    // Two 32-bit draws are joined into one 64-bit seed; the cast before the shift keeps the upper
    // draw from being lost.
    std::mt19937_64 random((static_cast<uint64_t>(device()) << 32) ^ device());
    uint64_t hi = random(), lo = random();
    // The low 16 bits of hi are the third group, whose first digit must be 4: 0xABCD becomes
    // 0x4BCD.
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    // Forces the top two bits to 10, so the fourth group starts with 8, 9, a or b: a leading 0xF
    // becomes 0xB.
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // RFC 4122 variant
    // 32 hex digits, 4 dashes and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
    return text;
}

loom::http::Method MapMethod(const std::string& method) {
    if (method == "POST") return loom::http::Method::Post;
    if (method == "PUT") return loom::http::Method::Put;
    if (method == "DELETE") return loom::http::Method::Delete;
    return loom::http::Method::Get;
}

// 304 counts as success although it normally comes without a body, so a caller may be handed an
// empty text.
bool IsSuccess(int status) {
    return (status >= 200 && status <= 299) || status == 304;
}

// Names are compared exactly, case included, which is why some appear in two spellings. A record
// that gains a credential under a new name needs that name here to be masked in the log.
const char* const kSecretKeys[] = {"jwt",         "password",      "idToken", "token",    "accessToken",
                                   "AccessToken", "Authorization", "SK",      "sharedKey"};

// Walks the whole document in place, so secrets nested in objects or lists are found as well.
// Callers pass a parsed copy, never the data being sent.
void MaskSecrets(Json& value) {
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            // The init-capture gives the lambda an ordinary reference, since C++17 does not let it
            // capture a structured binding directly.
            bool secret = std::any_of(std::begin(kSecretKeys), std::end(kSecretKeys),
                                      [&key = key](const char* k) { return key == k; });
            // A null stays null, so the log still shows that no value was there. Any other value
            // is replaced whole, even an object or a list.
            if (secret && !member.is_null()) {
                member = "[redacted]";
            } else {
                MaskSecrets(member);
            }
        }
    } else if (value.is_array()) {
        for (auto& e : value) MaskSecrets(e);
    }
}

}  // namespace

const char* ToString(OAuthAction action) {
    switch (action) {
        case OAuthAction::login:
            return "login";
        case OAuthAction::signup:
            return "signup";
        case OAuthAction::link:
            return "link";
    }
    // Reached only by a value cast from outside the enumerators.
    return "login";
}

// The backend's own names of the two sign-in providers (its routes use them).
const char* ToString(OAuthProvider provider) {
    switch (provider) {
        case OAuthProvider::external:
            return "google";
        case OAuthProvider::secondExternal:
            return "apple";
    }
    return "google";
}

const Nullable<std::string>& API::GameVersion() {
    return settings().gameVersion;
}
void API::SetGameVersion(Nullable<std::string> version) {
    settings().gameVersion = std::move(version);
}
const Nullable<std::string>& API::BuildKey() {
    return settings().buildKey;
}
void API::SetBuildKey(Nullable<std::string> key) {
    settings().buildKey = std::move(key);
}

// Kept apart from settings(), so that resetting the settings leaves the process's identity
// unchanged.
const std::string& API::GID() {
    static const std::string gid = MakeGuid();
    return gid;
}

const std::string& API::PROD_URL() {
    return settings().prodUrl;
}
const std::string& API::DEV_URL() {
    return settings().devUrl;
}
void API::SetBaseURLs(std::string production, std::string staging) {
    settings().prodUrl = std::move(production);
    settings().devUrl = std::move(staging);
}

// The sources are independent switches: with both GameInit and Onboarding on, turning one off
// still leaves the backend ignored.
bool API::IgnoreBackend() {
    return !settings().ignoreBackendSources.empty();
}

// Holds a source at most once. Calls are not counted, so enabling twice is undone by a single
// disable.
void API::EnableIgnoreBackend(EIgnoreBackendSource source) {
    auto& list = settings().ignoreBackendSources;
    if (std::find(list.begin(), list.end(), source) == list.end()) list.push_back(source);
}

void API::DisableIgnoreBackend(EIgnoreBackendSource source) {
    auto& list = settings().ignoreBackendSources;
    list.erase(std::remove(list.begin(), list.end(), source), list.end());
}

// Evaluated for each request, so a new remote stage applies from the next one. The stage matters
// only when its key equals the build key; then "Staging" selects the staging origin, while an
// unknown value such as "staging" in lower case logs a warning and selects production.
std::string API::GetURLBase() {
    auto& neighbours = Neighbours();
    Nullable<std::string> stageKey = neighbours.serverAPIStageKey();
    if (stageKey == BuildKey()) {
        Nullable<std::string> stage = neighbours.serverAPIStage();
        if (stage == "Staging") return DEV_URL();
        if (stage == "Production") return PROD_URL();
        BackendLink::Log(LogLevel::Warning,
                         "Server API Stage is set to " + stage.value_or("") + ", unexpected value.");
        return PROD_URL();
    }
    return PROD_URL();
}

void API::RequireLogin() {
    if (!AccessToken) throw std::runtime_error("Not Login");
}

void API::ResetForTests() {
    AccessToken.reset();
    SK.reset();
    settings().gameVersion.reset();
    settings().buildKey.reset();
    settings().ignoreBackendSources.clear();
    APIData::serverlessGameStartResult.reset();
}

loom::http::Request& APIHelper::AddAuthorizationHeader(loom::http::Request& request) {
    if (API::AccessToken && !API::AccessToken->empty()) request.SetHeader("Authorization", *API::AccessToken);
    return request;
}

namespace detail {

// Returns a mutable reference: the pipeline reads it for each request, so a changed value applies
// to the requests built afterwards.
Timeouts& RequestTimeouts() {
    static Timeouts timeouts;
    return timeouts;
}

// Parsing is done without exceptions, so text that is not JSON cannot make logging fail. Masked
// JSON is written out again on one line: {"user":{"token":"x"}} gives
// {"user":{"token":"[redacted]"}}.
std::string ForLog(const std::string& text, const RequestOptions& options) {
    if (options.credentials) return "(not logged: carries credentials)";
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return text;
    MaskSecrets(parsed);
    // The replace handler substitutes invalid UTF-8, where the default one would throw.
    return parsed.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Called by the Fetch that returns a record, for failures of the request, of the text fix-up and
// of the parsing alike. It rethrows internally only to reach the message; the caller rethrows to
// its own caller.
void LogFetchFailure(const std::exception_ptr& failure, const std::string& url, const std::string& method,
                     const std::string& body, const std::string& traceUrlId, const RequestOptions& options) {
    std::string message;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        // A failure's text may quote the answer, which is as secret as the body.
        if (options.credentials) {
            message = "(not logged: carries credentials)";
        } else {
            BackendLink::LogException(e, LogCategory::API);
            message = e.what();
        }
    } catch (...) {
        message = "unknown exception";
    }
    BackendLink::Log(LogLevel::Error, "API.Fetch: Error! [Debug Info] url: " + url + ", method: " + method +
                                          ", body: " + ForLog(body, options) + ", traceUrlId: " + traceUrlId +
                                          ", exception.Message: " + message);
}

}  // namespace detail

// The parameters are taken by value because the coroutine outlives the call: references to a
// caller's temporaries could dangle once it suspends.
loom::Task<API::GetHttpResponseMessageAsyncResult> API::GetHttpResponseMessageAsync(
    std::string url, std::string method, std::string body, std::string traceUrlId, std::string accessToken,
    RequestOptions options) {
    // A given traceUrlId stands in for the url in the span's name, while the request itself still
    // goes to url.
    detail::RequestSpan span(method + " " + (traceUrlId.empty() ? url : traceUrlId));
    BackendLink::PublishAPICallStart(url);
    // Plain concatenation with no separator added, so url must start with its own slash, as
    // "/game/join_ticket" does.
    std::string fullUrl = GetURLBase() + url;
    BackendLink::Log(LogLevel::Verbose, "Fetching API: " + fullUrl + ", Method: " + method +
                                            ", Body: " + detail::ForLog(body, options));
    auto started = std::chrono::steady_clock::now();
    BackendLink::PublishAPICallLoading(url);

    loom::http::Request request;
    request.url = fullUrl;
    request.method = MapMethod(method);
    // A token passed by the caller wins over the stored one. The stored guest placeholder is no
    // real credential, so with it the request goes out without the header.
    if (!accessToken.empty()) {
        request.SetHeader("Authorization", accessToken);
    } else if (AccessToken && !AccessToken->empty() && *AccessToken != PlaceholderGrant) {
        request.SetHeader("Authorization", *AccessToken);
    }
    request.SetHeader("game-version", GameVersion().value_or(""));
    request.SetHeader("build-key", BuildKey().value_or(""));
    if (!body.empty()) {
        request.SetHeader("content-type", "application/json");
        request.body = body;
    }
    request.timeout = detail::RequestTimeouts().request;
    request.connectTimeout = detail::RequestTimeouts().connect;

    loom::http::Result result;
    std::exception_ptr sendFailure;
    try {
        // The request is moved away here; later log lines use fullUrl, method and body, which stay
        // intact.
        auto sending = loom::http::Client::Shared().SendAsync(std::move(request));
        result = co_await sending;
    } catch (...) {
        sendFailure = std::current_exception();
    }
    // This branch handles a send that threw. A send that finished without any response, such as a
    // time-out, is handled further down.
    if (sendFailure) {
        span.Finish(sendFailure);
        BackendLink::PublishAPICallEnd(url);
        std::string message = "unknown exception";
        try {
            std::rethrow_exception(sendFailure);
        } catch (const std::exception& e) {
            BackendLink::LogException(e, LogCategory::NoCategory);
            message = e.what();
        } catch (...) {
        }
        BackendLink::Log(LogLevel::Error,
                         "API.GetHttpResponseMessageAsync: Request failed to send: " + message);
        // Passes on the original exception with its type, not wrapped in an APIException.
        std::rethrow_exception(sendFailure);
    }

    // The thrown path has published its own end event, so listeners get one end per finished send,
    // even when the status is an error.
    BackendLink::PublishAPICallEnd(url);
    auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (!result.response) {
        // The caller's text is the same for every kind of no answer; the log
        // tells a time-out from a refused or dropped connection.
        BackendLink::Log(LogLevel::Error, std::string("API.GetHttpResponseMessageAsync: no response, ") +
                                              loom::http::ToString(result.state) + ": " + result.error +
                                              ", URI: " + fullUrl);
        span.Finish(loom::tracing::SpanStatus::UnknownError);
        throw APIException("API.GetHttpResponseMessageAsync: HTTPRequest response null, possibly DNS error.");
    }

    loom::http::Response response = std::move(*result.response);
    // A copy, so that the result can carry both responseText and an intact response.body.
    std::string text = response.body;
    BackendLink::Log(LogLevel::Verbose, "API Result: " + std::to_string(response.statusCode) + " in " +
                                            std::to_string(elapsed.count()) + " ms, URI: " + fullUrl);
    BackendLink::Log(LogLevel::Verbose,
                     "API Response: " + detail::ForLog(text, options) + ", URI: " + fullUrl);
    if (IsSuccess(response.statusCode)) {
        span.Finish();
        co_return GetHttpResponseMessageAsyncResult{std::move(text), std::move(response)};
    }

    BackendLink::Log(LogLevel::Error,
                     std::string("Request Error: ") + "State=" + loom::http::ToString(result.state) + ", " +
                         "StatusCode=" + std::to_string(response.statusCode) + ", " + "RequestMessage=" +
                         detail::ForLog(body, options) + ", responseText=" + detail::ForLog(text, options));
    // An empty error body still tells the player what went wrong.
    auto error = std::make_exception_ptr(APIException(text.empty() ? response.StatusText() : text));
    // The exception's text may be the answer itself, so with credentials the span gets only a
    // status.
    if (options.credentials) {
        span.Finish(loom::tracing::SpanStatus::InternalError);
    } else {
        span.Finish(error);
    }
    std::rethrow_exception(error);
}

// For calls whose answer does not matter: the body is dropped, but a bad status still throws. In
// ignore mode the callback, which may be empty, runs and nothing is sent.
loom::Task<void> API::Fetch(std::string url, std::string method, std::string body,
                            std::function<void()> onIgnoreBackend, std::string traceUrlId,
                            std::string accessToken, RequestOptions options) {
    if (IgnoreBackend()) {
        if (onIgnoreBackend) onIgnoreBackend();
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto request = GetHttpResponseMessageAsync(url, method, body, traceUrlId, accessToken, options);
        co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        std::string message = "unknown exception";
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            message = options.credentials ? "(not logged: carries credentials)" : e.what();
        } catch (...) {
        }
        BackendLink::Log(LogLevel::Error, "Error during HTTP request: " + message);
        std::rethrow_exception(failure);
    }
}

// Meant as the validateResponseText hook, which runs before the text is parsed into records. It
// works on the raw text, so a matching key is changed at any depth, and objects with members are
// left alone.
std::string API::ValidateInventoryResponseText(std::string json) {
    BackendLink::Log(LogLevel::Verbose, "Validating...: " + json);
    static const char* const keys[] = {"inventory", "backpack", "toolbar", "building"};
    auto replaceAll = [&](const std::string& from, const std::string& to) {
        // The search resumes behind the replacement, so it ends even though the text can grow:
        // "toolbar":{} has 12 characters and becomes "toolbar": [] with 13.
        for (size_t at = json.find(from); at != std::string::npos; at = json.find(from, at + to.size())) {
            json.replace(at, from.size(), to);
        }
    };
    for (const char* key : keys)
        replaceAll("\"" + std::string(key) + "\": {}", "\"" + std::string(key) + "\": []");
    for (const char* key : keys)
        replaceAll("\"" + std::string(key) + "\":{}", "\"" + std::string(key) + "\": []");
    BackendLink::Log(LogLevel::Verbose, "Validated!: " + json);
    return json;
}

}  // namespace Quillmoor::APIs
