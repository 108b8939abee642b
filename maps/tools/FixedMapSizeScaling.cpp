// The hash check builds the shape steps without the session's scaling: the
// shipped maps' golden hashes are those of factor 1.
#include "maps/steps/HeartShapeSteps.h"

namespace Quillmoor::Maps {
float MapSizeScalingFactor() {
    return 1.0f;
}
}  // namespace Quillmoor::Maps
