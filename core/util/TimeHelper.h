#pragma once
// Conversions between Unix timestamps and date-times, remaining time until a
// deadline and short duration texts. Backend timestamps come in seconds or in
// milliseconds; a value below 253402300800 (the first second of the year
// 10000) is taken as seconds, anything larger as milliseconds.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/DateTime.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

using loom::DateTime;

struct TimeResult {
    int32_t Days = 0;
    int32_t Hours = 0;
    int32_t Minutes = 0;
    int32_t Seconds = 0;
    bool IsExpired = false;

    // "Expired!", "Expired in N days", "... hours", "... minutes" or "Expire in a minute".
    std::string ToString() const;
};

class TimeHelper {
public:
    static constexpr int64_t kFirstMillisecondTimestamp = 253402300800;
    static DateTime Epoch() { return DateTime{}; }  // 1 January 1970, 00:00:00 UTC

    // One shared wait for routines that tick once a second.
    static const loom::WaitForSeconds& WaitForOneSecond();

    // The date-time of a Unix millisecond timestamp, shifted into `timeZone`:
    // plus 8 hours for "Asia/Hong_Kong", unchanged for any other zone.
    static DateTime ConvertTimeZoneTimestamp(std::string_view timeZone, int64_t utcTimestamp);
    static DateTime ConvertTimeZoneTimestamp(std::string_view timeZone, DateTime utcTime);

    // From `currentTimestamp` (Unix milliseconds) to `targetTimestamp`
    // (seconds or milliseconds).
    static TimeResult CalculateTimeDifference(int64_t currentTimestamp, int64_t targetTimestamp);

    // The local date-time of a timestamp in seconds or milliseconds.
    static DateTime UnixTimeStampToDateTime(double unixTimeStamp);

    // "mm:ss" of the time from `unixTimeStamp` (Unix seconds) to now; whole
    // hours are not shown.
    static std::string GetTimePassedSinceTimeStamp(int64_t unixTimeStamp);
    static std::string GetTimePassedSinceTimeStamp(int64_t unixTimeStamp, int64_t nowSeconds);

    static int64_t GetCurrentUnixTimeStampSeconds();
    static int64_t GetCurrentUnixTimeStampMiliseconds();
    // `value` minus the epoch, fractions dropped; its wall-clock reading is
    // taken as UTC whatever its kind.
    static int64_t ConvertToTimestampSeconds(DateTime value);
    static int64_t ConvertToTimestampMiliseconds(DateTime value);

    // Whole minutes and the remaining seconds, each with at least two digits.
    static std::string ModifiedFromSecondToMinutes(int32_t totalTime);
    // Whole seconds and milliseconds of an elapsed time, "{0:00}:{1:000}"
    // (12.5 s give "12:500"); a negative or non-finite time gives "00:000".
    static std::string FormatElapsedSecondsAndMilliseconds(double elapsedSeconds);
};

}  // namespace Quillmoor
