#pragma once
// A sound player on a scene object (a video's sound track plays through one)
// and the listener that hears it. Headless, they only keep their state.

#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/engine/Component.h"

namespace loom::audio {

class AudioSource final : public Component {
public:
    LOOM_COMPONENT(AudioSource)
    bool playOnAwake = false;
    bool loop = false;
    const AudioClip* clip = nullptr;
    float volume = 1.0f;

    // A clip played once over whatever the source plays; headless, each is
    // kept in order for a backend or a test to read.
    struct OneShot {
        const AudioClip* clip;
        float volume;
    };
    void PlayOneShot(const AudioClip* oneShot, float oneShotVolume) {
        if (oneShot) oneShots_.push_back({oneShot, oneShotVolume});
    }
    const std::vector<OneShot>& oneShots() const { return oneShots_; }

    void Play() {
        playing_ = true;
        paused_ = false;
    }
    void Pause() { paused_ = true; }
    void UnPause() { paused_ = false; }
    void Stop() {
        playing_ = false;
        paused_ = false;
        time_ = 0.0f;
    }
    bool isPlaying() const { return playing_ && !paused_; }
    float time() const { return time_; }
    void SetTime(float seconds) { time_ = seconds; }

private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    std::vector<OneShot> oneShots_;
};

class AudioListener final : public Component {
public:
    LOOM_COMPONENT(AudioListener)
};

}  // namespace loom::audio
