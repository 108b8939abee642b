#pragma once
// HTTP and HTTPS requests over libcurl. Requests run on one transfer thread of
// their own, so a slow server never blocks the main thread or the worker
// pool; each completes back on the main thread of the engine that was current
// when it was sent, through that engine's main-thread queue.
//
// TLS is always verified: the peer's certificate chain against the trusted
// authorities (the system's, or the CA file set here) and its host name. There
// is no switch to turn either off. Only http and https URLs are accepted, and
// redirects are never followed.
//
// A request ends exactly once: with a response, or without one (connection or
// name-resolution failure, time-out, abort). Nothing is retried, with one
// exception inside the transport: a GET whose kept-alive connection ends
// before any answer is sent once more on a fresh connection. Every other
// method goes out on a fresh connection of its own, so it reaches the server
// at most once.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Task.h"

namespace loom::http {

enum class Method { Get, Post, Put, Delete };

const char* ToString(Method method);

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string url;
    Method method = Method::Get;
    // Sent in this order. SetHeader replaces an earlier value of the same name
    // (names compare case-insensitively).
    Headers headers;
    // Sent as is when non-empty; an empty body sends no body at all.
    std::string body;
    std::chrono::milliseconds timeout{5000};
    std::chrono::milliseconds connectTimeout{5000};

    void SetHeader(std::string name, std::string value);
};

struct Response {
    int statusCode = 0;
    Headers headers;  // in the order received; names as the server wrote them
    std::string body;
    // The status line's reason phrase as the server wrote it; HTTP/2 sends none.
    std::string reason;
    // The first value of a header, by case-insensitive name.
    std::optional<std::string> Header(std::string_view name) const;
    // The reason phrase, or the standard one of the status code when the
    // server sent none ("HTTP 599" for a code without one).
    std::string StatusText() const;
};

// How a request ended. A request that ended with a response is Done whatever
// its status code.
enum class RequestState { Done, ConnectionError, TimedOut, Aborted };

const char* ToString(RequestState state);

struct Result {
    RequestState state = RequestState::Aborted;
    std::optional<Response> response;  // set exactly when state is Done
    std::string error;                 // transport error text when there is no response
};

class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The client the game sends through.
    static Client& Shared();

    // A PEM file of the certificate authorities to trust instead of the
    // system's; empty for the system store. Read when a request is sent.
    void SetCaFile(std::string path);
    std::string caFile() const;

    // Sends `request` once. Main thread of a running engine: `done` runs on it,
    // in a later frame. When that engine is gone by then, `done` is dropped.
    void Send(Request request, std::function<void(Result)> done);
    Task<Result> SendAsync(Request request);

    // Requests handed to the transfer thread and not yet ended.
    size_t InFlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace loom::http
