#pragma once

namespace loom::net {

// Registers the component types of this layer by name, so that templates
// (code or documents) can add them and clones copy them. Safe to call more
// than once.
void RegisterComponents();

}  // namespace loom::net
