#pragma once
// The loading bar of the loading screens over a progress-bar widget: a value
// of 0 to 100 (clamped), shown by a short fill animation, and a completion
// callback that waits for the running animation.

#include <functional>

#include "platform/tween/Tween.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {

class UI_LoadingBar {
public:
    static constexpr float FillDuration = 0.167f;

    UI_LoadingBar() = default;
    explicit UI_LoadingBar(loom::ui::UIProgressBar* bar) : bar_(bar) {}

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
