// The world time of a zone from the time service, and its display forms.

#include "BackendTestSupport.h"
#include "backend/facade/APIWorldTime.h"
#include "platform/tracing/Tracer.h"

namespace Quillmoor::testing {
namespace {

using Format = APIWorldTime::WorldTimeFormat;

class WorldTime : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        kept_ = APIWorldTime::ServiceURL();
        APIWorldTime::SetServiceURL(server.baseUrl());
    }
    void TearDown() override {
        APIWorldTime::SetServiceURL(kept_);
        BackendTest::TearDown();
    }
    void AnswerDateTime(const std::string& value) {
        Answer(200, R"({"abbreviation":"CST","datetime":")" + value +
                        R"(","day_of_week":6,"timezone":"Asia/Taipei"})");
    }
    std::string kept_;
};

TEST(WorldTimeFormats, EachFormatShowsTheTimeAtItsOwnOffset) {
    auto at = [](int hour, int minute, int offset) {
        return *loom::DateTime::FromParts(2026, 3, 9, hour, minute, 5, 0, loom::DateTimeKind::Local, offset);
    };
    struct Row {
        loom::DateTime time;
        Format format;
        const char* text;
    };
    const Row rows[] = {
        {at(7, 4, 480), Format::HOUR, "07"},
        {at(7, 4, 480), Format::MINUTES, "04"},
        {at(17, 4, 480), Format::FULL, "03/09/2026 17:04:05"},
        {at(17, 4, 480), Format::TODAY_HOUR, "2026-03-09-17"},
        {at(0, 30, -330), Format::TODAY_HOUR, "2026-03-09-00"},
        {at(17, 4, -330), static_cast<Format>(9), "3/9/2026 5:04:05 PM -05:30"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(APIWorldTime::GetFormattedWorldTime(row.time, row.format), row.text) << row.text;
}

TEST_F(WorldTime, TheServiceAnswerIsReadAndFormatted) {
    AnswerDateTime("2026-12-26T17:05:09.123456+08:00");
    EXPECT_EQ(Await(APIWorldTime::GetWorldTime("Asia/Taipei", Format::FULL)), "12/26/2026 17:05:09");
    auto r = LastRequest();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/api/timezone/Asia/Taipei");
    EXPECT_FALSE(r.HasHeader("Authorization")) << "the game's credential stays with the game's backend";
    EXPECT_EQ(Await(APIWorldTime::GetWorldTime("Asia/Taipei", Format::HOUR)), "17");

    auto spans = loom::tracing::Tracer::FinishedSpans();
    ASSERT_GE(spans.size(), 2u);
    EXPECT_EQ(spans.back().name, "GET " + server.baseUrl() + "/api/timezone/Asia/Taipei");
    EXPECT_EQ(spans.back().operation, "api start");
    EXPECT_EQ(spans.back().status, loom::tracing::SpanStatus::Ok);

    // A zone name keeps its parts but can't reach another path or add a query.
    Await(APIWorldTime::GetWorldTime("../../admin?x=1", Format::HOUR));
    EXPECT_EQ(LastRequest().target, "/api/timezone/%2E%2E/%2E%2E/admin%3Fx%3D1");
}

TEST_F(WorldTime, AnythingButTheExactAnswerIsLoggedAndYieldsNone) {
    struct Row {
        const char* name;
        int status;
        std::string body;
        std::string log;
    };
    const Row rows[] = {
        {"a blank after the colon", 200, R"({"datetime": "2026-12-26T17:05:09.123456+08:00","x":1})",
         "Get WorldTime Error: ("},
        {"the last key", 200, R"({"datetime":"2026-12-26T17:05:09.123456+08:00"})", "Get WorldTime Error: ("},
        {"three fraction digits", 200, R"({"datetime":"2026-12-26T17:05:09.123+08:00","x":1})",
         "Get WorldTime Error: ("},
        {"Z for the offset", 200, R"({"datetime":"2026-12-26T17:05:09.123456Z","x":1})",
         "Get WorldTime Error: ("},
        {"no real day", 200, R"({"datetime":"2026-02-30T17:05:09.123456+08:00","x":1})",
         "Get WorldTime Error: ("},
        {"an error status", 500, R"({"datetime":"2026-12-26T17:05:09.123456+08:00","x":1})",
         "Error: HTTP/1.1 500"},
    };
    for (const Row& row : rows) {
        Answer(row.status, row.body);
        loom::ScopedLogCapture log;
        EXPECT_FALSE(Await(APIWorldTime::GetWorldTime("Asia/Taipei", Format::FULL))) << row.name;
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error, row.log)) << row.name;
        auto spans = loom::tracing::Tracer::FinishedSpans();
        ASSERT_FALSE(spans.empty());
        EXPECT_EQ(spans.back().status, loom::tracing::SpanStatus::UnknownError) << row.name;
    }

    APIWorldTime::SetServiceURL("https://127.0.0.1:" +
                                std::to_string(loom::http::testing::UnusedLoopbackPort()));
    loom::ScopedLogCapture log;
    EXPECT_FALSE(Await(APIWorldTime::GetWorldTime("Asia/Taipei", Format::FULL)));
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Error: "));
}

}  // namespace
}  // namespace Quillmoor::testing
