/*
 * Shows a message for a fixed time from a routine, then removes the screen. CreatePopup needs both
 * a message and a position in the view information, and passes copies to ToastRoutine, which stay
 * valid across its waits. The position travels as its ToString name, which the routine compares
 * again.
 */
#include "core/ui/GenericToastViewLogic.h"

#include "core/ui/GenericPopupData.h"
#include "core/util/CoroutineHelper.h"
#include "generated/ui/GenericToast.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

GenericToastViewLogic::GenericToastViewLogic(std::shared_ptr<SystemLogic> logic, IMessageHub* hub,
                                             std::string packageName, std::string viewName, EViewLogicID id)
    : ViewLogic(std::move(logic), hub, std::move(packageName), std::move(viewName), id),
      _toastDuration(3.0f) {}

GenericToastViewLogic::~GenericToastViewLogic() {
    // The routine reads _toastDuration and calls CallRemoveSelf on this object, so it must not
    // resume after the destruction.
    if (CoroutineHelper::Instance()) CoroutineHelper::HelpStopCoroutine(_toastCoroutine);
    if (_instance == this) _instance = nullptr;
}

void GenericToastViewLogic::CreatePopup(const ViewInfo* info) {
    _instance = this;
    ViewLogic::CreatePopup(info);
    _view = RootAs<GenericToast::UI_GenericToastView>();
    auto message = Info<std::string>("ToastMessage");
    auto position = Info<ToastPosition>("ToastPosition");
    if (!message || !position) return;
    if (!CoroutineHelper::Instance()) {
        loom::Log::Error("GenericToastViewLogic.CreatePopup: no routine runner; the toast stays open");
        return;
    }
    // The routine of an earlier opening must not close this one.
    CoroutineHelper::HelpStopCoroutine(_instance->_toastCoroutine);
    _toastCoroutine = CoroutineHelper::HelpStartCoroutine(ToastRoutine(*message, ToString(*position)));
}

loom::Routine GenericToastViewLogic::ToastRoutine(std::string message, std::string position) {
    // A local shared pointer keeps the view object itself alive across the waits.
    auto view = _view;
    co_await loom::NextFrame();
    // A position other than "Top" or a view that failed to build skips the display, and the toast
    // closes right after the one-frame wait.
    if (position == "Top" && view) {
        view->m_style->SetSelectedIndex(0);
        if (view->m_TopToast) {
            view->m_TopToast->SetVisible(true);
            view->m_TopToast->m_title->SetText(message);
            co_await loom::WaitForSecondsRealtime(_toastDuration);
            // Closed meanwhile with the other screens (a scene change): its
            // parts are gone, and there is nothing left to close.
            if (view->isDisposed()) co_return;
            view->m_TopToast->SetVisible(false);
        }
    }
    CallRemoveSelf();
}

}  // namespace Quillmoor
