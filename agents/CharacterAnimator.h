#pragma once
// The agent component that wraps a character's animator: it sets the
// animator's parameters to their initial values when the character spawns,
// offers safe trigger and bool setters, and receives the animation events of
// the character's clips (attack events, named visual effects, sounds).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "agents/AgentSpawnData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace loom::animation {
class Animator;
}
namespace loom::net {
class NetworkAnimator;
}

namespace Quillmoor::Agents {

class Agent;
class ICharacterAttack;

// The HUD's component that makes an effect follow a transform.
class IParticleSystemFollowTarget {
public:
    virtual ~IParticleSystemFollowTarget() = default;
    virtual void SetTarget(loom::Transform* target) = 0;
};

class CharacterAnimator : public loom::Component, public IAgentComponent {
public:
    LOOM_COMPONENT(CharacterAnimator)

    enum class EParameterType : int32_t { Boolean = 0, Float = 1 };
    struct ParameterState {
        std::string ParameterName;
        EParameterType ParameterType = EParameterType::Boolean;
        bool InitialBool = false;
        float InitialFloat = 0.0f;
    };
    struct AnimationVFXSpawnData {
        std::string Name;
        std::string Prefab;  // the effect's template
        loom::Handle<loom::Transform> SpawnTarget;
        bool SetSpawnTargetAsParent = false;
        int32_t Amount = 0;
        float ReturnDeferredDuration = 0.0f;
    };
    struct AnimatorTrigger {
        static constexpr std::string_view ActionTrigger = "ActionTrigger";
    };

    loom::animation::Animator* Animator() const { return _animator.Get(); }
    loom::net::NetworkAnimator* NetworkAnimator() const { return _networkAnimator.Get(); }

    // Scene set-up.
    void SetAnimator(loom::animation::Animator* animator);
    void SetNetworkAnimator(loom::net::NetworkAnimator* animator);
    void SetAgent(Agent* agent) { _agent = agent; }
    void SetCharacterAttack(ICharacterAttack* attack) { _characterAttack = attack; }
    void SetInitialParameterStates(std::vector<ParameterState> states) {
        _initialParameterStates = std::move(states);
    }
    void SetAnimationVFXSpawnDatas(std::vector<AnimationVFXSpawnData> datas) {
        _animationVFXSpawnDatas = std::move(datas);
    }

    void SetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetSpeed(float speed);

    // Animation events.
    void TriggerEvent(std::string_view eventName);
    void SpawnVisualEffect(std::string_view name);
    void StopVisualEffect(std::string_view name);
    void PostSoundEvent(std::string_view eventName);

    // The effect shown under that name now, or null.
    loom::GameObject* ShownEffect(std::string_view name) const;
    bool HasEffectEntry(std::string_view name) const {
        return _local_particleSystems.contains(std::string(name));
    }

    void OnBeforeSpawned(AgentSpawnData&) override {}
    void OnLateBeforeSpawned(AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override {}
    void OnRender() override {}
    void OnDespawned() override;

private:
    loom::Handle<loom::animation::Animator> _animator;
    Agent* _agent = nullptr;
    ICharacterAttack* _characterAttack = nullptr;
    loom::Handle<loom::net::NetworkAnimator> _networkAnimator;
    std::vector<ParameterState> _initialParameterStates;
    std::vector<AnimationVFXSpawnData> _animationVFXSpawnDatas;
    std::map<std::string, loom::Handle<loom::GameObject>, std::less<>> _local_particleSystems;
};

}  // namespace Quillmoor::Agents
