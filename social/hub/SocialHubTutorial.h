#pragma once
// What the hub's start asks of the onboarding that a later layer carries:
// the set-up run to its end before the visitors come, and the post-init once
// the home-space screen is open.

#include "platform/engine/Routine.h"

namespace Quillmoor {

class ISocialHubTutorial {
public:
    virtual ~ISocialHubTutorial() = default;
    virtual loom::Routine InitCoroutine() = 0;
    virtual void PostInit() = 0;
};

}  // namespace Quillmoor
