/*
 * Puts an AgentDataManager on a new game object and fills it with three buffs that tests look up
 * by id. The buffs are owned by a static list and the manager is handed plain pointers, so they
 * stay valid after InstallTestBuffData returns. That function has to run before TestBuff, which
 * gives null while there is no manager.
 */
#include "weapons/tests/WeaponBuffData.h"

#include <memory>
#include <string>
#include <vector>

#include "combat/buffs/Effects.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::Weapons::Testing {

namespace {
// A function-local static is built on first use. It holds unique_ptrs so that growth of the vector
// moves the owners but not the buffs the manager points to.
std::vector<std::unique_ptr<BuffData>>& Owned() {
    static std::vector<std::unique_ptr<BuffData>> owned;
    return owned;
}
}  // namespace

void InstallTestBuffData() {
    RegisterBuffAssetTypes();
    auto* manager = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
    for (auto [id, stackable, maxStack] :
         {std::tuple{1, false, 1}, std::tuple{5, true, 8}, std::tuple{7, true, 1}}) {
        Owned().push_back(std::make_unique<BuffData>());
        BuffData* buff = Owned().back().get();
        buff->_buffID = static_cast<uint8_t>(id);
        buff->_stackable = stackable;
        buff->_maxStackCount = maxStack;
        buff->assetName = "Buff" + std::to_string(id);
        manager->_allBuffs.push_back(buff);
    }
}

BuffData* TestBuff(uint8_t id) {
    AgentDataManager* manager = AgentDataManager::Instance();
    return manager ? manager->GetBuffDataByID(id) : nullptr;
}

}  // namespace Quillmoor::Weapons::Testing
