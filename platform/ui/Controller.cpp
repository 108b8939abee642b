/*
 * Keeps the selected page of a controller and tells its component and listeners when it changes.
 * Selection by name is turned into an index, so both ways pass through SetSelectedIndex.
 */
#include "platform/ui/Controller.h"

#include <algorithm>

#include "platform/ui/UIComponent.h"

namespace loom::ui {

Controller::Controller(UIComponent* owner, std::string name, std::vector<std::string> pages)
    : owner_(owner), name_(std::move(name)), pages_(std::move(pages)) {
    if (!pages_.empty()) selected_ = 0;
}

bool Controller::HasPage(std::string_view name) const {
    return std::find(pages_.begin(), pages_.end(), name) != pages_.end();
}

std::string Controller::GetPageName(int index) const {
    if (index < 0 || index >= pageCount()) return {};
    return pages_[static_cast<size_t>(index)];
}

void Controller::SetSelectedIndex(int index) {
    // Selecting the current page again does nothing, so listeners hear only real changes.
    if (index < 0 || index >= pageCount() || index == selected_) return;
    previous_ = selected_;
    selected_ = index;
    // The component is updated before the event, so listeners see the new page's state.
    if (owner_) owner_->ApplyController(this);
    EventContext c;
    c.sender = c.initiator = owner_;
    onChanged.Call(c);
}

std::string Controller::selectedPage() const {
    return GetPageName(selected_);
}

void Controller::SetSelectedPage(std::string_view page) {
    // With duplicate names the first page wins.
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it != pages_.end()) SetSelectedIndex(static_cast<int>(it - pages_.begin()));
}

}  // namespace loom::ui
