#include "backend/facade/APIEnergy.h"

#include <exception>
#include <string>

#include "backend/client/API.h"
#include "backend/facade/APIManager.h"
#include "backend/links/CoreLink.h"

namespace Quillmoor::APIs {

namespace {

std::string MessageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown exception";
}

// The login guard fails the task; a failure of the request itself is logged
// under `operation` and answered with none.
template <class T>
loom::Task<Nullable<T>> LoggedOnFailure(const char* operation, std::string path, std::string body) {
    API::RequireLogin();
    std::exception_ptr failure;
    try {
        auto request = API::Fetch<T>(path, "POST", body, nullptr, nullptr, "", "");
        co_return co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    BackendLink::Log(BackendLink::LogLevel::Error, std::string(operation) + ": Error: " + MessageOf(failure));
    co_return std::nullopt;
}

}  // namespace

loom::Task<Nullable<APIRestoreEnergyWithItemResponse>> APIEnergy::FetchRestoreEnergyWithItem(int32_t quantity) {
    return LoggedOnFailure<APIRestoreEnergyWithItemResponse>("FetchRestoreEnergyWithItem", "/game/restore-energy-with-item",
                                                             ToJson(Json{{"quantity", quantity}}));
}

loom::Task<Nullable<APIRestoreEnergyWithSableGammaResponse>> APIEnergy::FetchRestoreEnergyWithGamma() {
    API::RequireLogin();
    std::exception_ptr failure;
    try {
        auto request = API::Fetch<APIRestoreEnergyWithSableGammaResponse>("/game/restore-energy-with-SableGamma", "POST",
                                                                          "", nullptr, nullptr, "", "");
        co_return co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    APIManager::CommonCatchExceptionAndShowPopup(failure);
    co_return std::nullopt;
}

loom::Task<Nullable<APIRestoreEnergyWithAdResponse>> APIEnergy::FetchWatchAdRestoreEnergy() {
    return LoggedOnFailure<APIRestoreEnergyWithAdResponse>("FetchWatchAdRestoreEnergy", "/game/restore-energy/ad", "");
}

}  // namespace Quillmoor::APIs
