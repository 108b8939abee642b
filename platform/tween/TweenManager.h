#pragma once
// Owns the tweens of one engine and advances them once a frame, in the Update
// phase after the components' Update. A tween made during a frame's update
// takes its first step in the next frame.

#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"

namespace loom::tween {

class TweenManager {
public:
    explicit TweenManager(Engine& engine);
    static TweenManager& Current();

    Engine& engine() const { return engine_; }
    void Add(std::shared_ptr<TweenCore> core);
    void Update();
    int Kill(const void* targetKey, bool complete);
    int KillAll(bool complete);
    int CompleteAll(const void* targetKey);
    int PlayingCount(const void* targetKey) const;
    int ActiveCount() const;

private:
    Engine& engine_;
    std::vector<std::shared_ptr<TweenCore>> tweens_;
    // The frame's copy of the list, kept so an update allocates nothing; a
    // nested update (from a tween's callback) takes a copy of its own.
    std::vector<std::shared_ptr<TweenCore>> updating_;
    bool inUpdate_ = false;
};

}  // namespace loom::tween
