/*
 * Implements effects that change an agent's states, hit points or allowed behaviours, or that fire
 * once when triggered. Lasting effects pair Network_OnEnter with Network_OnExit, and the exit
 * rebuilds the same value or id that the entry used, so nothing about the applied change is stored
 * on the shared effect asset. Values come from the effect's level table, while level and start
 * tick come from the runtime data passed in. EffectManager turns effects into list positions and
 * back, and warms up their visuals over successive frames. The rest fills placeholders in buff
 * descriptions and registers the asset types, the enum names and the trigger visual hook.
 */
#include "combat/buffs/Effects.h"
#include "combat/buffs/StatusEffects.h"

#include <cmath>
#include <cstdio>

#include "agents/Agent.h"
#include "agents/IPlayerAgent.h"
#include "combat/buffs/BuffRecords.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/DataAssetTypes.h"
#include "core/data/EffectDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "core/util/DamageFormula.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"

namespace Quillmoor {

using Agents::EBooleanCharacterState;
using Agents::EMultiplicativeCharacterState;

// Enter and exit each compute this id afresh, so every input must be the same at both moments or
// the removal will not match what was applied. For example, a state of value 2 on object id 0x0105
// with buff count 3 gives 0x02 | 0x05 << 8 | 3 << 16 = 0x00030502.
int32_t BooleanStateId(EBooleanCharacterState state, const IEffectContext& context,
                       const IEffectRuntimeData& runtimeData) {
    // Stays 0 when there is no agent or the agent has no network object; the id is then told apart
    // by state and instance alone.
    uint32_t agentByte = 0;
    if (Agents::Agent* agent = context.Agent()) {
        if (loom::net::NetworkObject* object = agent->object())
            agentByte = static_cast<uint32_t>(object->id()) & 0xFFu;
    }
    uint32_t instance = static_cast<uint32_t>(runtimeData.StartTick()) & 0xFFFFu;
    // For a buff the controller's count replaces the start tick, because two instances added on
    // the same tick would otherwise share an id and the first to end would release the other's
    // hold.
    if (const auto* buff = dynamic_cast<const BuffRuntimeData*>(&runtimeData))
        instance = buff->ControllerBuffCount();
    const uint32_t id = (static_cast<uint32_t>(state) & 0xFFu) | (agentByte << 8) | (instance << 16);
    return static_cast<int32_t>(id);
}

// ChangeCharacterStateEffectSO

void ChangeCharacterStateEffectSO::Network_OnEnter(IEffectContext& context,
                                                   const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnEnter(context, runtimeData);
    Apply(context, runtimeData, true);
}

void ChangeCharacterStateEffectSO::Network_OnExit(IEffectContext& context,
                                                  const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnExit(context, runtimeData);
    Apply(context, runtimeData, false);
}

// Shared by enter and exit so that both take the same branch with the same value. The value is
// looked up again by level on exit, which undoes the entry exactly only while the level of the
// running instance is unchanged.
void ChangeCharacterStateEffectSO::Apply(IEffectContext& context, const IEffectRuntimeData& runtimeData,
                                         bool enter) const {
    Agents::Agent* agent = context.Agent();
    if (!agent) return;
    Agents::CharacterStateManager& states = agent->GetCharacterStateManager();
    const int32_t level = runtimeData.Level();
    const float value = GetEffectValueByLevel(level);
    switch (_effectValueType) {
        case EEffectValueType::Additive:
            if (enter)
                states.ApplyAdditiveEffect(_targetAdditiveCharacterState, value);
            else
                states.RemoveAdditiveEffect(_targetAdditiveCharacterState, value);
            break;
        case EEffectValueType::Multiplicative:
            // A zero factor is only reported, with the text chosen by direction; the call below
            // still goes ahead, so enter and exit stay paired.
            if (value == 0.0f) {
                loom::Log::Warning(loom::Format(
                    enter
                        ? "ApplyMultiplicativeEffect: effectValue is zero! Applying anyways... [Debug Info] "
                          "characterState: {0}, level: {1}, _effectValues.Count: {2}"
                        : "RemoveMultiplicativeEffect: effectValue is zero! Removing anyways... [Debug Info] "
                          "characterState: {0}, level: {1}, _effectValues.Count: {2}",
                    Agents::ToString(_targetMultiplicativeCharacterState), level, EffectValuesCount()));
            }
            if (enter)
                states.ApplyMultiplicativeEffect(_targetMultiplicativeCharacterState, value);
            else
                states.RemoveMultiplicativeEffect(_targetMultiplicativeCharacterState, value);
            break;
        // Boolean states are held by id rather than by value, so several effects can hold one
        // state and each releases just its own hold. The level value plays no part here.
        case EEffectValueType::Boolean: {
            const int32_t id = BooleanStateId(_targetBooleanCharacterState, context, runtimeData);
            if (enter)
                states.ApplyBooleanEffect(_targetBooleanCharacterState, id);
            else
                states.RemoveBooleanEffect(_targetBooleanCharacterState, id);
            break;
        }
    }
}

// Inherit brings in the EffectSO fields, so the list names just the three targets. Which target
// counts depends on _effectValueType; the other two are ignored by Apply.
void ChangeCharacterStateEffectSO::Reflect(Fields<ChangeCharacterStateEffectSO>& f) {
    f.Inherit<EffectSO>()
        .Add("_targetAdditiveCharacterState", &ChangeCharacterStateEffectSO::_targetAdditiveCharacterState)
        .Add("_targetMultiplicativeCharacterState",
             &ChangeCharacterStateEffectSO::_targetMultiplicativeCharacterState)
        .Add("_targetBooleanCharacterState", &ChangeCharacterStateEffectSO::_targetBooleanCharacterState);
}

// ChangeCurrentHPEffectSO

void ChangeCurrentHPEffectSO::Network_OnEnter(IEffectContext& context,
                                              const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnEnter(context, runtimeData);
    // A duration of -1 or below applies the HP change at once on entry. For longer durations the
    // change comes from the interval ticks in Network_OnFixedUpdate.
    if (_effectDuration <= -1.0f) ChangeHP(context, runtimeData);
}

void ChangeCurrentHPEffectSO::Network_OnFixedUpdate(IEffectContext& context,
                                                    const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnFixedUpdate(context, runtimeData);
    // An instance that has already exited must not heal or hurt again, so this test comes before
    // the interval test.
    if (Network_HasAlreadyExitedEffect(context, runtimeData)) return;
    if (IsOnEffectIntervalTick(CurrentTick(context), runtimeData.StartTick(), TickRate(context))) {
        ChangeHP(context, runtimeData);
    }
}

// With an interval of 0.5 s at 60 ticks per second n is 30, so elapsed ticks 0, 30, 60 and so on
// match; the start tick itself counts. Half to even matters for products such as 0.25 * 10 = 2.5,
// which gives 2 and not 3.
bool ChangeCurrentHPEffectSO::IsOnEffectIntervalTick(int32_t currentTick, int32_t startTick,
                                                     int32_t tickRate) const {
    const int32_t n =
        Common::Utilities::DamageFormula::RoundHalfToEven(_effectInterval * static_cast<float>(tickRate));
    // Widened before subtracting, so that ticks far apart cannot overflow 32 bits.
    const int64_t elapsed = static_cast<int64_t>(currentTick) - startTick;
    // A short interval can round to 0 ticks, for example 0.01 s at 30 ticks per second, and the
    // modulo below would then divide by zero.
    if (n == 0) return elapsed == 0;
    return elapsed % n == 0;
}

// The sign carries the meaning: ChangeHP heals for 0 or more and deals the negated amount as
// damage otherwise. Both numeric branches therefore clamp to a range whose negation fits in an
// int32_t.
int32_t ChangeCurrentHPEffectSO::HPChangeAmount(int32_t level, int32_t currentHP, int32_t maxHP) const {
    const float value = GetEffectValueByLevel(level);
    switch (_effectValueType) {
        case EEffectValueType::Multiplicative: {
            const float base = static_cast<float>(_isChangedByCurrentHP ? currentHP : maxHP);
            // Rounding up favours the agent both ways: 0.25 of 90 HP is 22.5 and heals 23, while
            // -0.25 of 90 is -22.5 and deals 22.
            const float product = std::ceil(value * base);
            // Converting NaN or an out-of-range float to an integer is undefined behaviour, so
            // these cases are settled before the cast.
            if (std::isnan(product)) return 0;
            if (product >= 2147483647.0f) return INT32_MAX;
            // One above INT32_MIN, because -INT32_MIN does not fit in an int32_t and ChangeHP
            // negates the amount.
            if (product <= -2147483648.0f) return INT32_MIN + 1;
            return static_cast<int32_t>(product);
        }
        case EEffectValueType::Additive:
            if (std::isnan(value)) return 0;
            if (value >= 2147483647.0f) return INT32_MAX;
            if (value <= -2147483648.0f) return INT32_MIN + 1;
            // The cast drops the fraction toward zero, unlike the rounding up of the
            // multiplicative branch: 2.5 becomes 2 and -2.5 becomes -2.
            return static_cast<int32_t>(value);
        case EEffectValueType::Boolean:
            break;
    }
    return 0;
}

// Reads the current and maximum HP at the moment of each call, so with _isChangedByCurrentHP a
// repeated percentage works on what earlier ticks left. Boolean effects carry no amount, and
// agents without health are passed over.
void ChangeCurrentHPEffectSO::ChangeHP(IEffectContext& context, const IEffectRuntimeData& runtimeData) const {
    if (_effectValueType == EEffectValueType::Boolean) return;
    Agents::Agent* agent = context.Agent();
    Agents::IHealth* health = agent ? agent->GetHealth() : nullptr;
    if (!health) return;
    const int32_t amount = HPChangeAmount(runtimeData.Level(), health->CurrentHP(), health->RuntimeMaxHP());
    if (amount >= 0) {
        health->Network_Heal(amount);
    } else {
        // The amount is negative here, so the negation yields a positive damage figure; the clamp
        // in HPChangeAmount keeps it from overflowing.
        health->Network_DealDamage(
            Core::Projectiles::DamageActionData::CreateWithDefaults(-amount, _dealDamageAttribute));
    }
}

void ChangeCurrentHPEffectSO::Reflect(Fields<ChangeCurrentHPEffectSO>& f) {
    f.Inherit<EffectSO>()
        .Add("_isChangedByCurrentHP", &ChangeCurrentHPEffectSO::_isChangedByCurrentHP)
        .Add("_dealDamageAttribute", &ChangeCurrentHPEffectSO::_dealDamageAttribute);
}

// The player kinds and the triggers

namespace {
// One list for both directions, so what entry disables is exactly what exit enables.
const std::vector<Agents::EHumanoidBehaviorType> kShoot{Agents::EHumanoidBehaviorType::Shoot};
}  // namespace

// The behaviour is disabled under the UnarmedEffect source, and Network_OnExit must name the same
// source to lift it. Agents that are not players are left alone.
void DisableAllAttackEffect::Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnEnter(context, runtimeData);
    if (auto* player = PlayerOf(context))
        player->Network_DisableHumanoidBehaviors(Agents::EDisableHumanoidBehaviorSource::UnarmedEffect,
                                                 kShoot);
}

void DisableAllAttackEffect::Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnExit(context, runtimeData);
    if (auto* player = PlayerOf(context))
        player->Network_EnableHumanoidBehaviors(Agents::EDisableHumanoidBehaviorSource::UnarmedEffect,
                                                kShoot);
}

// Heals the fixed _healingValue, without regard to level or to the effect value table. An agent
// without health is ignored.
void HealingEffect::Network_OnTrigger(IEffectContext& context) {
    Agents::Agent* agent = context.Agent();
    if (Agents::IHealth* health = agent ? agent->GetHealth() : nullptr) health->Network_Heal(_healingValue);
}

// The state authority check keeps the other peers, which may run the same trigger, from publishing
// the event as well. Without a message hub the request is dropped.
void CreateExitPortalEffect::Network_OnTrigger(IEffectContext& context) {
    Agents::Agent* agent = context.Agent();
    if (!agent || !agent->HasStateAuthority()) return;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(CreateExitPortalServerEvent{});
}

namespace {
// The base presentation of a triggered effect: its visual from the object
// cache at (or on) the agent for the effect's duration, then its sound.
void ShowTriggerVisual(const EffectSO& effect, IEffectContext& context) {
    Agents::Agent* agent = context.Agent();
    if (!effect.effectPrefab.empty() && agent) {
        ObjectCache* cache = Global::ObjectCache();
        loom::GameObject* instance = cache ? cache->Get(effect.effectPrefab.key, false, true) : nullptr;
        if (instance) {
            // The return to the cache is booked as soon as the instance is obtained, so neither
            // placement path below can leave it out.
            cache->ReturnDeferred(instance, effect.EffectDuration());
            if (effect._setTargetAsParent) {
                // Parented visuals follow the agent, and the zero local position puts them on its
                // origin. The other branch places the visual once and leaves it there while the
                // agent moves on.
                instance->transform()->SetParent(agent->transform(), false);
                instance->transform()->SetLocalPosition(loom::Vector3(0, 0, 0));
            } else {
                instance->transform()->SetPosition(agent->transform()->position());
            }
            // Activated last, so the visual first appears in its final place and not where it was
            // last used.
            instance->SetActive(true);
        }
    }
    // The sound does not depend on the visual: an effect without a prefab, or with an empty cache,
    // can still be heard. An effectSFX of "Heal" posts the event "Play_Heal".
    if (agent && effect.PlaysTriggerSound() && !effect.effectSFX.empty()) {
        agent->Local_PostSoundEvent("Play_" + effect.effectSFX);
    }
}
}  // namespace

// EffectManager

void EffectManager::Awake() {
    // The static lookups below work through this pointer, so they return -1 or null until Awake
    // has run. The object is kept across scene loads to keep the list reachable.
    _instance = this;
    loom::GameObject::DontDestroyOnLoad(gameObject());
}

void EffectManager::Update() {
    // One effect's visuals per rendered frame, so warming up never stalls a frame.
    if (_warmedUp >= _effectList.size()) return;
    // A null entry is skipped but still uses up its frame, so _warmedUp moves on and the walk ends
    // after one pass through the list.
    if (EffectSO* effect = _effectList[_warmedUp]) effect->Local_InitObjectPool();
    ++_warmedUp;
}

void EffectManager::OnDestroy() {
    // Cleared only by the current holder, so destroying an older manager does not unregister a
    // newer one that has replaced it.
    if (_instance == this) _instance = nullptr;
}

// Compares pointers from the front, so an effect listed twice always reports its first position.
// Positions are what networked histories store, so reordering the list changes which effect a
// stored number means.
int32_t EffectManager::FindIndexOfEffectSO(const EffectSO* effect) {
    if (!_instance || !effect) return -1;
    const auto& list = _instance->_effectList;
    for (size_t i = 0; i < list.size() && i < static_cast<size_t>(MAX_TRIGGERABLE); ++i) {
        if (list[i] == effect) return static_cast<int32_t>(i);
    }
    return -1;
}

// The inverse of FindIndexOfEffectSO, but bounded by the list size and not by MAX_TRIGGERABLE. An
// empty slot in the list also comes back as null, so callers need a null check even for an index
// in range.
EffectSO* EffectManager::GetEffectSOByIndex(int32_t index) {
    if (!_instance || index < 0 || index >= static_cast<int32_t>(_instance->_effectList.size()))
        return nullptr;
    return _instance->_effectList[static_cast<size_t>(index)];
}

// EffectUtility

namespace {
std::string SecondsText(float seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(seconds));
    return buffer;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // An empty search text is found at every position, so the loop would keep inserting without
    // end.
    if (what.empty()) return;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}
}  // namespace

namespace {
// One placeholder "{digits:kind}": the shortest kind up to the closing
// brace, on one line.
struct Placeholder {
    std::string text;
    std::string digits;
    std::string kind;
};

// Scans left to right. In "{0:Value}" i is 0, j stops at the colon at 2 and close at 8, which
// gives text "{0:Value}", digits "0" and kind "Value".
std::vector<Placeholder> FindPlaceholders(const std::string& description) {
    std::vector<Placeholder> found;
    size_t i = 0;
    while (i < description.size()) {
        if (description[i] != '{') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < description.size() && description[j] >= '0' && description[j] <= '9') ++j;
        if (j == i + 1 || j >= description.size() || description[j] != ':') {
            // A failed match moves on by one character, not past what was scanned, so in
            // "{{1:Value}" the second brace still starts a placeholder.
            ++i;
            continue;
        }
        size_t close = j + 1;
        while (close < description.size() && description[close] != '}' && description[close] != '\n' &&
               description[close] != '\r')
            ++close;
        if (close >= description.size() || description[close] != '}') {
            ++i;
            continue;
        }
        found.push_back({description.substr(i, close + 1 - i), description.substr(i + 1, j - i - 1),
                         description.substr(j + 1, close - j - 1)});
        i = close + 1;
    }
    return found;
}
}  // namespace

// Placeholders are collected from the original description while the replacements go into a copy,
// so positions shifting in the copy do not disturb the matching. A placeholder written twice is
// replaced in both places on its first turn, and its second turn finds nothing.
std::string EffectUtility::ParseBuffDescription(const BuffData& buffData, const std::string& description,
                                                int32_t level) {
    const std::vector<EffectSO*>& effects = buffData.Effects();
    std::string result = description;
    for (const Placeholder& match : FindPlaceholders(description)) {
        // Past the effects whatever its length: an index of many digits is
        // simply too large.
        if (match.digits.size() > 6) continue;
        const size_t index = static_cast<size_t>(std::stoul(match.digits));
        if (index >= effects.size()) continue;
        const EffectSO& effect = *effects[index];
        std::string value;
        if (match.kind == "Interval") {
            value = SecondsText(effect.EffectInterval());
        } else if (match.kind == "Duration") {
            value = SecondsText(effect.EffectDuration());
        } else if (match.kind == "Value") {
            // The value is wrapped in a colour tag chosen by IsNegativeEffect, not by the sign of
            // the number shown.
            value = std::string(effect.IsNegativeEffect() ? "[color=#CC3333]" : "[color=#33FF99]") +
                    effect.GetEffectValueDisplay(level) + "[/color]";
        } else {
            continue;
        }
        ReplaceAll(result, match.text, value);
    }
    return result;
}

// The static initialiser runs the lambda on the first call and skips it on later ones.
void RegisterBuffAssetTypes() {
    static const bool registered = [] {
        RegisterDataAssetTypes();
        auto& types = loom::content::AssetTypes::Instance();
        types.RegisterDataAsset<ChangeCharacterStateEffectSO>("ChangeCharacterStateEffectSO");
        types.RegisterDataAsset<ChangeCurrentHPEffectSO>("ChangeCurrentHPEffectSO");
        types.RegisterDataAsset<DisableAllAttackEffect>("DisableAllAttackEffect");
        types.RegisterDataAsset<HealingEffect>("HealingEffect");
        types.RegisterDataAsset<ChantingEffect>("ChantingEffect");
        types.RegisterDataAsset<DrinkingEffect>("DrinkingEffect");
        types.RegisterDataAsset<CreateExitPortalEffect>("CreateExitPortalEffect");
        types.RegisterDataAsset<FeedSableBeanEffect>("FeedSableBeanEffect");
        types.RegisterDataAsset<ReviveEffect>("ReviveEffect");
        types.RegisterDataAsset<BuildEffect>("BuildEffect");
        RegisterStatusEffectTypes();
        types.RegisterDataAsset<BuffDataList>("BuffDataList");
        using namespace Agents;
        // Ties the enum values to their text names; a state added to the enum needs an entry here
        // before it can be found by name.
        loom::RegisterEnumNames<EBooleanCharacterState>(
            {{"Invincible", EBooleanCharacterState::Invincible},
             {"Immobile", EBooleanCharacterState::Immobile},
             {"Immunity", EBooleanCharacterState::Immunity},
             {"DisableHitbox", EBooleanCharacterState::DisableHitbox},
             {"DisableUseItem", EBooleanCharacterState::DisableUseItem},
             {"DisableSkills", EBooleanCharacterState::DisableSkills},
             {"Immovable", EBooleanCharacterState::Immovable},
             {"Intangible", EBooleanCharacterState::Intangible},
             {"HealthLowerBound", EBooleanCharacterState::HealthLowerBound}});
        loom::RegisterEnumNames<EMultiplicativeCharacterState>(
            {{"MovementSpeedMultiplier", EMultiplicativeCharacterState::MovementSpeedMultiplier},
             {"PotencyMultiplier", EMultiplicativeCharacterState::PotencyMultiplier},
             {"MaxHPMultiplier", EMultiplicativeCharacterState::MaxHPMultiplier},
             {"DamageReductionMultiplier", EMultiplicativeCharacterState::DamageReductionMultiplier},
             {"DamageMultiplier", EMultiplicativeCharacterState::DamageMultiplier}});
        // EffectSO reaches the visual through this static hook, so triggered effects have this
        // presentation only after registration has run.
        EffectSO::Local_ShowTriggerVisual = ShowTriggerVisual;
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor
