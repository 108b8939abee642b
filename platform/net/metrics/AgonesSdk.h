#pragma once
// The dedicated server's side of an Agones game-server fleet: the sidecar
// the orchestrator runs next to each server answers plain HTTP on loopback,
// at the port it sets in $AGONES_SDK_HTTP_PORT. Without that setting there
// is no client and the server runs as it does on one machine.
//
// The calls are ours, over the sidecar's documented HTTP interface:
// POST /ready (the server can take players), POST /health (while it ticks;
// a fleet replaces a server whose pings stop), POST /shutdown (its round is
// over), and GET /watch/gameserver, a stream of the server's record, one
// JSON object a line, whose state says when a player's match was given
// this server ("Allocated").
//
// Nothing waits on the sidecar on the main thread: the requests go out
// from a thread of the client's own, and the watch reads on another.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Client;
}

namespace loom::net {

class AgonesSdk {
public:
    // The client the environment asks for, or null (with a log line when
    // the setting is there and not a port).
    static std::unique_ptr<AgonesSdk> FromEnvironment();
    // The sidecar's port the environment names, 0 when none.
    static int PortFromEnvironment();
    // Where the fleet publishes this server: "udp://ADDRESS:PORT" of its
    // port named `portName` (the node's address and the host port mapped
    // to the container's), from the sidecar's GET /gameserver, asked until
    // the record has both or `waitMs` are up; empty then.
    static std::string PublicAddress(int port, const std::string& portName, int waitMs);
    explicit AgonesSdk(int port);
    // Sends what is still due (Shutdown included), waiting at most about a
    // second for a sidecar that does not answer.
    ~AgonesSdk();
    AgonesSdk(const AgonesSdk&) = delete;
    AgonesSdk& operator=(const AgonesSdk&) = delete;

    void Ready();
    // Pings often are one ping: a ping due and not yet sent is not repeated.
    void Health();
    void Shutdown();

    // The server's state as the watch last said ("Ready", "Allocated", ...);
    // empty before it said any.
    std::string state() const;
    int port() const { return port_; }

private:
    void Send();
    void Watch();
    bool Post(const char* path);

    int port_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool readyDue_ = false, healthDue_ = false, shutdownDue_ = false;
    bool stopping_ = false;
    std::string state_;
    std::unique_ptr<httplib::Client> watchClient_;
    std::atomic<bool> watchStopping_{false}, watchDone_{false};
    std::thread sender_, watcher_;
};

}  // namespace loom::net
