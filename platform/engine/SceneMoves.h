#pragma once
// Counts every scene object that has changed scenes, in any engine: what keeps
// per-scene lists can tell that none of its members left since it looked.

#include <cstdint>

namespace loom {

uint64_t SceneMoves();

// Counts, in any engine, every component added to or removed from an object
// and every object given another parent: what caches the components found on
// objects and their parents can tell that none of them changed since it
// looked.
uint64_t ComponentSetChanges();

}  // namespace loom
