/*
 * Steps a timed set of property changes on a component and its direct children. Play and
 * PlayReverse both go through Start, which ends any running play, applies time 0 and registers a
 * timer that calls Advance. Advance turns elapsed time into passes and hands a play time to
 * ApplyAt, which mirrors it when reversed, sets the targets and runs label hooks. Finish ends a
 * play, whether it ran out or was stopped.
 */
#include "platform/ui/Transition.h"

#include <algorithm>

#include "platform/ui/UIComponent.h"
#include "platform/ui/UIRoot.h"

namespace loom::ui {

Transition::Transition(UIComponent* owner, std::string name, std::vector<TransitionItem> items)
    : owner_(owner), name_(std::move(name)), items_(std::move(items)) {
    // The length is the latest end of any item: one at 0.5 lasting 1.0 and one at 1.2 lasting 0
    // give 1.5.
    for (auto& i : items_) total_ = std::max(total_, i.time + i.duration);
}

Transition::~Transition() {
    // The timer's function holds a raw pointer to this object, so it must be removed before the
    // object goes.
    if (timer_) {
        if (auto* r = UIRoot::instOrNull()) r->timers().Remove(timer_);
    }
}

void Transition::Play(std::function<void()> onComplete, int times, float delay) {
    Start(std::move(onComplete), times, delay, false);
}

void Transition::PlayReverse(std::function<void()> onComplete, int times, float delay) {
    Start(std::move(onComplete), times, delay, true);
}

void Transition::Start(std::function<void()> onComplete, int times, float delay, bool reverse) {
    Stop(true, false);
    onComplete_ = std::move(onComplete);
    // 0 counts as one pass. A negative count is kept, and since Advance only decrements positive
    // counts it never reaches 0.
    timesLeft_ = times == 0 ? 1 : times;
    delay_ = delay;
    reverse_ = reverse;
    elapsed_ = 0.0f;
    lastApplied_ = -1.0f;
    playing_ = true;
    // The first state shows at once, even while a delay is still running.
    ApplyAt(0.0f);
    if (total_ <= 0.0f && delay <= 0.0f && timesLeft_ > 0) {
        Finish(true);
        return;
    }
    // The play keeps its component alive while it steps, so a completion
    // callback that disposes the component does not pull it away mid-step.
    std::weak_ptr<UIObject> owner = owner_->weak_from_this();
    // Tells an owner that no shared pointer held at the start, which has nothing to lock, from one
    // that has since died; only the latter skips the step.
    bool shared = !owner.expired();
    timer_ = UIRoot::inst()->timers().AddUpdate([this, owner, shared](float dt) {
        std::shared_ptr<UIObject> keep;
        if (shared && !(keep = owner.lock())) return;
        Advance(dt);
    });
}

void Transition::Advance(float dt) {
    if (!playing_) return;
    if (delay_ > 0.0f) {
        delay_ -= dt;
        if (delay_ > 0.0f) return;
        // The part of the step beyond the delay goes to the play: 0.1 left and a step of 0.25
        // leave 0.15.
        dt = -delay_;
        delay_ = 0.0f;
    }
    elapsed_ += dt;
    // A long step may cover several passes: with a length of 1.0 and 3 passes left, an elapsed 2.3
    // completes two and goes on at 0.3.
    while (playing_ && elapsed_ >= total_) {
        ApplyAt(total_);
        if (timesLeft_ > 0) --timesLeft_;
        if (timesLeft_ == 0) {
            Finish(true);
            return;
        }
        elapsed_ -= total_;
        if (total_ <= 0.0f) elapsed_ = 0.0f;
        // Forgetting the last time lets labels at the start of the pass fire again.
        lastApplied_ = -1.0f;
        ApplyAt(0.0f);
        // A play without length would loop here endlessly, so it does one pass per step.
        if (total_ <= 0.0f) return;
    }
    if (playing_) ApplyAt(elapsed_);
}

void Transition::ApplyAt(float t) {
    float pos = reverse_ ? total_ - t : t;
    float last = lastApplied_ < 0.0f ? -1.0f : (reverse_ ? total_ - lastApplied_ : lastApplied_);
    for (auto& item : items_) {
        if (!item.label.empty() && item.to.empty()) {
            // A label fires only on the step that reaches it: for one at 0.5, going from 0.4 to
            // 0.6 fires, and the next step, starting from 0.6, does not.
            bool crossed = reverse_ ? (pos <= item.time && (last < 0.0f || last > item.time))
                                    : (pos >= item.time && last < item.time);
            if (crossed) {
                auto it = hooks_.find(item.label);
                if (it != hooks_.end() && it->second) {
                    // The copy keeps the function alive if the hook replaces or clears its own
                    // entry.
                    auto hook = it->second;
                    hook();
                    if (!playing_) return;
                }
            }
            continue;
        }
        auto* target = Resolve(item);
        if (!target || item.to.empty()) continue;
        float p;
        if (item.duration <= 0.0f) {
            if (pos < item.time) continue;
            p = 1.0f;
        } else {
            // Forwards, an item leaves its target alone until its time comes; in reverse it is
            // held at its start value instead.
            if (pos < item.time && !reverse_) continue;
            p = std::clamp((pos - item.time) / item.duration, 0.0f, 1.0f);
            if (reverse_ && pos < item.time) p = 0.0f;
        }
        float e = tween::Evaluate(item.ease, p);
        auto value = [&](size_t i) {
            // A missing end value counts as 0 and a missing start value as the end value, so it
            // stays constant. From 10 to 50 with e at 0.25 gives 20.
            float to = i < item.to.size() ? item.to[i] : 0.0f;
            float from = i < item.from.size() ? item.from[i] : to;
            return from + (to - from) * e;
        };
        switch (item.property) {
            case TransitionProperty::XY:
                target->SetXY(value(0), value(1));
                break;
            case TransitionProperty::Size:
                target->SetSize(value(0), value(1));
                break;
            case TransitionProperty::Alpha:
                target->SetAlpha(value(0));
                break;
            case TransitionProperty::Visible:
                target->SetVisible(value(0) >= 0.5f);
                break;
            case TransitionProperty::Scale:
                target->SetScale(value(0), value(1));
                break;
            case TransitionProperty::Rotation:
                target->SetRotation(value(0));
                break;
        }
    }
    lastApplied_ = t;
}

UIObject* Transition::Resolve(const TransitionItem& item) const {
    if (item.target.empty()) return owner_;
    return owner_->GetChild(item.target);
}

void Transition::Stop(bool setToComplete, bool processCallback) {
    if (!playing_) return;
    if (setToComplete) ApplyAt(total_);
    Finish(processCallback);
}

void Transition::Finish(bool callback) {
    playing_ = false;
    if (timer_) {
        if (auto* r = UIRoot::instOrNull()) r->timers().Remove(timer_);
        timer_ = 0;
    }
    // Moved out first, so the callback can start a new play and set its own completion without
    // this call clearing it.
    auto cb = std::move(onComplete_);
    onComplete_ = nullptr;
    if (callback && cb) cb();
}

void Transition::SetHook(std::string_view label, std::function<void()> callback) {
    hooks_[std::string(label)] = std::move(callback);
}

}  // namespace loom::ui
