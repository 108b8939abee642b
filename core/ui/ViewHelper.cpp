/*
 * Turns each call into one hub event, CreateViewEvent or CreatePopupEvent, moving the view
 * information into it; ViewManager subscribes to both.
 */
#include "core/ui/ViewHelper.h"

#include "core/hub/events/ScreenEvents.h"

namespace Quillmoor {

void ViewHelper::ChangeView(EViewLogicID id, ViewInfo viewInfo) {
    if (!messageHub) return;
    messageHub->Publish(CreateViewEvent{id, std::move(viewInfo)});
}

void ViewHelper::AddPopup(EViewLogicID id, ViewInfo viewInfo, bool hideLastView) {
    if (!messageHub) return;
    messageHub->Publish(CreatePopupEvent{id, std::move(viewInfo), hideLastView});
}

}  // namespace Quillmoor
