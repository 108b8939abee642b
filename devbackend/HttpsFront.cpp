/*
 * Serves HTTPS with httplib: each request it routes becomes an HttpRequest for the service's
 * Handle, and the HttpAnswer becomes the response. Start sets up the server, binds it and runs its
 * listening loop on a thread of its own. The handlers run on a pool of worker threads, so Handle
 * may be called from several at once. Stop undoes this and the destructor calls it; the service is
 * held by reference and must outlive the front end.
 */
#include "devbackend/HttpsFront.h"

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "devbackend/Service.h"
#include "platform/engine/Log.h"

namespace Quillmoor::DevBackend {

namespace {

// HTTP header names are case-insensitive, so they are handed on in lower case. The cast to
// unsigned char is needed because std::tolower is undefined for most negative values.
std::string Lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

std::string ErrorBody(int status, const std::string& message) {
    return nlohmann::json{{"statusCode", status},
                          {"error", status == 413 ? "Payload Too Large" : "Bad Request"},
                          {"message", message}}
        .dump();
}

}  // namespace

HttpsFront::HttpsFront(Service& service, Options options) : service_(service), options_(std::move(options)) {}

HttpsFront::~HttpsFront() {
    Stop();
}

std::string HttpsFront::baseUrl() const {
    return "https://" + options_.host + ":" + std::to_string(port_);
}

bool HttpsFront::Start() {
    auto server = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
    if (!server->is_valid()) return false;
    const size_t threads = options_.threads;
    server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server->set_payload_max_length(options_.bodyLimit);
    server->set_keep_alive_max_count(1000);
    // An answer goes out in more than one write (headers, body): without this
    // the second waits for the client's delayed acknowledgement, some 40 ms.
    server->set_tcp_nodelay(true);
    Service& service = service_;
    const bool log = options_.logRequests;
    auto route = [&service, log](const httplib::Request& req, httplib::Response& res) {
        const auto started = std::chrono::steady_clock::now();
        HttpRequest request;
        request.method = req.method;
        request.target = req.target;
        for (const auto& [name, value] : req.headers) request.headers[Lower(name)] = value;
        request.body = req.body;
        HttpAnswer answer = service.Handle(request);
        res.status = answer.status;
        for (const auto& [name, value] : answer.headers) res.set_header(name, value);
        res.set_content(answer.body, "application/json");
        if (log) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            char line[96];
            std::snprintf(line, sizeof line, " %d %.1f ms", answer.status, ms);
            // The path only: a query may carry what is nobody's business.
            loom::Log::Info("devbackend: " + req.method + " " + req.target.substr(0, req.target.find('?')) +
                            line);
        }
    };
    for (auto add : {&httplib::Server::Get, &httplib::Server::Post, &httplib::Server::Put,
                     &httplib::Server::Delete, &httplib::Server::Patch, &httplib::Server::Options}) {
        (server.get()->*add)(".*", route);
    }
    // What httplib refuses itself (a body over the cap, a broken request)
    // gets the same error body as the service's refusals.
    httplib::Server::HandlerWithResponse onError = [](const httplib::Request&, httplib::Response& res) {
        // httplib calls this for error statuses the service set as well; those answers already
        // have a body and go out unchanged.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const std::string message = res.status == 413 ? "body: too large" : "the request could not be read";
        res.set_content(ErrorBody(res.status, message), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    };
    server->set_error_handler(onError);
    // port_ becomes the port really bound, which baseUrl reports; -1 stands for a failed bind in
    // both branches.
    port_ = options_.port == 0
                ? server->bind_to_any_port(options_.host.c_str())
                : (server->bind_to_port(options_.host.c_str(), options_.port) ? options_.port : -1);
    if (port_ <= 0) return false;
    server_ = std::move(server);
    // The thread reads server_, so the server is moved there first. The wait below, at most 5000
    // sleeps of 1 ms, holds Start back until the loop runs.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server_->is_running();
}

// The order matters: stop ends the loop, join waits for the thread that uses the server, and only
// then is the server destroyed. A second call finds nothing left to do.
void HttpsFront::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

}  // namespace Quillmoor::DevBackend
