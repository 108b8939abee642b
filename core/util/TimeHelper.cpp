/*
 * Turns timestamps and second counts into date-times, remaining times and short texts. The
 * functions keep no state beyond one shared wait object; those needing the present read the clock,
 * and the overload taking `nowSeconds` does the same work from a given time. Divisions drop
 * fractions, so the texts never round up.
 */
#include "core/util/TimeHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/settings/Const.h"
#include "platform/engine/TimeZoneInfo.h"

namespace Quillmoor {

namespace {
// The sign is written apart from the padded digits, so -5 gives "-05"; a plain "%02lld" would
// count the sign as a digit and give "-5".
std::string TwoDigits(int64_t v) {
    char buf[32];
    if (v < 0) {
        std::snprintf(buf, sizeof buf, "-%02lld", static_cast<long long>(-v));
    } else {
        std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    }
    return buf;
}
}  // namespace

// Only the largest non-zero unit is named and the rest dropped: 1 day 23 hours reads "Expired in 1
// days". With under a second left every field is 0 and the text is already "Expired!", although
// IsExpired is still false.
std::string TimeResult::ToString() const {
    if (IsExpired) return "Expired!";
    if (Days >= 1) return "Expired in " + std::to_string(Days) + " days";
    if (Hours >= 1) return "Expired in " + std::to_string(Hours) + " hours";
    if (Minutes >= 1) return "Expired in " + std::to_string(Minutes) + " minutes";
    if (Seconds >= 1) return "Expire in a minute";
    return "Expired!";
}

const loom::WaitForSeconds& TimeHelper::WaitForOneSecond() {
    static const loom::WaitForSeconds wait(1.0f);
    return wait;
}

DateTime TimeHelper::ConvertTimeZoneTimestamp(std::string_view timeZone, int64_t utcTimestamp) {
    return ConvertTimeZoneTimestamp(timeZone, DateTime::FromUnixMilliseconds(utcTimestamp));
}

DateTime TimeHelper::ConvertTimeZoneTimestamp(std::string_view timeZone, DateTime utcTime) {
    if (timeZone == Settings::Const::WorldTime::HKT) return utcTime.AddHours(8);
    return utcTime;
}

TimeResult TimeHelper::CalculateTimeDifference(int64_t currentTimestamp, int64_t targetTimestamp) {
    // Only the target is scaled, 1700000000 becoming 1700000000000; the current time must already
    // be in milliseconds or the difference is meaningless.
    if (targetTimestamp < kFirstMillisecondTimestamp) targetTimestamp *= 1000;
    const int64_t difference = targetTimestamp - currentTimestamp;
    if (difference <= 0) return TimeResult{0, 0, 0, 0, true};
    // 90061000 ms are 90061 s, which split into 1 day, 1 hour, 1 minute and 1 second.
    const int64_t totalSeconds = difference / 1000;
    return TimeResult{
        static_cast<int32_t>(totalSeconds / 86400), static_cast<int32_t>(totalSeconds / 3600 % 24),
        static_cast<int32_t>(totalSeconds / 60 % 60), static_cast<int32_t>(totalSeconds % 60), false};
}

DateTime TimeHelper::UnixTimeStampToDateTime(double unixTimeStamp) {
    const double ms = unixTimeStamp <= 253402300799.0 ? unixTimeStamp * 1000.0 : unixTimeStamp;
    return loom::TimeZoneInfo::Local().FromUtc(DateTime::FromUnixMilliseconds(static_cast<int64_t>(ms)));
}

std::string TimeHelper::GetTimePassedSinceTimeStamp(int64_t unixTimeStamp) {
    return GetTimePassedSinceTimeStamp(unixTimeStamp, GetCurrentUnixTimeStampSeconds());
}

std::string TimeHelper::GetTimePassedSinceTimeStamp(int64_t unixTimeStamp, int64_t nowSeconds) {
    int64_t passed = nowSeconds - unixTimeStamp;
    // A timestamp ahead of now counts by its distance, so 3725 s either way read "02:05", the hour
    // being dropped by the % 60.
    if (passed < 0) passed = -passed;
    return TwoDigits(passed / 60 % 60) + ":" + TwoDigits(passed % 60);
}

int64_t TimeHelper::GetCurrentUnixTimeStampSeconds() {
    return DateTime::UnixNowSeconds();
}

int64_t TimeHelper::GetCurrentUnixTimeStampMiliseconds() {
    return DateTime::UnixNowMilliseconds();
}

int64_t TimeHelper::ConvertToTimestampMiliseconds(DateTime value) {
    // Adding the offset back restores the wall-clock reading: 08:00 at an offset of 480 minutes
    // yields the timestamp of 08:00 UTC.
    return value.ToUnixMilliseconds() + static_cast<int64_t>(value.offsetMinutes()) * 60000;
}

int64_t TimeHelper::ConvertToTimestampSeconds(DateTime value) {
    return ConvertToTimestampMiliseconds(value) / 1000;
}

std::string TimeHelper::ModifiedFromSecondToMinutes(int32_t totalTime) {
    // Minutes don't wrap at the hour here: 3725 gives "62:05".
    return TwoDigits(totalTime / 60) + ":" + TwoDigits(totalTime % 60);
}

std::string TimeHelper::FormatElapsedSecondsAndMilliseconds(double elapsedSeconds) {
    // Must come before the casts below, as converting NaN or infinity to an integer is undefined.
    if (!std::isfinite(elapsedSeconds) || elapsedSeconds < 0.0) elapsedSeconds = 0.0;
    const double whole = std::floor(elapsedSeconds);
    // The cap keeps the cast within long long and the text within its buffer.
    const auto seconds = static_cast<long long>(std::min(whole, 1e15));
    // Truncated, not rounded, so it stays below 1000 and needs no carry into the seconds: 1.9996
    // gives "01:999".
    const auto millis = static_cast<int>((elapsedSeconds - whole) * 1000.0);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%03d", seconds, millis);
    return text;
}

}  // namespace Quillmoor
