#pragma once
// The UI's own timers. They run on real time, once a frame in the Update
// phase, because menus stay live while a pause holds the time scale at 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace loom::ui {

using TimerId = uint64_t;

class UITimers {
public:
    // Calls `callback` every `interval` seconds, `repeat` times (0: until
    // removed).
    TimerId Add(float interval, int repeat, std::function<void()> callback);
    // Calls `callback` with the frame's real delta, every frame until removed.
    TimerId AddUpdate(std::function<void(float)> callback);
    // Calls `callback` once, in the next frame.
    TimerId CallLater(std::function<void()> callback) { return Add(0.0f, 1, std::move(callback)); }
    void Remove(TimerId id);
    bool Exists(TimerId id) const;
    size_t count() const;

    void Tick(float dt);

private:
    struct Timer {
        TimerId id;
        float interval;
        int repeat;
        float elapsed = 0.0f;
        std::function<void()> callback;
        std::function<void(float)> update;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Timer>> timers_;
    TimerId next_ = 0;
};

}  // namespace loom::ui
