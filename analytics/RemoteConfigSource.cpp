/*
 * Picks the device's configuration source once and delivers its values through callbacks. The
 * in-memory source queues its answers with PostToMain, while the URL source sends a request and
 * turns the response into a FetchResult.
 */
#include "analytics/RemoteConfigSource.h"

#include <cstdlib>

#include "analytics/AnalyticsDevice.h"
#include "analytics/AnalyticsSink.h"
#include "platform/engine/Log.h"
#include "platform/http/HttpClient.h"

namespace Quillmoor::Analytics {

namespace {
// Without a running engine the action is dropped, so its callback never runs.
void PostToMain(std::function<void()> action) {
    if (auto* engine = loom::Engine::CurrentOrNull()) engine->Post(std::move(action));
}
}  // namespace

// The choice is remembered in sourceChosen and not read from the pointer, so a null source set
// through SetCurrent stays null and the environment is not consulted again.
std::shared_ptr<RemoteConfigSource> RemoteConfigSource::Current() {
    auto* device = AnalyticsDevice::Find(true);
    if (!device) return nullptr;
    if (!device->sourceChosen) {
        device->sourceChosen = true;
        const char* url = std::getenv("QUILLMOOR_REMOTE_CONFIG_URL");
        if (url && *url && IsAllowedServiceUrl(url)) {
            device->remoteConfig = std::make_shared<UrlRemoteConfig>(url);
        } else {
            if (url && *url) {
                loom::Log::Error(
                    "Analytics: the remote configuration address must be https (plain http only to "
                    "127.0.0.1); using none");
            }
            device->remoteConfig = std::make_shared<InMemoryRemoteConfig>();
        }
    }
    return device->remoteConfig;
}

void RemoteConfigSource::SetCurrent(std::shared_ptr<RemoteConfigSource> source) {
    if (auto* device = AnalyticsDevice::Find(true)) {
        device->sourceChosen = true;
        device->remoteConfig = std::move(source);
    }
}

// The result is filled now and delivered later: a SetValues between the two does not change what
// this fetch hands over.
void InMemoryRemoteConfig::Fetch(std::function<void(FetchResult)> done) {
    FetchResult result;
    result.success = !failure_;
    result.status = failure_.value_or("Success");
    if (result.success) result.values = values_;
    PostToMain([done = std::move(done), result = std::move(result)] { done(result); });
}

// Listener and values are copied into the queued action, so a listener detached before the next
// frame still gets this update. The empty error marks it as a success.
void InMemoryRemoteConfig::PushUpdate() {
    if (!listener_) return;
    PostToMain([listener = listener_, values = values_] { listener("", values); });
}

void InMemoryRemoteConfig::PushError(std::string error) {
    if (!listener_) return;
    PostToMain([listener = listener_, error = std::move(error)] { listener(error, Values::object()); });
}

// The callback holds only done, not the source, so it does not need the source to be alive when
// the response arrives.
void UrlRemoteConfig::Fetch(std::function<void(FetchResult)> done) {
    loom::http::Request request;
    request.url = url_;
    loom::http::Client::Shared().Send(
        std::move(request), [done = std::move(done)](loom::http::Result result) {
            FetchResult out;
            if (!result.response) {
                out.status = loom::http::ToString(result.state);
            } else if (result.response->statusCode < 200 || result.response->statusCode >= 300) {
                // Any status outside 200 to 299 fails under its number, such as "HTTP 404".
                out.status = "HTTP " + std::to_string(result.response->statusCode);
            } else if (result.response->body.size() > kMaxDocumentBytes) {
                out.status = "DocumentTooLarge";
            } else {
                // With exceptions switched off, bad text gives a discarded value, which is not an
                // object. An empty body and a valid array such as [1] therefore both end as
                // MalformedDocument.
                auto document = nlohmann::json::parse(result.response->body, nullptr, false);
                if (document.is_object()) {
                    out.success = true;
                    out.status = "Success";
                    out.values = std::move(document);
                } else {
                    out.status = "MalformedDocument";
                }
            }
            done(std::move(out));
        });
}

}  // namespace Quillmoor::Analytics
