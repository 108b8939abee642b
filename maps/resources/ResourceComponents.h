#pragma once

namespace Quillmoor::Maps {

// The component types of map resources and presets, so that templates
// written as data and clones of placed copies know them; and the round's
// manager of resource collection among its networked services.
void RegisterMapResourceComponents();

}  // namespace Quillmoor::Maps
