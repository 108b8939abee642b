/*
 * Holds a component's children in shared ownership and its controllers and transitions in sole
 * ownership, and finds them by name or index. Adding and removing go through AddChildAt and
 * RemoveChildAt, which keep the child list and each child's raw parent pointer in agreement. List
 * order is the base for drawing, which DrawingOrder refines without changing the list.
 */
#include "platform/ui/UIComponent.h"

#include <algorithm>

#include "platform/engine/Assert.h"

namespace loom::ui {

UIComponent::UIComponent() = default;
UIComponent::~UIComponent() {
    // Children may outlive the component through other shared pointers, so their raw parent
    // pointers must not be left dangling.
    for (auto& c : children_) c->parent_ = nullptr;
}

UIObject* UIComponent::GetChild(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name() == name) return c.get();
    }
    return nullptr;
}

// For "a.b", finds "a" here and then "b" inside it. The result is null for an empty path, a
// missing name, or a step through an object that is not a component.
UIObject* UIComponent::GetChildByPath(std::string_view path) const {
    const UIComponent* current = this;
    UIObject* found = nullptr;
    while (!path.empty()) {
        auto dot = path.find('.');
        auto part = path.substr(0, dot);
        if (!current) return nullptr;
        found = current->GetChild(part);
        if (!found) return nullptr;
        current = dynamic_cast<UIComponent*>(found);
        path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    }
    return found;
}

UIObject* UIComponent::GetChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

int UIComponent::GetChildIndex(const UIObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<UIObject> UIComponent::SharedChild(const UIObject* child) const {
    int i = GetChildIndex(child);
    return i < 0 ? nullptr : children_[static_cast<size_t>(i)];
}

void UIComponent::SetChildIndex(UIObject* child, int index) {
    int from = GetChildIndex(child);
    if (from < 0) return;
    auto keep = children_[static_cast<size_t>(from)];
    children_.erase(children_.begin() + from);
    // Clamped after the erase, so the index is the child's final position: moving A to 1 in A, B,
    // C gives B, A, C.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, keep);
}

UIObject* UIComponent::AddChild(std::shared_ptr<UIObject> child) {
    return AddChildAt(std::move(child), numChildren());
}

UIObject* UIComponent::AddChildAt(std::shared_ptr<UIObject> child, int index) {
    LOOM_ASSERT(child && child.get() != this, "a component cannot hold itself or nothing");
    LOOM_ASSERT(!child->isDisposed(), "a disposed object cannot be added");
    UIObject* raw = child.get();
    if (raw->parent_ == this) {
        // AddChild passes the child count, one past the last valid position, so a child already
        // here lands on top.
        SetChildIndex(raw, std::min(index, numChildren() - 1));
        return raw;
    }
    // Leaves the old parent without being disposed; the shared pointer passed in keeps the child
    // alive meanwhile.
    if (raw->parent_) raw->parent_->RemoveChild(raw, false);
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, std::move(child));
    raw->parent_ = this;
    return raw;
}

std::shared_ptr<UIObject> UIComponent::RemoveChild(UIObject* child, bool dispose) {
    int i = GetChildIndex(child);
    if (i < 0) return nullptr;
    return RemoveChildAt(i, dispose);
}

std::shared_ptr<UIObject> UIComponent::RemoveChildAt(int index, bool dispose) {
    if (index < 0 || index >= numChildren()) return nullptr;
    // This copy keeps the child alive after the erase, for disposal and for the caller.
    auto child = children_[static_cast<size_t>(index)];
    children_.erase(children_.begin() + index);
    child->parent_ = nullptr;
    if (dispose) child->Dispose();
    return child;
}

void UIComponent::RemoveChildren(bool dispose) {
    while (!children_.empty()) RemoveChildAt(numChildren() - 1, dispose);
}

Controller* UIComponent::GetController(std::string_view name) const {
    for (auto& c : controllers_) {
        if (c->name() == name) return c.get();
    }
    return nullptr;
}

Controller* UIComponent::GetControllerAt(int index) const {
    if (index < 0 || index >= static_cast<int>(controllers_.size())) return nullptr;
    return controllers_[static_cast<size_t>(index)].get();
}

Controller* UIComponent::AddController(std::string name, std::vector<std::string> pages) {
    // Names are not checked for duplicates; GetController returns the first match. The returned
    // pointer stays valid when the vector grows, because each controller is allocated on its own.
    controllers_.push_back(std::make_unique<Controller>(this, std::move(name), std::move(pages)));
    return controllers_.back().get();
}

Transition* UIComponent::GetTransition(std::string_view name) const {
    for (auto& t : transitions_) {
        if (t->name() == name) return t.get();
    }
    return nullptr;
}

Transition* UIComponent::AddTransition(std::string name, std::vector<TransitionItem> items) {
    transitions_.push_back(std::make_unique<Transition>(this, std::move(name), std::move(items)));
    return transitions_.back().get();
}

bool UIComponent::HitTestSelf(Vector2 stagePoint) const {
    return opaque_ && UIObject::HitTestSelf(stagePoint);
}

std::vector<UIObject*> UIComponent::DrawingOrder() const {
    std::vector<UIObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    // The sort must be stable to keep list order among equals: A, B, C with sorting orders 0, 5, 0
    // draw as A, C, B.
    std::stable_sort(out.begin(), out.end(), [](const UIObject* a, const UIObject* b) {
        return a->sortingOrder() < b->sortingOrder();
    });
    return out;
}

bool UIComponent::Bind(BindContext&) {
    return true;
}

void UIComponent::ApplyController(Controller*) {
    // Display gears read the controller when asked; nothing is cached.
}

void UIComponent::OnDispose() {
    // Transitions stop where they are, without completion callbacks, before the children they move
    // are disposed.
    for (auto& t : transitions_) t->Stop(false, false);
    // Iterating over a copy keeps the loop valid and the children alive if a Dispose changes the
    // list.
    auto children = children_;
    for (auto& c : children) c->Dispose();
}

}  // namespace loom::ui
