#pragma once
// The loop of a headless process (a dedicated server): frames paced to the
// simulation's tick rate instead of a display, sleeping between them. A late
// frame does not make the next ones rush; the runner catches the ticks up
// itself within one frame.

#include <chrono>
#include <thread>

namespace loom::net {

class TickPacer {
public:
    using Clock = std::chrono::steady_clock;
    explicit TickPacer(double tickRate)
        : interval_(
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / tickRate))),
          next_(Clock::now()) {}

    // Sleeps until the next tick is due.
    void Wait() {
        next_ += interval_;
        auto now = Clock::now();
        if (next_ < now) next_ = now;
        std::this_thread::sleep_until(next_);
    }

private:
    Clock::duration interval_;
    Clock::time_point next_;
};

}  // namespace loom::net
