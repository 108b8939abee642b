/*
 * Runs registered callbacks on cancellation, or at once if it already happened; a token without
 * state ignores them.
 */
#include "platform/engine/Cancellation.h"

namespace loom {

void CancellationToken::Register(std::function<void()> callback) const {
    if (!state_) return;
    if (state_->canceled) {
        callback();
        return;
    }
    state_->callbacks.push_back(std::move(callback));
}

void CancellationTokenSource::Cancel() {
    if (state_->canceled) return;
    state_->canceled = true;
    // Moved out so that callbacks can't alter the list being walked.
    auto callbacks = std::move(state_->callbacks);
    state_->callbacks.clear();
    for (auto& cb : callbacks) cb();
}

}  // namespace loom
