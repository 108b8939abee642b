#pragma once
// The agents layer's shipped objects: the test character's networked
// template and the mission scene's networked global with its character
// spawner.

#include <string_view>

namespace loom {
class Scene;
}

namespace Quillmoor::Agents {

// A character agent with its animator, faction (an enemy), hitboxes and the
// test character's definition.
inline constexpr std::string_view TestCharacterTemplate = "TestCharacter";
inline constexpr std::string_view TestCharacterData = "Data/Characters/TestCharacter.json";

void RegisterAgentTemplates();

// Places NetworkGlobal (with the mission's CharacterSpawner as a child) in
// the mission scene; the runner spawns it with the scene's networked objects.
void PlaceMissionSceneObjects(loom::Scene& scene);

}  // namespace Quillmoor::Agents
