#pragma once
// A button: a component with a title, an icon and the "button" controller
// whose pages give its look ("up", "down", "over", "selectedOver"). Click
// handlers run in the order they were added.

#include "platform/ui/UIComponent.h"

namespace loom::ui {

enum class ButtonMode { Common, Check, Radio };

class UIButton : public UIComponent {
public:
    UIButton();
    const char* typeName() const override { return "button"; }

    const std::string& title() const { return title_; }
    // Also the text of the child "title", when there is one.
    void SetTitle(std::string title);
    const std::string& icon() const { return icon_; }
    void SetIcon(std::string url);
    ButtonMode mode = ButtonMode::Common;
    bool changeStateOnClick = true;
    bool selected() const { return selected_; }
    void SetSelected(bool s);
    bool down() const { return down_; }

    // A click by code: with `downEffect` the pressed look shows for a moment;
    // with `clickCall` the click handlers run.
    void FireClick(bool downEffect = true, bool clickCall = true);
    EventListener onChanged;

    void OnConstruct() override;

protected:
    void OnTouchBeginSelf(EventContext&) override;
    void OnTouchEndSelf(EventContext&) override;
    void OnClickSelf(EventContext&) override;
    void SetState(const char* page);

    std::string title_;
    std::string icon_;
    bool selected_ = false;
    bool down_ = false;
};

}  // namespace loom::ui
