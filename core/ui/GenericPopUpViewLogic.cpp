/*
 * Fills the generic popup's view from a GenericPopupData and wires its buttons. The data arrives
 * as a shared pointer, and the handlers that use it hold their own reference, so its callbacks
 * live as long as those handlers do. Missing information, missing data or a view that was not
 * built ends the setup before a handler is added or the log event is published.
 */
#include "core/ui/GenericPopUpViewLogic.h"

#include "core/services/AudioService.h"
#include "core/ui/GenericPopupData.h"
#include "generated/ui/GenericPopUp.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

void GenericPopUpViewLogic::CreatePopup(const ViewInfo* info) {
    ViewLogic::CreatePopup(info);
    _view = RootAs<GenericPopUp::UI_GenericPopUpView>();
    AudioService::PostNotificationEvent();
    if (!viewInfo) {
        loom::Log::Error("GenericPopupViewLogic.CreatePopup: viewInfo null!");
        return;
    }
    auto data = Info<std::shared_ptr<GenericPopupData>>("GenericPopupData");
    if (!data || !*data) {
        loom::Log::Error(
            "GenericPopupViewLogic.CreatePopup: viewInfo does not contain key GenericPopupData!");
        return;
    }
    if (!_view) return;  // the root failed to build; the package layer logged why
    std::shared_ptr<GenericPopupData> d = *data;
    if (d->responseStyle() == ResponseStyle::yesno) {
        // Both answers run their callback before the removal, and both close the popup whatever
        // Closable says.
        _view->m_YesButton->onClick.Add([this, d] {
            AudioService::PostButtonConfirmEvent();
            if (d->OnYesPressed) d->OnYesPressed();
            CallRemoveSelf();
        });
        _view->m_NoButton->onClick.Add([this, d] {
            AudioService::PostButtonCloseEvent();
            if (d->OnNoPressed) d->OnNoPressed();
            CallRemoveSelf();
        });
    } else {
        _view->m_EnterButton->onClick.Add([d] {
            AudioService::PostButtonConfirmEvent();
            if (d->OnConfirmPressed) d->OnConfirmPressed();
        });
        // With Closable false the enter button still plays its sound and runs its callback but
        // leaves the popup open, and ShowCloseButton has no effect.
        if (d->Closable) {
            _view->m_EnterButton->onClick.Add([this] { CallRemoveSelf(); });
            if (d->ShowCloseButton) {
                _view->m_CloseButton->SetVisible(true);
                _view->m_CloseButton->onClick.Add([this] {
                    AudioService::PostButtonConfirmEvent();
                    CallRemoveSelf();
                });
            }
        }
        if (!d->OkButtonText.empty()) _view->m_EnterButton->SetTitle(d->OkButtonText);
    }
    // The page names are the strings from ToString, "ok" and "yesno", so they must match the names
    // in the component.
    _view->m_Respone->SetSelectedPage(ToString(d->responseStyle()));
    _view->m_Title->SetText(d->Title);
    _view->m_Content->SetText(d->Content);
    if (messageHub) messageHub->Publish(GenericPopupStartLogEvent{d->Title, d->Content});
}

}  // namespace Quillmoor
