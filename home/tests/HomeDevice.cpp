#include "home/tests/HomeDevice.h"

#include "core/data/AgentDataManager.h"

namespace Quillmoor::Home::testing {

HomeDevice::HomeDevice() {
    fruit->itemId = "Fruit";
    fruit->_itemType = Inventory::Models::EItemType::Fruit;
    fruit->_isConsumable = true;
    fruit->_useDuration = 2.0f;
    fruit->_itemPrefab = loom::TemplateRef{kFruit};
    managers = loom::GameObject::Create("DataManagers");
    auto* agents = managers->AddComponent<AgentDataManager>();
    agents->_localDisplayMirelSpriteDatas = content.Catalogues();
    agents->_localSpriteLibraryAssets = content.Libraries();
    managers->AddComponent<DataManager>()->_localItems = {fruit.get()};
}

}  // namespace Quillmoor::Home::testing
