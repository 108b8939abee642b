#pragma once
// The networking region chosen at start-up: the stored choice, else the
// region of `Const::Regions` with the lowest ping.

#include "platform/engine/Task.h"

namespace Quillmoor::Networking {

class GameHandlerUtilities {
public:
    static loom::Task<void> SetupRegionAsync();
    // Pings every region at once, for at most 4 seconds, then sorts the list
    // by ping; a region that fails or does not answer keeps the largest value.
    static loom::Task<void> PingRegionsAsync();
};

}  // namespace Quillmoor::Networking
