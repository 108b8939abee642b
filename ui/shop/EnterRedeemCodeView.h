#pragma once
// The home space's redeem-code view over its package widgets: the player
// types or pastes a code (the paste button reads the clipboard only when
// pressed, and clears the input when it holds text), sends it, and sees
// success or the invalid-code state, which stands for every failure.
//
// The home space calls `Init` once and shows or hides the view as the
// toggle `RedeemCode` changes. Main thread only.

#include <memory>

#include "platform/engine/Task.h"

namespace Quillmoor {

namespace HomeSpace {
class UI_EnterRedeemCodeView;
}

class UI_EnterRedeemCodeView {
public:
    explicit UI_EnterRedeemCodeView(std::shared_ptr<HomeSpace::UI_EnterRedeemCodeView> view)
        : view_(std::move(view)) {}

    void Init();
    void ResetUI();
    // Started by the confirm button; not awaited there.
    loom::Task<void> CheckRedeemCode();
    void InputTextButtonOnClick();

    HomeSpace::UI_EnterRedeemCodeView* view() const { return view_.get(); }

private:
    void Hide();
    std::shared_ptr<HomeSpace::UI_EnterRedeemCodeView> view_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Quillmoor
