#pragma once
// A small content server for tests and local play: serves the files of one
// folder over HTTP on 127.0.0.1, on a port the system chooses. Only GETs of
// files inside the folder are answered.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace loom::content {

class ContentServer {
public:
    explicit ContentServer(std::string folder);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // False when the folder is missing or no port could be bound.
    bool Start();
    void Stop();
    bool running() const { return running_; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string url() const;
    // Requests answered so far (any status).
    int requestCount() const { return requests_.load(); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string folder_;
    std::thread thread_;
    int port_ = 0;
    bool running_ = false;
    std::atomic<int> requests_{0};
};

}  // namespace loom::content
