#pragma once
// What the map build needs of the scene's minimap: a routine that paints the
// built map onto the minimap and starts its fog. The minimap itself is
// presentation and lives with the interface code, which implements this and
// registers the scene's one manager here while it exists.

#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"

namespace Quillmoor::Maps {

class IMiniMapManager {
public:
    virtual ~IMiniMapManager() = default;
    virtual loom::Routine Init() = 0;

    // The manager of the current device's game scene, or null (a headless
    // server has none).
    static IMiniMapManager* Current() { return _current.get(); }
    static void Register(IMiniMapManager* manager) { _current = manager; }
    // Forgets `manager` only when it is the registered one.
    static void Unregister(IMiniMapManager* manager) {
        if (_current.get() == manager) _current = nullptr;
    }

private:
    static inline loom::DeviceSlot<IMiniMapManager> _current;
};

}  // namespace Quillmoor::Maps
