/*
 * Turns provider calls into AnalyticsCall records for AnalyticsSinks::Write, and remote
 * configuration into hub events. Configuration arrives through a fetch and then a live listener,
 * is kept in activated_, and is published from there by UpdateRemoteConfig. The static
 * ForceLogEvent functions need no instance and check no initialisation. State shared beyond one
 * component sits on AnalyticsDevice: whether the JSON service was activated, and which activation
 * provider is the one in use.
 */
#include "analytics/AnalyticsProviders.h"

#include <cstdlib>
#include <limits>

#include "analytics/AnalyticsDevice.h"
#include "analytics/events/RemoteConfigEvents.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Analytics {

namespace {
AnalyticsCall Event(const char* adapter, const std::string& key) {
    return AnalyticsCall::Make(adapter, "event", key);
}

// Remote values of the wrong type count as absent.
int64_t ReadInt64(const RemoteConfigSource::Values& values, const char* key) {
    auto it = values.find(key);
    if (it == values.end() || !it->is_number_integer()) return 0;
    // is_number_integer also accepts unsigned values, and get converts them without a range check:
    // 9223372036854775808 would come out negative, so anything above the int64_t maximum reads as
    // 0, like an absent key.
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
        return 0;
    return it->get<int64_t>();
}
bool ReadBool(const RemoteConfigSource::Values& values, const char* key, bool fallback) {
    auto it = values.find(key);
    return it != values.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
std::string ReadText(const RemoteConfigSource::Values& values, const char* key, const char* fallback) {
    auto it = values.find(key);
    return it != values.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}
}  // namespace

// ---- ParameterAnalyticsProvider ----

void ParameterAnalyticsProvider::EarlyInitAnalytics() {
    // SetUserProperty refuses to send while this is false. Setting it to true below does not wait
    // for the fetch, so an initialised provider may still have no configuration.
    initialized_ = false;
    // This platform has no service dependencies to resolve, so the check
    // passes at once; the configuration fetch carries on in the background.
    source_ = RemoteConfigSource::Current();
    FetchRemoteConfig();
    if (auto* hub = Hub()) {
        _tokenList.push_back(hub->Subscribe<SetUserPropertyEvent>(
            [this](SetUserPropertyEvent& e) { SetUserProperty(e.Name, e.Property); }));
    }
    initialized_ = true;
}

// Pending callbacks hold a weak reference to alive_: the false value stops them between this call
// and the destructor, the expired pointer afterwards. Unsubscribing is needed because the hub
// handler uses this without such a check.
void ParameterAnalyticsProvider::OnDestroy() {
    *alive_ = false;
    if (source_) source_->SetUpdateListener({});
    if (auto* hub = Hub()) hub->Unsubscribe(_tokenList);
}

void ParameterAnalyticsProvider::ForceLogEvent(const std::string& eventKey) {
    AnalyticsSinks::Write(Event(kAdapter, eventKey));
    AnalyticsUtilities::Parameter::DebugLogEvent(eventKey);
}

void ParameterAnalyticsProvider::ForceLogEvent(const std::string& eventKey, const std::string& parameterKey,
                                               const std::string& parameterValue) {
    AnalyticsCall call = Event(kAdapter, eventKey);
    call.parameters.push_back({parameterKey, parameterValue});
    AnalyticsSinks::Write(call);
    AnalyticsUtilities::Parameter::DebugLogEvent(eventKey, call.parameters);
}

void ParameterAnalyticsProvider::Send(const std::string& eventKey) const {
    AnalyticsSinks::Write(Event(kAdapter, eventKey));
}

void ParameterAnalyticsProvider::Send(const std::string& eventKey,
                                      const std::vector<AnalyticsParam>& parameters) const {
    AnalyticsCall call = Event(kAdapter, eventKey);
    call.parameters = parameters;
    AnalyticsSinks::Write(call);
}

void ParameterAnalyticsProvider::SetUserProperty(const std::string& name, const std::string& property) {
    const std::string prefix = "ParameterAnalyticsProvider.SetUserProperty: ";
    if (!initialized_) {
        Logger::LogError(
            prefix +
                "ParameterAnalyticsProvider is not initialized. Therefore, doesn't SetUserProperty "
                "name: " +
                name + ", property: " + property,
            ELogCategory::Analytics);
        return;
    }
    if (name.empty()) {
        Logger::LogError(prefix + "name is null or empty.", ELogCategory::Analytics);
        return;
    }
    if (property.empty()) {
        Logger::LogError(prefix + "property is null or empty.", ELogCategory::Analytics);
        return;
    }
    // Unlike the two checks above, this one does not return: the property is still sent after the
    // error line.
    if (name.size() >= 25)
        Logger::LogError(prefix + "property name exceeds 25 characters.", ELogCategory::Analytics);
    AnalyticsCall call = AnalyticsCall::Make(kAdapter, "user_property", name);
    call.value = property;
    AnalyticsSinks::Write(call);
}

void ParameterAnalyticsProvider::FetchRemoteConfig() {
    if (!source_) return;
    loom::Log::Warning("Fetching remote configuration...");
    // A weak copy, because a shared one held by the callback would keep the flag alive, and
    // expired() could never report a deleted provider.
    std::weak_ptr<bool> alive = alive_;
    source_->Fetch([this, alive](RemoteConfigSource::FetchResult result) {
        if (alive.expired() || !*alive.lock()) return;
        FetchCompleted(result);
        // Set after a failed fetch too, so a live update can still deliver a configuration. After
        // OnDestroy the check above returns first, which keeps a late result from installing the
        // listener again.
        source_->SetUpdateListener(
            [this, alive](const std::string& error, const RemoteConfigSource::Values& v) {
                if (alive.expired() || !*alive.lock()) return;
                ConfigUpdateListenerEventHandler(error, v);
            });
    });
}

void ParameterAnalyticsProvider::FetchCompleted(const RemoteConfigSource::FetchResult& result) {
    // A failure leaves activated_ as it was and publishes nothing.
    if (!result.success) {
        loom::Log::Error("FetchCompleted was unsuccessful\nLastFetchStatus: " + result.status);
        return;
    }
    // Values that are not an object count as an empty configuration, so the fallbacks are
    // published: maintenance off, stage Production.
    activated_ = result.values.is_object() ? result.values : RemoteConfigSource::Values::object();
    UpdateRemoteConfig();
}

void ParameterAnalyticsProvider::ConfigUpdateListenerEventHandler(const std::string& error,
                                                                  const RemoteConfigSource::Values& values) {
    if (!error.empty()) {
        loom::Log::Info("Error occurred while listening: " + error);
        return;
    }
    // Replaces the whole set instead of merging, so a key left out of this update falls back to
    // its default even if the fetch had delivered it.
    activated_ = values.is_object() ? values : RemoteConfigSource::Values::object();
    UpdateRemoteConfig();
}

void ParameterAnalyticsProvider::UpdateRemoteConfig() {
    auto* hub = Hub();
    if (!hub) return;
    const int64_t endTime = ReadInt64(activated_, "config_server_maintenance_endTime");
    // A missing, wrongly typed, zero or negative end time publishes nothing, so it does not
    // overwrite one published earlier. A valid one goes out ahead of the maintenance mode.
    if (endTime > 0) hub->Publish(ServerMaintenanceEndTimeUpdatedEvent(endTime));
    hub->Publish(
        ServerMaintenanceModeUpdatedEvent{ReadBool(activated_, "config_server_maintenance_status", false)});
    hub->Publish(ServerAPIStageUpdatedEvent{ReadText(activated_, "config_server_api_stage", "Production"),
                                            ReadText(activated_, "config_server_api_stage_key", "__KEY__")});
    hub->Publish(
        AnnouncementTickerMessageJSONUpdatedEvent(ReadText(activated_, "announcement_ticker_message", "")));
}

// ---- JsonAnalyticsProvider ----

bool JsonAnalyticsProvider::IsFirstLaunch() {
    // Answers and marks in one step: the first call stores 1 and returns true, and later calls
    // return false while that preference is kept. A second call during one activation would
    // therefore give the wrong answer.
    if (loom::PlayerPrefs::GetInt("FirstTimeOpen", 0) == 1) return false;
    loom::PlayerPrefs::SetInt("FirstTimeOpen", 1);
    return true;
}

void JsonAnalyticsProvider::SuperEarlyIndependentInitAnalytic() {
    auto* device = AnalyticsDevice::Find(true);
    if (!device) return;
    // The key only authenticates a real service; a malformed one is refused
    // the way a service would refuse it, and never written anywhere.
    const char* key = std::getenv("QUILLMOOR_ANALYTICS_APP_KEY");
    if (key && *key) Logger::RegisterSecret(key);
    // An unset or empty key skips this check and activation goes on. A set key of another length,
    // such as 35, stops here before IsFirstLaunch runs, so the first-launch mark is not used up.
    if (key && *key && std::string_view(key).size() != 36) {
        loom::Log::Error(
            "JsonAnalyticsProvider initialization error: (the application key is not a 36-character "
            "UUID)");
        device->jsonProviderInitialized = false;
        return;
    }
    AnalyticsCall call = AnalyticsCall::Make(kAdapter, "activate");
    // Inverted: a fresh install sends false, a later launch true.
    call.firstActivationAsUpdate = !IsFirstLaunch();
    AnalyticsSinks::Write(call);
    device->jsonProviderInitialized = true;
}

bool JsonAnalyticsProvider::StaticIsInitializedSuccessfully() {
    auto* device = AnalyticsDevice::Find(false);
    return device && device->jsonProviderInitialized;
}

void JsonAnalyticsProvider::ForceLogEvent(const std::string& eventKey) {
    AnalyticsSinks::Write(Event(kAdapter, eventKey));
    AnalyticsUtilities::Json::DebugLogEvent(eventKey);
}

void JsonAnalyticsProvider::ForceLogEvent(const std::string& eventKey, const std::string& parameterKey,
                                          const std::string& parameterValue) {
    nlohmann::ordered_json data;
    data[parameterKey] = parameterValue;
    AnalyticsCall call = Event(kAdapter, eventKey);
    // The pair becomes an object with a text value: level and 3 give {"level":"3"}. Setting json
    // here also makes the dereference below valid.
    call.json = GetJsonFormat(data);
    AnalyticsSinks::Write(call);
    AnalyticsUtilities::Json::DebugLogEvent(eventKey, *call.json);
}

void JsonAnalyticsProvider::Report(const std::string& eventKey) const {
    AnalyticsSinks::Write(Event(kAdapter, eventKey));
}

void JsonAnalyticsProvider::Report(const std::string& eventKey, const nlohmann::ordered_json& values) const {
    AnalyticsCall call = Event(kAdapter, eventKey);
    call.json = GetJsonFormat(values);
    AnalyticsSinks::Write(call);
}

std::string JsonAnalyticsProvider::GetJsonFormat(const nlohmann::ordered_json& data) {
    // Indent -1 keeps the text on one line, false leaves non-ASCII characters unescaped, and the
    // replace handler swaps invalid UTF-8 for U+FFFD where the default handler would throw.
    return data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ---- ActivationAnalyticsProvider ----

void ActivationAnalyticsProvider::Awake() {
    auto* device = AnalyticsDevice::Find(true);
    // The first provider registered on the device stays; a later one destroys its whole object,
    // including the other components on it.
    if (device && device->activationProvider && device->activationProvider != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    if (device) device->activationProvider = this;
    loom::GameObject::DontDestroyOnLoad(gameObject()->transform()->root()->gameObject());
}

void ActivationAnalyticsProvider::OnDestroy() {
    auto* device = AnalyticsDevice::Find(false);
    // The comparison matters for a duplicate destroyed by Awake: without it, the provider still in
    // use would be unregistered.
    if (device && device->activationProvider == this) device->activationProvider = nullptr;
}

void ActivationAnalyticsProvider::EarlyInitAnalytics() {
    // The service initialises at once here, so its callback runs straight away.
    InitCallback();
}

void ActivationAnalyticsProvider::InitCallback() {
    AnalyticsSinks::Write(AnalyticsCall::Make(kAdapter, "activate_app"));
    loom::Log::Info("ActivationAnalyticsProvider: correctly initialized");
    initialized_ = true;
}

}  // namespace Quillmoor::Analytics
