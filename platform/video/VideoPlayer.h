#pragma once
// A video player that decodes nothing: it keeps the life cycle of a real one
// (prepare, play, pause, stop, loop point) and reaches the end of its clip
// after the clip's length in real time, so flows that wait for a video to end
// go on headless.

#include <memory>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"

namespace loom::video {

// A clip shipped with the game; its length comes from content data.
struct VideoClip {
    std::string name;
    float length = 0.0f;  // seconds
    int width = 1280;
    int height = 720;
};

// What the player renders into; a drawing backend would own the pixels.
struct RenderTexture {
    int width = 0;
    int height = 0;
};

enum class VideoSource { Clip, Url };
enum class VideoRenderMode { CameraFarPlane, CameraNearPlane, RenderTexture, APIOnly };
enum class VideoAudioOutputMode { None, AudioSource, Direct };

class VideoPlayer final : public Component {
public:
    LOOM_COMPONENT(VideoPlayer)

    bool playOnAwake = false;
    bool waitForFirstFrame = true;
    VideoSource source = VideoSource::Clip;
    VideoRenderMode renderMode = VideoRenderMode::RenderTexture;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;

    void SetClip(std::shared_ptr<const VideoClip> clip);
    const std::shared_ptr<const VideoClip>& clip() const { return clip_; }
    void EnableAudioTrack(int track, bool enabled);
    bool IsAudioTrackEnabled(int track) const { return track == 0 && track0Enabled_; }
    void SetTargetAudioSource(int track, audio::AudioSource* source);
    audio::AudioSource* GetTargetAudioSource(int track) const;

    // Preparation ends in the next frame (or at once when already prepared).
    void Prepare();
    bool isPrepared() const { return prepared_; }
    void Play();
    void Pause();
    void Stop();
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isLooping() const { return looping_; }
    void SetLooping(bool looping) { looping_ = looping; }
    double time() const { return time_; }
    void SetTime(double seconds);
    // Null until a clip was prepared.
    RenderTexture* texture() { return prepared_ ? &texture_ : nullptr; }

    Signal<VideoPlayer*> prepareCompleted;
    // Raised each time playback reaches the end of the clip (each pass when
    // looping).
    Signal<VideoPlayer*> loopPointReached;

protected:
    void Update() override;

private:
    std::shared_ptr<const VideoClip> clip_;
    Handle<audio::AudioSource> target_;
    bool track0Enabled_ = true;
    bool preparing_ = false;
    bool prepared_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool looping_ = false;
    double time_ = 0.0;
    RenderTexture texture_;
};

}  // namespace loom::video
