/*
 * Steps an engine's tweens once a frame and serves the bulk kill, complete and count calls. The
 * constructor hooks Update into the frame; Add puts a tween in the list, and Update moves each
 * live one by the delta of its chosen clock, then sweeps out the ended ones. Loops that may run
 * callbacks walk a copy of the list, because a callback can add or kill tweens.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>

#include "platform/engine/EngineLocal.h"

namespace loom::tween {
namespace {
EngineLocal<TweenManager> g_manager;
// After the components' Update, before routines resume.
constexpr int kHookOrder = 100;
}  // namespace

TweenManager::TweenManager(Engine& engine) : engine_(engine) {
    engine.AddHook(
        FramePhase::Update, [this] { Update(); }, kHookOrder);
}

TweenManager& TweenManager::Current() {
    return g_manager.Get();
}

void TweenManager::Add(std::shared_ptr<TweenCore> core) {
    tweens_.push_back(std::move(core));
}

void TweenManager::Update() {
    const auto& time = engine_.time();
    // Walks a copy: callbacks make and kill tweens.
    std::vector<std::shared_ptr<TweenCore>> nested;
    // The outer update borrows updating_; a nested one must not, since the outer loop is still
    // walking it.
    std::vector<std::shared_ptr<TweenCore>>& tweens = inUpdate_ ? nested : updating_;
    const bool outer = !inUpdate_;
    inUpdate_ = true;
    struct Done {
        std::vector<std::shared_ptr<TweenCore>>& tweens;
        bool& inUpdate;
        bool outer;
        // The copy lets go of its tweens as the frame's update ends.
        ~Done() {
            tweens.clear();
            if (outer) inUpdate = false;
        }
    } done{tweens, inUpdate_, outer};
    tweens = tweens_;
    for (auto& t : tweens) {
        // A tween with an owner is moved by its sequence; stepping it here too would advance it
        // twice.
        if (t->killed_ || t->owner_) continue;
        if (t->TargetGone()) {
            // Sets the flag directly instead of calling Kill, so no callback runs for a target
            // that is gone.
            t->killed_ = true;
            continue;
        }
        if (!t->playing_ || t->createdFrame_ == time.frameCount) continue;
        float dt = t->updateType == UpdateType::Unscaled ? time.unscaledDeltaTime : time.deltaTime;
        t->Goto(t->elapsed_ + dt);
    }
    // With autoKill off, a completed tween stays in the list, which keeps its weak handles alive.
    std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& t) {
        return t->killed_ || (t->owner_ != nullptr) || (t->completed_ && t->autoKill);
    });
}

int TweenManager::Kill(const void* key, bool complete) {
    int n = 0;
    auto tweens = tweens_;
    for (auto& t : tweens) {
        // A null key matches nothing, so tweens without a target are never killed as a group.
        if (t->killed_ || t->target.key != key || !key) continue;
        t->Kill(complete);
        ++n;
    }
    return n;
}

int TweenManager::KillAll(bool complete) {
    int n = 0;
    auto tweens = tweens_;
    for (auto& t : tweens) {
        if (t->killed_) continue;
        t->Kill(complete);
        ++n;
    }
    tweens_.clear();
    return n;
}

int TweenManager::CompleteAll(const void* key) {
    int n = 0;
    auto tweens = tweens_;
    for (auto& t : tweens) {
        if (t->killed_ || t->completed_ || t->target.key != key || !key) continue;
        t->Complete();
        ++n;
    }
    return n;
}

int TweenManager::PlayingCount(const void* key) const {
    int n = 0;
    for (auto& t : tweens_) {
        if (!t->killed_ && t->playing_ && !t->completed_ && t->target.key == key) ++n;
    }
    return n;
}

int TweenManager::ActiveCount() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                          [](const auto& t) { return !t->killed_ && !t->completed_; }));
}

}  // namespace loom::tween
