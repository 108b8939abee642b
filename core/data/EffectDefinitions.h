#pragma once
// Effects: what an item or a buff does to an agent, and what it sees of it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor {

namespace Agents {
class Agent;
}  // namespace Agents

// What an effect sees of the agent it acts on while it runs: the runner, the
// agent, and the tick (the simulation tick in simulation code, a fractional
// render tick in presentation code).
class IEffectContext {
public:
    virtual ~IEffectContext() = default;
    virtual loom::net::NetworkRunner* Runner() const = 0;
    virtual Agents::Agent* Agent() const = 0;
    virtual float FloatTick() const = 0;
};

// The state of one running effect; effects keep none of their own.
class IEffectRuntimeData {
public:
    virtual ~IEffectRuntimeData() = default;
    virtual int32_t StartTick() const = 0;
    virtual int32_t Level() const = 0;
};

enum class EEffectValueType : int32_t { Additive = 0, Multiplicative = 1, Boolean = 2 };

// An effect: one thing done to an agent, either triggered once (items) or
// run inside a buff (entered, advanced every tick, exited on its own exit
// tick or when the buff goes). One asset serves every agent at once; all
// timing comes from the runtime data and the context.
class EffectSO : public DataAsset {
public:
    // Exactly -1: no time limit.
    static constexpr float UNLIMITED_DURATION = -1.0f;

    float _effectDuration = 0.0f;
    float _effectInterval = 0.0f;
    EEffectValueType _effectValueType = EEffectValueType::Additive;
    std::vector<float> _effectValues;
    bool _isNegativeEffect = false;
    bool _shouldNotDeductOneForEffectValueDisplay = false;
    loom::TemplateRef effectPrefab;
    int32_t _initAmount = 0;
    bool _setTargetAsParent = false;
    std::string effectSFX;

    float EffectDuration() const { return _effectDuration; }
    float EffectInterval() const { return _effectInterval; }
    int32_t EffectValuesCount() const { return static_cast<int32_t>(_effectValues.size()); }
    bool IsNegativeEffect() const { return _isNegativeEffect; }
    EEffectValueType EffectValueType() const { return _effectValueType; }

    // Presentation, once on every peer that presents: the effect's visual at
    // the agent (and, for kinds that play one, its sound).
    virtual void Local_OnTrigger(IEffectContext& context);
    // In the simulation, once, where the caller runs it.
    virtual void Network_OnTrigger(IEffectContext& context) { (void)context; }
    virtual void Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    virtual void Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    // Ends the effect on its exit tick, even while its buff stays.
    virtual void Network_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData);
    virtual void Server_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    virtual void Local_OnActivate(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    virtual void Local_OnDeactivate(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    virtual void OnRender(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    // Whether the presentation trigger posts "Play_" + effectSFX.
    virtual bool PlaysTriggerSound() const { return false; }

    // The value of a level: the entry level - 1, clamped to the list; 0 for
    // an empty list.
    float GetEffectValueByLevel(int32_t level) const;
    // The value as players see it: additive values as whole numbers,
    // multiplicative and boolean ones as a percentage.
    std::string GetEffectValueDisplay(int32_t level) const;
    void DEBUG_EffectValueDiplay(int32_t level) const;
    // Creates _initAmount instances of effectPrefab in the object cache.
    void Local_InitObjectPool() const;

    bool Network_IsOnExitTick(const IEffectContext& context, const IEffectRuntimeData& runtimeData) const;
    bool Network_HasAlreadyExitedEffect(const IEffectContext& context,
                                        const IEffectRuntimeData& runtimeData) const;
    void WarnIfCurrentTickIsExitTick(const IEffectContext& context,
                                     const IEffectRuntimeData& runtimeData) const;
    int32_t Network_GetEffectExitTick(const IEffectContext& context,
                                      const IEffectRuntimeData& runtimeData) const;
    // The duration in ticks, rounded up.
    int32_t GetTotalEffectDurationTicks(const IEffectContext& context) const;

    // The runner's simulation tick (0 without a runner) and its tick rate
    // (60 without one).
    static int32_t CurrentTick(const IEffectContext& context);
    static int32_t TickRate(const IEffectContext& context);

    // The visual of a triggered effect at its agent; installed by the buffs
    // layer, which knows agents. Unset, the trigger shows nothing.
    static inline std::function<void(const EffectSO& effect, IEffectContext& context)>
        Local_ShowTriggerVisual;

    static void Reflect(Fields<EffectSO>& f) {
        f.Inherit<DataAsset>()
            .Add("_effectDuration", &EffectSO::_effectDuration)
            .Add("_effectInterval", &EffectSO::_effectInterval)
            .Add("_effectValueType", &EffectSO::_effectValueType)
            .Add("_effectValues", &EffectSO::_effectValues)
            .Add("_isNegativeEffect", &EffectSO::_isNegativeEffect)
            .Add("_shouldNotDeductOneForEffectValueDisplay",
                 &EffectSO::_shouldNotDeductOneForEffectValueDisplay)
            .Add("effectPrefab", &EffectSO::effectPrefab)
            .Add("_initAmount", &EffectSO::_initAmount)
            .Add("_setTargetAsParent", &EffectSO::_setTargetAsParent)
            .Add("effectSFX", &EffectSO::effectSFX);
    }
};

}  // namespace Quillmoor
