#pragma once
// Where the analytics providers' service calls go. The services themselves are
// not part of this system: each provider writes through an adapter into one
// sink per device, which the operator chooses:
//
// - QUILLMOOR_ANALYTICS_FILE: one JSON line per call appended to that file;
// - QUILLMOOR_ANALYTICS_URL: one POST per line, a bounded queue, one request
//   at a time; https only, plain http only to 127.0.0.1;
// - neither: calls go nowhere.
//
// Tests install a RecordingAnalyticsSink. A call carries only what the
// provider passed: no device id, address, token or build key is added.
//
// Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Quillmoor::Analytics {

// A typed parameter of the first adapter: text, integer or floating.
using AnalyticsValue = std::variant<std::string, int64_t, double>;
struct AnalyticsParam {
    std::string name;
    AnalyticsValue value;
    bool operator==(const AnalyticsParam&) const = default;
};

struct AnalyticsCall {
    std::string adapter;    // "parameter", "json" or "activation"
    std::string operation;  // "event", "user_property", "profile_id", "activate", "activate_app"
    std::string key;        // the event key or the user-property name
    std::vector<AnalyticsParam> parameters;
    std::optional<std::string> json;   // the JSON text of a "json" event
    std::optional<std::string> value;  // a user property's value or the profile id
    std::optional<bool> firstActivationAsUpdate;
    bool operator==(const AnalyticsCall&) const = default;

    static AnalyticsCall Make(std::string adapter, std::string operation, std::string key = {}) {
        AnalyticsCall call;
        call.adapter = std::move(adapter);
        call.operation = std::move(operation);
        call.key = std::move(key);
        return call;
    }
    // The call as one compact JSON object.
    std::string ToJsonLine() const;
};

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Write(const AnalyticsCall& call) = 0;
};

class RecordingAnalyticsSink : public AnalyticsSink {
public:
    void Write(const AnalyticsCall& call) override { calls.push_back(call); }
    // The calls of one adapter, in order.
    std::vector<AnalyticsCall> Of(const std::string& adapter) const;
    std::vector<AnalyticsCall> calls;
};

class FileAnalyticsSink : public AnalyticsSink {
public:
    explicit FileAnalyticsSink(std::string path) : path_(std::move(path)) {}
    void Write(const AnalyticsCall& call) override;

private:
    std::string path_;
    bool reported_ = false;
};

class HttpsAnalyticsSink : public AnalyticsSink, public std::enable_shared_from_this<HttpsAnalyticsSink> {
public:
    static constexpr size_t kMaxQueued = 256;
    // Null, after an error line, for a url that is neither https nor plain
    // http to 127.0.0.1.
    static std::shared_ptr<HttpsAnalyticsSink> Create(std::string url);
    explicit HttpsAnalyticsSink(std::string url) : url_(std::move(url)) {}

    // A line beyond the queue's bound is dropped with a warning.
    void Write(const AnalyticsCall& call) override;
    size_t Pending() const { return queue_.size() + (inFlight_ ? 1 : 0); }
    size_t Dropped() const { return dropped_; }

private:
    void SendNext();
    std::string url_;
    std::deque<std::string> queue_;
    bool inFlight_ = false;
    size_t dropped_ = 0;
};

// Whether `url` may carry analytics or configuration: https, or plain http to
// 127.0.0.1.
bool IsAllowedServiceUrl(const std::string& url);

struct AnalyticsSinks {
    // The device's sink, chosen from the environment on first use; null when
    // none is set or no engine runs.
    static AnalyticsSink* Current();
    // Replaces the device's sink (null: nowhere).
    static void Set(std::shared_ptr<AnalyticsSink> sink);
    static void Write(const AnalyticsCall& call);
};

}  // namespace Quillmoor::Analytics
