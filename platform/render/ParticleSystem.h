#pragma once
// A particle system as the game waits on it: play, stop, clear, pause, and a
// duration. Particles are not simulated one by one; a system is alive while
// it plays and until the last particle it emitted would have died (start
// lifetime after emission stops). A looping system plays until stopped.
//
// The calls with `withChildren` also act on the systems below it.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::render {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

class ParticleSystem final : public Component {
public:
    LOOM_COMPONENT(ParticleSystem)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<ParticleSystem>& f);

    struct MainModule {
        float duration = 5.0f;  // seconds of one cycle
        bool loop = true;
        float startDelay = 0.0f;
        float startLifetime = 5.0f;
        float simulationSpeed = 1.0f;
        bool playOnAwake = true;
        static void Reflect(loom::Fields<MainModule>& f);
    };
    struct ShapeModule {
        Vector3 scale = Vector3::one();
    };
    struct RendererModule {
        std::string sortingLayerName = "Default";
        int sortingOrder = 0;
        static void Reflect(loom::Fields<RendererModule>& f);
    };

    MainModule main;
    ShapeModule shape;
    RendererModule renderer;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const;
    bool IsAlive(bool withChildren = true) const;
    // Seconds since it started playing.
    float time() const { return time_; }
    // The longest main duration of this system and, with children, of the
    // systems below it (the time a round waits for an effect).
    float Duration(bool withChildren = true) const;
    // Advances by hand (scaled seconds); the frame loop calls it in Update.
    void Simulate(float seconds, bool withChildren = true);

protected:
    void Start() override;
    void Update() override;

private:
    enum class State { Stopped, Playing, Paused };
    template <class F>
    void ForEach(bool withChildren, F&& f);
    template <class F>
    void ForEach(bool withChildren, F&& f) const;
    void Advance(float seconds);

    State state_ = State::Stopped;
    float time_ = 0.0f;
    float emittedUntil_ = -1.0f;  // time when emission stopped, −1 while emitting
    bool hasParticles_ = false;
};

}  // namespace loom::render
