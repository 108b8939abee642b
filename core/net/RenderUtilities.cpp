/*
 * Passes the object to its own runner, which works out the fractional tick, and returns the answer
 * as a float.
 */
#include "core/net/RenderUtilities.h"

#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Common::Utilities {

float RenderUtilities::GetFloatTick(const loom::net::NetworkObject& networkObject) {
    loom::net::NetworkRunner* runner = networkObject.runner();
    return runner ? static_cast<float>(runner->GetFloatTick(networkObject)) : 0.0f;
}

}  // namespace Quillmoor::Common::Utilities
