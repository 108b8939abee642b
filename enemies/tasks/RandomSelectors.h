#pragma once
// Two composites for enemy and boss trees. One runs exactly one child,
// picked by weight; the other tries, in a random order, the children a
// stage allows until one succeeds (boss phases list their attacks per
// stage). Both draw from the engine's global generator; the trees run on
// the state authority alone, so the draws need not agree between peers.

#include <string>
#include <vector>

#include "platform/bt/Task.h"
#include "platform/bt/TaskFields.h"

namespace Quillmoor::BehaviorTree {

using loom::bt::TaskStatus;

class ExculsiveWeightedRandomSelector final : public loom::bt::Composite {
public:
    std::vector<loom::bt::SharedFloat> ChildrenWeightingList;
    int32_t seed = 0;
    bool useSeed = false;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnAwake() override;
    void OnStart() override { isChosenChildExecuted = false; }
    // A fresh draw each time the tree asks.
    int CurrentChildIndex() const override { return Draw(); }
    bool CanExecute() const override { return !isChosenChildExecuted; }
    void OnChildExecuted(int, TaskStatus status) override {
        isChosenChildExecuted = true;
        executionStatus = status;
    }
    void OnConditionalAbort(int) override { executionStatus = TaskStatus::Inactive; }
    void OnEnd() override { executionStatus = TaskStatus::Inactive; }
    void OnReset() override {
        seed = 0;
        useSeed = false;
    }

    // The first position whose running sum of weights reaches a uniform
    // draw in [0, total]; a missing weight counts 1.
    int Draw() const;

private:
    std::vector<int32_t> childIndexList;
    TaskStatus executionStatus = TaskStatus::Inactive;
    bool isChosenChildExecuted = false;
};

class StageRandomSelector final : public loom::bt::Composite {
public:
    loom::bt::SharedInt CurrentStage;
    std::vector<std::string> IncludedTasksPerStage;
    int32_t seed = 0;
    bool useSeed = false;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnAwake() override;
    void OnStart() override;
    int CurrentChildIndex() const override { return childrenExecutionOrder.back(); }
    bool CanExecute() const override {
        return !childrenExecutionOrder.empty() && executionStatus != TaskStatus::Success;
    }
    void OnChildExecuted(int, TaskStatus status) override {
        if (!childrenExecutionOrder.empty()) childrenExecutionOrder.pop_back();
        executionStatus = status;
    }
    // A stage that could not be read fails the composite.
    TaskStatus OverrideStatus(TaskStatus lastChildStatus) override {
        return _stageError ? TaskStatus::Failure : lastChildStatus;
    }
    void OnConditionalAbort(int) override;
    void OnEnd() override {
        executionStatus = TaskStatus::Inactive;
        childrenExecutionOrder.clear();
    }
    void OnReset() override {
        seed = 0;
        useSeed = false;
    }

private:
    // Reads the current stage's child indices; false, after an error line,
    // for a stage outside the list, a text that does not parse or an index
    // that names no child.
    bool ReadStage();
    void Shuffle();

    std::vector<int32_t> childIndexList;
    // The top (the back) is the next child to try.
    std::vector<int32_t> childrenExecutionOrder;
    TaskStatus executionStatus = TaskStatus::Inactive;
    bool _stageError = false;
};

}  // namespace Quillmoor::BehaviorTree
