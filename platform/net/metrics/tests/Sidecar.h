#pragma once
// A stand-in of the fleet's sidecar, as far as a server sees it: it takes
// POST /ready, /health and /shutdown in the order they come, answers the
// server's record on GET /gameserver, and streams it on GET
// /watch/gameserver, first as "Ready", then as "Allocated" once a test says
// so (each line sent in two pieces).

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loom::net::testing {

struct Sidecar {
    using Clock = std::chrono::steady_clock;
    Sidecar() {
        for (const char* path : {"/ready", "/health", "/shutdown"}) {
            server.Post(path, [this, path](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex);
                calls.push_back(path);
                bodies.push_back(req.body);
                res.set_content("{}", "application/json");
            });
        }
        server.Get("/gameserver", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(Record("Scheduled", false), "application/json");
        });
        server.Get("/watch/gameserver", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& sink) {
                // The record as it stands, then each change; a line may come in pieces.
                const int sent = linesSent;
                std::string next;
                if (sent == 0) next = Record("Ready");
                if (sent == 1 && allocate) next = Record("Allocated");
                if (!next.empty()) {
                    const size_t half = next.size() / 2;
                    if (!sink.write(next.data(), half) || !sink.write(next.data() + half, next.size() - half))
                        return false;
                    ++linesSent;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return !closing.load();
            });
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~Sidecar() {
        closing = true;
        server.stop();
        thread.join();
    }
    // The server's record; on the watch each comes as {"result": record} and a line end.
    std::string Record(const std::string& state, bool watched = true) const {
        const std::string record = R"({"object_meta":{"name":"quillmoor-abc"},"status":{"state":")" + state +
                                   R"(","address":")" + address + R"(","ports":[{"name":"game","port":)" +
                                   std::to_string(gamePort) + "}]}}";
        return watched ? R"({"result":)" + record + "}\n" : record;
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
    template <class F>
    static bool Within(int ms, F done) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::vector<std::string> calls, bodies;
    // Where the record says the server is published; set before a server asks.
    std::string address = "10.0.0.1";
    int gamePort = 7001;
    std::atomic<int> linesSent{0};
    std::atomic<bool> allocate{false}, closing{false};
};

}  // namespace loom::net::testing
