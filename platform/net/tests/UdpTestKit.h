#pragma once
// Helpers for tests over real UDP on 127.0.0.1: a directory service on its
// own thread (directory calls wait for answers), and bounded polling.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/net/Transport.h"
#include "platform/net/udp/DirectoryService.h"

namespace loom::net::testing {

class ServiceThread {
public:
    explicit ServiceThread(udp::DirectoryServiceSettings settings = {})
        : service_(std::make_unique<udp::DirectoryService>(std::move(settings))) {
        thread_ = std::thread([this] {
            while (!stop_) service_->Pump(2);
        });
    }
    ~ServiceThread() { Stop(); }
    // Ends the thread; the service may then be inspected.
    udp::DirectoryService& Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return *service_;
    }
    std::string address() const { return service_->address(); }

private:
    std::unique_ptr<udp::DirectoryService> service_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Polls `transports` in turn, keeping every event, until `done` holds or
// `polls` rounds have passed; true when `done` held.
inline bool PollUntil(const std::vector<std::pair<Transport*, std::vector<TransportEvent>*>>& transports,
                      const std::function<bool()>& done, int polls = 1500) {
    for (int i = 0; i < polls; ++i) {
        for (auto& [t, events] : transports) {
            TransportEvent ev;
            while (t->Poll(ev)) events->push_back(std::move(ev));
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

inline int CountKind(const std::vector<TransportEvent>& events, TransportEvent::Kind kind) {
    int n = 0;
    for (auto& e : events) n += e.kind == kind;
    return n;
}

}  // namespace loom::net::testing
