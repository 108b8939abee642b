/*
 * Writes and reads Prometheus text, derives rates from counters and serves a service's health and
 * metrics over HTTP. FromEnvironment validates the settings, installs the handlers, binds the port
 * and only then starts the thread that listens, so a caller gets either a bound endpoint or null.
 * The handlers call the functions the service supplied, on the server's side and not on the
 * caller's thread. Destruction stops the server and joins the thread before any member goes away.
 */
#include "platform/net/metrics/MetricsEndpoint.h"

#include <httplib.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/engine/Log.h"

namespace loom::net {

void MetricsText::Family(std::string_view name, std::string_view type, std::string_view help) {
    out_ << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
}

// Backslash, quote and line end would otherwise break the quoted label value or its line. A quote
// becomes a backslash and a quote, and a line end becomes a backslash and the letter n.
std::string MetricsText::Escaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

double PerSecond::Update(Clock::time_point now, uint64_t total) {
    // The first call, or a total below the last one as after a counter restart, only opens a new
    // window. This keeps the unsigned subtraction below from wrapping, and the previous rate
    // stands until the window closes.
    if (!started_ || total < at_) {
        started_ = true;
        since_ = now;
        at_ = total;
        return rate_;
    }
    const double seconds = std::chrono::duration<double>(now - since_).count();
    if (seconds < 1) return rate_;
    // If the window opened at 100 and the total is 300 two seconds later, the rate is 100. A call
    // after half a second returns the old rate and leaves the window open.
    rate_ = static_cast<double>(total - at_) / seconds;
    since_ = now;
    at_ = total;
    return rate_;
}

// The kernel gives the figure in kB, and strtoull skips the blanks before the number and stops at
// the unit: 2048 kB gives 2097152. Where the file does not exist the loop never runs and the
// result is 0.
uint64_t ResidentBytes() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    return 0;
}

std::optional<double> SampleValue(std::string_view text, std::string_view name) {
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The length is checked first, so the index after the name is valid. The blank has to
        // follow at once: asking for players passes over players_max 9 and over a labelled players
        // sample, and takes players 3.
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ' ')
            continue;
        // strtod needs a terminated string, which a view into the text does not provide.
        const std::string value(line.substr(name.size() + 1));
        char* stop = nullptr;
        const double parsed = std::strtod(value.c_str(), &stop);
        // The first line with the name decides; when its value is not a number, no later line is
        // tried.
        if (stop == value.c_str()) return std::nullopt;
        return parsed;
    }
    return std::nullopt;
}

std::unique_ptr<MetricsEndpoint> MetricsEndpoint::FromEnvironment(const std::string& who, Answers answers) {
    const char* portText = std::getenv("QUILLMOOR_METRICS_PORT");
    if (!portText || !*portText) return nullptr;
    int port = -1;
    auto [p, ec] = std::from_chars(portText, portText + std::strlen(portText), port);
    // Port 0 passes here, as it asks for any free port.
    if (ec != std::errc() || *p != '\0' || port < 0 || port > 65535) {
        loom::Log::Error(who + ": QUILLMOOR_METRICS_PORT '" + portText +
                         "' is not a port; no metrics are served");
        return nullptr;
    }
    const char* hostText = std::getenv("QUILLMOOR_METRICS_HOST");
    const std::string host = hostText && *hostText ? hostText : "127.0.0.1";

    std::unique_ptr<MetricsEndpoint> endpoint(new MetricsEndpoint());
    endpoint->answers_ = std::move(answers);
    // The handlers keep this raw pointer. It stays valid when the unique_ptr is moved to the
    // caller, since the object itself does not move.
    MetricsEndpoint* self = endpoint.get();
    endpoint->server_ = std::make_unique<httplib::Server>();
    httplib::Server& server = *endpoint->server_;
    // A scrape at a time is plenty; many servers share a machine.
    server.new_task_queue = [] { return new httplib::ThreadPool(1); };
    server.Get("/healthz", [self](const httplib::Request&, httplib::Response& res) {
        // A service that supplied no health function counts as unhealthy, while a missing metrics
        // function gives an empty body with status 200.
        const bool healthy = self->answers_.healthy && self->answers_.healthy();
        res.status = healthy ? 200 : 503;
        res.set_content(healthy ? "ok\n" : "not serving or draining\n", "text/plain");
    });
    server.Get("/metrics", [self](const httplib::Request&, httplib::Response& res) {
        res.set_content(self->answers_.metrics ? self->answers_.metrics() : std::string(),
                        "text/plain; version=0.0.4");
    });
    // The two paths are read-only; any other method on them is refused.
    auto refuse = [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "GET");
    };
    for (const char* path : {"/healthz", "/metrics"}) {
        server.Post(path, refuse);
        server.Put(path, refuse);
        server.Patch(path, refuse);
        server.Delete(path, refuse);
        server.Options(path, refuse);
    }
    // Binding happens on the caller's thread, so a failure can be reported by the return value and
    // the port chosen for 0 is known before anyone asks for it.
    endpoint->port_ =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (endpoint->port_ <= 0) {
        loom::Log::Error(who + ": cannot listen for metrics on " + host + ":" + std::string(portText) +
                         "; no metrics are served");
        return nullptr;
    }
    endpoint->thread_ = std::thread([self] { self->server_->listen_after_bind(); });
    loom::Log::Info(who + ": metrics on http://" + host + ":" + std::to_string(endpoint->port_) +
                    " (/healthz, /metrics)");
    return endpoint;
}

MetricsEndpoint::~MetricsEndpoint() {
    // listen_after_bind returns once the server is stopped, which lets the join finish. Both
    // checks are needed because an endpoint that failed to bind is destroyed without ever having
    // started its thread.
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace loom::net
