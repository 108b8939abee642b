/*
 * Runs one player's weapon selections and tracks the upgrade level and next buff of the primary
 * and secondary weapon. When a selection starts, the state authority draws an offer, records it
 * and sends it to the player's peer, which shows it and sends back a choice. The authority checks
 * that choice against the recorded offer, equips from the record, and ends the selection once
 * every player in the session has chosen. The number of selections so far decides which slots are
 * open, and the panel and the authority's check apply the same rule. Buff id 0 stands for no buff
 * throughout.
 */
#include "campaigns/roguelike/RoguelikeWeaponState.h"

#include <algorithm>

#include "agents/Agent.h"
#include "agents/player/PlayerManager.h"
#include "agents/records/PlayerStateNetworkData.h"
#include "campaigns/roguelike/RoguelikeActions.h"
#include "combat/buffs/BuffRecords.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/buffs/IWeaponToggles.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/instances/WeaponInstances.h"
#include "weapons/services/WeaponToggleService.h"

namespace Quillmoor::RoguelikeMode {

using loom::net::PlayerRef;

namespace {

const Weapons::BaseWeaponSO* WeaponDefinition(uint16_t weaponID) {
    const AgentDataManager* data = AgentDataManager::Instance();
    return data ? Weapons::BaseWeaponSO::From(data->GetBaseWeaponSO(weaponID)) : nullptr;
}
// Falls back to the number, so a log line still identifies a weapon whose definition could not be
// found.
std::string WeaponName(const Weapons::BaseWeaponSO* weapon, uint16_t weaponID) {
    return weapon ? weapon->assetName : std::to_string(weaponID);
}
}  // namespace

// Called from RoguelikePlayerState::OnBeforeSpawned, ahead of Spawned, which already needs the
// agent reference to reach the weapon controller. Level 0 means no upgrade yet, and id 0 means no
// next buff has been drawn.
void RoguelikeWeaponState::OnBeforeSpawned(Agents::Agent* playerAgent) {
    _network_playerAgent = loom::net::NetworkBehaviourRef<Agents::Agent>(playerAgent);
    _network_currentPrimaryWeaponUpgradeLevel = 0;
    _network_currentSecondaryWeaponUpgradeLevel = 0;
    _network_nextPrimaryWeaponBuffID = 0;
    _network_nextSecondaryWeaponBuffID = 0;
}

// Resolves the networked reference on each call and gives null when there is no runner or the
// agent is not found, so callers have to test the result.
Agents::Agent* RoguelikeWeaponState::PlayerAgent() const {
    Agents::Agent* agent = nullptr;
    return runner() && runner()->TryFindBehaviour(_network_playerAgent.Get(), agent) ? agent : nullptr;
}

Weapons::AgentWeaponController* RoguelikeWeaponState::WeaponController() const {
    Agents::Agent* agent = PlayerAgent();
    return agent ? agent->gameObject()->GetComponent<Weapons::AgentWeaponController>() : nullptr;
}

std::optional<uint16_t> RoguelikeWeaponState::PrimaryWeaponID() const {
    Weapons::AgentWeaponController* controller = WeaponController();
    return controller ? controller->Network_PrimaryWeaponID() : std::nullopt;
}

// The has-weapon flag is asked first, so an id is passed on only while the controller reports a
// secondary weapon. An empty result covers both a missing controller and an empty slot.
std::optional<uint16_t> RoguelikeWeaponState::SecondaryWeaponID() const {
    Weapons::AgentWeaponController* controller = WeaponController();
    if (!controller || !controller->Network_HasAugmentSkillWeapon()) return std::nullopt;
    return controller->Network_AugmentSkillWeaponID();
}

// Starts with the active weapon switched off; Server_OnPlayerSelectedWeaponOption switches it back
// on once a choice is accepted. The selection count starts at 0, so the first selection is number
// 1.
void RoguelikeWeaponState::Spawned() {
    Network_TryToggleActiveWeapon(false);
    SelectedOptionPlayers->clear();
    _server_offer.reset();
    _local_enterWeaponSelectionCount = 0;
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) {
        _tokenList.push_back(hub->Subscribe<EnterWeaponSelectionEvent>(
            [this](const EnterWeaponSelectionEvent& e) { OnEnterWeaponSelection(e); }));
        // A departure can leave a group in which everyone remaining has already chosen. No further
        // choice would arrive to end the selection then, so the check is repeated here.
        _tokenList.push_back(hub->Subscribe<MessageHubEvents::PlayerManager_PlayerLeftEvent>([this] {
            if (HasStateAuthority()) Server_TryEndWeaponSelection();
        }));
    }
}

void RoguelikeWeaponState::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    SelectedOptionPlayers->clear();
    _server_offer.reset();
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

// The active weapon is off through source 0 of its disable store.
void RoguelikeWeaponState::Network_TryToggleActiveWeapon(bool isEnabled) {
    Weapons::AgentWeaponController* controller = WeaponController();
    Weapons::AgentWeaponServices* services = controller ? controller->Services() : nullptr;
    Weapons::Service::WeaponToggleService* toggle = services ? services->Toggle() : nullptr;
    if (!toggle) return;
    if (isEnabled)
        toggle->Network_RemoveToggleSource(EWeaponToggleTarget::ActiveWeaponDisable, WEAPON_DISABLE_SOURCE);
    else
        toggle->Network_AddToggleSource(EWeaponToggleTarget::ActiveWeaponDisable, WEAPON_DISABLE_SOURCE);
}

// Reports false when the toggle service cannot be reached, so false does not prove that the weapon
// is enabled. It asks for the overall state, which sources other than this class's own may also
// affect.
bool RoguelikeWeaponState::IsActiveWeaponSwitchedOff() const {
    Weapons::AgentWeaponController* controller = WeaponController();
    Weapons::AgentWeaponServices* services = controller ? controller->Services() : nullptr;
    Weapons::Service::WeaponToggleService* toggle = services ? services->Toggle() : nullptr;
    return toggle && !toggle->Network_IsActiveWeaponEnabled();
}

// Draws at random among the weapon's buffs that AddOneBuffActionSO::IsExecutable accepts for this
// player's buff controller. The fallback buff's id is returned when the weapon lists no buffs or
// none of them qualifies, and 0 when no fallback is set either.
uint8_t RoguelikeWeaponState::SelectNextWeaponBuff(uint16_t weaponID) const {
    const BuffData* fallbackBuff = _fallbackWeaponBuff.Get();
    const uint8_t fallback = fallbackBuff ? fallbackBuff->BuffID() : 0;
    const Weapons::BaseWeaponSO* weapon = WeaponDefinition(weaponID);
    const std::vector<BuffData*> available = weapon ? weapon->AvailableBuffs() : std::vector<BuffData*>{};
    // An unknown weapon also arrives here with an empty list, so the error covers both cases; the
    // log then shows the bare id instead of a name.
    if (available.empty()) {
        Logger::LogError("SelectNextWeaponBuff: " + WeaponName(weapon, weaponID) +
                         " does not have any available buffs!");
        return fallback;
    }
    Agents::Agent* agent = PlayerAgent();
    CharacterBuffController* buffs =
        agent ? agent->gameObject()->GetComponent<CharacterBuffController>() : nullptr;
    std::vector<BuffData*> candidates;
    for (BuffData* buff : available)
        if (buff && AddOneBuffActionSO::IsExecutable(buffs, buff)) candidates.push_back(buff);
    if (candidates.empty()) return fallback;
    const int index = loom::Random::Range(0, static_cast<int>(candidates.size()));
    const uint8_t id = candidates[static_cast<size_t>(index)]->BuffID();
    Logger::Log(loom::Format(
        "SelectNextWeaponBuff: randomIndex: {0}, availableBuffs.Count: {1}, nextWeaponBuffID: {2}, "
        "weapon: {3}",
        index, candidates.size(), static_cast<int>(id), WeaponName(weapon, weaponID)));
    return id;
}

// Stores the drawn id for a later Server_LevelUpPrimaryWeaponAndAddNextBuff. Without a primary
// weapon the previous id is left as it was.
void RoguelikeWeaponState::Server_SelectNextPrimaryWeaponBuff() {
    if (const std::optional<uint16_t> weapon = PrimaryWeaponID())
        _network_nextPrimaryWeaponBuffID = SelectNextWeaponBuff(*weapon);
}

void RoguelikeWeaponState::Server_SelectNextSecondaryWeaponBuff() {
    const std::optional<uint16_t> weapon = SecondaryWeaponID();
    if (!weapon) {
        Logger::LogError(
            "RoguelikeWeaponState.Server_SelectNextSecondaryWeaponBuff: Player does not have secondary "
            "weapon! This shouldnt be called!");
        return;
    }
    _network_nextSecondaryWeaponBuffID = SelectNextWeaponBuff(*weapon);
}

// Adds the buff to the instance currently in the given slot, so a new weapon has to be equipped
// before its buffs are added. Id 0 is ignored, which lets callers pass padded lists and undrawn
// ids without checking them first.
void RoguelikeWeaponState::AddWeaponBuff(bool primary, uint8_t buffID) {
    if (buffID == 0) return;
    Weapons::AgentWeaponController* controller = WeaponController();
    Weapons::AgentWeaponServices* services = controller ? controller->Services() : nullptr;
    Weapons::Service::WeaponInstanceService* instances = services ? services->WeaponInstances() : nullptr;
    if (!instances) return;
    const uint16_t instanceID = primary ? controller->Network_PrimaryWeaponInstanceID()
                                        : controller->Network_AugmentSkillWeaponInstanceID();
    Weapons::Service::WeaponInstanceHelper* helper = nullptr;
    if (instances->Network_TryGetWeaponInstance(instanceID, helper) && helper)
        helper->Network_TryAddNewWeaponBuff(buffID);
}

// Applies the id drawn earlier by Server_SelectNextPrimaryWeaponBuff and does not draw a new one.
// The level goes up by one even if that id is 0 and no buff is added.
void RoguelikeWeaponState::Server_LevelUpPrimaryWeaponAndAddNextBuff() {
    _network_currentPrimaryWeaponUpgradeLevel = _network_currentPrimaryWeaponUpgradeLevel.Get() + 1;
    AddWeaponBuff(true, _network_nextPrimaryWeaponBuffID.Get());
}

void RoguelikeWeaponState::Server_LevelUpSecondaryWeaponAndAddNextBuff() {
    _network_currentSecondaryWeaponUpgradeLevel = _network_currentSecondaryWeaponUpgradeLevel.Get() + 1;
    AddWeaponBuff(false, _network_nextSecondaryWeaponBuffID.Get());
}

namespace {
// Clears the weapon instance now in the slot, so it has to run before a replacement is equipped.
// For the secondary slot the has-weapon flag is checked first, as there may be no instance to look
// up.
void ClearWeaponBuffs(Weapons::AgentWeaponController* controller, bool primary) {
    Weapons::AgentWeaponServices* services = controller ? controller->Services() : nullptr;
    Weapons::Service::WeaponInstanceService* instances = services ? services->WeaponInstances() : nullptr;
    if (!instances) return;
    if (!primary && !controller->Network_HasAugmentSkillWeapon()) return;
    const uint16_t instanceID = primary ? controller->Network_PrimaryWeaponInstanceID()
                                        : controller->Network_AugmentSkillWeaponInstanceID();
    Weapons::Service::WeaponInstanceHelper* helper = nullptr;
    if (instances->Network_TryGetWeaponInstance(instanceID, helper) && helper)
        helper->Network_TryRemoveAndClearAllWeaponBuffs();
}
}  // namespace

// Only the state authority writes the networked level, whereas the buff clearing is requested on
// whichever peer calls this. OnTryEquip uses it before a swap and OnRestartQuest for a full reset.
void RoguelikeWeaponState::Network_ResetPrimaryWeaponLevelAndRemoveExistingBuffs() {
    if (HasStateAuthority()) _network_currentPrimaryWeaponUpgradeLevel = 0;
    Logger::Log(loom::Format(
        "RoguelikePlayerState.Network_ResetPrimaryWeaponLevelAndRemoveExistingBuffs: reset current "
        "weapon upgrade level to {0}",
        _network_currentPrimaryWeaponUpgradeLevel.Get()));
    ClearWeaponBuffs(WeaponController(), true);
}

void RoguelikeWeaponState::Network_ResetSecondaryWeaponLevelAndRemoveExistingBuffs() {
    if (HasStateAuthority()) _network_currentSecondaryWeaponUpgradeLevel = 0;
    Logger::Log(
        loom::Format("RoguelikePlayerState.Network_ResetSecondaryWeaponLevelAndRemoveExistingBuffs: reset "
                     "current weapon upgrade level to {0}",
                     _network_currentSecondaryWeaponUpgradeLevel.Get()));
    ClearWeaponBuffs(WeaponController(), false);
}

// Called from RoguelikePlayerState::OnRestartQuest after the recorded actions are undone. It
// returns to the state set up by Spawned, including the switched-off weapon, and puts levels and
// next buff ids back to 0. With the count at 0, the next selection offers the primary slot first
// again.
void RoguelikeWeaponState::OnRestartQuest() {
    SelectedOptionPlayers->clear();
    _server_offer.reset();
    _local_enterWeaponSelectionCount = 0;
    Network_ResetPrimaryWeaponLevelAndRemoveExistingBuffs();
    if (HasStateAuthority()) _network_nextPrimaryWeaponBuffID = 0;
    Network_ResetSecondaryWeaponLevelAndRemoveExistingBuffs();
    if (HasStateAuthority()) _network_nextSecondaryWeaponBuffID = 0;
    Network_TryToggleActiveWeapon(false);
}

// Every peer counts its selections; the state authority alone draws and
// records each player's offer and sends it to that player's peer, which
// shows it. A peer never shows options of its own drawing.
void RoguelikeWeaponState::OnEnterWeaponSelection(const EnterWeaponSelectionEvent& e) {
    // Counted ahead of the authority check, so the number advances on peers that draw nothing as
    // well.
    ++_local_enterWeaponSelectionCount;
    if (!HasStateAuthority()) return;
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance())
        hub->Publish(ServerPauseGameEvent{true, EPauseSource::WaveEvent});
    const int32_t c = _local_enterWeaponSelectionCount;
    // The higher of the two slot levels sets the offer. With both at 0, weapons are offered at
    // level 1 with no buffs; with levels 1 and 0, at level 2 with two buffs each, as far as
    // MAX_OFFERED_BUFFS allows.
    const int32_t m = std::max(CurrentPrimaryWeaponUpgradeLevel(), CurrentSecondaryWeaponUpgradeLevel());
    const int32_t b = m == 0 ? 0 : std::min(m + 1, MAX_OFFERED_BUFFS);
    Offer offer;
    offer.UpgradeLevel = m + 1;
    offer.SelectionCount = c;
    std::vector<uint8_t> flatBuffs;
    for (const BaseWeaponSO* listed : e.BaseWeaponSOList) {
        const Weapons::BaseWeaponSO* weapon = Weapons::BaseWeaponSO::From(listed);
        // Entries that are not usable weapons are skipped without using up a place, and once the
        // limit is reached the rest of the list is passed over.
        if (!weapon || offer.WeaponIDs.size() >= static_cast<size_t>(MAX_OFFERED_WEAPONS)) continue;
        std::vector<uint8_t> ids;
        for (const BuffData* buff :
             BuffDataListUtilities::GetRandomBuffsFromList(b, weapon->AvailableBuffs()))
            if (buff) ids.push_back(buff->BuffID());
        // The same count for every weapon on the wire; 0 marks no buff.
        ids.resize(static_cast<size_t>(b), 0);
        offer.WeaponIDs.push_back(weapon->BaseWeaponID());
        // Buffs go out as one flat list in weapon order: two weapons with two buffs each give four
        // ids, the first two belonging to the first weapon. The nested copy in the offer keeps the
        // same order as WeaponIDs.
        flatBuffs.insert(flatBuffs.end(), ids.begin(), ids.end());
        offer.BuffIDs.push_back(ids);
    }
    // Recorded before the RPC goes out, because the answer is accepted only against this record.
    _server_offer = offer;
    if (!runner()->isResimulation())
        RPC_EnterWeaponSelection(offer.WeaponIDs, offer.UpgradeLevel, flatBuffs, offer.SelectionCount);
}

// Rebuilds the options from ids alone and shows the panel, reading weapon and buff definitions
// from this peer's own data.
void RoguelikeWeaponState::Local_ShowWeaponOptions(const std::vector<uint16_t>& weaponIDs, int32_t level,
                                                   const std::vector<uint8_t>& buffs,
                                                   int32_t selectionCount) {
    const AgentDataManager* data = AgentDataManager::Instance();
    // Equal shares make the split a plain division: six ids for three weapons are two each, and
    // weapon 1 starts at index 2. The test for an empty list avoids dividing by zero.
    const size_t perWeapon = weaponIDs.empty() ? 0 : buffs.size() / weaponIDs.size();
    ShowWeaponOptionsEvent show;
    _local_shownWeaponIDs = weaponIDs;
    for (size_t i = 0; i < weaponIDs.size(); ++i) {
        std::vector<BuffData*> optionBuffs;
        // Padding zeros and ids without a definition are left out, so an option may show fewer
        // buffs than its share.
        for (size_t k = 0; k < perWeapon; ++k)
            if (const uint8_t id = buffs[i * perWeapon + k]; id != 0 && data)
                if (BuffData* buff = data->GetBuffDataByID(id)) optionBuffs.push_back(buff);
        show.WeaponOptionPropsList.emplace_back(WeaponDefinition(weaponIDs[i]), level,
                                                std::move(optionBuffs));
    }
    const loom::Handle<RoguelikeWeaponState> self(this);
    // Selection 1 opens the primary slot alone, selection 2 the secondary alone, and from
    // selection 3 on both are open and keeping the current weapons is offered. OnTryEquip and
    // OnKeepExistingWeapons test the same numbers, so a change here has to be made there too.
    show.PrimaryWeaponSlotProps.WithIsLocked(selectionCount == 2)
        .WithOnSelectedCallback([self](const UI_WeaponOptionProps& option) {
            if (self) self->Local_ChooseWeapon(true, option);
        });
    // In the first selection the primary slot is shown without the weapon the player already
    // carries; from the second on it shows that weapon and its level.
    if (selectionCount > 1)
        if (const std::optional<uint16_t> primary = PrimaryWeaponID())
            show.PrimaryWeaponSlotProps.WithWeapon(WeaponDefinition(*primary),
                                                   CurrentPrimaryWeaponUpgradeLevel());
    show.SecondaryWeaponSlotProps.WithIsLocked(selectionCount < 2)
        .WithOnSelectedCallback([self](const UI_WeaponOptionProps& option) {
            if (self) self->Local_ChooseWeapon(false, option);
        });
    if (const std::optional<uint16_t> secondary = SecondaryWeaponID())
        show.SecondaryWeaponSlotProps.WithWeapon(WeaponDefinition(*secondary),
                                                 CurrentSecondaryWeaponUpgradeLevel());
    show.ShowKeepExistingWeaponButton = selectionCount > 2;
    show.KeepExistingWeaponsCallback = [self] {
        if (self && self->runner() && !self->runner()->isResimulation()) self->RPC_KeepExistingWeapons();
    };
    show.ShowTutorialWithoutWaiting = false;
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) hub->Publish(show);
}

// Publishes the choice as user properties and sends it to the state authority. The level and buffs
// go along in the call, but OnTryEquip does not read them.
void RoguelikeWeaponState::Local_ChooseWeapon(bool primary, const UI_WeaponOptionProps& option) {
    if (!option.WeaponSO || !runner() || runner()->isResimulation()) return;
    std::vector<uint8_t> buffIDs;
    for (const BuffData* buff : option.Buffs)
        if (buff) buffIDs.push_back(buff->BuffID());
    const uint16_t weaponID = static_cast<uint16_t>(option.WeaponSO->baseWeaponID);
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) {
        const auto& props = Maps::Models::GameContext::SessionProps();
        hub->Publish(
            SetUserPropertyEvent{"last_played_mission", props && props->MissionId ? *props->MissionId : ""});
        hub->Publish(SetUserPropertyEvent{primary ? "last_primary_weapon_id" : "last_secondary_weapon_id",
                                          std::to_string(weaponID)});
    }
    if (primary)
        RPC_TryEquipNewPrimaryWeapon(weaponID, option.UpgradeLevel, buffIDs);
    else
        RPC_TryEquipNewSecondaryWeapon(weaponID, option.UpgradeLevel, buffIDs);
}

// True only if the call came from this object's own player and an offer is recorded, so callers
// may dereference _server_offer right after it. Each of the two failures logs its own error under
// the name given in call.
bool RoguelikeWeaponState::IsFromOwner(const loom::net::RpcInfo& info, const char* call) const {
    const PlayerRef owner = object()->inputAuthority();
    const bool fromOwner = info.isInvokeLocal ? runner()->localPlayer() == owner : info.source == owner;
    if (!fromOwner)
        Logger::LogError(loom::Format("RoguelikeWeaponState.{0}: {1} may not choose for {2}", call,
                                      info.source.ToString(), owner.ToString()));
    else if (!_server_offer)
        Logger::LogError(loom::Format("RoguelikeWeaponState.{0}: no weapon selection is open for {1}", call,
                                      owner.ToString()));
    return fromOwner && _server_offer.has_value();
}

// Equips an offered weapon in an open slot and then counts the player as having chosen. A refused
// call returns with the offer still recorded, so the player can choose again.
void RoguelikeWeaponState::OnTryEquip(const loom::net::RpcInfo& info, bool primary, uint16_t weaponID,
                                      int32_t, const std::vector<uint8_t>&) {
    const char* call = primary ? "RPC_TryEquipNewPrimaryWeapon" : "RPC_TryEquipNewSecondaryWeapon";
    if (!IsFromOwner(info, call)) return;
    const Offer& offer = *_server_offer;
    const bool slotOpen = primary ? offer.SelectionCount != 2 : offer.SelectionCount >= 2;
    const auto found = std::find(offer.WeaponIDs.begin(), offer.WeaponIDs.end(), weaponID);
    if (!slotOpen || found == offer.WeaponIDs.end()) {
        Logger::LogError(
            loom::Format("RoguelikeWeaponState.{0}: weapon {1} in the {2} slot was not offered to {3}", call,
                         weaponID, primary ? "primary" : "secondary", object()->inputAuthority().ToString()));
        return;
    }
    // The level and buffs are the recorded ones, whatever the call says.
    const int32_t level = offer.UpgradeLevel;
    // WeaponIDs and BuffIDs are filled in step, so the position of the weapon also finds its
    // buffs: the third weapon id goes with the third buff list.
    const std::vector<uint8_t> buffs = offer.BuffIDs[static_cast<size_t>(found - offer.WeaponIDs.begin())];
    const std::optional<uint16_t> current = primary ? PrimaryWeaponID() : SecondaryWeaponID();
    Weapons::AgentWeaponController* controller = WeaponController();
    // An empty slot gives an empty optional, which compares unequal to any id, so a first
    // secondary weapon takes this path as well. Picking the weapon already held skips the
    // equipping and goes straight to the report at the end.
    if (current != weaponID && controller) {
        // Has to come before the new weapon is set, because the buffs are cleared on whichever
        // instance the slot holds at that moment. It also sets the level to 0, so the offered
        // level is written afterwards.
        if (primary)
            Network_ResetPrimaryWeaponLevelAndRemoveExistingBuffs();
        else
            Network_ResetSecondaryWeaponLevelAndRemoveExistingBuffs();
        // The gear level belongs to the player's own weapon data and is separate from the offered
        // upgrade level. It is put back to 0 when the lookup fails, so nothing the failed call may
        // have left behind is used.
        uint8_t gearLevel = 0;
        if (Networking::Session::HasInstance())
            for (const auto& [player, roomPlayer] : Networking::Session::Instance()->GetRoomPlayers())
                if (player == object()->inputAuthority() && roomPlayer &&
                    !roomPlayer->GetPlayerStateNetworkData().Network_TryGetMissionWeaponLevel(weaponID,
                                                                                              gearLevel))
                    gearLevel = 0;
        Agents::Agent* agent = PlayerAgent();
        const std::string agentName = agent ? agent->gameObject()->name() : std::string();
        if (primary) {
            Logger::Log(loom::Format(
                "Server_TryEquipNewPrimaryWeapon: Equipping new primary weapon {0}, level {1}, to "
                "player {2}!",
                weaponID, static_cast<int>(gearLevel), agentName));
            controller->Network_SetNewPrimaryWeaponAndMainSkill(weaponID, gearLevel);
            controller->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
            _network_currentPrimaryWeaponUpgradeLevel = level;
        } else {
            Logger::Log(loom::Format(
                "Server_TryEquipNewSecondaryWeapon: Equipping new secondary weapon {0}, level {1}, "
                "to player {2}!",
                weaponID, static_cast<int>(gearLevel), agentName));
            controller->Network_SetNewAugmentSkillWeaponAndAugmentSkill(weaponID, gearLevel);
            controller->Network_SetAugmentSkillWeaponAsDefaultAndActiveWeapon();
            _network_currentSecondaryWeaponUpgradeLevel = level;
        }
        // Runs after the equipping, so that AddWeaponBuff finds the new instance; padding zeros in
        // the list are dropped there.
        for (uint8_t buff : buffs) AddWeaponBuff(primary, buff);
    } else if (!controller) {
        if (primary)
            _network_currentPrimaryWeaponUpgradeLevel = level;
        else
            _network_currentSecondaryWeaponUpgradeLevel = level;
    }
    Server_OnPlayerSelectedWeaponOption(object()->inputAuthority());
}

// Leaves weapons, levels and buffs as they are and just counts the player as having chosen. It is
// accepted from the third selection on, when the panel shows the button for it.
void RoguelikeWeaponState::OnKeepExistingWeapons(const loom::net::RpcInfo& info) {
    if (!IsFromOwner(info, "RPC_KeepExistingWeapons")) return;
    if (_server_offer->SelectionCount <= 2) {
        Logger::LogError("RoguelikeWeaponState.RPC_KeepExistingWeapons: keeping was not offered to " +
                         object()->inputAuthority().ToString());
        return;
    }
    Server_OnPlayerSelectedWeaponOption(object()->inputAuthority());
}

// Common end of both kinds of choice. Dropping the offer makes any further call for this selection
// fail in IsFromOwner, and the search keeps a player from being listed twice.
void RoguelikeWeaponState::Server_OnPlayerSelectedWeaponOption(PlayerRef player) {
    Network_TryToggleActiveWeapon(true);
    _server_offer.reset();
    auto& chosen = SelectedOptionPlayers.Get();
    if (std::find(chosen.begin(), chosen.end(), player) == chosen.end()) chosen.push_back(player);
    Server_TryEndWeaponSelection();
}

void RoguelikeWeaponState::Server_TryEndWeaponSelection() {
    auto& chosen = SelectedOptionPlayers.Get();
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    // An empty list means that no choice is waiting to be completed, so a player leaving between
    // selections does not send a resume or hide a panel.
    if (chosen.empty() || !players) return;
    // Every player still in the session must have chosen.
    for (Agents::Agent* agent : players->GetPlayers())
        if (agent && std::find(chosen.begin(), chosen.end(), agent->inputAuthority()) == chosen.end()) return;
    // Emptied before the resume is published, so the next selection starts with nobody counted and
    // a repeated check returns early.
    chosen.clear();
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance())
        hub->Publish(ServerPauseGameEvent{false, EPauseSource::WaveEvent});
    if (!runner()->isResimulation()) RPC_ExitWeaponsSelection();
}

void RoguelikeWeaponState::OnExitWeaponsSelection() {
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) hub->Publish(HideWeaponOptionsEvent{});
}

}  // namespace Quillmoor::RoguelikeMode
