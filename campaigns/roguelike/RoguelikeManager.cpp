/*
 * Turns experience into level-ups and each level-up into a round of action choices, decided on the
 * state authority. Experience arrives as a hub event, is raised by the bonus RoguelikeState keeps,
 * and is spent against the level table. Levels gained are counted as owed choices, and the phase
 * flag keeps a single round open at a time. A round draws options per player, waits until the
 * players still present have answered, then reopens for the next owed choice or ends the phase.
 * Player states must be spawned after the build step before a round can reach anyone. Restart and
 * despawn drop what is still owed.
 */
#include "campaigns/roguelike/RoguelikeManager.h"

#include <algorithm>
#include <cmath>

#include "agents/Agent.h"
#include "agents/IPlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "campaigns/roguelike/RoguelikePlayerState.h"
#include "campaigns/roguelike/RoguelikeWeaponState.h"
#include "core/data/AgentDataManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "core/settings/ApplicationSettings.h"
#include "core/util/RNG.h"
#include "platform/audio/AudioEngine.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::RoguelikeMode {

using loom::net::PlayerRef;

// ---- RoguelikeState

int32_t RoguelikeState::ToThousandths(float value) {
    // Rounds to nearest instead of truncating, because a float often sits just below its decimal
    // value: 0.29f times 1000 is about 289.99999, which a plain cast would turn into 289, while
    // lround gives 290.
    return static_cast<int32_t>(std::lround(static_cast<double>(value) * 1000.0));
}

void RoguelikeState::SetEXPGainMultiplier(float value) {
    _expGainMultiplierThousandths = ToThousandths(value);
}

void RoguelikeState::Spawned() {
    // Peers without authority never subscribe, so the level and the multiplier are changed by one
    // peer only.
    if (!HasStateAuthority()) return;
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance())
        _tokenList.push_back(hub->Subscribe<ServerIncreaseEXPGainLevelEvent>(
            [this](const ServerIncreaseEXPGainLevelEvent& e) { OnServerIncreaseEXPGainLevelEvent(e); }));
}

// The level counts the events while the multiplier keeps just the latest value: events carrying
// 0.1 and then 0.25 leave the level two higher and the bonus at 0.25, not 0.35.
void RoguelikeState::OnServerIncreaseEXPGainLevelEvent(const ServerIncreaseEXPGainLevelEvent& e) {
    _expGainActionLevel = _expGainActionLevel.Get() + 1;
    SetEXPGainMultiplier(e.EXPGainMultiplier);  // replaces the bonus, never adds to it
}

void RoguelikeState::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    // The values are written only while the networked state still exists and this peer owns it.
    // Unsubscribing below happens regardless, since the handler captures this object and must not
    // outlive it.
    if (hasState && HasStateAuthority()) {
        _expGainActionLevel = 0;
        _expGainMultiplierThousandths = 0;
    }
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

// ---- RoguelikeManager

void RoguelikeManager::Reflect(loom::Fields<RoguelikeManager>& f) {
    f.Add("_levelExp", &RoguelikeManager::_levelExp)
        .Add("_levelUpActionPool1", &RoguelikeManager::_levelUpActionPool1)
        .Add("_levelUpActionPool2", &RoguelikeManager::_levelUpActionPool2)
        .Add("_levelUpActionPool3", &RoguelikeManager::_levelUpActionPool3)
        .Add("_fallbackActionPool", &RoguelikeManager::_fallbackActionPool)
#if QUILLMOOR_DEVELOPMENT_TOOLS
        .Add("_useDebugActionPool", &RoguelikeManager::_useDebugActionPool)
        .Add("_debugActionPool", &RoguelikeManager::_debugActionPool)
#endif
        .Add("_roguelikePlayerStatePrefab", &RoguelikeManager::_roguelikePlayerStatePrefab);
}

// The newest manager constructed becomes the one the static lookup uses.
RoguelikeManager::RoguelikeManager() {
    _instance = this;
}

void RoguelikeManager::OnDestroy() {
    // Clears the pointer only if it still refers to this object, so destroying an older manager
    // late does not wipe out a newer one that has already registered.
    if (_instance.Get() == this) _instance = nullptr;
    NetworkBehaviour::OnDestroy();
}

bool RoguelikeManager::IsServer() const {
    // The spawn test comes first and short-circuits, so authority is not asked of an object that
    // is not spawned.
    return IsSpawned() && HasStateAuthority();
}

// Finds the state whose network object has the player as input authority, the same authority
// OnPostBuildStep spawns it with. On failure playerState is null, the result is false and an error
// is logged, so callers should not use this to probe for players who may be absent.
bool RoguelikeManager::TryGetPlayerState(PlayerRef player, RoguelikePlayerState*& playerState) {
    playerState = nullptr;
    RoguelikeManager* manager = _instance.Get();
    if (!manager) {
        Logger::LogError("RoguelikeManager.TryGetPlayerState: instance is null!");
        return false;
    }
    for (RoguelikePlayerState* state : manager->PlayerStates())
        if (state && state->object() && state->object()->inputAuthority() == player) {
            playerState = state;
            return true;
        }
    Logger::LogError(loom::Format("RoguelikeManager.TryGetPlayerState: Unable to find player state of {0}!",
                                  player.ToString()));
    return false;
}

std::vector<RoguelikePlayerState*> RoguelikeManager::PlayerStates() const {
    std::vector<RoguelikePlayerState*> states;
    if (!IsSpawned() || !runner()) return states;
    for (const auto& ref : _network_roguelikePlayerStateList.ToVector()) {
        RoguelikePlayerState* state = nullptr;
        // A reference that does not resolve becomes a null entry instead of being dropped, so
        // positions match the networked list. Callers must test each entry.
        states.push_back(runner()->TryFindBehaviour(ref, state) ? state : nullptr);
    }
    return states;
}

const RoguelikeActionSO* RoguelikeManager::Local_GetActionSOFromActionID(uint8_t actionID) const {
    // The first match in pool order wins, so two different assets sharing an id would both resolve
    // to the earlier one. The debug pool is searched too, because options drawn from it are also
    // sent as bare ids.
    for (const auto* pool : {
             &_levelUpActionPool1, &_levelUpActionPool2, &_levelUpActionPool3, &_fallbackActionPool
#if QUILLMOOR_DEVELOPMENT_TOOLS
                 ,
                 &_debugActionPool
#endif
         })
        for (const AssetRef<RoguelikeActionSO>& ref : *pool)
            if (const RoguelikeActionSO* action = ref.Get(); action && action->ActionID() == actionID)
                return action;
    Logger::LogError(loom::Format(
        "RoguelikeManager.Local_GetActionSOFromActionID: Cannot find actionSO with actionID {0}!",
        static_cast<int>(actionID)));
    return nullptr;
}

int32_t RoguelikeManager::GetNextLevelExp() const {
    // Besides giving an empty table a defined answer, this keeps the clamp below valid: its upper
    // bound would otherwise be -1, under the lower bound of 0.
    if (_levelExp.empty()) return 0;
    // Level 1 reads entry 0, and levels past the table keep costing its last entry. With {10, 20,
    // 30}, level 2 needs 20, and level 7 clamps index 6 to 2 and needs 30.
    const int32_t index =
        std::clamp(_network_currentLevel.Get() - 1, 0, static_cast<int32_t>(_levelExp.size()) - 1);
    return _levelExp[static_cast<size_t>(index)];
}

// The results are ignored because ValidateBuff logs its own warning. Empty references and other
// kinds of action fail the cast and are skipped.
void RoguelikeManager::ValidateBuffs(const AgentDataManager& agentDataManager) const {
    for (const auto* pool : {
             &_levelUpActionPool1, &_levelUpActionPool2, &_levelUpActionPool3, &_fallbackActionPool
#if QUILLMOOR_DEVELOPMENT_TOOLS
                 ,
                 &_debugActionPool
#endif
         })
        for (const AssetRef<RoguelikeActionSO>& ref : *pool)
            if (const auto* buff = dynamic_cast<const AddOneBuffActionSO*>(ref.Get()))
                buff->ValidateBuff(agentDataManager);
}

std::vector<std::string> RoguelikeManager::OnValidate() const {
    std::vector<std::string> problems;
    if (_fallbackActionPool.empty()) problems.push_back("fallbackActionPool.Count == 0!");
    if (_roguelikePlayerStatePrefab.empty()) problems.push_back("roguelikePlayerStatePrefab is not set!");
    // One history entry per level-up: the table may not outgrow the history.
    if (_levelExp.size() > static_cast<size_t>(RoguelikePlayerState::MAX_ACTION_HISTORY))
        problems.push_back(
            loom::Format("levelExp has {0} levels, more than the {1} a player's history holds!",
                         _levelExp.size(), RoguelikePlayerState::MAX_ACTION_HISTORY));
    // One message is enough for the whole table, hence the break. A cost of zero or less would
    // also stop levelling at run time, in OnServerGainExp.
    for (int32_t exp : _levelExp)
        if (exp <= 0) {
            problems.push_back(loom::Format("levelExp holds {0}: every level needs a positive amount!", exp));
            break;
        }
    for (const std::string& problem : problems) Logger::LogError("RoguelikeManager: " + problem);
    return problems;
}

#if QUILLMOOR_DEVELOPMENT_TOOLS
void RoguelikeManager::DEV_MockCollectExpShard(int32_t exp) {
    // Publishes the same event as a collected shard, so the bonus, the authority check and the
    // level-up loop all apply.
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) hub->Publish(ServerGainExpEvent{exp});
}
#endif

void RoguelikeManager::Spawned() {
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) {
        // These subscriptions are made on every peer, and the authority is checked when an event
        // arrives, not here.
        _tokenList.push_back(hub->Subscribe<PostBuildStepEvent>([this] { OnPostBuildStep(); }));
        _tokenList.push_back(hub->Subscribe<ServerGainExpEvent>([this](const ServerGainExpEvent& e) {
            if (IsServer()) OnServerGainExp(e.Exp);
        }));
        _tokenList.push_back(hub->Subscribe<RestartQuestEvent>([this] { OnRestartQuest(); }));
        // A player who leaves is no longer waited for.
        _tokenList.push_back(hub->Subscribe<MessageHubEvents::PlayerManager_PlayerLeftEvent>([this] {
            if (IsServer()) Server_TryCompleteSelection();
        }));
    }
    // An assigned state is kept; otherwise the scene is searched. It supplies the experience bonus
    // and is handed to the player states when they spawn.
    if (!_roguelikeState)
        _roguelikeState = loom::Engine::Current().scenes().FindFirstObjectOfType<RoguelikeState>();
    _network_exp.OnChanged([this](const int32_t&, const int32_t&) { Local_UpdateExpUI(); });
    _network_currentLevel.OnChanged([this](const int32_t&, const int32_t&) { Local_UpdateExpUI(); });
    if (HasStateAuthority()) {
        _network_exp = 0;
        _network_currentLevel = BASE_LEVEL;
        _network_roguelikePlayerStateList.Clear();
    }
    ResetServerCounters();
    _server_isInBuffSelectionPhase = false;
    // Publishes the starting values explicitly, so the display does not depend on a networked
    // value changing first.
    Local_UpdateExpUI();
}

void RoguelikeManager::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    // Stops a waiting reopening, which would otherwise open a choice on a despawned manager.
    StopAllCoroutines();
    if (hasState && HasStateAuthority()) {
        _network_exp = 0;
        _network_currentLevel = BASE_LEVEL;
        _network_roguelikePlayerStateList.Clear();
    }
    ResetServerCounters();
    _server_isInBuffSelectionPhase = false;
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

// Leaves the selection phase flag alone on purpose of its callers: OnRestartQuest still reads it
// after this call to learn whether a choice has to be closed, while Spawned and Despawned clear it
// themselves.
void RoguelikeManager::ResetServerCounters() {
    _server_totalExp = 0;
    _server_actionSelectionRemainingCount = 0;
    _server_selectedOptionPlayers.clear();
}

void RoguelikeManager::Local_UpdateExpUI() {
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance())
        hub->Publish(
            UpdateRoguelikeExpUIEvent(_network_exp.Get(), GetNextLevelExp(), _network_currentLevel.Get()));
}

void RoguelikeManager::OnPostBuildStep() {
    if (!IsServer()) return;
    if (_roguelikePlayerStatePrefab.empty()) {
        Logger::LogError("RoguelikeManager: roguelikePlayerStatePrefab is not set!");
        return;
    }
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    if (!players) return;
    for (Agents::Agent* agent : players->GetPlayers()) {
        // Agents that are not player agents get no state, and so are offered no choices.
        if (!agent || !dynamic_cast<Agents::IPlayerAgent*>(agent)) continue;
        loom::net::NetworkObject* spawned =
            runner()->Spawn(_roguelikePlayerStatePrefab, loom::Vector3{}, loom::Quaternion::identity(),
                            agent->inputAuthority(),
                            [this, agent](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
                                // The state gets its manager, agent and shared roguelike state
                                // through this callback, which is passed into Spawn, instead of
                                // after Spawn returns. The agent is captured by value because the
                                // loop variable moves on.
                                if (auto* state = object.gameObject()->GetComponent<RoguelikePlayerState>())
                                    state->OnBeforeSpawned(this, agent, _roguelikeState.Get());
                            });
        if (!spawned) continue;
        // Only a spawned object that carries the component enters the list, which is what rounds
        // and lookups walk.
        if (auto* state = spawned->gameObject()->GetComponent<RoguelikePlayerState>())
            _network_roguelikePlayerStateList.Add(
                loom::net::NetworkBehaviourRef<RoguelikePlayerState>(state));
    }
}

int32_t RoguelikeManager::GainedExp(float bonus, int32_t exp) {
    // The bonus is a fraction on top of the base amount, and the cast drops any remainder: 10
    // experience at 0.25 is 12.5 and yields 12, while 1 at 0.25 yields 1. The lost part is not
    // carried over to the next gain.
    const float gained = (1.0f + bonus) * static_cast<float>(exp);
    return static_cast<int32_t>(gained);
}

// One gain can pay for several levels. With a table of {10, 20}, level 1 and nothing banked, a
// gain of 35 pays 10 for level 2 and 20 for level 3, then stops with 5 left and two choices owed.
void RoguelikeManager::OnServerGainExp(int32_t exp) {
    const float bonus = _roguelikeState ? _roguelikeState->EXPGainMultiplier() : 0.0f;
    const int32_t gained = GainedExp(bonus, exp);
    _network_exp = _network_exp.Get() + gained;
    _server_totalExp += gained;
    // The gain is already banked at this point, so an empty table still collects experience but
    // never raises the level.
    if (_levelExp.empty()) {
        Logger::LogError("RoguelikeManager: levelExp is empty, no level can be reached!");
        return;
    }
    while (_network_exp.Get() >= GetNextLevelExp()) {
        const int32_t needed = GetNextLevelExp();
        // Without this stop the loop would never end: subtracting zero or a negative amount cannot
        // bring the experience below the threshold.
        if (needed <= 0) {
            Logger::LogError(
                loom::Format("RoguelikeManager: level {0} needs {1} experience; no level-up from it!",
                             _network_currentLevel.Get(), needed));
            break;
        }
        _network_exp = _network_exp.Get() - needed;
        _network_currentLevel = _network_currentLevel.Get() + 1;
        ++_server_actionSelectionRemainingCount;
    }
    // Levels gained during an open phase only raise the count, which Server_TryCompleteSelection
    // works off one by one. The flag is set before entering because that function does nothing
    // without it.
    if (_server_actionSelectionRemainingCount >= 1 && !_server_isInBuffSelectionPhase) {
        _server_isInBuffSelectionPhase = true;
        Server_EnterActionSelection();
    }
}

std::vector<const RoguelikeActionSO*> RoguelikeManager::ExecutableCandidates(
    const std::vector<AssetRef<RoguelikeActionSO>>& pool, const IRoguelikeActionContext& context) const {
    std::vector<const RoguelikeActionSO*> candidates;
    for (const AssetRef<RoguelikeActionSO>& ref : pool)
        if (const RoguelikeActionSO* action = ref.Get(); action && action->Server_IsActionExecutable(context))
            candidates.push_back(action);
    // Shuffling after the filter lets callers take entries from the front and still get a random
    // executable action.
    Common::Services::RNG::ENGINE_RANDOM_Shuffle(candidates);
    return candidates;
}

std::vector<const RoguelikeActionSO*> RoguelikeManager::Server_GetRandomLevelUpActionsForSelection(
    const IRoguelikeActionContext& context) const {
    std::vector<const std::vector<AssetRef<RoguelikeActionSO>>*> pools = {
        &_levelUpActionPool1, &_levelUpActionPool2, &_levelUpActionPool3};
#if QUILLMOOR_DEVELOPMENT_TOOLS
    // The debug pool stands in for all three pools. Since an action is never chosen twice, this
    // gives up to three different options from one list, and only two if just two are executable.
    if (_useDebugActionPool) pools = {&_debugActionPool, &_debugActionPool, &_debugActionPool};
#endif
    std::vector<const RoguelikeActionSO*> chosen;
    // Each pool contributes at most one option. If its first candidate was already taken from an
    // earlier pool, the next one is tried, and a pool with nothing new adds nothing.
    for (const auto* pool : pools)
        for (const RoguelikeActionSO* candidate : ExecutableCandidates(*pool, context))
            if (std::find(chosen.begin(), chosen.end(), candidate) == chosen.end()) {
                chosen.push_back(candidate);
                break;
            }
    // The fallback pool is used only when none of the pools gave an option, and then supplies a
    // single one.
    if (chosen.empty()) {
        const std::vector<const RoguelikeActionSO*> fallback =
            ExecutableCandidates(_fallbackActionPool, context);
        if (fallback.empty())
            Logger::LogError(
                "Hey your fallback actions are not even executable! You'll probably have like, zero actions "
                "available, "
                "soft-locking your game, good luck with that\xF0\x9F\x91\x85");
        else
            chosen.push_back(fallback.front());
    }
    while (chosen.size() > static_cast<size_t>(MAX_ACTION_OPTIONS)) chosen.pop_back();
    // Without this shuffle an option's position would show which pool it came from.
    Common::Services::RNG::ENGINE_RANDOM_Shuffle(chosen);
    // Runs after trimming, so only actions really being offered fix what they will give.
    for (const RoguelikeActionSO* action : chosen) action->Server_OnBeforeSelection(context);
    return chosen;
}

void RoguelikeManager::Server_EnterActionSelection() {
    if (Settings::ApplicationSettings::IsDedicatedServer())
        if (MessageHubSingleton* hub = MessageHubSingleton::Instance())
            hub->Publish(LocalPauseGameEvent{true, EPauseSource::WaveEvent});
    // Answers from the previous round must not count towards this one.
    _server_selectedOptionPlayers.clear();
    // The list is read again at every step: a state may go away meanwhile.
    for (int i = 0; i < _network_roguelikePlayerStateList.Count(); ++i) {
        RoguelikePlayerState* state = nullptr;
        if (!runner()->TryFindBehaviour(_network_roguelikePlayerStateList.Get(i), state) || !state ||
            !state->object())
            continue;
        std::vector<uint8_t> ids;
        for (const RoguelikeActionSO* action :
             Server_GetRandomLevelUpActionsForSelection(state->ActionContext()))
            ids.push_back(action->ActionID());
        // Only ids are passed on; Local_GetActionSOFromActionID maps an id back to its asset. The
        // order here is the shuffled one.
        state->Server_OpenChoice(ids);
    }
    Server_TryCompleteSelection();
}

void RoguelikeManager::Server_OnPlayerSelectedOption(PlayerRef player) {
    // Ignored off the state authority, which alone keeps the list of answers.
    if (!IsServer()) return;
    // Each player counts once.
    if (std::find(_server_selectedOptionPlayers.begin(), _server_selectedOptionPlayers.end(), player) ==
        _server_selectedOptionPlayers.end())
        _server_selectedOptionPlayers.push_back(player);
    Server_TryCompleteSelection();
}

void RoguelikeManager::Server_TryCompleteSelection() {
    // Called after each answer and whenever a player leaves, so it must tolerate calls at any
    // time. The empty test matters when nobody has answered: with no agents left, the loop below
    // would find nobody missing and complete the round.
    if (!_server_isInBuffSelectionPhase || _server_selectedOptionPlayers.empty()) return;
    Agents::PlayerManager* players = Agents::PlayerManager::Instance();
    if (!players) return;
    // Every player still in the session must have chosen.
    for (Agents::Agent* agent : players->GetPlayers())
        if (agent && std::find(_server_selectedOptionPlayers.begin(), _server_selectedOptionPlayers.end(),
                               agent->inputAuthority()) == _server_selectedOptionPlayers.end())
            return;
    // Cleared before the states are closed, so a call arriving back here during closing stops at
    // the empty test and the round is not counted off twice.
    _server_selectedOptionPlayers.clear();
    // A leaver's open choice is closed too.
    for (RoguelikePlayerState* state : PlayerStates())
        if (state) state->Server_CloseChoice();
    --_server_actionSelectionRemainingCount;
    // With two choices owed, the first completion leaves one and schedules another round; the
    // second leaves none and ends the phase. The phase flag stays set during the wait, so
    // experience gained meanwhile adds to the count without opening a round of its own.
    if (_server_actionSelectionRemainingCount > 0) {
        StartCoroutine(Server_EnterBuffSelectionAgainCoroutine(), "Server_EnterBuffSelectionAgainCoroutine");
        return;
    }
    _server_isInBuffSelectionPhase = false;
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance())
        hub->Publish(ServerPauseGameEvent{false, EPauseSource::WaveEvent});
    // Resimulation runs past ticks again, and sending from there would repeat the message.
    if (!runner()->isResimulation()) RPC_ExitBuffsSelection();
}

// Lifts the pause for one second between two rounds. The wait uses real time, so a changed time
// scale neither stretches nor blocks it.
loom::Routine RoguelikeManager::Server_EnterBuffSelectionAgainCoroutine() {
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance())
        hub->Publish(ServerPauseGameEvent{false, EPauseSource::WaveEvent});
    co_await loom::WaitForSecondsRealtime(1.0f);
    Server_EnterActionSelection();
}

void RoguelikeManager::OnRestartQuest() {
    StopAllCoroutines();  // a pending reopening does not run
    // The player state list is kept here, unlike in Spawned and Despawned, because the same states
    // serve the restarted quest.
    if (HasStateAuthority()) {
        _network_exp = 0;
        _network_currentLevel = BASE_LEVEL;
    }
    ResetServerCounters();
    if (!IsServer() || !_server_isInBuffSelectionPhase) return;
    // An open or reopening choice ends with the restart: the round runs on
    // and the options leave every screen.
    _server_isInBuffSelectionPhase = false;
    for (RoguelikePlayerState* state : PlayerStates())
        if (state) state->Server_CloseChoice();
    // The pause has to be lifted here: with the phase flag cleared, Server_TryCompleteSelection
    // returns early and would not do it.
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance())
        hub->Publish(ServerPauseGameEvent{false, EPauseSource::WaveEvent});
    if (!runner()->isResimulation()) RPC_ExitBuffsSelection();
}

void RoguelikeManager::OnExitBuffsSelection() {
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) hub->Publish(HideBuffOptionsEvent{});
}

// ---- RoguelikeExpShard

void RoguelikeExpShard::StartAutoCollect(loom::Transform* target) {
    _flight.Start(transform(), target);
}

void RoguelikeExpShard::Update() {
    // AutoCollected is handed to the flight as its callback, so the shard itself keeps no track of
    // arrival.
    _flight.Step(*this, _timeNeeded, [this] { AutoCollected(); });
}

void RoguelikeExpShard::AutoCollected() {
    // Sends the raw amount; the bonus is applied in OnServerGainExp. The event may be published on
    // any peer, and a manager without authority ignores it.
    if (MessageHubSingleton* hub = MessageHubSingleton::Instance()) hub->Publish(ServerGainExpEvent{Exp});
}

}  // namespace Quillmoor::RoguelikeMode
