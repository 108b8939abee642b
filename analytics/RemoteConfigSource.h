#pragma once
// Where the first provider's remote configuration comes from. A source hands
// back a JSON object of values; every completion runs on the main thread in a
// later frame. Readers treat the values as untrusted: a value of the wrong
// type counts as absent.
//
// - QUILLMOOR_REMOTE_CONFIG_URL: a JSON document fetched from there (https,
//   or plain http to 127.0.0.1), at most kMaxDocumentBytes; no live updates.
// - otherwise an in-memory source, empty unless a test pushes values: its
//   fetch succeeds with what it holds.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Quillmoor::Analytics {

class RemoteConfigSource {
public:
    using Values = nlohmann::json;
    struct FetchResult {
        bool success = false;
        std::string status;  // the failure's name
        Values values = Values::object();
    };
    // A live update: an empty error with the new values, or the error's name.
    using UpdateListener = std::function<void(const std::string& error, const Values& values)>;

    virtual ~RemoteConfigSource() = default;
    virtual void Fetch(std::function<void(FetchResult)> done) = 0;
    // Replaces the listener; an empty one detaches it.
    virtual void SetUpdateListener(UpdateListener listener) = 0;

    // The device's source, chosen from the environment on first use; null
    // without a running engine.
    static std::shared_ptr<RemoteConfigSource> Current();
    static void SetCurrent(std::shared_ptr<RemoteConfigSource> source);
};

class InMemoryRemoteConfig : public RemoteConfigSource {
public:
    void Fetch(std::function<void(FetchResult)> done) override;
    void SetUpdateListener(UpdateListener listener) override { listener_ = std::move(listener); }

    void SetValues(Values values) { values_ = std::move(values); }
    // Later fetches fail with this status name; none: they succeed again.
    void FailFetches(std::optional<std::string> status) { failure_ = std::move(status); }
    // A live update with the held values, or with an error, delivered in the
    // next frame.
    void PushUpdate();
    void PushError(std::string error);
    bool HasListener() const { return static_cast<bool>(listener_); }

private:
    Values values_ = Values::object();
    std::optional<std::string> failure_;
    UpdateListener listener_;
};

class UrlRemoteConfig : public RemoteConfigSource {
public:
    static constexpr size_t kMaxDocumentBytes = 64 * 1024;
    explicit UrlRemoteConfig(std::string url) : url_(std::move(url)) {}
    void Fetch(std::function<void(FetchResult)> done) override;
    void SetUpdateListener(UpdateListener) override {}

private:
    std::string url_;
};

}  // namespace Quillmoor::Analytics
