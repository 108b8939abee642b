/*
 * Sends one GET through the shared client and folds the outcomes into a FetchResult, so callers
 * test ok and read error instead of catching HTTP states.
 */
#include "platform/content/Downloader.h"

#include "platform/http/HttpClient.h"

namespace loom::content {

Task<FetchResult> Fetch(std::string url, std::chrono::milliseconds timeout) {
    http::Request request;
    request.url = std::move(url);
    request.timeout = timeout;
    request.connectTimeout = std::chrono::milliseconds(10000);
    auto sending = http::Client::Shared().SendAsync(std::move(request));
    http::Result result = co_await sending;
    FetchResult r;
    if (result.state != http::RequestState::Done || !result.response) {
        // The state's name stands in when the client gave no message, and status stays 0.
        r.error = result.error.empty() ? std::string(http::ToString(result.state)) : result.error;
        co_return r;
    }
    r.status = result.response->statusCode;
    // A 404 keeps its status but drops its body.
    if (r.status < 200 || r.status >= 300) {
        r.error = "the server answered with status " + std::to_string(r.status);
        co_return r;
    }
    r.ok = true;
    r.body = std::move(result.response->body);
    co_return r;
}

}  // namespace loom::content
