#pragma once
// Gives any button an item tooltip: touching the button shows the item's
// tooltip, lifting the finger hides it, both capturing the touch. A button has
// at most one such tooltip: attaching again (a pooled list entry drawn for
// another item) replaces the earlier one. The tooltip lives on the button's
// screen root, so it goes with the screen. Main thread only.

#include "core/ui/EViewLogicID.h"

namespace loom::ui {
class UIObject;
}

namespace Quillmoor {
class ItemDataSO;
}

namespace Quillmoor::Loadout {

// Without an item the button gets no tooltip (and loses an earlier one).
void AttachItemTooltip(loom::ui::UIObject* button, const ItemDataSO* item, EViewLogicID viewLogicID);

}  // namespace Quillmoor::Loadout
