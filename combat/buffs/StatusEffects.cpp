/*
 * Implements status effects that take abilities away from an agent while they run, and one trigger
 * that hands a player a new weapon. Players are restricted through disabled behaviours and weapon
 * toggles, each filed under a source that the exit must name again to lift it. Other agents get a
 * boolean state when stunned, and cats get state machine events when mummified. Mummification is
 * the one effect here that counts its running instances before it lets go.
 */
#include "combat/buffs/StatusEffects.h"

#include <vector>

#include "agents/Agent.h"
#include "agents/AgentFSM.h"
#include "agents/CharacterAgent.h"
#include "agents/IPlayerAgent.h"
#include "agents/player/PlayerAgent.h"
#include "combat/buffs/BuffRecords.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/buffs/Effects.h"
#include "combat/buffs/IWeaponToggles.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor {

// A cross-cast from the agent to its player interface: null for agents of other kinds and also
// when the context has no agent, so callers need just one check.
Agents::IPlayerAgent* PlayerOf(const IEffectContext& context) {
    return dynamic_cast<Agents::IPlayerAgent*>(context.Agent());
}

namespace {

using Agents::EDisableHumanoidBehaviorSource;
using Agents::EHumanoidBehaviorType;
using B = EHumanoidBehaviorType;

// Looks the component up by its interface, so the effects need no knowledge of the class that
// implements the toggles.
IWeaponToggles* TogglesOf(const IEffectContext& context) {
    Agents::Agent* agent = context.Agent();
    return agent && agent->gameObject() ? agent->gameObject()->GetComponent<IWeaponToggles>() : nullptr;
}

// The source number must be the same on add and remove, and different for effects that share a
// target. AllWeaponsDisable is used with 0 by stun, 1 by item use and 4 by the skill effect, so
// one of them ending leaves the others' hold in place. Agents that are not players, or that have
// no toggle component, are skipped.
void Toggle(const IEffectContext& context, EWeaponToggleTarget target, uint8_t source, bool add) {
    if (!PlayerOf(context)) return;
    IWeaponToggles* toggles = TogglesOf(context);
    if (!toggles) return;
    if (add)
        toggles->Network_AddToggleSource(target, source);
    else
        toggles->Network_RemoveToggleSource(target, source);
}

// Disables or enables a whole list under one source. Enter and exit must pass the same source and
// the same list, which is why the lists below are shared constants.
void Behaviours(const IEffectContext& context, EDisableHumanoidBehaviorSource source,
                const std::vector<EHumanoidBehaviorType>& types, bool disable) {
    Agents::IPlayerAgent* player = PlayerOf(context);
    if (!player) return;
    if (disable)
        player->Network_DisableHumanoidBehaviors(source, types);
    else
        player->Network_EnableHumanoidBehaviors(source, types);
}

// Differs from kMummified only in the last entry: a stunned player loses Move, a mummified one
// loses Dash.
const std::vector<EHumanoidBehaviorType> kStunned{B::Revive,   B::Shoot,   B::CollectResource,
                                                  B::Interact, B::UseItem, B::Move};
const std::vector<EHumanoidBehaviorType> kMummified{B::Revive,   B::Shoot,   B::CollectResource,
                                                    B::Interact, B::UseItem, B::Dash};
const std::vector<EHumanoidBehaviorType> kUsingItem{B::Shoot, B::CollectResource};

// A buff's instance is one entry of its controller's list, told apart by
// the controller's count at its add.
bool StillListed(const CharacterBuffController& buffs, uint8_t buffID,
                 const IEffectRuntimeData& runtimeData) {
    const auto* data = dynamic_cast<const BuffRuntimeData*>(&runtimeData);
    // Runtime data that is not a buff's has no count to compare, so any listed instance of the
    // buff is taken for this one.
    if (!data) return buffs.Network_GetBuffCount(buffID) > 0;
    // Both the buff id and the controller's count must match; the id alone would also accept
    // another instance of the same buff.
    for (const auto& entry : buffs.NetworkBuffs())
        if (entry.BuffID() == buffID && entry.ControllerBuffCount() == data->ControllerBuffCount())
            return true;
    return false;
}

}  // namespace

void StunnedEffectSO::Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnEnter(context, runtimeData);
    // Players are stopped through behaviours and weapon toggles, other agents through the Immobile
    // state. Network_OnExit makes the same choice, so each kind of agent gets back exactly what
    // was taken.
    if (PlayerOf(context)) {
        Behaviours(context, EDisableHumanoidBehaviorSource::Stunned, kStunned, true);
        Toggle(context, EWeaponToggleTarget::AllWeaponsDisable, 0, true);
    } else if (Agents::Agent* agent = context.Agent()) {
        agent->GetCharacterStateManager().ApplyBooleanEffect(
            Agents::EBooleanCharacterState::Immobile,
            BooleanStateId(Agents::EBooleanCharacterState::Immobile, context, runtimeData));
    }
}

void StunnedEffectSO::Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnExit(context, runtimeData);
    if (PlayerOf(context)) {
        Behaviours(context, EDisableHumanoidBehaviorSource::Stunned, kStunned, false);
        Toggle(context, EWeaponToggleTarget::AllWeaponsDisable, 0, false);
    } else if (Agents::Agent* agent = context.Agent()) {
        // Rebuilds the id used on entry from the same context and runtime data; a different id
        // would leave the agent immobile.
        agent->GetCharacterStateManager().RemoveBooleanEffect(
            Agents::EBooleanCharacterState::Immobile,
            BooleanStateId(Agents::EBooleanCharacterState::Immobile, context, runtimeData));
    }
}

namespace {
// An AI cat: a character whose attack is a cat's; its attack keeps the
// state machine the mummify events go to.
Agents::AgentFSM* CatFSMOf(Agents::Agent* agent) {
    // Each step may fail and ends in null: no agent, an agent that is not a character, a character
    // without an attack, or an attack that is not a cat's.
    auto* character = dynamic_cast<Agents::CharacterAgent*>(agent);
    Agents::ICharacterAttack* attack = nullptr;
    if (!character || !character->TryGetCharacterAttack(attack)) return nullptr;
    auto* cat = dynamic_cast<Agents::ICatCharacterAttack*>(attack);
    return cat ? cat->GetAgentFSM() : nullptr;
}
}  // namespace

void MummyEffectSO::Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnEnter(context, runtimeData);
    Agents::IPlayerAgent* player = PlayerOf(context);
    if (!player) {
        // An agent that is neither a player nor a cat gets nothing from this effect beyond the
        // base call.
        if (Agents::AgentFSM* fsm = CatFSMOf(context.Agent()))
            fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::StartMummify);
        return;
    }
    Behaviours(context, EDisableHumanoidBehaviorSource::Mummified, kMummified, true);
    Agents::Agent* agent = context.Agent();
    // The drop is left to the state authority, so the other peers do not repeat it. The agent
    // needs no null check here, because player was cast from it.
    if (agent->HasStateAuthority() && player->Pickup_IsHoldingItem()) player->Pickup_Server_DropHeldItem();
    if (Agents::AgentFSM* fsm = agent->GetAgentFSM())
        fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::StartMummify);
}

void MummyEffectSO::Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnExit(context, runtimeData);
    Agents::IPlayerAgent* player = PlayerOf(context);
    const BuffData* buff = _mummifyBuff.Get();
    Agents::Agent* agent = context.Agent();
    // The agent's own controller reference is tried first; the component lookup is the fallback
    // when that is null or of another type.
    auto* buffs = agent ? dynamic_cast<CharacterBuffController*>(agent->CharacterBuffController()) : nullptr;
    if (!buffs && agent && agent->gameObject())
        buffs = agent->gameObject()->GetComponent<CharacterBuffController>();
    Agents::AgentFSM* catFSM = player ? nullptr : CatFSMOf(agent);
    // Counting needs both the buff asset in _mummifyBuff and the controller. This return also
    // rules out a null agent for the code below, since buffs can only be found through an agent.
    if ((!player && !catFSM) || !buff || !buffs) return;
    // Other mummify instances still running keep the player wrapped. The
    // exiting one may still be listed (its own exit tick) or already gone
    // (taken away early, or on death).
    const int32_t others = buffs->Network_GetBuffCount(buff->BuffID()) -
                           (StillListed(*buffs, buff->BuffID(), runtimeData) ? 1 : 0);
    if (others > 0) return;
    if (catFSM) {
        catFSM->Network_TriggerEvent(Agents::EAgentFSMEvent::StopMummify);
        return;
    }
    Behaviours(context, EDisableHumanoidBehaviorSource::Mummified, kMummified, false);
    if (Agents::AgentFSM* fsm = agent->GetAgentFSM())
        fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::StopMummify);
}

// Blocks just the primary weapon. Source 0 does not clash with the stun's source 0, because the
// two belong to different toggle targets.
void UnarmedEffect::Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnEnter(context, runtimeData);
    Toggle(context, EWeaponToggleTarget::PrimaryWeaponDisable, 0, true);
}
void UnarmedEffect::Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnExit(context, runtimeData);
    Toggle(context, EWeaponToggleTarget::PrimaryWeaponDisable, 0, false);
}

// Blocks all weapons under source 4, apart from the sources of stun and item use on the same
// target.
void SkillUnarmedEffectSO::Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnEnter(context, runtimeData);
    Toggle(context, EWeaponToggleTarget::AllWeaponsDisable, 4, true);
}
void SkillUnarmedEffectSO::Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnExit(context, runtimeData);
    Toggle(context, EWeaponToggleTarget::AllWeaponsDisable, 4, false);
}

// Item use takes away both the shoot and collect behaviours and all weapons; the exit has to lift
// both, each under its own source.
void UseItemEffectSO::Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnEnter(context, runtimeData);
    Behaviours(context, EDisableHumanoidBehaviorSource::UsingItem, kUsingItem, true);
    Toggle(context, EWeaponToggleTarget::AllWeaponsDisable, 1, true);
}
void UseItemEffectSO::Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    EffectSO::Network_OnExit(context, runtimeData);
    Behaviours(context, EDisableHumanoidBehaviorSource::UsingItem, kUsingItem, false);
    Toggle(context, EWeaponToggleTarget::AllWeaponsDisable, 1, false);
}

// Needs the concrete PlayerAgent, not just the player interface, to reach the weapon controller.
// Nothing is changed unless both the controller and the weapon asset are present.
void EquipWeaponEffect::Network_OnTrigger(IEffectContext& context) {
    auto* player = dynamic_cast<Agents::PlayerAgent*>(context.Agent());
    Agents::IAgentWeaponController* weapons = player ? player->WeaponController() : nullptr;
    const BaseWeaponSO* weapon = _baseWeaponSO.Get();
    if (!weapons || !weapon) return;
    // The new primary weapon has to be set first, since the next call makes whatever is then
    // primary the default and active one. The level is the effect's own _level, not one from
    // runtime data.
    weapons->Network_SetNewPrimaryWeaponAndMainSkill(static_cast<uint16_t>(weapon->baseWeaponID), _level);
    weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
}

// Called from RegisterBuffAssetTypes, and has its own static guard, so a direct call before or
// after that one registers nothing twice.
void RegisterStatusEffectTypes() {
    static const bool registered = [] {
        auto& types = loom::content::AssetTypes::Instance();
        types.RegisterDataAsset<StunnedEffectSO>("StunnedEffectSO");
        types.RegisterDataAsset<MummyEffectSO>("MummyEffectSO");
        types.RegisterDataAsset<UnarmedEffect>("UnarmedEffect");
        types.RegisterDataAsset<SkillUnarmedEffectSO>("SkillUnarmedEffectSO");
        types.RegisterDataAsset<UseItemEffectSO>("UseItemEffectSO");
        types.RegisterDataAsset<EquipWeaponEffect>("EquipWeaponEffect");
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor
