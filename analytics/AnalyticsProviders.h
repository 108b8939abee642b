#pragma once
// The three analytics providers, each a scene component among the manager's
// objects and each writing through its own adapter into the device's sink:
//
// - ParameterAnalyticsProvider: events with typed parameter lists and user
//   properties; also the source of the remote configuration, which it fetches,
//   activates, follows live and publishes as hub events.
// - JsonAnalyticsProvider: events with a JSON object of values and the
//   player's profile id; activated once at start-up.
// - ActivationAnalyticsProvider: initialisation and activation only; no event
//   reaches it.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsSink.h"
#include "analytics/RemoteConfigSource.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Component.h"

namespace Quillmoor::Analytics {

class IAnalyticsProvider {
public:
    virtual ~IAnalyticsProvider() = default;
    virtual void EarlyInitAnalytics() = 0;
    virtual void LateInitAnalytics() = 0;
    virtual void LogEvent(const AnalyticsEvent& analyticsEvent) = 0;
    virtual bool IsInitializedSuccessfully() const = 0;
    // The neutral name that log lines use.
    virtual const char* ProviderName() const = 0;
};

// The debug hooks every send calls afterwards; they write nothing.
struct AnalyticsUtilities {
    static constexpr bool isLog = false;
    struct Parameter {
        static void DebugLogEvent(const std::string&) {}
        static void DebugLogEvent(const std::string&, const std::vector<AnalyticsParam>&) {}
    };
    struct Json {
        static void DebugLogEvent(const std::string&) {}
        static void DebugLogEvent(const std::string&, const std::string&) {}
    };
    struct Activation {
        static void DebugLogEvent(const std::string&) {}
        static void DebugLogEvent(const std::string&, const std::string&) {}
    };
};

class ParameterAnalyticsProvider : public loom::Component, public IAnalyticsProvider {
public:
    LOOM_COMPONENT(ParameterAnalyticsProvider)
    static constexpr const char* kAdapter = "parameter";

    void EarlyInitAnalytics() override;
    void LateInitAnalytics() override {}
    void LogEvent(const AnalyticsEvent& analyticsEvent) override { analyticsEvent.LogAnalyticsEvent(*this); }
    bool IsInitializedSuccessfully() const override { return initialized_; }
    const char* ProviderName() const override { return "ParameterAnalyticsProvider"; }

    // The service calls the events make.
    static void ForceLogEvent(const std::string& eventKey);
    static void ForceLogEvent(const std::string& eventKey, const std::string& parameterKey,
                              const std::string& parameterValue);
    void Send(const std::string& eventKey) const;
    void Send(const std::string& eventKey, const std::vector<AnalyticsParam>& parameters) const;
    void SetUserProperty(const std::string& name, const std::string& property);

    // Remote configuration.
    void FetchRemoteConfig();
    void UpdateRemoteConfig();

protected:
    void OnDestroy() override;

private:
    void FetchCompleted(const RemoteConfigSource::FetchResult& result);
    void ConfigUpdateListenerEventHandler(const std::string& error, const RemoteConfigSource::Values& values);

    bool initialized_ = false;
    std::shared_ptr<RemoteConfigSource> source_;
    RemoteConfigSource::Values activated_ = RemoteConfigSource::Values::object();
    TokenList _tokenList;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class JsonAnalyticsProvider : public loom::Component, public IAnalyticsProvider {
public:
    LOOM_COMPONENT(JsonAnalyticsProvider)
    static constexpr const char* kAdapter = "json";

    // Activates the service once, before the first scene: the first launch
    // ever (no stored "FirstTimeOpen") activates it as a fresh install.
    // The application key is the setting QUILLMOOR_ANALYTICS_APP_KEY; it is
    // neither logged nor written to a sink.
    static void SuperEarlyIndependentInitAnalytic();
    static bool StaticIsInitializedSuccessfully();

    void EarlyInitAnalytics() override {}
    void LateInitAnalytics() override;
    void LogEvent(const AnalyticsEvent& analyticsEvent) override { analyticsEvent.LogAnalyticsEvent(*this); }
    bool IsInitializedSuccessfully() const override { return StaticIsInitializedSuccessfully(); }
    const char* ProviderName() const override { return "JsonAnalyticsProvider"; }

    static void ForceLogEvent(const std::string& eventKey);
    static void ForceLogEvent(const std::string& eventKey, const std::string& parameterKey,
                              const std::string& parameterValue);
    void Report(const std::string& eventKey) const;
    void Report(const std::string& eventKey, const nlohmann::ordered_json& values) const;
    // One compact JSON object, members in insertion order.
    static std::string GetJsonFormat(const nlohmann::ordered_json& data);

private:
    static bool IsFirstLaunch();
};

class ActivationAnalyticsProvider : public loom::Component, public IAnalyticsProvider {
public:
    LOOM_COMPONENT(ActivationAnalyticsProvider)
    static constexpr const char* kAdapter = "activation";

    void EarlyInitAnalytics() override;
    void LateInitAnalytics() override {}
    void LogEvent(const AnalyticsEvent& analyticsEvent) override { analyticsEvent.LogAnalyticsEvent(*this); }
    bool IsInitializedSuccessfully() const override { return initialized_; }
    const char* ProviderName() const override { return "ActivationAnalyticsProvider"; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void InitCallback();
    bool initialized_ = false;
};

}  // namespace Quillmoor::Analytics
