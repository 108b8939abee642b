/*
 * Carries one player's level-up choice between the state authority and that player's peer, and
 * keeps the executed choices so that a quest restart can undo them. An offer opened on the
 * authority is recorded there, sent by RPC, shown as a panel and answered by a second RPC, which
 * is checked against the record before the action runs. An accepted answer is then reported to the
 * manager so that the round can move on. OnBeforeSpawned has to fill the networked references
 * before Spawned, which builds the action context from them.
 */
#include "campaigns/roguelike/RoguelikePlayerState.h"

#include <algorithm>

#include "agents/Agent.h"
#include "campaigns/roguelike/RoguelikeManager.h"
#include "campaigns/roguelike/RoguelikeWeaponState.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::RoguelikeMode {

using loom::net::PlayerRef;

void RoguelikePlayerState::OnBeforeSpawned(RoguelikeManager* roguelikeManager, Agents::Agent* playerAgent,
                                           RoguelikeMode::RoguelikeState* roguelikeState) {
    _network_playerAgent = loom::net::NetworkBehaviourRef<Agents::Agent>(playerAgent);
    _network_roguelikeManager = loom::net::NetworkBehaviourRef<RoguelikeManager>(roguelikeManager);
    _network_roguelikeState = loom::net::NetworkBehaviourRef<RoguelikeMode::RoguelikeState>(roguelikeState);
    if (!_weaponState) _weaponState = gameObject()->GetComponent<RoguelikeWeaponState>();
    if (_weaponState) _weaponState->OnBeforeSpawned(playerAgent);
}

Agents::Agent* RoguelikePlayerState::PlayerAgent() const {
    Agents::Agent* agent = nullptr;
    return runner() && runner()->TryFindBehaviour(_network_playerAgent.Get(), agent) ? agent : nullptr;
}

RoguelikeManager* RoguelikePlayerState::Manager() const {
    RoguelikeManager* manager = nullptr;
    return runner() && runner()->TryFindBehaviour(_network_roguelikeManager.Get(), manager) ? manager
                                                                                            : nullptr;
}

// The context exists from Spawned on, so this must not be called earlier: it dereferences the
// pointer without a check.
const IRoguelikeActionContext& RoguelikePlayerState::ActionContext() const {
    return *_local_actionContext;
}

void RoguelikePlayerState::Spawned() {
    if (!_weaponState) _weaponState = gameObject()->GetComponent<RoguelikeWeaponState>();
    if (!_weaponState) Logger::LogError("RoguelikePlayerState: _weaponState is not set!");
    RoguelikeMode::RoguelikeState* shared = nullptr;
    if (runner()) runner()->TryFindBehaviour(_network_roguelikeState.Get(), shared);
    // The three pointers are resolved once here and kept for the life of the context, unlike
    // PlayerAgent() and Manager(), which look their object up on each call.
    _local_actionContext = std::make_unique<RoguelikeActionContext>(PlayerAgent(), _weaponState, shared);
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance())
        _tokenList.push_back(hub->Subscribe<RestartQuestEvent>([this] { OnRestartQuest(); }));
}

void RoguelikePlayerState::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

void RoguelikePlayerState::Server_OpenChoice(const std::vector<uint8_t>& actionIDs) {
    if (!HasStateAuthority()) return;
    // Recorded before anything is sent, because OnPlayerSelectActionOption accepts an answer only
    // if its id is in this list.
    _server_offeredActionIDs = actionIDs;
    _server_choiceOpen = true;
    const PlayerRef player = object()->inputAuthority();
    if (actionIDs.empty()) {
        // Nothing this player could take: it does not hold the round.
        Server_CloseChoice();
        if (RoguelikeManager* manager = Manager()) manager->Server_OnPlayerSelectedOption(player);
        return;
    }
    // Resimulated ticks run the same code again; without this guard the offer would be sent once
    // more for each replay.
    if (!runner()->isResimulation()) RPC_EnterActionSelection(actionIDs);
}

void RoguelikePlayerState::Server_CloseChoice() {
    _server_choiceOpen = false;
    _server_offeredActionIDs.clear();
}

void RoguelikePlayerState::OnEnterActionSelection(const std::vector<uint8_t>& actionIDs) {
    MessageHubSingleton* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    hub->Publish(LocalPauseGameEvent{true, EPauseSource::WaveEvent});
    RoguelikeManager* manager = Manager();
    ShowBuffOptionsEvent show;
    for (uint8_t id : actionIDs) {
        // An id this peer's pools do not hold cannot be shown; it is left out.
        const RoguelikeActionSO* action = manager ? manager->Local_GetActionSOFromActionID(id) : nullptr;
        if (!action) continue;
        show.BuffOptionPropsList.emplace_back(
            action->Local_GetIcon(ActionContext()), action->Local_GetName(ActionContext()),
            action->Local_GetDescription(ActionContext()), action->ActionID());
    }
    // The panel holds on to the callback and may outlive this object, so it captures a handle that
    // is tested on the click instead of a bare this.
    const loom::Handle<RoguelikePlayerState> self(this);
    show.OnClickCallback = [self](uint8_t option) {
        if (self) self->Local_OnSelectActionOption(option);
    };
    hub->Publish(show);
}

void RoguelikePlayerState::Local_OnSelectActionOption(uint8_t actionID) {
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) hub->Publish(HideBuffOptionsEvent{});
    if (runner() && !runner()->isResimulation()) RPC_OnPlayerSelectActionOption(actionID);
}

// Checks the sender, then the open choice, then the offered ids. A refused answer is logged and
// returns before Server_CloseChoice, so an open choice stays open and a valid answer can still
// follow.
void RoguelikePlayerState::OnPlayerSelectActionOption(const loom::net::RpcInfo& info, uint8_t actionID) {
    // For a call invoked on this same peer the local player is compared instead of info.source, so
    // a host can choose for its own player.
    const PlayerRef owner = object()->inputAuthority();
    // Only this state's own player chooses, once, one of the ids it was offered.
    const bool fromOwner = info.isInvokeLocal ? runner()->localPlayer() == owner : info.source == owner;
    if (!fromOwner) {
        Logger::LogError(
            loom::Format("RoguelikePlayerState.RPC_OnPlayerSelectActionOption: {0} may not choose for {1}",
                         info.source.ToString(), owner.ToString()));
        return;
    }
    if (!_server_choiceOpen) {
        Logger::LogError("RoguelikePlayerState.RPC_OnPlayerSelectActionOption: no choice is open for " +
                         owner.ToString());
        return;
    }
    if (std::find(_server_offeredActionIDs.begin(), _server_offeredActionIDs.end(), actionID) ==
        _server_offeredActionIDs.end()) {
        Logger::LogError(
            loom::Format("RoguelikePlayerState.RPC_OnPlayerSelectActionOption: {0} was not offered to {1}",
                         static_cast<int>(actionID), owner.ToString()));
        return;
    }
    // Closed before the action runs, so a repeated click finds no open choice and cannot execute a
    // second action from one offer.
    Server_CloseChoice();
    RoguelikeManager* manager = Manager();
    const RoguelikeActionSO* action = manager ? manager->Local_GetActionSOFromActionID(actionID) : nullptr;
    if (action) {
        // With 64 entries recorded, a 65th choice is logged and skipped, yet it still counts as
        // made in the report below.
        if (_network_executedActionIDs.Count() >= MAX_ACTION_HISTORY) {
            // Not recordable means not undoable at a restart: not executed.
            Logger::LogError(
                loom::Format("RoguelikePlayerState.RPC_OnPlayerSelectActionOption: the history of {0} is "
                             "full ({1}); action {2} "
                             "is not executed!",
                             owner.ToString(), MAX_ACTION_HISTORY, static_cast<int>(actionID)));
        } else {
            action->Server_ExecuteAction(ActionContext());
            // Each execution adds its own entry, so an action taken twice is listed twice and
            // OnRestartQuest calls its undo twice.
            _network_executedActionIDs.Add(actionID);
        }
    }
    // Reported even when no action was found or the history was full, because otherwise the round
    // would keep waiting for this player.
    if (manager) manager->Server_OnPlayerSelectedOption(owner);
}

// Undoes the recorded actions in the order they were taken, then drops any open choice and resets
// the weapon state. The history must be cleared after the loop, as it is the sole record of what
// to undo.
void RoguelikePlayerState::OnRestartQuest() {
    RoguelikeManager* manager = Manager();
    for (uint8_t id : _network_executedActionIDs.ToVector())
        if (const RoguelikeActionSO* action = manager ? manager->Local_GetActionSOFromActionID(id) : nullptr)
            action->Server_OnRestartQuest(ActionContext());
    if (HasStateAuthority()) _network_executedActionIDs.Clear();
    Server_CloseChoice();
    if (_weaponState) _weaponState->OnRestartQuest();
}

}  // namespace Quillmoor::RoguelikeMode
