#pragma once
// Time zones by their IANA name ("Asia/Hong_Kong"), from the system's time
// zone database (/usr/share/zoneinfo, Debian package tzdata).

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/DateTime.h"

namespace loom {

class TimeZoneInfo {
public:
    // Nothing, with an error line naming it, for a zone the database lacks.
    static std::optional<TimeZoneInfo> FindSystemTimeZoneById(std::string_view id);
    static TimeZoneInfo Utc();
    // The system's zone; UTC when it cannot be determined.
    static TimeZoneInfo Local();

    const std::string& id() const { return id_; }
    // Offset from UTC in minutes at the given instant (daylight saving included).
    int GetUtcOffsetMinutes(const DateTime& instant) const;
    // The wall-clock time of this zone at `instant`.
    DateTime FromUtc(const DateTime& instant) const;
    static DateTime ConvertTime(const DateTime& instant, const TimeZoneInfo& zone) {
        return zone.FromUtc(instant);
    }

private:
    TimeZoneInfo(std::string id, const void* zone) : id_(std::move(id)), zone_(zone) {}
    std::string id_;
    const void* zone_ = nullptr;  // the database's zone; null is UTC
};

}  // namespace loom
