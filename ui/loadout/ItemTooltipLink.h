#pragma once
// Gives any button an item tooltip: touching the button shows the item's
// tooltip, lifting the finger hides it, both capturing the touch. A button has
// at most one such tooltip: attaching again (a pooled list entry drawn for
// another item) replaces the earlier one. The tooltip lives on the button's
// screen root, so it goes with the screen. Main thread only.

#include <memory>

#include "core/ui/EViewLogicID.h"

namespace loom::ui {
class UIComponent;
class UIObject;
}  // namespace loom::ui

namespace Quillmoor {
class ItemDataSO;
}

namespace Quillmoor::Loadout {

// Without an item the button gets no tooltip (and loses an earlier one).
void AttachItemTooltip(loom::ui::UIObject* button, const ItemDataSO* item, EViewLogicID viewLogicID);

// The same item tooltip panel for a screen that shows and hides it itself:
// made under `parent` (a full-size part of the screen), gone with this object.
class ItemTooltipPanel {
public:
    // Null without a parent or when the panel's package is missing.
    static std::unique_ptr<ItemTooltipPanel> Create(EViewLogicID viewLogicID, loom::ui::UIComponent* parent);
    ~ItemTooltipPanel();
    void Show(const ItemDataSO& item);
    void Hide();

private:
    ItemTooltipPanel() = default;
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

}  // namespace Quillmoor::Loadout
