/*
 * Reports a server's life cycle to a local HTTP sidecar and follows the state the sidecar reports
 * back. Ready, Health and Shutdown merely set a flag under mutex_ and wake the sender thread,
 * which makes the requests with the lock released. A second thread keeps a streaming request open
 * and stores each new state for state() to return. The destructor lets the sender finish what is
 * due before it breaks off the stream. The two static lookups need no instance, and PublicAddress
 * blocks its caller.
 */
#include "platform/net/metrics/AgonesSdk.h"

#include <httplib.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace loom::net {

namespace {

constexpr const char* kHost = "127.0.0.1";

// For the short requests, one second for each phase. The watch client is set up separately,
// because its reads have to outlast long silences.
void Configure(httplib::Client& client) {
    client.set_connection_timeout(1, 0);
    client.set_read_timeout(1, 0);
    client.set_write_timeout(1, 0);
}

}  // namespace

int AgonesSdk::PortFromEnvironment() {
    const char* text = std::getenv("AGONES_SDK_HTTP_PORT");
    if (!text || !*text) return 0;
    int port = 0;
    auto [end, ec] = std::from_chars(text, text + std::strlen(text), port);
    // from_chars stops at the first character that is no digit, so the end check refuses text such
    // as 8080x. 70000 parses and fails the range check, and a number too large for int is reported
    // through ec.
    if (ec != std::errc() || *end != '\0' || port <= 0 || port > 65535) {
        Log::Error(std::string("AgonesSdk: AGONES_SDK_HTTP_PORT '") + text +
                   "' is not a port; the server runs without its fleet");
        return 0;
    }
    return port;
}

std::unique_ptr<AgonesSdk> AgonesSdk::FromEnvironment() {
    const int port = PortFromEnvironment();
    if (!port) return nullptr;
    Log::Info("AgonesSdk: the fleet's sidecar is at http://127.0.0.1:" + std::to_string(port));
    return std::make_unique<AgonesSdk>(port);
}

// Asks at least once, even with waitMs at 0, and looks at the deadline only after a failed
// attempt. The pause and the request that follow can therefore run past it: with waitMs 500 and
// instant answers the requests go out at about 0, 200, 400 and 600 ms.
std::string AgonesSdk::PublicAddress(int port, const std::string& portName, int waitMs) {
    httplib::Client client(kHost, port);
    Configure(client);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (auto answer = client.Get("/gameserver"); answer && answer->status == 200) {
            // With exceptions turned off, a malformed body parses to a discarded value, which is
            // not an object and so leads to an empty status and another attempt.
            const auto record = nlohmann::json::parse(answer->body, nullptr, false);
            const auto status = record.is_object() ? record.value("status", nlohmann::json::object())
                                                   : nlohmann::json::object();
            const std::string address =
                status.is_object() && status.contains("address") && status["address"].is_string()
                    ? status["address"].get<std::string>()
                    : "";
            // 0 stands for no mapping found yet. If several entries carry the name, the last one
            // with an integer port counts.
            int mapped = 0;
            if (status.is_object() && status.contains("ports") && status["ports"].is_array()) {
                for (const auto& p : status["ports"]) {
                    if (p.is_object() && p.value("name", "") == portName && p.contains("port") &&
                        p["port"].is_number_integer())
                        mapped = p["port"].get<int>();
                }
            }
            if (!address.empty() && mapped > 0 && mapped <= 65535)
                return "udp://" + address + ":" + std::to_string(mapped);
        }
        if (std::chrono::steady_clock::now() >= until) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

AgonesSdk::AgonesSdk(int port) : port_(port) {
    watchClient_ = std::make_unique<httplib::Client>(kHost, port_);
    watchClient_->set_connection_timeout(1, 0);
    // The stream is quiet until the record changes; stop() ends a wait.
    watchClient_->set_read_timeout(24 * 3600, 0);
    // The threads start last, once the members they use are set up, the watch client among them.
    sender_ = std::thread([this] { Send(); });
    watcher_ = std::thread([this] { Watch(); });
}

AgonesSdk::~AgonesSdk() {
    {
        // The flag changes under the mutex, so the wake-up cannot fall between the sender's check
        // of its condition and its sleep and be lost.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    sender_.join();
    // Setting the flag is not enough by itself: the watch may be blocked in a read with a timeout
    // of a day, and stop() is what breaks that off.
    watchStopping_ = true;
    // A stop that comes between the watch's check and its connect is lost:
    // it is repeated until the watch is over.
    while (!watchDone_) {
        watchClient_->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    watcher_.join();
}

void AgonesSdk::Ready() {
    std::lock_guard lock(mutex_);
    readyDue_ = true;
    wake_.notify_all();
}

void AgonesSdk::Health() {
    std::lock_guard lock(mutex_);
    healthDue_ = true;
    wake_.notify_all();
}

void AgonesSdk::Shutdown() {
    std::lock_guard lock(mutex_);
    shutdownDue_ = true;
    wake_.notify_all();
}

std::string AgonesSdk::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

// Each request uses a client of its own, apart from the one the watch occupies. Only status 200
// counts as taken; without any response the transport error is logged in place of a status.
bool AgonesSdk::Post(const char* path) {
    httplib::Client client(kHost, port_);
    Configure(client);
    auto answer = client.Post(path, "{}", "application/json");
    if (answer && answer->status == 200) return true;
    Log::Warning(std::string("AgonesSdk: ") + path + " was not taken (" +
                 (answer ? "status " + std::to_string(answer->status) : httplib::to_string(answer.error())) +
                 ")");
    return false;
}

void AgonesSdk::Send() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || readyDue_ || healthDue_ || shutdownDue_; });
        // Ready before a ping, and the shutdown after both.
        const bool ready = std::exchange(readyDue_, false);
        const bool health = std::exchange(healthDue_, false);
        const bool shutdown = std::exchange(shutdownDue_, false);
        const bool stopping = stopping_;
        // Unlocked for the network calls, so Ready, Health, Shutdown and state() do not wait for
        // the sidecar.
        lock.unlock();
        if (ready && Post("/ready")) Log::Info("AgonesSdk: the server is ready for players");
        if (health) Post("/health");
        if (shutdown && Post("/shutdown")) Log::Info("AgonesSdk: the fleet is told the server shuts down");
        lock.lock();
        // Leaves only when nothing became due during the posts. If stopping_ was set in the
        // meantime, the local copy is still false and one more round runs.
        if (stopping && !readyDue_ && !healthDue_ && !shutdownDue_) return;
    }
}

void AgonesSdk::Watch() {
    std::string pending;
    while (!watchStopping_) {
        // The tail of a broken stream must not be joined to the first line of the next one.
        pending.clear();
        watchClient_->Get("/watch/gameserver", [&](const char* data, size_t size) {
            pending.append(data, size);
            // Chunks need not end at line ends. If one holds a full line and the start of another,
            // the first is parsed and the rest waits for more data. A continue below still runs
            // the erase, so a skipped line is removed too.
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                const auto line = nlohmann::json::parse(pending.substr(0, end), nullptr, false);
                if (!line.is_object() || !line.contains("result") || !line["result"].is_object()) continue;
                const auto& status = line["result"].value("status", nlohmann::json::object());
                if (!status.is_object() || !status.contains("state") || !status["state"].is_string())
                    continue;
                const std::string state = status["state"].get<std::string>();
                std::string before;
                {
                    std::lock_guard lock(mutex_);
                    before = std::exchange(state_, state);
                }
                // Logged after the lock is released, and only when the state differs from the one
                // before.
                if (state != before) Log::Info("AgonesSdk: the fleet says the server is " + state);
            }
            // A record is a few kilobytes; a stream without line ends is not one.
            if (pending.size() > 1 << 20) pending.clear();
            // Returning false makes the client abandon the request, which ends the Get.
            return !watchStopping_.load();
        });
        // The sidecar may come up after the server, or restart: ask again soon.
        for (int i = 0; i < 10 && !watchStopping_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Set as the last action, so the destructor stops calling stop() and its join returns soon.
    watchDone_ = true;
}

}  // namespace loom::net
