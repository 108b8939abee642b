#pragma once
// Hub events of a revive offer that the state authority closes.

#include "core/hub/EventType.h"

namespace Quillmoor {

// The state authority (a dedicated server, or a hosting device for its
// joiners) offers a fallen player's own device the revive panel
// (ReviveOfferedEvent there). When the answer's time runs out it takes the
// offer as turned down and tells that device, which hears this: its panel
// closes without an answer.
struct ReviveOfferClosedEvent {
    QM_EVENT(ReviveOfferClosedEvent);
};

}  // namespace Quillmoor
