/*
 * Runs a mission's quest from setup to win, failure or restart. Spawned hooks the manager into the
 * dialogue system, the hub and the inventory, an Init then builds the quest giver and fills the
 * objective slot last, and Release takes all of this down again. Requests travel as remote calls
 * whose handlers, bound in the constructor, do the work on the receiving peers, mostly by
 * publishing hub events. The objective sits in a static slot, so it is shared by the managers of a
 * device, and message routing, item counting and restart read it at the time of use. The long
 * sequences are coroutines, and callbacks handed to others check a shared alive flag before they
 * touch the manager.
 */
#include "missions/MissionManager.h"

#include <algorithm>

#include "agents/Agent.h"
#include "agents/AgentFSM.h"
#include "agents/AgentManager.h"
#include "agents/IHealth.h"
#include "agents/player/PlayerManager.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/data/BuffDefinitions.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ReviveEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/ObjectPool.h"
#include "core/ui/ViewHelper.h"
#include "missions/CountingObjectives.h"
#include "missions/DialogueBridges.h"
#include "missions/GameRoundManager.h"
#include "missions/QuestObjective.h"
#include "missions/SetupSteps.h"
#include "net/context/GameContext.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/ParticleSystem.h"
#include "ui/hud/DialogueChoiceCalls.h"

namespace Quillmoor::Missions {

using loom::Log;
using loom::dialogue::DialogueManager;
using loom::net::RpcInfo;
using loom::net::RpcSources;
using loom::net::RpcTargets;
using Maps::Models::GameContext;
using namespace MessageHubEvents;

namespace {

void ForEachPlayerSideAgent(const std::function<void(Agents::Agent&)>& action) {
    // A copy: adding a buff may change the list.
    const Agents::AgentList agents = Agents::AgentManager::PlayerSideAgentList();
    for (Agents::Agent* agent : agents)
        if (agent) action(*agent);
}

// Null when the agent carries no buff controller; callers skip such an agent.
CharacterBuffController* BuffsOf(Agents::Agent& agent) {
    return agent.GetComponent<CharacterBuffController>();
}

// An agent without health is left alone. The maximum is read at the time of the call, so buffs or
// upgrades already counted in RuntimeMaxHP are included.
void SetToRuntimeMaxHealth(Agents::Agent& agent) {
    if (Agents::IHealth* health = agent.GetHealth()) health->Network_SetCurrentHP(health->RuntimeMaxHP());
}

// Gives 0 both for no effect and for an effect without particles. WinGameSequence takes 0 as a
// measured length, unlike its own start value of -1.
float DefaultEffectDuration(loom::GameObject* effect) {
    if (!effect) return 0.0f;
    auto* particles = effect->GetComponentInChildren<loom::render::ParticleSystem>();
    return particles ? particles->Duration(false) : 0.0f;
}

}  // namespace

// The lambdas are what a receiving peer runs, not the sender. Those that capture this act on the
// receiver's own copy of the manager; the others need only the round's hub and do nothing when
// there is none.
MissionManager::MissionManager()
    : rpcPublishGameCompleteFalseEvent(this, "RPC_PublishGameCompleteFalseEvent", RpcSources::StateAuthority,
                                       RpcTargets::All,
                                       [] {
                                           // Every peer, a dedicated server too: its round manager sends the
                                           // backend's game end for a lost round.
                                           if (IMessageHub* hub = RoundHub())
                                               hub->Publish(GameCompleteEvent(false));
                                       }),
      rpcCreatePortalExit(this, "RPC_CreatePortalExit", RpcSources::StateAuthority, RpcTargets::All,
                          [this] { CreatePortalExit({}); }),
      rpcCreatePortalExitAt(this, "RPC_CreatePortalExitAtPosition", RpcSources::StateAuthority,
                            RpcTargets::All, [this](loom::Vector3 position) { CreatePortalExit(position); }),
      rpcStartWinGameSequence(
          this, "RPC_StartWinGameSequence", RpcSources::StateAuthority, RpcTargets::All,
          [this] { StartCoroutine(WinGameSequence(), "MissionManager.WinGameSequence"); }),
      rpcOfferRevive(this, "RPC_OfferRevive", RpcSources::StateAuthority, RpcTargets::All,
                     [] {
                         if (IMessageHub* hub = RoundHub()) hub->Publish(ReviveOfferedEvent{});
                     }),
      // Any device may answer; the answer names the player whose device sent
      // it, and only an open offer to that player is taken.
      rpcAnswerRevive(this, "RPC_AnswerRevive", RpcSources::All, RpcTargets::StateAuthority,
                      [](const RpcInfo& info, bool continues) {
                          ReviveAnsweredEvent answer;
                          answer.Player = info.source;
                          answer.Continues = continues;
                          if (IMessageHub* hub = RoundHub()) hub->Publish(answer);
                      }),
      rpcCloseReviveOffer(this, "RPC_CloseReviveOffer", RpcSources::StateAuthority, RpcTargets::All, [] {
          if (IMessageHub* hub = RoundHub()) hub->Publish(ReviveOfferClosedEvent{});
      }) {}

// Lambdas given to the inventory, the objective and the popup hold their own share of this flag,
// so it outlives the manager and tells them not to use their captured pointer.
MissionManager::~MissionManager() {
    *_alive = false;
}

// The text keys are separate from the member names: "GameRoundManager" fills gameRoundManager.
// Renaming a member needs no new key, while changing a key cuts the link to data stored under the
// old one.
void MissionManager::Reflect(loom::Fields<MissionManager>& f) {
    f.Add("MissionControl", &MissionManager::MissionControl)
        .Add("MissionControlQuestGiverId", &MissionManager::MissionControlQuestGiverId)
        .Add("GameRoundManager", &MissionManager::gameRoundManager)
        .Add("_teleportObjectPool", &MissionManager::_teleportObjectPool)
        .Add("_healthLowerBoundBuffData", &MissionManager::_healthLowerBoundBuffData)
        .Add("_invincibleBuffData", &MissionManager::_invincibleBuffData)
        .Add("_immobileBuffData", &MissionManager::_immobileBuffData)
        .Add("_dontDestroyOnLoad", &MissionManager::_dontDestroyOnLoad);
}

// The object set in the editor wins over the global instance. The result can be null, so callers
// test it.
GameRoundManager* MissionManager::RoundManager() const {
    if (GameRoundManager* m = gameRoundManager.Get()) return m;
    return GameRoundManager::Instance();
}

// Only the state authority listens for quest messages, so OnMessage reacts once per round and not
// once per peer. The conversation functions, hub subscriptions and inventory hook below are set up
// on every peer.
void MissionManager::Spawned() {
    DialogueManager* dialogue = DialogueSystemUtilities::Manager;
    if (HasStateAuthority() && dialogue) {
        dialogue->messages().AddListener(this, kCommonMessage);
        // Remembered so that Release removes a listener only where one was added; authority is not
        // asked again at that point.
        _listening = true;
    }
    RegisterLuaFunctions();
    if (IMessageHub* hub = RoundHub()) {
        _tokenList.push_back(hub->Subscribe<CreateExitPortalServerEvent>([this] {
            Log::Info("MissionManager.OnCreatePortalExitEvent");
            // The portal call may be sent by the state authority only, so other peers that hear
            // this event stop here. The call then runs CreatePortalExit on the receiving peers.
            if (!HasStateAuthority()) {
                Log::Warning(
                    "MissionManager.OnCreatePortalExitEvent: only the state authority makes the portal.");
                return;
            }
            RPC_CreatePortalExit();
        }));
        _tokenList.push_back(
            hub->Subscribe<CreateExitPortalAtPositionEvent>([this](CreateExitPortalAtPositionEvent& e) {
                Log::Info(loom::Format("MissionManager.OnCreatePortalExitAtPositionEvent: {0}",
                                       e.WorldPosition.ToString()));
                if (!HasStateAuthority()) {
                    Log::Warning(
                        "MissionManager.OnCreatePortalExitAtPositionEvent: only the state authority makes "
                        "the portal.");
                    return;
                }
                RPC_CreatePortalExit(e.WorldPosition);
            }));
        // Conversations follow the local pause in both directions: each active one is paused or
        // resumed on this device, with nothing sent to other peers.
        _tokenList.push_back(hub->Subscribe<LocalGamePausedEvent>([](LocalGamePausedEvent& e) {
            DialogueManager* m = DialogueSystemUtilities::Manager;
            if (!m) return;
            for (auto* c : m->activeConversations()) e.isPause ? m->Pause(c) : m->Resume(c);
        }));
    }
    // The inventory may keep the function longer than the manager lives. Once the flag is false it
    // hands the amount back unchanged, as if no objective wanted the items.
    if (setCollectedItemHook)
        setCollectedItemHook([this, alive = _alive](const std::string& id, int32_t amount) {
            return *alive ? CheckAmountLeftAfterMainMission(id, amount) : amount;
        });
    if (_dontDestroyOnLoad) loom::GameObject::DontDestroyOnLoad(gameObject());
}

void MissionManager::Despawned(loom::net::NetworkRunner&, bool) {
    Release();
}

// A manager destroyed without a despawn (its scene went) lets go the same way.
void MissionManager::OnDestroy() {
    Release();
}

// Reached from both Despawned and OnDestroy, so it can run twice for one manager. The flags and
// the emptied fields let the second pass skip what the first has already let go.
void MissionManager::Release() {
    if (IMessageHub* hub = RoundHub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    UnregisterLuaFunctions();
    if (DialogueManager* dialogue = DialogueSystemUtilities::Manager; dialogue && _listening)
        dialogue->messages().RemoveListener(this);
    _listening = false;
    // A restart waiting in its one-second pause would otherwise go on and restart the round after
    // the manager has let go of its quest.
    if (_restartQuestCoroutine) StopCoroutine(_restartQuestCoroutine);
    if (_initRoutine) StopCoroutine(_initRoutine);
    _isPortalSpawned = false;
    // The slot is static. A manager that never ran Init must not reset or clear an objective that
    // another manager put there.
    if (_initialized) {
        if (QuestObjective* objective = _questObjective.get()) objective->Reset();
        _questObjective = nullptr;
    }
    if (setCollectedItemHook) setCollectedItemHook(nullptr);
    // The giver was built with the instance as its object, so it goes before that object is
    // destroyed.
    _missionControlQuestGiver.reset();
    if (loom::GameObject* instance = _missionControlInstance.Get()) loom::GameObject::Destroy(instance);
    _missionControlInstance = nullptr;
    // Opens the way for another Init, should the same manager be spawned again.
    _initialized = false;
}

// The functions capture this directly, with no alive flag, so UnregisterLuaFunctions has to run
// before the manager goes. The flag keeps one manager from registering twice.
void MissionManager::RegisterLuaFunctions() {
    DialogueManager* dialogue = DialogueSystemUtilities::Manager;
    if (!dialogue || _luaRegistered) return;
    using loom::dialogue::AsString;
    using loom::dialogue::Value;
    auto& lua = dialogue->scripts();
    // A conversation may pass fewer arguments than expected; a missing one becomes an empty string
    // instead of a read past the end of the list. It is captured by value because the functions
    // outlive this call.
    auto arg = [](const std::vector<Value>& args, size_t i) {
        return i < args.size() ? AsString(args[i]) : std::string();
    };
    // The texts are looked up in the loaded conversations, quests and
    // characters; none of them names a file.
    lua.RegisterFunction("StartConversation", [this, arg](const std::vector<Value>& args) {
        StartConversation(arg(args, 0), arg(args, 1));
        return Value{};
    });
    lua.RegisterFunction("StartConversationWithMissionControl", [this, arg](const std::vector<Value>& args) {
        StartConversationWithMissionControl(arg(args, 0));
        return Value{};
    });
    lua.RegisterFunction("AssignQuestToQuestObjective", [this, arg](const std::vector<Value>& args) {
        AssignQuestToQuestObjective(arg(args, 0));
        return Value{};
    });
    lua.RegisterFunction("ContinueConversation", [this](const std::vector<Value>&) {
        ContinueConversation();
        return Value{};
    });
    _luaRegistered = true;
}

// The names must match those in RegisterLuaFunctions: one left out here would stay callable with a
// pointer to a manager that is gone. A manager that registered nothing removes nothing.
void MissionManager::UnregisterLuaFunctions() {
    DialogueManager* dialogue = DialogueSystemUtilities::Manager;
    if (!dialogue || !_luaRegistered) return;
    for (const char* name : {"StartConversation", "StartConversationWithMissionControl",
                             "AssignQuestToQuestObjective", "ContinueConversation"})
        dialogue->scripts().UnregisterFunction(name);
    _luaRegistered = false;
}

void MissionManager::CreateMissionControl() {
    DialogueManager* dialogue = DialogueSystemUtilities::Manager;
    loom::GameObject* instance = nullptr;
    if (!MissionControl.empty() && loom::TemplateRegistry::Instance().Has(MissionControl))
        instance = loom::Instantiate(MissionControl, {}, loom::Quaternion::identity(), gameObject());
    // Covers three cases: no template name, a name the registry does not know, and an
    // instantiation that gave nothing. In each the giver still gets an object to stand on.
    if (!instance) {
        instance = loom::GameObject::Create("MissionControl");
        instance->transform()->SetParent(transform(), false);
    }
    _missionControlInstance = instance;
    // Without a dialogue manager the giver stays null, and the methods that use it then do
    // nothing.
    if (dialogue)
        _missionControlQuestGiver =
            std::make_unique<loom::dialogue::QuestGiver>(*dialogue, MissionControlQuestGiverId, instance);
}

// Sets up mission control without an objective: no quest is added, the round manager is not
// touched and the objective slot stays as it was. It shares _initialized with the other Init, so
// whichever runs first blocks the other until Release.
void MissionManager::Init() {
    if (_initialized) return;
    _initialized = true;
    DialogueManager* dialogue = DialogueSystemUtilities::Manager;
    if (loom::dialogue::QuestJournal* journal = DialogueSystemUtilities::PlayerQuestJournal();
        journal && dialogue)
        journal->Register(*dialogue);
    if (dialogue) dialogue->ResetDatabase(true);
    CreateMissionControl();
    loom::GameObject::DontDestroyOnLoad(_missionControlInstance.Get());
    if (_missionControlQuestGiver) {
        _missionControlQuestGiver->UpdateCooldowns();
        _missionControlQuestGiver->Initialize();
    }
}

// Builds the giver, lets the objective prepare itself, then its quest-complete script, and only
// then publishes the objective in the slot. It suspends on the way, so the caller must let the
// routine finish before relying on CurrentQuestObjective.
loom::Routine MissionManager::Init(QuestObjective* questObjective, Maps::Map* map,
                                   loom::net::NetworkRunner* runner) {
    if (_initialized) co_return;
    // Set before the first suspension, so a second call made while this one waits returns at once
    // instead of building a second giver.
    _initialized = true;
    DialogueManager* dialogue = DialogueSystemUtilities::Manager;
    if (loom::dialogue::QuestJournal* journal = DialogueSystemUtilities::PlayerQuestJournal();
        journal && dialogue)
        journal->Register(*dialogue);
    if (GameRoundManager* round = RoundManager()) round->Init();
    if (dialogue) dialogue->ResetDatabase(true);
    // Quest messages that arrive during the waits below find no objective, so neither a former one
    // nor a half-prepared one handles them.
    _questObjective = nullptr;
    // With no objective the round is still initialised and the dialogue data reset, but there is
    // no mission-control object or giver. The manager counts as initialised all the same.
    if (!questObjective) co_return;
    CreateMissionControl();
    if (_missionControlQuestGiver) {
        // A quest that is not loaded is only logged; setup goes on with a giver that lacks it.
        if (!_missionControlQuestGiver->AddQuest(questObjective->_questAsset))
            Log::Error("MissionManager.Init: the quest " + questObjective->_questAsset + " is not loaded.");
        _missionControlQuestGiver->UpdateCooldowns();
        _missionControlQuestGiver->Initialize();
    }
    co_await loom::WaitForEndOfFrame();
    co_await loom::WaitForEndOfFrame();
    GameRoundManager* round = RoundManager();
    // The quest's own content hears that its goal is reached (message
    // "Common" / "MissionCompleted"): a general quest opens its way out then.
    std::function<void()> onCompleted = [this, round, alive = _alive] {
        // The objective keeps this callback and may call it late, so the flag is tested before any
        // member is used.
        if (!*alive) return;
        // The time is stored before the message goes out, so content that reacts to the message
        // finds the round already marked as completed.
        if (round) round->Server_SetMissionCompletedTime();
        SendCommon(kMissionCompletedParameter);
    };
    co_await questObjective->Init(_missionControlQuestGiver.get(), onCompleted, map, runner);
    // The script is handed the manager's own token list, so subscriptions it adds there end with
    // the manager's in Release.
    if (QuestComplete* script = questObjective->GetQuestComplete())
        script->Init(_tokenList, this, questObjective, runner);
    // Only now may quest messages reach the objective.
    _questObjective = questObjective;
}

void MissionManager::AddQuestToMissionControl(const std::string& questId) {
    if (_missionControlQuestGiver) _missionControlQuestGiver->AddQuest(questId);
}

// Null when there is no giver or no player journal; otherwise whatever the giver returns for the
// id.
loom::dialogue::Quest* MissionManager::GiveQuestToPlayer(const std::string& questId) {
    loom::dialogue::QuestJournal* journal = DialogueSystemUtilities::PlayerQuestJournal();
    if (!_missionControlQuestGiver || !journal) return nullptr;
    return _missionControlQuestGiver->GiveQuestToJournal(questId, *journal);
}

void MissionManager::StartConversationWithMissionControl() {
    loom::dialogue::QuestJournal* journal = DialogueSystemUtilities::PlayerQuestJournal();
    if (_missionControlQuestGiver && journal)
        _missionControlQuestGiver->StartDialogue(DialogueSystemUtilities::Player(), *journal);
}

void MissionManager::StartConversationWithMissionControl(const std::string& conversationPath) {
    DialogueManager* dialogue = DialogueSystemUtilities::Manager;
    if (!dialogue) return;
    dialogue->StartConversation(conversationPath, DialogueSystemUtilities::Player(),
                                _missionControlInstance.Get());
}

// A missing NPC manager does not stop the conversation: it starts with a null conversant.
void MissionManager::StartConversation(const std::string& conversationPath, const std::string& questGiverId) {
    DialogueManager* dialogue = DialogueSystemUtilities::Manager;
    if (!dialogue) return;
    IMissionNPCs* npcs = IMissionNPCs::Current;
    loom::GameObject* conversant = npcs ? npcs->FindByQuestGiverId(questGiverId) : nullptr;
    dialogue->StartConversation(conversationPath, DialogueSystemUtilities::Player(), conversant);
}

void MissionManager::ContinueConversation() {
    DialogueSystemUtilities::ContinueConversationWithPlayer(_missionControlInstance.Get(),
                                                            FairyMissionControlDialogueUI::Instance());
}

// With no journal the objective is handed a null quest, so AssignQuestInstance has to cope with
// null. With no objective in the slot the call has no effect.
void MissionManager::AssignQuestToQuestObjective(const std::string& questId) {
    loom::dialogue::QuestJournal* journal = DialogueSystemUtilities::PlayerQuestJournal();
    loom::dialogue::Quest* quest = journal ? journal->FindQuest(questId) : nullptr;
    if (QuestObjective* objective = _questObjective.get()) objective->AssignQuestInstance(quest);
}

// Only a resource-collection objective takes a share of the items. For another kind, or with an
// empty slot, the cast gives null and the whole amount is left: 5 collected gives 5 back.
int32_t MissionManager::CheckAmountLeftAfterMainMission(const std::string& itemID,
                                                        int32_t turnInAmount) const {
    auto* collection = dynamic_cast<MapResourceCollectionObjective*>(_questObjective.get());
    return collection ? collection->CheckAmountLeft(itemID, turnInAmount) : turnInAmount;
}

void MissionManager::SendCommon(const std::string& parameter) {
    if (loom::dialogue::MessageSystem* messages = DialogueSystemUtilities::Messages())
        messages->Send(loom::dialogue::MessageSender("MissionManager"), kCommonMessage, parameter);
}

// Works in two stages: the manager's own reaction to a "Common" parameter, then the objective. The
// second stage also runs for messages handled in the first, and for parameters the manager does
// not know.
void MissionManager::OnMessage(const loom::dialogue::MessageArgs& messageArgs) {
    if (messageArgs.message == kCommonMessage) {
        const std::string& p = messageArgs.parameter;
        if (p == "FreezePlayer" || p == "UnfreezePlayer") {
            // Without the buff asset nobody is frozen, but the message still goes on to the
            // objective below.
            const BuffData* buff = _immobileBuffData.Get();
            const bool freeze = p == "FreezePlayer";
            if (buff)
                ForEachPlayerSideAgent([buff, freeze](Agents::Agent& agent) {
                    if (CharacterBuffController* buffs = BuffsOf(agent))
                        freeze ? buffs->Network_TryAddBuff(*buff) : buffs->Network_TryRemoveBuff(*buff);
                });
        } else if (p == "MissionStarted") {
            // The health-floor buff is for a single-player game on a tutorial or drill map, and
            // goes to the local player only. Each missing piece, from runner to buff asset, just
            // skips it.
            const loom::net::NetworkRunner* r = runner();
            if (r && r->gameMode() == loom::net::GameMode::Single) {
                const bool tutorial = GameContext::IsTutorialMap();
                if (tutorial || GameContext::IsTutoriaQuickMatchMap()) {
                    Log::Info(
                        tutorial
                            ? "MissionManager.OnMessage: IsTutorialMap: Applying buffs to local player..."
                            : "MissionManager.OnMessage: IsTutorialDrillMap: Applying buffs to local "
                              "player...");
                    Agents::Agent* local = Agents::PlayerManager::HasInstance()
                                               ? Agents::PlayerManager::Instance()->LocalPlayer.Get()
                                               : nullptr;
                    CharacterBuffController* buffs = local ? BuffsOf(*local) : nullptr;
                    if (buffs && _healthLowerBoundBuffData.Get())
                        buffs->Network_TryAddBuff(*_healthLowerBoundBuffData.Get());
                }
            }
        } else if (p == "MissionFailed") {
            GameRoundManager* round = RoundManager();
            // -1 stands for "not failed yet". The first failure at, say, 42 s stores 42 and tells
            // the peers; a second message finds 42 and sends nothing, so the lost round is
            // declared once. With no round manager nothing is declared.
            if (round && round->MissionFailedTime == -1.0f) {
                round->MissionFailedTime = round->CurrentAccumulatedGameRoundTime;
                RPC_PublishGameCompleteFalseEvent();
            }
        }
    }
    // The slot is read after the reactions above, so an objective changed by them is the one that
    // gets the message.
    if (QuestObjective* objective = _questObjective.get()) {
        const loom::dialogue::MessageArgs copy = messageArgs;
        objective->OnQuestMachineMessageSystemMessage(copy);
    }
}

// Runs on each peer the portal call reaches. Only the server makes the portal, and only the first
// time, while the message at the end goes out on every call and every peer.
void MissionManager::CreatePortalExit(loom::Vector3 worldPosition) {
    const loom::net::NetworkRunner* r = runner();
    if (r && r->isServer() && !_isPortalSpawned) {
        if (IPortalGenerator* portals = IPortalGenerator::Current) {
            // Set only once a generator is there, so a request that came too early can be
            // repeated. It is set before the generator is called, so a nested request cannot make
            // a second portal.
            _isPortalSpawned = true;
            // A squared length compared with about 1e-10 means a length of about 0.00001. The
            // default (0,0,0) gives 0 and lets the generator choose; (3,0,4) gives 25 and is used
            // as it is. A portal asked for exactly at the origin therefore also counts as
            // "choose".
            if (worldPosition.sqrMagnitude() < kZeroPositionSquared)
                portals->Server_GeneratePortal();
            else
                portals->Server_GeneratePortalAtPosition(worldPosition);
        }
    }
    SendCommon("CreateExtractionPortal");
}

// Runs on each receiving peer: protects the player side, starts the teleport on each player, fades
// the players out for the last two seconds and then reports the win. The win event is local to the
// peer, since each peer plays its own sequence.
loom::Routine MissionManager::WinGameSequence() {
    SendCommon("ReachExtractionPortal");
    std::vector<Agents::Agent*> players;
    if (Agents::PlayerManager::HasInstance()) players = Agents::PlayerManager::Instance()->GetPlayers();
    // Protection comes before the teleport and the waits, so that the player side is not brought
    // down while the win is being played.
    if (const BuffData* invincible = _invincibleBuffData.Get())
        ForEachPlayerSideAgent([invincible](Agents::Agent& agent) {
            if (CharacterBuffController* buffs = BuffsOf(agent)) buffs->Network_TryAddBuff(*invincible);
        });
    // -1 means no effect has been measured yet.
    float duration = -1.0f;
    for (Agents::Agent* agent : players) {
        if (!agent) continue;
        if (Agents::AgentFSM* fsm = agent->GetAgentFSM())
            fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::StartTeleporting);
        Common::ObjectPool* pool = _teleportObjectPool.Get();
        loom::GameObject* effect = pool ? pool->GetObjectFromPool(nullptr) : nullptr;
        // Without a pooled effect the player still got the teleport event above; only the visual
        // and its length are missing.
        if (!effect) continue;
        // A player with a prop display gets the effect there, where it is seen, and otherwise at
        // its own transform.
        loom::Transform* at = agent->PropDisplay() ? agent->PropDisplay() : agent->transform();
        effect->transform()->SetPosition(at->position());
        effect->SetActive(true);
        // The first effect sets the length for all players. A measured 0 also counts, so later
        // effects are not measured.
        if (duration < 0.0f)
            duration = effectDuration ? effectDuration(effect) : DefaultEffectDuration(effect);
    }
    if (IMissionNPCs* npcs = IMissionNPCs::Current) npcs->StopFollowingPlayers();
    // D − 2 s, nothing when there was no effect.
    const float first = std::max(0.0f, duration) - 2.0f;
    // With a 5 s effect this waits 3 s, fades, waits 2 s and ends with the effect. With a 1.5 s
    // effect the value is -0.5, and with no effect -2: the fade starts at once and the win follows
    // 2 s later.
    if (first > 0.0f) co_await loom::WaitForSecondsRealtime(first);
    if (fadeOutPlayer)
        for (Agents::Agent* agent : players)
            if (agent) fadeOutPlayer(agent);
    co_await loom::WaitForSecondsRealtime(2.0f);
    if (IMessageHub* hub = RoundHub()) hub->Publish(GameCompleteEvent(true));
}

// Nothing is reset here. The work starts when the popup reports that its fade-in is complete, so
// the player does not see the field being put back.
void MissionManager::RestartMission() {
    ViewInfo info;
    info["OnFadeInComplete"] = Callback([this, alive = _alive] {
        if (!*alive) return;
        // The handle is kept so that Release can stop a restart still under way.
        _restartQuestCoroutine = StartCoroutine(RestartQuestRoutine(), "MissionManager.RestartQuest");
    });
    ViewHelper::AddPopup(EViewLogicID::TeleportTransition, std::move(info));
}

// Resets the quest data first, then after a pause the quest script, the round and the health, and
// reports completion last.
loom::Routine MissionManager::RestartQuestRoutine() {
    if (DialogueManager* dialogue = DialogueSystemUtilities::Manager) dialogue->ResetDatabase(true);
    if (loom::dialogue::QuestJournal* journal = DialogueSystemUtilities::PlayerQuestJournal())
        journal->ResetToInitialState();
    QuestObjective* objective = _questObjective.get();
    if (_missionControlQuestGiver) {
        _missionControlQuestGiver->Reset();
        // Added after the giver's reset, so that the reset cannot undo it.
        if (objective) _missionControlQuestGiver->AddQuest(objective->_questAsset);
        _missionControlQuestGiver->UpdateCooldowns();
    }
    co_await loom::WaitForSecondsRealtime(1.0f);
    // Read again because the slot may have changed or been emptied during the wait; the pointer
    // from before it must not be used.
    objective = _questObjective.get();
    if (objective)
        if (QuestComplete* script = objective->GetQuestComplete()) script->OnRestart();
    if (GameRoundManager* round = RoundManager()) round->Restart();
    // Healing follows the round's restart, so it works on the player side as the restart left it.
    ForEachPlayerSideAgent([](Agents::Agent& agent) { SetToRuntimeMaxHealth(agent); });
    if (IMessageHub* hub = RoundHub()) {
        // Published once everything is back in place. The transition's end comes last, so the
        // screen is not released before the loading event is out.
        hub->Publish<GameManagerCompletedLoadingEvent>();
        hub->Publish<CompleteTeleportTransitionEvent>();
    }
}

// This call and the next two only forward to DialogueChoiceCalls and use no manager state; how a
// choice travels is decided there.
void MissionManager::RPC_SelectDialogChoice(loom::net::NetworkRunner* runner, int32_t choice) {
    DialogueChoiceCalls::RPC_SelectDialogChoice(runner, choice);
}
void MissionManager::RPC_HoverDialogChoice(loom::net::NetworkRunner* runner, int32_t choice) {
    DialogueChoiceCalls::RPC_HoverDialogChoice(runner, choice);
}
void MissionManager::RPC_NotHoverDialogChoice(loom::net::NetworkRunner* runner, int32_t choice) {
    DialogueChoiceCalls::RPC_NotHoverDialogChoice(runner, choice);
}

}  // namespace Quillmoor::Missions
