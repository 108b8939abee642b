/*
 * Models a particle effect as a clock and a few flags, without simulating single particles. Play,
 * Pause and Stop change the state, while Update and Simulate feed time to Advance, which decides
 * when particles exist and when the effect is over. A negative emittedUntil_ means that emission
 * has not ended; otherwise it holds the time_ at which it did.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/ScratchList.h"
#include "platform/engine/Time.h"

namespace loom::render {

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    f(*this);
    if (!withChildren) return;
    // Effects start and stop every few ticks on the server.
    ScratchList<ParticleSystem*> children;
    GetComponentsInChildren<ParticleSystem>(*children, true);
    for (ParticleSystem* p : *children) {
        // The search may return this system too, and f has already run on it.
        if (p != this) f(*p);
    }
}

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) const {
    f(*this);
    if (!withChildren) return;
    // Effects start and stop every few ticks on the server.
    ScratchList<ParticleSystem*> children;
    GetComponentsInChildren<ParticleSystem>(*children, true);
    for (ParticleSystem* p : *children) {
        if (p != this) f(static_cast<const ParticleSystem&>(*p));
    }
}

void ParticleSystem::Start() {
    if (main.playOnAwake && isStopped() && !hasParticles_) Play(false);
}

void ParticleSystem::Update() {
    Advance(Time::deltaTime());
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        // A paused system resumes with its clock untouched; only a stopped one is rewound below.
        if (p.state_ == State::Paused) {
            p.state_ = State::Playing;
            return;
        }
        if (p.state_ == State::Playing) return;
        p.state_ = State::Playing;
        p.time_ = 0.0f;
        p.emittedUntil_ = -1.0f;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& p) {
        if (p.state_ == State::Stopped && p.emittedUntil_ >= 0.0f) return;
        // Emission that already ended by itself keeps its earlier end, so a late Stop does not
        // prolong the fade.
        if (p.emittedUntil_ < 0.0f) p.emittedUntil_ = p.time_;
        p.state_ = State::Stopped;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p.hasParticles_ = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        if (p.state_ == State::Playing) p.state_ = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) { p.hasParticles_ = false; });
}

bool ParticleSystem::isEmitting() const {
    return state_ == State::Playing && emittedUntil_ < 0.0f;
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool alive = false;
    ForEach(withChildren, [&](const ParticleSystem& p) {
        // A paused system counts as emitting, so an effect on hold stays alive.
        bool emitting = (p.state_ == State::Playing || p.state_ == State::Paused) && p.emittedUntil_ < 0.0f;
        bool lingering =
            p.hasParticles_ && p.emittedUntil_ >= 0.0f && p.time_ < p.emittedUntil_ + p.main.startLifetime;
        alive = alive || emitting || lingering;
    });
    return alive;
}

// Compares main.duration alone, without start delay or particle lifetime, so effects can outlast
// the result.
float ParticleSystem::Duration(bool withChildren) const {
    float longest = 0.0f;
    ForEach(withChildren, [&](const ParticleSystem& p) { longest = std::max(longest, p.main.duration); });
    return longest;
}

void ParticleSystem::Simulate(float seconds, bool withChildren) {
    ForEach(withChildren, [seconds](ParticleSystem& p) { p.Advance(seconds); });
}

void ParticleSystem::Advance(float seconds) {
    // The negated test turns away NaN along with zero and negative steps.
    if (state_ == State::Paused || !(seconds > 0.0f)) return;
    // A stopped system still needs its clock until the last particles have faded.
    bool lingering = hasParticles_ && emittedUntil_ >= 0.0f;
    if (state_ != State::Playing && !lingering) return;
    time_ += seconds * main.simulationSpeed;
    if (state_ == State::Playing && emittedUntil_ < 0.0f) {
        if (time_ > main.startDelay) hasParticles_ = true;
        // Takes the planned end, not time_, so a long step does not stretch the effect: with delay
        // 1, duration 2 and time_ at 3.4, emission ended at 3, and a lifetime of 5 ends it all at
        // 8.
        if (!main.loop && time_ >= main.startDelay + main.duration)
            emittedUntil_ = main.startDelay + main.duration;
    }
    // Comes after the emission step so that one long step can start, end and clear an effect in a
    // single call.
    if (emittedUntil_ >= 0.0f && time_ >= emittedUntil_ + main.startLifetime) {
        hasParticles_ = false;
        state_ = State::Stopped;
    }
}

}  // namespace loom::render
