#pragma once
// Short videos on the UI stage: three services are made at boot and shared
// by the screens that play videos; each device keeps its own. On a dedicated
// server every operation does nothing.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"
#include "platform/video/VideoPlayer.h"

namespace Quillmoor {

// Drives one video player and the audio source of its sound.
class VideoLoadAndPlay : public loom::Component {
public:
    LOOM_COMPONENT(VideoLoadAndPlay)

    loom::Handle<loom::audio::AudioSource> _audioSource;
    loom::Handle<loom::audio::AudioListener> _audioListener;
    loom::Handle<loom::video::VideoPlayer> _videoPlayer;
    std::function<void()> _onVideoEndCallback;

    void SetVideoPlayer(loom::video::VideoPlayer* videoPlayer);
    // Runs until the player is prepared.
    loom::Task<> PrepareVideoCoroutine(std::shared_ptr<const loom::video::VideoClip> videoToPlay,
                                       bool withSound);
    void PlayVideo(std::function<void()> onVideoEnd, bool isLoop);
    void StopVideo();
    void PauseVideo();
    void ResetVideo();

private:
    void OnLoopPointReached();
};

class VideoService {
public:
    // Whether this device is the dedicated server; read at every call.
    static inline loom::DeviceValue<std::function<bool()>> isDedicatedServer;

    static inline loom::DeviceValue<std::shared_ptr<VideoService>> MainVideoService;
    static inline loom::DeviceValue<std::shared_ptr<VideoService>> VideoService1;
    static inline loom::DeviceValue<std::shared_ptr<VideoService>> VideoService2;

    static std::shared_ptr<VideoService> InitializeStatic(VideoLoadAndPlay* videoLoadAndPlay);
    void Initialize(VideoLoadAndPlay* videoLoadAndPlay, std::function<void()> onInitialized);
    // Null on a dedicated server.
    loom::video::RenderTexture* GetVideoPlayerTexture();
    loom::Task<> PrepareVideoCoroutine(std::shared_ptr<const loom::video::VideoClip> videoClip);
    bool IsVideoPrepared(const std::shared_ptr<const loom::video::VideoClip>& videoClip) const {
        return _currentVideoClip && _currentVideoClip == videoClip;
    }
    // By the clip's name, for screens that wait on a clip another screen prepared.
    bool IsVideoPrepared(std::string_view clipName) const {
        return _currentVideoClip && _currentVideoClip->name == clipName;
    }
    void PlayVideo(std::function<void()> onVideoEnd, bool isLoop);
    void PauseVideo();
    void ResetVideo();
    void StopVideo();

private:
    loom::Handle<loom::video::VideoPlayer> _videoPlayerComponent;
    loom::Handle<VideoLoadAndPlay> _videoLoadAndPlay;
    std::shared_ptr<const loom::video::VideoClip> _currentVideoClip;
};

}  // namespace Quillmoor
