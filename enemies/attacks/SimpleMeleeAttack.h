#pragma once
// The ordinary enemy's blow: after the anticipation the state authority hits
// the tree's target if it is still within reach.

#include "enemies/attacks/TimedAttack.h"
#include "platform/engine/Handle.h"

namespace loom::physics {
class Collider2D;
}

namespace Quillmoor::Enemies {

class SimpleMeleeAttack final : public TimedAttack {
public:
    LOOM_COMPONENT(SimpleMeleeAttack)

    struct Variables {
        static constexpr const char* TARGET_AGENT = "TargetAgent";
        static constexpr const char* ATTACK_INTERVAL = "AttackInterval";
        static constexpr const char* ATTACK_RANGE = "AttackRange";
    };
    struct ActionName {
        static constexpr const char* FADE_OUT = "FadeOut";
        static constexpr const char* DISABLE_FEET_COLLIDER = "DisableFeetCollider";
    };

    // Editor setting: the collider that blocks other characters.
    loom::physics::Collider2D* _feetCollider = nullptr;

    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void Server_InvokeAction(std::string_view actionName) override;

protected:
    // Aims at the tree's "TargetAgent"; no target, no animation.
    bool Server_PrepareAttack() override;
    bool Server_Strike() override;

private:
    loom::Handle<Agents::Agent> _server_targetAgent;
    float _server_attackRange = 0.0f;
    int32_t _server_baseDamage = 0;
    EAttribute _server_baseDamageAttribute = EAttribute::Strength;
};

}  // namespace Quillmoor::Enemies
