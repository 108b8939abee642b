/*
 * Turns a finished projectile into a new shot. SetActionData copies an authoring record into the
 * action's data ahead of time; when the projectile ends, the data's finish handler asks
 * GetFireDirection for a direction, gathers fire parameters and hands both to the context's
 * spawner. The hostile directions run a target search, which goes back through GetFireDirection
 * for its fallback. Directions travel as a pair whose second value means unusable, and the
 * handlers stop on it before they spawn. Network_SpawnProjectile is the last gate and needs a
 * running simulation step.
 */
#include "combat/projectiles/SpawnProjectileActions.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include "agents/Agent.h"
#include "agents/Factions.h"
#include "agents/IHealth.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/WeaponProjectileProperties.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider2D.h"

namespace Quillmoor::Core::Projectiles {

namespace {

// Logged by both finish handlers when IsSpawnOnFinish is off; they then return without spawning.
constexpr const char* kNotOnFinish = "SpawnProjectileAction: Did not implement isSpawnOnFinish == false!";

// Names a direction for the error log. The switch has no default label, so a value outside the
// enumeration falls through to "Unknown".
const char* ToString(ESpawnProjectileDirection direction) {
    switch (direction) {
        case ESpawnProjectileDirection::Random:
            return "Random";
        case ESpawnProjectileDirection::BackToSpawner:
            return "BackToSpawner";
        case ESpawnProjectileDirection::FireDirection:
            return "FireDirection";
        case ESpawnProjectileDirection::RelativeOffsetAngleToFireDirection:
            return "RelativeOffsetAngleToFireDirection";
        case ESpawnProjectileDirection::NearestHostile:
            return "NearestHostile";
        case ESpawnProjectileDirection::FurthestHostile:
            return "FurthestHostile";
    }
    return "Unknown";
}

// A living hostile target of the projectile's faction, by its root.
loom::Transform* LivingHostileRoot(HitboxCallbacks* callbacks, Agents::Faction* projectileFaction,
                                   const std::unordered_set<HitboxCallbacks*>& excluded) {
    // The null test comes first because candidates and the excluded set can both hold null: a
    // collider without HitboxCallbacks puts one there.
    if (!callbacks || excluded.contains(callbacks)) return nullptr;
    Agents::FactionManager* factions = Agents::FactionManager::Instance();
    // The relationship is asked from the projectile's side towards the target's. Without a faction
    // manager nothing counts as hostile, so the search ends without a target.
    if (!factions || factions->GetRelationship(projectileFaction, callbacks->Faction()) !=
                         Agents::ERelationship::Hostile) {
        return nullptr;
    }
    loom::Transform* root = callbacks->RootTransform();
    if (!root) return nullptr;
    // Health is looked for from the root down, not on the hitbox that was found, since the two may
    // be different objects. A root without any health component is no target, just like a dead
    // one.
    auto* health = root->gameObject()->GetComponentInChildren<Agents::IHealth>();
    return health && !health->IsDead() ? root : nullptr;
}

HitboxCallbacks* CallbacksOf(loom::GameObject* object) {
    return object ? object->GetComponent<HitboxCallbacks>() : nullptr;
}

// The target search shared by nearest and furthest: `better(distance, best)`
// decides, the first of equals wins.
template <class Better>
std::pair<loom::Vector3, bool> DirectionToHostile(const ISpawnProjectileActionData& actionData,
                                                  ProjectileBase& parentProjectile,
                                                  ProjectileContext& context,
                                                  ProjectileNetworkData& networkData,
                                                  loom::Vector3 currentPosition, float startBest,
                                                  Better better) {
    // What the parent overlaps now, so the target it just hit is not chosen.
    std::unordered_set<HitboxCallbacks*> excluded;
    // The parent repeats its own hit queries, once against lag-compensated hitboxes and once
    // against 2D colliders. Both results go into one set keyed by HitboxCallbacks, so a candidate
    // is skipped whichever query reported it.
    std::vector<loom::net::LagCompensatedHit> ownHits;
    parentProjectile.Network_LagCompRaycast(context, networkData, ownHits);
    for (const auto& hit : ownHits) {
        if (hit.hitbox) excluded.insert(CallbacksOf(hit.hitbox->gameObject()));
    }
    std::vector<loom::physics::Collider2D*> ownColliders;
    parentProjectile.Network_Physics2DRaycast(context, networkData, ownColliders);
    for (auto* collider : ownColliders) {
        if (collider) excluded.insert(CallbacksOf(collider->gameObject()));
    }

    // Resolved ahead of the search by the same dispatcher, with the fallback kind in place of the
    // configured one. The result is kept until the end and used when no candidate qualifies.
    const auto fallback = SpawnProjectileActionUtilities::GetFireDirection(
        actionData, actionData.FallbackSpawnDirection(), currentPosition, parentProjectile, context,
        networkData);
    if (fallback.second) return {loom::Vector3(), true};

    // Candidates from both physics queries share one list, lag-compensated hits first. That order
    // matters for ties, because the earlier of two equally distant targets is kept. A target found
    // by both queries does no harm: its second entry has the same distance and fails the strict
    // comparison.
    std::vector<HitboxCallbacks*> candidates;
    std::vector<loom::net::LagCompensatedHit> hits;
    ProjectileUtility::LagCompOverlapCircleAll(context.Runner, context.GetInputAuthority(), currentPosition,
                                               actionData.Radius(), actionData.ContactFilter().layerMask,
                                               hits);
    for (const auto& hit : hits)
        candidates.push_back(hit.hitbox ? CallbacksOf(hit.hitbox->gameObject()) : nullptr);
    std::vector<loom::physics::Collider2D*> colliders;
    ProjectileUtility::Physics2DOverlapCircleAll(context.Runner, {currentPosition.x, currentPosition.y},
                                                 actionData.Radius(), actionData.ContactFilter(), colliders);
    for (auto* collider : colliders)
        candidates.push_back(collider ? CallbacksOf(collider->gameObject()) : nullptr);

    Agents::Faction* faction = context.Faction();
    // The start value is part of the rule. Nearest starts at infinity, so the first finite
    // distance is accepted; furthest starts at 0, so a target has to be more than 0 away to be
    // accepted.
    float best = startBest;
    loom::Transform* chosen = nullptr;
    for (HitboxCallbacks* candidate : candidates) {
        // Distance is taken to the root, not to the hitbox that was found, so several hitboxes of
        // one target compete with the same number.
        loom::Transform* root = LivingHostileRoot(candidate, faction, excluded);
        if (!root) continue;
        const float distance = loom::Vector3::Distance(currentPosition, root->position());
        if (better(distance, best)) {
            best = distance;
            chosen = root;
        }
    }
    if (chosen) return {(chosen->position() - currentPosition).normalized(), false};
    // No target qualified. With the flag set the result is unusable and the caller spawns nothing;
    // otherwise the shot goes in the fallback direction.
    if (actionData.SpawnOnlyIfHaveTargetInRadius()) return {loom::Vector3(), true};
    return {fallback.first, false};
}

}  // namespace

// ---- directions ----

std::pair<loom::Vector3, bool> SpawnProjectileActionUtilities::GetFireDirection(
    const ISpawnProjectileActionData& actionData, ESpawnProjectileDirection spawnDirection,
    loom::Vector3 currentPosition, ProjectileBase& parentProjectile, ProjectileContext& context,
    ProjectileNetworkData& networkData) {
    // Each case returns by itself and there is no default label, so a value outside the
    // enumeration reaches the error below and comes back unusable. The kind is read from the
    // parameter, not from actionData, because the hostile search passes the fallback kind here
    // with the same actionData.
    switch (spawnDirection) {
        case ESpawnProjectileDirection::Random: {
            // The engine's own random: peers may differ, the state authority's spawn stays.
            const loom::Vector2 point = loom::Random::insideUnitCircle();
            // The point inside the circle gives just the heading; normalizing drops its distance
            // from the centre, so (0.3, 0.4) becomes (0.6, 0.8).
            return {loom::Vector3(point.x, point.y, 0.0f).normalized(), false};
        }
        case ESpawnProjectileDirection::BackToSpawner: {
            Agents::Agent* agent = context.Spawner ? context.Spawner->Agent() : nullptr;
            // The stand-alone spawners have no agent to return to.
            if (!agent) return {loom::Vector3(), true};
            // Aims at where the agent stands at this moment. Following it afterwards depends on
            // the homing target that GetFireParameters adds for this direction.
            return {(agent->transform()->position() - currentPosition).normalized(), false};
        }
        case ESpawnProjectileDirection::FireDirection:
            return {networkData.FireDirection, false};
        case ESpawnProjectileDirection::RelativeOffsetAngleToFireDirection:
            // Turns the parent's fire direction about the z axis, which keeps a flat direction
            // flat. An offset of 0 leaves it as it was.
            return {loom::Quaternion::AngleAxis(actionData.OffsetAngle(), loom::Vector3(0.0f, 0.0f, 1.0f)) *
                        loom::Vector3(networkData.FireDirection),
                    false};
        case ESpawnProjectileDirection::NearestHostile:
            return GetDirectionToNearestHostile(actionData, parentProjectile, context, networkData,
                                                currentPosition);
        case ESpawnProjectileDirection::FurthestHostile:
            return GetDirectionToFurthestHostile(actionData, parentProjectile, context, networkData,
                                                 currentPosition);
    }
    loom::Log::Error(loom::Format("SpawnProjectileAction: Did not handle {0}! Unable to fire",
                                  ToString(actionData.SpawnDirection())));
    return {loom::Vector3(), true};
}

std::pair<loom::Vector3, bool> SpawnProjectileActionUtilities::GetDirectionToNearestHostile(
    const ISpawnProjectileActionData& actionData, ProjectileBase& parentProjectile,
    ProjectileContext& context, ProjectileNetworkData& networkData, loom::Vector3 currentPosition) {
    // With distances 3, 2, 2 the best goes from infinity to 3, then to 2; the second 2 is not less
    // than 2, so the earlier target stays chosen.
    return DirectionToHostile(actionData, parentProjectile, context, networkData, currentPosition,
                              std::numeric_limits<float>::infinity(),
                              [](float distance, float best) { return distance < best; });
}

std::pair<loom::Vector3, bool> SpawnProjectileActionUtilities::GetDirectionToFurthestHostile(
    const ISpawnProjectileActionData& actionData, ProjectileBase& parentProjectile,
    ProjectileContext& context, ProjectileNetworkData& networkData, loom::Vector3 currentPosition) {
    // With distances 2, 3, 3 the best goes from 0 to 2, then to 3; the second 3 is not greater, so
    // the earlier target stays chosen.
    return DirectionToHostile(actionData, parentProjectile, context, networkData, currentPosition, 0.0f,
                              [](float distance, float best) { return distance > best; });
}

// Builds the optional extras of a shot, at this point just a homing target. The map comes back
// empty when no target is found, and the key is absent rather than set to zero.
FireParameters SpawnProjectileActionUtilities::GetFireParameters(const ISpawnProjectileActionData& actionData,
                                                                 ProjectileContext& context,
                                                                 const ProjectileNetworkData& networkData) {
    FireParameters parameters;
    loom::net::NetworkObject* target = nullptr;
    switch (actionData.SpawnDirection()) {
        case ESpawnProjectileDirection::BackToSpawner: {
            Agents::Agent* agent = context.Spawner ? context.Spawner->Agent() : nullptr;
            // A spawner without an agent leaves the target null, so no homing entry is written.
            target = agent ? agent->object() : nullptr;
            break;
        }
        // Both kinds derive from the parent's own heading, so the new shot also takes over the
        // parent's homing target. An ID of 0 stands for no target and skips the lookup.
        case ESpawnProjectileDirection::FireDirection:
        case ESpawnProjectileDirection::RelativeOffsetAngleToFireDirection:
            if (networkData.Homing.TargetID != 0 && context.Runner) {
                context.Runner->TryFindObject(networkData.Homing.TargetID, target);
            }
            break;
        // Random and the two hostile directions pass no homing target: the hostile search settles
        // the heading at the moment of spawning and hands on no object to follow.
        default:
            break;
    }
    if (target) {
        // The target is passed as a network object id, not as a pointer.
        FireParameter value;
        value.NetworkObjectId = target->id();
        parameters["homingTargetNetworkObject"] = value;
    }
    return parameters;
}

// Common exit of spawn and respawn. It returns false when a precondition fails, when the context
// has no spawner or when the spawner refuses, so a caller can't tell these apart by the result;
// the first two checks also log an error.
bool SpawnProjectileActionUtilities::Network_SpawnProjectile(ProjectileBase* projectilePrefab,
                                                             ProjectileContext& context,
                                                             loom::Vector3 firePosition,
                                                             loom::Vector3 fireDirection,
                                                             const FireParameters& parameters) {
    if (!context.Runner || !context.Runner->isInSimulation()) {
        loom::Log::Error("Call SpawnProjectile only from fixed update");
        return false;
    }
    // A position equal to the default vector is taken as one nobody set, so a shot meant for
    // exactly that point is refused too.
    if (firePosition == loom::Vector3()) {
        loom::Log::Error(
            loom::Format("Network_SpawnProjectile: Not spawning {0} because firePosition is at default "
                         "position {1}! Assuming did not set the fire position properly...",
                         projectilePrefab ? projectilePrefab->gameObject()->name() : std::string("null"),
                         loom::Format("({0}, {1}, {2})", firePosition.x, firePosition.y, firePosition.z)));
        return false;
    }
    // The spawner answers with a number, and a negative one means refusal. Zero is a success, so
    // the result must be compared with 0 and not used as a truth value.
    return context.Spawner && context.Spawner->Network_SpawnProjectile(projectilePrefab, firePosition,
                                                                       fireDirection, parameters) >= 0;
}

// ---- spawn ----

void SpawnProjectileActionData::Network_SpawnProjectileOnFinished(ProjectileBase& parentProjectile,
                                                                  ProjectileContext& context,
                                                                  ProjectileNetworkData& networkData,
                                                                  loom::Vector3 currentPosition) const {
    // The prefab is a raw pointer and stays null until SetActionData has built it. The test comes
    // before the direction search, so a missing template costs no physics queries.
    if (!ProjectilePrefab) {
        loom::Log::Error(
            "Projectie Prefab null for SpawnProjectileActionData! Was the runtime projectile prefab "
            "destroyed? Consider using a standalone projectile spawner if needed. Or prolonging the "
            "cooldown duration.");
        return;
    }
    if (!Settings.IsSpawnOnFinish) {
        loom::Log::Error(kNotOnFinish);
        return;
    }
    const auto [direction, invalid] = SpawnProjectileActionUtilities::GetFireDirection(
        *this, Settings.SpawnDirection, currentPosition, parentProjectile, context, networkData);
    // Ends quietly, without a log here, because an unusable direction is an ordinary outcome: no
    // hostile in the radius while one is required, or no agent to return to.
    if (invalid) return;
    // Children start at the draw depth of flying projectiles, whatever depth the parent ended at.
    SpawnProjectileActionUtilities::Network_SpawnProjectile(
        ProjectilePrefab, context, loom::Vector3(currentPosition.x, currentPosition.y, 2.0f), direction,
        SpawnProjectileActionUtilities::GetFireParameters(*this, context, networkData));
}

// Copies the authoring record and builds the child's template ahead of time, so that finishing a
// projectile just has to fire it.
void SpawnProjectileAction::SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                                          IProjectileActionContext& context) {
    // The cast also yields null when fields is empty, so a missing record and one of another kind
    // take the same error path and leave the current data untouched.
    const auto* spawn = dynamic_cast<const SpawnProjectileActionFields*>(fields.get());
    if (!spawn) {
        loom::Log::Error("SpawnProjectileAction.SetActionData: wrong authoring record!");
        return;
    }
    _actionData.Settings = SpawnSettings::From(*spawn, spawn->SpawnOnlyIfHaveTargetInRadius);
    // Set here because SpawnSettings::From reads no such field from the record, and the finish
    // handler refuses to run without it.
    _actionData.Settings.IsSpawnOnFinish = true;
    const ProjectileSO* child = spawn->ProjectileToSpawn.Get();
    // A record may name no child. The settings are already stored by then, but no template is
    // built.
    if (!child) return;
    const std::shared_ptr<WeaponProjectileProperties> properties = child->GenerateProjectileProperties();
    // If the child yields no properties the prefab becomes null, which the finish handler reports
    // when it runs.
    _actionData.ProjectilePrefab = properties ? context.BuildPrefab(*properties) : nullptr;
}

// ---- respawn ----

std::shared_ptr<IProjectileActionData> RespawnProjectileActionData::Network_GetUpdatedDataOnHit(
    HitboxCallbacks*, ProjectileContext&, ProjectileNetworkData&, ProjectileBase&) {
    // The one shared object goes on as it is.
    return shared_from_this();
}

// Fires the parent itself again from where it ended. The result tells the caller whether a new
// shot was taken, so each refusal has to return false.
bool RespawnProjectileActionData::Network_RespawnProjectileOnFinished(ProjectileBase& parentProjectile,
                                                                      ProjectileContext& context,
                                                                      ProjectileNetworkData& networkData,
                                                                      loom::Vector3 currentPosition) {
    if (!Settings.IsSpawnOnFinish) {
        loom::Log::Error(kNotOnFinish);
        return false;
    }
    const auto [direction, invalid] = SpawnProjectileActionUtilities::GetFireDirection(
        *this, Settings.SpawnDirection, currentPosition, parentProjectile, context, networkData);
    // With RespawnOnlyOnImpact set, a projectile that ended without hitting anything, for example
    // by running out of time, is not fired again. The impact state is read from the parent's
    // network data, so it must still be intact when this runs.
    if (invalid || (RespawnOnlyOnImpact && !networkData.HasImpacted())) return false;
    FireParameters parameters =
        SpawnProjectileActionUtilities::GetFireParameters(*this, context, networkData);
    FireParameter count;
    // The new shot carries the parent's count plus one: a parent with count 0 sends 1, and the
    // shot after that sends 2. The number travels as a float because the parameter's Number field
    // takes one here.
    count.Number = static_cast<float>(networkData.RespawnCount + 1);
    parameters["respawnCount"] = count;
    // The running parent is passed where a template is expected, so no separate prefab has to be
    // built or stored for a respawn.
    return SpawnProjectileActionUtilities::Network_SpawnProjectile(&parentProjectile, context,
                                                                   currentPosition, direction, parameters);
}

void RespawnProjectileAction::SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                                            IProjectileActionContext&) {
    const auto* respawn = dynamic_cast<const RespawnProjectileActionFields*>(fields.get());
    if (!respawn) {
        loom::Log::Error("RespawnProjectileAction.SetActionData: wrong authoring record!");
        return;
    }
    // A new object replaces the old one instead of being changed in place. Projectiles that
    // already hold the earlier shared pointer keep the settings they started with; data handed out
    // from now on has the new ones.
    _actionData = std::make_shared<RespawnProjectileActionData>();
    _actionData->Settings = SpawnSettings::From(*respawn, respawn->RespawnOnlyIfHaveTargetInRadius);
    _actionData->Settings.IsSpawnOnFinish = true;
    _actionData->RespawnOnlyOnImpact = respawn->RespawnOnlyOnImpact;
    _actionData->RespawnCount = respawn->RespawnCount;
}

}  // namespace Quillmoor::Core::Projectiles
