/*
 * Asks the agent data manager anew on each call, so a lookup that gave null before the manager
 * existed can succeed later with the same id.
 */
#include "core/data/DefinitionLookup.h"

#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"

namespace Quillmoor::DefinitionLookup {

const CatCharacterSO* Cat(int32_t id) {
    auto* agents = AgentDataManager::Instance();
    return agents ? agents->GetCharacterSO(id) : nullptr;
}

const BaseWeaponSO* Weapon(int32_t id) {
    auto* agents = AgentDataManager::Instance();
    return agents ? agents->GetBaseWeaponSO(id) : nullptr;
}

}  // namespace Quillmoor::DefinitionLookup
