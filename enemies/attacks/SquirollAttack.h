/*
 * Holds the squirrel's state in three layers: networked values that peers observe, server-only
 * timing, and a handle to the carried player that each peer finds for itself. Attack and
 * Server_InvokeAction are the tree's ways in and write the networked values; change callbacks set
 * up in the constructor turn these into animation, sound and display changes. OnEnterHitbox
 * answers back through a tree variable instead of ending the carry itself.
 */
#pragma once
// The rolling squirrel: it feeds its tree the crawl, roll, catch and
// rolling-attack values, smashes the ground after a short anticipation,
// tells the tree when a rolling attack is due, shows a caught player riding
// on it on every peer and lets a damaging hit abort the carry.

#include <cstdint>
#include <string>
#include <string_view>

#include "combat/hits/HitboxCallbacks.h"
#include "enemies/attacks/CharacterAttack.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Handle.h"
#include "platform/net/Networked.h"

namespace loom {
// Named only through pointers below, so no full definition is needed here.
class Transform;
}
namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
}

namespace Quillmoor::Enemies {

class SquirollAttack final : public CharacterAttack, public Core::Projectiles::IHitboxCallback {
public:
    LOOM_COMPONENT(SquirollAttack)

    struct ActionName {
        // Compared as exact text in Server_InvokeAction; a name that matches none of the four is
        // logged as unknown.
        static constexpr const char* ON_CATCH_TARGET_TO_ROLL_START = "OnCatchTargetToRollStart";
        static constexpr const char* ON_CATCH_TARGET_TO_ROLL_END = "OnCatchTargetToRollEnd";
        static constexpr const char* FADE_OUT = "FadeOut";
        static constexpr const char* DISABLE_FEET_COLLIDER = "DisableFeetCollider";
    };
    struct Variables {
        // Most of these are written once before spawning. IS_ROLLING_ATTACKING and
        // ABORT_CATCH_AGENT_ROLLING are written during play, while TARGET_AGENT and
        // ROLLING_CATCH_BUFF_GUID are read from the tree.
        static constexpr const char* ATTACK_INTERVAL = "AttackInterval";
        static constexpr const char* ATTACK_RANGE = "AttackRange";
        static constexpr const char* ROLLING_DAMAGE_INTERVAL = "RollingDamageInterval";
        static constexpr const char* CATCH_RANGE = "CatchRange";
        static constexpr const char* CRAWLING_SPEED = "CrawlingSpeed";
        static constexpr const char* ROLLING_SPEED = "RollingSpeed";
        static constexpr const char* ROLLING_DURATION = "RollingDuration";
        static constexpr const char* CATCH_SPEED = "CatchSpeed";
        static constexpr const char* ROLLING_ATTACK_COUNT = "RollingAttackCount";
        static constexpr const char* ROLLING_ATTACK_DAMAGE = "RollingAttackDamage";
        static constexpr const char* ROLLING_ATTACK_ROLLING_SPEED = "RollingAttackRollingSpeed";
        static constexpr const char* ROLLING_ATTACK_DISTANCE = "RollingAttackDistance";
        static constexpr const char* IS_ROLLING_TOWARDS_TARGET = "IsRollingTowardsTarget";
        static constexpr const char* IS_TRYING_TO_CATCH_TARGET = "IsTryingToCatchTarget";
        static constexpr const char* IS_ROLLING_ATTACKING = "IsRollingAttacking";
        static constexpr const char* ABORT_CATCH_AGENT_ROLLING = "AbortCatchAgentRolling";
        static constexpr const char* TARGET_AGENT = "TargetAgent";
        static constexpr const char* ROLLING_CATCH_BUFF_GUID = "RollingCatchBuffGuid";
    };
    struct AnimationEvent {
        static constexpr const char* ATTACK_EVENT = "AttackEvent";
    };
    // The one attack name that Attack treats differently: it also restarts the rolling-attack
    // countdown.
    static constexpr const char* FOLLOW_UP_ATTACK = "FollowUpAttack";

    SquirollAttack();

    // Editor references.
    std::string _basicAttackEventName;
    Core::Projectiles::ProjectileBase* _smashGroundAOEProjectile = nullptr;
    // Parent for the caught player's display; when null, the display hangs on this object's own
    // transform.
    loom::Transform* _carrier = nullptr;
    loom::physics::Collider2D* _feetCollider = nullptr;
    // Marks where the smash lands. When null, the smash is spawned at this object's position.
    loom::Transform* _telegraph = nullptr;

    void OnValidate() const override;
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;

    void Attack(std::string_view attackEventName) override;
    void Server_InvokeAction(std::string_view actionName) override;

    void OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) override;
    // Nothing to undo on leaving, since an abort request is not taken back.
    void OnExitHitbox(Core::Projectiles::IProjectileActionData&) override {}

    // True from an accepted request until its smash is done or given up.
    bool IsAttacking() const { return _network_isAttacking.Get(); }
    // Empty while nobody is carried.
    loom::Guid CatchBuffGuid() const { return _network_catchTargetRollingBuffGuid.Get(); }
    // Null when nobody is carried, and also when this peer could not find a player holding the
    // buff.
    Agents::Agent* CarriedAgent() const { return _local_catchingAgent.Get(); }
    // The last tick that is still too early: the tree is told on the first idle tick after it.
    int32_t TickToStartRollingAttack() const { return _server_tickToStartRollingAttack; }
    int32_t AnticipationTicks() const { return _server_anticipationTicks; }

protected:
    // Range, anticipation and the rolling interval come from the attack data; without it they
    // would stay 0.
    bool RequiresAttackData() const override { return true; }

private:
    // Checks the runner and network object before asking the base class, so callers may go on to
    // read the tick.
    bool Server_CanAttack() const;
    void Server_Smash();
    // Handles catch and release alike, choosing by whether the current guid is empty.
    void Local_OnCatchTargetRollingBuffGuidChanged();

    loom::net::Networked<loom::Guid> _network_catchTargetRollingBuffGuid{
        this, "_network_catchTargetRollingBuffGuid"};
    // An absolute tick, unlike _server_anticipationTicks, which is a length.
    loom::net::Networked<int32_t> _network_attackTick{this, "_network_attackTick"};
    loom::net::Networked<bool> _network_isAttacking{this, "_network_isAttacking"};

    loom::Handle<Agents::Agent> _server_targetAgent;
    float _server_attackRange = 0.0f;
    int32_t _server_anticipationTicks = 0;
    int32_t _server_tickToStartRollingAttack = 0;
    int32_t _server_rollingAttackTickInterval = 0;
    // Found locally from the buff guid, so it is not networked.
    loom::Handle<Agents::Agent> _local_catchingAgent;
};

}  // namespace Quillmoor::Enemies
