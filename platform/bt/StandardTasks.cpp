/*
 * Keeps the run state of the parent tasks and of Wait. OnStart clears what an earlier run left,
 * OnChildExecuted records each child's result, and CanExecute decides from those records whether
 * the parent goes on.
 */
#include "platform/bt/Actions.h"
#include "platform/bt/Composites.h"
#include "platform/bt/Decorators.h"
#include "platform/engine/Time.h"

namespace loom::bt {

void OrderedComposite::OnConditionalAbort(int childIndex) {
    index_ = childIndex;
    last_ = TaskStatus::Inactive;
}

void Parallel::OnStart() {
    statuses_.assign(static_cast<size_t>(childCount()), TaskStatus::Inactive);
}
// One failure ends the run even while other children are still running; otherwise it goes on until
// every child has succeeded.
bool Parallel::CanExecute() const {
    bool allDone = true;
    for (TaskStatus s : statuses_) {
        if (s == TaskStatus::Failure) return false;
        if (s != TaskStatus::Success) allDone = false;
    }
    return !allDone;
}
void Parallel::OnChildExecuted(int childIndex, TaskStatus status) {
    statuses_[static_cast<size_t>(childIndex)] = status;
}
TaskStatus Parallel::OverrideStatus(TaskStatus) {
    for (TaskStatus s : statuses_) {
        if (s == TaskStatus::Failure) return TaskStatus::Failure;
    }
    return TaskStatus::Success;
}
void Parallel::OnConditionalAbort(int) {
    // Forgets the results of all children, not just the one the abort names.
    OnStart();
}

void Repeater::DeclareFields(TaskFields& f) {
    f.Add("count", count);
    f.Add("repeatForever", repeatForever);
    f.Add("endOnFailure", endOnFailure);
}
void Repeater::OnStart() {
    executed_ = 0;
    last_ = TaskStatus::Inactive;
}
bool Repeater::CanExecute() const {
    if (endOnFailure.value() && last_ == TaskStatus::Failure) return false;
    // With a count of 3 this holds at 0, 1 and 2 finished runs and stops at 3.
    return repeatForever.value() || executed_ < count.value();
}
void Repeater::OnChildExecuted(int, TaskStatus status) {
    ++executed_;
    last_ = status;
}
void Repeater::OnReset() {
    count.SetValue(1);
    repeatForever.SetValue(false);
    endOnFailure.SetValue(false);
}

void Wait::OnStart() {
    startTime_ = Time::time();
    pausedAt_ = -1.0f;
}
TaskStatus Wait::OnUpdate() {
    return Time::time() - startTime_ >= duration.value() ? TaskStatus::Success : TaskStatus::Running;
}
void Wait::OnPause(bool paused) {
    if (paused) {
        pausedAt_ = Time::time();
    } else if (pausedAt_ >= 0.0f) {
        // Moving the start by the length of the pause keeps paused time out of the wait: started
        // at 10 and paused from 12 to 15, the start becomes 13, so 2 seconds have passed on
        // resuming.
        startTime_ += Time::time() - pausedAt_;
        pausedAt_ = -1.0f;
    }
}

}  // namespace loom::bt
