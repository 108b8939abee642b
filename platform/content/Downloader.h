#pragma once
// GETs of the content layer, sent through the project's HTTP client (its own
// transfer thread, verified TLS, completion on the main thread). An answer
// outside 2xx is a failure, like a transfer that never got one.

#include <chrono>
#include <string>

#include "platform/engine/Task.h"

namespace loom::content {

struct FetchResult {
    bool ok = false;
    int status = 0;     // HTTP status, 0 when no answer came
    std::string body;   // the answer's bytes when ok
    std::string error;  // why it failed
};

// Catalogs and texts are small; bundles get a longer time-out.
inline constexpr std::chrono::milliseconds kTextTimeout{15000};
inline constexpr std::chrono::milliseconds kBundleTimeout{300000};

// Main thread of a running engine.
Task<FetchResult> Fetch(std::string url, std::chrono::milliseconds timeout = kTextTimeout);

}  // namespace loom::content
