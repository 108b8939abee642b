/*
 * Keeps a character's hit points as networked state and derives death, revival, events and display
 * from it. Damage and healing enter through OnEnterHitbox, are bounded in Network_SetCurrentHP,
 * and lead to Death when they leave less than one point. The state authority publishes kills and
 * experience, writes HP into the behaviour tree and schedules the despawn. Display follows the
 * networked values: OnHPChanged drives the bar, sounds and death animation, while OnRender replays
 * a ring buffer of recent hits as damage numbers. HP is set up before the spawn, and callbacks
 * last until the despawn.
 */
#include "enemies/components/CharacterHealth.h"

#include <algorithm>
#include <cmath>

#include "agents/CharacterEvents.h"
#include "agents/Factions.h"
#include "agents/records/CharacterData.h"
#include "agents/records/CharacterStateManager.h"
#include "core/data/DataManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "core/util/DamageFormula.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::Enemies {

namespace {
// These words become part of a sound event name in OnHPChanged, so they must match the sound
// project's spelling.
const char* DamageTypeName(EWeaponDamageType type) {
    switch (type) {
        case EWeaponDamageType::Bullet:
            return "Bullet";
        case EWeaponDamageType::Flame:
            return "Flame";
        case EWeaponDamageType::Blunt:
            return "Blunt";
        case EWeaponDamageType::Slash:
            return "Slash";
        default:
            return "NONE";
    }
}
const char* MaterialName(Agents::ObjectMaterial material) {
    switch (material) {
        case Agents::ObjectMaterial::Metal:
            return "Metal";
        case Agents::ObjectMaterial::Wood:
            return "Wood";
        case Agents::ObjectMaterial::Stone:
            return "Stone";
        default:
            return "Flesh";
    }
}
// Without a message hub the event is silently dropped.
template <class Event>
void Publish(Event e) {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(e);
}
}  // namespace

CharacterHealth::CharacterHealth() {
    // Hooking the networked value itself lets damage, healing and revival share one display path.
    _network_currentHP.OnChanged(
        [this](int32_t previous, int32_t current) { OnHPChanged(previous, current); });
}

// May be null, so callers test the result.
CharacterAgent* CharacterHealth::Agent() const {
    if (_characterAgent) return _characterAgent;
    return gameObject() ? gameObject()->GetComponent<CharacterAgent>() : nullptr;
}

bool CharacterHealth::IsHostileToPlayers() const {
    auto* agent = Agent();
    return agent && agent->FactionMember() && agent->FactionMember()->IsHostileToPlayers();
}

int32_t CharacterHealth::CurrentHP() const {
    return IsValid() ? _network_currentHP.Get() : 0;
}
int32_t CharacterHealth::BaseMaxHP() const {
    return IsValid() ? _network_baseMaxHP.Get() : 0;
}
// Rounds up: a base of 101 with a multiplier of 1.5 gives 151.5, hence 152.
int32_t CharacterHealth::RuntimeMaxHP() const {
    if (!IsValid()) return 0;
    const float product = static_cast<float>(_network_baseMaxHP.Get()) * _network_maxHPMultiplier.Get();
    return static_cast<int32_t>(std::ceil(product));
}
bool CharacterHealth::IsDamageable() const {
    return IsValid() && _network_isDamageable.Get();
}
// A character whose network state isn't valid counts as dead, which also makes Network_Heal ignore
// it.
bool CharacterHealth::IsDead() const {
    return !IsValid() || _network_currentHP.Get() < 1;
}

// While at least one source holds the lower bound, HP can't fall under a tenth of the maximum,
// rounded up: 55 gives 6. With no source the bound is 0 and death is possible.
int32_t CharacterHealth::LowerBound() const {
    if (!IsValid() || _network_isLowerBoundEnabledList.Count() == 0) return 0;
    return static_cast<int32_t>(std::ceil(static_cast<float>(RuntimeMaxHP()) * 0.1f));
}

float CharacterHealth::LevelDefenceFactor() const {
    auto* agent = Agent();
    return agent ? agent->GetLevelDefenceStat() : 1.0f;
}

float CharacterHealth::GetHealthScaling() const {
    auto* scaling = MapScaling::Instance();
    switch (_healthScaling) {
        case EHealthScaling::Enemy:
            return scaling ? scaling->GetScaledData(MapScalingDataKey::EnemyHealthScaling) : 1.0f;
        case EHealthScaling::Boss:
            return scaling ? scaling->GetScaledData(MapScalingDataKey::BossHealthScaling) : 1.0f;
        default:
            return 1.0f;
    }
}

// The maximum comes from the first source that applies, read from the end: a matching mission
// entry, then the data's override, then base times level factor, with 100 as base when there is no
// health data. A base of 100 and a factor of 1.25 give 125, but a mission entry of 300 makes it
// 300.
void CharacterHealth::Network_InitCharacterHP() {
    CharacterAgent* agent = Agent();
    const Agents::CharacterData* data = agent ? agent->Data() : nullptr;
    Agents::CharacterHealthData* healthData = nullptr;
    const bool hasHealthData = data && data->TryGetDataComponent(healthData);
    const int32_t base = hasHealthData ? healthData->MaxHP : 100;
    const float factor = LevelDefenceFactor();
    int32_t maximum = 0;
    if (!(hasHealthData && healthData->TryGetOverrideMaxHP(maximum)))
        maximum = static_cast<int32_t>(std::ceil(factor * static_cast<float>(base)));
    if (data && Maps::Models::GameContext::IsMissionMap()) {
        // Keyed by the room's mission id itself ("1-1"), not its analytics form.
        const std::string missionId = Maps::Models::GameContext::SessionMissionId();
        for (const auto& entry : data->MissionCharacterBaseStatList()) {
            if (entry.MissionID != missionId) continue;
            maximum = entry.CharacterBaseStat.MaxHP;
            break;
        }
    }
    const std::string name = gameObject() ? gameObject()->name() : std::string("CharacterHealth");
    // Zero is reported but kept, and the character then starts out as dead by IsDead().
    if (maximum == 0)
        Logger::LogError(loom::Format(
            "{0}: _network_baseMaxHP 0! Are you sure this is intended? baseMaxHP: {1}, scaling: {2}", name, 0,
            factor));
    // With the multiplier back at 1, the base is also the runtime maximum, so the character starts
    // full. HP is written directly, past Network_SetCurrentHP, so neither Death nor the tree
    // update runs here; callers send HP to the tree themselves.
    _network_maxHPMultiplier = 1.0f;
    _network_baseMaxHP = maximum;
    _network_currentHP = maximum;
    Agents::ICharacterAttack* attack = nullptr;
    const bool isCat =
        agent && agent->TryGetCharacterAttack(attack) && dynamic_cast<Agents::ICatCharacterAttack*>(attack);
    if (!isCat) {
        int32_t level = 0;
        const bool canGetLevel = agent && agent->Network_TryGetLevel(level);
        Logger::Log(
            loom::Format("{0}: Init Character HP: {1}. [Debug Info] data.MaxHP: {2}, hpLevelMultiplier: {3}, "
                         "canGetLevel: {4}, level: {5}",
                         name, maximum, base, factor, canGetLevel ? "True" : "False", level));
    }
}

void CharacterHealth::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    // Lets Network_SetCurrentHP update the tree before the spawn, when state authority may not be
    // established yet.
    _beforeSpawn = true;
    Network_InitCharacterHP();
    if (CharacterAgent* agent = Agent()) {
        // A state is applied by multiplying and taken back by dividing, so several can overlap and
        // end in any order: 1 x 1.5 x 2 / 1.5 leaves 2. A factor must not be zero, since dividing
        // can't undo it. Current HP stays as it is.
        agent->GetCharacterStateManager().RegisterMultiplicativeState(
            Agents::EMultiplicativeCharacterState::MaxHPMultiplier,
            [this] { return _network_maxHPMultiplier.Get(); },
            [this](float x) { _network_maxHPMultiplier = _network_maxHPMultiplier.Get() * x; },
            [this](float x) { _network_maxHPMultiplier = _network_maxHPMultiplier.Get() / x; });
    }
    // Chained after any handler already there, so both run; OnDespawned clears the chain.
    if (spawnData.Server_OnAgentDeadCallback) {
        auto before = std::move(_serverOnAgentDead);
        auto added = spawnData.Server_OnAgentDeadCallback;
        _serverOnAgentDead = [before, added](Agents::Agent* agent) {
            if (before) before(agent);
            added(agent);
        };
    }
    _network_isDamageable = true;
}

void CharacterHealth::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    // The behaviour indexes its variables in its own OnBeforeSpawned, so the first HP write waits
    // for this later step.
    Server_TryUpdateBehaviorTreeHP();
}

void CharacterHealth::OnSpawned(bool hasStateAuthority) {
    _beforeSpawn = false;
    _local_hasStateAuthority = hasStateAuthority;
    // The authority resets the counter; a proxy takes what it received as
    // already shown, so a late joiner shows no old numbers.
    if (hasStateAuthority) _network_dealDamageHistoryCount = 0;
    _local_dealDamageHistoryCount = _network_dealDamageHistoryCount.Get();
    if (_healthBar) {
        _healthBar->Local_Init();
        _healthBar->Local_SetHealthBar(CurrentHP(), RuntimeMaxHP());
    }
    CharacterAgent* agent = Agent();
    if (!agent) return;
    auto& states = agent->GetCharacterStateManager();
    // Each state is on while its list holds at least one id. If sources 3 and 7 both grant
    // invincibility, removing 3 leaves it on until 7 goes too. The authority empties the list at
    // spawn so that no id from an earlier life remains.
    auto registerList = [&](Agents::EBooleanCharacterState state, auto& list) {
        if (hasStateAuthority) list.Clear();
        states.RegisterBooleanState(
            state, [&list] { return list.Count() > 0; },
            [&list](int32_t id) {
                const auto values = list.ToVector();
                return std::find(values.begin(), values.end(), id) != values.end();
            },
            [&list](int32_t id) { list.Add(id); }, [&list](int32_t id) { list.Remove(id); });
    };
    registerList(Agents::EBooleanCharacterState::Invincible, _network_isInvincibleEnabledList);
    registerList(Agents::EBooleanCharacterState::HealthLowerBound, _network_isLowerBoundEnabledList);
    // Damage reduction has no effect on characters.
    states.RegisterMultiplicativeState(
        Agents::EMultiplicativeCharacterState::DamageReductionMultiplier, [] { return 1.0f; }, [](float) {},
        [](float) {});
}

// The local flag turns the networked HP into one notice per death and one per revival, on each
// peer that runs this, however many ticks the HP stays at 0.
void CharacterHealth::OnFixedUpdate() {
    if (!IsSpawned()) return;
    const int32_t hp = _network_currentHP.Get();
    if (hp == 0 && !_local_isDead) {
        if (IsHostileToPlayers()) Publish(KilledEnemyLocalEvent{});
        if (_localOnAgentDead) _localOnAgentDead();
        _local_isDead = true;
    } else if (hp > 0 && _local_isDead) {
        if (_localOnAgentRevived) _localOnAgentRevived();
        _local_isDead = false;
    }
}

void CharacterHealth::OnRender() {
    if (!IsSpawned()) return;
    const int32_t count = _network_dealDamageHistoryCount.Get();
    bool anyNew = false;
    // Shows the hits between the last count shown and the networked one: with 3 shown and a count
    // of 5, entries 3 and 4 are read.
    for (int32_t i = _local_dealDamageHistoryCount; i < count; ++i) {
        anyNew = true;
        const NetworkDamageActionData entry =
            _network_dealDamageHistoryCircularBuffer.Get(i % MAX_DEAL_DAMAGE_HISTORY);
        // A hit without damage gets no number and no callback, but it has already set anyNew, so
        // the bar's hit effect still plays.
        if (entry.DamageValue <= 0) continue;
        if (_healthBar) _healthBar->Local_DamagePopup(entry.DamageValue, entry.GetAttribute());
        if (_localOnDamaged) _localOnDamaged();
    }
    if (anyNew && _healthBar) _healthBar->Local_DamageEffect();
    _local_dealDamageHistoryCount = count;
}

// Callbacks are added per spawn, so they all go here, or a reused object would call the previous
// life's listeners. Killing the tween stops a despawn that is still waiting.
void CharacterHealth::OnDespawned() {
    if (_healthBar) _healthBar->Local_Reset();
    _serverOnAgentDead = nullptr;
    _networkOnAgentDead = _networkOnAgentRevived = _localOnAgentDead = _localOnAgentRevived =
        _localOnDamaged = nullptr;
    _localOnAgentHPChanged = nullptr;
    _local_isDead = false;
    _despawnTween.Kill();
    _beforeSpawn = false;
}

void CharacterHealth::OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) {
    if (auto* damage = dynamic_cast<DamageActionData*>(&actionData)) {
        // The damageable flag is tested here only; Network_DealDamage itself checks for death and
        // invincibility. Healing doesn't depend on the flag.
        if (IsDamageable()) Network_DealDamage(*damage);
    } else if (auto* heal = dynamic_cast<Core::Projectiles::HealActionData*>(&actionData)) {
        Network_Heal(heal->HealAmount);
    }
}

void CharacterHealth::Network_DealDamage(const DamageActionData& data) {
    if (!IsValid() || _network_currentHP.Get() < 1 || _network_isInvincibleEnabledList.Count() > 0) return;
    // Must be stored before HP changes, because OnHPChanged reads it to choose the hit sound.
    _network_weaponDamageType = data.WeaponDamageType;
    CharacterAgent* agent = Agent();
    const Agents::AgentStat* stat = agent ? agent->CharacterStat() : nullptr;
    float defence = stat ? stat->GetDefenceStat(data.MainAttribute) : 0.0f;
    if (agent) {
        if (auto* offset = dynamic_cast<const Core::Projectiles::IDefenceStatGetter*>(agent->RuntimeStat()))
            defence += offset->GetDefenceStat(data.MainAttribute);
    }
    // The level factor scales the sum of both defence sources: a stat of 20 and an offset of 5
    // with a factor of 1.2 give 30.
    defence *= LevelDefenceFactor();
    int32_t damage = Common::Utilities::DamageFormula::Calculate(
        static_cast<float>(data.FinalPotency), data.FinalAttackStat, defence,
        stat ? stat->GetNegation() : 0.0f, 1.0f, data.FinalDamageMultiplier);
    // Replaces the computed damage, so the events and the damage number carry the override too.
    if (_overrideReceivedDamage) damage = _receivedDamage;
    const int32_t current = _network_currentHP.Get();
    // Subtracting in 64 bits avoids overflow when damage is negative and large. A hit of 50 on 30
    // HP gives -20, which becomes 0; the lower bound is applied later, in BoundedHP.
    const int64_t wanted = static_cast<int64_t>(current) - damage;
    const int32_t newHP = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, RuntimeMaxHP()));
    const PlayerRef instigator =
        data.DamageInstigator ? data.DamageInstigator->GetInputAuthority() : PlayerRef::None();

    if (HasStateAuthority()) {
        // Only a hit that leaves the character dead counts as a kill: one
        // held at its lower bound survives and must not pay out experience
        // again with every further hit.
        if (BoundedHP(newHP) < 1 && IsHostileToPlayers()) {
            KilledEnemyServerEvent killed;
            if (const Agents::CharacterData* data_ = agent ? agent->Data() : nullptr) {
                killed.EnemyName = data_->CharacterName();
                killed.EnemyID = data_->CharacterID();
            }
            killed.PlayerThatKilledEnemy = instigator;
            killed.DeadPosition = agent ? agent->TransformPosition() : loom::Vector3{};
            Publish(killed);
            ServerGainExpEvent exp;
            exp.Exp = stat ? stat->GetExpDrop() : 0;
            Publish(exp);
        }
        DealDamageServerEvent dealt;
        dealt.DamagePlayerRef = instigator;
        dealt.DamageAttribute = data.MainAttribute;
        dealt.Damage = damage;
        Publish(dealt);
    }
    Network_SetCurrentHP(newHP);
    // The history keeps the full damage, not the HP lost. The slot is filled before the counter
    // moves on, since OnRender reads the slots below the counter.
    const int32_t index = _network_dealDamageHistoryCount.Get();
    _network_dealDamageHistoryCircularBuffer.Set(index % MAX_DEAL_DAMAGE_HISTORY,
                                                 NetworkDamageActionData::Create(damage, data.MainAttribute));
    _network_dealDamageHistoryCount = index + 1;
}

void CharacterHealth::Network_Heal(int32_t value) {
    // A dead character comes back only by revival; healing it would leave a
    // living character whose despawn is already on its way.
    if (!HasStateAuthority() || value < 0 || IsDead()) return;
    Network_SetCurrentHP(CurrentHP() + value);
}

// Anything below 1 becomes 1, so this call can't bring the maximum down to zero. HP above the new
// base is cut to it; HP below is not raised.
void CharacterHealth::Network_SetBaseMaxHP(int32_t value) {
    if (!IsValid()) return;
    const int32_t base = value < 2 ? 1 : value;
    _network_baseMaxHP = base;
    if (_network_currentHP.Get() > base) Network_SetCurrentHP(base);
}

// The lower bound is tested first. A value above the maximum is cut: 120 of 100 gives 100.
int32_t CharacterHealth::BoundedHP(int32_t value) const {
    const int32_t lower = LowerBound();
    return value < lower ? lower : std::min(value, RuntimeMaxHP());
}

// Changes during play go through here. HP is written before the tree update and Death, since both
// work from the new value.
void CharacterHealth::Network_SetCurrentHP(int32_t value) {
    if (!IsValid()) return;
    const int32_t hp = BoundedHP(value);
    _network_currentHP = hp;
    if (HasStateAuthority() || _beforeSpawn) Server_TryUpdateBehaviorTreeHP();
    if (hp < 1) Death();
}

// The first steps run on whichever peer set the HP to zero; the handler with the agent, the hub
// events and the despawn belong to the authority.
void CharacterHealth::Death() {
    CharacterAgent* agent = Agent();
    if (agent) agent->Local_SetOnDeathGameObjectActiveStates();
    if (_networkOnAgentDead) _networkOnAgentDead();
    if (!HasStateAuthority() || !agent) return;
    if (_serverOnAgentDead) _serverOnAgentDead(agent);
    auto* faction = agent->FactionMember();
    const std::string name = agent->Data() ? agent->Data()->CharacterName() : std::string();
    // A character that is neither hostile nor friendly to players dies without a hub event.
    if (faction && faction->IsHostileToPlayers()) {
        Agents::EnemyCharacterKilledServerEvent e;
        e.EnemyName = name;
        Publish(e);
    } else if (faction && faction->IsFriendlyToPlayers()) {
        Quillmoor::FriendlyCharacterKilledServerEvent e;
        e.FriendlyName = name;
        Publish(e);
    }
    Agents::ICharacterBehavior* behavior = nullptr;
    // With a death sequence the tree decides when the body goes, through Server_OnDeadSequenceEnd;
    // a timer here could remove it mid-sequence.
    if (agent->TryGetCharacterBehavior(behavior) && behavior->HasDeathSequence()) return;
    Agents::ICharacterFadeOutEffect* fade = nullptr;
    // Waits as long as the fade-out that OnHPChanged starts, so the body is gone only after it has
    // faded; without a fade the delay is zero.
    const float delay = agent->TryGetCharacterFadeOutEffect(fade) && fade->FadeOutOnDeath()
                            ? fade->DefaultFadeOutDuration()
                            : 0.0f;
    _despawnTween.Kill();
    // The agent may be destroyed during the delay, so the callback holds a handle and does nothing
    // once it is empty.
    loom::Handle<CharacterAgent> handle(agent);
    _despawnTween = loom::tween::DelayedCall(delay, [handle] {
        if (CharacterAgent* alive = handle.Get()) alive->Server_DespawnFromGame();
    });
}

void CharacterHealth::Server_TryUpdateBehaviorTreeHP() {
    CharacterAgent* agent = Agent();
    Agents::ICharacterBehavior* behavior = nullptr;
    if (agent && agent->TryGetCharacterBehavior(behavior))
        behavior->Server_TrySetIntVariable(HP, CurrentHP());
}

// Starts over with full HP and a multiplier of 1. The setup bypasses Network_SetCurrentHP, so the
// tree gets its HP separately here.
void CharacterHealth::Network_Revive() {
    if (!IsValid()) return;
    Network_InitCharacterHP();
    CharacterAgent* agent = Agent();
    if (agent) agent->Network_SetOnSpawnedGameObjectActiveStates();
    if (HasStateAuthority()) Server_TryUpdateBehaviorTreeHP();
    if (_networkOnAgentRevived) _networkOnAgentRevived();
}

void CharacterHealth::OnHPChanged(int32_t previous, int32_t current) {
    if (_healthBar) _healthBar->Local_SetHealthBar(current, RuntimeMaxHP());
    CharacterAgent* agent = Agent();
    if (current < 1) {
        if (agent) {
            if (!_deadSfxEvent.empty()) agent->Local_PostSoundEvent(_deadSfxEvent);
            agent->Local_TryPlayAnimation(DeadEvent);
            // Death does this only on the peer that ran it; repeating it here covers peers that
            // merely receive the new HP.
            agent->Local_SetOnDeathGameObjectActiveStates();
            Agents::ICharacterFadeOutEffect* fade = nullptr;
            if (agent->TryGetCharacterFadeOutEffect(fade) && fade->FadeOutOnDeath()) fade->StartFadeOut();
        }
        Agents::CharacterDeadLocalEvent dead;
        dead.CharacterInstance = agent;
        Publish(dead);
    } else if (current != RuntimeMaxHP() && agent) {
        agent->Local_PostSoundEvent(std::string("Play_") + DamageTypeName(_network_weaponDamageType.Get()) +
                                    "Hit" + MaterialName(_objectMaterial));
    }
    // A rise from 0 is the first fill or a revival, not a change during life, so listeners aren't
    // told.
    if (previous != 0 && _localOnAgentHPChanged)
        _localOnAgentHPChanged(OnChanged<int32_t>{previous, current});
}

}  // namespace Quillmoor::Enemies
