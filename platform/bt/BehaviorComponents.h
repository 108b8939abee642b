#pragma once

namespace loom::bt {

// Registers the component types of this layer by name, with their fields
// (the tree component's options, the manager's update mode), so templates and
// clones can use them; tree assets are set by code. Safe to call more than once.
void RegisterComponents();

}  // namespace loom::bt
