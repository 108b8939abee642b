/*
 * Drives an operation from pending to done and lets handles read it. Succeed or Fail stores the
 * outcome first, then runs the callbacks and finally completes the task behind Wait(). Handles
 * share one OperationState, and a handle without a state answers with defaults.
 */
#include "platform/content/Operation.h"

#include "platform/engine/Log.h"

namespace loom::content {

namespace {
void RunCompleted(OperationState& s) {
    // The list is moved out first, so callbacks run from a local copy. done is already true here,
    // so a callback registered by one of them runs at once.
    auto callbacks = std::move(s.completed);
    s.completed.clear();
    for (auto& c : callbacks) {
        try {
            c();
        } catch (const std::exception& e) {
            // One callback's exception is logged so that the later ones and the waiters still get
            // their turn.
            Log::Exception(e);
        }
    }
    s.completion.TrySetResult();
}
}  // namespace

void OperationState::Succeed(std::any value) {
    if (done) return;
    result = std::move(value);
    status = OperationStatus::Succeeded;
    done = true;
    RunCompleted(*this);
}

void OperationState::Fail(std::exception_ptr e) {
    if (done) return;
    error = e;
    status = OperationStatus::Failed;
    done = true;
    RunCompleted(*this);
}

std::string AsyncOperation::ErrorMessage() const {
    return state_ ? ExceptionMessage(state_->error) : std::string();
}

DownloadStatus AsyncOperation::GetDownloadStatus() const {
    if (!state_) return {};
    DownloadStatus s = state_->downloadStatus ? state_->downloadStatus() : DownloadStatus{};
    if (state_->done) s.isDone = true;
    return s;
}

float AsyncOperation::PercentComplete() const {
    if (!state_) return 0.0f;
    // Done counts as 1 even after a failure; before that, 50 of 200 bytes gives 0.25.
    if (state_->done) return 1.0f;
    return state_->downloadStatus ? GetDownloadStatus().Percent() : 0.0f;
}

void AsyncOperation::OnCompleted(std::function<void()> callback) const {
    if (!state_ || !callback) return;
    if (state_->done) {
        callback();
        return;
    }
    state_->completed.push_back(std::move(callback));
}

Task<void> AsyncOperation::Wait() const {
    if (!state_) return Task<void>::CompletedTask();
    return state_->completion.GetTask();
}

Asset* AsyncOperation::AssetResult() const {
    if (!state_ || state_->status != OperationStatus::Succeeded) return nullptr;
    // any_cast needs the exact stored type, so loads must store an Asset* and not a derived
    // pointer.
    Asset* const* a = std::any_cast<Asset*>(&state_->result);
    return a ? *a : nullptr;
}

const std::any& AsyncOperation::RawResult() const {
    static const std::any empty;
    return state_ ? state_->result : empty;
}

}  // namespace loom::content
