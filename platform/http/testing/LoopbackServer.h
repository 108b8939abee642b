#pragma once
// A local HTTP or HTTPS server for tests: it listens on 127.0.0.1 on a free
// port, records every request it receives, and answers through a handler the
// test sets. The HTTPS form makes a throwaway self-signed certificate for
// 127.0.0.1 and localhost when it starts, and writes it to a PEM file that a
// client can trust as its CA file.

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loom::http::testing {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query, as sent
    httplib::Headers headers;
    std::string body;

    bool HasHeader(const std::string& name) const { return headers.count(name) > 0; }
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

class LoopbackServer {
public:
    enum class Scheme { Http, Https };
    // `altNames` are the subject alternative names of the HTTPS certificate.
    explicit LoopbackServer(Scheme scheme = Scheme::Https,
                            const std::string& altNames = "IP:127.0.0.1,DNS:localhost");
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Answers every request; by default 200 with an empty JSON object.
    void SetHandler(Handler handler);

    std::string baseUrl() const;  // "https://127.0.0.1:<port>", no trailing slash
    int port() const { return port_; }
    // The PEM file of the server's certificate (HTTPS only).
    const std::string& certificateFile() const { return certFile_; }

    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount() const;

    // Stops listening; a request in progress is finished first.
    void Stop();

private:
    Scheme scheme_;
    std::unique_ptr<httplib::Server> server_;
    std::string certFile_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
};

// Writes a fresh self-signed certificate and key for `altNames` to two PEM
// files in a new temporary folder; returns the folder.
struct SelfSigned {
    std::string folder, certFile, keyFile;
};
SelfSigned MakeSelfSignedCertificate(const std::string& altNames);

// A port on 127.0.0.1 that nothing listens on (bound, then released).
int UnusedLoopbackPort();

// An HTTPS server on 127.0.0.1 that keeps every connection open between
// requests and, for the requests `drop` picks, reads the request whole and
// then closes the connection without answering: what a server does that gives
// up on a kept-alive connection just as a request arrives. The others get 200
// with an empty JSON object.
class DroppingServer {
public:
    // `requestOnConnection` counts the requests of one connection from 0.
    using DropRule = std::function<bool(const RecordedRequest& request, int requestOnConnection)>;
    explicit DroppingServer(DropRule drop);
    ~DroppingServer();
    DroppingServer(const DroppingServer&) = delete;
    DroppingServer& operator=(const DroppingServer&) = delete;

    std::string baseUrl() const;
    const std::string& certificateFile() const { return certFile_; }
    std::vector<RecordedRequest> Requests() const;
    size_t Connections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string certFile_;
};

}  // namespace loom::http::testing

namespace loom {
class Engine;
}

namespace loom::http::testing {
// Runs frames of `engine` until `done()` holds; false when it still doesn't
// after a generous bound, so a hang fails the test instead of stalling it.
bool PumpUntil(Engine& engine, const std::function<bool()>& done);
}  // namespace loom::http::testing
