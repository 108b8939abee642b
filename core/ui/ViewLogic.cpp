/*
 * Carries a screen from creation to removal around its View. The view manager calls CreateView or
 * CreatePopup and later RemoveView, while the screen itself asks to close by publishing through
 * CallRemoveSelf or CallRemoveAll.
 */
#include "core/ui/ViewLogic.h"

#include "core/hub/events/ScreenEvents.h"
#include "core/ui/FairyGUIUtility.h"
#include "core/ui/Tooltip.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {

ViewLogic::ViewLogic(std::shared_ptr<SystemLogic>, IMessageHub* hub, std::string packageName,
                     std::string viewName, EViewLogicID id)
    : view(std::make_unique<View>(std::move(packageName), std::move(viewName))),
      viewId(id),
      messageHub(hub) {}

void ViewLogic::CreateView(const ViewInfo* info) {
    view->CreateView();
    // The information is copied, so the caller's map need not outlive the call. It is stored after
    // the root is built and stays until the next creation.
    viewInfo = info ? std::optional<ViewInfo>(*info) : std::nullopt;
}

void ViewLogic::CreatePopup(const ViewInfo* info) {
    view->CreateView();
    viewInfo = info ? std::optional<ViewInfo>(*info) : std::nullopt;
    isPopup = true;
}

// OnBeforeRemove runs first, while the root still exists. Subscriptions go before the root is
// disposed, so no handler is left to work on a dead object.
void ViewLogic::RemoveView() {
    OnBeforeRemove();
    if (messageHub) messageHub->Unsubscribe(tokenList);
    tokenList.clear();
    view->RemoveView();
    isPopup = false;
}

void ViewLogic::SetViewVisible(bool isVisible) {
    view->SetViewVisible(isVisible);
}

bool ViewLogic::IsCreated() {
    return view && view->IsCreated();
}

void ViewLogic::CallRemoveSelf() {
    if (!messageHub) return;
    messageHub->Publish(RemoveViewEvent{viewId, viewInfo.value_or(ViewInfo{})});
}

void ViewLogic::CallRemoveAll(bool onlyPopup) {
    if (!messageHub) return;
    messageHub->Publish(RemoveAllViewsEvent{onlyPopup});
}

void ViewLogic::OnBeforeRemove() {
    FairyGUIUtility::SafeArea::ClearSafeAreaGObjects();
    Tooltip::Reset(viewId);
}

void ViewLogic::MoveToFront() {
    auto ui = view->fairyUI;
    if (!ui || ui->isDisposed()) return;
    auto* root = loom::ui::UIRoot::inst();
    // Removing and adding again moves the root above its siblings; the local shared pointer keeps
    // it alive in between.
    root->RemoveChild(ui.get());
    root->AddChild(ui);
}

}  // namespace Quillmoor
