// Kept apart: the level table's header and the backend records both name a
// gear requirement type.
#include "core/data/AgentDataManager.h"

namespace Quillmoor::Networking {

int32_t SableBeanLevelFor(int32_t exp) {
    const auto* agents = AgentDataManager::Instance();
    const auto* levels = agents ? agents->SableBeanLevel() : nullptr;
    return levels ? levels->GetSableBeanLevel(exp) : 0;
}

}  // namespace Quillmoor::Networking
