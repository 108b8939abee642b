#pragma once
// How the game opens screens: through hub events that the view manager
// answers. Nothing happens while no hub is stored.

#include "core/hub/IMessageHub.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/ui/EViewLogicID.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor {

class ViewHelper {
public:
    static inline loom::DeviceSlot<IMessageHub> messageHub;

    static void ChangeView(EViewLogicID id, ViewInfo viewInfo = {});
    static void AddPopup(EViewLogicID id, ViewInfo viewInfo = {}, bool hideLastView = false);
};

}  // namespace Quillmoor
