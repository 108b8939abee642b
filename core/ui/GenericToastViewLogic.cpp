#include "core/ui/GenericToastViewLogic.h"

#include "core/ui/GenericPopupData.h"
#include "generated/ui/GenericToast.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

GenericToastViewLogic::GenericToastViewLogic(std::shared_ptr<SystemLogic> logic, IMessageHub* hub,
                                             std::string packageName, std::string viewName, EViewLogicID id)
    : ViewLogic(std::move(logic), hub, std::move(packageName), std::move(viewName), id), _toastDuration(3.0f) {}

GenericToastViewLogic::~GenericToastViewLogic() {
    if (_toastCoroutine) _toastCoroutine->Cancel();
    if (_instance == this) _instance = nullptr;
}

void GenericToastViewLogic::CreatePopup(const ViewInfo* info) {
    _instance = this;
    ViewLogic::CreatePopup(info);
    _view = RootAs<GenericToast::UI_GenericToastView>();
    auto message = Info<std::string>("ToastMessage");
    auto position = Info<ToastPosition>("ToastPosition");
    if (!message || !position) return;
    // The routine of an earlier opening must not close this one.
    if (_instance->_toastCoroutine) _instance->_toastCoroutine->Cancel();
    _toastCoroutine = std::make_unique<loom::CancellationTokenSource>();
    ToastRoutine(*message, ToString(*position), _toastCoroutine->Token());
}

loom::Task<> GenericToastViewLogic::ToastRoutine(std::string message, std::string position,
                                                 loom::CancellationToken token) {
    auto view = _view;
    try {
        co_await loom::NextFrame(token);
        if (position == "Top" && view) {
            view->m_style->SetSelectedIndex(0);
            if (view->m_TopToast) {
                view->m_TopToast->SetVisible(true);
                view->m_TopToast->m_title->SetText(message);
                co_await loom::WaitForSecondsRealtime(_toastDuration, token);
                view->m_TopToast->SetVisible(false);
            }
        }
        CallRemoveSelf();
    } catch (const loom::OperationCanceled&) {
        // A newer toast took over.
    }
}

}  // namespace Quillmoor
