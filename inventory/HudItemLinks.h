#pragma once
// The mission screen's use-item button reads this device's inventory: the
// first fruit stack's icon and amount, redrawn whenever the usable items
// change.

namespace Quillmoor::Inventory {

void InstallHudItemLinks();

}  // namespace Quillmoor::Inventory
