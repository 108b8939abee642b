#pragma once
// The shipped home scene, built in code: the manager (a 10 × 6 floor), the
// cell grid with its tile painter, the path-finding object, the spawn point,
// two fixed buildings that overlap (the second stays unmarked), the
// session's player manager, the stations (two ATMs among them) and the phone
// controls the home-space screen takes.

namespace loom {
class Scene;
}

namespace Quillmoor::Home {

inline constexpr const char* kHomeSceneName = "HomeScene";
// The networked companion the player spawner places beside the player.
inline constexpr const char* kHomeSableBeanTemplate = "SableBean";
inline constexpr const char* kHomePlayerTemplate = "PlayerAgent_HomeSpace";

void BuildHomeScene(loom::Scene& scene);
// The networked companion; safe to call more than once.
void RegisterHomeSceneTemplates();

}  // namespace Quillmoor::Home
