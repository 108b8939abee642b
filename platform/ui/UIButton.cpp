/*
 * Keeps a button's selection and pressed state in step with the pages of its "button" controller.
 * Touches switch the page, and a click changes the selection in Check and Radio modes before
 * reporting through onChanged. FireClick takes the same path from code.
 */
#include "platform/ui/UIButton.h"

#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace loom::ui {
namespace {
// How long a click by code shows the pressed look.
constexpr float kDownEffectSeconds = 0.1f;
}  // namespace

UIButton::UIButton() {
    // The button's own rectangle takes touches, also where no child lies.
    opaque_ = true;
}

void UIButton::OnConstruct() {
    // A title set before construction wins over the child's text.
    if (auto* t = GetChild<UITextField>("title"); t && title_.empty()) title_ = t->text();
}

void UIButton::SetTitle(std::string title) {
    title_ = std::move(title);
    if (auto* t = GetChild<UITextField>("title")) t->SetText(title_);
}

void UIButton::SetIcon(std::string url) {
    icon_ = std::move(url);
    if (auto* l = GetChild<UILoader>("icon")) l->SetURL(icon_);
}

void UIButton::SetState(const char* page) {
    if (auto* c = GetController("button")) c->SetSelectedPage(page);
}

void UIButton::SetSelected(bool s) {
    // A Common button never becomes selected here, and a real change does not call onChanged.
    if (mode == ButtonMode::Common || selected_ == s) return;
    selected_ = s;
    SetState(s ? "down" : "up");
}

void UIButton::OnTouchBeginSelf(EventContext&) {
    down_ = true;
    SetState("down");
}

void UIButton::OnTouchEndSelf(EventContext&) {
    down_ = false;
    // A selected Check or Radio button stays on "down" after release.
    if (!(mode != ButtonMode::Common && selected_)) SetState("up");
}

void UIButton::OnClickSelf(EventContext&) {
    if (!changeStateOnClick || mode == ButtonMode::Common) return;
    if (mode == ButtonMode::Check) {
        selected_ = !selected_;
    } else if (!selected_) {
        selected_ = true;
    } else {
        // Clicking a selected Radio button neither deselects it nor calls onChanged.
        return;
    }
    SetState(selected_ ? "down" : "up");
    EventContext c;
    c.sender = c.initiator = this;
    onChanged.Call(c);
}

void UIButton::FireClick(bool downEffect, bool clickCall) {
    auto self = shared_from_this();
    if (downEffect) {
        down_ = true;
        SetState("down");
        // The timer holds only a weak reference, so a pending effect does not keep the button
        // alive.
        std::weak_ptr<UIObject> weak = self;
        UIRoot::inst()->timers().Add(kDownEffectSeconds, 1, [weak] {
            auto o = weak.lock();
            auto* b = dynamic_cast<UIButton*>(o.get());
            if (!b || b->isDisposed()) return;
            b->down_ = false;
            if (!(b->mode != ButtonMode::Common && b->selected_)) b->SetState("up");
        });
    }
    if (clickCall) {
        EventContext c;
        c.sender = c.initiator = this;
        // Runs before the click handlers, so they see the new selection.
        OnClickSelf(c);
        onClick.Call(c);
    }
}

}  // namespace loom::ui
