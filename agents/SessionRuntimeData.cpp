/*
 * Runs the round reset before the portal reset, skipping whichever is not installed.
 */
#include "agents/SessionRuntimeData.h"

namespace Quillmoor::Networking {

void SessionRuntimeData::Local_OnGameSessionStart() {
    if (_roundReset.Get()) _roundReset.Get()();
    if (HasStateAuthority() && _portalReset.Get()) _portalReset.Get()();
}

}  // namespace Quillmoor::Networking
