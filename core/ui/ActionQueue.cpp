/*
 * Keeps waiting actions in a deque, with two flags deciding whether a new one waits or runs at
 * once.
 */
#include "core/ui/ActionQueue.h"

namespace Quillmoor {

void ActionQueue::Init() {
    _actions.clear();
    _isRunning = false;
    _hasStarted = false;
}

void ActionQueue::RunNext() {
    _isRunning = true;
    // Taken out of the queue before it runs, because the action may itself call AddAction or
    // ProceedToNextAction.
    auto action = std::move(_actions.front());
    _actions.pop_front();
    if (action) action();
}

void ActionQueue::AddAction(std::function<void()> action) {
    _actions.push_back(std::move(action));
    if (_hasStarted && !_isRunning) RunNext();
}

void ActionQueue::StartActionQueue() {
    if (!_actions.empty()) RunNext();
    _hasStarted = true;
}

void ActionQueue::ProceedToNextAction() {
    if (_actions.empty()) {
        _isRunning = false;
        return;
    }
    RunNext();
}

}  // namespace Quillmoor
