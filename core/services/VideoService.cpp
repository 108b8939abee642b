/*
 * Plays prepared clips on the UI stage. A service call checks for the dedicated server, resolves
 * its handle to the driver component and passes the work on; the driver then moves the video
 * player and its audio source together. Initialize must come first, since it adds the player to
 * the stage and hands it to the driver; after that PrepareVideoCoroutine is awaited and PlayVideo
 * called. The player's loop-point signal comes back through the driver to the callback given to
 * PlayVideo.
 */
#include "core/services/VideoService.h"

#include "core/settings/ApplicationSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {

namespace {
// A function set in isDedicatedServer decides; with none set, the command line does.
bool IsServer() {
    return VideoService::isDedicatedServer ? VideoService::isDedicatedServer.Get()()
                                           : Settings::ApplicationSettings::IsDedicatedServer();
}
}  // namespace

void VideoLoadAndPlay::SetVideoPlayer(loom::video::VideoPlayer* videoPlayer) {
    _videoPlayer = videoPlayer;
    if (videoPlayer)
        videoPlayer->loopPointReached.Connect([this](loom::video::VideoPlayer*) { OnLoopPointReached(); });
}

loom::Task<> VideoLoadAndPlay::PrepareVideoCoroutine(
    std::shared_ptr<const loom::video::VideoClip> videoToPlay, bool withSound) {
    auto* player = _videoPlayer.Get();
    if (!player) co_return;
    // Turns on again what OnLoopPointReached turned off at the end of an earlier clip.
    if (withSound) {
        if (auto* s = _audioSource.Get()) s->SetEnabled(true);
        if (auto* l = _audioListener.Get()) l->SetEnabled(true);
    }
    // Neither component may start by itself; PlayVideo starts both together.
    player->playOnAwake = false;
    if (auto* s = _audioSource.Get()) s->playOnAwake = false;
    player->source = loom::video::VideoSource::Clip;
    player->renderMode = loom::video::VideoRenderMode::CameraNearPlane;
    player->audioOutputMode = loom::video::VideoAudioOutputMode::AudioSource;
    player->EnableAudioTrack(0, true);
    player->SetTargetAudioSource(0, _audioSource.Get());
    player->SetClip(std::move(videoToPlay));
    player->Prepare();
    loom::Log::Info("Preparing Video ...");
    // The handle is tested again each frame, so the wait also ends when the player goes away in
    // between, which the raw pointer could not tell.
    loom::Handle<loom::video::VideoPlayer> handle(player);
    while (handle && !handle->isPrepared()) co_await loom::NextFrame();
    loom::Log::Info("Done Preparing Video");
}

void VideoLoadAndPlay::PlayVideo(std::function<void()> onVideoEnd, bool isLoop) {
    // Stored before Play so the end signal finds the new callback; an empty onVideoEnd drops the
    // previous one.
    _onVideoEndCallback = std::move(onVideoEnd);
    if (auto* p = _videoPlayer.Get()) {
        p->SetLooping(isLoop);
        p->Play();
    }
    if (auto* s = _audioSource.Get()) s->Play();
    loom::Log::Info("Play Video");
}

void VideoLoadAndPlay::StopVideo() {
    if (auto* p = _videoPlayer.Get()) p->Stop();
    if (auto* s = _audioSource.Get()) s->Stop();
    loom::Log::Info("Skip Video");
}

void VideoLoadAndPlay::PauseVideo() {
    if (auto* p = _videoPlayer.Get()) p->Pause();
    if (auto* s = _audioSource.Get()) s->Pause();
}

void VideoLoadAndPlay::ResetVideo() {
    if (auto* p = _videoPlayer.Get()) p->SetTime(0);
    if (auto* s = _audioSource.Get()) s->SetTime(0);
}

void VideoLoadAndPlay::OnLoopPointReached() {
    if (auto* s = _audioSource.Get()) s->SetEnabled(false);
    if (auto* l = _audioListener.Get()) l->SetEnabled(false);
    if (_onVideoEndCallback) {
        // Calls a copy, because the callback may start another video, and PlayVideo then
        // overwrites the member while the old function is still running.
        auto cb = _onVideoEndCallback;
        cb();
    }
}

std::shared_ptr<VideoService> VideoService::InitializeStatic(VideoLoadAndPlay* videoLoadAndPlay) {
    auto service = std::make_shared<VideoService>();
    service->Initialize(videoLoadAndPlay, nullptr);
    return service;
}

// On a dedicated server no player is made and onInitialized does not run.
void VideoService::Initialize(VideoLoadAndPlay* videoLoadAndPlay, std::function<void()> onInitialized) {
    if (IsServer()) return;
    auto* stage = loom::ui::UIRoot::inst()->stageObject();
    _videoPlayerComponent = stage->AddComponent<loom::video::VideoPlayer>();
    _videoLoadAndPlay = videoLoadAndPlay;
    if (videoLoadAndPlay) videoLoadAndPlay->SetVideoPlayer(_videoPlayerComponent.Get());
    if (onInitialized) onInitialized();
}

loom::video::RenderTexture* VideoService::GetVideoPlayerTexture() {
    if (IsServer() || !_videoPlayerComponent) return nullptr;
    return _videoPlayerComponent->texture();
}

loom::Task<> VideoService::PrepareVideoCoroutine(std::shared_ptr<const loom::video::VideoClip> videoClip) {
    if (IsServer()) co_return;
    auto* driver = _videoLoadAndPlay.Get();
    if (!driver) co_return;
    auto preparation = driver->PrepareVideoCoroutine(videoClip, true);
    co_await preparation;
    // Set after the wait, so a newly requested clip does not count as prepared while it is still
    // loading.
    _currentVideoClip = videoClip;
}

void VideoService::PlayVideo(std::function<void()> onVideoEnd, bool isLoop) {
    if (IsServer()) return;
    if (auto* d = _videoLoadAndPlay.Get()) d->PlayVideo(std::move(onVideoEnd), isLoop);
}

void VideoService::PauseVideo() {
    if (IsServer()) return;
    if (auto* d = _videoLoadAndPlay.Get()) d->PauseVideo();
}

void VideoService::ResetVideo() {
    if (IsServer()) return;
    if (auto* d = _videoLoadAndPlay.Get()) d->ResetVideo();
}

void VideoService::StopVideo() {
    if (IsServer()) return;
    if (auto* d = _videoLoadAndPlay.Get()) d->StopVideo();
    _currentVideoClip.reset();
}

}  // namespace Quillmoor
