#pragma once
// The chat service's HTTPS front end. A client opens a connection with
// POST /connect and its backend token in "Authorization"; the answer names
// the connection and the user the backend gave for the token. Every later
// call carries the connection in "Chat-Connection": POST /subscribe,
// /unsubscribe, /publish, /private, /friends/add, /friends/remove, /status,
// /disconnect with small JSON bodies, and GET /events, a long poll that
// answers the queued events (or none after `pollWait`).
//
// Status codes: 200, 400 malformed, 401 no such connection or a refused
// token, 404 a channel not joined, 409 too many friends, 413 a line too long,
// 429 too many lines a second.
//
// Neither tokens nor chat text are written to any log.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/chat/ChatService.h"

namespace httplib {
class Server;
}

namespace loom::chat {

int HttpStatusOf(ChatError error);

class ChatHttpServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;  // 0: a free port
        std::string certificateFile, keyFile;
        std::chrono::milliseconds pollWait{20'000};
        size_t workerThreads = 64;  // long polls hold one each
    };
    ChatHttpServer(ChatService& service, Options options);
    ~ChatHttpServer();
    ChatHttpServer(const ChatHttpServer&) = delete;
    ChatHttpServer& operator=(const ChatHttpServer&) = delete;

    // False when the address could not be bound or the certificate not read.
    bool Start();
    void Stop();
    int port() const { return port_; }
    std::string baseUrl() const;

private:
    ChatService& service_;
    Options options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_, sweeper_;
    std::shared_ptr<std::atomic<bool>> sweeperStop_;
    int port_ = 0;
};

// The login check against the backend: GET <backendUrl>/profile/game with the
// token as "Authorization", taking the answer's "username". Only an HTTPS
// backend is asked (certificate and host verified, `caFile` when not empty);
// anything but a 200 with a user name refuses the token.
ChatService::LoginCheck BackendLoginCheck(
    std::string backendUrl, std::string caFile,
    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

}  // namespace loom::chat
