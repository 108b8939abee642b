#pragma once
// Cat and weapon definitions from the agent data manager when one exists
// (none otherwise), for screens that must not see the manager's header: its
// upgrade requirement has another shape than the backend's record of the
// same name.

#include <cstdint>

namespace Quillmoor {

class CatCharacterSO;
class BaseWeaponSO;

namespace DefinitionLookup {
const CatCharacterSO* Cat(int32_t id);
const BaseWeaponSO* Weapon(int32_t id);
}  // namespace DefinitionLookup

}  // namespace Quillmoor
