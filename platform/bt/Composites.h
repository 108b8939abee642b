#pragma once
// The standard composites. Each finishes with the status of its last child
// (the parallel with the first failure, else success).

#include <vector>

#include "platform/bt/Task.h"

namespace loom::bt {

// Runs its children in order until one finishes with `stopOn`, and then
// finishes with that child's status.
class OrderedComposite : public Composite {
public:
    void OnStart() override {
        index_ = 0;
        last_ = TaskStatus::Inactive;
    }
    int CurrentChildIndex() const override { return index_; }
    bool CanExecute() const override { return index_ < childCount() && last_ != stopOn_; }
    void OnChildExecuted(int, TaskStatus status) override {
        ++index_;
        last_ = status;
    }
    void OnConditionalAbort(int childIndex) override;
    void OnEnd() override { OnStart(); }

protected:
    explicit OrderedComposite(TaskStatus stopOn) : stopOn_(stopOn) {}

private:
    TaskStatus stopOn_;
    int index_ = 0;
    TaskStatus last_ = TaskStatus::Inactive;
};

// Runs its children in order until one fails.
class Sequence : public OrderedComposite {
public:
    Sequence() : OrderedComposite(TaskStatus::Failure) {}
};

// Runs its children in order until one succeeds.
class Selector : public OrderedComposite {
public:
    Selector() : OrderedComposite(TaskStatus::Success) {}
};

// Runs all children at once; fails as soon as one fails (the others are
// aborted) and succeeds when all have succeeded.
class Parallel : public Composite {
public:
    void OnStart() override;
    int CurrentChildIndex() const override { return 0; }
    bool CanExecute() const override;
    bool CanRunParallelChildren() const override { return true; }
    void OnChildExecuted(int childIndex, TaskStatus status) override;
    TaskStatus OverrideStatus(TaskStatus lastChildStatus) override;
    void OnConditionalAbort(int childIndex) override;

private:
    std::vector<TaskStatus> statuses_;
};

}  // namespace loom::bt
