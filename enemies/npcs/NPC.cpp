/*
 * Runs one networked non-player character: its quest giver, dialogue messages, talk prompt,
 * following of a player and death. Spawned gathers the sibling components, hooks handlers into
 * them and builds the quest objects; from then on events from health, interaction, zones and the
 * message hub drive the rest. Interaction leads through a check of the running conversations to
 * the quest giver, while death and despawn both end the following. Handlers left on other
 * components share a life token that Despawned drops, so late calls do nothing. The profile
 * supplies names, ids and conversation paths, and without one the setup stops early.
 */
#include "enemies/npcs/NPC.h"

#include <algorithm>

#include "agents/AgentManager.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterAnimator.h"
#include "agents/player/InteractPrompts.h"
#include "agents/player/PlayerManager.h"
#include "core/data/NPCDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/components/CharacterInteraction.h"
#include "enemies/npcs/NetNPCManager.h"
#include "enemies/npcs/NpcDialogue.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

using loom::Log;
using Maps::Models::GameContext;

namespace {
// Drops the event silently when no hub exists, so callers need no null check of their own.
void Publish(auto&& event) {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
}
bool InMainGame() {
    return GameContext::CurrentGameState() == Attribute::EGameState::MainGame;
}
// Finds the profile's conversations for the current map by matching both planet and biome; the
// first match wins. Null means use the defaults, and is also the answer outside the main game or
// before the session has a map id. The result points into the profile's own list, so it must not
// outlive that list or be kept across changes to it.
const ConversationByMap* MapEntry(const NPCProfile& profile) {
    if (!InMainGame()) return nullptr;
    const auto& props = GameContext::SessionProps();
    if (!props) return nullptr;
    const auto mapId = props->GetMapId();
    if (!mapId) return nullptr;
    for (const ConversationByMap& entry : profile.ConversationsByMap)
        if (mapId->Equals(entry.MapId.PlanetID, entry.MapId.BiomeID)) return &entry;
    return nullptr;
}
}  // namespace

// The RPC is sent by the state authority and its body runs on all peers. Each peer checks its own
// dialogue state, so a peer with a player conversation open skips the message while the others
// still send it.
NPC::NPC()
    : RPC_SendGetCollectedInRangeMessage{this, "RPC_SendGetCollectedInRangeMessage",
                                         loom::net::RpcSources::StateAuthority, loom::net::RpcTargets::All,
                                         [this](const loom::net::RpcInfo&) {
                                             if (!NpcDialogue::IsAnyConversationWithPlayerActive())
                                                 Send("CollectInRange", _runtimeNpcId);
                                         }} {}

NPC::~NPC() = default;

// A directly assigned profile wins over the referenced one. Both can be missing, so callers must
// handle null.
NPCProfile* NPC::Profile() const {
    return _npcProfile ? _npcProfile : _npcProfileRef.Get();
}

Agents::CharacterAnimator* NPC::CharacterAnimator() const {
    Agents::CharacterAnimator* animator = nullptr;
    if (_characterAgent) _characterAgent->TryGetCharacterAnimator(animator);
    return animator;
}

// A character without a health component counts as alive.
bool NPC::IsDead() const {
    return _characterHealth && _characterHealth->IsDead();
}

bool NPC::IsFollowingPlayer() const {
    return _characterBehavior && _characterBehavior->IsFollowingPlayer();
}

// Two ids travel as the parameter: Follow, Unfollow and Dead carry the profile's NpcId, while Hit,
// HitInRange, Talk and CollectInRange carry the runtime id. Quests or conversations that listen
// for a message must match the right one.
void NPC::Send(const std::string& message, const std::string& parameter) {
    NpcDialogue::SendMessage(loom::dialogue::MessageSender(static_cast<loom::Object*>(this)), message,
                             parameter);
}

void NPC::Spawned() {
    loom::GameObject* go = gameObject();
    _characterAgent = go->GetComponent<Agents::CharacterAgent>();
    _characterHealth = go->GetComponent<CharacterHealth>();
    _characterBehavior = go->GetComponent<CharacterBehavior>();
    _characterBark = go->GetComponent<CharacterBark>();
    _characterInteractable = go->GetComponent<CharacterInteractable>();
    // Handlers hold only a weak reference to this token and test it before they touch the
    // character. Despawned resets it, and a new spawn makes a fresh one, so handlers from an
    // earlier spawn stay inert.
    _alive = std::make_shared<bool>(true);
    std::weak_ptr<bool> alive = _alive;
    NPCProfile* profile = Profile();
    if (!profile) {
        Log::Error(go->name() + " NPC: has no profile!");
        return;
    }

    // 1. The name.
    const std::string name = profile->LocalizedName();
    const loom::Vector3 p = transform()->position();
    Log::Info(loom::Format(
        "NPC.Spawned(): Spawned at {0}, _npcName: {1}",
        "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")", name));
    _npcNameText = name;

    // 2. The teleport follow-up, on the state authority.
    auto* hub = MessageHubSingleton::Instance();
    // Only the state authority subscribes, so a single peer picks the character's new position
    // after a teleport.
    if (HasStateAuthority() && hub)
        _tokenList.push_back(
            hub->Subscribe<TeleportPlayerInServerEvent>([this](const TeleportPlayerInServerEvent& e) {
                if (e.IsFinished) OnTeleported();
            }));

    // 3. Handlers.
    if (_characterHealth) {
        // The setter replaces the handler, so the previous one is captured and called first. It
        // runs even when this character's token has expired; only OnDeath depends on the token.
        auto dead = _characterHealth->Network_OnAgentDead();
        _characterHealth->SetNetwork_OnAgentDead([this, dead, alive] {
            if (dead) dead();
            if (alive.lock()) OnDeath();
        });
        auto damaged = _characterHealth->Local_OnDamaged();
        _characterHealth->SetLocal_OnDamaged([this, damaged, alive] {
            if (damaged) damaged();
            if (alive.lock()) OnDamaged();
        });
    }
    if (_characterAgent) {
        // Copied so that the zone handlers capture no pointer to the character and need no life
        // token.
        const std::string npcId = profile->NpcId;
        _zoneConnections.push_back(_characterAgent->OnEnterZone.Connect(
            [npcId](const std::string& zone) { NpcDialogue::SendMessage(npcId, "EnterZone", zone); }));
        _zoneConnections.push_back(_characterAgent->OnExitZone.Connect(
            [npcId](const std::string& zone) { NpcDialogue::SendMessage(npcId, "ExitZone", zone); }));
    }
    if (_characterInteractable) {
        _characterInteractable->Local_ShowInteractableUICallback.push_back([this, alive](bool interactable) {
            if (alive.lock()) OnShowPrompt(interactable);
        });
        _characterInteractable->Local_HideInteractableUICallback.push_back([this, alive] {
            if (alive.lock()) OnHidePrompt();
        });
        _characterInteractable->Network_OnInteractCallback.push_back(
            [this, alive](loom::net::NetworkRunner* runner, loom::net::PlayerRef player) {
                if (alive.lock()) OnInteract(runner, player);
            });
        _characterInteractable->Local_OnEnterInteractRangeCallback.push_back(
            [this, alive](loom::net::PlayerRef) {
                if (alive.lock()) OnEnterRange();
            });
        _characterInteractable->Local_OnExitInteractRangeCallback.push_back(
            [this, alive](loom::net::PlayerRef) {
                if (alive.lock()) OnExitRange();
            });
    }

    // 4. The dialogue actor.
    const ConversationByMap* entry = MapEntry(*profile);
    const std::string greet = entry && !entry->GreetBarkConversationPath.empty()
                                  ? entry->GreetBarkConversationPath
                                  : profile->DefaultGreetBarkConversationPath;
    if (_characterBark) {
        _characterBark->SetupDialogue(profile->NpcId, {}, greet, profile->DefaultHurtBarkConversationPath);
        Log::Info(go->name() + " NPC: Initialized DialogueActor!");
    }

    // 5. The quest giver.
    _runtimeNpcId = profile->GetRuntimeNpcId();
    go->SetName(_runtimeNpcId);
    if (loom::dialogue::DialogueManager* manager = NpcDialogue::Get()) {
        _questGiver = std::make_unique<loom::dialogue::QuestGiver>(*manager, _runtimeNpcId, go);
        _questGiver->SetDisplayName(profile->NPCName);
        _questGiver->SetNoQuestsConversation(entry ? entry->NoQuestConversationPath
                                                   : profile->DefaultNoQuestsConversationPath);
        _questGiver->UpdateCooldowns();
        _questGiver->Initialize();
        _questIndicatorManager = std::make_unique<loom::dialogue::QuestIndicatorManager>(*manager);
        _questIndicatorManager->Initialize(_runtimeNpcId);
    }
    // Published after the quest giver is built, so a subscriber can call SetupQuest at once. It
    // goes out even when there is no dialogue manager, and then QuestGiver is null.
    NPCSpawnedEvent spawned;
    spawned.npc = this;
    Publish(spawned);
    Log::Info(go->name() + " NPC: Initialized QuestGiver!");
}

void NPC::Despawned(loom::net::NetworkRunner&, bool) {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    // Done while the component pointers and quest objects still exist, because switching off
    // updates the shared list, sends a message and raises a signal. The check avoids an Unfollow
    // message for a character that followed nobody.
    if (_characterBehavior && IsFollowingPlayer()) Network_FollowPlayer(false);
    if (_characterAgent) {
        for (loom::SignalConnection c : _zoneConnections) {
            _characterAgent->OnEnterZone.Disconnect(c);
            _characterAgent->OnExitZone.Disconnect(c);
        }
    }
    _zoneConnections.clear();
    _alive.reset();
    _questIndicatorManager.reset();
    _questGiver.reset();
}

// Keeps the shared follower list, the player-side agents, the dialogue system and the behavior's
// flag in step. The list, message and signal are handled on every call, even if the state does not
// change; the flag is written only while the object is spawned.
void NPC::Network_FollowPlayer(bool isFollowPlayer) {
    NPCProfile* profile = Profile();
    const std::string npcId = profile ? profile->NpcId : std::string();
    auto& list = NetNPCManager::FollowingPlayerNPCList.Get();
    if (isFollowPlayer) {
        // Listed once per switch on: a second switch on is a second entry.
        list.emplace_back(this);
        Agents::AgentManager::TryAddAgentToPlayerSideAgents(_characterAgent);
        Send("Follow", npcId);
    } else {
        // Removes the first match only: after on, on, off, one entry remains.
        auto it = std::find_if(list.begin(), list.end(), [this](const auto& h) { return h.Get() == this; });
        if (it != list.end()) list.erase(it);
        Agents::AgentManager::TryRemoveAgentFromPlayerSideAgents(_characterAgent);
        Send("Unfollow", npcId);
    }
    if (_characterBehavior && IsSpawned()) _characterBehavior->SetIsFollowingPlayer(isFollowPlayer);
    Local_OnFollowingPlayer.Raise(isFollowPlayer);
}

// Needs the quest giver from Spawned; ids passed earlier are dropped, not queued.
void NPC::SetupQuest(const std::vector<std::string>& questIds) {
    if (!_questGiver) return;
    for (const std::string& id : questIds) _questGiver->AddQuest(id);
}

// True when each running conversation has "NoQuestConversation" in its title, which includes none
// running. One such title plus one other gives false. The match is case-sensitive, so renaming
// those conversations changes what may be interrupted.
bool NPC::CanStartOrOverrideDialogue() {
    loom::dialogue::DialogueManager* manager = NpcDialogue::Get();
    if (!manager) return true;
    for (loom::dialogue::ActiveConversation* c : manager->activeConversations())
        if (c->title().find("NoQuestConversation") == std::string::npos) return false;
    return true;
}

void NPC::OnDeath() {
    NPCProfile* profile = Profile();
    if (_characterAgent) _characterAgent->Local_PostSoundEvent("Play_NPC_Dead");
    FriendlyCharacterKilledServerEvent killed;
    killed.FriendlyName = profile ? profile->NPCName : std::string();
    Publish(killed);
    NPCDeadEvent dead;
    dead.npc = this;
    Publish(dead);  // on the state authority the manager stops the following here
    Send("Dead", profile ? profile->NpcId : std::string());
    SetPromptShown(false);
    if (NpcDialogue::IsInConversationWithPlayer(gameObject()))
        NpcDialogue::CloseConversationWithPlayer(gameObject());
    // Asked again after the event above, since a subscriber may already have ended the following;
    // this avoids a second Unfollow.
    if (IsFollowingPlayer()) Network_FollowPlayer(false);
    if (loom::dialogue::DialogueManager* manager = NpcDialogue::Get()) {
        // Covers conversations the player is not part of, such as barks, where this character is
        // the conversant.
        for (loom::dialogue::ActiveConversation* c : manager->activeConversations()) {
            if (c->conversant() != gameObject()) continue;
            Log::Info("NPC[" + gameObject()->name() + "]: Will interupt active conversation with bark");
            manager->StopConversation(c);
        }
    }
}

// A hit with a player in range and no player conversation open sends both messages, Hit first.
void NPC::OnDamaged() {
    Send("Hit", _runtimeNpcId);
    if (_characterInteractable && _characterInteractable->IsPlayerInRange() &&
        !NpcDialogue::IsAnyConversationWithPlayerActive())
        Send("HitInRange", _runtimeNpcId);
}

void NPC::SetPromptShown(bool shown) {
    _promptShown = shown;
    if (!_PressToTalkUI) return;
    if (shown)
        _PressToTalkUI->ShowInteractableUI();
    else
        _PressToTalkUI->HideInteractableUI();
}

// A request to show can end up hiding the prompt, for example when the character is dead or
// another conversation blocks a new one.
void NPC::OnShowPrompt(bool isInteractable) {
    SetPromptShown(isInteractable && !IsDead() && !NpcDialogue::IsInConversationWithPlayer(gameObject()) &&
                   CanStartOrOverrideDialogue());
}

void NPC::OnHidePrompt() {
    SetPromptShown(false);
}

void NPC::OnEnterRange() {
    UpdateDialogueUIByConversantDistanceEvent e;
    e.isCloseToConversant = true;
    Publish(e);
}

// Leaving matters only during a conversation with this character, whereas entering is always
// announced.
void NPC::OnExitRange() {
    if (!NpcDialogue::IsInConversationWithPlayer(gameObject())) return;
    UpdateDialogueUIByConversantDistanceEvent e;
    e.isCloseToConversant = false;
    Publish(e);
}

void NPC::OnInteract(loom::net::NetworkRunner*, loom::net::PlayerRef player) {
    if (IsDead() || player.IsNone()) return;
    Log::Info(loom::Format("NPC.RequestToggleDialogue(): PlayerRef {0}, _questGiver.StartDialogue()",
                           std::to_string(player.playerId())));
    StartDialogue(player);
    if (_characterBark && _characterBark->_barkUI && _characterBark->_barkUI->isPlaying())
        _characterBark->_barkUI->Hide();
}

// Needs both quest objects, so it does nothing if Spawned could not build them.
void NPC::StartDialogue(loom::net::PlayerRef player) {
    if (!CanStartOrOverrideDialogue() || !_questGiver || !_questIndicatorManager) return;
    UpdateDialogueUIByConversantDistanceEvent distance;
    distance.isCloseToConversant = _characterInteractable && _characterInteractable->IsPlayerInRange();
    // The Talk state is answered by a message alone; the quest giver's own dialogue is not started
    // and no journal is needed.
    if (_questIndicatorManager->currentState() == loom::dialogue::QuestIndicatorState::Talk) {
        Publish(distance);
        Send("Talk", _runtimeNpcId);
        return;
    }
    loom::dialogue::QuestJournal* journal = NpcDialogue::PlayerJournal();
    const bool hasQuests = journal && (!_questGiver->OfferableQuests(*journal).empty() ||
                                       !_questGiver->ActiveQuests(*journal).empty());
    const bool isLocalPlayer = runner() && runner()->localPlayer() == player;
    // With nothing to offer and nothing active, only the peer whose local player interacted goes
    // on, and the quest giver can then use its no-quests conversation. With quests, other peers go
    // on too.
    if (!hasQuests && !isLocalPlayer) return;
    Publish(distance);
    if (journal) _questGiver->StartDialogue(NpcDialogue::Player(), *journal);
}

// Brings a follower to a free tile near its target. It stays where it is if the target, the map or
// a free tile is missing.
void NPC::OnTeleported() {
    if (!_characterBehavior || !IsFollowingPlayer()) return;
    loom::GameObject* target =
        _characterBehavior->Server_TryGetVariable<loom::Handle<loom::GameObject>>("FollowingTarget").Get();
    Maps::Map* map = GameContext::CurrentMap();
    if (!target || !map) return;
    if (Maps::TilePtr tile = map->FindUnoccupiedTileNearGameObject(target))
        transform()->SetPosition(tile->WorldPosition);
}

// The quest giver is null before setup and after despawn, hence the check. An empty quest list
// leaves the icon as it was.
void QuestGiverMiniMap::Update() {
    if (_npc && _npc->QuestGiver() && !_npc->QuestGiver()->questList().empty()) shownIcon = hasMissionIcon;
}

}  // namespace Quillmoor::Enemies
