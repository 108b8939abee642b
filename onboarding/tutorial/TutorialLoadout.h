#pragma once
// The local player's look and primary weapon as the tutorials' stands change
// them: a look is changed only when it differs and a weapon only when its id
// differs, so stepping onto the stand one already matches changes nothing.

#include <cstdint>

namespace Quillmoor {
class CatCharacterSO;
class BaseWeaponSO;
}  // namespace Quillmoor
namespace Quillmoor::Agents {
class PlayerAgent;
}

namespace Quillmoor::TutorialLoadout {

// Whether the agent's cat model shows the hero's default appearance; an agent
// without a cat model has no look and so differs.
bool ShowsLook(Agents::PlayerAgent& agent, const CatCharacterSO& hero);
// Puts the hero's default appearance on the agent's cat model, when it has one.
void SetLook(Agents::PlayerAgent& agent, const CatCharacterSO& hero);
// The primary weapon's id; 0 without a weapon controller or weapon.
uint16_t PrimaryWeaponId(Agents::PlayerAgent& agent);
// The primary weapon's level; 0 without one.
uint8_t PrimaryWeaponLevel(Agents::PlayerAgent& agent);
// The weapon as the new primary weapon with its main skill at `level`, made
// the default and active weapon.
void GivePrimaryWeapon(Agents::PlayerAgent& agent, const BaseWeaponSO& weapon, uint8_t level);

// The onboarding run of m00g002 plays cat 51 with weapon 11048.
inline constexpr int32_t OnboardingRunCatId = 51;
inline constexpr uint16_t OnboardingRunWeaponId = 11048;
// The local player of the onboarding run of m00g002: cat 51's look (its
// stats stay), weapon 11048 at level 0 with its main skill as the default
// and active weapon. Without a local player it does nothing.
void EquipOnboardingRunPlayer(Agents::PlayerAgent* player);
// What the rounds' quest-complete scripts ask of the tutorial and the
// onboarding: whether the essential download the tutorial started still
// runs, the end of the first-run onboarding, and the onboarding run's cat
// and weapon. Installed once at start-up on every process.
void InstallQuestCompleteHooks();

}  // namespace Quillmoor::TutorialLoadout
