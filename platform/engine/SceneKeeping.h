#pragma once
// Scenes that a load replacing the others (LoadSceneMode::Single) leaves
// loaded: holding places for objects that must outlive such a load. A kept
// scene goes when it is unloaded by name of its own.

namespace loom {

class Scene;

void KeepOnSingleLoad(const Scene* scene);
bool KeptOnSingleLoad(const Scene* scene);

}  // namespace loom
