#include "agents/player/Collection.h"

#include <algorithm>

#include "agents/AgentFSM.h"
#include "core/util/DirectionHelper.h"

namespace Quillmoor::Agents {

namespace {
float SquareDistance(loom::Vector3 a, loom::Vector3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
}  // namespace

std::optional<loom::Vector3> AgentAutoAim::Nearest(const std::vector<loom::Vector3>& positions, loom::Vector3 from) {
    std::optional<loom::Vector3> best;
    float bestDistance = 0.0f;
    for (const loom::Vector3& p : positions) {
        const float d = SquareDistance(p, from);
        if (!best || d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

bool AgentAutoAim::TryGetUnnormalizedDirectionOfNearestEnemyInQuadrant(const std::vector<loom::Vector3>& hostiles,
                                                                       loom::Vector3 spawnCentre,
                                                                       loom::Vector2 aimDirection,
                                                                       loom::Vector2& autoAimDirection) {
    autoAimDirection = aimDirection;
    if (hostiles.empty()) return false;
    const int32_t quadrant = DirectionHelper::DirectionToIndex(aimDirection);
    std::optional<loom::Vector2> kept;
    float best = 0.0f;
    for (const loom::Vector3& p : hostiles) {
        const loom::Vector2 d{p.x - spawnCentre.x, p.y - spawnCentre.y};
        if (DirectionHelper::DirectionToIndex(d) != quadrant) continue;
        const float distance = SquareDistance(p, spawnCentre);
        if (!kept || distance < best) {
            kept = d;
            best = distance;
        }
    }
    if (!kept) return false;
    autoAimDirection = *kept;
    return true;
}

int32_t TryCollectHits(std::vector<CollectHit> hits, int32_t itemsToCollectAtOnce) {
    std::stable_sort(hits.begin(), hits.end(), [](const CollectHit& a, const CollectHit& b) {
        if (a.squareDistance != b.squareDistance) return a.squareDistance < b.squareDistance;
        return a.networkID < b.networkID;
    });
    int32_t collected = 0;
    for (const CollectHit& hit : hits) {
        if (collected >= itemsToCollectAtOnce) break;
        if (hit.process && hit.process()) ++collected;
    }
    return collected;
}

void CollectResource::OnSpawned(bool isInputAuthority) {
    HumanoidBehavior::OnSpawned(isInputAuthority);
    _local_nextTryCollectTick = 0.0f;
    if (_context.gun) _context.gun->SetActive(false);
}

void CollectResource::HandleInput(PlayerAgentInput&) {
    if (!_context.currentTick) return;
    const int32_t now = _context.currentTick();
    // This peer's own timer: a resimulated tick does not check again.
    if (_local_nextTryCollectTick > static_cast<float>(now)) return;
    const float rate = _context.tickRate ? static_cast<float>(_context.tickRate()) : 60.0f;
    _local_nextTryCollectTick = static_cast<float>(now) + _tryCollectInterval * rate;
    Local_OnUpdateWeaponDisplayEvent();
}

void CollectResource::Local_OnUpdateWeaponDisplayEvent() {
    if (_context.gun && _context.gun->TryCollectNearestResource())
        Local_ForceCollectionGunActive();
    else
        Local_ForceCollectionGunInactive();
}

void CollectResource::Local_ForceCollectionGunActive() {
    if (_context.gun) _context.gun->SetActive(true);
    if (_context.fsm) _context.fsm->Network_TriggerEvent(EAgentFSMEvent::StartCollecting);
    if (_context.postSound) _context.postSound("Play_collectLoop");
}

void CollectResource::Local_ForceCollectionGunInactive() {
    if (_context.gun) _context.gun->SetActive(false);
    if (_context.fsm) _context.fsm->Network_TriggerEvent(EAgentFSMEvent::StopCollecting);
    if (_context.postSound) _context.postSound("Stop_collectLoop");
}

void CollectResource::Network_OnDisabledBehavior() {
    Local_ForceCollectionGunInactive();
    if (_context.onCollectReleased) _context.onCollectReleased();
}

}  // namespace Quillmoor::Agents
