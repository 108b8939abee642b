#pragma once
// The shipped templates of the runner host: the runner ("NetworkRunner": a
// session runner with its 2D physics simulation) and the minimal networked
// objects a mission room spawns ("Session", "TeamManager"), which the room's
// own subsystem replaces by registering richer templates under these names.
// Safe to call more than once; a name already registered is left alone.
// `alsoOnRunner` adds the components of the layers above to every runner's
// object (the player spawner), when this call registers the runner.

#include <functional>

namespace loom {
class GameObject;
}

namespace Quillmoor::Networking {

void RegisterNetworkTemplates(std::function<void(loom::GameObject&)> alsoOnRunner = {});

// What the layers above add to a team room's stage avatar ("TeamPlayer": the
// weapon layer's held weapon), installed at start-up alike on every peer, so
// the avatar's networked words agree; none until then.
inline std::function<void(loom::GameObject& root)> TeamPlayerExtension;
// What the appearance layer adds to a team-room avatar (its cat, drawn as its
// room player's), before the extension above; none until installed.
inline std::function<void(loom::GameObject& root)> TeamPlayerAppearanceExtension;

}  // namespace Quillmoor::Networking
