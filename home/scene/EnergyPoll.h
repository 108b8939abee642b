#pragma once
// The energy poll of the player's own places (the home space, the social
// hub): the backend is asked to regenerate energy only while it is below the
// game's maximum and more minutes than the regeneration interval have passed
// since its last update (a stamp in the future is not trusted). A call that
// leaves the stamp where it was (a failure, or nothing to regenerate yet)
// would be repeated every second: the next one waits one interval.
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"

namespace Quillmoor::Home {

class EnergyPoll {
public:
    enum class Outcome { NotCalled, CalledStampKept, CalledStampMoved };

    // One pass at `now` (Unix milliseconds) through `call`; what follows
    // the call is skipped once `owner` (which holds this poll) is gone.
    loom::Task<Outcome> Once(loom::Handle<loom::Component> owner, std::function<loom::Task<void>()> call,
                             int64_t now);

private:
    int64_t _retryAfter = 0;
};

}  // namespace Quillmoor::Home
