/*
 * Keeps a clip's playback state and moves it on once per Update. Prepare and Play only record a
 * request; the next Update completes the preparation, and later ones advance the time until the
 * clip's length is reached.
 */
#include "platform/video/VideoPlayer.h"

#include "platform/engine/Time.h"

namespace loom::video {

void VideoPlayer::SetClip(std::shared_ptr<const VideoClip> clip) {
    // Setting the same clip again keeps its position and playback; a different one resets both.
    if (clip_ == clip) return;
    clip_ = std::move(clip);
    prepared_ = false;
    preparing_ = false;
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
}

void VideoPlayer::EnableAudioTrack(int track, bool enabled) {
    if (track == 0) track0Enabled_ = enabled;
}

void VideoPlayer::SetTargetAudioSource(int track, audio::AudioSource* source) {
    if (track == 0) target_ = source;
}

audio::AudioSource* VideoPlayer::GetTargetAudioSource(int track) const {
    return track == 0 ? target_.Get() : nullptr;
}

void VideoPlayer::Prepare() {
    if (!clip_ || prepared_) return;
    preparing_ = true;
}

void VideoPlayer::Play() {
    if (!clip_) return;
    if (!prepared_) Prepare();
    playing_ = true;
    paused_ = false;
}

void VideoPlayer::Pause() {
    if (playing_) paused_ = true;
}

void VideoPlayer::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    // A stopped player lets its preparation go, as a real one frees its decoder.
    prepared_ = false;
    preparing_ = false;
}

void VideoPlayer::SetTime(double seconds) {
    time_ = seconds < 0.0 ? 0.0 : seconds;
}

void VideoPlayer::Update() {
    if (preparing_) {
        preparing_ = false;
        prepared_ = true;
        texture_ = {clip_->width, clip_->height};
        // Raised after the state and texture are set, so handlers see a prepared player.
        prepareCompleted.Raise(this);
        return;  // the first frame shows, playback moves from the next one
    }
    if (!prepared_ || !playing_ || paused_ || !clip_) return;
    time_ += Time::unscaledDeltaTime();
    if (time_ < clip_->length) return;
    if (looping_) {
        // Keeps the overshoot: at 2.1 in a clip of 2.0, playback goes on from about 0.1.
        time_ = clip_->length > 0.0f ? time_ - clip_->length : 0.0;
    } else {
        time_ = clip_->length;
        playing_ = false;
    }
    // Raised at the end of a clip too, not only on looping.
    loopPointReached.Raise(this);
}

}  // namespace loom::video
