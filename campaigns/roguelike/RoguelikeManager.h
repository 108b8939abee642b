#pragma once
// The roguelike mode's shared side: one team level fed by every experience
// gain, and at each level-up a pause in which every player picks one of up
// to three actions. The state authority decides everything: what each
// player is offered, when a choice is complete, when the round resumes.

#include <cstdint>
#include <string>
#include <vector>

#include "campaigns/roguelike/RoguelikeActions.h"
#include "campaigns/zones/PlayerTriggerAreas.h"
#include "core/hub/EventType.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace Quillmoor::RoguelikeMode {

class RoguelikePlayerState;

struct UpdateRoguelikeExpUIEvent {
    QM_EVENT(UpdateRoguelikeExpUIEvent);
    UpdateRoguelikeExpUIEvent() = default;
    UpdateRoguelikeExpUIEvent(int32_t currentExp, int32_t nextLevelExp, int32_t level)
        : NextLevelExp(nextLevelExp), CurrentExp(currentExp), Level(level) {}
    int32_t NextLevelExp = 0;
    int32_t CurrentExp = 0;
    int32_t Level = 0;
};

struct ServerIncreaseEXPGainLevelEvent {
    QM_EVENT(ServerIncreaseEXPGainLevelEvent);
    ServerIncreaseEXPGainLevelEvent() = default;
    explicit ServerIncreaseEXPGainLevelEvent(float expGainMultiplier)
        : EXPGainMultiplier(expGainMultiplier) {}
    float EXPGainMultiplier = 0.0f;
};

// The shared experience-gain bonus, raised by the experience-gain action.
class RoguelikeState final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(RoguelikeState)

    int32_t ExpGainActionLevel() const { return _expGainActionLevel.Get(); }
    // Kept in thousandths, rounded half away from zero.
    float EXPGainMultiplier() const {
        return static_cast<float>(_expGainMultiplierThousandths.Get()) / 1000.0f;
    }
    void SetEXPGainMultiplier(float value);
    // A bonus fraction in thousandths, half away from zero.
    static int32_t ToThousandths(float value);
    void SetExpGainActionLevel(int32_t value) { _expGainActionLevel = value; }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void OnServerIncreaseEXPGainLevelEvent(const ServerIncreaseEXPGainLevelEvent& e);

    loom::net::Networked<int32_t> _expGainActionLevel{this, "ExpGainActionLevel"};
    loom::net::Networked<int32_t> _expGainMultiplierThousandths{this, "EXPGainMultiplier"};
    TokenList _tokenList;
};

class RoguelikeManager final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(RoguelikeManager)
    static constexpr int MAX_ACTION_OPTIONS = 3;
    static constexpr int32_t BASE_LEVEL = 1;
    static constexpr int MAX_PLAYER_STATES = 4;

    // Scene set-up.
    std::vector<int32_t> _levelExp;
    std::vector<AssetRef<RoguelikeActionSO>> _levelUpActionPool1;
    std::vector<AssetRef<RoguelikeActionSO>> _levelUpActionPool2;
    std::vector<AssetRef<RoguelikeActionSO>> _levelUpActionPool3;
    std::vector<AssetRef<RoguelikeActionSO>> _fallbackActionPool;
#if QUILLMOOR_DEVELOPMENT_TOOLS
    bool _useDebugActionPool = false;
    std::vector<AssetRef<RoguelikeActionSO>> _debugActionPool;
#endif
    loom::Handle<RoguelikeState> _roguelikeState;
    std::string _roguelikePlayerStatePrefab;  // template key

    static void Reflect(loom::Fields<RoguelikeManager>& f);

    RoguelikeManager();

    // The state of `player`, on any peer; false (with an error) without a
    // manager or such a state.
    static bool TryGetPlayerState(loom::net::PlayerRef player, RoguelikePlayerState*& playerState);
    const RoguelikeActionSO* Local_GetActionSOFromActionID(uint8_t actionID) const;
    void Server_OnPlayerSelectedOption(loom::net::PlayerRef player);
    // The entry of the current level; past the table's end the last entry
    // applies; 0 for an empty table.
    int32_t GetNextLevelExp() const;
    void ValidateBuffs(const AgentDataManager& agentDataManager) const;
    // The scene's content check; each problem logged as an error and returned.
    std::vector<std::string> OnValidate() const;
#if QUILLMOOR_DEVELOPMENT_TOOLS
    void DEV_MockCollectExpShard(int32_t exp);
#endif

    // (1 + bonus) × exp in single precision, truncated toward zero.
    static int32_t GainedExp(float bonus, int32_t exp);

    int32_t Exp() const {
        return _network_exp.Get();
    }
    int32_t CurrentLevel() const {
        return _network_currentLevel.Get();
    }
    int32_t TotalExp() const {
        return _server_totalExp;
    }
    int32_t RemainingSelections() const {
        return _server_actionSelectionRemainingCount;
    }
    bool IsInBuffSelectionPhase() const {
        return _server_isInBuffSelectionPhase;
    }
    std::vector<RoguelikePlayerState*> PlayerStates() const;
    RoguelikeState* SharedState() const {
        return _roguelikeState.Get();
    }

    // Drawn on the state authority for one player: at most one action per
    // pool, the fallback when they give nothing, at most three, shuffled.
    std::vector<const RoguelikeActionSO*> Server_GetRandomLevelUpActionsForSelection(
        const IRoguelikeActionContext& context) const;

    loom::net::Rpc<> RPC_ExitBuffsSelection{this, "RPC_ExitBuffsSelection",
                                            loom::net::RpcSources::StateAuthority, loom::net::RpcTargets::All,
                                            [this](const loom::net::RpcInfo&) { OnExitBuffsSelection(); }};

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void OnDestroy() override;

private:
    bool IsServer() const;
    void Local_UpdateExpUI();
    void OnPostBuildStep();
    void OnServerGainExp(int32_t exp);
    void OnRestartQuest();
    void Server_EnterActionSelection();
    void Server_TryCompleteSelection();
    loom::Routine Server_EnterBuffSelectionAgainCoroutine();
    void OnExitBuffsSelection();
    void ResetServerCounters();
    std::vector<const RoguelikeActionSO*> ExecutableCandidates(
        const std::vector<AssetRef<RoguelikeActionSO>>& pool, const IRoguelikeActionContext& context) const;

    loom::net::Networked<int32_t> _network_exp{this, "_network_exp"};
    loom::net::Networked<int32_t> _network_currentLevel{this, "_network_currentLevel"};
    loom::net::NetworkLinkedList<loom::net::NetworkBehaviourRef<RoguelikePlayerState>, MAX_PLAYER_STATES>
        _network_roguelikePlayerStateList{this, "_network_roguelikePlayerStateList"};

    int32_t _server_totalExp = 0;
    int32_t _server_actionSelectionRemainingCount = 0;
    bool _server_isInBuffSelectionPhase = false;
    std::vector<loom::net::PlayerRef> _server_selectedOptionPlayers;
    TokenList _tokenList;

    // The scene's manager; one per device.
    static inline loom::DeviceValue<RoguelikeManager*> _instance;
};

// A collectable that, once told to fly, reaches its target on scaled time
// and then grants its experience.
class RoguelikeExpShard final : public loom::Component {
public:
    LOOM_COMPONENT(RoguelikeExpShard)
    int32_t Exp = 0;
    float _timeNeeded = 0.5f;

    static void Reflect(loom::Fields<RoguelikeExpShard>& f) {
        f.Add("Exp", &RoguelikeExpShard::Exp).Add("_timeNeeded", &RoguelikeExpShard::_timeNeeded);
    }

    void StartAutoCollect(loom::Transform* target);
    void AutoCollected();
    bool IsFlying() const { return _flight.IsFlying(); }

protected:
    void Update() override;

private:
    Campaigns::AutoCollectFlight _flight;
};

}  // namespace Quillmoor::RoguelikeMode
