/*
 * Plays the part of a player on a UIRoot without a screen. Find turns a path into an object, and
 * the state readers and the input methods start from it. Input goes to the root as stage points,
 * at first the centre of the object's globalRect, so the root decides what receives it.
 * TouchBegin, TouchMoveBy and TouchEnd belong in that order for one touch id, as Drag calls them,
 * because the later two start from the position the root holds for that touch.
 */
#include "platform/ui/UIDriver.h"

#include <functional>
#include <sstream>

#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"

namespace loom::ui {

// Root children are searched from the end of the drawing order, so of two with the same name the
// one drawn on top is found. A null root gives null.
UIObject* UIDriver::Find(std::string_view path) const {
    if (!root_) return nullptr;
    auto slash = path.find('/');
    auto first = path.substr(0, slash);
    UIObject* current = nullptr;
    auto order = root_->DrawingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if ((*it)->name() == first) {
            current = *it;
            break;
        }
    }
    // For "A/B/C", A is already found; the first pass cuts the path to "B/C" and takes child B,
    // the second cuts it to "C" and takes child C. A step through something that is not a
    // component ends with null.
    while (current && slash != std::string_view::npos) {
        path = path.substr(slash + 1);
        slash = path.find('/');
        auto* c = dynamic_cast<UIComponent*>(current);
        current = c ? c->GetChild(path.substr(0, slash)) : nullptr;
    }
    return current;
}

bool UIDriver::IsShown(std::string_view path) const {
    auto* o = Find(path);
    return o && o->onStage();
}

std::string UIDriver::Text(std::string_view path) const {
    auto* o = Find(path);
    if (auto* t = dynamic_cast<UITextField*>(o)) return t->text();
    if (auto* b = dynamic_cast<UIButton*>(o)) return b->title();
    return {};
}

std::string UIDriver::Page(std::string_view path, std::string_view controller) const {
    auto* c = dynamic_cast<UIComponent*>(Find(path));
    auto* ctrl = c ? c->GetController(controller) : nullptr;
    return ctrl ? ctrl->selectedPage() : std::string();
}

// Climbs from the hit object through its parents, so a hit on the label inside a button counts as
// a hit on the button.
bool UIDriver::HitsObject(UIObject* object, Vector2 point) const {
    for (UIObject* o = root_->HitTest(point); o; o = o->parent()) {
        if (o == object) return true;
    }
    return false;
}

bool UIDriver::Click(std::string_view path, int button) {
    return Click(Find(path), button);
}

bool UIDriver::Click(UIObject* o, int button) {
    if (!o || !o->onStage()) return false;
    Vector2 p = o->globalRect().center();
    // Asked before the touch is sent, because handlers of the tap may move, hide or dispose the
    // object.
    bool hits = HitsObject(o, p);
    root_->TouchBegin(p, 0, button);
    root_->TouchEnd(p, 0);
    return hits;
}

bool UIDriver::DoubleClick(std::string_view path) {
    // The path is looked up again for the second tap, which is sent only if the first one hit.
    return Click(path) && Click(path);
}

bool UIDriver::TouchBegin(std::string_view path, int touchId) {
    auto* o = Find(path);
    if (!o || !o->onStage()) return false;
    Vector2 p = o->globalRect().center();
    bool hits = HitsObject(o, p);
    root_->TouchBegin(p, touchId, 0);
    return hits;
}

void UIDriver::TouchMoveBy(Vector2 delta, int touchId, int steps) {
    if (steps < 1) steps = 1;
    // Every step is measured from this one start, not from the previous step. A delta of 40 in 4
    // steps visits 10, 20, 30 and 40, and the last fraction is exactly 1.
    Vector2 start = root_->touchPosition(touchId);
    for (int i = 1; i <= steps; ++i)
        root_->TouchMove(start + delta * (static_cast<float>(i) / steps), touchId);
}

void UIDriver::TouchEnd(int touchId) {
    root_->TouchEnd(root_->touchPosition(touchId), touchId);
}

bool UIDriver::Drag(std::string_view path, Vector2 delta, int steps) {
    if (!TouchBegin(path)) return false;
    TouchMoveBy(delta, 0, steps);
    TouchEnd();
    return true;
}

std::string UIDriver::Dump() const {
    std::ostringstream out;
    std::function<void(const UIObject*, int)> walk = [&](const UIObject* o, int depth) {
        out << std::string(static_cast<size_t>(depth) * 2, ' ') << o->typeName() << " '" << o->name() << "' ("
            << o->x() << ", " << o->y() << ", " << o->width() << " x " << o->height() << ")"
            << (o->displayed() ? "" : " hidden");
        if (auto* t = dynamic_cast<const UITextField*>(o)) out << " \"" << t->text() << "\"";
        out << "\n";
        if (auto* c = dynamic_cast<const UIComponent*>(o)) {
            for (auto& child : c->children()) walk(child.get(), depth + 1);
        }
    };
    if (root_) walk(root_, 0);
    return out.str();
}

}  // namespace loom::ui
