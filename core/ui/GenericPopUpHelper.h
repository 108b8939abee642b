#pragma once
// Opens the shared message screens: the generic popup, the item-use popup,
// the toast and the announcement ticker. While one of them is open, a second
// request for it is ignored by the view manager and its data is lost.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/hub/events/EventFieldTypes.h"
#include "core/ui/GenericPopupData.h"
#include "core/wiring/RequiredLink.h"

namespace Quillmoor {

class GenericPopUpHelper {
public:
    static void ShowPopup(std::shared_ptr<GenericPopupData> genericPopupData,
                          std::function<void()> onBeforePopup = {});
    static void ShowUseItemPopup(const ItemDataSO* itemData, int32_t itemAmount,
                                 std::function<void(int32_t)> onClickUseButton,
                                 std::function<void()> onBeforePopup = {});
    static void ShowUseItemPopup(const ItemDataSO* itemData);
    static void ShowToast(std::string toastMessage, ToastPosition toastPosition = ToastPosition::Top);
    static void ShowAnnouncementTicker(std::string tickerMessage);

    // How an item's display name is read, until the item definitions exist.
    static inline Wiring::RequiredLink<std::string(const ItemDataSO*)> itemDisplayName{
        "GenericPopUpHelper::itemDisplayName", Wiring::Road::Device};
};

}  // namespace Quillmoor
