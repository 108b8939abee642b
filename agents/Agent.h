#pragma once
// The abstract networked base of every character in play: character agents
// (enemies, non-player characters, AI cats), player agents and the
// presentation-only agent. It holds what every agent shares (buff controller,
// state machines, stat block, character state manager, colliders,
// interpolation components, display anchors), raises the zone events, keeps
// the colliders off while any disable source is registered and posts the
// agent's sounds.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agents/AgentRecords.h"
#include "agents/IHealth.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkBehaviour.h"

namespace loom::physics {
class Collider2D;
}
namespace loom::net {
class NetworkTransform;
class NetworkRigidbody2D;
}  // namespace loom::net

namespace Quillmoor::Agents {

class AgentFSM;
class ICharacterBuffController;
class IRuntimeStatService;

enum class EDisableCollidersSource : int32_t { IsDead = 0, IsTeleporting = 1, IsGrabbed = 2 };

class Agent : public loom::net::NetworkBehaviour {
public:
    Agent();
    ~Agent() override;

    loom::Signal<std::string> OnEnterZone;
    loom::Signal<std::string> OnExitZone;
    loom::Signal<std::string> OnCloseToZone;
    loom::Signal<std::string> OnAwayFromZone;

    ICharacterBuffController* CharacterBuffController() const { return _characterBuffController; }
    CharacterStateManager& GetCharacterStateManager() { return *_characterStateManager; }
    AgentFSM* GetAgentFSM() const { return _agentFSM.Get(); }
    loom::Transform* PropDisplay() const { return _propDisplay.Get(); }
    loom::Transform* AimTarget() const { return _aimTarget.Get(); }
    loom::Transform* InterpolationTarget() const { return _interpolationTarget.Get(); }
    float Height() const { return _height; }
    AgentStat* CharacterStat() const { return _agentStat.get(); }

    virtual IRuntimeStatService* RuntimeStat() const = 0;
    virtual IHealth* GetHealth() = 0;

    void Local_EnableColliders(EDisableCollidersSource source);
    void Local_DisableColliders(EDisableCollidersSource source);
    void Local_EnableInterpolation(bool isEnable);
    void Local_PostSoundEvent(std::string_view eventName);
    const std::vector<EDisableCollidersSource>& DisableColliderSources() const {
        return _local_disableColliderSources;
    }

    // Scene set-up (the editor's references).
    void SetCharacterBuffController(ICharacterBuffController* controller) {
        _characterBuffController = controller;
    }
    void SetAgentFSM(AgentFSM* fsm);
    void SetDisplayAnchors(loom::Transform* propDisplay, loom::Transform* aimTarget,
                           loom::Transform* interpolationTarget);
    void SetHeight(float height) { _height = height; }
    void SetColliders(std::vector<loom::physics::Collider2D*> colliders);
    void SetInterpolationComponents(loom::net::NetworkTransform* networkTransform,
                                    loom::net::NetworkRigidbody2D* networkRigidbody);

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void SetCharacterStat(std::unique_ptr<AgentStat> stat) { _agentStat = std::move(stat); }
    // A new life's registrations start: the state manager drops the last
    // life's, before any before-spawn hook registers again.
    void Local_BeginCharacterStates();
    // A player agent notes every collider update in the log.
    virtual bool LogsColliderUpdates() const { return false; }

private:
    void Local_UpdateCollidersEnabledState();

    ICharacterBuffController* _characterBuffController = nullptr;
    loom::Handle<loom::Transform> _propDisplay;
    loom::Handle<loom::Transform> _aimTarget;
    loom::Handle<loom::Transform> _interpolationTarget;
    float _height = 1.0f;
    loom::Handle<loom::net::NetworkRigidbody2D> _networkRigidbody;
    loom::Handle<loom::net::NetworkTransform> _networkTransform;
    std::vector<loom::Handle<loom::physics::Collider2D>> _colliders;
    loom::Handle<AgentFSM> _agentFSM;
    std::unique_ptr<AgentStat> _agentStat;
    std::unique_ptr<CharacterStateManager> _characterStateManager;
    std::vector<EDisableCollidersSource> _local_disableColliderSources;
    bool _characterStatesBegun = false;  // this life's states began before the spawn
};

}  // namespace Quillmoor::Agents
