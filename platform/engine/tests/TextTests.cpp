/*
 * Compares composite formats, date patterns, time zones and ISO date texts with fixed expected
 * strings. The tests are mostly tables of an input and the text wanted for it, run through one
 * loop. They need no engine. Wrong input is part of the contract: it gives an empty result or the
 * text unchanged, and in the cases that check the log also an error.
 */
#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/TimeZoneInfo.h"
#include "platform/engine/Vector3.h"

using namespace loom;

namespace {

// Has no names known to the formatter, so Green comes out as its number, 1, whereas a
// SystemLanguage value prints its name.
enum class EColour { Red, Green };

// Shows that a type is formatted through its own ToString member.
struct Labelled {
    std::string ToString() const { return "labelled"; }
};

TEST(Formatting, CompositeFormatsAsTheGameWritesThem) {
    struct Case {
        std::string got;
        std::string want;
    };
    // Halves round away from zero: 0.125 gives 0.13 and -2.25 gives -2.3. A value that rounds to
    // zero loses its sign, as -0.4 does, and a carry can add a group, as 999.5 becomes 1,000. D3
    // counts digits without the sign, so -7 is -007. A positive width aligns right and a negative
    // one left.
    const Case cases[] = {
        {Format("{0} of {1}", 3, 10), "3 of 10"},
        {Format("{0}_SocialHub_{1}", "abc", 2), "abc_SocialHub_2"},
        {Format("{0:0}.{1:00}", 2, 5), "2.05"},
        {Format("{0:00}", 123), "123"},
        {Format("{0:00}", -7), "-07"},
        {Format("{0:F2}", 2.5f), "2.50"},
        {Format("{0:F2}", 0.125), "0.13"},
        {Format("{0:F2}", 2.345), "2.35"},
        {Format("{0:F2}", 2.344999), "2.34"},
        {Format("{0:F0}", -0.4), "0"},
        {Format("{0:F1}", -2.25), "-2.3"},
        {Format("{0:N0}", 1234567), "1,234,567"},
        {Format("{0:N2}", -1234.5), "-1,234.50"},
        {Format("{0:N0}", 999.5), "1,000"},
        {Format("{0:D3}", 7), "007"},
        {Format("{0:D3}", -7), "-007"},
        {Format("{0:D}", 1234), "1234"},
        {Format("{0:P0}", 0.25), "25%"},
        {Format("{0:P1}", 0.1234f), "12.3%"},
        {Format("{0:X}", 255), "FF"},
        {Format("{0:x4}", 255), "00ff"},
        {Format("{0:#,##0}", 1234567), "1,234,567"},
        {Format("{0:0.##}", 1.5), "1.5"},
        {Format("{0:0.##}", 2.0), "2"},
        {Format("{0:#.00}", 0.5), ".50"},
        {Format("{0:0%}", 0.5), "50%"},
        {Format("{0:'x'0}", 3), "x3"},
        {Format("{0:0;(0)}", -5), "(5)"},
        {Format("{0,5}|{0,-5}|", "ab"), "   ab|ab   |"},
        {Format("{0,4:00}", 3), "  03"},
        {Format("{{literal}} {0}", 1), "{literal} 1"},
        {Format("{0} {1} {2}", true, 'c', EColour::Green), "True c 1"},
        {Format("{0}", 0.1f), "0.1"},
        {Format("{0}", 1.0 / 3.0), "0.3333333333333333"},
        {Format("{0}", 1e20), "1E+20"},
        {Format("{0}", 0.00001), "1E-05"},
        {Format("{0}", 0.0001), "0.0001"},
        {Format("{0}", 100.0f), "100"},
        {Format("{0}", -2.5), "-2.5"},
        {Format("{0}", Labelled{}), "labelled"},
        {Format("{0}", Vector2{1, 2}), Vector2{1, 2}.ToString()},
        {Format("no arguments"), "no arguments"},
        {Format("System Language = {0}", SystemLanguage::ChineseTraditional),
         "System Language = ChineseTraditional"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Formatting, MalformedFormatsAreLoggedAndReturnedAsTheyAre) {
    // "{1}" is well formed and fails only because there is one argument, the 5, with index 0.
    for (const char* bad : {"{0", "{1}", "{x}", "a } b", "{0,x}", "{-1}"}) {
        ScopedLogCapture log;
        EXPECT_EQ(Format(bad, 5), bad);
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Format")) << bad;
    }
    // A new capture, so that the count of exactly one error covers only the call below.
    ScopedLogCapture log;
    EXPECT_EQ(Format("{0:D2}", 1.5), "1.5") << "an integer format on a float falls back";
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
}

TEST(Dates, PatternsInEnglishConventions) {
    // 2024-02-29 15:04:05.123456 UTC, a Thursday.
    DateTime t = DateTime::FromUnixMilliseconds(1709219045123).AddMicroseconds(456);
    struct Case {
        const char* pattern;
        const char* want;
    };
    // A letter alone is a complete pattern: "d" gives the short date, but inside a longer pattern
    // it is the day. The number of f letters sets the digits shown, so three cut .123456 to 123
    // and seven add a zero. With hh, 15 becomes 03, and tt adds PM.
    const Case cases[] = {
        {"yyyy/MM/dd HH:mm", "2024/02/29 15:04"},
        {"HH:mm", "15:04"},
        {"yyyy-MM-dd", "2024-02-29"},
        {"dd/MM/yyyy HH:mm", "29/02/2024 15:04"},
        {"dd/MM/yyyy hh:mm tt", "29/02/2024 03:04 PM"},
        {"ddd, d MMM yy", "Thu, 29 Feb 24"},
        {"dddd MMMM", "Thursday February"},
        {"H:m:s.fff", "15:4:5.123"},
        {"ss.ffffff", "05.123456"},
        {"'at' h tt", "at 3 PM"},
        {"yyyy-MM-ddTHH:mm:ss.fffffffK", "2024-02-29T15:04:05.1234560Z"},
        {"o", "2024-02-29T15:04:05.1234560Z"},
        {"s", "2024-02-29T15:04:05"},
        {"G", "2/29/2024 3:04:05 PM"},
        {"d", "2/29/2024"},
    };
    for (const auto& c : cases) EXPECT_EQ(t.ToString(c.pattern), c.want) << c.pattern;
    EXPECT_EQ(t.dayOfWeek(), DayOfWeek::Thursday);
    // 31 days of January and 29 of February make 60.
    EXPECT_EQ(t.dayOfYear(), 60);
    EXPECT_EQ(t.ToUnixSeconds(), 1709219045);
    EXPECT_EQ(t.ToUnixMilliseconds(), 1709219045123);
    // Going back one hour from the first of January has to change the day, month and year
    // together.
    EXPECT_EQ(DateTime::FromParts(2024, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc)
                  ->AddHours(-1)
                  .ToString("yyyy-MM-dd HH"),
              "2023-12-31 23");
    // Times before 1970 are negative. One second before the start must round down to the previous
    // day, not towards zero.
    EXPECT_EQ(DateTime::FromUnixSeconds(-1).ToString("yyyy-MM-dd HH:mm:ss"), "1969-12-31 23:59:59");
    // Parts that form no real date give an empty result: 2023 has no 29 February, there is no
    // month 13, and hours end at 23.
    EXPECT_FALSE(DateTime::FromParts(2023, 2, 29));
    EXPECT_FALSE(DateTime::FromParts(2024, 13, 1));
    EXPECT_FALSE(DateTime::FromParts(2024, 1, 1, 24));
    EXPECT_EQ(Format("{0:yyyy-MM-dd}", t), "2024-02-29") << "dates format inside composite formats";
    int64_t now = DateTime::UnixNowSeconds();
    EXPECT_GT(now, 1700000000);
    // The two clock readings are taken at different moments and may fall in different seconds,
    // hence the tolerance.
    EXPECT_NEAR(static_cast<double>(DateTime::UnixNowMilliseconds() / 1000), static_cast<double>(now), 5.0);
}

TEST(Dates, TimeZonesByNameAndIsoTexts) {
    auto hk = TimeZoneInfo::FindSystemTimeZoneById("Asia/Hong_Kong");
    ASSERT_TRUE(hk);
    // 20:30 plus eight hours is 04:30 on the next day, which here is also the next month.
    DateTime utc = *DateTime::FromParts(2024, 6, 30, 20, 30, 0, 0, DateTimeKind::Utc);
    DateTime local = hk->FromUtc(utc);
    EXPECT_EQ(local.ToString("yyyy-MM-dd HH:mm zzz"), "2024-07-01 04:30 +08:00");
    EXPECT_EQ(local.ToUnixSeconds(), utc.ToUnixSeconds()) << "the same instant";
    // Equality compares the instant, not the clock time shown or the offset.
    EXPECT_EQ(local, utc);
    auto ny = TimeZoneInfo::FindSystemTimeZoneById("America/New_York");
    ASSERT_TRUE(ny);
    EXPECT_EQ(ny->GetUtcOffsetMinutes(utc), -240) << "summer time";
    // The offset depends on the date asked about: four hours behind UTC in June, five in January.
    EXPECT_EQ(ny->GetUtcOffsetMinutes(*DateTime::FromParts(2024, 1, 15, 12, 0, 0, 0, DateTimeKind::Utc)),
              -300);
    EXPECT_EQ(TimeZoneInfo::Utc().FromUtc(utc).ToString("HH:mm K"), "20:30 Z");
    {
        ScopedLogCapture log;
        EXPECT_FALSE(TimeZoneInfo::FindSystemTimeZoneById("Mars/Olympus_Mons"));
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Mars/Olympus_Mons"));
    }

    // The world-time service's "datetime" field.
    auto parsed = DateTime::ParseIso8601("2024-07-01T04:30:00.123456+08:00");
    ASSERT_TRUE(parsed);
    // 04:30 at +08:00 is 20:30 UTC on the day before, and whole seconds leave out the fraction.
    EXPECT_EQ(parsed->ToUnixSeconds(), utc.ToUnixSeconds());
    EXPECT_EQ(parsed->ToString("HH:mm:ss.ffffff zzz"), "04:30:00.123456 +08:00");
    EXPECT_EQ(DateTime::ParseIso8601("2024-06-30T20:30:00Z")->ToUnixSeconds(), utc.ToUnixSeconds());
    // The parser wants the whole text to fit: a time after the date, a day that exists, a full
    // offset, digits after the point and nothing behind the zone.
    for (const char* bad : {"", "2024-06-30", "2024-06-31T00:00:00", "2024-06-30T20:30:00+8",
                            "2024-06-30T20:30:00Zjunk", "2024-06-30T20:30:00."})
        EXPECT_FALSE(DateTime::ParseIso8601(bad)) << bad;
}

}  // namespace
