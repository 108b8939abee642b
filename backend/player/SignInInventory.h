#pragma once
// The inventory fetch a device makes once its account's profile is in: every
// part the home space, the loadout and the rounds read. Defined with the
// runtime data it fills, in UserRuntimeData.cpp.
//
// Main thread only.

#include "backend/player/UserRuntimeData.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

// Fetches every part of the signed-in account's inventory into `data` (its
// on-chain inventory too when the profile holds a cat token) and applies the
// answer; a failure was already reported and changes nothing.
loom::Task<void> FetchSignInInventoryAsync(UserRuntimeData& data);

}  // namespace Quillmoor
