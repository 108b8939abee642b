#include "platform/content/Downloader.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace loom::content {

namespace {
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::FILE* file = nullptr;
    std::string* body = nullptr;
    std::atomic<int64_t>* received = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->cancel && t->cancel->load()) return 0;
    if (t->file && std::fwrite(data, 1, n, t->file) != n) return 0;
    if (t->body) t->body->append(data, n);
    if (t->received) t->received->fetch_add(static_cast<int64_t>(n));
    return n;
}

FetchResult Run(const std::string& url, Transfer& transfer) {
    GlobalInit();
    FetchResult r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "cannot start a transfer";
        return r;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // A stalled transfer (under 1 byte/s for 30 s) fails instead of hanging.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK) {
        r.ok = true;
    } else {
        r.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    }
    return r;
}
}  // namespace

FetchResult FetchToFile(const std::string& url, const std::string& path, std::atomic<int64_t>* received,
                        const std::atomic<bool>* cancel) {
    Transfer t;
    t.file = std::fopen(path.c_str(), "wb");
    if (!t.file) {
        FetchResult r;
        r.error = "cannot write '" + path + "'";
        return r;
    }
    t.received = received;
    t.cancel = cancel;
    FetchResult r = Run(url, t);
    if (std::fclose(t.file) != 0 && r.ok) {
        r.ok = false;
        r.error = "cannot write '" + path + "'";
    }
    return r;
}

FetchResult FetchText(const std::string& url, std::string& body) {
    Transfer t;
    t.body = &body;
    return Run(url, t);
}

}  // namespace loom::content
