#pragma once
// The standard decorators.

#include "platform/bt/Task.h"

namespace loom::bt {

// Success becomes failure and failure success.
class Inverter : public Decorator {
public:
    void OnStart() override { done_ = false; }
    bool CanExecute() const override { return !done_; }
    void OnChildExecuted(int, TaskStatus) override { done_ = true; }
    TaskStatus OverrideStatus(TaskStatus s) override {
        if (s == TaskStatus::Success) return TaskStatus::Failure;
        if (s == TaskStatus::Failure) return TaskStatus::Success;
        return s;
    }

private:
    bool done_ = false;
};

// Runs its child `count` times (or forever), at most once per tick; with
// endOnFailure it stops at the first failure. Finishes with the last status.
class Repeater : public Decorator {
public:
    void DeclareFields(TaskFields& f) override;
    void OnStart() override;
    bool CanExecute() const override;
    void OnChildExecuted(int, TaskStatus status) override;
    void OnReset() override;

    SharedInt count{1};
    SharedBool repeatForever{false};
    SharedBool endOnFailure{false};

private:
    int executed_ = 0;
    TaskStatus last_ = TaskStatus::Inactive;
};

// Runs its child until it finishes with `until`, then succeeds.
class UntilStatus : public Decorator {
public:
    void OnStart() override { last_ = TaskStatus::Inactive; }
    bool CanExecute() const override { return last_ != until_; }
    void OnChildExecuted(int, TaskStatus status) override { last_ = status; }
    TaskStatus OverrideStatus(TaskStatus) override { return TaskStatus::Success; }

protected:
    explicit UntilStatus(TaskStatus until) : until_(until) {}

private:
    TaskStatus until_;
    TaskStatus last_ = TaskStatus::Inactive;
};

class UntilSuccess : public UntilStatus {
public:
    UntilSuccess() : UntilStatus(TaskStatus::Success) {}
};

class UntilFailure : public UntilStatus {
public:
    UntilFailure() : UntilStatus(TaskStatus::Failure) {}
};

}  // namespace loom::bt
