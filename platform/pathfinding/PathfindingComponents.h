#pragma once

namespace loom::pathfinding {

// Registers the component types of this layer by name, with their settings
// as fields, so templates and clones can use them; graphs and obstacle sources
// are set by code. Safe to call more than once.
void RegisterComponents();

}  // namespace loom::pathfinding
