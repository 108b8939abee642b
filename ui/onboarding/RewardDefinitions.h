#pragma once
// The definitions the reward screen shows, from the agent data manager when
// one exists (none otherwise). Kept apart from the backend's records, whose
// upgrade requirement has another shape than the data manager's.

#include <cstdint>

namespace Quillmoor {

class CatCharacterSO;
class BaseWeaponSO;

namespace RewardDefinitions {
const CatCharacterSO* Cat(int32_t id);
const BaseWeaponSO* Weapon(int32_t id);
}  // namespace RewardDefinitions

}  // namespace Quillmoor
