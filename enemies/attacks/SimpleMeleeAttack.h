#pragma once
// The ordinary enemy's blow: the tree asks for it, every peer plays the
// attack animation, and after the anticipation the state authority hits the
// tree's target if it is still within reach; every peer then plays the
// blow's sound.

#include <string>

#include "enemies/attacks/CharacterAttack.h"
#include "platform/engine/Handle.h"
#include "platform/net/Networked.h"

namespace loom::physics {
class Collider2D;
}

namespace Quillmoor::Enemies {

class SimpleMeleeAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(SimpleMeleeAttack)

    struct Variables {
        static constexpr const char* TARGET_AGENT = "TargetAgent";
        static constexpr const char* ATTACK_INTERVAL = "AttackInterval";
        static constexpr const char* ATTACK_RANGE = "AttackRange";
    };
    struct AnimationEvent {
        static constexpr const char* ATTACK_EVENT = "AttackEvent";
    };
    struct ActionName {
        static constexpr const char* FADE_OUT = "FadeOut";
        static constexpr const char* DISABLE_FEET_COLLIDER = "DisableFeetCollider";
    };

    SimpleMeleeAttack();

    // Editor settings.
    std::string _basicAttackEventName;
    loom::physics::Collider2D* _feetCollider = nullptr;

    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnFixedUpdate() override;

    // Starts a blow at the tree's "TargetAgent"; a second call during the
    // anticipation moves the blow to the new request.
    void Attack(std::string_view attackEventName) override;
    void Server_InvokeAction(std::string_view actionName) override;

    int32_t AnticipationTicks() const { return _server_anticipationTicks; }
    int32_t AttackTick() const { return _network_attackTick.Get(); }

protected:
    bool RequiresAttackData() const override { return true; }

private:
    void Server_LandBlow();

    loom::net::Networked<int32_t> _network_attackTick{this, "_network_attackTick"};
    loom::net::Networked<bool> _network_startAttacking{this, "_network_startAttacking"};
    loom::net::Networked<bool> _network_attacked{this, "_network_attacked"};

    loom::Handle<Agents::Agent> _server_targetAgent;
    float _server_attackRange = 0.0f;
    int32_t _server_baseDamage = 0;
    EAttribute _server_baseDamageAttribute = EAttribute::Strength;
    int32_t _server_anticipationTicks = 0;
};

}  // namespace Quillmoor::Enemies
