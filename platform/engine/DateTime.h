#pragma once
// A calendar date and time of day with microsecond resolution, as the game's
// messages and records show it. A value is a wall-clock reading plus the
// offset from UTC it was read at: UTC values have offset 0, Now() and values
// converted with TimeZoneInfo carry their zone's offset, so ToUnix...() is
// always right.
//
// ToString patterns use the en-US conventions:
//   yyyy yy MM M MMM MMMM dd d ddd dddd HH H hh h mm m ss s f.. (up to 7) tt t
//   zzz zz z K, 'quoted' text, \ escapes; '/' and ':' print as themselves.
// The standard one-letter patterns: d D t T g G (the default) s u o.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace loom {

enum class DateTimeKind { Unspecified, Utc, Local };
enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
public:
    DateTime() = default;  // 1970-01-01 00:00:00 UTC

    static DateTime UtcNow();
    // The system's local time zone (UTC when it cannot be determined).
    static DateTime Now();
    static DateTime FromUnixSeconds(int64_t seconds);
    static DateTime FromUnixMilliseconds(int64_t milliseconds);
    // A wall-clock reading; nothing when the fields do not name a real
    // moment (month 13, 30 February, 25 o'clock).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified,
                                             int offsetMinutes = 0);
    // "yyyy-MM-ddTHH:mm:ss[.fraction][Z|+hh:mm|-hh:mm]" (a space may replace
    // the T); nothing for anything else.
    static std::optional<DateTime> ParseIso8601(std::string_view text);

    static int64_t UnixNowSeconds();
    static int64_t UnixNowMilliseconds();

    int64_t ToUnixSeconds() const;
    int64_t ToUnixMilliseconds() const;
    DateTime ToUniversalTime() const;

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;
    DayOfWeek dayOfWeek() const;
    int dayOfYear() const;
    DateTimeKind kind() const { return kind_; }
    int offsetMinutes() const { return offsetMinutes_; }

    DateTime AddMicroseconds(int64_t us) const;
    DateTime AddMilliseconds(double ms) const { return AddMicroseconds(static_cast<int64_t>(ms * 1000.0)); }
    DateTime AddSeconds(double s) const { return AddMicroseconds(static_cast<int64_t>(s * 1e6)); }
    DateTime AddMinutes(double m) const { return AddSeconds(m * 60.0); }
    DateTime AddHours(double h) const { return AddSeconds(h * 3600.0); }
    DateTime AddDays(double d) const { return AddSeconds(d * 86400.0); }
    // Seconds from `other` to this moment (both as UTC instants).
    double SecondsSince(const DateTime& other) const;

    std::string ToString(std::string_view pattern = "G") const;

    // Same instant.
    bool operator==(const DateTime& o) const { return InstantMicros() == o.InstantMicros(); }
    auto operator<=>(const DateTime& o) const { return InstantMicros() <=> o.InstantMicros(); }

    // Wall-clock microseconds since 1970-01-01 00:00 of this value's offset.
    int64_t wallMicros() const { return wall_; }
    static DateTime FromWall(int64_t wallMicros, DateTimeKind kind, int offsetMinutes);

private:
    int64_t InstantMicros() const { return wall_ - static_cast<int64_t>(offsetMinutes_) * 60'000'000; }

    int64_t wall_ = 0;
    DateTimeKind kind_ = DateTimeKind::Utc;
    int offsetMinutes_ = 0;
};

}  // namespace loom
