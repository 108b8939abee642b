#pragma once
// The lever of an escape pod: the quest makes it usable, a player pulls it,
// its two parts rise and the pod's progress zone starts; as the progress
// grows the parts sink back and the pod plays its active, almost-finished
// and finished states. The state authority decides; every peer follows the
// progress zone.

#include <cstdint>
#include <string>

#include "agents/player/Interaction.h"
#include "campaigns/zones/ZoneCallbacks.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"
#include "platform/tween/Tween.h"

namespace loom::animation {
class Animator;
}
namespace Quillmoor::Agents {
class InteractUI;
}

namespace Quillmoor::Campaigns {

class ZoneProgress;

enum class EscapePodControlState : int32_t { Closed = 0, Active = 1, AlmostFinish = 2, Finish = 3 };

class EscapePodControl final : public loom::net::NetworkBehaviour,
                               public IZoneProgressCallbacks,
                               public PlayerZoneListener,
                               public Agents::IInteractable,
                               public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(EscapePodControl)
    static constexpr const char* EscapePodControlText = "EscapePodControl";
    // The rise after a pull and the sink after each progress update.
    static constexpr float kRiseSeconds = 1.0f;
    static constexpr float kSinkSeconds = 0.167f;
    static constexpr float kAlmostFinished = 0.9f;

    Agents::InteractUI* _pressToInteractUI = nullptr;
    ZoneProgress* _zoneProgress = nullptr;
    loom::animation::Animator* _animator = nullptr;
    loom::Transform* _podControlTop = nullptr;
    loom::Transform* _podControlMid = nullptr;
    float _podControlTopDefaultY = 0.0f;
    float _podControlTopActiveY = 0.0f;
    float _podControlMidDefaultY = 0.0f;
    float _podControlMidActiveY = 0.0f;

    EscapePodControlState State() const { return _state; }

    // IInteractable
    loom::Transform* Local_GetTransform() override;
    bool Network_IsInteractable() override { return _network_isInteractable.Get(); }
    void Local_ShowInteractableUI(bool isInteractable) override;
    void Local_HideInteractableUI() override;
    void Local_OnInteract(loom::net::PlayerRef client) override;
    void Local_OnEnterInteractRange(loom::net::PlayerRef) override {}
    void Local_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Server_OnEnterInteractRange(loom::net::PlayerRef) override {}
    void Server_OnExitInteractRange(loom::net::PlayerRef) override {}
    void Network_OnInteract(loom::net::NetworkRunner* runner, loom::net::PlayerRef client) override;

    // The progress zone's listener.
    void OnZoneProgressStarted() override;
    void OnZoneProgressUpdated(loom::net::NetworkRunner* runner, float maxProgress,
                               float currentProgress) override;
    void OnZoneProgressCompleted() override;

    // "Activate" with the lever's name makes it usable.
    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    loom::net::Rpc<> RPC_TriggerEscapePodControl{
        this, "RPC_TriggerEscapePodControl", loom::net::RpcSources::StateAuthority,
        loom::net::RpcTargets::All, [this](const loom::net::RpcInfo&) { OnTriggerEscapePodControl(); }};

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void Trigger();
    void OnTriggerEscapePodControl();
    void StopTweens();
    static void SetLocalY(loom::Transform* part, float y);
    static float LocalY(const loom::Transform* part);
    loom::tween::Tween MoveY(loom::Transform* part, float to, float duration);

    loom::net::Networked<bool> _network_isInteractable{this, "_network_isInteractable"};
    EscapePodControlState _state = EscapePodControlState::Closed;
    loom::tween::Tween _podControlTopTween;
    loom::tween::Tween _podControlMidTween;
    loom::dialogue::MessageSystem* _registeredWith = nullptr;
};

}  // namespace Quillmoor::Campaigns
