/*
 * Runs the ground smash and the carry of a caught player as two separate state machines on one
 * component. For the smash, Attack raises a networked flag and stores a tick, OnFixedUpdate waits
 * for that tick, and Server_Smash spawns the projectile and lowers the flag. For the carry, the
 * tree's actions set or empty a networked buff guid, and its change handler moves the player's
 * display on the peer where it runs. The flag guards both new attacks and the rolling-attack
 * signal, so any path that ends an attack has to lower it.
 */
#include "enemies/attacks/SquirollAttack.h"

#include <cmath>

#include "agents/AgentManager.h"
#include "agents/CharacterBehaviorUtilities.h"
#include "agents/player/PlayerManager.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "core/services/Logger.h"
#include "enemies/attacks/AttackSupport.h"
#include "enemies/components/AgentListVariable.h"
#include "enemies/components/CharacterBehavior.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

SquirollAttack::SquirollAttack() {
    // One flag gives two cues: rising it starts the animation, falling it posts the sound. The
    // fall also comes when an attack ends without a smash.
    _network_isAttacking.OnChanged([this](bool, bool attacking) {
        CharacterAgent* agent = Agent();
        if (!agent) return;
        if (attacking) {
            agent->Local_TryPlayAnimation(AnimationEvent::ATTACK_EVENT);
        } else {
            agent->Local_PostSoundEvent(_basicAttackEventName);
        }
    });
    // The old and new values are ignored because the handler reads the current guid itself, which
    // lets OnSpawned call it as well.
    _network_catchTargetRollingBuffGuid.OnChanged(
        [this](const loom::Guid&, const loom::Guid&) { Local_OnCatchTargetRollingBuffGuidChanged(); });
}

// Problems are only logged. A null carrier or telegraph is tolerated later, where this object's
// own transform takes its place.
void SquirollAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (!_smashGroundAOEProjectile) Logger::LogError("SquirollAttack: the smash projectile is not assigned!");
    if (!_carrier) Logger::LogError("SquirollAttack: the carrier is not assigned!");
    if (!_feetCollider) Logger::LogError("SquirollAttack: the feet collider is not assigned!");
    if (!_telegraph) Logger::LogError("SquirollAttack: the telegraph is not assigned!");
}

void SquirollAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    _network_catchTargetRollingBuffGuid = loom::Guid::Empty();
    _network_attackTick = 0;
    _network_isAttacking = false;
}

void SquirollAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    const auto* data = AttackDataAs<Agents::SquirollAttackData>();
    // Without matching data the tick counts stay 0, so a smash would follow its request at once.
    if (!data) return;
    _server_attackRange = data->AttackRange;
    // Durations become whole ticks once, here, so later checks compare integers. At 60 ticks a
    // second, 0.5 s is 30 ticks.
    _server_anticipationTicks = SecondsToTicks(data->AttackAnticipationDuration);
    _server_rollingAttackTickInterval = SecondsToTicks(data->RollingAttackInterval);
    RegisterPotencyMultiplier();
    // The fields above are filled before this check, so the smash keeps its timing even when there
    // is no behavior to receive variables.
    CharacterBehavior* behavior = Behavior();
    if (!behavior) return;
    behavior->Server_TrySetVariable(Variables::ATTACK_INTERVAL, data->AttackInterval);
    behavior->Server_TrySetVariable(Variables::ATTACK_RANGE, data->AttackRange);
    behavior->Server_TrySetVariable(Variables::ROLLING_DAMAGE_INTERVAL, data->RollingDamageInterval);
    behavior->Server_TrySetVariable(Variables::CATCH_RANGE, data->CatchRange);
    behavior->Server_TrySetVariable(Variables::CRAWLING_SPEED, data->CrawlingSpeed);
    behavior->Server_TrySetVariable(Variables::ROLLING_SPEED, data->RollingSpeed);
    behavior->Server_TrySetVariable(Variables::ROLLING_DURATION, data->RollingDuration);
    behavior->Server_TrySetVariable(Variables::CATCH_SPEED, data->CatchSpeed);
    behavior->Server_TrySetVariable(Variables::ROLLING_ATTACK_COUNT, data->RollingAttckCount);
    // The cast makes the tree receive a float whatever type the record uses.
    behavior->Server_TrySetVariable(Variables::ROLLING_ATTACK_DAMAGE,
                                    static_cast<float>(data->RollingAttackDamage));
    behavior->Server_TrySetVariable(Variables::ROLLING_ATTACK_ROLLING_SPEED, data->RollingAttackRollingSpeed);
    behavior->Server_TrySetVariable(Variables::ROLLING_ATTACK_DISTANCE, data->RollingAttackDistance);
    behavior->Server_TrySetVariable(Variables::IS_ROLLING_TOWARDS_TARGET, false);
    behavior->Server_TrySetVariable(Variables::IS_TRYING_TO_CATCH_TARGET, false);
}

void SquirollAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    // The first rolling attack waits a full interval. Spawned at tick 1000 with an interval of
    // 600, the stored tick is 1600, and because OnFixedUpdate compares strictly it is due from
    // 1601.
    _server_tickToStartRollingAttack = runner()->tick() + _server_rollingAttackTickInterval;
    // A late joiner meets a squirrel already carrying someone.
    if (!CatchBuffGuid().IsEmpty()) Local_OnCatchTargetRollingBuffGuidChanged();
}

bool SquirollAttack::Server_CanAttack() const {
    return runner() && object() && CanAttack();
}

void SquirollAttack::OnFixedUpdate() {
    if (!_hasStateAuthority || !runner() || !object()) return;
    const int32_t now = runner()->tick();
    // Must come before the flag check below: the flag is up while a smash is pending, so the other
    // order would return early, never strike and never lower it.
    if (IsStrikeTick(_network_attackTick.Get(), now)) {
        // A smash that cannot land (dead, knocked back) still ends the
        // attack, so the squirrel can attack again later.
        if (Server_CanAttack()) {
            Server_Smash();
        } else {
            _network_isAttacking = false;
        }
        return;
    }
    if (_network_isAttacking.Get()) return;
    // A negative tick is treated as 0, which makes the rolling attack due from tick 1.
    const int32_t rollingAt = _server_tickToStartRollingAttack < 0 ? 0 : _server_tickToStartRollingAttack;
    // Stays true on later idle ticks until a follow-up attack moves the deadline, so the variable
    // is set again each time. Nothing in this class sets it back to false.
    if (rollingAt < now) {
        if (CharacterBehavior* behavior = Behavior())
            behavior->Server_TrySetVariable(Variables::IS_ROLLING_ATTACKING, true);
    }
}

void SquirollAttack::Attack(std::string_view attackEventName) {
    // A request during a pending smash is dropped, so the strike tick already stored is not moved.
    if (!_hasStateAuthority || _network_isAttacking.Get() || !Server_CanAttack()) return;
    CharacterBehavior* behavior = Behavior();
    _server_targetAgent =
        behavior ? behavior->Server_TryGetVariable<loom::Handle<Agents::Agent>>(Variables::TARGET_AGENT)
                 : nullptr;
    // Only the follow-up attack restarts the rolling countdown, counted from the request and not
    // from the smash. Requested at tick 2000 with an interval of 600, the next deadline is 2600.
    if (attackEventName == FOLLOW_UP_ATTACK)
        _server_tickToStartRollingAttack = runner()->tick() + _server_rollingAttackTickInterval;
    // Raised before the immediate smash because Server_Smash lowers it; the reverse order would
    // leave it up and block later attacks.
    _network_isAttacking = true;
    // Scheduling zero ticks ahead would name the current tick, whose check may already have run,
    // so the smash happens here.
    if (_server_anticipationTicks < 1) {
        Server_Smash();
        return;
    }
    // Requested at tick 1000 with 30 ticks of anticipation, the smash falls on tick 1030.
    _network_attackTick = runner()->tick() + _server_anticipationTicks;
}

void SquirollAttack::Server_Smash() {
    if (!Server_CanAttack()) return;
    if (CharacterAgent* agent = Agent()) {
        const loom::Vector3 at = _telegraph ? _telegraph->position() : transform()->position();
        SpawnThroughStandaloneSpawner(*agent, _smashGroundAOEProjectile, at, "SquirollAttack");
    }
    // Lowered even when there was no agent to spawn through, so a missing agent cannot hold up
    // later attacks.
    _network_isAttacking = false;
}

void SquirollAttack::Server_InvokeAction(std::string_view actionName) {
    if (actionName == ActionName::ON_CATCH_TARGET_TO_ROLL_START) {
        CharacterBehavior* behavior = Behavior();
        const std::string text =
            behavior ? behavior->Server_TryGetVariable<std::string>(Variables::ROLLING_CATCH_BUFF_GUID)
                     : std::string();
        // No buff guid from the tree means nothing was caught; the networked guid keeps its value.
        if (text.empty()) return;
        if (auto guid = loom::Guid::Parse(text)) {
            _network_catchTargetRollingBuffGuid = *guid;
        } else {
            Logger::LogError(std::string(gameObject()->name()) + ": SquirollAttack: '" + text +
                             "' is not a GUID!");
        }
    } else if (actionName == ActionName::ON_CATCH_TARGET_TO_ROLL_END) {
        // The empty guid is the release signal: its change sends the handler down the branch that
        // puts the display back.
        _network_catchTargetRollingBuffGuid = loom::Guid::Empty();
    } else if (actionName == ActionName::FADE_OUT) {
        Server_FadeOutAndDespawn();
    } else if (actionName == ActionName::DISABLE_FEET_COLLIDER) {
        DisableFeetCollider(_feetCollider);
    } else {
        LogUnknownAction(actionName);
    }
}

void SquirollAttack::Local_OnCatchTargetRollingBuffGuidChanged() {
    const loom::Guid guid = CatchBuffGuid();
    Logger::Log(std::string(gameObject()->name()) +
                ": Local_OnCatchTargetRollingBuffGuidChanged: " + guid.ToString());
    if (!guid.IsEmpty()) {
        Agents::Agent* caught = nullptr;
        if (Agents::PlayerManager* players = Agents::PlayerManager::Instance()) {
            caught =
                Agents::CharacterBehaviorUtilities::TryFindAgentWithBuffGuid(guid, players->GetPlayers());
        } else {
            caught = Agents::CharacterBehaviorUtilities::TryFindAgentWithBuffGuid(
                guid, Agents::AgentManager::PlayerAgentList());
        }
        if (!caught) return;
        // Remembered because the guid is already empty when the release arrives, so the player
        // could no longer be looked up by buff.
        _local_catchingAgent = loom::Handle<Agents::Agent>(caught);
        if (loom::Transform* display = caught->PropDisplay()) {
            display->SetParent(_carrier ? _carrier : transform(), false);
            display->SetLocalPosition({0.0f, 0.0f, 0.0f});
        }
        return;
    }
    Agents::Agent* carried = _local_catchingAgent.Get();
    if (!carried) return;
    if (loom::Transform* display = carried->PropDisplay()) {
        display->SetParent(
            carried->InterpolationTarget() ? carried->InterpolationTarget() : carried->transform(), false);
        display->SetLocalPosition({0.0f, 0.0f, 0.0f});
        loom::Vector3 scale = display->localScale();
        // Drops a mirroring left on the display while keeping its size: an x of -1 becomes 1, and
        // 0.8 stays 0.8.
        scale.x = std::fabs(scale.x);
        display->SetLocalScale(scale);
    }
    // Cleared so that a second release does nothing and later hits no longer count as hits during
    // a carry.
    _local_catchingAgent = {};
}

void SquirollAttack::OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) {
    auto* damage = dynamic_cast<Core::Projectiles::DamageActionData*>(&actionData);
    // The cast gives null for anything but damage. Hits with a potency of 0 or less, or with
    // nobody carried, leave the tree alone.
    if (!damage || damage->FinalPotency <= 0 || !_local_catchingAgent) return;
    // Only asks the tree to stop. The display is released later, when the tree invokes the end
    // action and the guid is emptied.
    if (CharacterBehavior* behavior = Behavior())
        behavior->Server_TrySetVariable(Variables::ABORT_CATCH_AGENT_ROLLING, true);
}

}  // namespace Quillmoor::Enemies
