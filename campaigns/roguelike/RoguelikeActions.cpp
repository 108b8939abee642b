/*
 * Implements the upgrades a player can be offered in the roguelike mode: a buff level, an ore
 * heal, more experience and stronger weapons. For each action the Server_ methods decide whether
 * it can be offered and carry it out, and the Local_ methods supply icon, name and text. The
 * actions are const and keep no progress of their own; the current level is read anew from the
 * buff controller or the player's state objects in the context. Changes go through those objects
 * or, for the heal and the experience, out as hub events. Missing agents, states or data lead to a
 * refusal, an empty text or no effect.
 */
#include "campaigns/roguelike/RoguelikeActions.h"

#include <charconv>

#include "agents/Agent.h"
#include "campaigns/roguelike/RoguelikeManager.h"
#include "campaigns/roguelike/RoguelikePlayerState.h"
#include "campaigns/roguelike/RoguelikeWeaponState.h"
#include "combat/buffs/BuffRecords.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/buffs/Effects.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Sprite.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::RoguelikeMode {

namespace {
void Publish(auto&& event) {
    // The event is handed on as a named object, not a copy made here, so a request can be read
    // after publishing for the answers put into it. Without a hub it stays as it was.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
}
int32_t Percent(float fraction) {
    // Cuts off the fraction instead of rounding: 0.25 gives 25, 0.255 also gives 25, and 1.5 gives
    // 150.
    return static_cast<int32_t>(fraction * 100.0f);
}
}  // namespace

// Null both without an agent and when the agent has no buff controller; the callers here accept
// either case.
CharacterBuffController* BuffControllerOf(const IRoguelikeActionContext& context) {
    Agents::Agent* agent = context.PlayerAgent();
    return agent ? agent->gameObject()->GetComponent<CharacterBuffController>() : nullptr;
}

// ---- the base and its content check

std::vector<std::string> RoguelikeActionSO::CheckName(const std::string& assetName, uint8_t actionID) {
    std::vector<std::string> problems;
    // Only the first '_' separates, so "7_Ore_Heal" has the prefix "7".
    const size_t separator = assetName.find('_');
    if (separator == std::string::npos) {
        problems.push_back("name does not have '_' separator!");
        return problems;
    }
    const std::string prefix = assetName.substr(0, separator);
    int parsed = 0;
    const auto [end, error] = std::from_chars(prefix.data(), prefix.data() + prefix.size(), parsed);
    // from_chars stops at the first character that is no digit and still reports success, so the
    // end is compared too: "1x_Heal" would otherwise pass as 1. An empty prefix, as in "_Heal", is
    // refused as well.
    if (prefix.empty() || error != std::errc() || end != prefix.data() + prefix.size()) {
        problems.push_back("Cannot parse " + prefix + " into int!");
        return problems;
    }
    // Compared as int, so a prefix such as 300 or -3 is reported as a mismatch and does not wrap
    // into the range of the one-byte ID.
    if (parsed != actionID)
        problems.push_back(loom::Format("actionID in name ({0}) is not equal to actionID in field ({1})!",
                                        parsed, static_cast<int>(actionID)));
    return problems;
}

// Logs each problem and also returns them, so an override can add its own to the list.
std::vector<std::string> RoguelikeActionSO::OnValidate() const {
    std::vector<std::string> problems = CheckName(AssetName(), _actionID);
    for (const std::string& problem : problems) Logger::LogError(AssetName() + ": " + problem);
    return problems;
}

// ---- buff

int32_t AddOneBuffActionSO::GetCurrentLevel(CharacterBuffController* controller, const BuffData* buff) {
    // Level 0 means that the buff is not there, so "current level + 1" gives 1 for a first pick
    // and needs no special case.
    if (!controller || !buff) return 0;
    BuffRuntimeData data;
    return controller->Network_TryGetFirstExistingBuffRuntimeData(buff->BuffID(), data) ? data.Level() : 0;
}

bool AddOneBuffActionSO::IsExecutable(CharacterBuffController* controller, const BuffData* buff) {
    if (!controller || !buff) return false;
    const int32_t next = GetCurrentLevel(controller, buff) + 1;
    // Refuses a buff already at MAX_LEVEL before the controller is asked; below that, the
    // controller has the last word on the next level.
    if (next > MAX_LEVEL) return false;
    return controller->Network_CanAddBuff(buff, next, true);
}

bool AddOneBuffActionSO::ValidateBuff(const AgentDataManager& agentDataManager) const {
    const BuffData* buff = Buff();
    if (!buff) return false;
    const BuffData* known = agentDataManager.GetBuffDataByID(buff->BuffID());
    // The ID of the buff found is compared as well, so an entry that carries another ID counts as
    // unknown.
    if (known && known->BuffID() == buff->BuffID()) return true;
    Logger::LogWarning("Buff '" + buff->assetName + "' is not in DataManager!");
    return false;
}

std::vector<std::string> AddOneBuffActionSO::OnValidate() const {
    // The base has already logged its own problems, so only the one added here is logged below.
    std::vector<std::string> problems = RoguelikeActionSO::OnValidate();
    if (_buff.empty()) {
        problems.push_back("_buff is not set!");
        Logger::LogError(AssetName() + ": _buff is not set!");
    }
    return problems;
}

bool AddOneBuffActionSO::Server_IsActionExecutable(const IRoguelikeActionContext& context) const {
    // Neither value is checked here because IsExecutable turns a null controller or buff into
    // false.
    return IsExecutable(BuffControllerOf(context), Buff());
}

loom::render::Sprite* AddOneBuffActionSO::Local_GetIcon(const IRoguelikeActionContext&) const {
    return Buff() ? Buff()->BigIcon() : nullptr;
}

std::string AddOneBuffActionSO::Local_GetName(const IRoguelikeActionContext&) const {
    return Buff() ? Buff()->ShortName() : std::string();
}

std::string AddOneBuffActionSO::Local_GetDescription(const IRoguelikeActionContext& context) const {
    const BuffData* buff = Buff();
    if (!buff) return {};
    // The text describes the level the player would gain, not the one held: with level 2 active it
    // is written for level 3.
    const int32_t next = GetCurrentLevel(BuffControllerOf(context), buff) + 1;
    return EffectUtility::ParseBuffDescription(*buff, buff->ShortDescription(), next);
}

void AddOneBuffActionSO::Server_ExecuteAction(const IRoguelikeActionContext& context) const {
    CharacterBuffController* controller = BuffControllerOf(context);
    const BuffData* buff = Buff();
    if (!controller || !buff) return;
    // The level is read again at this moment, not remembered from the time of the offer. MAX_LEVEL
    // is tested in IsExecutable and not here, so that check has to come first.
    controller->Network_TryAddBuff(buff, GetCurrentLevel(controller, buff) + 1);
}

void AddOneBuffActionSO::Server_OnRestartQuest(const IRoguelikeActionContext& context) const {
    CharacterBuffController* controller = BuffControllerOf(context);
    // Asks for the removal of the buff as such, not for a level one lower.
    if (controller && Buff()) controller->Network_TryRemoveBuff(*Buff());
}

// ---- ore heal

bool HealOreActionSO::Server_IsActionExecutable(const IRoguelikeActionContext&) const {
    GetTowerHealthPercentageEvent request;
    Publish(request);
    // One tower below the threshold is enough, and a tower exactly at it does not count. If nobody
    // answers the request the list stays empty and the heal is not offered.
    for (float health : request.TowerHealthPercentages)
        if (health < _decreasedOreHealthPercentageToTriggerAction) return true;
    return false;
}

loom::render::Sprite* HealOreActionSO::Local_GetIcon(const IRoguelikeActionContext&) const {
    return _icon.Get();
}
std::string HealOreActionSO::Local_GetName(const IRoguelikeActionContext&) const {
    return _actionName.GetLocalizedString();
}
std::string HealOreActionSO::Local_GetDescription(const IRoguelikeActionContext&) const {
    // Shows the same fraction that Server_ExecuteAction sends: a value of 0.25 reads as 25 in the
    // text.
    return _description.GetLocalizedString(Percent(_healPercentage));
}
void HealOreActionSO::Server_ExecuteAction(const IRoguelikeActionContext&) const {
    Publish(HealTowerEvent(_healPercentage));
}

// ---- experience gain

namespace {
int32_t ExpGainStep(const IRoguelikeActionContext& context) {
    // Without a state the step is 0, the same as for a player who has not taken this action yet.
    return context.RoguelikeState() ? context.RoguelikeState()->ExpGainActionLevel() : 0;
}
}  // namespace

bool IncreaseEXPGainActionSO::Server_IsActionExecutable(const IRoguelikeActionContext& context) const {
    const int32_t k = ExpGainStep(context);
    // The step is an index into the multipliers: with three entries, steps 0 to 2 can be offered,
    // and at step 3 the action is used up.
    return k >= 0 && k < static_cast<int32_t>(_expGainMultiplier.size());
}
loom::render::Sprite* IncreaseEXPGainActionSO::Local_GetIcon(const IRoguelikeActionContext&) const {
    return _icon.Get();
}
std::string IncreaseEXPGainActionSO::Local_GetName(const IRoguelikeActionContext&) const {
    return _actionName.GetLocalizedString();
}
std::string IncreaseEXPGainActionSO::Local_GetDescription(const IRoguelikeActionContext& context) const {
    const int32_t k = ExpGainStep(context);
    // The same bounds as in Server_IsActionExecutable, repeated because the text can be asked for
    // on its own and the index must be valid.
    if (k < 0 || k >= static_cast<int32_t>(_expGainMultiplier.size())) return {};
    return _description.GetLocalizedString(Percent(_expGainMultiplier[static_cast<size_t>(k)]));
}
void IncreaseEXPGainActionSO::Server_ExecuteAction(const IRoguelikeActionContext& context) const {
    const int32_t k = ExpGainStep(context);
    if (k < 0 || k >= static_cast<int32_t>(_expGainMultiplier.size())) return;
    // Sends the multiplier of the current step and does not advance the step itself. Text and
    // effect read the same entry, so they agree as long as the step has not changed in between.
    Publish(ServerIncreaseEXPGainLevelEvent(_expGainMultiplier[static_cast<size_t>(k)]));
}

// ---- weapon upgrades

bool UpgradePrimaryWeaponActionSO::Server_IsActionExecutable(const IRoguelikeActionContext& context) const {
    RoguelikeWeaponState* state = context.WeaponState();
    const std::optional<uint16_t> weapon = state ? state->PrimaryWeaponID() : std::nullopt;
    // Tests whether the optional holds an ID, not whether the ID is nonzero: a weapon with ID 0
    // counts as present.
    return weapon && UpgradeWeaponActionUtilities::Server_IsActionExecutable(*weapon);
}
void UpgradePrimaryWeaponActionSO::Server_OnBeforeSelection(const IRoguelikeActionContext& context) const {
    // Has the weapon state choose the next buff ahead of the selection. The description reads
    // NextPrimaryWeaponBuff, so this has to run before the text is shown.
    if (RoguelikeWeaponState* state = context.WeaponState()) state->Server_SelectNextPrimaryWeaponBuff();
}
loom::render::Sprite* UpgradePrimaryWeaponActionSO::Local_GetIcon(
    const IRoguelikeActionContext& context) const {
    RoguelikeWeaponState* state = context.WeaponState();
    const std::optional<uint16_t> weapon = state ? state->PrimaryWeaponID() : std::nullopt;
    return weapon ? UpgradeWeaponActionUtilities::Local_GetIcon(*weapon) : nullptr;
}
std::string UpgradePrimaryWeaponActionSO::Local_GetName(const IRoguelikeActionContext& context) const {
    RoguelikeWeaponState* state = context.WeaponState();
    if (!state) return {};
    // The 0 for a missing weapon has no effect: the utility ignores the weapon ID for the name and
    // for the description.
    return UpgradeWeaponActionUtilities::Local_GetName(state->PrimaryWeaponID().value_or(0),
                                                       state->CurrentPrimaryWeaponUpgradeLevel(),
                                                       state->NextPrimaryWeaponBuff());
}
std::string UpgradePrimaryWeaponActionSO::Local_GetDescription(const IRoguelikeActionContext& context) const {
    RoguelikeWeaponState* state = context.WeaponState();
    if (!state) return {};
    return UpgradeWeaponActionUtilities::Local_GetDescription(state->PrimaryWeaponID().value_or(0),
                                                              state->CurrentPrimaryWeaponUpgradeLevel(),
                                                              state->NextPrimaryWeaponBuff());
}
void UpgradePrimaryWeaponActionSO::Server_ExecuteAction(const IRoguelikeActionContext& context) const {
    // Level and buff are both changed by the weapon state in one call, so this action never has to
    // keep them in step.
    if (RoguelikeWeaponState* state = context.WeaponState())
        state->Server_LevelUpPrimaryWeaponAndAddNextBuff();
}

// The secondary weapon's action follows the primary's method for method and differs only in the
// members of the weapon state it uses; a change to one usually belongs in the other.
bool UpgradeSecondaryWeaponActionSO::Server_IsActionExecutable(const IRoguelikeActionContext& context) const {
    RoguelikeWeaponState* state = context.WeaponState();
    const std::optional<uint16_t> weapon = state ? state->SecondaryWeaponID() : std::nullopt;
    return weapon && UpgradeWeaponActionUtilities::Server_IsActionExecutable(*weapon);
}
void UpgradeSecondaryWeaponActionSO::Server_OnBeforeSelection(const IRoguelikeActionContext& context) const {
    // As with the primary weapon, this must precede the description, which reads
    // NextSecondaryWeaponBuff.
    if (RoguelikeWeaponState* state = context.WeaponState()) state->Server_SelectNextSecondaryWeaponBuff();
}
loom::render::Sprite* UpgradeSecondaryWeaponActionSO::Local_GetIcon(
    const IRoguelikeActionContext& context) const {
    RoguelikeWeaponState* state = context.WeaponState();
    const std::optional<uint16_t> weapon = state ? state->SecondaryWeaponID() : std::nullopt;
    // No weapon means no icon; the ID is passed on only when the optional holds one.
    return weapon ? UpgradeWeaponActionUtilities::Local_GetIcon(*weapon) : nullptr;
}
std::string UpgradeSecondaryWeaponActionSO::Local_GetName(const IRoguelikeActionContext& context) const {
    RoguelikeWeaponState* state = context.WeaponState();
    if (!state) return {};
    return UpgradeWeaponActionUtilities::Local_GetName(state->SecondaryWeaponID().value_or(0),
                                                       state->CurrentSecondaryWeaponUpgradeLevel(),
                                                       state->NextSecondaryWeaponBuff());
}
std::string UpgradeSecondaryWeaponActionSO::Local_GetDescription(
    const IRoguelikeActionContext& context) const {
    RoguelikeWeaponState* state = context.WeaponState();
    if (!state) return {};
    return UpgradeWeaponActionUtilities::Local_GetDescription(state->SecondaryWeaponID().value_or(0),
                                                              state->CurrentSecondaryWeaponUpgradeLevel(),
                                                              state->NextSecondaryWeaponBuff());
}
void UpgradeSecondaryWeaponActionSO::Server_ExecuteAction(const IRoguelikeActionContext& context) const {
    if (RoguelikeWeaponState* state = context.WeaponState())
        state->Server_LevelUpSecondaryWeaponAndAddNextBuff();
}

bool UpgradeWeaponActionUtilities::Server_IsActionExecutable(uint16_t weaponID) {
    const AgentDataManager* data = AgentDataManager::Instance();
    const Weapons::BaseWeaponSO* weapon =
        data ? Weapons::BaseWeaponSO::From(data->GetBaseWeaponSO(weaponID)) : nullptr;
    if (!weapon) return false;
    // A weapon without buffs has nothing to gain from an upgrade, so it is refused, with an error
    // in the log because its data is incomplete.
    if (!weapon->AvailableBuffs().empty()) return true;
    Logger::LogError("Weapon '" + weapon->assetName + "' AvailableBuffs.Count <= 0!");
    return false;
}

loom::render::Sprite* UpgradeWeaponActionUtilities::Local_GetIcon(uint16_t weaponID) {
    const AgentDataManager* data = AgentDataManager::Instance();
    const Weapons::BaseWeaponSO* weapon =
        data ? Weapons::BaseWeaponSO::From(data->GetBaseWeaponSO(weaponID)) : nullptr;
    const auto* display = weapon ? weapon->DefaultDisplayAssetSO() : nullptr;
    // The icon is reached through weapon, display asset and icon reference; a gap at any of these
    // gives null, and an empty reference is never resolved.
    if (!display || display->GetWeaponDisplayAsset().Icon.empty()) return nullptr;
    return AssetRef<loom::render::Sprite>(display->GetWeaponDisplayAsset().Icon).Get();
}

std::string UpgradeWeaponActionUtilities::Local_GetName(uint16_t, int32_t currentUpgradeLevel, int32_t) {
    const loom::localization::LocalizedString text{LOCALIZATION_TABLE, "UpgradePrimaryWeaponName"};
    // Names the level the upgrade leads to: a weapon at level 0 is shown with 1.
    return text.GetLocalizedString(currentUpgradeLevel + 1);
}

std::string UpgradeWeaponActionUtilities::Local_GetDescription(uint16_t, int32_t, int32_t buffID) {
    const AgentDataManager* data = AgentDataManager::Instance();
    // IDs are one byte wide, so the range is checked before the cast: 256 would otherwise turn
    // into 0 and describe a different buff. A negative value gives an empty text.
    if (!data || buffID < 0 || buffID > 255) return {};
    const BuffData* buff = data->GetBuffDataByID(static_cast<uint8_t>(buffID));
    if (!buff) return {};
    // The buff is described at level 1, whatever the weapon's upgrade level is.
    return EffectUtility::ParseBuffDescription(*buff, buff->Description(), 1);
}

void RegisterRoguelikeTypes() {
    // The initialiser of a local static runs once, even with several threads calling, so repeated
    // calls register nothing twice. A new action or component type of this mode needs its line in
    // here.
    static const bool registered = [] {
        auto& types = loom::content::AssetTypes::Instance();
        types.RegisterCast<RoguelikeActionSO>();
        types.RegisterDataAsset<AddOneBuffActionSO>("AddOneBuffActionSO");
        types.RegisterDataAsset<HealOreActionSO>("HealOreActionSO");
        types.RegisterDataAsset<IncreaseEXPGainActionSO>("IncreaseEXPGainActionSO");
        types.RegisterDataAsset<UpgradePrimaryWeaponActionSO>("UpgradePrimaryWeaponActionSO");
        types.RegisterDataAsset<UpgradeSecondaryWeaponActionSO>("UpgradeSecondaryWeaponActionSO");
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<RoguelikeManager>();
        components.Register<RoguelikeState>();
        components.Register<RoguelikePlayerState>();
        components.Register<RoguelikeWeaponState>();
        components.Register<RoguelikeExpShard>();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::RoguelikeMode
