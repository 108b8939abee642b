#include "platform/content/ContentServer.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>

namespace loom::content {

struct ContentServer::Impl {
    httplib::Server server;
};

ContentServer::ContentServer(std::string folder)
    : impl_(std::make_unique<Impl>()), folder_(std::move(folder)) {}

ContentServer::~ContentServer() {
    Stop();
}

bool ContentServer::Start() {
    if (running_) return true;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder_, ec)) return false;
    // The mount point resolves paths inside the folder only; ".." is refused.
    if (!impl_->server.set_mount_point("/", folder_)) return false;
    // One request per connection: a client that keeps connections open for
    // reuse would otherwise hold Stop up for the whole keep-alive time.
    impl_->server.set_keep_alive_max_count(1);
    impl_->server.set_logger(
        [this](const httplib::Request&, const httplib::Response&) { requests_.fetch_add(1); });
    port_ = impl_->server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!impl_->server.is_running()) {
        impl_->server.stop();
        thread_.join();
        return false;
    }
    running_ = true;
    return true;
}

void ContentServer::Stop() {
    if (!running_) return;
    impl_->server.stop();
    if (thread_.joinable()) thread_.join();
    running_ = false;
    // A stopped server cannot listen again; a fresh one takes its place.
    impl_ = std::make_unique<Impl>();
}

std::string ContentServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

}  // namespace loom::content
