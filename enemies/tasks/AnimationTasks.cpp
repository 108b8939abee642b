/*
 * Drives animator parameters from the tree's start, update and end calls. The two phase tasks are
 * run by callbacks: OnStart or a knockback event sets the first bools, a delayed call moves on to
 * the next phase, and the last one sets _finished, which the header's OnUpdate merely reads. Those
 * delayed calls capture this, so OnEnd has to kill them before it clears the bools.
 * SetAnimationState has no callbacks: it writes its parameters in OnStart and then polls the
 * clock. The two free helpers look the animator up again on each call and keep no pointer between
 * phases.
 */
#include "enemies/tasks/AnimationTasks.h"

#include "agents/CharacterAnimator.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkAnimator.h"

namespace loom::bt {

bool VariableTraits<loom::animation::AnimationClip>::FromJson(const Json& j,
                                                              loom::animation::AnimationClip& out,
                                                              std::string& error) {
    // The tests run left to right: the object check guards the key lookup, and the number check
    // guards the conversion. A length of 0 passes and -0.5 is refused, with out left untouched.
    if (!j.is_object() || !j.contains("length") || !j["length"].is_number() ||
        j["length"].get<float>() < 0.0f) {
        error = "a clip is {\"name\": text, \"length\": seconds, at least 0}";
        return false;
    }
    out = {};
    out.name = j.value("name", std::string());
    out.length = j["length"].get<float>();
    return true;
}

bool VariableTraits<Quillmoor::BehaviorTree::SetAnimationState::BoolNameState>::FromJson(
    const Json& j, Quillmoor::BehaviorTree::SetAnimationState::BoolNameState& out, std::string& error) {
    // BoolState may be left out and then reads as false, but one that is present must be a
    // boolean. So {"BoolName": "Hop"} gives Hop = false, while a BoolState of 1 is refused.
    if (!j.is_object() || !j.contains("BoolName") || !j["BoolName"].is_string() ||
        (j.contains("BoolState") && !j["BoolState"].is_boolean())) {
        error = "a bool state is {\"BoolName\": text, \"BoolState\": true or false}";
        return false;
    }
    out.BoolName = j["BoolName"].get<std::string>();
    out.BoolState = j.value("BoolState", false);
    return true;
}

}  // namespace loom::bt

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

void SetAnimatorBools(const Agents::CharacterAgent* character, const std::vector<std::string>& names,
                      bool value) {
    Agents::CharacterAnimator* animator = nullptr;
    if (!character || !character->TryGetCharacterAnimator(animator)) return;
    for (const std::string& name : names) animator->SetBool(name, value);
}

void FireAnimatorTriggers(const Agents::CharacterAgent* character, const std::vector<std::string>& names) {
    Agents::CharacterAnimator* animator = nullptr;
    if (!character || !character->TryGetCharacterAnimator(animator)) return;
    for (const std::string& name : names) animator->SetTrigger(name);
}

// Covers the bools alone; a trigger that has been fired is not taken back here.
void CharacterPlayAnimation::AllBoolsOff() const {
    SetBools(AnticipationAnimatorBoolNames, false);
    SetBools(ActionAnimatorBoolNames, false);
    SetBools(RecoverAnimatorBoolNames, false);
}

// The task object can run more than once, so _finished is reset first; otherwise the next OnUpdate
// would report Success at once. Clearing all the bools before the first phase keeps a leftover one
// from overlapping it.
void CharacterPlayAnimation::OnStart() {
    _finished = false;
    IsPlayingAnimation.SetValue(true);
    AllBoolsOff();
    StartAnticipationAnimation();
}

// Each phase schedules the next. With times of 0.3, 0.5 and 0.2 the action starts about 0.3 s in,
// the recovery at 0.8 s, and _finished is set at about 1.0 s.
void CharacterPlayAnimation::StartAnticipationAnimation() {
    SetBools(AnticipationAnimatorBoolNames, true);
    FireTriggers(AnticipationAnimatorTriggerNames);
    _anticipationCall = loom::tween::DelayedCall(AnticipationTime.value(), [this] {
        // The old phase's bools go off before the new phase's go on, so a name listed in both
        // phases ends up true.
        SetBools(AnticipationAnimatorBoolNames, false);
        StartActionAnimation();
    });
}

void CharacterPlayAnimation::StartActionAnimation() {
    SetBools(ActionAnimatorBoolNames, true);
    FireTriggers(ActionAnimatorTriggerNames);
    // With a negative time nothing is scheduled: the action bools stay on, _finished stays false
    // and OnUpdate keeps returning Running. A time of 0 still goes on to the recovery.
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

// Killing the calls comes before AllBoolsOff: a pending one left alive could switch the next
// phase's bools on after the cleanup, or run on a task that no longer exists.
void CharacterPlayAnimation::OnEnd() {
    _finished = true;
    _anticipationCall.Kill();
    _actionCall.Kill();
    _recoverCall.Kill();
    IsPlayingAnimation.SetValue(false);
    AllBoolsOff();
}

// The knockback was given a raw pointer to this task, so a task destroyed while still registered
// must take itself off. After OnEnd the handle is empty and nothing is removed twice.
CharacterKnockbackAnimation::~CharacterKnockbackAnimation() {
    if (_listeningTo) _listeningTo->RemovePhaseListener(this);
}

void CharacterKnockbackAnimation::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("IsPlayingKnockbackAnimation", IsPlayingKnockbackAnimation);
    f.Add("RecoverTime", RecoverTime);
    f.Add("KnockbackAnimatorBoolNames", KnockbackAnimatorBoolNames);
    f.Add("StunAnimatorBoolNames", StunAnimatorBoolNames);
    f.Add("RecoverAnimatorBoolNames", RecoverAnimatorBoolNames);
}

Enemies::CharacterKnockback* CharacterKnockbackAnimation::Knockback() const {
    return gameObject() ? gameObject()->GetComponent<Enemies::CharacterKnockback>() : nullptr;
}

void CharacterKnockbackAnimation::AllBoolsOff() const {
    SetAnimatorBools(CharacterAgent(), KnockbackAnimatorBoolNames, false);
    SetAnimatorBools(CharacterAgent(), StunAnimatorBoolNames, false);
    SetAnimatorBools(CharacterAgent(), RecoverAnimatorBoolNames, false);
}

// No bool is switched here; the three OnKnockback callbacks do that. Without a knockback component
// nobody calls them, and the task stays Running until the tree ends it.
void CharacterKnockbackAnimation::OnStart() {
    _finished = false;
    IsPlayingKnockbackAnimation.SetValue(true);
    if (Enemies::CharacterKnockback* knockback = Knockback()) {
        knockback->AddPhaseListener(this);
        _listeningTo = loom::Handle<Enemies::CharacterKnockback>(knockback);
    }
}

// May arrive again while an earlier knockback is still playing out. The old recovery call must
// die, or it would set _finished in the middle of the new knockback. The bools go off now and on
// 0.05 s later, so a repeated hit shows as a drop and a rise instead of a bool that simply stays
// true.
void CharacterKnockbackAnimation::OnKnockbackStart() {
    AllBoolsOff();
    _startCall.Kill();
    _recoverCall.Kill();
    _startCall = loom::tween::DelayedCall(
        0.05f, [this] { SetAnimatorBools(CharacterAgent(), KnockbackAnimatorBoolNames, true); });
}

void CharacterKnockbackAnimation::OnKnockbackStun() {
    SetAnimatorBools(CharacterAgent(), KnockbackAnimatorBoolNames, false);
    SetAnimatorBools(CharacterAgent(), StunAnimatorBoolNames, true);
}

// The only path that lets the task succeed: _finished is set RecoverTime after the knockback ends,
// 0.2 s by default.
void CharacterKnockbackAnimation::OnKnockbackEnd() {
    SetAnimatorBools(CharacterAgent(), StunAnimatorBoolNames, false);
    SetAnimatorBools(CharacterAgent(), RecoverAnimatorBoolNames, true);
    _recoverCall = loom::tween::DelayedCall(RecoverTime.value(), [this] {
        SetAnimatorBools(CharacterAgent(), RecoverAnimatorBoolNames, false);
        _finished = true;
    });
}

// Unregistering first means no further phase event can schedule a call after the two kills below.
// Emptying the handle tells the destructor there is nothing left to remove.
void CharacterKnockbackAnimation::OnEnd() {
    if (_listeningTo) _listeningTo->RemovePhaseListener(this);
    _listeningTo = {};
    _startCall.Kill();
    _recoverCall.Kill();
    IsPlayingKnockbackAnimation.SetValue(false);
    AllBoolsOff();
}

void SetAnimationState::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("IsTrigger", IsTrigger);
    f.Add("Parameter", Parameter);
    f.Add("TriggerName", TriggerName);
    f.Add("ParameterBool", ParameterBool);
    f.Add("BoolNameStates", BoolNameStates);
    f.Add("animationClips", animationClips);
}

void SetAnimationState::OnAwake() {
    loom::bt::Action::OnAwake();
    // An animator that was already assigned is kept; the owner's own component is just the
    // fallback.
    if (!characterAnimator && gameObject())
        characterAnimator = gameObject()->GetComponent<Agents::CharacterAnimator>();
}

void SetAnimationState::OnStart() {
    if (characterAnimator) {
        // Triggers go through the network animator, bools straight to the Animator. In trigger
        // mode both Parameter and TriggerName fire if they are set, and ParameterBool and
        // BoolNameStates are ignored. In bool mode the list is written after Parameter, so an
        // entry with the same name wins.
        if (IsTrigger) {
            if (loom::net::NetworkAnimator* network = characterAnimator->NetworkAnimator()) {
                if (!Parameter.empty()) network->SetTrigger(Parameter);
                if (!TriggerName.empty()) network->SetTrigger(TriggerName);
            }
        } else if (loom::animation::Animator* animator = characterAnimator->Animator()) {
            animator->SetBool(Parameter, ParameterBool);
            for (const BoolNameState& state : BoolNameStates)
                animator->SetBool(state.BoolName, state.BoolState);
        }
    }
    _startTime = loom::Time::time();
    // Adds to a sum that OnEnd puts back to 0, so the reset there is what keeps one run's wait out
    // of the next. Clips of 0.5 and 0.3 give 0.8.
    for (const loom::animation::AnimationClip& clip : animationClips) _waitDuration += clip.length;
}

loom::bt::TaskStatus SetAnimationState::OnUpdate() {
    // Without clips there is nothing to wait for and the first update succeeds. Otherwise a start
    // at 10 with a wait of 0.8 succeeds on the first update later than 10.8.
    if (animationClips.empty()) return loom::bt::TaskStatus::Success;
    return loom::Time::time() > _startTime + _waitDuration ? loom::bt::TaskStatus::Success
                                                           : loom::bt::TaskStatus::Running;
}

void SetAnimationState::OnPause(bool paused) {
    if (paused) {
        _pauseTime = loom::Time::time();
    } else {
        // Moves the start forward by the length of the pause. Started at 10, paused at 10.3 and
        // resumed at 12.3, the start becomes 12, so a wait of 0.8 ends at 12.8 with the remaining
        // 0.5 s intact.
        _startTime += loom::Time::time() - _pauseTime;
    }
}

}  // namespace Quillmoor::BehaviorTree
