/*
 * Looks up time zones through the date library's tz database and turns instants into wall time.
 * The zone is kept as an untyped pointer that Zone() casts back, and a null pointer stands for
 * UTC, so UTC needs no database. FromUtc asks GetUtcOffsetMinutes for the offset and shifts the
 * wall time by it.
 */
#include "platform/engine/TimeZoneInfo.h"

#include <date/tz.h>
#include <chrono>

#include "platform/engine/Log.h"

namespace loom {

namespace {
const date::time_zone* Zone(const void* z) {
    return static_cast<const date::time_zone*>(z);
}
}  // namespace

std::optional<TimeZoneInfo> TimeZoneInfo::FindSystemTimeZoneById(std::string_view id) {
    if (id == "UTC" || id == "Etc/UTC") return Utc();
    try {
        const date::time_zone* zone = date::locate_zone(std::string(id));
        return TimeZoneInfo(std::string(id), zone);
    } catch (const std::exception& e) {
        Log::Error("TimeZoneInfo.FindSystemTimeZoneById: no time zone '" + std::string(id) + "' (" +
                   e.what() + ")");
        return std::nullopt;
    }
}

TimeZoneInfo TimeZoneInfo::Utc() {
    return TimeZoneInfo("UTC", nullptr);
}

TimeZoneInfo TimeZoneInfo::Local() {
    try {
        const date::time_zone* zone = date::current_zone();
        return TimeZoneInfo(std::string(zone->name()), zone);
    } catch (const std::exception&) {
        return Utc();
    }
}

int TimeZoneInfo::GetUtcOffsetMinutes(const DateTime& instant) const {
    if (!zone_) return 0;
    date::sys_seconds t{std::chrono::seconds{instant.ToUnixSeconds()}};
    auto info = Zone(zone_)->get_info(t);
    // Whole minutes only: seconds in a zone's offset are cut toward zero.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(info.offset).count());
}

DateTime TimeZoneInfo::FromUtc(const DateTime& instant) const {
    DateTime utc = instant.ToUniversalTime();
    int offset = GetUtcOffsetMinutes(utc);
    // The cast comes before the multiplication because int would overflow: 480 minutes is
    // 28,800,000,000 microseconds.
    return DateTime::FromWall(utc.wallMicros() + static_cast<int64_t>(offset) * 60'000'000,
                              zone_ ? DateTimeKind::Local : DateTimeKind::Utc, offset);
}

}  // namespace loom
