#pragma once
// Counts every scene object that has changed scenes, in any engine: what keeps
// per-scene lists can tell that none of its members left since it looked.

#include <cstdint>

namespace loom {

uint64_t SceneMoves();

}  // namespace loom
