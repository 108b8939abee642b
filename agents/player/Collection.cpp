/*
 * Finds what an agent can aim at or collect, and runs the collecting. AgentAutoAim searches around
 * its object for hostiles and collectables. CollectResource asks its gun for a target on a timer
 * and switches gun, state machine and sound to match. CollectionCollider keeps the direction of
 * the last target found and, while active, turns its hitboxes that way; on the state authority it
 * then hands the nearest hits to CollectHooks. Collectables are looked for both among the physics
 * colliders and in the lag-compensated hitboxes, and without the hooks nothing is collected.
 */
#include "agents/player/Collection.h"

#include <algorithm>

#include <cmath>

#include "agents/Agent.h"
#include "agents/AgentFSM.h"
#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "agents/Factions.h"
#include "core/util/DirectionHelper.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"

namespace Quillmoor::Agents {

namespace {
// Left squared because callers only compare distances, which spares the root. Depth counts too.
float SquareDistance(loom::Vector3 a, loom::Vector3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
// The physics world's colliders overlapping a box or a circle: every one of
// them. Around a cat stand the map's wall and tile colliders too, often
// more than any fixed buffer holds, and a hostile past the buffer's end was
// never seen: the aim lock then kept its old aim and every shot went astray.
std::vector<loom::physics::Collider2D*> Overlaps(loom::net::NetworkRunner* runner, bool box,
                                                 loom::Vector2 centre, loom::Vector2 size, float angle,
                                                 float radius, const loom::physics::ContactFilter2D& filter) {
    // The flag picks the query: size and angle apply to a box, the radius to a circle. Without a
    // runner or a physics scene the result is empty.
    loom::physics::PhysicsWorld* world = runner ? runner->GetPhysicsScene2D() : nullptr;
    if (!world) return {};
    std::vector<loom::physics::Collider2D*> found = box ? world->OverlapBoxAll(centre, size, angle, filter)
                                                        : world->OverlapCircleAll(centre, radius, filter);
    std::erase(found, nullptr);
    return found;
}

// The same box's into `buffer`, which keeps its room from tick to tick.
// Valid until the buffer's next use.
const std::vector<loom::physics::Collider2D*>& Overlaps(loom::net::NetworkRunner* runner,
                                                        loom::Vector2 centre, loom::Vector2 size, float angle,
                                                        const loom::physics::ContactFilter2D& filter,
                                                        std::vector<loom::physics::Collider2D*>& buffer) {
    loom::physics::PhysicsWorld* world = runner ? runner->GetPhysicsScene2D() : nullptr;
    // Emptied before the world is checked, so a missing world gives an empty list and not the hits
    // of the previous use.
    buffer.clear();
    if (!world) return buffer;
    world->OverlapBoxAll(centre, size, angle, filter, buffer);
    std::erase(buffer, nullptr);
    return buffer;
}

bool IsCollectable(loom::GameObject* go) {
    // Until a hook is installed nothing counts as collectable.
    return go && CollectHooks::isCollectable && CollectHooks::isCollectable(*go);
}

loom::Vector2 Normalized(loom::Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // A vector too short to have a direction gives zero, which avoids dividing by almost nothing.
    return length > 1e-5f ? loom::Vector2{v.x / length, v.y / length} : loom::Vector2{};
}
}  // namespace

loom::net::NetworkRunner* AgentAutoAim::Runner() const {
    return _agent ? _agent->runner() : nullptr;
}

loom::Vector3 AgentAutoAim::SpawnCenter() const {
    return projectileSpawnCenter ? projectileSpawnCenter() : transform()->position();
}

// Searches without a filter, so walls and items turn up too and fall out for lack of a
// CharacterAgent. A character with several colliders in the circle is listed once for each, which
// does not change a nearest pick.
std::vector<loom::Vector3> AgentAutoAim::GetAllEnemiesPositionNearPlayer(float radius) const {
    std::vector<loom::Vector3> positions;
    const loom::Vector3 c = transform()->position();
    for (loom::physics::Collider2D* collider : Overlaps(Runner(), false, {c.x, c.y}, {}, 0.0f, radius,
                                                        loom::physics::ContactFilter2D::NoFilter())) {
        auto* character = collider->gameObject()->GetComponentInParent<CharacterAgent>();
        if (!character) continue;
        FactionMember* faction = character->FactionMember();
        if (!faction || !faction->IsHostileToPlayers()) continue;
        ICharacterHealth* health = nullptr;
        // A character without a health component is kept as a living target.
        if (character->TryGetCharacterHealth(health) && health && health->IsDead()) continue;
        loom::Transform* aim = character->AimTarget();
        positions.push_back(aim ? aim->position() : character->transform()->position());
    }
    return positions;
}

bool AgentAutoAim::TryGetNearestEnemyPosition(loom::Vector3& position, float radius) const {
    const std::optional<loom::Vector3> nearest =
        Nearest(GetAllEnemiesPositionNearPlayer(radius), transform()->position());
    // The output is overwritten with zero when no one is near, so callers must go by the return
    // value.
    position = nearest.value_or(loom::Vector3{});
    return nearest.has_value();
}

bool AgentAutoAim::TryGetUnnormalizedDirectionOfNearestEnemy(loom::Vector2& direction) const {
    loom::Vector3 nearest;
    direction = {};
    if (!TryGetNearestEnemyPosition(nearest, AUTO_AIM_SEARCH_RADIUS)) return false;
    // The nearest hostile was chosen by distance from this object, but the direction starts where
    // projectiles do: a hostile at (5, 3) and a centre at (1, 1) give (4, 2).
    const loom::Vector3 centre = SpawnCenter();
    direction = {nearest.x - centre.x, nearest.y - centre.y};
    return true;
}

bool AgentAutoAim::TryGetUnnormalizedDirectionOfNearestEnemyInQuadrant(
    loom::Vector2 aimDirection, loom::Vector2& autoAimDirection) const {
    return TryGetUnnormalizedDirectionOfNearestEnemyInQuadrant(
        GetAllEnemiesPositionNearPlayer(AUTO_AIM_SEARCH_RADIUS), SpawnCenter(), aimDirection,
        autoAimDirection);
}

// Returns a member buffer that the next call overwrites, so copy the list to keep it. An object
// found by both queries appears twice, which makes no difference to the nearest one.
const std::vector<loom::Vector3>& AgentAutoAim::GetAllNearMapResourcesPosition() const {
    std::vector<loom::Vector3>& positions = _nearResources;
    positions.clear();
    const loom::Vector3 c = transform()->position();
    const loom::Vector3 e = _hitboxSettings.BoxExtents;
    for (loom::physics::Collider2D* collider :
         Overlaps(Runner(), {c.x, c.y}, {e.x, e.y}, 0.0f, _contactFilter, _nearColliders))
        if (IsCollectable(collider->gameObject())) positions.push_back(collider->transform()->position());
    loom::net::NetworkRunner* runner = Runner();
    if (!runner || !_agent) return positions;
    // No input authority: none, which sees the present as the state authority does.
    const loom::net::PlayerRef player = _agent->inputAuthority();
    // BoxExtents holds full side lengths. The physics query above takes them whole and this one
    // takes half: a side of 4 is passed as 2.
    runner->lagCompensation().OverlapBox(
        c, {e.x / 2.0f, e.y / 2.0f, e.z / 2.0f}, transform()->rotation(), player, _nearHits,
        _contactFilter.useLayerMask ? _contactFilter.layerMask : loom::physics::LayerMask::All());
    for (const loom::net::LagCompensatedHit& hit : _nearHits)
        if (IsCollectable(hit.gameObject)) positions.push_back(hit.gameObject->transform()->position());
    return positions;
}

bool AgentAutoAim::TryGetUnnormalizedDirectionOfNearestCollectable(loom::Vector2& direction) const {
    const loom::Vector3 c = transform()->position();
    const std::optional<loom::Vector3> nearest = Nearest(GetAllNearMapResourcesPosition(), c);
    // Measured from this object's own position, unlike the hostile directions, which start at the
    // projectile spawn centre.
    direction = nearest ? loom::Vector2{nearest->x - c.x, nearest->y - c.y} : loom::Vector2{};
    return nearest.has_value();
}

// Collector.

void CollectionCollider::Spawned() {
    // Read once at spawn; FixedUpdateNetwork goes by this copy.
    _local_hasStateAuthority = HasStateAuthority();
    // No direction has been shown yet, so the first index of 0 or above sets the effect's angle.
    _local_previousDirectionIndex = -1;
    if (!_agent) _agent = gameObject()->GetComponent<Agent>();
    if (!_agentAutoAim) _agentAutoAim = gameObject()->GetComponentInChildren<AgentAutoAim>(true);
}

void CollectionCollider::SetActive(bool active) {
    _isActive = active;
    // CollectResource sets the state again after each check, so the object is touched only when
    // its state differs.
    if (_gunObject && _gunObject->activeSelf() != active) _gunObject->SetActive(active);
}

bool CollectionCollider::TryCollectNearestResource() {
    loom::Vector2 direction;
    if (!_agentAutoAim || !_agentAutoAim->TryGetUnnormalizedDirectionOfNearestCollectable(direction))
        return false;
    // Only the direction is kept, not the distance: (3, 4) becomes (0.6, 0.8). When the search
    // fails, the earlier look direction stays.
    const loom::Vector2 d = Normalized(direction);
    _cachedLookDirection = {d.x, d.y, 0.0f};
    LookAtDirection();
    return true;
}

void CollectionCollider::LookAtDirection() {
    UpdateCollider(_cachedLookDirection);
    UpdateVFXAngle(_cachedLookDirection);
}

void CollectionCollider::UpdateCollider(loom::Vector3 direction) {
    // The length includes z, but only x and y go into the angle. A zero direction gives angle 0,
    // straight up.
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    const loom::Vector2 d =
        length > 1e-5f ? loom::Vector2{direction.x / length, direction.y / length} : loom::Vector2{};
    // Signed angle from straight up, counter-clockwise positive.
    float angle = (d.x == 0.0f && d.y == 0.0f) ? 0.0f : std::atan2(-d.x, d.y) * 180.0f / 3.14159265f;
    // Brings the angle into the range from 0 up to, but not including, 360: left stays at 90,
    // while right comes out as -90 and becomes 270.
    if (angle < 0.0f) angle += 360.0f;
    // Needed for a tiny negative angle, whose sum with 360 rounds to exactly 360 in a float.
    if (angle >= 360.0f) angle -= 360.0f;
    _colliderAngle = angle;
}

void CollectionCollider::UpdateVFXAngle(loom::Vector3 direction) {
    const int32_t index = DirectionHelper::DirectionToIndex({direction.x, direction.y}, 2, true);
    // Render calls this every frame while the gun is active, so the transform is written only when
    // the index changes.
    if (index == _local_previousDirectionIndex) return;
    _local_previousDirectionIndex = index;
    if (!_collectionVFX) return;
    loom::Vector3 euler = _collectionVFX->localEulerAngles();
    euler.x = index == 0 ? 35.0f : -35.0f;
    _collectionVFX->SetLocalEulerAngles(euler);
}

namespace {
// Sorts nearest first, ties to the lower network id, and otherwise keeps the
// order found; then processes until `itemsToCollectAtOnce` were accepted. An
// insertion sort: stable and without a buffer, and the boxes hold a few hits.
template <class Hit, class Process>
int32_t CollectNearestFirst(std::vector<Hit>& hits, int32_t itemsToCollectAtOnce, Process process) {
    const auto before = [](const Hit& a, const Hit& b) {
        if (a.squareDistance != b.squareDistance) return a.squareDistance < b.squareDistance;
        return a.networkID < b.networkID;
    };
    for (size_t i = 1; i < hits.size(); ++i) {
        // A hit moves forward only past one that sorts strictly after it, so equal hits stay in
        // the order found.
        for (size_t j = i; j > 0 && before(hits[j], hits[j - 1]); --j) std::swap(hits[j], hits[j - 1]);
    }
    int32_t collected = 0;
    for (const Hit& hit : hits) {
        // Refused hits do not use up the allowance: with a limit of 1 and the nearest refused, the
        // next one is tried. A limit of 0 processes nothing.
        if (collected >= itemsToCollectAtOnce) break;
        if (process(hit)) ++collected;
    }
    return collected;
}
}  // namespace

// Fills the member buffer with the collectables in all boxes, unsorted. An object met by both
// queries or by several boxes is listed once for each.
const std::vector<CollectTarget>& CollectionCollider::RaycastAllHitboxes() {
    std::vector<CollectTarget>& hits = _collectTargets;
    hits.clear();
    loom::net::NetworkRunner* net = runner();
    if (!net || !_agent) return hits;
    const loom::Vector3 p = transform()->position();
    const loom::Vector3 agentPosition = _agent->transform()->position();
    const loom::Quaternion rotation = loom::Quaternion::Euler({0.0f, 0.0f, _colliderAngle});
    const loom::Vector2 look{_cachedLookDirection.x, _cachedLookDirection.y};
    auto add = [&](loom::GameObject* go) {
        if (!IsCollectable(go)) return;
        const loom::Vector3 q = go->transform()->position();
        // Nearness is measured from the agent, while the boxes are placed around this collider's
        // own position.
        const float dx = q.x - agentPosition.x, dy = q.y - agentPosition.y, dz = q.z - agentPosition.z;
        auto* networkObject = go->GetComponentInParent<loom::net::NetworkObject>();
        // An object outside any network object gets id 0 and so wins a tie in distance against
        // higher ids.
        hits.push_back({dx * dx + dy * dy + dz * dz, networkObject ? networkObject->id() : 0u,
                        loom::Handle<loom::GameObject>(go)});
    };
    const loom::physics::LayerMask mask =
        _contactFilter.useLayerMask ? _contactFilter.layerMask : loom::physics::LayerMask::All();
    for (const CollectHitboxSetting& box : _hitboxSettings) {
        const loom::Vector2 offset = box.GetBoxCenter(look);
        const loom::Vector2 centre{p.x + offset.x, p.y + offset.y};
        for (loom::physics::Collider2D* collider : Overlaps(net, centre, {box.BoxExtents.x, box.BoxExtents.y},
                                                            _colliderAngle, _contactFilter, _overlapBuffer))
            add(collider->gameObject());
        std::vector<loom::net::LagCompensatedHit>& lagHits = _lagHitBuffer;
        net->lagCompensation().OverlapBox(
            {centre.x, centre.y, p.z},
            {box.BoxExtents.x / 2.0f, box.BoxExtents.y / 2.0f, box.BoxExtents.z / 2.0f}, rotation,
            inputAuthority(), lagHits, mask);
        for (const loom::net::LagCompensatedHit& hit : lagHits) add(hit.gameObject);
    }
    return hits;
}

void CollectionCollider::FixedUpdateNetwork() {
    if (!_isActive) return;
    // The angle has to be fresh before the boxes are tested. It is updated on peers without
    // authority as well; they stop right after.
    UpdateCollider(_cachedLookDirection);
    if (!_local_hasStateAuthority) return;
    // The same buffer that RaycastAllHitboxes fills; the sort below reorders it in place.
    std::vector<CollectTarget>& targets = _collectTargets;
    RaycastAllHitboxes();
    Agent* collector = _agent;
    CollectNearestFirst(targets, _itemsToCollectAtOnce, [collector](const CollectTarget& hit) {
        // Collecting one hit may remove another's object, so the handle is resolved just before
        // use. A target that is gone counts as refused.
        loom::GameObject* t = hit.target.Get();
        return t && collector && CollectHooks::processCollectHit &&
               CollectHooks::processCollectHit(*t, *collector);
    });
    // The handles would keep collected objects' anchors until the next tick.
    targets.clear();
}

void CollectionCollider::Render() {
    if (_isActive) UpdateVFXAngle(_cachedLookDirection);
}

std::optional<loom::Vector3> AgentAutoAim::Nearest(const std::vector<loom::Vector3>& positions,
                                                   loom::Vector3 from) {
    std::optional<loom::Vector3> best;
    float bestDistance = 0.0f;
    for (const loom::Vector3& p : positions) {
        const float d = SquareDistance(p, from);
        // The strict comparison keeps the first of several equally near positions.
        if (!best || d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

bool AgentAutoAim::TryGetUnnormalizedDirectionOfNearestEnemyInQuadrant(
    const std::vector<loom::Vector3>& hostiles, loom::Vector3 spawnCentre, loom::Vector2 aimDirection,
    loom::Vector2& autoAimDirection) {
    // Set first, so that on every false return the caller still holds its own aim direction.
    autoAimDirection = aimDirection;
    if (hostiles.empty()) return false;
    const int32_t quadrant = DirectionHelper::DirectionToIndex(aimDirection);
    std::optional<loom::Vector2> kept;
    float best = 0.0f;
    for (const loom::Vector3& p : hostiles) {
        const loom::Vector2 d{p.x - spawnCentre.x, p.y - spawnCentre.y};
        // A hostile outside the aimed quadrant is passed over however near it is, so a farther one
        // in the right quadrant wins.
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
    // The list was taken by value, so sorting leaves the caller's order alone. A hit without a
    // process function counts as refused.
    return CollectNearestFirst(hits, itemsToCollectAtOnce,
                               [](const CollectHit& hit) { return hit.process && hit.process(); });
}

void CollectionParticle::Start() {
    InvokeRepeating([this] { MuzzlePlay(); }, kFirstPlaySeconds, kPlayIntervalSeconds);
}

void CollectionParticle::MuzzlePlay() {
    if (muzzle) muzzle->Play();
}

void CollectResource::OnSpawned(bool isInputAuthority) {
    HumanoidBehavior::OnSpawned(isInputAuthority);
    // Zero lets the first input after a spawn check at once instead of waiting out an interval
    // left from an earlier life.
    _local_nextTryCollectTick = 0.0f;
    if (_context.gun) _context.gun->SetActive(false);
}

void CollectResource::HandleInput(PlayerAgentInput&) {
    if (!_context.currentTick) return;
    const int32_t now = _context.currentTick();
    // This peer's own timer: a resimulated tick does not check again.
    if (_local_nextTryCollectTick > static_cast<float>(now)) return;
    const float rate = _context.tickRate ? static_cast<float>(_context.tickRate()) : 60.0f;
    // The interval is in seconds and the timer in ticks: half a second at 60 ticks per second,
    // checked at tick 100, makes tick 130 the next check. Without a tick rate source 60 is
    // assumed.
    _local_nextTryCollectTick = static_cast<float>(now) + _tryCollectInterval * rate;
    Local_OnUpdateWeaponDisplayEvent();
}

void CollectResource::Local_OnUpdateWeaponDisplayEvent() {
    // The search also turns the gun towards what it found, so the gun already faces the target
    // when it is switched on. A missing gun takes the inactive branch.
    if (_context.gun && _context.gun->TryCollectNearestResource())
        Local_ForceCollectionGunActive();
    else
        Local_ForceCollectionGunInactive();
}

// Runs after each successful check, not just the first, so the event and the sound are sent again
// while targets remain.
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

void CollectResource::Network_TryStartCollectingResource() {
    if (_context.onCollectPressed) _context.onCollectPressed();
}

void CollectResource::Network_StopCollectingResource() {
    if (_context.onCollectReleased) _context.onCollectReleased();
}

// Ends both ways of collecting, the timed search and the pressed one. The release goes out even if
// no press came before it.
void CollectResource::Network_OnDisabledBehavior() {
    Local_ForceCollectionGunInactive();
    Network_StopCollectingResource();
}

}  // namespace Quillmoor::Agents
