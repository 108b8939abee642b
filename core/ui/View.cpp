/*
 * Builds a screen's root object from a named package item, attaches it to the UI root and later
 * detaches and disposes it. The package must already be loaded when CreateView runs, because it is
 * only looked up by name here.
 */
#include "core/ui/View.h"

#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {

View::View(std::string package_, std::string uiViewName_)
    : package(std::move(package_)), uiViewName(std::move(uiViewName_)) {}

void View::CreateView() {
    auto* pkg = loom::ui::UIPackage::GetByName(package);
    if (!pkg) {
        loom::Log::Exception(std::runtime_error("View.CreateView: Cannot find package " + package + "!"));
        return;
    }
    // For a view named "Shop" this picks "Shop_Mobile" if preferMobile is set and the package has
    // it, otherwise "Shop".
    std::string item =
        preferMobile && pkg->HasItem(uiViewName + "_Mobile") ? uiViewName + "_Mobile" : uiViewName;
    if (!pkg->HasItem(item)) {
        loom::Log::Exception(std::runtime_error("Cannot find item name " + uiViewName + "_Mobile or " +
                                                uiViewName + " in package " + package + "!"));
        return;
    }
    // The cast gives null for an item that is not a component; fairyUI is then left as it was.
    auto obj = std::dynamic_pointer_cast<loom::ui::UIComponent>(pkg->CreateObject(item));
    if (!obj) return;  // the package layer logged why
    fairyUI = obj;
    loom::ui::UIRoot::inst()->AddChild(fairyUI);
    FitSize(fairyUI.get());
}

void View::FitSize(loom::ui::UIObject* view) {
    if (!view) return;
    auto* root = loom::ui::UIRoot::inst();
    view->SetSize(root->width(), root->height());
    view->SetXY(0, 0);
}

void View::RemoveView() {
    if (!fairyUI) return;
    fairyUI->RemoveFromParent();
    fairyUI->Dispose();
}

void View::SetViewVisible(bool isVisible) {
    if (fairyUI) fairyUI->SetVisible(isVisible);
}

// RemoveView keeps the pointer to the disposed root, so a non-null fairyUI alone does not mean the
// screen exists.
bool View::IsCreated() {
    return fairyUI && !fairyUI->isDisposed();
}

}  // namespace Quillmoor
