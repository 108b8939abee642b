// The metrics listener as an operator's collector and a stranger see it:
// health follows ticking and draining, the figures come in the Prometheus
// text format with the tick times in their buckets, only the two read-only
// paths answer, and nothing listens unless asked to.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/net/WireCounters.h"
#include "platform/net/metrics/MetricsEndpoint.h"
#include "platform/net/metrics/MetricsListener.h"

namespace {

using loom::net::MetricsListener;
using loom::net::RunnerFigures;

double FigureOf(const std::string& text, const std::string& name) {
    return loom::net::SampleValue(text, name).value_or(-1);
}

struct Listener : ::testing::Test {
    void SetUp() override {
        setenv("QUILLMOOR_METRICS_PORT", "0", 1);
        listener = MetricsListener::FromEnvironment();
        unsetenv("QUILLMOOR_METRICS_PORT");
        ASSERT_NE(listener, nullptr);
        ASSERT_GT(listener->port(), 0);
    }
    httplib::Result Get(const char* path) { return httplib::Client("127.0.0.1", listener->port()).Get(path); }
    std::unique_ptr<MetricsListener> listener;
};

TEST_F(Listener, HealthFollowsTheTicksAndTheDrain) {
    EXPECT_EQ(Get("/healthz")->status, 503) << "a server whose room has not started takes no one";
    RunnerFigures figures;
    figures.running = true;
    figures.tick = 100;
    figures.tickRate = 60;
    figures.players = 3;
    listener->Sample(figures, false);
    EXPECT_EQ(Get("/healthz")->status, 200);
    listener->Sample(figures, true);
    EXPECT_EQ(Get("/healthz")->status, 503) << "a draining server takes no one";
    listener->Sample(RunnerFigures{}, false);
    EXPECT_EQ(Get("/healthz")->status, 503) << "a room that stopped";
}

TEST_F(Listener, TheFiguresCountTicksInTheirBuckets) {
    RunnerFigures figures;
    figures.running = true;
    figures.tickRate = 60;
    figures.players = 2;
    figures.packetsReceived = 40;
    figures.snapshotsSent = 12;
    // The first sample only starts the count; then one tick of 3 ms and two
    // of 10 ms each.
    for (auto [tick, ticks, seconds] :
         std::vector<std::tuple<int, int, double>>{{10, 1, 0.5}, {11, 1, 0.003}, {13, 2, 0.02}}) {
        figures.tick = tick;
        figures.lastTicks = ticks;
        figures.lastTicksSeconds = seconds;
        listener->Sample(figures, false);
    }
    auto answer = Get("/metrics");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type").rfind("text/plain", 0), 0u);
    const std::string& text = answer->body;
    EXPECT_NE(text.find("# TYPE quillmoor_tick_seconds histogram\n"), std::string::npos) << text;
    EXPECT_EQ(FigureOf(text, "quillmoor_tick_seconds_bucket{le=\"0.002\"}"), 0) << text;
    EXPECT_EQ(FigureOf(text, "quillmoor_tick_seconds_bucket{le=\"0.004\"}"), 1) << text;
    EXPECT_EQ(FigureOf(text, "quillmoor_tick_seconds_bucket{le=\"0.016\"}"), 3) << text;
    EXPECT_EQ(FigureOf(text, "quillmoor_tick_seconds_bucket{le=\"+Inf\"}"), 3) << text;
    EXPECT_EQ(FigureOf(text, "quillmoor_tick_seconds_count"), 3);
    EXPECT_DOUBLE_EQ(FigureOf(text, "quillmoor_tick_seconds_sum"), 0.023);
    EXPECT_EQ(FigureOf(text, "quillmoor_ticks_total"), 3);
    EXPECT_EQ(FigureOf(text, "quillmoor_players"), 2);
    EXPECT_EQ(FigureOf(text, "quillmoor_rooms"), 1);
    EXPECT_EQ(FigureOf(text, "quillmoor_packets_received_total"), 40);
    EXPECT_EQ(FigureOf(text, "quillmoor_snapshots_sent_total"), 12);
    EXPECT_GT(FigureOf(text, "quillmoor_resident_bytes"), 0);
}

TEST_F(Listener, OnlyTheTwoReadOnlyPathsAnswer) {
    httplib::Client client("127.0.0.1", listener->port());
    struct Case {
        const char* method;
        const char* path;
        int status;
    };
    for (const Case& c :
         {Case{"GET", "/metrics", 200}, Case{"POST", "/metrics", 405}, Case{"PUT", "/healthz", 405},
          Case{"DELETE", "/healthz", 405}, Case{"GET", "/", 404}, Case{"GET", "/metrics/x", 404},
          Case{"POST", "/anything", 404}}) {
        const std::string method = c.method;
        auto answer = method == "GET"    ? client.Get(c.path)
                      : method == "POST" ? client.Post(c.path, "x", "text/plain")
                      : method == "PUT"  ? client.Put(c.path, "x", "text/plain")
                                         : client.Delete(c.path);
        ASSERT_TRUE(answer) << c.method << " " << c.path;
        EXPECT_EQ(answer->status, c.status) << c.method << " " << c.path;
    }
}

TEST_F(Listener, TheWireFiguresCountWhatThisProcessCarriedAndRefusedByReason) {
    using loom::net::Refusal;
    namespace Wire = loom::net::WireCounters;
    const auto before = Wire::Read();
    Wire::AddSent(3, 300);
    Wire::AddReceived(5, 700);
    Wire::AddRefusal(Refusal::SessionFull);
    Wire::AddRefusal(Refusal::SessionFull);
    Wire::AddRefusal(loom::net::RefusalOf(loom::net::ShutdownReason::AuthenticationTicketExpired));
    RunnerFigures figures;
    figures.running = true;
    figures.wire = Wire::Read();
    listener->Sample(figures, false);
    const std::string text = Get("/metrics")->body;
    struct Expect {
        const char* name;
        double value;
    };
    for (const Expect& e : {
             Expect{"quillmoor_datagrams_sent_total", double(before.datagramsSent + 3)},
             Expect{"quillmoor_bytes_sent_total", double(before.bytesSent + 300)},
             Expect{"quillmoor_datagrams_received_total", double(before.datagramsReceived + 5)},
             Expect{"quillmoor_bytes_received_total", double(before.bytesReceived + 700)},
             Expect{"quillmoor_connections_refused_total{reason=\"session_full\"}",
                    double(before.refused[size_t(Refusal::SessionFull)] + 2)},
             Expect{"quillmoor_connections_refused_total{reason=\"ticket_expired\"}",
                    double(before.refused[size_t(Refusal::TicketExpired)] + 1)},
             // Every reason is there before its first refusal, for a collector's rate.
             Expect{"quillmoor_connections_refused_total{reason=\"half_open\"}",
                    double(before.refused[size_t(Refusal::HalfOpen)])},
             Expect{"quillmoor_bytes_sent_per_second", 0},
         })
        EXPECT_EQ(FigureOf(text, e.name), e.value) << e.name << "\n" << text;
    EXPECT_NE(text.find("# TYPE quillmoor_bytes_sent_per_second gauge\n"), std::string::npos);
}

TEST(MetricsFigures, ARateCoversAtLeastASecondAndALabelValueCannotBreakTheText) {
    using loom::net::PerSecond;
    const auto t0 = PerSecond::Clock::time_point{} + std::chrono::hours(1);
    auto at = [&](double s) {
        return t0 + std::chrono::duration_cast<PerSecond::Clock::duration>(std::chrono::duration<double>(s));
    };
    PerSecond rate;
    struct Step {
        double seconds;
        uint64_t total;
        double rate;
    };
    for (const Step& s : {Step{0, 1000, 0},       // the first reading only starts the window
                          Step{0.5, 1500, 0},     // half a second: the window stays open
                          Step{1.0, 3000, 2000},  // a second: 2000 more
                          Step{3.0, 3000, 0},     // nothing in two seconds
                          Step{3.2, 9000, 0},     // still inside the window
                          Step{4.0, 9000, 6000},  // 6000 in one second
                          Step{5.0, 10, 6000},    // the counter started again: a new window
                          Step{6.0, 510, 500}})
        EXPECT_DOUBLE_EQ(rate.Update(at(s.seconds), s.total), s.rate) << "at " << s.seconds << " s";

    // A region is named by whoever registers a session: quotes, backslashes
    // and line ends are escaped, so no figure can be forged through it.
    loom::net::MetricsText text;
    text.Family("quillmoor_directory_sessions", "gauge", "Sessions listed.");
    text.Sample("quillmoor_directory_sessions", "region", "eu\"} 9\nquillmoor_fake 1\\", 2);
    EXPECT_EQ(
        text.str(),
        "# HELP quillmoor_directory_sessions Sessions listed.\n# TYPE quillmoor_directory_sessions gauge\n"
        "quillmoor_directory_sessions{region=\"eu\\\"} 9\\nquillmoor_fake 1\\\\\"} 2\n");
}

TEST(MetricsListenerSettings, NothingListensUnlessAskedAndABadPortIsRefused) {
    unsetenv("QUILLMOOR_METRICS_PORT");
    EXPECT_EQ(MetricsListener::FromEnvironment(), nullptr);
    for (const char* bad : {"http", "70000", "-1", "80x"}) {
        setenv("QUILLMOOR_METRICS_PORT", bad, 1);
        EXPECT_EQ(MetricsListener::FromEnvironment(), nullptr) << bad;
    }
    unsetenv("QUILLMOOR_METRICS_PORT");
}

}  // namespace
