#pragma once
// Blocking HTTP GETs for the content system, run on worker threads. Only
// http and https URLs are followed; an HTTP failure status is a failure.

#include <atomic>
#include <cstdint>
#include <string>

namespace loom::content {

struct FetchResult {
    bool ok = false;
    long status = 0;        // HTTP status, 0 when no answer came
    std::string error;      // why it failed
};

// Downloads `url` into `path` (replacing it). `received` counts the bytes
// of this transfer as they arrive; `cancel` stops it.
FetchResult FetchToFile(const std::string& url, const std::string& path, std::atomic<int64_t>* received = nullptr,
                        const std::atomic<bool>* cancel = nullptr);
FetchResult FetchText(const std::string& url, std::string& body);

}  // namespace loom::content
