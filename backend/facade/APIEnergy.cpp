/*
 * Posts the three energy refills through one coroutine template, Restore, so that they differ only
 * in route, body, answer type and failure handler. A handler either logs under the operation's
 * name or shows the common popup, and the caller then receives none instead of an exception.
 */
#include "backend/facade/APIEnergy.h"

#include <exception>
#include <functional>
#include <string>

#include "backend/client/API.h"
#include "backend/facade/APIManager.h"
#include "backend/links/CoreLink.h"
#include "platform/engine/Log.h"

namespace Quillmoor::APIs {

namespace {

// The login guard fails the task; a failure of the request itself goes to
// `onFailure` and is answered with none.
template <class T>
loom::Task<Nullable<T>> Restore(std::string path, std::string body,
                                std::function<void(std::exception_ptr)> onFailure) {
    // Has to stay outside the try block: inside it, the catch would turn a missing login into an
    // empty answer.
    API::RequireLogin();
    std::exception_ptr failure;
    try {
        auto request = API::Fetch<T>(path, "POST", body, nullptr, nullptr, "", "");
        co_return co_await request;
    } catch (...) {
        // The pointer keeps the exception alive after the catch block ends, which is where the
        // handler receives it.
        failure = std::current_exception();
    }
    onFailure(failure);
    co_return std::nullopt;
}

// The name is copied into the returned function, which is called only later, if the request fails.
std::function<void(std::exception_ptr)> LogAs(std::string operation) {
    return [operation](std::exception_ptr failure) {
        BackendLink::Log(BackendLink::LogLevel::Error,
                         operation + ": Error: " + loom::ExceptionMessage(failure));
    };
}

}  // namespace

loom::Task<Nullable<APIRestoreEnergyWithItemResponse>> APIEnergy::FetchRestoreEnergyWithItem(
    int32_t quantity) {
    return Restore<APIRestoreEnergyWithItemResponse>("/game/restore-energy-with-item",
                                                     ToJson(Json{{"quantity", quantity}}),
                                                     LogAs("FetchRestoreEnergyWithItem"));
}

loom::Task<Nullable<APIRestoreEnergyWithSableGammaResponse>> APIEnergy::FetchRestoreEnergyWithGamma() {
    return Restore<APIRestoreEnergyWithSableGammaResponse>(
        "/game/restore-energy-with-SableGamma", "",
        [](std::exception_ptr failure) { APIManager::CommonCatchExceptionAndShowPopup(failure); });
}

loom::Task<Nullable<APIRestoreEnergyWithAdResponse>> APIEnergy::FetchWatchAdRestoreEnergy() {
    return Restore<APIRestoreEnergyWithAdResponse>("/game/restore-energy/ad", "",
                                                   LogAs("FetchWatchAdRestoreEnergy"));
}

}  // namespace Quillmoor::APIs
