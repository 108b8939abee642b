#pragma once
// A controller of a component: named pages, one selected. Objects of the
// component may be shown only on some pages; the change event runs after the
// new page is in place.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UIEvents.h"

namespace loom::ui {

class UIComponent;

class Controller {
public:
    Controller(UIComponent* owner, std::string name, std::vector<std::string> pages);

    const std::string& name() const { return name_; }
    UIComponent* parent() const { return owner_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const std::vector<std::string>& pageNames() const { return pages_; }
    bool HasPage(std::string_view name) const;
    std::string GetPageName(int index) const;

    int selectedIndex() const { return selected_; }
    int previousIndex() const { return previous_; }
    // An index out of range is ignored.
    void SetSelectedIndex(int index);
    // The name of the selected page; empty when none is selected.
    std::string selectedPage() const;
    // An unknown page name is ignored.
    void SetSelectedPage(std::string_view page);

    EventListener onChanged;

private:
    UIComponent* owner_;
    std::string name_;
    std::vector<std::string> pages_;
    int selected_ = -1;
    int previous_ = -1;
};

}  // namespace loom::ui
