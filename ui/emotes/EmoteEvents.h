#pragma once
// Hub events of the emote wheel.

#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

// Both published without an event object.
struct ShowEmoteWheelEvent {
    QM_EVENT(ShowEmoteWheelEvent);
};
struct HideEmoteWheelEvent {
    QM_EVENT(HideEmoteWheelEvent);
};

namespace EmoteEvents {
struct RequestInitEmoteIconsEvent {
    QM_EVENT(RequestInitEmoteIconsEvent);
};
struct InitEmoteIconsEvent {
    QM_EVENT(InitEmoteIconsEvent);
    std::vector<const Texture2D*> IconList;
};
// A request: the wheel calls the callback with the emote it has selected.
struct RequestCurrentEmoteFromEmoteWheelEvent {
    QM_EVENT(RequestCurrentEmoteFromEmoteWheelEvent);
    CallbackOf<int32_t> OnEmoteSelected;
};
}  // namespace EmoteEvents

}  // namespace Quillmoor
