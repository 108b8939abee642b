#pragma once
// Runs queued screen actions one after another: each action calls
// ProceedToNextAction when it is finished. Actions only collect until the
// queue is started; an action that never proceeds holds the rest forever.

#include <deque>
#include <functional>

namespace Quillmoor {

class ActionQueue {
public:
    // Must come first; empties the queue and stops it.
    void Init();
    void AddAction(std::function<void()> action);
    void StartActionQueue();
    void ProceedToNextAction();
    bool HasQueueAction() const { return !_actions.empty(); }

private:
    void RunNext();
    std::deque<std::function<void()>> _actions;
    bool _isRunning = false;
    bool _hasStarted = false;
};

}  // namespace Quillmoor
