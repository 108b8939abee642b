#pragma once

namespace loom::animation {

// Registers the component types of this layer by name, with their fields, so
// that templates (code or documents) can add them and clones copy them. Safe
// to call more than once.
void RegisterComponents();

}  // namespace loom::animation
