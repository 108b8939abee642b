#pragma once
// Handles of content operations (initialisation, catalog checks, size
// queries, downloads, loads). An operation is done once, with a status and
// either a result or an exception (a ContentException). A handle stays valid
// until it is released; releasing a load handle gives its share of the asset
// back to the content system. Handles are cheap to copy and compare by the
// operation they refer to.

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/Asset.h"
#include "platform/engine/Task.h"

namespace loom::content {

enum class OperationStatus { None, Succeeded, Failed };

struct DownloadStatus {
    int64_t totalBytes = 0;
    int64_t downloadedBytes = 0;
    bool isDone = false;
    // 0 to 1; 1 when there is nothing to download.
    float Percent() const {
        if (isDone || totalBytes <= 0) return isDone || totalBytes == 0 ? 1.0f : 0.0f;
        return static_cast<float>(static_cast<double>(downloadedBytes) / static_cast<double>(totalBytes));
    }
};

struct OperationState {
    std::string debugName;
    bool done = false;
    bool released = false;
    OperationStatus status = OperationStatus::None;
    std::exception_ptr error;
    std::any result;
    // Set by downloads; read on the main thread every frame.
    std::function<DownloadStatus()> downloadStatus;
    std::vector<std::function<void()>> completed;
    // Called once when the handle is released (gives loaded assets back).
    std::function<void()> onRelease;
    TaskCompletionSource<> completion;

    void Succeed(std::any value);
    void Fail(std::exception_ptr e);
};

class AsyncOperation {
public:
    AsyncOperation() = default;
    explicit AsyncOperation(std::shared_ptr<OperationState> s) : state_(std::move(s)) {}

    bool IsValid() const { return state_ && !state_->released; }
    bool IsDone() const { return state_ && state_->done; }
    OperationStatus Status() const { return state_ ? state_->status : OperationStatus::None; }
    // The failure of a failed operation (a ContentException), else null.
    std::exception_ptr OperationException() const { return state_ ? state_->error : nullptr; }
    // The failure's message, empty when there is none.
    std::string ErrorMessage() const;
    std::string DebugName() const { return state_ ? state_->debugName : std::string(); }
    DownloadStatus GetDownloadStatus() const;
    float PercentComplete() const;
    // Runs `callback` once the operation is done (at once when it is already).
    void OnCompleted(std::function<void()> callback) const;
    // Completes when the operation is done; never throws (look at Status()).
    Task<void> Wait() const;
    auto operator co_await() const { return Wait().operator co_await(); }

    // The asset of a finished load, or null.
    Asset* AssetResult() const;
    const std::any& RawResult() const;
    const std::shared_ptr<OperationState>& state() const { return state_; }
    bool operator==(const AsyncOperation& o) const { return state_ == o.state_; }

private:
    std::shared_ptr<OperationState> state_;
};

// A typed view of an operation: T is the result type (an asset pointer such as
// WeaponSO*, a size, a list of locations).
template <class T>
class Operation : public AsyncOperation {
public:
    Operation() = default;
    explicit Operation(std::shared_ptr<OperationState> s) : AsyncOperation(std::move(s)) {}
    explicit Operation(const AsyncOperation& untyped) : AsyncOperation(untyped.state()) {}

    // The result of a successful operation; a default value otherwise (null
    // for an asset of another type).
    T Result() const {
        if (!state() || state()->status != OperationStatus::Succeeded) return T{};
        if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Asset, std::remove_pointer_t<T>>) {
            return dynamic_cast<T>(AssetResult());
        } else {
            const T* v = std::any_cast<T>(&state()->result);
            return v ? *v : T{};
        }
    }
};

}  // namespace loom::content
