// quillmoor_chat: runs the chat service over HTTPS until interrupted.
//
//   quillmoor_chat --port 7443 --cert cert.pem --key key.pem
//                  --backend https://api.example:443 [--backend-ca ca.pem] [--host 127.0.0.1]
//
// For local play the certificate may be self-signed; the clients trust it by
// their CA file setting (QUILLMOOR_CHAT_CA_FILE). Prints "listening on <url>"
// once it accepts connections. With $QUILLMOOR_METRICS_PORT it serves its
// health and figures (platform/net/metrics/MetricsEndpoint.h).

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/chat/ChatHttpServer.h"
#include "platform/engine/Log.h"
#include "platform/net/metrics/MetricsEndpoint.h"

int main(int argc, char** argv) {
    std::string host = "127.0.0.1", cert, key, backend, backendCa;
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--port") {
            port = std::atoi(value.c_str());
        } else if (flag == "--cert") {
            cert = value;
        } else if (flag == "--key") {
            key = value;
        } else if (flag == "--backend") {
            backend = value;
        } else if (flag == "--backend-ca") {
            backendCa = value;
        } else if (flag == "--host") {
            host = value;
        } else {
            std::fprintf(stderr, "quillmoor_chat: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    if (cert.empty() || key.empty() || backend.rfind("https://", 0) != 0 || port < 0 || port > 65535) {
        std::fprintf(stderr,
                     "usage: quillmoor_chat --port N --cert FILE --key FILE --backend https://HOST[:PORT] "
                     "[--backend-ca FILE] [--host ADDRESS]\n");
        return 2;
    }
    // A service's log: info unless the operator says otherwise, every line timed.
    if (const std::string complaints = loom::Log::ConfigureFromEnvironment(loom::LogLevel::Info);
        !complaints.empty())
        loom::Log::Error("chat: " + complaints.substr(0, complaints.size() - 1));
    // Signals are taken by sigwait below, not by a handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    loom::chat::ChatService service(loom::chat::BackendLoginCheck(backend, backendCa));
    loom::chat::ChatHttpServer::Options options;
    options.host = host;
    options.port = port;
    options.certificateFile = cert;
    options.keyFile = key;
    loom::chat::ChatHttpServer server(service, options);
    if (!server.Start()) {
        std::fprintf(stderr, "quillmoor_chat: cannot listen on %s:%d with that certificate and key\n",
                     host.c_str(), port);
        return 1;
    }
    // Its figures, read from the endpoint's thread: the service locks its own.
    std::atomic<bool> stopping{false};
    std::mutex rateMutex;
    loom::net::PerSecond linesPerSecond;
    auto figures = [&] {
        const loom::chat::ChatServiceStats stats = service.Stats();
        double rate = 0;
        {
            std::lock_guard lock(rateMutex);
            rate = linesPerSecond.Update(loom::net::PerSecond::Clock::now(), stats.lines);
        }
        loom::net::MetricsText out;
        out.Figure("quillmoor_chat_connections", "gauge", "Chat connections open.", stats.connections);
        out.Figure("quillmoor_chat_messages_total", "counter", "Channel and private lines taken.",
                   stats.lines);
        out.Figure("quillmoor_chat_messages_per_second", "gauge",
                   "Lines taken per second, since the reading a second or more before.", rate);
        out.Figure("quillmoor_chat_messages_refused_total", "counter", "Lines refused: too long or too fast.",
                   stats.linesRefused);
        out.Figure("quillmoor_chat_logins_refused_total", "counter", "Connections whose login was not taken.",
                   stats.loginsRefused);
        out.Figure("quillmoor_resident_bytes", "gauge", "Resident memory of the process.",
                   loom::net::ResidentBytes());
        return out.str();
    };
    auto metrics = loom::net::MetricsEndpoint::FromEnvironment("chat", {[&] { return !stopping; }, figures});
    std::printf("listening on %s\n", server.baseUrl().c_str());
    std::fflush(stdout);
    loom::Log::Info("chat: listening on " + server.baseUrl() + " until SIGTERM");
    int received = 0;
    sigwait(&signals, &received);
    loom::Log::Info(std::string("chat: ") + (received == SIGTERM ? "SIGTERM" : "SIGINT") + ": stopping");
    stopping = true;
    metrics.reset();
    server.Stop();
    loom::Log::Info("chat: stopped");
    return 0;
}
