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

namespace {
// Emptied lists that keep their room, for the next pass: the waits are
// resumed every frame. A pass inside a pass takes more of them; the engines
// of one thread share them.
thread_local std::vector<std::vector<WaitEntry>> tSpareLists;

std::vector<WaitEntry> TakeSpareList() {
    if (tSpareLists.empty()) return {};
    std::vector<WaitEntry> out = std::move(tSpareLists.back());
    tSpareLists.pop_back();
    return out;
}
}  // namespace

void Scheduler::ResumeList(std::vector<WaitEntry>& list, const std::function<bool(const WaitEntry&)>& ready) {
    if (list.empty()) return;
    std::vector<WaitEntry> current = TakeSpareList();
    current.swap(list);
    std::vector<WaitEntry> keep = TakeSpareList();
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
    current.clear();
    keep.clear();
    tSpareLists.push_back(std::move(current));
    tSpareLists.push_back(std::move(keep));
}

void Scheduler::ResumeFixedStep() {
    ResumeList(fixed_, [](const WaitEntry&) { return true; });
}

void Scheduler::ResumeFrame(int64_t frameCount, double scaledTime, double realTime) {
    // One pointer to the clocks: a test that fits in the function's own room.
    const struct {
        int64_t frame;
        double scaled, real;
    } now{frameCount, scaledTime, realTime};
    ResumeList(parked_, [at = &now](const WaitEntry& e) {
        switch (e.kind) {
            case WaitKind::Frames:
                return at->frame >= e.frame;
            // The tolerance keeps a wait of whole frames from slipping by one
            // frame through the rounding of summed frame times.
            case WaitKind::ScaledTime:
                return at->scaled + kTimeTolerance >= e.time;
            case WaitKind::RealTime:
                return at->real + kTimeTolerance >= e.time;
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
