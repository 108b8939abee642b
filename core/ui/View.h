#pragma once
// The thin wrapper around a screen's root object of the UI layer.

#include <memory>
#include <string>

#include "platform/ui/UIComponent.h"

namespace Quillmoor {

class IView {
public:
    virtual ~IView() = default;
    virtual void CreateView() = 0;
    virtual void RemoveView() = 0;
    virtual void SetViewVisible(bool isVisible) = 0;
    virtual void FitSize(loom::ui::UIObject* view) = 0;
    virtual bool IsCreated() = 0;
};

class View : public IView {
public:
    View(std::string package, std::string uiViewName);

    // Creates the root from the package (its "_Mobile" item when there is
    // one), puts it on top of the UI root and sizes it to the root. A missing
    // package or item is logged and leaves the view uncreated.
    void CreateView() override;
    void RemoveView() override;
    void SetViewVisible(bool isVisible) override;
    void FitSize(loom::ui::UIObject* view) final;
    bool IsCreated() final;
    loom::ui::UIComponent* GetUI() const { return fairyUI.get(); }

    std::shared_ptr<loom::ui::UIComponent> fairyUI;
    std::string package;
    std::string uiViewName;
    // The phone variant (the view name + "_Mobile") wins when the package has
    // it; a screen with two real variants clears this on desktop.
    bool preferMobile = true;
};

}  // namespace Quillmoor
