#include "enemies/tasks/AnimationTasks.h"

#include "agents/CharacterAnimator.h"

namespace Quillmoor::BehaviorTree {

void CharacterPlayAnimation::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("IsPlayingAnimation", IsPlayingAnimation);
    f.Add("AnticipationTime", AnticipationTime);
    f.Add("ActionTime", ActionTime);
    f.Add("RecoverTime", RecoverTime);
    f.Add("AnticipationAnimatorBoolNames", AnticipationAnimatorBoolNames);
    f.Add("ActionAnimatorBoolNames", ActionAnimatorBoolNames);
    f.Add("RecoverAnimatorBoolNames", RecoverAnimatorBoolNames);
    f.Add("AnticipationAnimatorTriggerNames", AnticipationAnimatorTriggerNames);
    f.Add("ActionAnimatorTriggerNames", ActionAnimatorTriggerNames);
    f.Add("RecoverAnimatorTriggerNames", RecoverAnimatorTriggerNames);
}

void CharacterPlayAnimation::SetBools(const std::vector<std::string>& names, bool value) const {
    Agents::CharacterAnimator* animator = nullptr;
    if (!CharacterAgent() || !CharacterAgent()->TryGetCharacterAnimator(animator)) return;
    for (const std::string& name : names) animator->SetBool(name, value);
}

void CharacterPlayAnimation::FireTriggers(const std::vector<std::string>& names) const {
    Agents::CharacterAnimator* animator = nullptr;
    if (!CharacterAgent() || !CharacterAgent()->TryGetCharacterAnimator(animator)) return;
    for (const std::string& name : names) animator->SetTrigger(name);
}

void CharacterPlayAnimation::AllBoolsOff() const {
    SetBools(AnticipationAnimatorBoolNames, false);
    SetBools(ActionAnimatorBoolNames, false);
    SetBools(RecoverAnimatorBoolNames, false);
}

void CharacterPlayAnimation::OnStart() {
    _finished = false;
    IsPlayingAnimation.SetValue(true);
    AllBoolsOff();
    StartAnticipationAnimation();
}

void CharacterPlayAnimation::StartAnticipationAnimation() {
    SetBools(AnticipationAnimatorBoolNames, true);
    FireTriggers(AnticipationAnimatorTriggerNames);
    _anticipationCall = loom::tween::DelayedCall(AnticipationTime.value(), [this] {
        SetBools(AnticipationAnimatorBoolNames, false);
        StartActionAnimation();
    });
}

void CharacterPlayAnimation::StartActionAnimation() {
    SetBools(ActionAnimatorBoolNames, true);
    FireTriggers(ActionAnimatorTriggerNames);
    if (ActionTime.value() < 0.0f) return;
    _actionCall = loom::tween::DelayedCall(ActionTime.value(), [this] {
        SetBools(ActionAnimatorBoolNames, false);
        StartRecoverAnimation();
    });
}

void CharacterPlayAnimation::StartRecoverAnimation() {
    SetBools(RecoverAnimatorBoolNames, true);
    FireTriggers(RecoverAnimatorTriggerNames);
    _recoverCall = loom::tween::DelayedCall(RecoverTime.value(), [this] {
        SetBools(RecoverAnimatorBoolNames, false);
        _finished = true;
    });
}

void CharacterPlayAnimation::OnEnd() {
    _finished = true;
    _anticipationCall.Kill();
    _actionCall.Kill();
    _recoverCall.Kill();
    IsPlayingAnimation.SetValue(false);
    AllBoolsOff();
}

}  // namespace Quillmoor::BehaviorTree
