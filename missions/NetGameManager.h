#pragma once
// Turns a freshly loaded mission scene into a running round. Every peer
// builds the same queue of stages from the round's map definition; the state
// authority starts each stage on all peers at once and waits until every room
// player and its own side have reported the stage before it starts the next.
// Because every peer seeds the shared RNG with the same map seed before the
// build steps run, all peers build the same map; only the state authority
// spawns networked objects inside the steps.
//
// Stages are numbered alike on every peer (0 for the spawn, then one more
// with every start), and a report names the stage it ends: one for another
// stage counts for nothing. A report may be lost on the way (a client whose
// copy of the scene's round object is up before the state authority's own,
// under load, reports to an object the authority does not hold yet, and
// such a call is dropped), so while it waits the state authority asks the
// peers for their report of the stage again, at its own spawn and then
// every few seconds. Once the authority's own side is done, a stage waits
// for the players at most `_buildStageWaitSeconds` (a dedicated server's
// "-BuildStageWaitSeconds" overrides it); a player still silent then is
// removed from the room as a leaver, so one silent client cannot hold the
// round.
//
// The same object keeps the round's pause state (a set of sources: the first
// pauses, the last resumes) and forgets players who leave while the build
// waits for them. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/services/ObjectPool.h"
#include "maps/steps/LightSteps.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"
#include "platform/render/SpriteRenderer.h"

namespace loom {
class GameObject;
}

namespace Quillmoor {
class MapDataSO;
}

namespace Quillmoor::Maps {
class Map;
}

namespace Quillmoor::Missions {

class NetMapBuilder;

// Published when the arrival of the players begins; no payload.
struct NetGameManager_OnBeforeTeleportPlayers {
    QM_EVENT(NetGameManager_OnBeforeTeleportPlayers);
};

class NetGameManager final : public loom::net::NetworkBehaviour, public Maps::IGlobalLightSource {
public:
    LOOM_COMPONENT(NetGameManager)
    using PlayerRef = loom::net::PlayerRef;
    using StageFactory = std::function<loom::Routine()>;

    NetGameManager();
    ~NetGameManager() override;

    static NetGameManager* Instance() { return _instance.get(); }
    // The round's global light, which a map build step dims: the light on
    // `_globalLighting`, else the scene's first global light, else the one this
    // manager makes when it wakes. Offered to the build while this object lives.
    loom::render::Light2D* GlobalLight() const override;

    // Scene data.
    loom::Handle<loom::GameObject> _globalLighting;
    loom::Handle<loom::GameObject> _miniMapRenderTexture;
    loom::Handle<Common::ObjectPool> _teleportObjectPool;
    // Seconds an arrival effect plays when its object has no particle system
    // to read them from.
    float _teleportEffectDuration = 2.0f;
    loom::Handle<loom::render::SpriteRenderer> _backgroundImageSpriteRenderer;
    loom::Handle<loom::GameObject> _mobileJoystick, _shootButton, _dashButton, _useItemButton,
        _backpackButton, _reviveButton, _switchGunButton, _minimapButton, _settingButton, _emoteButton;
    bool _useCustomMapSeed = false;
    std::string _customMapSeed;
    // Real seconds a stage waits for the players once the state authority's
    // own side finished it.
    float _buildStageWaitSeconds = 60.0f;
    // Real seconds between the state authority's requests for a stage's
    // reports while it waits.
    static constexpr float kReportRequestSeconds = 5.0f;

    static void Reflect(loom::Fields<NetGameManager>& f) {
        f.Add("_globalLighting", &NetGameManager::_globalLighting)
            .Add("_miniMapRenderTexture", &NetGameManager::_miniMapRenderTexture)
            .Add("_teleportObjectPool", &NetGameManager::_teleportObjectPool)
            .Add("_teleportEffectDuration", &NetGameManager::_teleportEffectDuration)
            .Add("_backgroundImageSpriteRenderer", &NetGameManager::_backgroundImageSpriteRenderer)
            .Add("_mobileJoystick", &NetGameManager::_mobileJoystick)
            .Add("_shootButton", &NetGameManager::_shootButton)
            .Add("_dashButton", &NetGameManager::_dashButton)
            .Add("_useItemButton", &NetGameManager::_useItemButton)
            .Add("_backpackButton", &NetGameManager::_backpackButton)
            .Add("_reviveButton", &NetGameManager::_reviveButton)
            .Add("_switchGunButton", &NetGameManager::_switchGunButton)
            .Add("_minimapButton", &NetGameManager::_minimapButton)
            .Add("_settingButton", &NetGameManager::_settingButton)
            .Add("_emoteButton", &NetGameManager::_emoteButton)
            .Add("_useCustomMapSeed", &NetGameManager::_useCustomMapSeed)
            .Add("_customMapSeed", &NetGameManager::_customMapSeed)
            .Add("_buildStageWaitSeconds", &NetGameManager::_buildStageWaitSeconds);
    }

    void RPC_ProceedToNextProgress() { rpcProceedToNextProgress(); }
    // This peer's report of the stage it runs now.
    void RPC_LocalPlayerFinishedLoading(PlayerRef player) { rpcLocalPlayerFinishedLoading(player, _stage); }
    void RPC_ServerPauseGame(bool pause, EPauseSource source) { rpcServerPauseGame(pause, source); }
    void Local_PauseGameEvent(bool pause, EPauseSource source);
    void SetupMobileUI(ViewInfo& viewInfo) const;

    // Percent shown after a report: T = stages the bar counts, R = stages
    // still queued on this peer; truncated and clamped to 0..100.
    static int32_t LoadingPercent(uint8_t totalProgress, size_t remaining);

    // Read-outs for the round's screens and tests.
    uint8_t TotalProgress() const { return _totalProgress; }
    size_t RemainingStages() const { return _buildGameQueue.size(); }
    // The stage this peer runs (0 from its spawn on).
    int32_t Stage() const { return _stage; }
    const std::vector<EPauseSource>& PauseSources() const { return _pauseSources; }
    MapDataSO* UsingMapData() const { return _usingMapData; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void BuildQueue();
    loom::Routine ServerBuildGame();
    loom::Routine EndRoundWithoutMap();
    loom::Routine SetFinishedLoadingProgress();
    loom::Routine SetupMapData();
    loom::Routine SetupRoomData();
    loom::Routine PostBuildSteps();
    loom::Routine ReadyToStart();
    loom::Routine TeleportPlayers();
    loom::Routine StartGame();
    static loom::Routine WaitUntilGameStartAPIIsReceived();
    bool AllFinishedLoading() const;
    void ResetFinishedLoading();
    // The state authority's watch over a stage's wait: asks again for lost
    // reports and removes the players silent past the limit.
    void WatchStageWait();
    void RemoveSilentPlayers();
    void OnPlayerLeft(PlayerRef player);
    void PublishEnterMap();
    void ReleaseTokens();

    loom::net::Rpc<> rpcProceedToNextProgress;
    loom::net::Rpc<PlayerRef, int32_t> rpcLocalPlayerFinishedLoading;
    loom::net::Rpc<bool, EPauseSource> rpcServerPauseGame;
    // The state authority asks the peers to report the stage again.
    loom::net::Rpc<int32_t> rpcRequestStageReport;

    static inline loom::DeviceSlot<NetGameManager> _instance;
    std::vector<SubscriptionToken> _tokenList;
    std::map<PlayerRef, bool> _playersFinishedLoading;
    bool _serverFinishedLoading = false;
    int32_t _stage = 0;
    // The last stage this peer reported (-1 before its first report).
    int32_t _reportedStage = -1;
    // State authority: when the current stage began to wait for the players
    // alone (negative while its own side runs), and when it last asked.
    double _waitingSince = -1.0;
    double _lastReportRequest = -1.0;
    loom::Handle<NetMapBuilder> _mapBuilder;
    MapDataSO* _usingMapData = nullptr;
    // The round's map; the game context points at it while this object lives.
    std::unique_ptr<Maps::Map> _map;
    std::deque<StageFactory> _buildGameQueue;
    uint8_t _totalProgress = 0;
    float _startBuildTime = 0;
    std::vector<EPauseSource> _pauseSources;
};

}  // namespace Quillmoor::Missions
