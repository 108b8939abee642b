/*
 * Forwards both lookups unchanged to DefinitionLookup, so that callers need only the header's
 * forward-declared types.
 */
#include "ui/onboarding/RewardDefinitions.h"

#include "core/data/DefinitionLookup.h"

namespace Quillmoor::RewardDefinitions {

const CatCharacterSO* Cat(int32_t id) {
    return DefinitionLookup::Cat(id);
}

const BaseWeaponSO* Weapon(int32_t id) {
    return DefinitionLookup::Weapon(id);
}

}  // namespace Quillmoor::RewardDefinitions
