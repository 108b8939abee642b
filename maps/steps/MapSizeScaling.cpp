// The one tie of the shape steps to the session's difficulty scaling; the
// map hash check builds the steps without it, at factor 1.
#include "core/data/DataManager.h"
#include "maps/steps/HeartShapeSteps.h"

namespace Quillmoor::Maps {

float MapSizeScalingFactor() {
    const MapScaling* scaling = MapScaling::Instance();
    return scaling && DataManager::Instance() ? scaling->GetScaledData(MapScalingDataKey::MapSizeScaling)
                                              : 1.0f;
}

}  // namespace Quillmoor::Maps
