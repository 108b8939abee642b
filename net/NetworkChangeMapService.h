#pragma once
// Moves the peers of a mission room into a map's game scene: every peer
// loads the scene's assets and answers, and once every player has answered
// the state authority makes "GameScene" the session's active scene. A change
// of map in a running room goes through five stages, each waiting for every
// player's answer.
//
// An answer names its stage and counts once per player: a repeated answer,
// or one from a peer that is no player of the session, advances nothing, and
// an answer that arrives before the state authority begins to wait is kept.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/util/MapId.h"
#include "core/wiring/RequiredLink.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/PlayerRef.h"
#include "platform/net/Rpc.h"

namespace Quillmoor::Networking {

// The local player's agent, as the change of map needs it. The player
// character implements it and installs it while the local agent exists.
class ILocalPlayerAgent {
public:
    virtual ~ILocalPlayerAgent() = default;
    // Copies the agent's current player state into its room player.
    virtual void Local_UpdateRoomPlayerPlayerStateData() = 0;

    static void Set(ILocalPlayerAgent* agent) { instance_ = agent; }
    static ILocalPlayerAgent* Instance() { return instance_; }

private:
    static inline loom::DeviceSlot<ILocalPlayerAgent> instance_;
};

class NetworkChangeMapService final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(NetworkChangeMapService)

    // The stages an answer belongs to.
    enum class EStage : int32_t {
        LoadedMap = 1,
        UpdatedRoomPlayer = 2,
        UpdatedSessionProps = 3,
        InHelperScene = 4,
        LoadedScene = 5,
    };

    NetworkChangeMapService();

    static NetworkChangeMapService* Instance();
    // `mapEntry`: the content key of the map entry the players leave by;
    // kept for the next map's player spawn on this state authority.
    static void Server_RequestChangeMap(Common::Models::MapId mapId, std::string mapEntry = {});
    // The map entry the map being built is entered by (empty: none), handed
    // out once: the spawn that takes it places the players by it.
    static std::string TakeArrivalMapEntry();
    void RequestChangeMap(Common::Models::MapId mapId);
    void RequestChangeMap(const std::string& scene);
    void OnRequestChangeMap(Common::Models::MapId mapId);
    void OnRequestChangeMapWithAddressables(Common::Models::MapId mapId);
    void OnRequestChangeMapWithAddressables(const std::string& scene);

    // Stops every running conversation of the dialogue and quest system;
    // installed by the subsystem that owns it.
    static inline Wiring::RequiredLink<void()> stopAllConversations{
        "NetworkChangeMapService::stopAllConversations",
        Wiring::Road::Device | Wiring::Road::Server | Wiring::Road::Mission};

    // Sends this peer's answer to a stage at once.
    void RespondToServerNow(EStage stage) { rpcRespondToServer(static_cast<int32_t>(stage)); }

    // The stages the state authority has seen every player answer, in order.
    const std::vector<EStage>& CompletedStages() const { return _completedStages; }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    loom::Routine ChangeMap(Common::Models::MapId mapId);
    loom::Routine ChangeMap(std::string scene);
    loom::Routine ChangeMapSequence(Common::Models::MapId mapId);
    loom::Routine WaitForAllClientsResponse(EStage stage, std::string debugMessage);
    loom::Routine RespondToServer(EStage stage);
    loom::Routine ClientUpdateRoomPlayer();
    loom::Routine LocalWaitUntilSceneManagerIsReady();
    void Answer(EStage stage);
    void OnAnswer(const loom::net::RpcInfo& info, int32_t stage);

    loom::net::Rpc<> rpcPublishBeforeChangeMapEvent;
    loom::net::Rpc<> rpcRequestClientUpdateRoomPlayer;
    loom::net::Rpc<> rpcStopAllDialogueSystemConversations;
    loom::net::Rpc<int32_t, int32_t> rpcForceUpdateClientSessionProps;
    loom::net::Rpc<> rpcRequestChangeToHelperScene;
    loom::net::Rpc<int32_t> rpcRespondToServer;
    // The last stage: every peer loads the new map and answers.
    loom::net::Rpc<int32_t, int32_t> rpcRequestLoadMap;

    static inline loom::DeviceSlot<NetworkChangeMapService> _instance;
    static inline loom::DeviceValue<std::string> _arrivalMapEntry;
    // State authority: the players that answered, per stage.
    std::map<EStage, std::set<loom::net::PlayerRef>> _answers;
    std::vector<EStage> _completedStages;
    std::vector<SubscriptionToken> _tokenList;
};

}  // namespace Quillmoor::Networking
