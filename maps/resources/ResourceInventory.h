#pragma once
// How a finished collection reaches the local player's inventory. The
// inventory layer is built after the maps and installs its implementation on
// each device; without one the drops are logged and not credited.

#include "platform/engine/EngineLocal.h"

namespace Quillmoor::Maps {

class ResourceDataSO;

class ICollectedResourceInventory {
public:
    virtual ~ICollectedResourceInventory() = default;
    virtual void Local_AddCollectedResourceToInventory(const ResourceDataSO& resourceData) = 0;
};

class CollectedResourceInventory {
public:
    static ICollectedResourceInventory* Get() { return _instance.get(); }
    static void Set(ICollectedResourceInventory* inventory) { _instance = inventory; }

private:
    static inline loom::DeviceSlot<ICollectedResourceInventory> _instance;
};

}  // namespace Quillmoor::Maps
