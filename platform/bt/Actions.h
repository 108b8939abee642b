#pragma once
// Standard leaf tasks that trees need whatever the game.

#include "platform/bt/Task.h"

namespace loom::bt {

// Runs for `duration` seconds of game time, then succeeds. Time spent while
// the tree is paused does not count.
class Wait : public Action {
public:
    void DeclareFields(TaskFields& f) override { f.Add("duration", duration); }
    void OnStart() override;
    TaskStatus OnUpdate() override;
    void OnPause(bool paused) override;
    void OnReset() override { duration.SetValue(1.0f); }

    SharedFloat duration{1.0f};

private:
    float startTime_ = 0.0f;
    float pausedAt_ = -1.0f;
};

// Writes `value` into the bound boolean (a tree's request flag) and succeeds.
class SetBool : public Action {
public:
    void DeclareFields(TaskFields& f) override {
        f.Add("variable", variable);
        f.Add("value", value);
    }
    TaskStatus OnUpdate() override {
        variable.SetValue(value.value());
        return TaskStatus::Success;
    }

    SharedBool variable;
    SharedBool value{true};
};

// Succeeds while `value` is at most `limit` (a character's health against a
// stage's threshold), fails otherwise.
class IsIntAtMost : public Conditional {
public:
    void DeclareFields(TaskFields& f) override {
        f.Add("value", value);
        f.Add("limit", limit);
    }
    TaskStatus OnUpdate() override {
        return value.value() <= limit.value() ? TaskStatus::Success : TaskStatus::Failure;
    }

    SharedInt value;
    SharedInt limit;
};

// Runs until its parent or an abort ends it.
class Idle : public Action {
public:
    TaskStatus OnUpdate() override { return TaskStatus::Running; }
};

}  // namespace loom::bt
