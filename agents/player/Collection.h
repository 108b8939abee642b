#pragma once
// Automatic resource collection and the targeting it shares with aiming:
// about once a second the agent looks for the nearest collectable, points
// its collection gun at it and enters the collecting state; the nearest
// hostile within a fixed radius serves the aim lock and the quadrant assist.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "agents/player/Humanoid.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Agents {

class AgentFSM;

namespace AgentAutoAim {
inline constexpr float AUTO_AIM_SEARCH_RADIUS = 4.0f;

// The nearest of `positions` to `from` by squared 3-D distance; none when
// empty. The first of equal distances wins.
std::optional<loom::Vector3> Nearest(const std::vector<loom::Vector3>& positions, loom::Vector3 from);

// The quadrant assist: the nearest hostile whose direction from the spawn
// centre lies in the aim's quadrant (0 up-left, 1 down-left, 2 down-right,
// 3 up-right; straight up is 3). False, with the aim unchanged, when none.
bool TryGetUnnormalizedDirectionOfNearestEnemyInQuadrant(const std::vector<loom::Vector3>& hostiles,
                                                         loom::Vector3 spawnCentre, loom::Vector2 aimDirection,
                                                         loom::Vector2& autoAimDirection);
}  // namespace AgentAutoAim

// The collection gun as the collect behaviour drives it.
class ICollectionGun {
public:
    virtual ~ICollectionGun() = default;
    // Points the gun at the nearest collectable; false when there is none.
    virtual bool TryCollectNearestResource() = 0;
    virtual void SetActive(bool active) = 0;
};

// One candidate of the collector's boxes, nearest first after sorting.
struct CollectHit {
    float squareDistance = 0.0f;
    uint32_t networkID = 0;
    // Processes the collect hit; true when the collectable accepted it.
    std::function<bool()> process;
};
// Collects at most `itemsToCollectAtOnce`, nearest first; a refused hit does
// not count and the next one is tried. Ties go to the lower network id.
int32_t TryCollectHits(std::vector<CollectHit> hits, int32_t itemsToCollectAtOnce);

class CollectResource final : public HumanoidBehavior {
public:
    struct Context {
        ICollectionGun* gun = nullptr;
        AgentFSM* fsm = nullptr;
        std::function<int32_t()> currentTick;
        std::function<int32_t()> tickRate;
        std::function<void(const char*)> postSound;
        // The weapon controller's collect press and release.
        std::function<void()> onCollectReleased;
    };
    explicit CollectResource(Context context)
        : HumanoidBehavior(EHumanoidBehaviorType::CollectResource), _context(std::move(context)) {}
    // The agent hands over its collector and state machine when it spawns.
    void SetContext(Context context) { _context = std::move(context); }

    float _tryCollectInterval = 1.0f;

    void OnSpawned(bool isInputAuthority) override;
    void HandleInput(PlayerAgentInput& input) override;
    void Network_OnDisabledBehavior() override;
    void Local_OnUpdateWeaponDisplayEvent();
    void Local_ForceCollectionGunActive();
    void Local_ForceCollectionGunInactive();

private:
    Context _context;
    float _local_nextTryCollectTick = 0.0f;
};

}  // namespace Quillmoor::Agents
