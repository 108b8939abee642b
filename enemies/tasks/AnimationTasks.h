#pragma once
// The tasks that drive a character's animator from a tree: a three-phase
// attack animation (anticipation, action, recovery, each switching its bools
// on for its length and firing its triggers as it begins), the knockback
// sequence, and parameters set with a wait for the length of given clips.
// Phase switches are delayed calls on real time; ending a task cancels them
// and clears every phase bool.

#include <string>
#include <vector>

#include "enemies/components/CharacterKnockback.h"
#include "enemies/tasks/TaskBases.h"
#include "platform/animation/AnimatorController.h"
#include "platform/bt/SharedVariable.h"
#include "platform/tween/Tween.h"

namespace loom::bt {

// A clip a tree waits for: {"name": "Hop", "length": 0.5}.
template <>
struct VariableTraits<loom::animation::AnimationClip> {
    static constexpr const char* kName = "AnimationClip";
    static Json ToJson(const loom::animation::AnimationClip& clip) {
        return {{"name", clip.name}, {"length", clip.length}};
    }
    static bool FromJson(const Json& j, loom::animation::AnimationClip& out, std::string& error);
};

}  // namespace loom::bt

namespace Quillmoor::BehaviorTree {

// Set every bool of a list, fire every trigger of a list, on the character's
// animator; nothing without one.
void SetAnimatorBools(const Agents::CharacterAgent* character, const std::vector<std::string>& names,
                      bool value);
void FireAnimatorTriggers(const Agents::CharacterAgent* character, const std::vector<std::string>& names);

class CharacterPlayAnimation : public CharacterAction {
public:
    loom::bt::SharedBool IsPlayingAnimation;
    loom::bt::SharedFloat AnticipationTime{0.0f};
    // Below 0 holds the action until the task ends.
    loom::bt::SharedFloat ActionTime{0.0f};
    loom::bt::SharedFloat RecoverTime{0.0f};
    std::vector<std::string> AnticipationAnimatorBoolNames, ActionAnimatorBoolNames, RecoverAnimatorBoolNames;
    std::vector<std::string> AnticipationAnimatorTriggerNames, ActionAnimatorTriggerNames,
        RecoverAnimatorTriggerNames;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override;
    loom::bt::TaskStatus OnUpdate() override {
        return _finished ? loom::bt::TaskStatus::Success : loom::bt::TaskStatus::Running;
    }
    void OnEnd() override;

protected:
    virtual void StartAnticipationAnimation();
    virtual void StartActionAnimation();
    virtual void StartRecoverAnimation();

private:
    void SetBools(const std::vector<std::string>& names, bool value) const {
        SetAnimatorBools(CharacterAgent(), names, value);
    }
    void FireTriggers(const std::vector<std::string>& names) const {
        FireAnimatorTriggers(CharacterAgent(), names);
    }
    void AllBoolsOff() const;

    bool _finished = false;
    loom::tween::Tween _anticipationCall, _actionCall, _recoverCall;
};

// Knockback, stun and recovery, told by the character's knockback as it
// hits, stuns and finishes; the task ends once the recovery has played.
class CharacterKnockbackAnimation final : public CharacterAction, public Enemies::IKnockbackPhaseListener {
public:
    loom::bt::SharedBool IsPlayingKnockbackAnimation;
    loom::bt::SharedFloat RecoverTime{0.2f};
    std::vector<std::string> KnockbackAnimatorBoolNames, StunAnimatorBoolNames, RecoverAnimatorBoolNames;

    ~CharacterKnockbackAnimation() override;
    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override;
    loom::bt::TaskStatus OnUpdate() override {
        return _finished ? loom::bt::TaskStatus::Success : loom::bt::TaskStatus::Running;
    }
    void OnEnd() override;

    void OnKnockbackStart() override;
    void OnKnockbackStun() override;
    void OnKnockbackEnd() override;

private:
    Enemies::CharacterKnockback* Knockback() const;
    void AllBoolsOff() const;

    bool _finished = false;
    loom::tween::Tween _startCall, _recoverCall;
    loom::Handle<Enemies::CharacterKnockback> _listeningTo;
};

// Sets animator parameters as it starts and waits for the summed length of
// its clips, the tree's pauses not counted.
class SetAnimationState final : public loom::bt::Action {
public:
    struct BoolNameState {
        std::string BoolName;
        bool BoolState = false;
    };

    // The owner's animator when the tree names none.
    Agents::CharacterAnimator* characterAnimator = nullptr;
    bool IsTrigger = false;
    std::string Parameter;
    std::string TriggerName;
    bool ParameterBool = false;
    std::vector<BoolNameState> BoolNameStates;
    std::vector<loom::animation::AnimationClip> animationClips;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnAwake() override;
    void OnStart() override;
    loom::bt::TaskStatus OnUpdate() override;
    void OnPause(bool paused) override;
    void OnEnd() override { _waitDuration = 0.0f; }

private:
    float _waitDuration = 0.0f;
    float _startTime = 0.0f;
    float _pauseTime = 0.0f;
};

}  // namespace Quillmoor::BehaviorTree

namespace loom::bt {

template <>
struct VariableTraits<Quillmoor::BehaviorTree::SetAnimationState::BoolNameState> {
    static constexpr const char* kName = "BoolNameState";
    static Json ToJson(const Quillmoor::BehaviorTree::SetAnimationState::BoolNameState& s) {
        return {{"BoolName", s.BoolName}, {"BoolState", s.BoolState}};
    }
    static bool FromJson(const Json& j, Quillmoor::BehaviorTree::SetAnimationState::BoolNameState& out,
                         std::string& error);
};

}  // namespace loom::bt
