/*
 * Clamps and animates a progress value, and holds back one completion callback until the running
 * fill ends.
 */
#include "ui/onboarding/LoadingBar.h"

#include <algorithm>

namespace Quillmoor {

void InitLoadingBar::SetValue(int value) {
    value_ = std::clamp(value, 0, 100);
    if (!bar_) return;
    fill_ = bar_->TweenValue(value_, FillDuration).OnComplete([this] {
        if (!pending_) return;
        // Clearing `pending_` before the call lets the callback queue a new one without losing it.
        auto callback = std::move(pending_);
        pending_ = nullptr;
        callback();
    });
}

void InitLoadingBar::CompleteLoading(std::function<void()> callback) {
    if (filling()) {
        pending_ = std::move(callback);
        return;
    }
    if (callback) callback();
}

}  // namespace Quillmoor
