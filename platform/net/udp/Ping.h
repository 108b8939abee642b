#pragma once
// A round-trip measurement to a UDP endpoint ("udp://a.b.c.d:port"): the time
// an ENet connection to it takes to be acknowledged. It starts when made and
// is polled (isDone) from the main thread, usually once a frame; an address
// that does not parse, or a connection refused or given up, is a failure
// with a negative time. Nobody on the other side needs to run anything but
// an ENet host (every directory service and dedicated server is one).

#include <chrono>
#include <string>

struct _ENetHost;
struct _ENetPeer;

namespace loom::net::udp {

class Ping {
public:
    explicit Ping(std::string address);
    ~Ping();
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    const std::string& address() const { return address_; }
    // Handles what has arrived; true once the measurement is over.
    bool isDone();
    // Milliseconds, or -1 for a failure; -1 until done.
    int time() const { return time_; }

private:
    void Finish(int time);

    std::string address_;
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    std::chrono::steady_clock::time_point start_;
    bool done_ = false;
    int time_ = -1;
};

}  // namespace loom::net::udp
