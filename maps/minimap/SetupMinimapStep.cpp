#include "maps/minimap/SetupMinimapStep.h"

#include "maps/minimap/IMiniMapManager.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

loom::Routine SetupMinimapStep::ExecuteAsync(MapDataSO*) {
    loom::Routine setup = SetupMinimap();
    co_await setup;
}

loom::Routine SetupMinimapStep::SetupMinimap() {
    if (IMiniMapManager* manager = IMiniMapManager::Current()) {
        loom::Routine init = manager->Init();
        co_await init;
    } else {
        // The headless server builds the same map without a minimap; the
        // map's extents are the main painter's either way.
        loom::Log::Info("SetupMinimapStep: no minimap in this scene, nothing to paint.");
    }
    loom::Log::Info("Build Step completed: SetupMinimapStep.");
}

}  // namespace Quillmoor::Maps
