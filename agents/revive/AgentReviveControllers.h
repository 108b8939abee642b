#pragma once
// The player object's two revive components: the dead agent's side keeps the
// revive timer and its revivers in networked properties, the reviver's side
// keeps what it is reviving and finds the nearest downed team mate. Both
// run the engine-free revive logic over those properties and turn its
// events into events of the agent's state machine. The player agent drives
// them in its fixed order: their tick steps run in its late step.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/player/PlayerControllers.h"
#include "agents/revive/ReviveLogic.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/physics/LayerMask.h"

namespace loom::animation {
class Animator;
}

namespace Quillmoor::Agents {

class AgentFSM;
class SimpleInteractUI;

// The progress bar over a downed agent: full when a revive starts, empty
// when it completes, from the start, finish and render ticks it is given.
class ReviveUI final : public loom::Component {
public:
    LOOM_COMPONENT(ReviveUI)
    // The bar's object; its fill amount is kept here.
    loom::GameObject* _reviveBar = nullptr;

    ReviveUI& SetFloatTick(std::function<float()> getter) {
        _floatTickGetter = std::move(getter);
        return *this;
    }
    ReviveUI& SetStartTick(std::function<int32_t()> getter) {
        _startTickGetter = std::move(getter);
        return *this;
    }
    ReviveUI& SetFinishTick(std::function<int32_t()> getter) {
        _finishTickGetter = std::move(getter);
        return *this;
    }
    // (finish − now) ÷ (finish − start); 0 when the two ticks are equal.
    float Fill() const;
    float ShownFill() const { return _fill; }
    bool IsShown() const { return _shown; }
    void Show();
    void Hide();
    void UpdateFill() { _fill = Fill(); }

private:
    std::function<float()> _floatTickGetter;
    std::function<int32_t()> _startTickGetter, _finishTickGetter;
    float _fill = 0.0f;
    bool _shown = false;
};

// The aura around a downed agent, played by three animator triggers.
class ReviveAura final : public loom::Component {
public:
    LOOM_COMPONENT(ReviveAura)
    static constexpr const char* START = "StartReviveEvent";
    static constexpr const char* CANCEL = "CancelReviveEvent";
    static constexpr const char* CONFIRM = "ConfirmReviveEvent";
    loom::animation::Animator* _animator = nullptr;

    void TriggerStartReviveAnimation();
    void TriggerCancelReviveAnimation();
    void TriggerConfirmReviveAnimation();
    // The last trigger set, for what shows it.
    const std::string& LastTrigger() const { return _lastTrigger; }

private:
    void Trigger(const char* name);
    std::string _lastTrigger;
};

class AgentBeingRevivedController final : public loom::net::NetworkBehaviour,
                                          public IPlayerBeingRevivedController {
public:
    LOOM_COMPONENT(AgentBeingRevivedController)
    static constexpr float BASE_REVIVE_DURATION = 5.0f;
    static constexpr int MAX_REVIVERS = 8;

    // Scene set-up; the object's state machine when unset. The aura, the
    // bar and the hold-to-revive button are optional.
    AgentFSM* _agentFSM = nullptr;
    ReviveAura* _reviveAura = nullptr;
    ReviveUI* _reviveUI = nullptr;
    SimpleInteractUI* _reviveInteractUI = nullptr;

    // Driven by the player agent.
    void OnBeforeSpawned() override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnRender() override;
    void OnDespawned() override;

    // What the agent's state machine plays: the aura and the bar.
    void Local_StartBeingRevivedAnimation() override;
    void Local_CancelBeingRevivedAnimation() override;

    void Network_StartOrStackBeingRevived(uint32_t reviverNetworkID);
    // Cancels when it is the only reviver, else unstacks it.
    void Network_TryUnstackBeingRevived(uint32_t reviverNetworkID);
    void Network_CancelBeingRevived();
    // Starts (or stacks) the being revived of this device's local player (the
    // player manager's); nothing without one.
    static void Network_StartOrStackLocalPlayerBeingRevived(uint32_t reviverNetworkID);

    // Null before the spawn and after the despawn.
    Core::Revive::BeingRevivedController* Logic() const { return _logic.get(); }
    bool IsDead() const;
    // Dead or already being revived: another reviver may still join.
    bool IsDowned() const;
    bool IsBeingRevived() const { return _network_isBeingRevived.Get(); }
    int32_t StartBeingRevivedTick() const { return _network_startBeingRevivedTick.Get(); }
    int32_t FinishBeingRevivedTick() const { return _network_finishBeingRevivedTick.Get(); }
    int32_t RevivingCount() const { return _network_agentsRevivingList.Count(); }
    // The revive aura and progress show; the prompt shows to a reviver in range.
    bool IsShowingReviveProgress() const { return _local_showingRevive; }
    bool IsShowingRevivePrompt() const { return _local_showingPrompt; }

private:
    AgentFSM* FSM() const;

    std::unique_ptr<Core::Revive::BeingRevivedController> _logic;
    bool _local_showingRevive = false;
    bool _local_showingPrompt = false;

    loom::net::Networked<bool> _network_isBeingRevived{this, "_network_isBeingRevived"};
    loom::net::Networked<int32_t> _network_startBeingRevivedTick{this, "_network_startBeingRevivedTick"};
    loom::net::Networked<int32_t> _network_finishBeingRevivedTick{this, "_network_finishBeingRevivedTick"};
    loom::net::NetworkLinkedList<uint32_t, MAX_REVIVERS> _network_agentsRevivingList{
        this, "_network_agentsRevivingList"};
};

class AgentRevivingOthersController final : public loom::net::NetworkBehaviour,
                                            public IAgentRevivingOthersController,
                                            public Core::Revive::IDeadAgentDetector {
public:
    LOOM_COMPONENT(AgentRevivingOthersController)

    // Scene set-up: the circle around the cat in which downed team mates'
    // hitboxes count; the object's state machine when unset.
    float _reviveRadius = 1.0f;
    loom::Vector2 _reviveOffset;
    loom::physics::LayerMask _reviveLayerMask = loom::physics::LayerMask::All();
    AgentFSM* _agentFSM = nullptr;

    // Driven by the player agent.
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    // Each rendered frame: the nearest downed team mate, whose prompt shows
    // while this one is not reviving.
    void OnRender() override;
    void OnDespawned() override;

    void Network_TryStartRevivingOthers() override;
    void Network_StopRevivingOthers() override;

    bool HasNearbyBeingRevivedControllerPosition();
    // Null before the spawn and after the despawn.
    Core::Revive::RevivingOthersController* Logic() const { return _logic.get(); }
    bool IsReviving() const { return IsSpawned() && _network_isReviving.Get(); }
    uint32_t DeadAgentID() const { return IsSpawned() ? _network_deadAgentID.Get() : 0u; }

    // The dead agent detector: the first downed agent (by network id) whose
    // hitbox overlaps the circle as this agent's player saw it. One already
    // being revived counts, or no second reviver could stack.
    bool TryGetNearestDeadAgentController(Core::Revive::BeingRevivedController*& controller) override;
    bool TryGetBeingRevivedController(uint32_t networkID,
                                      Core::Revive::BeingRevivedController*& controller) override;

private:
    AgentFSM* FSM() const;
    AgentBeingRevivedController* FindDownedAgent(uint32_t networkID) const;
    // The nearest found in the last frame, kept by id: it may despawn.
    Core::Revive::BeingRevivedController* Nearest();

    std::unique_ptr<Core::Revive::RevivingOthersController> _logic;
    std::optional<uint32_t> _local_nearestID;
    // The search for the nearest runs every frame: its lists are kept.
    std::vector<loom::net::LagCompensatedHit> _nearHits;
    std::vector<uint32_t> _nearIDs;

    loom::net::Networked<bool> _network_isReviving{this, "_network_isReviving"};
    loom::net::Networked<uint32_t> _network_deadAgentID{this, "_network_deadAgentID"};
};

}  // namespace Quillmoor::Agents
