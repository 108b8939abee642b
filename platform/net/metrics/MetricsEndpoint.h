#pragma once
// A service's figures for its operator, over plain HTTP on
// $QUILLMOOR_METRICS_PORT (0: any free port; unset: no listener), bound to
// $QUILLMOOR_METRICS_HOST (default 127.0.0.1, loopback only). Two read-only
// paths: GET /healthz (200 when the service says it is healthy, else 503)
// and GET /metrics (the Prometheus text format). Another path is 404,
// another method 405. The answers run on the endpoint's own thread: what
// they read must be safe to read from there.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace loom::net {

// Prometheus text, family by family.
class MetricsText {
public:
    void Family(std::string_view name, std::string_view type, std::string_view help);
    // One sample of the last family, without labels.
    template <class T>
    void Sample(std::string_view name, T value) {
        out_ << name << ' ' << value << '\n';
    }
    // One sample with one label; the value is escaped, as it may come from outside.
    template <class T>
    void Sample(std::string_view name, std::string_view label, std::string_view value, T figure) {
        out_ << name << '{' << label << "=\"" << Escaped(value) << "\"} " << figure << '\n';
    }
    template <class T>
    void Figure(std::string_view name, std::string_view type, std::string_view help, T value) {
        Family(name, type, help);
        Sample(name, value);
    }
    std::string str() const { return out_.str(); }
    static std::string Escaped(std::string_view value);

private:
    std::ostringstream out_;
};

// A rate over at least a second of a counter that only grows: each update
// closes the window once a second has gone by since it opened.
class PerSecond {
public:
    using Clock = std::chrono::steady_clock;
    double Update(Clock::time_point now, uint64_t total);
    double value() const { return rate_; }

private:
    bool started_ = false;
    Clock::time_point since_{};
    uint64_t at_ = 0;
    double rate_ = 0;
};

// Resident memory of this process, in bytes (0 when it cannot be read).
uint64_t ResidentBytes();

// The value of the sample `name` (labels included, as written) in a
// Prometheus text; none when it is not there or not a number.
std::optional<double> SampleValue(std::string_view text, std::string_view name);

class MetricsEndpoint {
public:
    struct Answers {
        std::function<bool()> healthy;
        std::function<std::string()> metrics;
    };
    // The endpoint the environment asks for, listening; null when none is
    // asked for or it cannot listen (with a log line naming `who`).
    static std::unique_ptr<MetricsEndpoint> FromEnvironment(const std::string& who, Answers answers);
    ~MetricsEndpoint();
    int port() const { return port_; }

private:
    MetricsEndpoint() = default;
    Answers answers_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace loom::net
