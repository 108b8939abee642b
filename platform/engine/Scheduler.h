#pragma once
// Parks suspended routines and tasks until what they wait for has happened,
// and resumes them on the main thread in the engine's frame order:
//   - fixed-step waits after each fixed step,
//   - frame, time and condition waits after Update, before LateUpdate,
//   - end-of-frame waits at the very end of the frame.
// A wait parked while the scheduler is resuming is first looked at in the
// next pass, so every wait lasts at least until the next frame (or step).

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Cancellation.h"
#include "platform/engine/Routine.h"

namespace loom {

enum class WaitKind {
    Frames,      // until the frame count reaches `frame`
    ScaledTime,  // until scaled time reaches `time`
    RealTime,    // until unscaled real time reaches `time`
    Condition,   // until `condition` returns true (checked once a frame)
    FixedStep,   // after the next fixed step
    EndOfFrame,  // at the end of this frame
};

struct WaitEntry {
    WaitKind kind = WaitKind::Frames;
    int64_t frame = 0;
    double time = 0.0;
    std::function<bool()> condition;
    std::coroutine_handle<> handle;
    std::shared_ptr<RoutineControl> control;  // null for tasks
    CancellationToken token;
    bool* canceled = nullptr;  // set before resuming when the token was cancelled
};

class Scheduler {
public:
    void Park(WaitEntry entry);

    // Run by the engine loop.
    void ResumeFixedStep();
    void ResumeFrame(int64_t frameCount, double scaledTime, double realTime);
    void ResumeEndOfFrame();

    size_t ParkedCount() const { return parked_.size() + fixed_.size() + endOfFrame_.size(); }
    void Clear();

    // Resumes a routine frame and, when the routine has ended or was stopped
    // while it ran, finishes it. Tasks (no control) are simply resumed.
    static void Resume(std::coroutine_handle<> handle, const std::shared_ptr<RoutineControl>& control);

private:
    void ResumeList(std::vector<WaitEntry>& list, const std::function<bool(const WaitEntry&)>& ready);

    std::vector<WaitEntry> parked_;
    std::vector<WaitEntry> fixed_;
    std::vector<WaitEntry> endOfFrame_;
};

}  // namespace loom
