// The remote configuration events whose constructors compute a display text.

#include "analytics/events/RemoteConfigEvents.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "core/localization/LocalizationData.h"
#include "core/util/TimeHelper.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

AnnouncementTickerMessageJSONUpdatedEvent::AnnouncementTickerMessageJSONUpdatedEvent(
    const std::string& json) {
    if (json.empty()) {
        loom::Log::Error("AnnouncementTickerMessageJSONUpdatedEvent JSON is empty or null!");
        return;
    }
    try {
        // The remote value is untrusted: a member of the wrong type counts as absent.
        const auto document = nlohmann::json::parse(json);
        AnnouncementTickerMessage message;
        if (document.is_object()) {
            if (auto it = document.find("key"); it != document.end() && it->is_string()) {
                message.key = it->get<std::string>();
            }
            if (auto it = document.find("target_timestamp");
                it != document.end() && it->is_number_integer()) {
                message.target_timestamp = it->get<int64_t>();
            }
        }
        if (message.target_timestamp < 0) message.target_timestamp = 0;  // long past; never scaled
        if (message.key.empty() || message.target_timestamp == 0) {
            loom::Log::Error(
                "AnnouncementTickerMessageJSONUpdatedEvent AnnouncementTickerMessage null error. Please "
                "check again.");
            return;
        }
        const TimeResult left = TimeHelper::CalculateTimeDifference(
            TimeHelper::GetCurrentUnixTimeStampMiliseconds(), message.target_timestamp);
        // The whole minutes left in total: a target 2 h 0 min 30 s ahead shows 120.
        const int64_t minutes = int64_t{left.Days} * 24 * 60 + int64_t{left.Hours} * 60 + left.Minutes;
        if (left.IsExpired || minutes < 1) {
            loom::Log::Error(
                "AnnouncementTickerMessageJSONUpdatedEvent AnnouncementTickerMessage minutes should be more "
                "than 0.");
            return;
        }
        ResultMessage =
            Localization::LocalizationData::GetLocaleString("UILocalization", message.key, minutes);
    } catch (const std::exception& e) {
        loom::Log::Error(std::string("AnnouncementTickerMessageJSONUpdatedEvent: ") + e.what());
        ResultMessage.clear();
    }
}

ServerMaintenanceEndTimeUpdatedEvent::ServerMaintenanceEndTimeUpdatedEvent(int64_t timestamp) {
    // Seconds up to the last second of the year 9999, milliseconds above; a
    // negative stamp lies in the past and a later one than the year 9999 is
    // held there, so no value of the remote document overflows.
    constexpr int64_t kLastMillisecond = TimeHelper::kFirstMillisecondTimestamp * 1000 - 1;
    int64_t milliseconds = timestamp < TimeHelper::kFirstMillisecondTimestamp ? timestamp * 1000 : timestamp;
    if (timestamp < 0) milliseconds = 0;
    if (milliseconds > kLastMillisecond) milliseconds = kLastMillisecond;
    const std::string soon = Localization::LocalizationData::GetLocaleString("PopupText", "SoonText");
    if (milliseconds < TimeHelper::GetCurrentUnixTimeStampMiliseconds()) {
        ResultMessage = soon;
    } else {
        const DateTime endTime = TimeHelper::UnixTimeStampToDateTime(static_cast<double>(milliseconds));
        const std::string localTime =
            Localization::LocalizationData::GetLocaleString("PopupText", "LocalTimeText");
        ResultMessage = loom::Format("{0:yyyy/MM/dd HH:mm} ({1})", endTime, localTime);
    }
    loom::Log::Info("ServerMaintenanceEndTimeUpdatedEvent.ResultMessage: " + ResultMessage);
}

}  // namespace Quillmoor
