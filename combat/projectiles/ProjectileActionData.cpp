/*
 * Turns authored action records into the values that projectiles carry, and completes those values
 * at spawn or at a hit. Most SetActionData methods copy a record into the action's _actionData;
 * the spawn methods then copy that stored value and add what only the spawn knows, such as a
 * rolled potency or the context's id. Knockback is completed at the hit instead, because its force
 * can depend on where the target stands. Effects are split by phase: visuals and sounds refuse to
 * run inside simulation, and the impact network object refuses to be spawned outside it.
 */
#include "combat/projectiles/ProjectileActionData.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "agents/Factions.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/IProjectileModifiers.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/StatGetters.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Core::Projectiles {

namespace {

// A null record and a record of another type both fail the cast, so both log and return null.
// Callers return at once on null, which leaves their earlier _actionData as it was. The result is
// borrowed from the shared pointer and is valid only while that record lives.
template <class Fields>
const Fields* FieldsOf(const std::shared_ptr<ProjectileActionFields>& fields, const char* action) {
    const auto* typed = dynamic_cast<const Fields*>(fields.get());
    if (!typed) loom::Log::Error(loom::Format("{0}.SetActionData: wrong authoring record!", action));
    return typed;
}

// The spawner's context as instigator; the spawner outlives its projectiles' data.
std::shared_ptr<IDamageInstigator> Unowned(IDamageInstigator& instigator) {
    // The aliasing constructor with an empty owner gives a pointer that is not null but counts and
    // deletes nothing. Holding it does not keep the context alive.
    return std::shared_ptr<IDamageInstigator>(std::shared_ptr<void>(), &instigator);
}

}  // namespace

// ---- damage ----

Agents::Faction* DamageActionData::DefaultDamageInstigator::Faction() const {
    // The result is null when there is no faction manager, so callers have to allow for a default
    // instigator without a faction.
    Agents::FactionManager* factions = Agents::FactionManager::Instance();
    return factions ? factions->GetFaction(Agents::EDesignTimeFaction::Enemy) : nullptr;
}

IAttackStatGetter* DamageActionData::DefaultDamageInstigator::AttackStat() const {
    // One static getter serves all default instigators, so the pointer stays valid after the
    // instigator that returned it is gone. Callers must not delete it.
    static DummyAttackStatGetter zero;
    return &zero;
}

// Gives a value that can be used without UpdateOnSpawn: the final potency is set directly, the
// attack stat is 0 and the multiplier 1 changes nothing. With a fluctuation of 0 there is also no
// spread, so a later roll on a potency of 50 would still give 50.
DamageActionData DamageActionData::CreateWithDefaults(int32_t potency, EAttribute attribute) {
    DamageActionData data;
    data.Match.HitHeight = EHitHeight::MID;
    data.Match.TargetRelationship = {0, 1, 0};
    data.Match.TargetSameFaction = false;
    data.BasePotency = potency;
    data.FinalPotency = potency;
    data.PotencyFluctuation = 0.0f;
    data.WeaponDamageType = EWeaponDamageType::NONE;
    data.MainAttribute = attribute;
    data.DamageInstigator = std::make_shared<DefaultDamageInstigator>();
    data.FinalAttackStat = 0.0f;
    data.FinalDamageMultiplier = 1.0f;
    return data;
}

int32_t DamageActionData::DeterministicRandomRange(int32_t seed, int32_t minInclusive, int32_t maxExclusive) {
    // An empty range returns its lower bound; this also keeps the remainder below from dividing by
    // zero.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The subtraction is done in 64 bits because the distance between two int32 bounds may not fit
    // in 32. For example, seed 107 with bounds 90 and 110 has a range of 20 and a remainder of 7,
    // which gives 97.
    const int64_t range = static_cast<int64_t>(maxExclusive) - minInclusive;
    // C++ `%` truncates toward zero, so the remainder carries the seed's sign.
    return static_cast<int32_t>(minInclusive + static_cast<int64_t>(seed) % range);
}

// Works on a copy, so the authored value stays unchanged and can serve the next spawn.
DamageActionData DamageActionData::UpdateOnSpawn(int32_t seed,
                                                 std::shared_ptr<IDamageInstigator> damageInstigator,
                                                 int32_t runtimePotencyOffset, float damageMultiplier) const {
    DamageActionData data = *this;
    // The spread is rounded up, so a small potency with some fluctuation still varies. Base 10
    // with fluctuation 0.25 gives a spread of 3 and bounds 7 and 13, of which 13 is excluded. Seed
    // 100 then leaves a remainder of 4 over the range of 6 and rolls 11.
    const auto spread = static_cast<int32_t>(std::ceil(static_cast<float>(BasePotency) * PotencyFluctuation));
    const int32_t low = std::max(BasePotency - spread, 0);
    const int32_t high = BasePotency + spread;
    // The runtime offset is added after the roll, so it shifts the result without widening the
    // spread: a roll of 11 with an offset of 2 ends at 13.
    data.FinalPotency = DeterministicRandomRange(seed, low, high) + runtimePotencyOffset;
    // The parameter is empty after this move, so the stat lookup below has to read the instigator
    // from data.
    data.DamageInstigator = std::move(damageInstigator);
    // A standalone stat replaces the instigator's own entirely. Otherwise the stat is read once,
    // here at spawn, and a missing instigator or getter counts as 0.
    if (UseStandaloneAttackStat) {
        data.FinalAttackStat = StandaloneAttackStat;
    } else {
        IAttackStatGetter* stat = data.DamageInstigator ? data.DamageInstigator->AttackStat() : nullptr;
        data.FinalAttackStat = stat ? stat->GetAttackStat(MainAttribute) : 0.0f;
    }
    data.FinalDamageMultiplier = damageMultiplier;
    return data;
}

std::shared_ptr<IProjectileActionData> DamageAction::Local_GetActionDataOnSpawn(ProjectileContext& context,
                                                                                ProjectileNetworkData&,
                                                                                ProjectileBase&) {
    loom::net::NetworkRunner* runner = context.Runner;
    // The tick is the seed, so peers that spawn the projectile at the same tick roll the same
    // potency without sending it. Two spawns of one action within a tick also share their roll,
    // before any offset. Without a runner the seed is 0, which gives the lower bound.
    const int32_t seed = runner ? runner->tick() : 0;
    // These neutral values stay in force when there is no agent or the agent has no modifiers.
    int32_t offset = 0;
    float multiplier = 1.0f;
    auto [agent, isNone] = context.TryGetAgent();
    if (!isNone && agent) {
        if (auto* modifiers = agent->GetComponentInChildren<IProjectileModifiers>(true)) {
            offset = modifiers->PotencyOffset();
            multiplier = modifiers->DamageMultiplier();
        }
    }
    return std::make_shared<DamageActionData>(
        _actionData.UpdateOnSpawn(seed, Unowned(context), offset, multiplier));
}

void DamageAction::SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                                 IProjectileActionContext&) {
    const auto* record = FieldsOf<DamageActionFields>(fields, "DamageAction");
    if (!record) return;
    // The whole value is reset first, so nothing from an earlier record survives. The final
    // numbers and the instigator stay at their defaults here; UpdateOnSpawn fills them on each
    // spawn's copy.
    _actionData = DamageActionData{};
    _actionData.Match = ActionMatch::From(*record);
    _actionData.BasePotency = record->BasePotency;
    _actionData.PotencyFluctuation = record->PotencyFluctuation;
    _actionData.MainAttribute = record->MainAttribute;
    _actionData.UseStandaloneAttackStat = record->UseStandaloneAttackStat;
    _actionData.StandaloneAttackStat = record->StandaloneAttackStat;
    // Set here rather than read from the record.
    _actionData.WeaponDamageType = EWeaponDamageType::Bullet;
}

// ---- heal ----

void HealAction::SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                               IProjectileActionContext&) {
    const auto* record = FieldsOf<HealActionFields>(fields, "HealAction");
    if (!record) return;
    _actionData.Match = ActionMatch::From(*record);
    // The amount is taken as authored, with no roll or modifier applied to it here.
    _actionData.HealAmount = record->HealAmount;
}

// ---- knockback ----

KnockbackActionData KnockbackActionData::Network_UpdateDataOnHit(loom::Vector3 fireDirection,
                                                                 loom::Vector3 originPoint,
                                                                 loom::Vector3 targetPoint) const {
    // Negative times are only reported at this point. The clamps further down raise them to 0, so
    // a stun of -1 logs an error and still yields a knockback, with a stun of 0.
    if (KnockbackDuration < 0.0f || StunDuration < 0.0f) {
        loom::Log::Error(
            loom::Format("KnockbackAction: KnockbackDuration {0} or StunDuration {1} is less than 0! Setting "
                         "to fallback values...",
                         KnockbackDuration, StunDuration));
    }
    KnockbackActionData data = *this;
    // Push sends every target along the line of flight, wherever it stands. Explode sends each one
    // away from the origin point: with the origin at (0, 0), a target at (3, 4) and a force of 10,
    // the vector is (6, 8).
    switch (KnockbackType) {
        case EKnockbackType::Push:
            data.ForceVector = fireDirection.normalized() * Force;
            break;
        case EKnockbackType::Explode:
            data.ForceVector = (targetPoint - originPoint).normalized() * Force;
            break;
        default:
            // An unknown type moves nothing but keeps its durations, so its stun time is still
            // passed on.
            data.ForceVector = {};
            break;
    }
    data.KnockbackDuration = std::max(KnockbackDuration, 0.0f);
    data.StunDuration = std::max(StunDuration, 0.0f);
    return data;
}

namespace {

// A knockback's value for one hit, whose force is that target's own. Values
// handed to earlier hits that nothing holds any more are filled again rather
// than new ones taken from the heap at every hit; one still held (a target
// keeps a projectile's values while it stays inside) is never touched.
std::shared_ptr<KnockbackActionData> KnockbackValueForHit(const KnockbackActionData& value) {
    constexpr size_t kKept = 32;
    // The list belongs to one thread, so no other thread can pick the same free entry between the
    // count check and the refill.
    thread_local std::vector<std::shared_ptr<KnockbackActionData>> kept;
    for (auto& data : kept) {
        // A count of 1 means that only this list holds the value. Returning it raises the count,
        // so the next call passes over it until the receiver lets go.
        if (data.use_count() != 1) continue;
        *data = value;
        return data;
    }
    auto data = std::make_shared<KnockbackActionData>(value);
    // When all 32 kept values are still held, a further hit gets a value that the list does not
    // remember; it is freed with its last holder. This bounds the list without ever refusing a
    // hit.
    if (kept.size() < kKept) kept.push_back(data);
    return data;
}

}  // namespace

// Returns a separate value for each hit and leaves this one as authored, so a projectile that
// strikes several targets can push each in its own direction.
std::shared_ptr<IProjectileActionData> KnockbackActionData::Network_GetUpdatedDataOnHit(
    HitboxCallbacks* hit, ProjectileContext& context, ProjectileNetworkData& networkData,
    ProjectileBase& projectilePrefab) {
    const loom::Vector3 origin = projectilePrefab.GetRenderPosition(context, networkData);
    // Without a hit or a root transform the target falls back to the origin. That makes no
    // difference to Push, but leaves Explode with a zero difference to take its direction from.
    const loom::Vector3 target = hit && hit->RootTransform() ? hit->RootTransform()->position() : origin;
    return KnockbackValueForHit(Network_UpdateDataOnHit(networkData.FireDirection, origin, target));
}

void KnockbackAction::SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                                    IProjectileActionContext&) {
    const auto* record = FieldsOf<KnockbackActionFields>(fields, "KnockbackAction");
    if (!record) return;
    _actionData.Match = ActionMatch::From(*record);
    _actionData.KnockbackType = record->KnockbackType;
    _actionData.Force = record->Force;
    _actionData.KnockbackDuration = record->KnockbackDuration;
    _actionData.StunDuration = record->StunDuration;
    // The force vector has no authored value; it is worked out for each hit from the type, the
    // force and the positions.
    _actionData.ForceVector = {};
}

// ---- impact ----

namespace {

// A missing template name, cache or instance ends the call quietly, so an action without a visual
// needs no check at the caller.
void SpawnPooledVisual(const std::string& templateName, loom::Vector3 position, float returnTime) {
    if (templateName.empty()) return;
    ObjectCache* cache = Global::ObjectCache();
    if (!cache) return;
    loom::GameObject* instance = cache->Get(templateName, true, true);
    if (!instance) return;
    // The instance comes from a cache and may have been used elsewhere before, so both position
    // and rotation are set each time.
    instance->transform()->SetPosition(position);
    instance->transform()->SetRotation(loom::Quaternion::identity());
    // The return is scheduled right away and no pointer is handed out, so callers have nothing to
    // clean up.
    cache->ReturnDeferred(instance, returnTime);
}

}  // namespace

void ImpactActionData::Local_SpawnImpactVisualAndPlaySFX(ProjectileContext& context,
                                                         loom::Vector3 impactPosition) const {
    // Only a runner that is in simulation blocks the effect; with no runner at all it still plays.
    if (context.Runner && context.Runner->isInSimulation()) {
        loom::Log::Error("Call SpawnImpactVisual only from render method");
        return;
    }
    // Sound and visual are independent: the sound needs a spawner, while the visual goes through
    // the global cache and appears without one.
    if (context.Spawner) context.Spawner->Local_PostSoundEvent(ImpactEffectSFX);
    SpawnPooledVisual(ImpactEffectPrefab, impactPosition, ImpactEffectReturnTime);
}

void ImpactActionData::Local_SpawnFinishVisualPlaySFX(ProjectileContext& context,
                                                      loom::Vector3 finishPosition) const {
    // The same phase rule as for the impact effect, but with the finish effect's own sound,
    // template and return time.
    if (context.Runner && context.Runner->isInSimulation()) {
        loom::Log::Error("Call SpawnFinishVisual only from render method");
        return;
    }
    if (context.Spawner) context.Spawner->Local_PostSoundEvent(FinishEffectSFX);
    SpawnPooledVisual(FinishEffectPrefab, finishPosition, FinishEffectReturnTime);
}

// Builds the key from values that the predicting client and the authority both know, so their
// spawns can be matched. The position is left out, so a slightly different impact point does not
// change the key. Unsigned arithmetic wraps on overflow with a defined result. Player 3, hash 10
// and tick 5 give (3 + 10 - 1) * 5 = 60.
uint32_t ImpactActionData::ImpactPredictionKey(int32_t playerRaw, uint32_t templateHash, int32_t tick) {
    return (static_cast<uint32_t>(playerRaw) + templateHash - 1u) * static_cast<uint32_t>(tick);
}

namespace {

// Folds the template's 128-bit identity into the 32 bits of a spawn key.
uint32_t TemplateIdentityHash(const std::string& templateName) {
    const loom::net::NetworkTemplateId id = loom::net::NetworkTemplateId::FromName(templateName);
    uint32_t hash = 0;
    for (int word = 0; word < 4; ++word) {
        uint32_t value = 0;
        // Bytes are joined by shifts, lowest first, so machines with different byte orders get the
        // same hash. Bytes 1, 2, 0, 0 become 0x201. The four words are then combined by exclusive
        // or, so all 16 bytes take part.
        for (int b = 0; b < 4; ++b) value |= static_cast<uint32_t>(id.guid.bytes[word * 4 + b]) << (8 * b);
        hash ^= value;
    }
    return hash;
}

}  // namespace

loom::net::NetworkObject* ImpactActionData::Network_SpawnImpactNetworkObject(
    ProjectileContext& context, bool hasImpacted, loom::Vector3 impactPosition) const {
    // This check comes before the phase check, so an action without a network object can be asked
    // from anywhere without logging an error.
    if (ImpactNetworkObjectPrefab.empty()) return nullptr;
    loom::net::NetworkRunner* runner = context.Runner;
    if (!runner || !runner->isInSimulation()) {
        loom::Log::Error("Call SpawnImpactNetworkObject only from fixed update");
        return nullptr;
    }
    // Tested after the phase, so a call from the wrong place is reported even when nothing was
    // hit.
    if (!hasImpacted) return nullptr;
    // The same player becomes the input authority of the new object and goes into its key, so two
    // players' impacts in one tick get different keys.
    const loom::net::PlayerRef inputAuthority = context.GetInputAuthority();
    const uint32_t key = ImpactPredictionKey(inputAuthority.raw,
                                             TemplateIdentityHash(ImpactNetworkObjectPrefab), runner->tick());
    return runner->Spawn(ImpactNetworkObjectPrefab, impactPosition, loom::Quaternion::identity(),
                         inputAuthority, OnBeforeSpawnDelegate, loom::net::NetworkObjectPredictionKey(key),
                         true);
}

std::shared_ptr<IProjectileActionData> ImpactAction::Local_GetActionDataOnSpawn(ProjectileContext&,
                                                                                ProjectileNetworkData&,
                                                                                ProjectileBase&) {
    // A static function that does nothing is shared by all spawns. It replaces the empty delegate
    // that SetActionData leaves, so the delegate can be called without a check, and a caller may
    // put its own on this copy without touching other projectiles.
    static const ImpactActionData::BeforeSpawn doNothing = [](loom::net::NetworkRunner&,
                                                              loom::net::NetworkObject&) {};
    auto data = std::make_shared<ImpactActionData>(_actionData);
    data->OnBeforeSpawnDelegate = doNothing;
    return data;
}

void ImpactAction::SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                                 IProjectileActionContext&) {
    const auto* record = FieldsOf<ImpactActionFields>(fields, "ImpactAction");
    if (!record) return;
    _actionData.Match = ActionMatch::From(*record);
    _actionData.FinishEffectSFX = record->FinishEffectSFX;
    _actionData.FinishEffectPrefab = record->FinishEffectPrefab;
    _actionData.FinishEffectReturnTime = record->FinishEffectReturnTime;
    _actionData.ImpactEffectSFX = record->ImpactEffectSFX;
    _actionData.ImpactEffectPrefab = record->ImpactEffectPrefab;
    _actionData.ImpactEffectReturnTime = record->ImpactEffectReturnTime;
    _actionData.ImpactNetworkObjectPrefab = record->ImpactNetworkObjectPrefab;
    _actionData.OnBeforeSpawnDelegate = {};
}

// ---- add buff and collect ----

std::shared_ptr<IProjectileActionData> AddBuffAction::Local_GetActionDataOnSpawn(ProjectileContext& context,
                                                                                 ProjectileNetworkData&,
                                                                                 ProjectileBase&) {
    // The copy shares the buff list through its pointer, so changing the list through one spawn
    // would change it for the others. Only the instigator id belongs to this copy.
    auto data = std::make_shared<AddBuffActionData>(_actionData);
    data->AddBuffInstigatorId = context.Id;
    return data;
}

void AddBuffAction::SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                                  IProjectileActionContext&) {
    const auto* record = FieldsOf<AddBuffActionFields>(fields, "AddBuffAction");
    if (!record) return;
    _actionData.Match = ActionMatch::From(*record);
    // A new list is built rather than the old one cleared, because values from earlier spawns may
    // still point to the old one.
    auto buffs = std::make_shared<std::vector<BuffData*>>();
    AgentDataManager* manager = AgentDataManager::Instance();
    for (int32_t id : record->BuffIDsToAdd) {
        // An id that is not found, or a missing manager, adds a null entry instead of being
        // skipped. The list keeps the length and order of the authored ids, and readers have to
        // expect nulls. Ids are narrowed to a byte, so they must lie between 0 and 255.
        buffs->push_back(manager ? manager->GetBuffDataByID(static_cast<uint8_t>(id)) : nullptr);
    }
    _actionData.BuffsToAdd = std::move(buffs);
    // Zero is only a placeholder until a spawn writes the context's id into its copy.
    _actionData.AddBuffInstigatorId = 0;
}

std::shared_ptr<IProjectileActionData> CollectAction::Local_GetActionDataOnSpawn(ProjectileContext& context,
                                                                                 ProjectileNetworkData&,
                                                                                 ProjectileBase&) {
    auto data = std::make_shared<Models::CollectActionData>(_actionData);
    // The id goes on the copy, so one action can serve spawns from different contexts.
    data->CollectInstigatorId = context.Id;
    return data;
}

void CollectAction::SetActionData(const std::shared_ptr<ProjectileActionFields>&, IProjectileActionContext&) {
    loom::Log::Error("CollectAction.SetActionData: Not implemented!");
}

// ---- spawner callbacks ----

std::string InvokeSpawnerCallbackActionData::GetSpawnerCallbackName(Fields::ECallbackName name) {
    // The deprecated entry returns an empty name without an error, as old records may still hold
    // it. There is no default case: a value that matches none of the entries falls out of the
    // switch and is logged below.
    switch (name) {
        case Fields::ECallbackName::DEPRECATED_EndWeaponFireDurationOnRelease:
            return "";
        case Fields::ECallbackName::StartDashToFireDirection:
            return "StartDashToFireDirection";
        case Fields::ECallbackName::EndDash:
            return "EndDash";
        case Fields::ECallbackName::AddBuff:
            return "AddBuff";
        case Fields::ECallbackName::RemoveBuff:
            return "RemoveBuff";
    }
    loom::Log::Error(
        loom::Format("InvokeSpawnerCallbackActionData.GetSpawnerCallbackName: Did not implement {0}! "
                     "Returning empty string as fallback...",
                     static_cast<int32_t>(name)));
    return "";
}

// Packs the callback's name and its parameters into one context for the spawner. All values travel
// as text in lists keyed by parameter name, so the receiver has to parse them back.
void InvokeSpawnerCallbackActionData::Network_InvokeCallbackOnSpawner(ProjectileContext& context,
                                                                      ProjectileNetworkData networkData) {
    ProjectileSpawner::CallbackContext callback;
    callback.Name = GetSpawnerCallbackName(Callback);
    for (const auto& parameter : FloatParameters) {
        std::string name;
        if (parameter.Name == Fields::FloatParameter::EName::StartDashSpeed) {
            name = "StartDashSpeed";
        } else {
            loom::Log::Error(
                loom::Format("InvokeSpawnerCallbackActionData.GetFloatParameterName: Did not implement "
                             "{0}! Returning empty string as fallback...",
                             static_cast<int32_t>(parameter.Name)));
        }
        // Values are appended, so a parameter that occurs more than once keeps all its values in
        // authored order. One whose name is not known is logged above and stored under the empty
        // key.
        callback.Parameters[name].push_back(loom::Format("{0}", parameter.Value));
    }
    for (const auto& parameter : IntParameters) {
        std::string name;
        if (parameter.Name == Fields::IntParameter::EName::BuffID) {
            name = "BuffID";
        } else {
            loom::Log::Error(
                loom::Format("InvokeSpawnerCallbackActionData.GetIntParameterName: Did not implement "
                             "{0}! Returning empty string as fallback...",
                             static_cast<int32_t>(parameter.Name)));
        }
        // Integers share the map with the floats: two BuffID parameters of 4 and 7 arrive as the
        // list "4", "7".
        callback.Parameters[name].push_back(std::to_string(parameter.Value));
    }
    // The dash direction is known only when the projectile fires, so it comes from the network
    // data and not from the record. It is written as one string with x, y and z separated by
    // commas, and it replaces any list already under that key.
    if (Callback == Fields::ECallbackName::StartDashToFireDirection) {
        const loom::Vector3 direction = networkData.FireDirection;
        callback.Parameters["FireDirection"] = {
            loom::Format("{0},{1},{2}", direction.x, direction.y, direction.z)};
    }
    // Without a spawner the packed callback is dropped silently.
    if (context.Spawner) context.Spawner->Network_InvokeCallback(callback);
}

void InvokeSpawnerCallbackAction::SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                                                IProjectileActionContext&) {
    const auto* record = FieldsOf<InvokeSpawnerCallbackActionFields>(fields, "InvokeSpawnerCallbackAction");
    if (!record) return;
    _actionData.Match = ActionMatch::From(*record);
    // The two flags are copied independently, so a record can ask for the callback on fire, on
    // finish, on both or on neither.
    _actionData._isInvokeOnFire = record->IsInvokeOnFire;
    _actionData._isInvokeOnFinish = record->IsInvokeOnFinish;
    _actionData.Callback = record->Callback;
    _actionData.FloatParameters = record->FloatParameters;
    _actionData.IntParameters = record->IntParameters;
}

}  // namespace Quillmoor::Core::Projectiles
