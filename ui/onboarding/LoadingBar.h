#pragma once
// The first screen's loading bar over a progress-bar widget: a value of 0 to
// 100 (clamped), shown by a short fill animation, and a completion callback
// that waits for the running animation. (The loading view's designs slide a
// fill bar instead: `UI_LoadingBar` of ui/loading.)

#include <functional>

#include "platform/tween/Tween.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {

class InitLoadingBar {
public:
    static constexpr float FillDuration = 0.167f;

    InitLoadingBar() = default;
    explicit InitLoadingBar(loom::ui::UIProgressBar* bar) : bar_(bar) {}

    int value() const { return value_; }
    void SetValue(int value);
    // Runs `callback` when the running fill animation ends, or at once.
    void CompleteLoading(std::function<void()> callback);
    bool filling() const { return fill_.IsActive() && !fill_.IsComplete(); }

private:
    loom::ui::UIProgressBar* bar_ = nullptr;
    int value_ = 0;
    loom::tween::Tween fill_;
    std::function<void()> pending_;
};

}  // namespace Quillmoor
