#pragma once
// The development backend's HTTPS front end: cpp-httplib over OpenSSL, one
// worker per open connection (up to `threads`), every request handed to the
// service. Each request is logged at info level with its method, path,
// status and time; never a header, a body or a query.

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace Quillmoor::DevBackend {

class Service;

class HttpsFront {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;  // 0: a free port
        std::string certFile, keyFile;
        size_t threads = 128;
        size_t bodyLimit = 64 * 1024;
        bool logRequests = true;
    };
    HttpsFront(Service& service, Options options);
    ~HttpsFront();
    HttpsFront(const HttpsFront&) = delete;
    HttpsFront& operator=(const HttpsFront&) = delete;

    // False when the certificate can't be read or the address bound.
    bool Start();
    // Finishes the requests in progress, then stops listening.
    void Stop();
    int port() const { return port_; }
    std::string baseUrl() const;

private:
    Service& service_;
    Options options_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace Quillmoor::DevBackend
