#pragma once

namespace Quillmoor::Maps {

// The component types of map resources and presets, so that templates
// written as data and clones of placed copies know them.
void RegisterMapResourceComponents();

}  // namespace Quillmoor::Maps
