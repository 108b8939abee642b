#pragma once
// The mission scene's manager of non-player characters. It spawns them for
// the mission build, keeps the session's list of them and of those that
// follow the players, hands quests to them (also to ones not spawned yet),
// removes them on request, and offers conversations two script functions:
// PlayAnimation(npcId, isTrigger, parameter, state) and
// FollowPlayer(questGiverID, isFollow). Every peer keeps its own lists from
// hub events; only the server spawns.

#include <string>
#include <vector>

#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/MissionEvents.h"
#include "enemies/npcs/MissionNPCs.h"
#include "maps/model/MapAreaData.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Enemies {

class NPC;

class NetNPCManager final : public loom::net::NetworkBehaviour, public IMissionNPCs {
public:
    LOOM_COMPONENT(NetNPCManager)
    using Characters = std::vector<std::string>;  // character templates

    // Every NPC announced in this session, in announcement order.
    static std::vector<NPC*> NPCs();
    // The NPCs following the players; one entry per switch on.
    static inline loom::DeviceValue<std::vector<loom::Handle<NPC>>> FollowingPlayerNPCList;
    static bool IsFollowingPlayer(const NPC* npc);
    // Room reset, map change and session end: the follower list only.
    static void Reset();
    // The scene's manager while it is spawned.
    static NetNPCManager* Instance() { return _instance.get(); }

    // At (x, y, 2) at once, on the server only.
    void SpawnNPC(const std::string& characterAgent, loom::Vector3 worldPosition);
    // One character per step, in list order.
    loom::Routine SpawnNPC(Characters characterAgents);
    loom::Routine SpawnNPC(Characters characterAgents, const Maps::TilePtr& spawnTileInfo);
    loom::Routine SpawnNPC(Characters characterAgents, loom::Vector3Int worldCoord);
    loom::Routine SpawnNPC(Characters characterAgents, loom::Vector3 worldPosition);

    // The script functions' work, also for code.
    void FollowPlayer(const std::string& questGiverID, bool isFollow);
    void PlayAnimation(const std::string& npcId, bool isTrigger, const std::string& parameter, bool state);

    static constexpr const char* PLAY_ANIMATION = "PlayAnimation";
    static constexpr const char* FOLLOW_PLAYER = "FollowPlayer";
    size_t WaitingHandOvers() const { return eventsWaitingNPCSpawn.size(); }

    // The mission manager's view of the characters, while this is spawned.
    loom::GameObject* FindByQuestGiverId(const std::string& questGiverId) override;
    void StopFollowingPlayers() override;

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    static loom::Vector3 CellPosition(loom::Vector3Int worldCoord);
    void OnNPCSpawned(NPC* npc);
    void OnGiveQuest(const GiveQuestToQuestGiverEvent& e);
    void OnRemoveNPC(const std::string& npcId);
    static NPC* FindByProfileId(const std::string& id);
    static NPC* FindByRuntimeId(const std::string& id);

    static inline loom::DeviceValue<std::vector<loom::Handle<NPC>>> _npcs;
    static inline loom::DeviceSlot<NetNPCManager> _instance;
    TokenList _tokenList;
    std::vector<GiveQuestToQuestGiverEvent> eventsWaitingNPCSpawn;
    bool _functionsRegistered = false;
};

}  // namespace Quillmoor::Enemies
