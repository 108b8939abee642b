#pragma once
// Hub events that carry the remote configuration to the analytics manager.

#include <cstdint>
#include <string>

#include "core/hub/EventType.h"

namespace Quillmoor {

struct ServerMaintenanceModeUpdatedEvent {
    QM_EVENT(ServerMaintenanceModeUpdatedEvent);
    bool IsServerInMaintenance = false;
};
// ResultMessage: the local end time "yyyy/MM/dd HH:mm (<local time text>)", or
// "SoonText" once it has passed. The stamp is Unix seconds or milliseconds.
struct ServerMaintenanceEndTimeUpdatedEvent {
    QM_EVENT(ServerMaintenanceEndTimeUpdatedEvent);
    ServerMaintenanceEndTimeUpdatedEvent() = default;
    explicit ServerMaintenanceEndTimeUpdatedEvent(int64_t timestamp);
    std::string ResultMessage;
};
struct ServerAPIStageUpdatedEvent {
    QM_EVENT(ServerAPIStageUpdatedEvent);
    std::string ServerAPIStage;
    std::string ServerAPIStageKey;
};
// ResultMessage: the ticker text of the "UILocalization" entry the JSON names,
// with the whole minutes left; empty (after an error line) when the JSON is
// missing, malformed or incomplete, or the target is less than a minute away.
struct AnnouncementTickerMessageJSONUpdatedEvent {
    QM_EVENT(AnnouncementTickerMessageJSONUpdatedEvent);
    // The JSON form of the remote announcement value; the time stamp is Unix
    // seconds or milliseconds.
    struct AnnouncementTickerMessage {
        std::string key;
        int64_t target_timestamp = 0;
    };
    AnnouncementTickerMessageJSONUpdatedEvent() = default;
    explicit AnnouncementTickerMessageJSONUpdatedEvent(const std::string& json);
    std::string ResultMessage;
};
struct TestDeviceIDUpdatedEvent {
    QM_EVENT(TestDeviceIDUpdatedEvent);
    std::string TestDeviceID;
};
struct IgnoreGameVersionCheckingModeUpdatedEvent {
    QM_EVENT(IgnoreGameVersionCheckingModeUpdatedEvent);
    bool IsIgnoreGameVersionChecking = false;
    std::string IgnoreGameVersionCheckingKey;
};

}  // namespace Quillmoor
