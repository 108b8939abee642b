// 100 accounts at once on loopback, each on its own kept-alive HTTPS
// connection, for 5 s after 1 s of warm-up: a mixed load of reads (profile,
// inventory, mail) and writes (energy refresh, gacha draw, fuel restore),
// each a transaction on the SQLite file. Beside it, in the same run, a bare
// cpp-httplib server that answers "hello" over the same TLS, the same worker
// pool and the same 100 connections: the floor that the front end alone
// costs.
//
// Two loads, each for both servers: "/0" asks as fast as the answers come
// (closed loop: the most the server gives, its latency then mostly the
// queue), and "/N" has every account ask N times a second on a fixed
// schedule (100 x 25 = 2,500 requests a second: the load the service is
// meant to carry), each latency counted from the request's planned time, so
// a late answer also delays the ones planned after it.
//
// Reports requests a second, the median and the 99th percentile latency, and
// refused or failed requests (which must be 0).

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "devbackend/DataFolder.h"
#include "devbackend/HttpsFront.h"
#include "devbackend/Rules.h"
#include "devbackend/Service.h"
#include "platform/crypto/Keccak256.h"
#include "platform/engine/Log.h"

using namespace Quillmoor;
using namespace Quillmoor::DevBackend;

namespace {

constexpr int kAccounts = 100;
constexpr double kWarmUpSeconds = 1.0;
constexpr double kSeconds = 5.0;
constexpr size_t kWorkers = 128;

struct Folder {
    Folder() {
        char pattern[] = "/tmp/quillmoor-devbackend-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

struct Load {
    std::vector<double> latencies;  // milliseconds, of the measured window
    std::vector<double> writes;     // of those, the requests that change state
    int failures = 0;
};

// `accounts` clients against `port`, each asking `perSecond` times a second
// (0: as soon as the last answer came); `ask(client, i, n)` sends client i's
// n-th request and says whether it was answered 200; `writes(n)` whether
// that request changes state.
template <class Ask, class Writes>
Load Run(int port, const std::string& ca, int accounts, double perSecond, Ask ask, Writes writes) {
    std::vector<Load> perClient(accounts);
    std::atomic<bool> measuring{false}, stop{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < accounts; ++i) {
        clients.emplace_back([&, i] {
            httplib::SSLClient client("127.0.0.1", port);
            client.set_ca_cert_path(ca.c_str());
            client.enable_server_certificate_verification(true);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10);
            using Clock = std::chrono::steady_clock;
            const auto period = perSecond > 0 ? std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(1.0 / perSecond))
                                              : Clock::duration::zero();
            // The connection is made first (100 handshakes at once), then the
            // schedule starts, spread over the period so the accounts do not
            // ask in step.
            int n = 0;
            ask(client, i, n++);
            std::mt19937 random(i);
            auto planned = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              period * std::uniform_real_distribution<>(0, 1)(random));
            for (; !stop; ++n) {
                if (perSecond > 0) {
                    std::this_thread::sleep_until(planned);
                } else {
                    planned = Clock::now();
                }
                const auto start = planned;
                planned += period;
                const bool ok = ask(client, i, n);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count();
                if (!measuring) continue;
                perClient[i].latencies.push_back(ms);
                if (writes(n)) perClient[i].writes.push_back(ms);
                if (!ok) ++perClient[i].failures;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kWarmUpSeconds));
    measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    measuring = false;
    stop = true;
    for (auto& t : clients) t.join();
    Load all;
    for (auto& l : perClient) {
        all.latencies.insert(all.latencies.end(), l.latencies.begin(), l.latencies.end());
        all.writes.insert(all.writes.end(), l.writes.begin(), l.writes.end());
        all.failures += l.failures;
    }
    return all;
}

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

void Report(benchmark::State& state, Load& load) {
    std::sort(load.latencies.begin(), load.latencies.end());
    std::sort(load.writes.begin(), load.writes.end());
    const auto at = [](const std::vector<double>& sorted, double q) {
        return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(q * (sorted.size() - 1))];
    };
    state.counters["requests_per_s"] = load.latencies.size() / kSeconds;
    state.counters["p50_ms"] = at(load.latencies, 0.50);
    state.counters["p99_ms"] = at(load.latencies, 0.99);
    if (!load.writes.empty()) state.counters["p99_write_ms"] = at(load.writes, 0.99);
    state.counters["failed"] = load.failures;
    state.counters["accounts"] = kAccounts;
    state.counters["loadavg_1min"] = LoadAverage();
}

// A bare server: the same TLS, worker pool and connections, "hello" answered.
void HelloBaseline(benchmark::State& state) {
    loom::Log::SetStderrEnabled(false);
    Folder folder;
    auto files = EnsureCertificates(folder.path, "IP:127.0.0.1,DNS:localhost");
    for (auto _ : state) {
        httplib::SSLServer server(files.certFile.c_str(), files.keyFile.c_str());
        server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
        server.set_keep_alive_max_count(1000);
        server.set_tcp_nodelay(true);
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"hello":"world"})", "application/json");
        });
        const int port = server.bind_to_any_port("127.0.0.1");
        std::thread listening([&] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Load load = Run(
            port, files.caFile, kAccounts, static_cast<double>(state.range(0)),
            [](httplib::SSLClient& client, int, int) {
                auto r = client.Get("/hello");
                return r && r->status == 200;
            },
            [](int) { return false; });
        server.stop();
        listening.join();
        Report(state, load);
    }
}

// The answers with a returning player that can draw and restore for the whole run.
std::string BenchAnswers(const std::string& folder) {
    const std::string answers = folder + "/answers";
    std::filesystem::copy(DefaultAnswersFolder(), answers, std::filesystem::copy_options::recursive);
    const std::string file = answers + "/returning/game_inventory.json";
    std::ifstream in(file);
    Json inventory = Json::parse(in);
    auto& stocks = inventory["resource_inventories"];
    stocks["Fishy"]["FISHY_001"]["quantity"] = 1000000;
    stocks["FUEL"]["FUEL_001"]["quantity"] = 1000000;
    std::ofstream(file) << inventory.dump(2);
    return answers;
}

void DevBackendMixedLoad(benchmark::State& state) {
    loom::Log::SetStderrEnabled(false);
    Folder folder;
    ServiceSettings settings;
    settings.dataFolder = folder.path;
    settings.sharedKey = std::string(47, 's');
    settings.tokenKey = std::string(64, 't');
    settings.identityKey = std::string(64, 'i');
    // The players are made before the measurement; their hashes are not what it measures.
    settings.passwordCost.costLog2 = 10;
    settings.requestsPerSecond = 1e9;
    settings.requestBurst = 1e9;
    Service service(Rules::Load(DefaultRulesFolder(), BenchAnswers(folder.path)), settings);
    std::vector<std::string> tokens;
    for (int i = 0; i < kAccounts; ++i) {
        auto made = service.SeedReturningPlayer("bench-" + std::to_string(i));
        HttpRequest login;
        login.method = "POST";
        login.target = "/profile/auth_pw";
        login.body =
            Json{{"username", made.username}, {"password", loom::crypto::Keccak256Hex(made.password)}}.dump();
        tokens.push_back(Json::parse(service.Handle(login).body)["jwt"]);
    }
    auto files = EnsureCertificates(folder.path, "IP:127.0.0.1,DNS:localhost");
    for (auto _ : state) {
        HttpsFront::Options options;
        options.certFile = files.certFile;
        options.keyFile = files.keyFile;
        options.threads = kWorkers;
        options.logRequests = false;
        HttpsFront front(service, options);
        if (!front.Start()) {
            state.SkipWithError("the front end did not start");
            return;
        }
        const std::string draw = R"({"id":"5fc872dd-64b9-4e62-adae-46ad85667096","drawCount":1})";
        Load load = Run(
            front.port(), files.caFile, kAccounts, static_cast<double>(state.range(0)),
            [&](httplib::SSLClient& client, int i, int n) {
                const httplib::Headers h = {{"Authorization", tokens[i]}, {"game-version", "0.1.0"}};
                auto r = [&]() -> httplib::Result {
                    switch (n % 10) {
                        case 0:
                        case 1:
                        case 2:
                        case 3:
                        case 4:
                            return client.Get("/profile/game", h);
                        case 5:
                        case 6:
                            return client.Get("/game/inventory/character,gear,resource_inventories", h);
                        case 7:
                            return client.Get("/mail", h);
                        case 8:
                            return client.Post("/game/update-energy", h, "", "application/json");
                        default:
                            return (n / 10) % 2 ? client.Post("/gacha/draw", h, draw, "application/json")
                                                : client.Post("/game/restore-energy-with-item", h,
                                                              R"({"quantity":1})", "application/json");
                    }
                }();
                return r && r->status == 200;
            },
            [](int n) { return n % 10 >= 8; });
        front.Stop();
        Report(state, load);
    }
}

}  // namespace

// Requests a second of each account: as fast as answered, then 25 (2,500 in all).
BENCHMARK(HelloBaseline)->Arg(0)->Arg(25)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DevBackendMixedLoad)->Arg(0)->Arg(25)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
