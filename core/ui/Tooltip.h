#pragma once
// The tooltips that screens register by screen id, so that closing a screen
// stops and forgets its tooltips. The tooltip widgets themselves come with
// the inventory screens; this is the registry they share.

#include <memory>

#include "core/ui/EViewLogicID.h"
#include "platform/ui/UIComponent.h"

namespace Quillmoor {

class Tooltip {
public:
    static void Register(EViewLogicID viewLogicID, std::shared_ptr<loom::ui::UIComponent> tooltip);
    // Stops the tweens and transitions of every tooltip registered for the
    // screen and forgets them; nothing when none is registered.
    static void Reset(EViewLogicID viewLogicID);
    static int RegisteredCount(EViewLogicID viewLogicID);
};

}  // namespace Quillmoor
