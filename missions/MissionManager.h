#pragma once
// The mission scene's host of the round's quest. It makes the mission-control
// quest giver, gives it the current objective's quest, hands the objective
// its giver and the round's completion callback, and from then on routes
// every quest message to that objective (on the state authority, the only
// peer that listens). It registers the functions conversations call, reacts
// to the freeze, unfreeze, mission-started and mission-failed messages,
// makes the exit portal once, plays the win sequence, restarts a mission
// behind the teleport transition and carries dialogue choices between peers.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/data/BuffDefinitions.h"
#include "core/hub/SubscriptionToken.h"
#include "core/services/ObjectPool.h"
#include "core/wiring/RequiredLink.h"
#include "enemies/npcs/MissionNPCs.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/dialogue/QuestGiver.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"

namespace Quillmoor::Agents {
class Agent;
}
namespace Quillmoor::Maps {
class Map;
}

namespace Quillmoor::Missions {

class GameRoundManager;
class QuestObjective;

// The round's characters no player drives; the NPC manager fills the slot.
using Enemies::IMissionNPCs;

class MissionManager final : public loom::net::NetworkBehaviour, public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(MissionManager)
    static constexpr const char* kCommonMessage = "Common";
    // Sent with kCommonMessage once the current objective reaches its goal.
    static constexpr const char* kMissionCompletedParameter = "MissionCompleted";
    // Below this squared length a portal position means "choose one".
    static constexpr float kZeroPositionSquared = 9.9999994e-11f;

    MissionManager();
    ~MissionManager() override;

    // The objective of the mission now running on this device; null when no
    // quest is active. Set only after the objective and its quest-complete
    // script finished their Init.
    static QuestObjective* CurrentQuestObjective() { return _questObjective.get(); }

    // Editor data. The mission-control object is made from `MissionControl`
    // (a template name) when there is one, else an empty object; its quest
    // giver has the id `MissionControlQuestGiverId`.
    std::string MissionControl;
    std::string MissionControlQuestGiverId = "MissionControl";
    loom::Handle<GameRoundManager> gameRoundManager;
    loom::Handle<Common::ObjectPool> _teleportObjectPool;
    AssetRef<BuffData> _healthLowerBoundBuffData;
    AssetRef<BuffData> _invincibleBuffData;
    AssetRef<BuffData> _immobileBuffData;
    bool _dontDestroyOnLoad = false;
    static void Reflect(loom::Fields<MissionManager>& f);

    loom::Routine Init(QuestObjective* questObjective, Maps::Map* map, loom::net::NetworkRunner* runner);
    void Init();

    void AddQuestToMissionControl(const std::string& questId);
    loom::dialogue::Quest* GiveQuestToPlayer(const std::string& questId);
    void StartConversationWithMissionControl();
    void StartConversationWithMissionControl(const std::string& conversationPath);
    void StartConversation(const std::string& conversationPath, const std::string& questGiverId);
    void ContinueConversation();
    void AssignQuestToQuestObjective(const std::string& questId);
    void RestartMission();
    int32_t CheckAmountLeftAfterMainMission(const std::string& itemID, int32_t turnInAmount) const;
    void OnMessage(const loom::dialogue::MessageArgs& messageArgs) override;

    void RPC_PublishGameCompleteFalseEvent() { rpcPublishGameCompleteFalseEvent(); }
    void RPC_CreatePortalExit() { rpcCreatePortalExit(); }
    void RPC_CreatePortalExit(loom::Vector3 worldPosition) { rpcCreatePortalExitAt(worldPosition); }
    void RPC_StartWinGameSequence() { rpcStartWinGameSequence(); }
    // The state authority offers the revive panel on the fallen player's own
    // device only (ReviveOfferedEvent there), for every player but its own;
    // the device sends its player's answer back (ReviveAnsweredEvent on the
    // state authority, naming the player whose device sent it). An offer whose
    // time ran out is closed on that device (ReviveOfferClosedEvent there).
    void RPC_OfferRevive(loom::net::PlayerRef player) { rpcOfferRevive.InvokeOn(player); }
    void RPC_AnswerRevive(bool continues) { rpcAnswerRevive(continues); }
    void RPC_CloseReviveOffer(loom::net::PlayerRef player) { rpcCloseReviveOffer.InvokeOn(player); }
    void CreatePortalExit(loom::Vector3 worldPosition = {});

    // The three dialogue-choice calls; they need only a runner. Every
    // receiver acts only on a call its room host sent.
    static void RPC_SelectDialogChoice(loom::net::NetworkRunner* runner, int32_t choice);
    static void RPC_HoverDialogChoice(loom::net::NetworkRunner* runner, int32_t choice);
    static void RPC_NotHoverDialogChoice(loom::net::NetworkRunner* runner, int32_t choice);

    loom::dialogue::QuestGiver* MissionControlQuestGiver() const { return _missionControlQuestGiver.get(); }
    loom::GameObject* MissionControlInstance() const { return _missionControlInstance.Get(); }
    TokenList& Tokens() { return _tokenList; }
    bool IsPortalSpawned() const { return _isPortalSpawned; }
    bool Initialized() const { return _initialized; }

    // Presentation above this layer: the cat display's fade-out of a player
    // agent and its weapon (the home layer installs it).
    static inline Wiring::RequiredLink<void(Agents::Agent*)> fadeOutPlayer{
        "MissionManager::fadeOutPlayer", Wiring::Road::Device | Wiring::Road::Server | Wiring::Road::Mission};
    // The duration of a teleport effect object's particles; by default the
    // longest of its particle systems.
    static inline std::function<float(loom::GameObject*)> effectDuration;
    // The collected-item hook of the inventory (above this layer): it
    // installs a setter that takes the manager's function, or none to remove.
    static inline Wiring::RequiredLink<void(std::function<int32_t(const std::string&, int32_t)>)>
        setCollectedItemHook{"MissionManager::setCollectedItemHook",
                             Wiring::Road::Device | Wiring::Road::Server | Wiring::Road::Mission};

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void OnDestroy() override;

private:
    void Release();
    GameRoundManager* RoundManager() const;
    void CreateMissionControl();
    void RegisterLuaFunctions();
    void UnregisterLuaFunctions();
    void SendCommon(const std::string& parameter);
    loom::Routine WinGameSequence();
    loom::Routine RestartQuestRoutine();

    static inline loom::DeviceSlot<QuestObjective> _questObjective;

    loom::Handle<loom::GameObject> _missionControlInstance;
    std::unique_ptr<loom::dialogue::QuestGiver> _missionControlQuestGiver;
    bool _isPortalSpawned = false;
    loom::RoutineHandle _restartQuestCoroutine;
    loom::RoutineHandle _initRoutine;
    bool _initialized = false;
    bool _listening = false;
    bool _luaRegistered = false;
    TokenList _tokenList;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    loom::net::Rpc<> rpcPublishGameCompleteFalseEvent;
    loom::net::Rpc<> rpcCreatePortalExit;
    loom::net::Rpc<loom::Vector3> rpcCreatePortalExitAt;
    loom::net::Rpc<> rpcStartWinGameSequence;
    loom::net::Rpc<> rpcOfferRevive;
    loom::net::Rpc<bool> rpcAnswerRevive;
    loom::net::Rpc<> rpcCloseReviveOffer;
};

}  // namespace Quillmoor::Missions
