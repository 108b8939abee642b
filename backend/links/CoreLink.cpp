/*
 * Forwards the backend's log lines to the logger and its notices to the message hub, translating
 * the link's own enums so that callers need neither header. Nothing is kept here between calls.
 */
#include "backend/links/CoreLink.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/services/Logger.h"

namespace Quillmoor::BackendLink {

namespace {
// Any category other than API falls back to none, so a new one needs its own case here.
ELogCategory CategoryOf(LogCategory category) {
    return category == LogCategory::API ? ELogCategory::API : ELogCategory::NoCategory;
}

template <class T>
void Publish(T message) {
    // The hub is looked up at each call. Without one the event is dropped, not queued, so a hub
    // created later won't receive it.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(message);
}
}  // namespace

void Log(LogLevel level, std::string_view message, LogCategory category) {
    switch (level) {
        case LogLevel::Verbose:
            Logger::Log(message, CategoryOf(category));
            break;
        case LogLevel::Warning:
            Logger::LogWarning(message, CategoryOf(category));
            break;
        case LogLevel::Error:
            Logger::LogError(message, CategoryOf(category));
            break;
    }
}

void LogException(const std::exception& e, LogCategory category) {
    Logger::LogException(e, CategoryOf(category));
}

void RegisterSecret(std::string_view secret) {
    Logger::RegisterSecret(secret);
}

void PublishAPICallStart(const std::string& path) {
    Publish(APICallStartEvent{path});
}
void PublishAPICallLoading(const std::string& path) {
    Publish(APICallLoadingEvent{path});
}
void PublishAPICallEnd(const std::string& path) {
    Publish(APICallEndEvent{path});
}
void PublishUpdateCurrency() {
    Publish(UpdateCurrencyEvent{});
}
void PublishUpdateEnergy() {
    Publish(UpdateEnergyEvent{});
}

}  // namespace Quillmoor::BackendLink
