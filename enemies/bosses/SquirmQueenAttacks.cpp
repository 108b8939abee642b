/*
 * Carries out the attacks of a boss in three parts, a tail that spawns claws and a head, with the
 * behaviour's variables as the link to each part's tree. The tree raises a flag or names an
 * action, and the part acts on it on the state authority. The tail spits eggs and bombs and raises
 * the other parts, handing them its targets before they spawn. A claw hides and surfaces on map
 * tiles it reserves, and strikes by moving scripted limb targets step by step on each peer. The
 * head answers its smash flag with an area projectile.
 */
#include "enemies/bosses/SquirmQueenAttacks.h"

#include <algorithm>
#include <cmath>

#include "agents/AgentFSM.h"
#include "agents/AgentManager.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerManager.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/services/Logger.h"
#include "enemies/bosses/BossServices.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/components/CharacterPresentation.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/animation/LimbSolver2D.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider2D.h"

namespace Quillmoor::Enemies {

using Maps::Models::GameContext;

namespace {

constexpr float Deg2Rad = 3.14159265358979323846f / 180.0f;

// Turns the direction of `a` towards that of `b` by the fraction of the
// angle between them, with the length moving linearly between the two.
loom::Vector3 Slerp(loom::Vector3 a, loom::Vector3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float ma = a.magnitude(), mb = b.magnitude();
    if (ma < 1e-6f || mb < 1e-6f) return loom::Vector3::Lerp(a, b, t);
    const loom::Vector3 na = a * (1.0f / ma), nb = b * (1.0f / mb);
    // Rounding can push the product just past 1, and acos would then return NaN.
    const float dot = std::clamp(loom::Vector3::Dot(na, nb), -1.0f, 1.0f);
    // The part of nb at right angles to na; the two span the plane of the turn. From (1, 0, 0) to
    // (0, 3, 0) at 0.5 the angle is 45 degrees and the length 2, giving about (1.41, 1.41, 0).
    loom::Vector3 ortho = nb - na * dot;
    if (ortho.sqrMagnitude() < 1e-12f) {
        // Opposite or equal directions: turn through the plane's normal.
        if (dot > 0.0f) return na * (ma + (mb - ma) * t);
        ortho = loom::Vector3(-na.y, na.x, 0.0f);
        // A vector along z has no x or y to swap, so the perpendicular is then built from y and z.
        if (ortho.sqrMagnitude() < 1e-12f) ortho = loom::Vector3(0.0f, -na.z, na.y);
    }
    ortho = ortho.normalized();
    const float theta = std::acos(dot) * t;
    return (na * std::cos(theta) + ortho * std::sin(theta)) * (ma + (mb - ma) * t);
}

float Round3(float value) {
    return std::round(value * 1000.0f) / 1000.0f;
}

// Reaches the object and its direct children; deeper levels keep their own setting.
void SetActiveWithChildren(loom::GameObject* object, bool active) {
    if (!object) return;
    object->SetActive(active);
    for (int i = 0; i < object->childCount(); ++i)
        if (loom::GameObject* child = object->GetChild(i)) child->SetActive(active);
}

// A claw or the head hunts whom the tail hunts: the tail's targets are what
// the boss wave handed it (the players' cats), and nobody hands a part the
// tail raises any of its own. Without them its tree would aim at its own spot.
void HandTargetsDown(CharacterBehavior* tail, loom::net::NetworkObject& part) {
    constexpr const char* kTargets = "TargetAgents";
    auto* behavior = part.GetComponent<CharacterBehavior>();
    // Both sides must already hold the variable, or the part is left as it is. The claw and the
    // head get here from their before-spawn callbacks, so the targets are in place before the part
    // starts to act.
    if (!tail || !behavior || !tail->Server_ContainsVariable(kTargets) ||
        !behavior->Server_ContainsVariable(kTargets))
        return;
    Agents::AgentList* theirs = tail->Server_TryGetAgentListVariable(kTargets);
    Agents::AgentList* its = behavior->Server_TryGetAgentListVariable(kTargets);
    if (theirs && its) *its = *theirs;
}

}  // namespace

// --- tail ---

void SquirmQueenTailAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    auto require = [](bool set, const char* what) {
        if (!set) Logger::LogError(std::string("SquirmQueenTailAttack: ") + what + " is not assigned!");
    };
    require(_spitSpawnPoint, "spit spawn point");
    require(_poisonBombLobProjectile && _spawnEggLobProjectile, "lob projectiles");
    require(!_claw.empty() && !_head.empty(), "claw and head templates");
    require(_stage2HitboxGO && _stage3HitboxGO, "stage hit areas");
}

void SquirmQueenTailAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    _squirmQueenAttackData = AttackDataAs<Agents::SquirmQueenAttackData>();
    CharacterBehavior* behavior = Behavior();
    // Without the attack data or the behaviour none of the variables is written, the three request
    // flags included.
    if (!_squirmQueenAttackData || !behavior) return;
    const auto& data = *_squirmQueenAttackData;
    behavior->Server_TrySetVariable(
        CommonVariables::MOVEMENT_SPEED,
        WholePart(data.TailMovementSpeed * ScaledBy(MapScalingDataKey::BossMovementSpeedScaling)));
    // The cast drops the fraction: a scaling of 1.25 on 250 health gives 312.5 and is stored as
    // 312.
    behavior->Server_TrySetVariable(Variables::STAGE3_HP,
                                    static_cast<int32_t>(ScaledBy(MapScalingDataKey::BossHealthScaling) *
                                                         static_cast<float>(data.Stage3HP)));
    behavior->Server_TrySetVariable(Variables::IS_SPITTING_DUNGEON_EGG, false);
    behavior->Server_TrySetVariable(Variables::IS_SPITTING_POISON_BOMB, false);
    behavior->Server_TrySetVariable(Variables::IS_SPAWNING_CLAW, false);
}

void SquirmQueenTailAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    _squirmQueenAttackData = AttackDataAs<Agents::SquirmQueenAttackData>();
    // Each spawn starts with the stage 2 parts on, the stage 3 parts off, no claws counted and the
    // head still to come. SpawnHead later swaps the hit areas, and these resets undo that for a
    // tail that is spawned again.
    if (hasStateAuthority) {
        if (_stage2FeetCollider) _stage2FeetCollider->SetEnabled(true);
        SetActiveWithChildren(_stage2HitboxGO, true);
        if (_stage3FeetCollider) _stage3FeetCollider->SetEnabled(false);
        SetActiveWithChildren(_stage3HitboxGO, false);
        _currentClawAmount = 0;
        _hasSpawnedHead = false;
    }
    // Taken once, at the spawn position, and used by the later tile lookups for eggs and claws,
    // wherever the tail has moved since.
    if (Maps::Map* map = GameContext::CurrentMap())
        _currentMapAreaId = map->GetMapAreaIdByPosition(transform()->position());
}

void SquirmQueenTailAttack::SetFlag(const char* name, bool value) {
    if (CharacterBehavior* behavior = Behavior()) behavior->Server_TrySetVariable(name, value);
}

bool SquirmQueenTailAttack::Flag(const char* name) const {
    CharacterBehavior* behavior = Behavior();
    return behavior && behavior->Server_TryGetVariable<bool>(name);
}

loom::Vector3 SquirmQueenTailAttack::SpitPoint() const {
    return _spitSpawnPoint ? _spitSpawnPoint->position() : transform()->position();
}

void SquirmQueenTailAttack::Server_InvokeAction(std::string_view actionName) {
    if (actionName == ActionName::SPAWN_HEAD) SpawnHead();
}

// Serves one request per call, eggs before bombs before claws; the others keep their flags and
// wait for a later call. The bomb's flag is cleared here, while eggs and claws see to their own,
// since a claw that finds no free tile leaves its request standing.
void SquirmQueenTailAttack::Attack(std::string_view) {
    if (!_hasStateAuthority) return;
    const bool egg = Flag(Variables::IS_SPITTING_DUNGEON_EGG);
    const bool bomb = Flag(Variables::IS_SPITTING_POISON_BOMB);
    const bool claw = Flag(Variables::IS_SPAWNING_CLAW);
    if (egg) {
        SpitDungeonEgg();
    } else if (bomb) {
        SpitPosionBomb();
        SetFlag(Variables::IS_SPITTING_POISON_BOMB, false);
    } else if (claw) {
        SpawnClaw(1);
    }
}

loom::Vector3 SquirmQueenTailAttack::NearestPlayerSidePosition() {
    // The condition keeps the point it measures from, so it is refreshed before each search;
    // otherwise distances would be taken from where the tail stood earlier.
    _findAgentCondition.UpdateReferencePosition(transform()->position());
    return Agents::CharacterBehaviorUtilities::FindNearestAgentPosition(
        Agents::AgentManager::PlayerSideAgentList(), _findAgentCondition);
}

void SquirmQueenTailAttack::SpitDungeonEgg() {
    RequestSpawnDungeonEggs(NearestPlayerSidePosition(), DUNGEONEGG_SPAWN_AMOUNT);
}

// Each egg gets its own 1x1 place around the target's tile, taken on the map before the next one
// is sought. A failed placement costs one egg and the loop goes on, so fewer than spawnAmount may
// fly. A target without a tile ends the request and clears its flag.
void SquirmQueenTailAttack::RequestSpawnDungeonEggs(loom::Vector3 target, int32_t spawnAmount) {
    if (!_hasStateAuthority) return;
    Maps::Map* map = GameContext::CurrentMap();
    Maps::TilePtr tile = map ? map->GetTileByWorldPosition(target, _currentMapAreaId) : nullptr;
    if (!tile) {
        SetFlag(Variables::IS_SPITTING_DUNGEON_EGG, false);
        return;
    }
    const loom::Vector3Int cell = tile->WorldCoord;
    Core::Projectiles::ProjectileSpawner* spawner = Spawner();
    std::vector<Maps::PlacedObjectData> reserved;
    for (int32_t i = 0; i < spawnAmount; ++i) {
        std::optional<Maps::PlacedObjectData> placed;
        if (!map->TryPlaceObjectAroundPosition(cell, 1, 1, nullptr, placed) || !placed) continue;
        reserved.push_back(*placed);
        // The place is recorded before this test, so it is released below even when no projectile
        // can be fired.
        if (!spawner || !_spawnEggLobProjectile) continue;
        Core::Projectiles::FireParameters parameters;
        parameters["lobTargetPosition"].Position = map->GetGrid()->CellToWorld(placed->WorldCoord);
        spawner->Network_SpawnProjectile(_spawnEggLobProjectile, SpitPoint(), loom::Vector3(), parameters);
    }
    SetFlag(Variables::IS_SPITTING_DUNGEON_EGG, false);
    // The reservations only keep the eggs of one spit on distinct tiles.
    for (Maps::PlacedObjectData& placed : reserved) map->TryRemoveObject(placed);
}

void SquirmQueenTailAttack::SpitPosionBomb() {
    Agents::PlayerManager* players =
        Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance() : nullptr;
    if (!players) return;
    for (Agents::Agent* player : players->GetPlayers()) {
        if (!player) continue;
        Agents::AgentFSM* fsm = player->GetAgentFSM();
        // A player without a state machine still counts as a target; a reported Dead state is what
        // rules one out.
        if (fsm && fsm->Network_IsInState(Agents::EAgentState::Dead)) continue;
        SpitPosionBombToPlayer(*player);
    }
}

// Three bombs form a triangle around the player: they share one random turn, and each draws its
// own radius of about 0.9 to 1.1. A turn of 30 degrees puts them at 30, 150 and 270 degrees.
void SquirmQueenTailAttack::SpitPosionBombToPlayer(Agents::Agent& player) {
    const float turn = loom::Random::Range(0.0f, 360.0f) * Deg2Rad;
    const loom::Vector3 center = player.transform()->position();
    for (int i = 0; i < 3; ++i) {
        const float radius = loom::Random::Range(0.9f, 1.1f);
        const float angle = static_cast<float>(i) * 120.0f * Deg2Rad + turn;
        SpawnPoisonBombProjectile(center +
                                  loom::Vector3(radius * std::cos(angle), radius * std::sin(angle), 0.0f));
    }
}

void SquirmQueenTailAttack::SpawnPoisonBombProjectile(loom::Vector3 point) {
    Core::Projectiles::ProjectileSpawner* spawner = Spawner();
    if (!spawner || !_poisonBombLobProjectile) return;
    Core::Projectiles::FireParameters parameters;
    parameters["lobTargetPosition"].Position = point;
    spawner->Network_SpawnProjectile(_poisonBombLobProjectile, SpitPoint(), loom::Vector3(), parameters);
}

void SquirmQueenTailAttack::SpawnClaw(int32_t amount) {
    // With a MaxClawAmountPerPlayer of 3 and an amount of 1 the cap is 3: a request passes while 2
    // claws are counted and is refused at 3. Without attack data the cap is 0, which refuses the
    // request. A refusal clears the flag, so the request does not wait for a claw to die.
    const int32_t cap = _squirmQueenAttackData ? _squirmQueenAttackData->MaxClawAmountPerPlayer * amount : 0;
    if (_currentClawAmount + amount > cap) {
        SetFlag(Variables::IS_SPAWNING_CLAW, false);
        return;
    }
    const loom::Vector3 target = NearestPlayerSidePosition();
    Maps::Map* map = GameContext::CurrentMap();
    Maps::TilePtr tile = map ? map->GetTileByWorldPosition(target, _currentMapAreaId) : nullptr;
    if (!tile) {
        SetFlag(Variables::IS_SPAWNING_CLAW, false);
        return;
    }
    const loom::Vector3Int cell = tile->WorldCoord;
    Logger::Log(
        loom::Format("SquirmQueenTailAttack.SpawnClaw(): spawnDestination: {0}, tileInfo.WorldCoord: {1}",
                     target.ToString(), cell.ToString()));
    std::optional<Maps::PlacedObjectData> test;
    loom::Vector3 at = target;
    if (!map->TryPlaceObjectAtPosition(1, 1, cell, test, false) || !test) {
        // The player's own tile cannot take the claw: another claw holds it,
        // or it is a rim cell of the map that placement never grants. Waiting
        // for it would leave the player a spot no claw ever reaches; the claw
        // comes up on a free tile beside it. With none free, the request
        // stands and the tree's next call tries again.
        test.reset();
        if (!map->TryPlaceObjectAroundPosition(cell, 1, 1, nullptr, test) || !test) return;
        at = map->GetGrid()->CellToWorld(test->WorldCoord);
        at.z = target.z;
    }
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (spawner && !_claw.empty()) {
        // Counted before the spawn, so a death reported early cannot take the count below zero. A
        // spawn that yields nothing gives the count back below. A claw's death frees its slot
        // through the handle, which is tested because the tail may be gone by then.
        ++_currentClawAmount;
        loom::Handle<SquirmQueenTailAttack> self(this);
        CharacterAgent* tail = Agent();
        auto data = std::make_shared<Agents::AgentSpawnData>();
        loom::Handle<CharacterBehavior> tailBehavior(Behavior());
        data->WithSpawnPosition(at)
            .WithOnBeforeSpawned(
                [tail, tailBehavior](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                    HandTargetsDown(tailBehavior.Get(), object);
                    // The claws die with the tail.
                    Agents::ICharacterHealth* tailHealth = nullptr;
                    if (!tail || !tail->TryGetCharacterHealth(tailHealth)) return;
                    loom::Handle<CharacterHealth> claw(object.GetComponent<CharacterHealth>());
                    // Appended, so each claw adds its own handler beside those already there. A
                    // claw may have died or despawned before the tail does, hence the tests ahead
                    // of Network_Kill.
                    tailHealth->SetServer_OnAgentDead(
                        Appended(tailHealth->Server_OnAgentDead(), [claw](Agents::Agent*) {
                            if (claw && claw->object() && claw->IsSpawned()) claw->Network_Kill();
                        }));
                })
            .WithServerOnAgentDead([self](Agents::Agent*) {
                if (self) --self->_currentClawAmount;
            });
        if (!spawner->SpawnCharacter(_claw, data)) --_currentClawAmount;
    }
    SetFlag(Variables::IS_SPAWNING_CLAW, false);
    // The place is held during this call alone, to find out whether the spot is free. A claw takes
    // a place of its own when Server_TryShowOnGroundAsync brings it up.
    map->TryRemoveObject(*test);
}

void SquirmQueenTailAttack::SpawnHead() {
    if (!_hasStateAuthority) return;
    // The tree asks once per life; a second head would be a second boss.
    if (_hasSpawnedHead) {
        Logger::LogError(
            "SquirmQueenTailAttack.SpawnHead(): the head was already spawned; ignoring the request");
        return;
    }
    // Set before the steps that can fail, so a later request is refused even when this one spawns
    // no head.
    _hasSpawnedHead = true;
    if (_stage2HitboxGO) _stage2HitboxGO->SetActive(false);
    if (_stage3HitboxGO) _stage3HitboxGO->SetActive(true);
    Maps::Map* map = GameContext::CurrentMap();
    loom::Vector3Int cell(0, 0, 0);
    const std::vector<Maps::CoreTileInfo> valid = {
        Maps::CoreTileInfo(Maps::TileType::Ground, Maps::AreaType::BossRoom, Maps::TileAreaType::Normal)};
    if (map) map->TryFindValidArea(1, 1, 2, valid, cell);
    loom::Vector3 position = map && map->GetGrid() ? map->GetGrid()->CellToWorld(cell) : loom::Vector3();
    // With no map or no grid the position is zero. A squared length under about 1e-10, which means
    // within 0.00001 of the origin, is read as no tile found, and the tail's own position serves
    // instead.
    if (position.sqrMagnitude() < 9.99999944e-11f) {
        Logger::LogError(
            loom::Format("SquirmQueenTailAttack.SpawnHead(): Cannot find random unoccupied tile. Spawning in "
                         "squirm queen tail position as a fallback. [Debug Info] worldPosition: {0}",
                         position.ToString()));
        position = transform()->position();
    }
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner || _head.empty()) return;
    auto data = std::make_shared<Agents::AgentSpawnData>();
    loom::Handle<CharacterBehavior> tailBehavior(Behavior());
    data->WithSpawnPosition(position).WithOnBeforeSpawned(
        [tailBehavior](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
            HandTargetsDown(tailBehavior.Get(), object);
        });
    spawner->SpawnCharacter(_head, data);
}

// --- claw ---

void SquirmQueenClawAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (!_limbSolver2D_claw || !_limbSolver2D_arm)
        Logger::LogError("SquirmQueenClawAttack: limb solvers are not assigned!");
    if (!_scriptIKTarget_claw || !_scriptIKTarget_arm || !_defaultIKTarget_claw || !_defaultIKTarget_arm)
        Logger::LogError("SquirmQueenClawAttack: IK targets are not assigned!");
    if (!_crackGroundProjectile) Logger::LogError("SquirmQueenClawAttack: crack projectile is not assigned!");
}

SquirmQueenClawAttack::SquirmQueenClawAttack() {
    // Every peer shows the claw up or down as the state authority has it, so
    // no peer draws, bars or aims at a claw that no blow can reach.
    _network_isOnGround.OnChanged([this](bool, bool now) { Local_SetBodyActive(now); });
}

void SquirmQueenClawAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    // It comes up where it is spawned, a reused claw as well.
    _network_isOnGround = true;
    CharacterAgent* agent = Agent();
    Agents::ICharacterHealth* health = nullptr;
    if (!agent || !agent->TryGetCharacterHealth(health)) return;
    loom::Handle<SquirmQueenClawAttack> self(this);
    // Gives back the tile the claw holds when it dies; otherwise the map would go on treating the
    // place as taken. The handle covers a claw component that is gone by the time the handler
    // runs.
    health->SetServer_OnAgentDead(Appended(health->Server_OnAgentDead(), [self](Agents::Agent*) {
        if (self) self->Local_SetTileAsUnoccupied();
    }));
}

void SquirmQueenClawAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    _squirmQueenClawAttackData = AttackDataAs<Agents::SquirmQueenClawAttackData>();
    CharacterBehavior* behavior = Behavior();
    if (!_squirmQueenClawAttackData || !behavior) return;
    behavior->Server_TrySetVariable(CommonVariables::ATTACK_RANGE, _squirmQueenClawAttackData->AttackRange);
    behavior->Server_TrySetVariable(Variables::IS_ATTACKING, false);
}

void SquirmQueenClawAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    _squirmQueenClawAttackData = AttackDataAs<Agents::SquirmQueenClawAttackData>();
    if (CharacterAgent* agent = Agent()) agent->Local_PostSoundEvent(SPAWN_SOUND);
    if (Maps::Map* map = GameContext::CurrentMap())
        _currentMapAreaId = map->GetMapAreaIdByPosition(transform()->position());
    // A peer that joins while the claw is underground sees it underground.
    Local_SetBodyActive(_network_isOnGround.Get());
}

void SquirmQueenClawAttack::Despawned(loom::net::NetworkRunner&, bool) {
    // Both strike flags are cleared, so a claw reused after a strike was cut short does not carry
    // on with it.
    _canAttack = false;
    _backToStartAttackPosition = false;
    // The tile search would otherwise go on for a claw that is gone.
    if (_showRoutine.IsRunning()) StopCoroutine(_showRoutine);
    _showRoutine = {};
}

void SquirmQueenClawAttack::Server_InvokeAction(std::string_view actionName) {
    if (!_hasStateAuthority) return;
    if (actionName == ActionName::SET_START_POSITION) {
        Server_SetStartPosition();
    } else if (actionName == ActionName::HIDE_UNDERGROUND) {
        Server_HideUnderground();
    } else if (actionName == ActionName::SHOW_ON_GROUND) {
        // A new request replaces one still waiting for its tile, so two routines never move the
        // same claw.
        if (_showRoutine.IsRunning()) StopCoroutine(_showRoutine);
        _showRoutine = StartCoroutine(Server_TryShowOnGroundAsync(), "SquirmQueenClawShowOnGround");
    }
}

// A strike is sent out only while IS_ATTACKING is set. Local_StepStrike clears the flag on the
// state authority once the claw is back at its start.
void SquirmQueenClawAttack::Attack(std::string_view) {
    if (!_hasStateAuthority) return;
    CharacterBehavior* behavior = Behavior();
    if (behavior && behavior->Server_TryGetVariable<bool>(Variables::IS_ATTACKING)) RPC_Attack();
}

void SquirmQueenClawAttack::Local_SetTileAsUnoccupied() {
    // Hiding, surfacing and dying all come through here. Dropping the record below makes a
    // repeated call do nothing, so a place is not released a second time after someone else has
    // taken it.
    if (!_hasStateAuthority || !_placedObjectData) return;
    if (Maps::Map* map = GameContext::CurrentMap()) map->TryRemoveObject(*_placedObjectData);
    _placedObjectData.reset();
}

void SquirmQueenClawAttack::Local_SetBodyActive(bool active) {
    if (_colliderObject) _colliderObject->SetActive(active);
    if (_hitAreaObject) _hitAreaObject->SetActive(active);
    // The cast gives null for a missing bar or one that cannot be hidden, and the bar is then
    // passed over.
    if (auto* bar = dynamic_cast<IHideableHealthBar*>(_healthBar)) bar->Local_SetHidden(!active);
}

void SquirmQueenClawAttack::Server_SetOnGround(bool onGround) {
    _network_isOnGround = onGround;
    // At once here: the hits of this very tick already see it.
    Local_SetBodyActive(onGround);
}

void SquirmQueenClawAttack::Server_HideUnderground() {
    // A surfacing still looking for its tile would bring the claw up again
    // while its tree has it underground.
    if (_showRoutine.IsRunning()) StopCoroutine(_showRoutine);
    _showRoutine = {};
    Server_SetOnGround(false);
    Local_SetTileAsUnoccupied();
}

// Waits until the destination has a tile, then takes a place, moves the claw and brings it up. The
// destination is read once at the start, so each retry looks at the same spot even if the tree has
// since chosen another.
loom::Routine SquirmQueenClawAttack::Server_TryShowOnGroundAsync() {
    CharacterBehavior* behavior = Behavior();
    const loom::Vector3 destination =
        behavior ? behavior->Server_TryGetVariable<loom::Vector3>(Variables::SPAWN_DESTINATION)
                 : transform()->position();
    Maps::TilePtr tile;
    Maps::Map* map = nullptr;
    while (true) {
        map = GameContext::CurrentMap();
        tile = map ? map->GetTileByWorldPosition(destination, _currentMapAreaId) : nullptr;
        // A frame passes even when the tile was found at once. In that gap a hide, a despawn or a
        // newer request can stop the routine, and the map may change, which is why it is fetched
        // again after the loop.
        co_await loom::NextFrame();
        if (tile) break;
    }
    map = GameContext::CurrentMap();
    if (!map) co_return;
    // A claw holds one tile at most.
    Local_SetTileAsUnoccupied();
    std::optional<Maps::PlacedObjectData> placed;
    const loom::Vector3Int cell = tile->WorldCoord;
    loom::Vector3Int at = cell;
    if (map->TryPlaceObjectAroundPosition(cell, 1, 1, nullptr, placed) && placed) {
        at = placed->WorldCoord;
    } else if (!map->TryPlaceObjectAtPosition(1, 1, cell, placed, false) || !placed) {
        // No free tile beside its player, nor the player's own: it still
        // comes up there, holding no tile. Staying down, it would go on
        // striking while no blow could reach it.
        placed.reset();
    }
    _placedObjectData = placed;
    // Moved before it is shown, so the collider and the hit area switch on at the new place and
    // not at the old one.
    transform()->SetPosition(map->GetGrid()->CellToWorld(at));
    Server_SetOnGround(true);
}

void SquirmQueenClawAttack::Server_SetStartPosition() {
    CharacterBehavior* behavior = Behavior();
    const loom::Vector3 destination =
        behavior ? behavior->Server_TryGetVariable<loom::Vector3>(Variables::ATTACK_DESTINATION)
                 : loom::Vector3();
    // Flipping stays off for the whole strike, so the body does not turn while the limbs follow
    // fixed world positions; Local_StepStrike turns it on again at the end.
    if (_flip) _flip->Server_EnableFlip(false);
    // The call carries each coordinate to a thousandth.
    RPC_SetStartPosition(loom::Vector3(Round3(destination.x), Round3(destination.y), Round3(destination.z)));
}

// Has to run before Local_Attack: it records the rest positions the limbs will return to, and the
// unclamped aim that Local_Attack then brings within reach.
void SquirmQueenClawAttack::Local_SetStartPosition(loom::Vector3 targetPosition) {
    if (_defaultIKTarget_claw) _clawStartPosition = _defaultIKTarget_claw->position();
    if (_defaultIKTarget_arm) _armStartPosition = _defaultIKTarget_arm->position();
    _attackPosition = targetPosition;
}

// Keeps the strike 0.5 to 2.5 units from the body in x and 0.5 to 1.5 in y, on the side of the
// aim. A body at (0, 0) with an aim of (4, 0.2) strikes (2.5, 0.5). A difference of zero counts as
// positive, so an aim at the body itself gives (-0.5, -0.5).
loom::Vector3 SquirmQueenClawAttack::ClampedStrikePoint(loom::Vector3 body, loom::Vector3 aim) {
    const float dx = body.x - aim.x, dy = body.y - aim.y;
    const float sx = dx >= 0.0f ? 1.0f : -1.0f, sy = dy >= 0.0f ? 1.0f : -1.0f;
    return {body.x - sx * std::clamp(std::fabs(dx), 0.5f, 2.5f),
            body.y - sy * std::clamp(std::fabs(dy), 0.5f, 1.5f), aim.z};
}

void SquirmQueenClawAttack::Local_FollowTargets(bool script) {
    auto follow = [](loom::animation::LimbSolver2D* solver, loom::Transform* target) {
        if (solver) solver->GetChain(0).target = loom::Handle<loom::Transform>(target);
    };
    follow(_limbSolver2D_claw, script ? _scriptIKTarget_claw : _defaultIKTarget_claw);
    follow(_limbSolver2D_arm, script ? _scriptIKTarget_arm : _defaultIKTarget_arm);
}

void SquirmQueenClawAttack::Local_Attack() {
    if (CharacterAgent* agent = Agent()) agent->Local_PostSoundEvent(ATTACK_SOUND);
    _canAttack = true;
    _backToStartAttackPosition = false;
    // OnRender counts its missed steps from this tick, so the time the claw stood idle is not
    // played as part of the strike.
    if (loom::net::NetworkRunner* net = runner()) _local_lastSteppedTick = net->tick();
    _attackPosition = ClampedStrikePoint(transform()->position(), _attackPosition);
    // The arm shares the strike's x, at a height midway between its rest and the strike: 2 and -1
    // give 0.5.
    const float armY = _defaultIKTarget_arm ? _defaultIKTarget_arm->position().y : _attackPosition.y;
    _armAttackPosition =
        loom::Vector3(_attackPosition.x, (armY + _attackPosition.y) / 2.0f, _attackPosition.z);
    // The scripted targets are put where the default ones are before the solvers switch to them,
    // so the limbs do not jump as the strike begins.
    if (_scriptIKTarget_claw && _defaultIKTarget_claw)
        _scriptIKTarget_claw->SetPosition(_defaultIKTarget_claw->position());
    if (_scriptIKTarget_arm && _defaultIKTarget_arm)
        _scriptIKTarget_arm->SetPosition(_defaultIKTarget_arm->position());
    Local_FollowTargets(true);
}

// Here target is where the limb is now and destination where it is going. Turning about a centre
// two units below their midpoint makes the path arch upwards: from (-2, 0) to (2, 0) the centre is
// (0, -2), and half way lies at about (0, 0.83).
loom::Vector3 SquirmQueenClawAttack::SlerpTowardsPosition(loom::Vector3 target, loom::Vector3 destination,
                                                          float fraction) {
    const loom::Vector3 center = (target + destination) * 0.5f - loom::Vector3(0.0f, 2.0f, 0.0f);
    return center + Slerp(target - center, destination - center, fraction);
}

void SquirmQueenClawAttack::OnFixedUpdate() {
    if (loom::net::NetworkRunner* net = runner()) {
        // Marks the tick as played, so OnRender finds nothing to catch up on where this update
        // runs as well.
        _local_lastSteppedTick = net->tick();
        Local_StepStrike();
    }
}

// Plays one tick of the strike, out to the attack position and then back to rest. Each step covers
// a fraction of the arc still left, so the limbs slow down as they come near, and a planar
// distance under 0.1 (0.01 squared) counts as arrival. The claw alone decides this; the arm just
// moves along.
void SquirmQueenClawAttack::Local_StepStrike() {
    loom::net::NetworkRunner* net = runner();
    if (!net || !_scriptIKTarget_claw || !_scriptIKTarget_arm) return;
    const float step = net->deltaTime();
    auto planarSquared = [](loom::Vector3 a, loom::Vector3 b) {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    };
    if (_canAttack) {
        // At a speed of 5 and a tick of 0.02 seconds, each step covers a tenth of the remaining
        // arc. A product above 1 is clamped in Slerp, so the limb cannot overshoot.
        const float speed = _squirmQueenClawAttackData ? _squirmQueenClawAttackData->AttackSpeed : 1.0f;
        _scriptIKTarget_claw->SetPosition(
            SlerpTowardsPosition(_scriptIKTarget_claw->position(), _attackPosition, step * speed));
        _scriptIKTarget_arm->SetPosition(
            SlerpTowardsPosition(_scriptIKTarget_arm->position(), _armAttackPosition, step * speed));
        if (planarSquared(_scriptIKTarget_claw->position(), _attackPosition) < 0.01f) {
            // Other peers play the strike too, but the crack is left to the state authority, so
            // one strike does not spawn one per peer.
            if (_hasStateAuthority && _crackGroundProjectile) {
                if (Core::Projectiles::ProjectileSpawner* spawner = Spawner())
                    spawner->Network_SpawnProjectile(_crackGroundProjectile, _attackPosition);
            }
            _canAttack = false;
            if (_defaultIKTarget_claw) _defaultIKTarget_claw->SetPosition(_clawStartPosition);
            if (_defaultIKTarget_arm) _defaultIKTarget_arm->SetPosition(_armStartPosition);
            _backToStartAttackPosition = true;
        }
    }
    // Not an else: the way back begins in the same tick as the hit. It uses the bare tick time, so
    // AttackSpeed affects the way out alone.
    if (_backToStartAttackPosition) {
        _scriptIKTarget_claw->SetPosition(
            SlerpTowardsPosition(_scriptIKTarget_claw->position(), _clawStartPosition, step));
        _scriptIKTarget_arm->SetPosition(
            SlerpTowardsPosition(_scriptIKTarget_arm->position(), _armStartPosition, step));
        if (planarSquared(_scriptIKTarget_claw->position(), _clawStartPosition) < 0.01f) {
            _backToStartAttackPosition = false;
            // The solvers stay on the scripted targets until a later frame, when OnRender hands
            // them back to the default ones.
            _restoreChainsAtFrame = loom::Time::frameCount() + 1;
            if (_hasStateAuthority) {
                if (_flip) _flip->Server_EnableFlip(true);
                if (CharacterBehavior* behavior = Behavior())
                    behavior->Server_TrySetVariable(Variables::IS_ATTACKING, false);
            }
        }
    }
}

void SquirmQueenClawAttack::OnRender() {
    // A peer that does not simulate the claw plays the same steps, one for
    // each tick that went by.
    loom::net::NetworkRunner* net = runner();
    if (net && !_hasStateAuthority && (_canAttack || _backToStartAttackPosition)) {
        if (_local_lastSteppedTick < 0) _local_lastSteppedTick = net->tick() - 1;
        // At most 10 steps are made up at once. A peer 25 ticks behind plays 10 and drops the
        // other 15, because the last stepped tick is then set to the current one.
        const int32_t behind = std::min<int32_t>(net->tick() - _local_lastSteppedTick, 10);
        for (int32_t i = 0; i < behind; ++i) Local_StepStrike();
        _local_lastSteppedTick = net->tick();
    }
    // A negative value means no handover is pending.
    if (_restoreChainsAtFrame < 0 || loom::Time::frameCount() < _restoreChainsAtFrame) return;
    _restoreChainsAtFrame = -1;
    Local_FollowTargets(false);
}

// --- head ---

void SquirmQueenHeadAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (!_smashTarget || !_smashGroundAOEProjectile)
        Logger::LogError("SquirmQueenHeadAttack: smash is not assigned!");
}

// Reads the same type of attack data as the tail. Movement speed and lunge damage are scaled by
// the map's boss scalings, while the ranges and the lunge speed are passed on as they are.
void SquirmQueenHeadAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    const auto* data = AttackDataAs<Agents::SquirmQueenAttackData>();
    CharacterBehavior* behavior = Behavior();
    if (!data || !behavior) return;
    behavior->Server_TrySetVariable(
        CommonVariables::MOVEMENT_SPEED,
        WholePart(data->HeadMovementSpeed * ScaledBy(MapScalingDataKey::BossMovementSpeedScaling)));
    behavior->Server_TrySetVariable(Variables::SMASH_RANGE, data->SmashRange);
    behavior->Server_TrySetVariable(Variables::LUNGE_RANGE, data->LungeRange);
    behavior->Server_TrySetVariable(Variables::LUNGE_SPEED, data->LungeSpeed);
    behavior->Server_TrySetVariable(
        Variables::LUNGE_DAMAGE,
        WholePart(ScaledBy(MapScalingDataKey::BossDamageScaling) * static_cast<float>(data->LungeDamage)));
    behavior->Server_TrySetVariable(Variables::IS_LUNGING, false);
    behavior->Server_TrySetVariable(Variables::IS_SMASHING, false);
}

void SquirmQueenHeadAttack::Attack(std::string_view) {
    if (!_hasStateAuthority) return;
    CharacterBehavior* behavior = Behavior();
    // The flag is read and not cleared here, so each call made while it is set spawns another
    // area. A lunge has no part in this method.
    if (!behavior || !behavior->Server_TryGetVariable<bool>(Variables::IS_SMASHING)) return;
    const loom::Vector3 at = _smashTarget ? _smashTarget->position() : transform()->position();
    Logger::Log(loom::Format("SquirmQueenHeadAttack.Fire(): Spawning AOE at {0}...", at.ToString()));
    Core::Projectiles::ProjectileSpawner* spawner = Spawner();
    if (spawner && _smashGroundAOEProjectile) spawner->Network_SpawnProjectile(_smashGroundAOEProjectile, at);
}

}  // namespace Quillmoor::Enemies
