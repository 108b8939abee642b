#pragma once
// A three-phase attack animation driven from a tree: anticipation, action
// and recovery, each switching its animator bools on for its length and
// firing its triggers as it begins. Phase switches are delayed calls on
// real time; ending the task cancels them and clears every phase bool.

#include <string>
#include <vector>

#include "enemies/tasks/TaskBases.h"
#include "platform/bt/SharedVariable.h"
#include "platform/tween/Tween.h"

namespace Quillmoor::BehaviorTree {

class CharacterPlayAnimation : public CharacterAction {
public:
    loom::bt::SharedBool IsPlayingAnimation;
    loom::bt::SharedFloat AnticipationTime{0.0f};
    // Below 0 holds the action until the task ends.
    loom::bt::SharedFloat ActionTime{0.0f};
    loom::bt::SharedFloat RecoverTime{0.0f};
    std::vector<std::string> AnticipationAnimatorBoolNames, ActionAnimatorBoolNames, RecoverAnimatorBoolNames;
    std::vector<std::string> AnticipationAnimatorTriggerNames, ActionAnimatorTriggerNames, RecoverAnimatorTriggerNames;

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
    void SetBools(const std::vector<std::string>& names, bool value) const;
    void FireTriggers(const std::vector<std::string>& names) const;
    void AllBoolsOff() const;

    bool _finished = false;
    loom::tween::Tween _anticipationCall, _actionCall, _recoverCall;
};

}  // namespace Quillmoor::BehaviorTree
