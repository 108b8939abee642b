#pragma once
// The grabber seizes the nearest target after its wind-up and carries it:
// the held agent hangs from the grab point without colliders, interpolation
// or turning and moves with the grabber. Damage to the grabber or its death
// lets go; a knockback alone does not.

#include <cstdint>
#include <string_view>

#include "agents/CharacterBehaviorUtilities.h"
#include "combat/hits/HitboxCallbacks.h"
#include "core/data/BuffDefinitions.h"
#include "enemies/attacks/AttackSupport.h"
#include "enemies/attacks/CharacterAttack.h"
#include "platform/engine/Guid.h"
#include "platform/net/Networked.h"

namespace loom {
class Transform;
}

namespace Quillmoor::Enemies {

class GrabberAttack final : public CharacterAttack, public Core::Projectiles::IHitboxCallback {
public:
    LOOM_COMPONENT(GrabberAttack)

    struct ActionName {
        static constexpr const char* GRAB = "Grab";
    };
    struct BoolName {
        static constexpr const char* IS_GRABBING = "IsGrabbing";
    };
    struct Variables {
        static constexpr const char* GRAB_RANGE = "GrabRange";
        static constexpr const char* GRAB_MOVEMENT_SPEED = "GrabMovementSpeed";
    };
    struct AnimationEvent {
        static constexpr const char* GRAB_EVENT = "GrabEvent";
        static constexpr const char* GRAB_SUCCESS_EVENT = "GrabSuccessEvent";
        static constexpr const char* EXIT_GRAB_EVENT = "ExitGrabEvent";
    };

    GrabberAttack();

    // Editor references.
    const BuffData* _grabBuffData = nullptr;
    loom::Transform* _grabPoint = nullptr;
    Agents::FindAgentCondition _grabAgentCondition;

    void OnValidate() const override;
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnDespawned() override;

    void Server_InvokeAction(std::string_view actionName) override;
    bool Server_CheckBool(std::string_view boolName) override;

    void OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) override;
    void OnExitHitbox(Core::Projectiles::IProjectileActionData&) override {}

    // For editor-bound events: the agent's colliders under the grab source.
    void Local_EnableFeetCollider(Agents::Agent* agent);
    void Local_DisableFeetCollider(Agents::Agent* agent);

    // Lets go of the held agent and takes its grab buff off.
    void Network_ReleaseGrabTarget();

    Agents::Agent* GrabTarget() const;
    int32_t AnticipationTicks() const { return _server_anticipateGrabTicks; }

protected:
    bool RequiresAttackData() const override { return true; }

private:
    void Server_Grab();
    void Server_TryGrab();
    void Local_OnGrabTargetChanged();
    // This peer's part of letting go: animation, parent, turning,
    // interpolation and colliders back.
    void Local_ShowRelease(Agents::Agent& held);
    void Local_SetDownOnOwnSide(Agents::Agent& held) const;
    bool IsOwnCharacterDead() const;

    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_grabTargetAgent{
        this, "_network_grabTargetAgent"};
    loom::net::Networked<loom::Guid> _network_grabBuffGuid{this, "_network_grabBuffGuid"};
    loom::net::Networked<bool> _network_tryToGrabFlag{this, "_network_tryToGrabFlag"};
    loom::net::Networked<int32_t> _network_grabTick{this, "_network_grabTick"};

    int32_t _server_anticipateGrabTicks = 0;
    // The agent this peer shows held, so a release finds it even after the
    // networked reference changed.
    loom::Handle<Agents::Agent> _local_heldAgent;
    DeathSubscription _deathSubscription;
};

}  // namespace Quillmoor::Enemies
