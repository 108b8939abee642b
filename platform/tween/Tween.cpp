/*
 * Drives tweens and sequences from an absolute time. Goto turns that time into a loop and a
 * progress, calls Apply and then fires the callbacks; a sequence's Apply in turn calls Goto on its
 * children, so nesting needs no separate path. New cores are registered with the current manager,
 * while Tween and Sequence are weak handles whose calls do nothing once the core is gone. User
 * callbacks may kill the tween that runs them, which is why killed_ is tested again after them.
 */
#include "platform/tween/Tween.h"

#include <algorithm>

#include "platform/engine/Assert.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenManager.h"

namespace loom::tween {

Target Target::Of(loom::Object* object) {
    Target t;
    if (!object) return t;
    t.key = object;
    Handle<loom::Object> h(object);
    // Captures a handle instead of the pointer, so the check still works after the object is gone.
    // An object that is being destroyed already counts as dead.
    t.alive = [h] { return h.Get() != nullptr && !h->IsDestroying(); };
    return t;
}

// The key and the life may belong to different objects: the key identifies the target, the life
// alone decides whether it still exists.
Target Target::Of(const void* key, std::weak_ptr<const void> life) {
    Target t;
    t.key = key;
    t.alive = [life = std::move(life)] { return !life.expired(); };
    return t;
}

// Total time including the delay, which is spent once and not per loop: delay 0.5, duration 2 and
// 3 loops give 6.5. Endless tweens return infinity, so code that jumps to the end must rule them
// out first.
float TweenCore::FullDuration() const {
    if (loops < 0) return std::numeric_limits<float>::infinity();
    return delay + duration * static_cast<float>(std::max(loops, 1));
}

void TweenCore::Goto(float e) {
    if (killed_) return;
    if (TargetGone()) {
        // Ends the tween before any getter, setter or callback can touch the lost target; unlike
        // Kill, this does not run onKill.
        killed_ = true;
        return;
    }
    elapsed_ = e;
    if (e < delay) return;
    // Startup waits until the delay has passed and runs once, even if the tween is later rewound.
    if (!started_) {
        started_ = true;
        Startup();
        if (onStart) onStart();
        if (killed_) return;
    }
    float t = e - delay;
    int n = std::max(loops, 1);
    int loopIndex = 0;
    float progress = 1.0f;
    bool finished = false;
    // Without a duration there is nothing to divide by, so progress stays 1. An endless tween of
    // this kind remains in loop 0 and never finishes.
    if (duration <= 0.0f) {
        loopIndex = loops < 0 ? 0 : n - 1;
        finished = loops >= 0;
    } else if (loops >= 0 && t >= duration * static_cast<float>(n)) {
        loopIndex = n - 1;
        finished = true;
    } else {
        // With duration 2 and 3 loops, t = 5 is loop 2 at progress 0.5, while t = 6 took the
        // branch above: loop 2 at progress 1, finished.
        loopIndex = static_cast<int>(std::floor(t / duration));
        progress = (t - duration * static_cast<float>(loopIndex)) / duration;
    }
    if (loopIndex > lastLoop_ && lastLoop_ >= 0 && loopType == LoopType::Restart) {
        // The loops that ended since the last step run to their end first, so
        // what sits at a loop's end (a sequence's last callback) runs every loop.
        for (int i = lastLoop_; i < loopIndex && !killed_; ++i) {
            Apply(1.0f, i);
            if (!killed_) Rewind();
        }
        if (killed_) return;
    }
    Apply(progress, loopIndex);
    if (killed_) return;
    if (onUpdate) onUpdate();
    // Loops that ended since the last step.
    int ended = finished ? n : loopIndex;
    for (int i = std::max(lastLoop_, 0); i < ended && onStepComplete && !killed_; ++i) onStepComplete();
    lastLoop_ = std::max(lastLoop_, ended);
    if (finished && !completed_ && !killed_) {
        // Set before the callback, so a Complete call from inside it returns at once. A tween
        // owned by a sequence is not killed here, because the sequence may rewind and replay it.
        completed_ = true;
        if (onComplete) onComplete();
        if (autoKill && !owner_) Kill(false);
    }
}

void TweenCore::Kill(bool complete) {
    if (killed_) return;
    if (complete && !completed_ && loops >= 0) Goto(FullDuration());
    // Goto may already have killed the tween through autoKill or a callback; without this second
    // test onKill could run twice.
    if (killed_) return;
    killed_ = true;
    if (onKill) onKill();
}

void TweenCore::Complete() {
    if (killed_ || completed_ || loops < 0) return;
    Goto(FullDuration());
}

void SequenceCore::Adopt(const std::shared_ptr<TweenCore>& t) {
    LOOM_ASSERT(t && !t->owner_, "a tween can be in one sequence only");
    t->owner_ = this;
}

void SequenceCore::Append(std::shared_ptr<TweenCore> t) {
    if (!t) return;
    Adopt(t);
    // The old end of the sequence becomes the start of this tween. It is remembered so that a
    // later Join starts alongside it; Insert, intervals and callbacks leave it alone.
    lastAppendStart_ = duration;
    items_.push_back({duration, t, {}});
    Grow(lastAppendStart_ + t->FullDuration());
}

void SequenceCore::Join(std::shared_ptr<TweenCore> t) {
    if (!t) return;
    Adopt(t);
    items_.push_back({lastAppendStart_, t, {}});
    Grow(lastAppendStart_ + t->FullDuration());
}

void SequenceCore::Insert(float at, std::shared_ptr<TweenCore> t) {
    if (!t) return;
    Adopt(t);
    items_.push_back({at, t, {}});
    Grow(at + t->FullDuration());
}

void SequenceCore::AppendInterval(float seconds) {
    duration += std::max(seconds, 0.0f);
}

void SequenceCore::AppendCallback(std::function<void()> cb) {
    items_.push_back({duration, nullptr, std::move(cb)});
}

void SequenceCore::InsertCallback(float at, std::function<void()> cb) {
    items_.push_back({at, nullptr, std::move(cb)});
    Grow(at);
}

// Walks backwards so that when several children write the same property, the earliest one writes
// last and its start value stays. The children keep started_, so the next pass reuses their start
// and does not call onStart again.
void SequenceCore::Rewind() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (!it->tween) continue;
        if (it->tween->started_) it->tween->Apply(0.0f, 0);
        it->tween->completed_ = false;
        it->tween->lastLoop_ = -1;
        it->tween->elapsed_ = 0.0f;
    }
    // Lies before time 0, which lets callbacks at the very start fire again in the next loop.
    lastPosition_ = -1.0f;
}

void SequenceCore::Apply(float progress, int loopIndex) {
    float position = progress * duration;
    // Odd yoyo loops run backwards: with duration 4, progress 0.25 in loop 1 is position 3.
    if (loopType == LoopType::Yoyo && (loopIndex % 2) == 1) position = duration - position;
    float from = lastPosition_;
    // A callback may append to the sequence or kill it: the items are walked
    // by index up to the count they had here, and whatever runs is held apart
    // from the list, which may move as it grows. Only a callback that fires is
    // copied, so a frame that fires none allocates nothing.
    const size_t count = items_.size();
    for (size_t i = 0; i < count; ++i) {
        if (killed_) return;
        const float start = items_[i].start;
        if (items_[i].tween) {
            const std::shared_ptr<TweenCore> tween = items_[i].tween;
            if (position < start) {
                // The position moved back past a child that had started, so it is sent to its own
                // time 0. Children not yet started are left untouched.
                if (tween->started_ && from > position) tween->Goto(0.0f);
                continue;
            }
            float local = std::min(position - start, tween->FullDuration());
            // A completed child is skipped while the sequence stays past its end; otherwise its
            // setter and onUpdate would run on every step.
            if (tween->completed_ && local >= tween->FullDuration()) continue;
            tween->Goto(local);
        } else if (items_[i].callback) {
            // Fires when the start lies after the old position and not after the new one: a
            // callback at 1 fires on the step from 0.9 to 1.1 and not on the next. A step
            // backwards does not fire it.
            bool crossed = (from < start && position >= start) || (from < 0.0f && start <= 0.0f);
            if (crossed) {
                const std::function<void()> callback = items_[i].callback;
                callback();
            }
        }
    }
    lastPosition_ = position;
    lastApplyLoop_ = loopIndex;
}

namespace detail {
Tween Register(std::shared_ptr<TweenCore> core) {
    auto& manager = TweenManager::Current();
    core->createdFrame_ = manager.engine().time().frameCount;
    // The returned handle is weak, so the manager's reference is what keeps the tween alive after
    // this returns.
    manager.Add(core);
    return Tween(core);
}
}  // namespace detail

Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration) {
    // The explicit template argument selects the template; a plain To would pick this overload
    // again and recurse forever.
    return To<float>(std::move(getter), std::move(setter), endValue, duration);
}

Tween ToAngle(std::function<float()> getter, std::function<void(float)> setter, float endDegrees,
              float duration) {
    auto core = std::make_shared<Tweener<float>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->endValue = endDegrees;
    core->duration = duration;
    // From 10 to 350 the difference is -20, so the end becomes -10 and the angle takes the short
    // way.
    core->adjustEnd = [](float start, float end) { return start + Mathf::DeltaAngle(start, end); };
    return detail::Register(core);
}

Sequence MakeSequence() {
    auto core = std::make_shared<SequenceCore>();
    detail::Register(core);
    return Sequence(core);
}

// The wait is the tween's delay and the callback its onComplete. Killing it early therefore drops
// the callback, while Kill(true) runs it at once.
Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    auto core = std::make_shared<CallbackTween>();
    core->delay = delay;
    core->onComplete = std::move(callback);
    core->updateType = ignoreTimeScale ? UpdateType::Unscaled : UpdateType::Scaled;
    return detail::Register(core);
}

// Setters change nothing once the core is gone but still return the handle, so a chain of calls
// stays valid.
#define WITH_CORE(body)          \
    if (auto c = core_.lock()) { \
        body;                    \
    }                            \
    return *this

Tween& Tween::SetEase(Ease e, float o, float p) {
    WITH_CORE(c->ease = e; c->overshoot = o; c->period = p);
}
Tween& Tween::SetDelay(float s) {
    WITH_CORE(c->delay = std::max(s, 0.0f));
}
Tween& Tween::SetLoops(int l, LoopType type) {
    // Zero is stored as one loop; negative counts pass through and mean endless.
    WITH_CORE(c->loops = l == 0 ? 1 : l; c->loopType = type);
}
Tween& Tween::SetRelative(bool r) {
    WITH_CORE(c->relative = r);
}
Tween& Tween::SetSnapping(bool s) {
    WITH_CORE(c->snapping = s);
}
Tween& Tween::SetUpdate(UpdateType type) {
    WITH_CORE(c->updateType = type);
}
Tween& Tween::SetAutoKill(bool a) {
    WITH_CORE(c->autoKill = a);
}
Tween& Tween::SetTarget(Target t) {
    WITH_CORE(c->target = std::move(t));
}
Tween& Tween::OnStart(std::function<void()> cb) {
    WITH_CORE(c->onStart = std::move(cb));
}
Tween& Tween::OnUpdate(std::function<void()> cb) {
    WITH_CORE(c->onUpdate = std::move(cb));
}
Tween& Tween::OnStepComplete(std::function<void()> cb) {
    WITH_CORE(c->onStepComplete = std::move(cb));
}
Tween& Tween::OnComplete(std::function<void()> cb) {
    WITH_CORE(c->onComplete = std::move(cb));
}
Tween& Tween::OnKill(std::function<void()> cb) {
    WITH_CORE(c->onKill = std::move(cb));
}
#undef WITH_CORE

void Tween::Kill(bool complete) {
    if (auto c = core_.lock()) c->Kill(complete);
}
void Tween::Complete() {
    if (auto c = core_.lock()) c->Complete();
}
void Tween::Pause() {
    if (auto c = core_.lock()) c->SetPlaying(false);
}
void Tween::Play() {
    if (auto c = core_.lock()) c->SetPlaying(true);
}
// The time is absolute and includes the delay, so a value below the delay applies nothing.
void Tween::Goto(float s) {
    if (auto c = core_.lock()) c->Goto(s);
}
bool Tween::IsActive() const {
    auto c = core_.lock();
    return c && !c->killed();
}
bool Tween::IsPlaying() const {
    auto c = core_.lock();
    return c && c->playing() && !c->completed();
}
bool Tween::IsComplete() const {
    auto c = core_.lock();
    return c && c->completed();
}
float Tween::Elapsed() const {
    auto c = core_.lock();
    return c ? c->elapsed() : 0.0f;
}
float Tween::Duration() const {
    auto c = core_.lock();
    return c ? c->duration : 0.0f;
}
int Tween::CompletedLoops() const {
    auto c = core_.lock();
    return c ? c->completedLoops() : 0;
}

Sequence& Sequence::Append(const Tween& t) {
    if (auto s = seq_.lock()) s->Append(t.core());
    return *this;
}
Sequence& Sequence::Join(const Tween& t) {
    if (auto s = seq_.lock()) s->Join(t.core());
    return *this;
}
Sequence& Sequence::Insert(float at, const Tween& t) {
    if (auto s = seq_.lock()) s->Insert(at, t.core());
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    if (auto s = seq_.lock()) s->AppendInterval(seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> cb) {
    if (auto s = seq_.lock()) s->AppendCallback(std::move(cb));
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> cb) {
    if (auto s = seq_.lock()) s->InsertCallback(at, std::move(cb));
    return *this;
}

// These free functions act on the manager that is current at the time of the call.
int Kill(const void* key, bool complete) {
    return TweenManager::Current().Kill(key, complete);
}
int KillAll(bool complete) {
    return TweenManager::Current().KillAll(complete);
}
int CompleteAll(const void* key) {
    return TweenManager::Current().CompleteAll(key);
}
int PlayingCount(const void* key) {
    return TweenManager::Current().PlayingCount(key);
}
int TotalActive() {
    return TweenManager::Current().ActiveCount();
}

}  // namespace loom::tween
