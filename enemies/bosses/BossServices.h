#pragma once
// What the boss attacks reach of layers above them: pieces of presentation
// (the walls' looping animation, the self-destruct bar, a bar that can hide)
// that those layers implement on their components, the mission layer's
// random-point search, and the bound on networked spawns that downloaded
// counts may ask for.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/engine/Routine.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Maps {
class Map;
}

namespace Quillmoor::Enemies {

// The looping parametric animation of a spawned object (a drill's wall).
class IParametricBehaviourAnimator {
public:
    virtual ~IParametricBehaviourAnimator() = default;
    // State authority, before spawn: the networked start parameter (0 to 1).
    virtual void OnBeforeSpawn(float initialParameterValue) = 0;
};

// The slider of a character's self-destruct bar.
class ISelfDestructBar {
public:
    virtual ~ISelfDestructBar() = default;
    virtual void SetSliderActive(bool isActive) = 0;
};

// A world-space HP bar that can stay hidden (a claw underground).
class IHideableHealthBar {
public:
    virtual ~IHideableHealthBar() = default;
    virtual void Local_SetHidden(bool isHidden) = 0;
};

struct BossServices {
    // A routine that searches a random free point around `center` with both
    // radii `radius` on the map and writes it into `result` (over several
    // frames). The mission layer installs it; unset, the centre is used.
    using RandomPointSearch = std::function<loom::Routine(Maps::Map* map, loom::Vector3 center, float radius,
                                                          std::shared_ptr<loom::Vector2> result)>;
    static inline RandomPointSearch randomPointAround;
};

// Counts of networked objects a boss spawns come from downloaded content:
// above this bound they are cut to it, with an error line naming `what`.
inline constexpr int32_t MaxBossSpawnCount = 32;
int32_t ClampBossSpawnCount(int32_t count, std::string_view what);

// The health's callbacks hold one function each: a handler is appended to
// what is there, so that the spawner's and other components' stay.
template <class Callback, class Added>
Callback Appended(const Callback& first, Added then) {
    if (!first) return Callback(std::move(then));
    return [first, then = std::move(then)](auto... args) {
        first(args...);
        then(args...);
    };
}

}  // namespace Quillmoor::Enemies
