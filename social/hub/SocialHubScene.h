#pragma once
// The shipped social hub scene, built in code: the manager (a 20 × 16 floor,
// height 2, two fixed buildings), the cell grid, the path-finding object, the
// session's player manager and character spawner, the spawn point, the
// visitors' spawner with three random points and the entrance, the warrior's
// spawner and its point, and the phone controls the home-space screen takes.
// Also the hub's templates (the networked hub avatar, the visitor cat, the
// warrior) and the player agent's look-up of its hub entry.

namespace loom {
class Scene;
}

namespace Quillmoor {

inline constexpr const char* kSocialHubSceneName = "SocialHubScene";
inline constexpr const char* kSocialHubPlayerTemplate = "SocialHubPlayer";
inline constexpr const char* kSocialHubVisitorTemplate = "SocialHub/VisitorCat";
inline constexpr const char* kSocialHubWarriorTemplate = "SocialHub/Warrior";
// The hub's own conversations (the warrior's talk when no step runs).
inline constexpr const char* kSocialHubDialogueDatabase = "Data/Dialogue/SocialHub.json";

void BuildSocialHubScene(loom::Scene& scene);
// The hub's templates and the player agent's hub entry; safe to call again.
void RegisterSocialHubTemplates();

}  // namespace Quillmoor
