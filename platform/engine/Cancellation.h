#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace loom {

// Thrown by an awaited wait or task whose cancellation token was cancelled.
class OperationCanceled : public std::runtime_error {
public:
    OperationCanceled() : std::runtime_error("operation canceled") {}
};

// Thrown by a task awaited past its time-out.
class TimeoutError : public std::runtime_error {
public:
    TimeoutError() : std::runtime_error("operation timed out") {}
};

struct CancellationState {
    bool canceled = false;
    std::vector<std::function<void()>> callbacks;
};

class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<CancellationState> s) : state_(std::move(s)) {}
    bool IsCancellationRequested() const { return state_ && state_->canceled; }
    bool CanBeCanceled() const { return static_cast<bool>(state_); }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw OperationCanceled();
    }
    // Runs `callback` when the token is cancelled (at once if it already is).
    void Register(std::function<void()> callback) const;

private:
    std::shared_ptr<CancellationState> state_;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : state_(std::make_shared<CancellationState>()) {}
    CancellationToken Token() const { return CancellationToken(state_); }
    bool IsCancellationRequested() const { return state_->canceled; }
    void Cancel();

private:
    std::shared_ptr<CancellationState> state_;
};

}  // namespace loom
