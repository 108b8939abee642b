/*
 * Drives a bomb from spawn through anticipation to its blast. Range, timer and a damaging hit all
 * lead to Network_StartAnticipation, which sets the explode tick the fixed update waits for, or
 * explodes at once. Network_Explode only takes the hit points to 0; the blast comes from the death
 * callback, so a bomb killed in another way goes off too. The same callback tells the nest, if one
 * is linked, that a place is free.
 */
#include "enemies/attacks/MiniBombAttack.h"

#include "agents/Factions.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileBase.h"
#include "core/services/Logger.h"
#include "enemies/attacks/MotherBombAttack.h"
#include "enemies/components/AgentListVariable.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "net/context/GameContext.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

MiniBombAttack::MiniBombAttack() {
    // The animation follows changes of the networked flag, so the code that starts the
    // anticipation plays none itself.
    _network_isAnticipating.OnChanged([this](bool, bool anticipating) {
        if (CharacterAgent* agent = Agent())
            agent->Local_TryPlayAnimation(anticipating ? AnimationEvent::ANTICIPATION_EVENT
                                                       : AnimationEvent::CANCEL_ANTICIPATION_EVENT);
    });
}

void MiniBombAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (!_invincibleBuff) Logger::LogError("MiniBombAttack: the invincible buff is not assigned!");
    if (!_miniBombAttackData) Logger::LogError("MiniBombAttack: the attack data is not assigned!");
    // The blast outlives the bomb: no character's attack stat can count for it.
    if (!_projectileOnDeath) {
        Logger::LogError("MiniBombAttack: the projectile on death is not assigned!");
        return;
    }
    for (Core::Projectiles::ProjectileAction* action : _projectileOnDeath->GetActions())
        if (auto* damage = dynamic_cast<const Core::Projectiles::DamageAction*>(action);
            damage && !damage->ActionData().UseStandaloneAttackStat)
            Logger::LogError("MiniBombAttack: the projectile on death must use a standalone attack stat!");
}

Agents::ICharacterHealth* MiniBombAttack::Health() const {
    CharacterAgent* agent = Agent();
    Agents::ICharacterHealth* health = nullptr;
    if (agent) agent->TryGetCharacterHealth(health);
    return health;
}

MotherBombAttack* MiniBombAttack::MotherBomb() const {
    MotherBombAttack* mother = nullptr;
    if (runner()) runner()->TryFindBehaviour(_network_motherBomb.Get(), mother);
    return mother;
}

void MiniBombAttack::Network_SetMotherBomb(MotherBombAttack* motherBomb) {
    _network_motherBomb = loom::net::NetworkBehaviourRef<MotherBombAttack>(motherBomb);
}

// Overwrites _anticipationTime and clears the nest link, so a forced anticipation time or a call
// to Network_SetMotherBomb holds only if it comes after this.
void MiniBombAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    // Without its own asset the bomb takes the character's values.
    if (!_miniBombAttackData) _miniBombAttackData = AttackDataAs<Agents::MiniBombAttackData>();
    _anticipationTime = _miniBombAttackData ? _miniBombAttackData->AnticipationTime : 0.0f;
    _network_isAnticipating = false;
    _network_explodeTick = 0;
    _network_motherBomb = {};
}

bool MiniBombAttack::IsEnemyBomb() const {
    CharacterAgent* agent = Agent();
    Agents::FactionMember* member = agent ? agent->FactionMember() : nullptr;
    return member && member->IsHostileToPlayers();
}

void MiniBombAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    if (!_miniBombAttackData) _miniBombAttackData = AttackDataAs<Agents::MiniBombAttackData>();
    // Stored even for a negative timer; OnFixedUpdate tests the sign before it looks at this tick.
    _network_selfDetonateTick = runner()->tick() + SecondsToTicks(_selfDetonateTimer);
    _deathSubscription.Subscribe(Agent(), [this] { Network_OnDeath(); });
    if (Maps::Models::GameContext::IsMissionMap()) {
        // Keyed by the room's mission id itself ("1-1"), not its analytics form.
        const std::string missionId = Maps::Models::GameContext::SessionMissionId();
        if (_miniBombAttackData) {
            for (const Agents::StageMiniBombAttackData& stage :
                 _miniBombAttackData->StageMiniBombAttackDataList) {
                // The first entry with the mission's id sets the radius. If none matches, the
                // condition keeps the radius it had, and the data's general AttackRange is not
                // used.
                if (stage.StageID != missionId) continue;
                _findAgentCondition.WithRadius(stage.AttackRange);
                break;
            }
        }
    } else if (_miniBombAttackData) {
        _findAgentCondition.WithRadius(_miniBombAttackData->AttackRange);
    }
    if (!hasStateAuthority) return;
    CharacterAgent* agent = Agent();
    CharacterBehavior* behavior = Behavior();
    if (IsEnemyBomb()) {
        if (behavior)
            behavior->Server_TrySetVariable(CommonVariables::TARGET_AGENTS,
                                            Agents::AgentManager::PlayerSideAgentList());
        // An enemy bomb gets the list once and books no scan; OnFixedUpdate leaves it out of
        // scanning too.
        return;
    }
    Agents::AgentList found;
    if (agent) found = Server_RaycastForHostileAgents(*this, *agent);
    _network_raycastTick = runner()->tick() + SecondsToTicks(_raycastInterval);
    if (behavior) behavior->Server_TrySetVariable(CommonVariables::TARGET_AGENTS, found);
}

// An enemy bomb can be checked on any peer against the player-side list. A friendly bomb's targets
// are read from its behavior's variable, on the state authority alone. Having no list counts as
// having no target.
bool MiniBombAttack::IsTargetInRange() {
    const Agents::AgentList* candidates = nullptr;
    if (IsEnemyBomb()) {
        candidates = &Agents::AgentManager::PlayerSideAgentList();
    } else if (_hasStateAuthority) {
        CharacterBehavior* behavior = Behavior();
        candidates =
            behavior ? behavior->Server_TryGetAgentListVariable(CommonVariables::TARGET_AGENTS) : nullptr;
    }
    if (!candidates) return false;
    _findAgentCondition.UpdateReferencePosition(transform()->position());
    return Agents::CharacterBehaviorUtilities::HaveAgentWithinRadius(*candidates, _findAgentCondition);
}

// The order matters within a tick: a due scan renews the target list before the range check reads
// it. The timer and the range check both test the flag first, so neither restarts a running
// countdown.
void MiniBombAttack::OnFixedUpdate() {
    if (!runner()) return;
    const int32_t tick = runner()->tick();
    if (_hasStateAuthority) {
        if (!IsEnemyBomb() && IsStrikeTick(_network_raycastTick.Get(), tick)) {
            CharacterAgent* agent = Agent();
            Agents::AgentList found;
            if (agent) found = Server_RaycastForHostileAgents(*this, *agent);
            if (CharacterBehavior* behavior = Behavior())
                behavior->Server_TrySetVariable(CommonVariables::TARGET_AGENTS, found);
            _network_raycastTick = tick + SecondsToTicks(_raycastInterval);
        }
        if (!_network_isAnticipating.Get() && _selfDetonateTimer >= 0.0f &&
            IsStrikeTick(_network_selfDetonateTick.Get(), tick))
            Network_StartAnticipation();
    }
    if (!_network_isAnticipating.Get() && IsTargetInRange()) Network_StartAnticipation();
    if (_network_isAnticipating.Get() && IsStrikeTick(_network_explodeTick.Get(), tick)) Network_Explode();
}

void MiniBombAttack::Network_StartAnticipation() {
    _network_isAnticipating = true;
    if (Agents::ICharacterHealth* health = Health()) health->Network_SetCurrentHP(1);
    const int32_t ticks = SecondsToTicks(_anticipationTime);
    // With 45 ticks of anticipation begun on tick 100, the bomb explodes on tick 145. A time of 0
    // gives no ticks and explodes within this call.
    if (ticks != 0) {
        _network_explodeTick = runner()->tick() + ticks;
    } else {
        Network_Explode();
    }
}

void MiniBombAttack::Network_Explode() {
    Agents::ICharacterHealth* health = Health();
    // The dead check lets this be reached more than once, say from a hit and again from the fixed
    // update, with a single death.
    if (health && !health->IsDead()) health->Network_SetCurrentHP(0);
}

void MiniBombAttack::OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) {
    Agents::ICharacterHealth* health = Health();
    if (!health) return;
    CharacterAgent* agent = Agent();
    auto* buffs = agent ? dynamic_cast<CharacterBuffController*>(agent->CharacterBuffController()) : nullptr;
    // The invincible buff swallows the hit whole: no damage is passed on and no anticipation
    // starts. Without an assigned buff or a buff controller the hit goes through.
    if (_invincibleBuff && buffs && buffs->Network_HasBuff(static_cast<uint8_t>(_invincibleBuff->_buffID)))
        return;
    if (auto* receiver = dynamic_cast<Core::Projectiles::IHitboxCallback*>(health))
        receiver->OnEnterHitbox(actionData);
    // The health takes the damage first, so a killing hit already shows as dead here; starting the
    // anticipation then would put a dead bomb back to 1 hit point. Action data of other kinds
    // starts nothing.
    if (dynamic_cast<Core::Projectiles::DamageActionData*>(&actionData) && !health->IsDead())
        Network_StartAnticipation();
}

void MiniBombAttack::Network_OnDeath() {
    // Only the state authority goes on, so a death gives one blast and lowers the nest's count
    // once.
    if (!_hasStateAuthority) return;
    if (CharacterAgent* agent = Agent())
        SpawnThroughStandaloneSpawner(*agent, _projectileOnDeath, transform()->position(), "MiniBombAttack");
    // Null for a bomb without a nest, and for those of a nest's last batch, which are not linked.
    if (MotherBombAttack* mother = MotherBomb()) mother->Network_OnChildMiniBombDeath();
}

void MiniBombAttack::OnDespawned() {
    _deathSubscription.Unsubscribe();
}

}  // namespace Quillmoor::Enemies
