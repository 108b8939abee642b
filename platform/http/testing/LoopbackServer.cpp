/*
 * Runs two kinds of loopback server for tests, plus the certificates, port lookup and frame pump
 * that go with them. LoopbackServer wraps httplib and passes each request through one route, which
 * records it and then calls the current handler. DroppingServer speaks TLS through OpenSSL
 * directly, because it has to end a connection after reading a request; one thread accepts and
 * each connection gets its own. In both, a mutex guards the recorded requests, which server
 * threads append while the test reads copies. Both load their certificate from files, delete the
 * key file at once and remove the folder on destruction.
 */
#include "platform/http/testing/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace loom::http::testing {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

void AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are the same certificate, since it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, appended at the end for position -1, so the local extension is
    // still freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

}  // namespace

SelfSigned MakeSelfSignedCertificate(const std::string& altNames) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key != nullptr, "key");
    X509* cert = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that carries extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(
        X509_get_serialNumber(cert),
        static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff));
    // Starting an hour in the past tolerates small clock differences; the certificate then lasts a
    // day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("loom test"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // The CA flag goes with the certificate's use as a client's CA file, where it is its own trust
    // anchor.
    AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, NID_subject_alt_name, altNames.c_str());
    // Signing comes last because the signature covers every field and extension set above.
    Check(X509_sign(cert, key, EVP_sha256()) > 0, "sign");

    std::string pattern = (std::filesystem::temp_directory_path() / "loom-tls-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so the file paths below can only be built
    // after it.
    Check(mkdtemp(pattern.data()) != nullptr, "folder");
    SelfSigned out{pattern, std::string(pattern) + "/cert.pem", std::string(pattern) + "/key.pem"};
    FILE* f = std::fopen(out.certFile.c_str(), "w");
    Check(f != nullptr, "cert file");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(out.keyFile.c_str(), "w");
    Check(f != nullptr, "key file");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

// Binding to port 0 lets the system choose; getsockname then reads the choice back in network byte
// order.
int UnusedLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

LoopbackServer::LoopbackServer(Scheme scheme, const std::string& altNames) : scheme_(scheme) {
    if (scheme == Scheme::Https) {
        SelfSigned files = MakeSelfSignedCertificate(altNames);
        certFile_ = files.certFile;
        server_ = std::make_unique<httplib::SSLServer>(files.certFile.c_str(), files.keyFile.c_str());
        // The SSLServer constructor has already loaded the key. The certificate file stays for
        // clients until the destructor removes its folder.
        std::filesystem::remove(files.keyFile);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    handler_ = [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    };
    auto route = [this](const httplib::Request& req, httplib::Response& res) {
        Handler h;
        {
            // The request is recorded before it is answered, so a test that has its response also
            // finds the request in Requests(). The handler is copied and called after the lock is
            // released, so it may itself call SetHandler or Requests without deadlocking.
            std::lock_guard lock(mutex_);
            requests_.push_back({req.method, req.target, req.headers, req.body});
            h = handler_;
        }
        h(req, res);
    };
    server_->Get(".*", route);
    server_->Post(".*", route);
    server_->Put(".*", route);
    server_->Delete(".*", route);
    server_->Patch(".*", route);
    // One request per connection: the server closes it after the answer, so no idle kept-alive
    // connection is left waiting.
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: no free loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Gives the new thread up to 2000 sleeps of 1 ms, about two seconds, to begin serving.
    for (int i = 0; i < 2000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    Stop();
    // Empty for plain HTTP, where there is no folder to remove. The error_code overload keeps a
    // failed removal from throwing out of the destructor.
    if (!certFile_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(certFile_).parent_path(), ec);
    }
}

void LoopbackServer::Stop() {
    // After the first call the thread is no longer joinable, so the destructor can safely follow
    // an explicit Stop.
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

void LoopbackServer::SetHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::string LoopbackServer::baseUrl() const {
    return std::string(scheme_ == Scheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t LoopbackServer::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// The mutex guards requests and connectionFds, which several threads touch. The other plain fields
// are set before the acceptor starts and only read by the threads after that.
struct DroppingServer::Impl {
    DropRule drop;
    SSL_CTX* ctx = nullptr;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    mutable std::mutex mutex;
    std::vector<RecordedRequest> requests;
    std::vector<std::thread> workers;
    std::vector<int> connectionFds;

    // One request from `buffer` and further reads; none when the connection
    // ends (or stays silent for seconds) before a whole request arrived.
    static std::optional<RecordedRequest> ReadRequest(SSL* ssl, std::string& buffer) {
        auto readMore = [&] {
            char chunk[4096];
            int n = SSL_read(ssl, chunk, sizeof chunk);
            // Covers a closed connection, an error, and the receive time-out that Accept sets on
            // the socket.
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        };
        size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore()) return std::nullopt;
        }
        RecordedRequest request;
        std::string_view head(buffer.data(), headEnd);
        size_t lineEnd = head.find("\r\n");
        std::string_view line = head.substr(0, lineEnd);
        size_t space1 = line.find(' '), space2 = line.rfind(' ');
        // The target lies between the first and last space: in "GET /a HTTP/1.1" these are at 3
        // and 6, giving "/a". A line with fewer than two spaces ends the connection.
        if (space1 == std::string_view::npos || space2 <= space1) return std::nullopt;
        request.method = std::string(line.substr(0, space1));
        request.target = std::string(line.substr(space1 + 1, space2 - space1 - 1));
        size_t length = 0;
        // lineEnd is the line break before the current header, and npos after the last one. It
        // moves on before the colon test, so a skipped line can't loop forever.
        while (lineEnd != std::string_view::npos) {
            size_t next = head.find("\r\n", lineEnd + 2);
            std::string_view header = head.substr(
                lineEnd + 2, next == std::string_view::npos ? std::string_view::npos : next - lineEnd - 2);
            lineEnd = next;
            size_t colon = header.find(':');
            if (colon == std::string_view::npos) continue;
            std::string name(header.substr(0, colon));
            std::string_view value = header.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            request.headers.emplace(name, std::string(value));
            if (strcasecmp(name.c_str(), "Content-Length") == 0)
                std::from_chars(value.data(), value.data() + value.size(), length);
        }
        // For "POST /a HTTP/1.1" with the single header "Content-Length: 2", headEnd is 35, the
        // body starts at 39 and 41 bytes are needed. Further reads may reallocate the buffer, so
        // the views into it are not used past this point.
        const size_t bodyStart = headEnd + 4;
        while (buffer.size() < bodyStart + length) {
            if (!readMore()) return std::nullopt;
        }
        request.body = buffer.substr(bodyStart, length);
        // Bytes beyond this request stay in the buffer for the next call on the same connection.
        buffer.erase(0, bodyStart + length);
        return request;
    }

    void Serve(int fd) {
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            std::string buffer;
            for (int index = 0; !stopping; ++index) {
                std::optional<RecordedRequest> request = ReadRequest(ssl, buffer);
                if (!request) break;
                // The rule runs on the connection's thread, outside the lock, so calls for
                // different connections may overlap. Dropped requests are recorded too.
                const bool dropIt = drop(*request, index);
                {
                    std::lock_guard lock(mutex);
                    requests.push_back(*request);
                }
                if (dropIt) break;
                static const std::string answer =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
                if (SSL_write(ssl, answer.data(), static_cast<int>(answer.size())) <= 0) break;
            }
        }
        // No close_notify: the connection just ends, as when a server drops it.
        ::shutdown(fd, SHUT_RDWR);
        // SSL_set_fd leaves the descriptor open here. Only ~Impl closes it, so a number in
        // connectionFds can't be reused by another socket in the meantime.
        SSL_free(ssl);
    }

    void Accept() {
        // A client that has gone would raise SIGPIPE on a write; the
        // connection threads started here inherit the blocked signal.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        while (!stopping) {
            pollfd p{listenFd, POLLIN, 0};
            // The 20 ms limit lets the loop notice stopping even when no client connects.
            if (poll(&p, 1, 20) <= 0) continue;
            int fd = accept(listenFd, nullptr, nullptr);
            if (fd < 0) continue;
            timeval patience{5, 0};
            // A client silent for five seconds makes the pending read fail, which ends its
            // connection thread.
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
            std::lock_guard lock(mutex);
            connectionFds.push_back(fd);
            workers.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // The acceptor is joined first, so no connection is added afterwards. Shutting the sockets
    // down wakes threads blocked in a read; the lock is released before joining them because Serve
    // takes it too. Descriptors are closed last, when no thread uses them. The checks on acceptor,
    // listenFd and ctx also cover a DroppingServer constructor that threw partway.
    ~Impl() {
        stopping = true;
        if (acceptor.joinable()) acceptor.join();
        {
            std::lock_guard lock(mutex);
            for (int fd : connectionFds) ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& w : workers) w.join();
        for (int fd : connectionFds) close(fd);
        if (listenFd >= 0) close(listenFd);
        if (ctx) SSL_CTX_free(ctx);
    }
};

DroppingServer::DroppingServer(DropRule drop) : impl_(std::make_unique<Impl>()) {
    impl_->drop = std::move(drop);
    SelfSigned files = MakeSelfSignedCertificate("IP:127.0.0.1,DNS:localhost");
    certFile_ = files.certFile;
    impl_->ctx = SSL_CTX_new(TLS_server_method());
    Check(impl_->ctx != nullptr, "TLS context");
    Check(SSL_CTX_use_certificate_file(impl_->ctx, files.certFile.c_str(), SSL_FILETYPE_PEM) == 1,
          "certificate");
    Check(SSL_CTX_use_PrivateKey_file(impl_->ctx, files.keyFile.c_str(), SSL_FILETYPE_PEM) == 1, "key");
    std::filesystem::remove(files.keyFile);

    impl_->listenFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port is left at zero for the system to pick, so getsockname must come after bind.
    if (impl_->listenFd < 0 || bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(impl_->listenFd, 16) != 0 ||
        getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("test server: no free loopback port");
    impl_->port = ntohs(addr.sin_port);
    // Started last, because Accept and Serve read the rule, context and socket without locking.
    // The raw pointer stays valid, as ~Impl joins the thread.
    impl_->acceptor = std::thread([impl = impl_.get()] { impl->Accept(); });
}

DroppingServer::~DroppingServer() {
    // Ends and joins all server threads before the certificate folder goes.
    impl_.reset();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(certFile_).parent_path(), ec);
}

std::string DroppingServer::baseUrl() const {
    return "https://127.0.0.1:" + std::to_string(impl_->port);
}

std::vector<RecordedRequest> DroppingServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

size_t DroppingServer::Connections() const {
    std::lock_guard lock(impl_->mutex);
    // Descriptors stay listed after their connection ends, so this counts every connection
    // accepted so far, not the open ones.
    return impl_->connectionFds.size();
}

}  // namespace loom::http::testing

#include "platform/engine/Engine.h"

namespace loom::http::testing {
// The condition is tested before the first frame, so one that already holds returns true without
// running any. The 30-second limit is checked between frames and can't interrupt one that blocks.
bool PumpUntil(Engine& engine, const std::function<bool()>& done) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
}  // namespace loom::http::testing
