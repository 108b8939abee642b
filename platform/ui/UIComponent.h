#pragma once
// A component: an object with ordered children found by name, controllers
// with named pages and transitions by name. Package documents describe
// components; generated binding classes derive from this class (or from a
// widget derived from it) and pick their named children in Bind().

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIObject.h"

namespace loom::ui {

class BindContext;

class UIComponent : public UIObject {
public:
    UIComponent();
    ~UIComponent() override;
    const char* typeName() const override { return "component"; }

    int numChildren() const { return static_cast<int>(children_.size()); }
    const std::vector<std::shared_ptr<UIObject>>& children() const { return children_; }
    // A direct child by name (the first of that name), or null.
    UIObject* GetChild(std::string_view name) const;
    template <class T>
    T* GetChild(std::string_view name) const {
        return dynamic_cast<T*>(GetChild(name));
    }
    // A path of child names separated by '.', through nested components.
    UIObject* GetChildByPath(std::string_view path) const;
    UIObject* GetChildAt(int index) const;
    int GetChildIndex(const UIObject* child) const;
    void SetChildIndex(UIObject* child, int index);
    std::shared_ptr<UIObject> SharedChild(const UIObject* child) const;

    // Adds at the end (on top); a child already here moves to the top.
    UIObject* AddChild(std::shared_ptr<UIObject> child);
    UIObject* AddChildAt(std::shared_ptr<UIObject> child, int index);
    // Removes without disposing unless asked; returns the child.
    std::shared_ptr<UIObject> RemoveChild(UIObject* child, bool dispose = false);
    std::shared_ptr<UIObject> RemoveChildAt(int index, bool dispose = false);
    void RemoveChildren(bool dispose = false);

    Controller* GetController(std::string_view name) const;
    Controller* GetControllerAt(int index) const;
    const std::vector<std::unique_ptr<Controller>>& controllers() const { return controllers_; }
    Controller* AddController(std::string name, std::vector<std::string> pages);
    Transition* GetTransition(std::string_view name) const;
    const std::vector<std::unique_ptr<Transition>>& transitions() const { return transitions_; }
    Transition* AddTransition(std::string name, std::vector<TransitionItem> items);

    // Whether the component's own rectangle takes touches where no child
    // does (buttons and backgrounds), or only its children do.
    bool opaque() const { return opaque_; }
    void SetOpaque(bool o) { opaque_ = o; }
    bool HitTestSelf(Vector2 stagePoint) const override;

    // Children in drawing order: by sorting order, then by index.
    std::vector<UIObject*> DrawingOrder() const;

    // Called by the framework once the children of a package item exist;
    // generated bindings pick their members here. Returning false (the
    // context says why) makes the creation fail.
    virtual bool Bind(BindContext& context);
    // Called after a successful Bind, for hand-written set-up.
    virtual void OnConstruct() {}

    // The children's page-dependent display follows a controller change.
    void ApplyController(Controller* c);

protected:
    friend class UIPackage;
    void OnDispose() override;

    std::vector<std::shared_ptr<UIObject>> children_;
    std::vector<std::unique_ptr<Controller>> controllers_;
    std::vector<std::unique_ptr<Transition>> transitions_;
    bool opaque_ = false;
};

}  // namespace loom::ui
