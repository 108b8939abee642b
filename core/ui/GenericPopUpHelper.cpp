/*
 * Turns plain calls into popup requests: the Show methods write a log line and pass
 * ViewHelper::AddPopup a screen id with a map of named values. The opened screen looks its values
 * up by key and type, as GenericPopUpViewLogic does with "GenericPopupData", so a key or a value's
 * type must change on both sides together. Where a caller gives onBeforePopup, it runs ahead of
 * the logging and the request.
 */
#include "core/ui/GenericPopUpHelper.h"

#include "core/ui/EViewLogicID.h"
#include "core/ui/ViewHelper.h"
#include "platform/engine/Log.h"

namespace Quillmoor {
namespace {
// Used for log text only; without an installed link the name is empty and the popup is still
// requested.
std::string NameOf(const ItemDataSO* item) {
    return GenericPopUpHelper::itemDisplayName ? GenericPopUpHelper::itemDisplayName(item) : std::string();
}
}  // namespace

void GenericPopUpHelper::ShowPopup(std::shared_ptr<GenericPopupData> data,
                                   std::function<void()> onBeforePopup) {
    if (onBeforePopup) onBeforePopup();
    // The log line below reads through the pointer and GenericPopUpViewLogic refuses a null one,
    // so null becomes an empty description.
    if (!data) data = std::make_shared<GenericPopupData>();
    loom::Log::Info("GenericPopupHelper.ShowPopup: " + data->Title + ", " + data->Content);
    ViewHelper::AddPopup(EViewLogicID::GenericPopUp, {{"GenericPopupData", data}}, false);
}

void GenericPopUpHelper::ShowUseItemPopup(const ItemDataSO* itemData, int32_t itemAmount,
                                          std::function<void(int32_t)> onClickUseButton,
                                          std::function<void()> onBeforePopup) {
    if (onBeforePopup) onBeforePopup();
    loom::Log::Info("GenericPopupHelper.ShowUseItemPopup: itemName: " + NameOf(itemData) +
                    ", amount: " + std::to_string(itemAmount));
    ViewHelper::AddPopup(
        EViewLogicID::UseItemPopup,
        {{"ItemSO", itemData}, {"UseItemAmount", itemAmount}, {"OnClickedUseButton", onClickUseButton}},
        false);
}

// Leaves the amount and the use callback out of the map altogether, rather than passing a zero and
// an empty function.
void GenericPopUpHelper::ShowUseItemPopup(const ItemDataSO* itemData) {
    loom::Log::Info("GenericPopupHelper.ShowUseItemPopup: itemName: " + NameOf(itemData));
    ViewHelper::AddPopup(EViewLogicID::UseItemPopup, {{"ItemSO", itemData}}, false);
}

void GenericPopUpHelper::ShowToast(std::string toastMessage, ToastPosition toastPosition) {
    loom::Log::Info("GenericPopupHelper.ShowToast: ToastMessage: " + toastMessage +
                    " ToastPosition: " + ToString(toastPosition));
    ViewHelper::AddPopup(EViewLogicID::GenericToast,
                         {{"ToastMessage", std::move(toastMessage)}, {"ToastPosition", toastPosition}},
                         false);
}

void GenericPopUpHelper::ShowAnnouncementTicker(std::string tickerMessage) {
    loom::Log::Info("GenericPopupHelper.ShowAnnouncementTicker: TickerMessage: " + tickerMessage);
    ViewHelper::AddPopup(EViewLogicID::GenericAnnouncementTicker,
                         {{"TickerMessage", std::move(tickerMessage)}}, false);
}

}  // namespace Quillmoor
