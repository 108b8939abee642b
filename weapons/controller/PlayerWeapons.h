#pragma once
// Arms every player template: the weapon controller with its six services,
// the projectile spawner and the weapon instances' template. Installed once
// at start-up by every process that builds players (the client, the server
// and the tools that act as one), so the players' networked words match on
// every peer.

namespace loom {
class GameObject;
class Transform;
}  // namespace loom

namespace Quillmoor::Agents {
class Agent;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Weapons {

class AgentWeaponController;

void InstallPlayerWeaponController();
// The weapon of a cat shown on a stage, not an agent: a visual-only
// controller with the weapon toggle and the weapon models under `display`.
// The owner calls the controller's spawn steps.
// A character no player drives (the companion cat) armed like a player: the
// same controller, services and projectile spawner, driven by the
// character's own attack; its trigger is the tree's shoot input.
AgentWeaponController* ArmCharacter(loom::GameObject& root, Agents::Agent& agent);
AgentWeaponController* ArmStageCat(loom::GameObject& root, loom::Transform& display);

}  // namespace Quillmoor::Weapons
