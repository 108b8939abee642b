#include "platform/engine/Scheduler.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace loom {

namespace {
constexpr double kTimeTolerance = 1e-6;
}

void Scheduler::Park(WaitEntry entry) {
    switch (entry.kind) {
        case WaitKind::FixedStep:
            fixed_.push_back(std::move(entry));
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(std::move(entry));
            break;
        default:
            parked_.push_back(std::move(entry));
            break;
    }
}

void Scheduler::Resume(std::coroutine_handle<> handle, const std::shared_ptr<RoutineControl>& control) {
    if (!control) {
        handle.resume();
        return;
    }
    if (control->stopped) return;
    bool outer = !control->running;
    control->running = true;
    handle.resume();
    if (outer) {
        control->running = false;
        if (control->stopped || !control->root || control->root.done()) control->DestroyFrame();
    }
}

void Scheduler::ResumeList(std::vector<WaitEntry>& list, const std::function<bool(const WaitEntry&)>& ready) {
    if (list.empty()) return;
    std::vector<WaitEntry> current;
    current.swap(list);
    std::vector<WaitEntry> keep;
    for (auto& e : current) {
        if (e.control && e.control->stopped) continue;
        bool cancel = e.token.IsCancellationRequested();
        bool go = cancel;
        if (!go) {
            try {
                go = ready(e);
            } catch (...) {
                Log::Exception(std::current_exception());
                go = true;
            }
        }
        if (go) {
            if (cancel && e.canceled) *e.canceled = true;
            Resume(e.handle, e.control);
        } else {
            keep.push_back(std::move(e));
        }
    }
    // Waits parked while resuming are looked at in the next pass.
    for (auto& e : list) keep.push_back(std::move(e));
    list.swap(keep);
}

void Scheduler::ResumeFixedStep() {
    ResumeList(fixed_, [](const WaitEntry&) { return true; });
}

void Scheduler::ResumeFrame(int64_t frameCount, double scaledTime, double realTime) {
    ResumeList(parked_, [&](const WaitEntry& e) {
        switch (e.kind) {
            case WaitKind::Frames:
                return frameCount >= e.frame;
            // The tolerance keeps a wait of whole frames from slipping by one
            // frame through the rounding of summed frame times.
            case WaitKind::ScaledTime:
                return scaledTime + kTimeTolerance >= e.time;
            case WaitKind::RealTime:
                return realTime + kTimeTolerance >= e.time;
            case WaitKind::Condition:
                return e.condition();
            default:
                return true;
        }
    });
}

void Scheduler::ResumeEndOfFrame() {
    ResumeList(endOfFrame_, [](const WaitEntry&) { return true; });
}

void Scheduler::Clear() {
    parked_.clear();
    fixed_.clear();
    endOfFrame_.clear();
}

namespace detail {
Scheduler& CurrentScheduler() {
    return Engine::Current().scheduler();
}
int64_t CurrentFrame() {
    return Engine::Current().time().frameCount;
}
double CurrentScaledTime() {
    return Engine::Current().time().time;
}
double CurrentRealTime() {
    return Engine::Current().time().realtimeSinceStartup;
}
}  // namespace detail

}  // namespace loom
