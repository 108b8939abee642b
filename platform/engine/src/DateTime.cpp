/*
 * Represents a time as wall-clock microseconds counted from 1970-01-01, together with a kind and
 * an offset from UTC in minutes. Calendar getters and ToString split the wall time as it stands,
 * while Unix conversions and differences go through InstantMicros, so they compare real moments.
 * Factories and the ISO parser all end in FromWall, which checks nothing; FromParts does the range
 * checks.
 */
#include "platform/engine/DateTime.h"

#include <date/date.h>
#include <chrono>
#include <cstdlib>

#include "platform/engine/TimeZoneInfo.h"

namespace loom {

namespace {
using Micros = std::chrono::microseconds;
constexpr int64_t kMicrosPerDay = 86'400'000'000;

struct Fields {
    int year, month, day, hour, minute, second, micro;
    int weekday;  // 0 Sunday
    int dayOfYear;
};

// Rounds towards minus infinity, where plain division rounds towards zero: -7 by 2 gives -4, not
// -3. Times before 1970 depend on this. b must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Floor division keeps rest between 0 and one day less a microsecond, also before 1970. A wall of
// -1 gives day -1 and rest 86,399,999,999, which is 1969-12-31 23:59:59.999999.
Fields Split(int64_t wall) {
    int64_t days = FloorDiv(wall, kMicrosPerDay);
    int64_t rest = wall - days * kMicrosPerDay;
    date::sys_days sd{date::days{days}};
    date::year_month_day ymd{sd};
    Fields f{};
    f.year = static_cast<int>(ymd.year());
    f.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    f.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    f.hour = static_cast<int>(rest / 3'600'000'000);
    f.minute = static_cast<int>(rest / 60'000'000 % 60);
    f.second = static_cast<int>(rest / 1'000'000 % 60);
    f.micro = static_cast<int>(rest % 1'000'000);
    f.weekday = static_cast<int>(date::weekday{sd}.c_encoding());
    auto jan1 = date::sys_days{date::year_month_day{ymd.year(), date::January, date::day{1}}};
    // Counts from 1: 1 February is 31 days after 1 January, so it is day 32.
    f.dayOfYear = static_cast<int>((sd - jan1).count()) + 1;
    return f;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The sign is not counted in the width, and longer numbers are never cut: -5 at width 2 becomes
// "-05".
std::string Pad(int64_t v, int width) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

// Style 1 is bare hours, 2 is padded hours, and the rest add minutes: -330 gives "-5", "-05" and
// "-05:30". The sign comes from the whole offset, because -30 / 60 is 0 and would lose it.
std::string Offset(int minutes, int style) {
    char sign = minutes < 0 ? '-' : '+';
    int m = std::abs(minutes);
    if (style == 1) return std::string(1, sign) + std::to_string(m / 60);
    if (style == 2) return std::string(1, sign) + Pad(m / 60, 2);
    return std::string(1, sign) + Pad(m / 60, 2) + ":" + Pad(m % 60, 2);
}

// A single letter names a whole format, so "d" is the short date and not the day number. A lone
// character not listed here, such as "H", is returned as it is and read as a custom pattern.
std::string_view Expand(std::string_view pattern) {
    if (pattern.size() != 1) return pattern;
    switch (pattern[0]) {
        case 'd':
            return "M/d/yyyy";
        case 'D':
            return "dddd, MMMM d, yyyy";
        case 't':
            return "h:mm tt";
        case 'T':
            return "h:mm:ss tt";
        case 'g':
            return "M/d/yyyy h:mm tt";
        case 'G':
            return "M/d/yyyy h:mm:ss tt";
        case 's':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 'u':
            return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'o':
        case 'O':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 'f':
            return "dddd, MMMM d, yyyy h:mm tt";
        case 'F':
            return "dddd, MMMM d, yyyy h:mm:ss tt";
        case 'M':
        case 'm':
            return "MMMM d";
        case 'y':
        case 'Y':
            return "MMMM yyyy";
        default:
            return pattern;
    }
}
}  // namespace

DateTime DateTime::FromWall(int64_t wallMicros, DateTimeKind kind, int offsetMinutes) {
    DateTime d;
    d.wall_ = wallMicros;
    d.kind_ = kind;
    d.offsetMinutes_ = offsetMinutes;
    return d;
}

DateTime DateTime::UtcNow() {
    auto now = std::chrono::time_point_cast<Micros>(std::chrono::system_clock::now());
    return FromWall(now.time_since_epoch().count(), DateTimeKind::Utc, 0);
}

DateTime DateTime::Now() {
    DateTime local = TimeZoneInfo::Local().FromUtc(UtcNow());
    // Set whatever kind FromUtc gave, so that 'K' prints the offset for local times.
    local.kind_ = DateTimeKind::Local;
    return local;
}

DateTime DateTime::FromUnixSeconds(int64_t s) {
    // Seconds beyond about 9.2 trillion either way would overflow the 64-bit product.
    return FromWall(s * 1'000'000, DateTimeKind::Utc, 0);
}
DateTime DateTime::FromUnixMilliseconds(int64_t ms) {
    return FromWall(ms * 1000, DateTimeKind::Utc, 0);
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, DateTimeKind kind, int offsetMinutes) {
    if (month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || millisecond < 0 || millisecond > 999 || year < 1 || year > 9999)
        return std::nullopt;
    date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                             date::day{static_cast<unsigned>(day)}};
    // Catches days that the month lacks, such as 30 February, or 29 February outside a leap year.
    if (!ymd.ok()) return std::nullopt;
    int64_t days = date::sys_days{ymd}.time_since_epoch().count();
    // The cast on hour makes the whole sum 64-bit, as a day in microseconds does not fit 32 bits.
    // 01:02:03.004 adds 3,723 seconds and 4 milliseconds, or 3,723,004,000.
    int64_t wall = days * kMicrosPerDay +
                   (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * 1'000'000 +
                   static_cast<int64_t>(millisecond) * 1000;
    if (kind == DateTimeKind::Utc) offsetMinutes = 0;
    return FromWall(wall, kind, offsetMinutes);
}

// Takes a date, 'T' or a space, a time to the second, then an optional fraction and an optional
// 'Z' or offset like +05:30. Anything else, trailing text included, gives nullopt. The wall time
// stays as written, with the offset kept beside it.
std::optional<DateTime> DateTime::ParseIso8601(std::string_view t) {
    // Reads exactly len digits; a sign, a space or the end of the text makes it fail.
    auto num = [&](size_t pos, size_t len, int& out) {
        if (pos + len > t.size()) return false;
        out = 0;
        for (size_t i = pos; i < pos + len; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    if (t.size() < 19 || !num(0, 4, y) || t[4] != '-' || !num(5, 2, mo) || t[7] != '-' || !num(8, 2, d) ||
        (t[10] != 'T' && t[10] != ' ') || !num(11, 2, h) || t[13] != ':' || !num(14, 2, mi) || t[16] != ':' ||
        !num(17, 2, s))
        return std::nullopt;
    size_t pos = 19;
    int64_t micro = 0;
    if (pos < t.size() && t[pos] == '.') {
        ++pos;
        int digits = 0;
        while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
            // Digits after the sixth are read but dropped without rounding: ".1234567" gives
            // 123456.
            if (digits < 6) micro = micro * 10 + (t[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        // Scales short fractions up to microseconds: ".5" reads as 5 and becomes 500000.
        for (int i = digits; i < 6; ++i) micro *= 10;
    }
    DateTimeKind kind = DateTimeKind::Unspecified;
    int offset = 0;
    if (pos < t.size()) {
        if (t[pos] == 'Z' && pos + 1 == t.size()) {
            kind = DateTimeKind::Utc;
        } else if ((t[pos] == '+' || t[pos] == '-') && pos + 6 == t.size() && t[pos + 3] == ':') {
            int oh, om;
            if (!num(pos + 1, 2, oh) || !num(pos + 4, 2, om) || oh > 23 || om > 59) return std::nullopt;
            // The sign covers hours and minutes together: "-05:30" gives -330.
            offset = (oh * 60 + om) * (t[pos] == '-' ? -1 : 1);
            kind = DateTimeKind::Local;
        } else {
            return std::nullopt;
        }
    }
    auto base = FromParts(y, mo, d, h, mi, s, 0, kind, offset);
    if (!base) return std::nullopt;
    // Added afterwards because FromParts takes only whole milliseconds.
    return base->AddMicroseconds(micro);
}

int64_t DateTime::UnixNowSeconds() {
    return UtcNow().ToUnixSeconds();
}
int64_t DateTime::UnixNowMilliseconds() {
    return UtcNow().ToUnixMilliseconds();
}
int64_t DateTime::ToUnixSeconds() const {
    // Floors, so one microsecond before 1970 is second -1 and not 0.
    return FloorDiv(InstantMicros(), 1'000'000);
}
int64_t DateTime::ToUnixMilliseconds() const {
    return FloorDiv(InstantMicros(), 1000);
}
DateTime DateTime::ToUniversalTime() const {
    return FromWall(InstantMicros(), DateTimeKind::Utc, 0);
}

int DateTime::year() const {
    return Split(wall_).year;
}
int DateTime::month() const {
    return Split(wall_).month;
}
int DateTime::day() const {
    return Split(wall_).day;
}
int DateTime::hour() const {
    return Split(wall_).hour;
}
int DateTime::minute() const {
    return Split(wall_).minute;
}
int DateTime::second() const {
    return Split(wall_).second;
}
int DateTime::millisecond() const {
    return Split(wall_).micro / 1000;
}
int DateTime::microsecond() const {
    // The whole fraction of the second, milliseconds included: at .123456 this is 123456 and
    // millisecond() is 123.
    return Split(wall_).micro;
}
DayOfWeek DateTime::dayOfWeek() const {
    // Needs DayOfWeek to count from Sunday as 0.
    return static_cast<DayOfWeek>(Split(wall_).weekday);
}
int DateTime::dayOfYear() const {
    return Split(wall_).dayOfYear;
}

// Moves the wall time and keeps kind and offset; no time zone rules are consulted, so a change of
// offset on the way is not applied.
DateTime DateTime::AddMicroseconds(int64_t us) const {
    return FromWall(wall_ + us, kind_, offsetMinutes_);
}

double DateTime::SecondsSince(const DateTime& other) const {
    // Subtracts as integers first, which keeps microseconds exact for close times. The result is
    // negative when other is later.
    return static_cast<double>(InstantMicros() - other.InstantMicros()) / 1e6;
}

// Handles the pattern one run of equal characters at a time; the run's length n picks the form,
// such as "M", "MM", "MMM" or "MMMM".
std::string DateTime::ToString(std::string_view pattern) const {
    if (pattern.empty()) pattern = "G";
    pattern = Expand(pattern);
    Fields f = Split(wall_);
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        size_t n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c) ++n;
        switch (c) {
            case 'y':
                // For 2005, "y" gives 5, "yy" gives 05, "yyyy" gives 2005 and "yyyyy" gives 02005.
                out += n == 1   ? std::to_string(f.year % 100)
                       : n == 2 ? Pad(f.year % 100, 2)
                                : Pad(f.year, static_cast<int>(n));
                break;
            case 'M':
                out += n == 1   ? std::to_string(f.month)
                       : n == 2 ? Pad(f.month, 2)
                       : n == 3 ? std::string(kMonths[f.month - 1]).substr(0, 3)
                                : std::string(kMonths[f.month - 1]);
                break;
            case 'd':
                out += n == 1   ? std::to_string(f.day)
                       : n == 2 ? Pad(f.day, 2)
                       : n == 3 ? std::string(kDays[f.weekday]).substr(0, 3)
                                : std::string(kDays[f.weekday]);
                break;
            case 'H':
                out += n == 1 ? std::to_string(f.hour) : Pad(f.hour, 2);
                break;
            case 'h': {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                int h12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
                out += n == 1 ? std::to_string(h12) : Pad(h12, 2);
                break;
            }
            case 'm':
                out += n == 1 ? std::to_string(f.minute) : Pad(f.minute, 2);
                break;
            case 's':
                out += n == 1 ? std::to_string(f.second) : Pad(f.second, 2);
                break;
            case 'f':
            case 'F': {
                // Storage ends at microseconds, so the seventh digit is a fixed zero. 1200
                // microseconds become "0012000", and "fff" cuts that to "001" without rounding.
                std::string frac = Pad(f.micro, 6) + "0";  // seven digits
                std::string part = frac.substr(0, std::min<size_t>(n, 7));
                // 'F' drops trailing zeros, and if no digit is left also the dot just written:
                // "ss.FFF" on a whole second prints only the seconds.
                if (c == 'F') {
                    while (!part.empty() && part.back() == '0') part.pop_back();
                    if (part.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += part;
                break;
            }
            case 't':
                out += n == 1 ? (f.hour < 12 ? "A" : "P") : (f.hour < 12 ? "AM" : "PM");
                break;
            case 'z':
                out += Offset(offsetMinutes_, n >= 3 ? 3 : static_cast<int>(n));
                break;
            case 'K':
                // An unspecified kind writes nothing.
                if (kind_ == DateTimeKind::Utc) {
                    out += "Z";
                } else if (kind_ == DateTimeKind::Local) {
                    out += Offset(offsetMinutes_, 3);
                }
                break;
            case '\'':
            case '"': {
                size_t close = pattern.find(c, i + 1);
                // An unclosed quote takes the rest of the pattern as literal text.
                if (close == std::string_view::npos) close = pattern.size();
                out += pattern.substr(i + 1, close - i - 1);
                i = close + 1;
                // Skips the advance by n below, since i already stands past the quoted text.
                continue;
            }
            case '\\':
                // Copies the next character literally; a backslash at the very end writes nothing.
                if (i + 1 < pattern.size()) out.push_back(pattern[i + 1]);
                i += 2;
                continue;
            default:
                // Separators and unknown letters are copied unchanged, the whole run at once.
                out.append(n, c);
                break;
        }
        i += n;
    }
    return out;
}

}  // namespace loom
