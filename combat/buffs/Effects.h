#pragma once
// The effect kinds that act on the agent alone, the registry that numbers
// effects for networked effect histories and warms their visuals, and the
// filling of buff descriptions.

#include <cstdint>
#include <string>
#include <vector>

#include "agents/records/CharacterStateManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Component.h"

namespace Quillmoor {

// The id under which one running instance holds a boolean character state:
// byte 0 the state, byte 1 the low byte of the agent's network object id,
// bytes 2 and 3 the owning controller's count of that instance (unique among
// the instances that run at once), or, for runtime data that is not a buff's,
// the low 16 bits of the start tick.
int32_t BooleanStateId(Agents::EBooleanCharacterState state, const IEffectContext& context,
                       const IEffectRuntimeData& runtimeData);

class ChangeCharacterStateEffectSO final : public EffectSO {
public:
    Agents::EAdditiveCharacterState _targetAdditiveCharacterState =
        Agents::EAdditiveCharacterState::ProjectilePiercingCount;
    Agents::EMultiplicativeCharacterState _targetMultiplicativeCharacterState =
        Agents::EMultiplicativeCharacterState::MovementSpeedMultiplier;
    Agents::EBooleanCharacterState _targetBooleanCharacterState = Agents::EBooleanCharacterState::Invincible;

    void Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    void Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    static void Reflect(Fields<ChangeCharacterStateEffectSO>& f);

private:
    void Apply(IEffectContext& context, const IEffectRuntimeData& runtimeData, bool enter) const;
};

class ChangeCurrentHPEffectSO final : public EffectSO {
public:
    bool _isChangedByCurrentHP = false;
    EAttribute _dealDamageAttribute{};

    void Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    void Network_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    // Whether (currentTick - startTick) is a multiple of the interval in
    // ticks, rounded half to even; with 0 ticks only the start tick.
    bool IsOnEffectIntervalTick(int32_t currentTick, int32_t startTick, int32_t tickRate) const;
    // The HP change of a level on an agent of these hit points: heal when
    // 0 or more, damage otherwise.
    int32_t HPChangeAmount(int32_t level, int32_t currentHP, int32_t maxHP) const;
    static void Reflect(Fields<ChangeCurrentHPEffectSO>& f);

private:
    void ChangeHP(IEffectContext& context, const IEffectRuntimeData& runtimeData) const;
};

// Player only: the shoot behaviour is off while it runs.
class DisableAllAttackEffect final : public EffectSO {
public:
    void Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    void Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) override;
    static void Reflect(Fields<DisableAllAttackEffect>& f) { f.Inherit<EffectSO>(); }
};

class HealingEffect final : public EffectSO {
public:
    int32_t _healingValue = 0;
    void Network_OnTrigger(IEffectContext& context) override;
    bool PlaysTriggerSound() const override { return true; }
    static void Reflect(Fields<HealingEffect>& f) {
        f.Inherit<EffectSO>().Add("_healingValue", &HealingEffect::_healingValue);
    }
};

class ChantingEffect final : public EffectSO {
public:
    bool PlaysTriggerSound() const override { return true; }
    static void Reflect(Fields<ChantingEffect>& f) { f.Inherit<EffectSO>(); }
};

class DrinkingEffect final : public EffectSO {
public:
    bool PlaysTriggerSound() const override { return true; }
    static void Reflect(Fields<DrinkingEffect>& f) { f.Inherit<EffectSO>(); }
};

// On the agent's state authority, asks the mission to open its exit portal.
class CreateExitPortalEffect final : public EffectSO {
public:
    void Network_OnTrigger(IEffectContext& context) override;
    static void Reflect(Fields<CreateExitPortalEffect>& f) { f.Inherit<EffectSO>(); }
};

// Carries an experience amount; feeding happens elsewhere, if at all.
class FeedSableBeanEffect final : public EffectSO {
public:
    int32_t Exp = 0;
    static void Reflect(Fields<FeedSableBeanEffect>& f) {
        f.Inherit<EffectSO>().Add("Exp", &FeedSableBeanEffect::Exp);
    }
};

class ReviveEffect final : public EffectSO {
public:
    static void Reflect(Fields<ReviveEffect>& f) { f.Inherit<EffectSO>(); }
};

class BuildEffect final : public EffectSO {
public:
    static void Reflect(Fields<BuildEffect>& f) { f.Inherit<EffectSO>(); }
};

// The one registry of effects that may appear in a networked effect
// history; a history stores a position as one byte, so only the first 256
// entries can be triggered that way.
class EffectManager : public loom::Component {
public:
    LOOM_COMPONENT(EffectManager)
    static constexpr int32_t MAX_TRIGGERABLE = 256;

    std::vector<EffectSO*> _effectList;

    static EffectManager* Instance() { return _instance; }
    // -1 when absent, or when its position does not fit in a byte.
    static int32_t FindIndexOfEffectSO(const EffectSO* effect);
    // Null for a position outside the list.
    static EffectSO* GetEffectSOByIndex(int32_t index);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline EffectManager* _instance = nullptr;
    size_t _warmedUp = 0;
};

class EffectUtility {
public:
    // "{index:Value|Interval|Duration}" filled for the buff's effect of that
    // index at the level; a placeholder of an index past the effects or of
    // another kind stays as written.
    static std::string ParseBuffDescription(const BuffData& buffData, const std::string& description,
                                            int32_t level);
};

// Makes the effect kinds, the buff list and the buff definitions known to
// the content layer and installs the trigger visual. Safe to call again.
void RegisterBuffAssetTypes();

}  // namespace Quillmoor
