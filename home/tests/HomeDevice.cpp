/*
 * Builds a fruit, a seed and weapon 1001, then lists them by raw pointer in the two data managers,
 * which share one object. The device keeps ownership, so those lists hold good only while it
 * lives.
 */
#include "home/tests/HomeDevice.h"

#include "core/data/AgentDataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::Home::testing {

HomeDevice::HomeDevice() {
    fruit->itemId = "Fruit";
    fruit->_itemType = Inventory::Models::EItemType::Fruit;
    fruit->_isConsumable = true;
    fruit->_useDuration = 2.0f;
    fruit->_itemPrefab = loom::TemplateRef{kFruit};
    auto definition = std::make_unique<Weapons::BaseWeaponSO>();
    definition->baseWeaponID = 1001;
    weapon = std::move(definition);
    seed->itemId = "Seed";
    seed->_itemType = Inventory::Models::EItemType::CommonReward;
    seed->_itemPrefab = loom::TemplateRef{kSeed};
    managers = loom::GameObject::Create("DataManagers");
    auto* agents = managers->AddComponent<AgentDataManager>();
    // Assigned and not appended, so 1001 comes first and a fixture can push its own weapons after
    // it.
    agents->_localBaseWeaponSOList = {weapon.get()};
    agents->_localDisplayMirelSpriteDatas = content.Catalogues();
    agents->_localSpriteLibraryAssets = content.Libraries();
    managers->AddComponent<DataManager>()->_localItems = {fruit.get(), seed.get()};
}

HomeDevice::~HomeDevice() {
    loom::Object::Destroy(managers);
}

}  // namespace Quillmoor::Home::testing
