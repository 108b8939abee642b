#pragma once
// What generated binding classes use to pick their named children. Packages
// arrive by download, so a document may lack a child a binding expects: the
// context records the first such child and the creation fails with a line
// that names the package, the component and the child.

#include <string>

#include "platform/ui/UIComponent.h"

namespace loom::ui {

class BindContext {
public:
    BindContext(std::string package, std::string component)
        : package_(std::move(package)), component_(std::move(component)) {}

    template <class T>
    T* Child(const UIComponent& owner, const char* name, const char* expectedType) {
        UIObject* o = owner.GetChild(name);
        if (!o) {
            Fail(std::string("child '") + name + "' (" + expectedType + ") is missing");
            return nullptr;
        }
        auto* t = dynamic_cast<T*>(o);
        if (!t)
            Fail(std::string("child '") + name + "' should be a " + expectedType + " but is a " +
                 o->typeName());
        return t;
    }
    Controller* ControllerNamed(const UIComponent& owner, const char* name) {
        auto* c = owner.GetController(name);
        if (!c) Fail(std::string("controller '") + name + "' is missing");
        return c;
    }
    Transition* TransitionNamed(const UIComponent& owner, const char* name) {
        auto* t = owner.GetTransition(name);
        if (!t) Fail(std::string("transition '") + name + "' is missing");
        return t;
    }

    bool ok() const { return error_.empty(); }
    // "child 'Name' (button) is missing"; the creation's error line names
    // the package and the component before it.
    const std::string& error() const { return error_; }
    std::string message() const { return package_ + "/" + component_ + ": " + error_; }
    void Fail(const std::string& what) {
        if (error_.empty()) error_ = what;
    }

private:
    std::string package_;
    std::string component_;
    std::string error_;
};

}  // namespace loom::ui
