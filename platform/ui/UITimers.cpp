/*
 * Keeps shared timer records and runs the due ones on each Tick. Removal only flags a record, so
 * callbacks may add or remove timers while Tick walks its own copy of the list. Flagged records
 * are dropped at the end of that Tick.
 */
#include "platform/ui/UITimers.h"

#include <algorithm>
#include <memory>

namespace loom::ui {

TimerId UITimers::Add(float interval, int repeat, std::function<void()> callback) {
    auto t = std::make_shared<Timer>();
    t->id = ++next_;
    t->interval = std::max(interval, 0.0f);
    t->repeat = repeat;
    t->callback = std::move(callback);
    timers_.push_back(t);
    return t->id;
}

TimerId UITimers::AddUpdate(std::function<void(float)> callback) {
    auto t = std::make_shared<Timer>();
    t->id = ++next_;
    t->interval = 0.0f;
    t->repeat = 0;
    t->update = std::move(callback);
    timers_.push_back(t);
    return t->id;
}

void UITimers::Remove(TimerId id) {
    for (auto& t : timers_) {
        if (t->id == id) t->removed = true;
    }
}

bool UITimers::Exists(TimerId id) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [id](const auto& t) { return t->id == id && !t->removed; });
}

size_t UITimers::count() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->removed; }));
}

void UITimers::Tick(float dt) {
    // A timer added by a callback is not in this copy and first runs on the next Tick.
    auto timers = timers_;
    for (auto& t : timers) {
        if (t->removed) continue;
        if (t->update) {
            t->update(dt);
            continue;
        }
        t->elapsed += dt;
        if (t->elapsed < t->interval) continue;
        // The overshoot carries over: an interval of 0.25 at 0.1 a tick fires at 0.3 and keeps
        // 0.05.
        t->elapsed = t->interval > 0.0f ? t->elapsed - t->interval : 0.0f;
        // Flagged before the callback, so Exists is already false inside the last call.
        if (t->repeat > 0 && --t->repeat == 0) t->removed = true;
        auto cb = t->callback;
        if (cb) cb();
    }
    std::erase_if(timers_, [](const auto& t) { return t->removed; });
}

}  // namespace loom::ui
