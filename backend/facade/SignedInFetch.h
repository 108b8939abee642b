#pragma once
// The one request of a typed request module: refused with "Not Login" while no
// credential is held (nothing is sent, even with the backend switched off),
// then sent through the REST client's generic fetch. No module has a local
// answer, so with the backend switched off the answer is none.
//
// Main thread only.

#include <string>
#include <utility>

#include "backend/client/API.h"
#include "platform/engine/Task.h"

namespace Quillmoor::APIs::detail {

// `traceLabel` names the request in the tracing reporter instead of its path.
template <class T>
loom::Task<Nullable<T>> SignedInFetch(std::string path, std::string method, std::string body = {},
                                      std::string traceLabel = {}) {
    API::RequireLogin();
    auto request = API::Fetch<T>(std::move(path), std::move(method), std::move(body), nullptr, nullptr,
                                 std::move(traceLabel), "");
    co_return co_await request;
}

// The same for a request whose answer is not read.
inline loom::Task<void> SignedInSend(std::string path, std::string method, std::string body = {},
                                     std::string traceLabel = {}) {
    API::RequireLogin();
    auto request =
        API::Fetch(std::move(path), std::move(method), std::move(body), nullptr, std::move(traceLabel), "");
    co_await request;
}

}  // namespace Quillmoor::APIs::detail
