#pragma once
// The onboarding's objects in the shipped social hub scene: the tutorial
// manager and the scene halves of steps 000 and 001 with what they point at
// (the warrior's zone, its destination, the big bone and where it lands,
// the control panel's marker and hint), those of steps 002 and 003 (their
// quests and the first-draw ticket), and the links that let the steps reach
// the hub's warrior and character spawner.

namespace loom {
class Scene;
}

namespace Quillmoor {

inline constexpr const char* kHubOnboardingWarriorTree = "Warrior";
inline constexpr const char* kHubOnboardingShotgunTemplate = "SocialHub/LaidShotgun";
inline constexpr const char* kHubOnboardingArrowHintTemplate = "SocialHub/ArrowHint";
inline constexpr const char* kOnboarding000Database = "Data/Dialogue/Onboarding000.json";
inline constexpr const char* kOnboarding001Database = "Data/Dialogue/Onboarding001.json";
inline constexpr const char* kOnboarding002Database = "Data/Dialogue/Onboarding002.json";
inline constexpr const char* kOnboarding003Database = "Data/Dialogue/Onboarding003.json";
// The item the ticket popup of step 002 shows.
inline constexpr const char* kFirstDrawTicketItem = "Data/Items/FISHY_Blessed.json";
inline constexpr int kBigBoneWeaponID = 11001;
inline constexpr int kMusketWeaponID = 11036;

// Adds the onboarding to a scene that `BuildSocialHubScene` built.
void PlaceSocialHubOnboarding(loom::Scene& scene);
// The steps' links to the hub and the onboarding's templates; safe to call again.
void InstallSocialHubOnboarding();

}  // namespace Quillmoor
