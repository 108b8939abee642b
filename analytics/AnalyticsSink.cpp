/*
 * Delivers provider calls to the one sink a device holds, which AnalyticsSinks picks on first use:
 * a file, or a queue of POST requests. The HTTP sink sends one line at a time and each result
 * starts the next, so lines leave in order. A line that fails is not retried.
 */
#include "analytics/AnalyticsSink.h"

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsDevice.h"
#include "platform/engine/Log.h"
#include "platform/http/HttpClient.h"

namespace Quillmoor::Analytics {

std::string AnalyticsCall::ToJsonLine() const {
    nlohmann::ordered_json line;
    line["adapter"] = adapter;
    line["call"] = operation;
    if (!key.empty()) line["key"] = key;
    if (!parameters.empty()) {
        // Use this reference only inside the block: ordered_json keeps its members in a vector, so
        // adding another member to line can move them.
        auto& list = line["parameters"] = nlohmann::ordered_json::array();
        for (const auto& p : parameters) {
            nlohmann::ordered_json entry;
            entry["name"] = p.name;
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    entry["type"] = std::is_same_v<V, std::string> ? "text"
                                    : std::is_same_v<V, int64_t>   ? "integer"
                                                                   : "floating";
                    entry["value"] = v;
                },
                p.value);
            list.push_back(std::move(entry));
        }
    }
    if (json) line["json"] = *json;
    if (value) line["value"] = *value;
    if (firstActivationAsUpdate) line["first_activation_as_update"] = *firstActivationAsUpdate;
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<AnalyticsCall> RecordingAnalyticsSink::Of(const std::string& adapter) const {
    std::vector<AnalyticsCall> out;
    for (const auto& c : calls) {
        if (c.adapter == adapter) out.push_back(c);
    }
    return out;
}

void FileAnalyticsSink::Write(const AnalyticsCall& call) {
    std::ofstream out(path_, std::ios::app);
    // The flush belongs to the condition so that a failed write shows up here and not when the
    // stream closes. reported_ is never reset, so a sink logs at most one such error.
    if (out << call.ToJsonLine() << '\n' << std::flush) return;
    if (!reported_) loom::Log::Error("Analytics: cannot append to the analytics file '" + path_ + "'");
    reported_ = true;
}

bool IsAllowedServiceUrl(const std::string& url) {
    if (url.starts_with("https://")) return url.size() > 8;
    const std::string local = "http://127.0.0.1";
    return url.starts_with(local) &&
           (url.size() == local.size() || url[local.size()] == ':' || url[local.size()] == '/');
}

std::shared_ptr<HttpsAnalyticsSink> HttpsAnalyticsSink::Create(std::string url) {
    if (!IsAllowedServiceUrl(url)) {
        loom::Log::Error(
            "Analytics: the analytics address must be https (plain http only to 127.0.0.1); "
            "nothing is sent");
        return nullptr;
    }
    return std::make_shared<HttpsAnalyticsSink>(std::move(url));
}

void HttpsAnalyticsSink::Write(const AnalyticsCall& call) {
    // Pending includes the request in flight: with 1 in flight and 255 queued, the next line is
    // dropped and the older ones stay.
    if (Pending() >= kMaxQueued) {
        if (dropped_++ == 0) loom::Log::Warning("Analytics: the analytics queue is full; dropping lines");
        return;
    }
    queue_.push_back(call.ToJsonLine());
    if (!inFlight_) SendNext();
}

void HttpsAnalyticsSink::SendNext() {
    // Without an engine the lines stay queued and inFlight_ stays false, so a later Write tries
    // again.
    if (queue_.empty() || !loom::Engine::CurrentOrNull()) return;
    loom::http::Request request;
    request.url = url_;
    request.method = loom::http::Method::Post;
    request.SetHeader("Content-Type", "application/json");
    request.body = std::move(queue_.front());
    queue_.pop_front();
    inFlight_ = true;
    // Weak, so a running request does not keep a replaced sink alive. The sink must be owned by a
    // shared_ptr: otherwise this is empty, the callback returns early and inFlight_ never clears.
    std::weak_ptr<HttpsAnalyticsSink> weak = weak_from_this();
    loom::http::Client::Shared().Send(std::move(request), [weak](loom::http::Result result) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before SendNext, which sets it again when it sends; clearing it afterwards would
        // hide the new request and let a second one run beside it.
        self->inFlight_ = false;
        const bool ok =
            result.response && result.response->statusCode >= 200 && result.response->statusCode < 300;
        if (!ok) {
            loom::Log::Warning(std::string("Analytics: an analytics line was not accepted (") +
                               (result.response ? std::to_string(result.response->statusCode)
                                                : loom::http::ToString(result.state)) +
                               ")");
        }
        self->SendNext();
    });
}

AnalyticsSink* AnalyticsSinks::Current() {
    auto* device = AnalyticsDevice::Find(true);
    if (!device) return nullptr;
    if (!device->sinkChosen) {
        // Kept apart from the sink pointer, so an unset or refused choice is final and the
        // environment is not read on each call. The file wins when both settings are present.
        device->sinkChosen = true;
        if (const char* file = std::getenv("QUILLMOOR_ANALYTICS_FILE"); file && *file) {
            device->sink = std::make_shared<FileAnalyticsSink>(file);
        } else if (const char* url = std::getenv("QUILLMOOR_ANALYTICS_URL"); url && *url) {
            device->sink = HttpsAnalyticsSink::Create(url);
        }
    }
    return device->sink.get();
}

void AnalyticsSinks::Set(std::shared_ptr<AnalyticsSink> sink) {
    if (auto* device = AnalyticsDevice::Find(true)) {
        // Marked for a null sink too, so Current does not go back to the environment.
        device->sinkChosen = true;
        device->sink = std::move(sink);
    }
}

void AnalyticsSinks::Write(const AnalyticsCall& call) {
    if (auto* sink = Current()) sink->Write(call);
}

}  // namespace Quillmoor::Analytics
