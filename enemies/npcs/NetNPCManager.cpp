/*
 * Keeps the session's list of non-player characters in step with hub events and acts on the
 * characters found in it. Spawning and listing are separate steps: SpawnNPC only asks the
 * character spawner, and the character joins the list when its NPCSpawnedEvent arrives. Quests
 * given to a profile that is not listed yet wait in a queue until such an announcement. Spawned
 * sets up the shared pointers, script functions and subscriptions, and Despawned takes them down
 * again. The lists are static, so the lookups work without a manager object, while the queue
 * belongs to the one manager.
 */
#include "enemies/npcs/NetNPCManager.h"

#include <algorithm>

#include "agents/AgentSpawnData.h"
#include "agents/CharacterAnimator.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerManager.h"
#include "core/data/AgentDataManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/npcs/NPC.h"
#include "enemies/npcs/NpcDialogue.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

using loom::Log;
using loom::dialogue::Value;
using Maps::Models::GameContext;

namespace {
std::string Text(loom::Vector3 p) {
    return "(" +
           loom::Format("{0}, {1}, {2}", std::to_string(p.x), std::to_string(p.y), std::to_string(p.z)) + ")";
}
}  // namespace

// Entries whose handle gives null are skipped, so the result can be shorter than the stored list.
// The vector is a fresh one, so a caller may loop over it while `_npcs` changes.
std::vector<NPC*> NetNPCManager::NPCs() {
    std::vector<NPC*> out;
    for (const auto& h : _npcs.Get())
        if (NPC* npc = h.Get()) out.push_back(npc);
    return out;
}

// One match is enough, so an NPC that was switched on twice and has two entries gives the same
// answer.
bool NetNPCManager::IsFollowingPlayer(const NPC* npc) {
    for (const auto& h : FollowingPlayerNPCList.Get())
        if (h.Get() == npc) return true;
    return false;
}

void NetNPCManager::Reset() {
    FollowingPlayerNPCList.Get().clear();
}

// Several NPCs can share a profile id; the one announced first is returned. An NPC without a
// profile is passed over.
NPC* NetNPCManager::FindByProfileId(const std::string& id) {
    for (NPC* npc : NPCs())
        if (npc->Profile() && npc->Profile()->NpcId == id) return npc;
    return nullptr;
}

// Tells apart NPCs of the same profile, which FindByProfileId cannot do. The script functions go
// through here, so a conversation must name the runtime id.
NPC* NetNPCManager::FindByRuntimeId(const std::string& id) {
    for (NPC* npc : NPCs())
        if (npc->RuntimeNpcId() == id) return npc;
    return nullptr;
}

void NetNPCManager::Spawned() {
    _instance = this;
    IMissionNPCs::Current = this;
    if (loom::dialogue::DialogueManager* manager = NpcDialogue::Get()) {
        // Script values pick an NPC by comparing ids only; nothing is indexed
        // with them.
        manager->scripts().RegisterFunction(PLAY_ANIMATION, [this](const std::vector<Value>& args) -> Value {
            // A script may pass fewer than four arguments: a missing one becomes a default Value
            // instead of a read past the end of the vector.
            auto arg = [&args](size_t i) { return i < args.size() ? args[i] : Value{}; };
            PlayAnimation(loom::dialogue::AsString(arg(0)), loom::dialogue::IsTruthy(arg(1)),
                          loom::dialogue::AsString(arg(2)), loom::dialogue::IsTruthy(arg(3)));
            return {};
        });
        manager->scripts().RegisterFunction(FOLLOW_PLAYER, [this](const std::vector<Value>& args) -> Value {
            // The same care for short calls: no arguments give an empty id, and a call with the id
            // alone switches following off, because the second argument counts as false.
            FollowPlayer(args.empty() ? std::string() : loom::dialogue::AsString(args[0]),
                         args.size() > 1 && loom::dialogue::IsTruthy(args[1]));
            return {};
        });
        // Despawned unregisters only when this is set, so a manager that found no dialogue system
        // here does not remove functions it did not add.
        _functionsRegistered = true;
    }
    // The handlers capture `this`, so their tokens are kept for Despawned to unsubscribe before
    // the object goes away.
    if (auto* hub = MessageHubSingleton::Instance()) {
        _tokenList.push_back(
            hub->Subscribe<NPCSpawnedEvent>([this](const NPCSpawnedEvent& e) { OnNPCSpawned(e.npc); }));
        _tokenList.push_back(
            hub->Subscribe<RemoveNPCEvent>([this](const RemoveNPCEvent& e) { OnRemoveNPC(e.npcId); }));
        _tokenList.push_back(hub->Subscribe<GiveQuestToQuestGiverEvent>(
            [this](const GiveQuestToQuestGiverEvent& e) { OnGiveQuest(e); }));
        // The authority is read once, at this point. Only a peer that holds it now ends the
        // following of an NPC that dies.
        if (HasStateAuthority())
            _tokenList.push_back(hub->Subscribe<NPCDeadEvent>([this](const NPCDeadEvent& e) {
                if (e.npc) FollowPlayer(e.npc->RuntimeNpcId(), false);
            }));
    }
    Quillmoor::NetNPCManager::CachedNPCProfiles.Get().emplace();
}

// The characters are despawned first because `_npcs` is the only record of them here; clearing it
// earlier would leave nothing to loop over.
void NetNPCManager::Despawned(loom::net::NetworkRunner& runner, bool) {
    for (NPC* npc : NPCs())
        if (npc->object() && npc->object()->IsValid()) runner.Despawn(npc->object());
    _npcs.Get().clear();
    if (_functionsRegistered)
        if (loom::dialogue::DialogueManager* manager = NpcDialogue::Get()) {
            // Both functions hold a pointer to this manager, so they must not stay callable after
            // it is gone.
            manager->scripts().UnregisterFunction(PLAY_ANIMATION);
            manager->scripts().UnregisterFunction(FOLLOW_PLAYER);
        }
    _functionsRegistered = false;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    // Cleared only while they still point here: if another manager has spawned in the meantime and
    // taken the two places, it keeps them.
    if (_instance.get() == this) _instance = nullptr;
    if (IMissionNPCs::Current.get() == this) IMissionNPCs::Current = nullptr;
}

// Compares the id held by the quest giver itself. NPCs without a giver are skipped, and null means
// that no listed NPC matches.
loom::GameObject* NetNPCManager::FindByQuestGiverId(const std::string& questGiverId) {
    for (NPC* npc : NPCs())
        if (npc->QuestGiver() && npc->QuestGiver()->id() == questGiverId) return npc->gameObject();
    return nullptr;
}

void NetNPCManager::StopFollowingPlayers() {
    // A copy: each switch off takes its entry out of the list.
    const std::vector<loom::Handle<NPC>> following = FollowingPlayerNPCList.Get();
    for (const loom::Handle<NPC>& npc : following)
        if (npc) npc->Network_FollowPlayer(false);
}

void NetNPCManager::SpawnNPC(const std::string& characterAgent, loom::Vector3 worldPosition) {
    Log::Info(loom::Format("NetNPCManager: Server Spawning NPC_{0} at {1}...", characterAgent,
                           Text(worldPosition)));
    if (!runner() || !runner()->isServer()) return;
    auto data = std::make_shared<Agents::AgentSpawnData>();
    // The height passed in is ignored: a request for (3.5, 1.25, 0) spawns at (3.5, 1.25, 2).
    data->WithSpawnPosition({worldPosition.x, worldPosition.y, 2.0f})
        .WithOnBeforeSpawned([](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
            // The players are gathered when the spawner calls this, not when SpawnNPC was called,
            // so players who join in between are included. Without a behavior there is nothing to
            // fill in.
            auto* behavior = object.GetComponent<CharacterBehavior>();
            if (!behavior) return;
            Agents::AgentList players;
            if (Agents::PlayerManager::HasInstance())
                for (Agents::Agent* player : Agents::PlayerManager::Instance()->GetPlayers())
                    players.emplace_back(player);
            // Replaces the whole list rather than adding to it. A behavior without this variable
            // gives null and is left as it is; without a player manager the list becomes empty.
            if (Agents::AgentList* targets = behavior->Server_TryGetAgentListVariable("TargetAgents"))
                *targets = players;
        });
    if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner())
        spawner->SpawnCharacter(characterAgent, data);
    else
        Log::Error("NetNPCManager: no character spawner to spawn NPC_" + characterAgent);
}

// Without a map or grid the cell numbers serve directly as world units. The raise of 0.25 applies
// in both cases: with no grid, cell (4, 7, 0) gives (4, 7.25, 0), and SpawnNPC then puts the
// character at (4, 7.25, 2).
loom::Vector3 NetNPCManager::CellPosition(loom::Vector3Int worldCoord) {
    Maps::Map* map = GameContext::CurrentMap();
    loom::Vector3 p{static_cast<float>(worldCoord.x), static_cast<float>(worldCoord.y), 0.0f};
    if (map && map->GetGrid()) p = map->GetGrid()->CellToWorld(worldCoord);
    p.y += 0.25f;
    return p;
}

// The list is taken by value so that it lives in the routine itself. The loop goes on over several
// frames, when a caller's temporary would already be gone.
loom::Routine NetNPCManager::SpawnNPC(Characters characterAgents) {
    for (const std::string& character : characterAgents) {
        // Declared inside the loop so that each character starts from (0, 0, 0) and does not
        // inherit the cell found for the one before.
        loom::Vector3Int cell{0, 0, 0};
        // The search's answer is not checked: without a free area the map
        // gives (0, 0, 0) and the character stands there.
        if (Maps::Map* map = GameContext::CurrentMap())
            map->TryFindValidArea(1, 1, 2,
                                  {Maps::CoreTileInfo(Maps::TileType::Ground, Maps::AreaType::General,
                                                      Maps::TileAreaType::Normal)},
                                  cell);
        SpawnNPC(character, CellPosition(cell));
        co_await loom::NextFrame();
    }
}

loom::Routine NetNPCManager::SpawnNPC(Characters characterAgents, const Maps::TilePtr& spawnTileInfo) {
    // Read once, ahead of the first wait, so the later steps use the copied cell and not the
    // reference. A null tile means cell (0, 0, 0). All the characters of the list share this cell.
    const loom::Vector3Int cell = spawnTileInfo ? spawnTileInfo->WorldCoord : loom::Vector3Int{0, 0, 0};
    for (const std::string& character : characterAgents) {
        SpawnNPC(character, CellPosition(cell));
        co_await loom::NextFrame();
    }
}

loom::Routine NetNPCManager::SpawnNPC(Characters characterAgents, loom::Vector3Int worldCoord) {
    for (const std::string& character : characterAgents) {
        SpawnNPC(character, CellPosition(worldCoord));
        co_await loom::NextFrame();
    }
}

// Takes the position as given, without the 0.25 raise that the cell versions add through
// CellPosition.
loom::Routine NetNPCManager::SpawnNPC(Characters characterAgents, loom::Vector3 worldPosition) {
    for (const std::string& character : characterAgents) {
        SpawnNPC(character, worldPosition);
        co_await loom::NextFrame();
    }
}

void NetNPCManager::OnNPCSpawned(NPC* npc) {
    if (!npc) return;
    _npcs.Get().emplace_back(npc);
    const std::string id = npc->Profile() ? npc->Profile()->NpcId : std::string();
    // One waiting hand-over per announcement.
    auto it = std::find_if(eventsWaitingNPCSpawn.begin(), eventsWaitingNPCSpawn.end(),
                           [&id](const GiveQuestToQuestGiverEvent& e) { return e.npcId == id; });
    // The search takes the oldest match. With two hand-overs waiting for one profile, the first
    // NPC announced gets the first and the next NPC gets the second.
    if (it == eventsWaitingNPCSpawn.end()) return;
    // The quests are handed over before the erase, which invalidates `it`.
    npc->SetupQuest(it->questIds);
    eventsWaitingNPCSpawn.erase(it);
}

// When several NPCs share the profile, the first announced gets the quests. If none is listed, the
// event is copied into the queue that OnNPCSpawned searches.
void NetNPCManager::OnGiveQuest(const GiveQuestToQuestGiverEvent& e) {
    if (NPC* npc = FindByProfileId(e.npcId))
        npc->SetupQuest(e.questIds);
    else
        eventsWaitingNPCSpawn.push_back(e);
}

void NetNPCManager::OnRemoveNPC(const std::string& npcId) {
    // The despawn task names an NPC by its runtime id; the quest steps by
    // its profile id. The runtime id is looked for first, so the second NPC
    // of a profile is the one removed when it asks.
    NPC* npc = FindByRuntimeId(npcId);
    if (!npc) npc = FindByProfileId(npcId);
    if (!npc) return;
    if (loom::dialogue::QuestGiver* giver = npc->QuestGiver()) {
        std::vector<std::string> ids;
        // The ids are copied out first, so the deleting loop does not walk the quest list while
        // DeleteQuest takes entries from it.
        for (const auto& quest : giver->questList()) ids.push_back(quest.id);
        for (const std::string& id : ids) giver->DeleteQuest(id);
    }
    auto& list = _npcs.Get();
    list.erase(std::remove_if(list.begin(), list.end(), [npc](const auto& h) { return h.Get() == npc; }),
               list.end());
    // Quests and list entry are dropped wherever the event is handled, but the networked object is
    // despawned by the state authority alone.
    if (runner() && npc->object() && npc->object()->IsValid() && HasStateAuthority())
        runner()->Despawn(npc->object());
}

// An unknown id is ignored without a log entry, unlike in PlayAnimation.
void NetNPCManager::FollowPlayer(const std::string& questGiverID, bool isFollow) {
    if (NPC* npc = FindByRuntimeId(questGiverID)) npc->Network_FollowPlayer(isFollow);
}

void NetNPCManager::PlayAnimation(const std::string& npcId, bool isTrigger, const std::string& parameter,
                                  bool state) {
    NPC* npc = FindByRuntimeId(npcId);
    if (!npc) {
        Log::Error("Cannot find NPC " + npcId + " and play animation!");
        return;
    }
    Agents::CharacterAnimator* animator = npc->CharacterAnimator();
    if (!animator) return;
    // A trigger has no value to hold, so `state` counts only for the boolean parameter.
    if (isTrigger)
        animator->SetTrigger(parameter);
    else
        animator->SetBool(parameter, state);
}

}  // namespace Quillmoor::Enemies
